#pragma once
// The quick entry window "快速录入窗口": the eight quick lists side by side
// as the columns of one grid, a food entered with one click, foods added
// through the food picker and lines deleted. One window for every place:
// embedded in the day window's entry panel (Form_YYQSwlr) or in the dish
// library (Form_CYQSwlr), or modal (Form_QSwlr, with "连续录入" and the
// current choice shown); what a pick does is its target's. The lists are
// read off the window thread, one read at a time.
#include "core/entry/QuickEntryLists.h"
#include "daywindow/entry/EnteredHint.h"

#include <QWidget>

#include <functional>
#include <memory>

class DataModule;
class EntryTarget;
class QCheckBox;
class QDialog;
class QLabel;
class QMenu;
class QTableWidget;

class QuickEntryGrid : public QWidget {
  Q_OBJECT

 public:
  enum class Place { DayPanel, Modal, DishLibrary };

  // `runModal` shows the add dialog (the modal food picker); empty: exec().
  QuickEntryGrid(DataModule& dm, EntryTarget& target, Place place,
                 std::function<void(QDialog&)> runModal = {}, QWidget* parent = nullptr);
  ~QuickEntryGrid() override;

  QTableWidget* grid() const { return grid_; }
  QCheckBox* continuous() const { return continuous_; }
  QLabel* hint() const { return hint_; }
  QLabel* selection() const { return selection_; }
  QMenu* editMenu() const { return editMenu_; }
  bool loading() const { return loading_; }

  // Starts reading the lists; a request while a read runs is ignored.
  void loadLists();
  // Enters the food of the selected cell ("录入" / "选定", double click,
  // Enter, "选定食物"); an empty cell does nothing.
  void Add_Sw1() { enterSelectedFood(); }
  void enterSelectedFood();
  // Adds foods through the modal food picker, then reads the lists again.
  void addFoods();
  // Deletes the selected cell's line, asking first when `ask`.
  void deleteSelectedLine(bool ask);
  void CloseClick();

 signals:
  void closeRequested();
  // A read of the lists has been put into the grid.
  void loaded();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void build();
  void fill(const zelk::quicklists::Lists& lists);
  QString selectedName() const;

  DataModule& dm_;
  EntryTarget& target_;
  Place place_;
  std::function<void(QDialog&)> runModal_;
  QTableWidget* grid_ = nullptr;
  QCheckBox* continuous_ = nullptr;
  entry::EnteredHint* hint_ = nullptr;
  QLabel* selection_ = nullptr;
  QMenu* editMenu_ = nullptr;
  bool loading_ = false;
};
