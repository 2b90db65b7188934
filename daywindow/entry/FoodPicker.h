#pragma once
// The food picker "食物选定录入": the fixed tree of main and sub-categories,
// a name search, and the list of the foods found, the recently picked ones
// first. One window for every place that picks a food: embedded in the day
// window's entry panel (Form_YYswIn) or in the dish library (Form_CYswIn),
// or modal (Form_SWIn, with "连续录入"); what a pick does is its target's.
#include "core/entry/RecentFoods.h"
#include "daywindow/entry/EnteredHint.h"

#include <QStringList>
#include <QWidget>

#include <functional>

class DataModule;
class EntryTarget;
class QCheckBox;
class QLabel;
class QLineEdit;
class QRadioButton;
class QTableWidget;
class QTreeWidget;

class FoodPicker : public QWidget {
  Q_OBJECT

 public:
  enum class Place { DayPanel, Modal, DishLibrary };

  FoodPicker(DataModule& dm, EntryTarget& target, Place place, QWidget* parent = nullptr);
  ~FoodPicker() override;

  // The names listed now, in display order.
  QStringList listedNames() const;
  const zelk::RecentFoods& recent() const { return recent_; }
  QTreeWidget* tree() const { return tree_; }
  QTableWidget* list() const { return list_; }
  QLineEdit* searchBox() const { return search_; }
  QCheckBox* continuous() const { return continuous_; }
  QLabel* hint() const { return hint_; }

  // Entry points under the component names.
  void fcTreeView1Click();     // the current tree node
  void SpeedButton_CZClick() { findFoods(); }
  void findFoods();            // "查找"
  void EnterChosenFood();      // "录入" / "选定", double click, Enter
  void editChosenFood();       // "编辑"
  void CloseClick();           // "关闭"
  // Lists a category (level 0 main, 1 sub-category) as a tree click does.
  void showCategory(int level, const QString& category);

 signals:
  // The window is to close (after "关闭", or a pick in the modal window).
  void closeRequested();
  // The food composition editor is to open in its place.
  void editRequested();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void build();
  void showNames(const QStringList& names);
  QString chosenName() const;

  DataModule& dm_;
  EntryTarget& target_;
  Place place_;
  zelk::RecentFoods recent_;
  QTreeWidget* tree_ = nullptr;
  QRadioButton* expand_ = nullptr;
  QRadioButton* collapse_ = nullptr;
  QLineEdit* search_ = nullptr;
  QTableWidget* list_ = nullptr;
  QCheckBox* continuous_ = nullptr;
  entry::EnteredHint* hint_ = nullptr;
};
