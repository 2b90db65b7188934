#pragma once
// The entry panel Panel_SWLR below the day grids: it shows one entry window
// at a time, embedded (the food picker, the quick lists, the finished-dish
// window), opened and closed by its toggle buttons Btn_LRsw, Btn_SLsw and
// Btn_LRcy, their menu items and Esc. While one is shown the day window
// makes room for it (toolbar, results tabs, zoom button and status bar
// hidden, a lower results area); the layout comes back once the closing
// window has gone, from the event loop. It also turns the mouse wheel over
// the focused food grid into one row a step, and opens the modal quick
// entry window of the food grid's ellipsis.
#include "core/workspace/EntryWindowsView.h"

#include <QObject>
#include <QPointer>

#include <functional>
#include <memory>
#include <vector>

class DataModule;
class DayWindowParts;
class EntryTarget;
class QAction;
class QDialog;
class QToolButton;
class QWidget;
namespace zelk {
struct AppContext;
class MainWindowView;
}  // namespace zelk

class EntryPanelHost : public QObject, public zelk::EntryWindowsView {
  Q_OBJECT

 public:
  enum Kind { None = 0, Food = 1, Quick = 2, Dish = 3 };
  // Makes the widget of the finished-dish entry window, a child of the panel.
  using WidgetFactory = std::function<QWidget*(QWidget* panel)>;

  EntryPanelHost(zelk::AppContext& ctx, DataModule& dm, const zelk::MainWindowView& views,
                 DayWindowParts* window);
  ~EntryPanelHost() override;

  QWidget* panel() const { return panel_; }
  QToolButton* button(Kind kind) const;
  // The entry window shown now, or nullptr.
  QWidget* entryWindow() const { return current_; }
  Kind shownKind() const { return current_ ? kind_ : None; }
  // Each button's state: 1 while it counts as having its window open.
  int buttonTag(Kind kind) const;
  // True between a close and the layout's return.
  bool restorePending() const { return restorePending_; }

  // The finished-dish window; its button stays disabled until it is given.
  void setDishEntryWidgetFactory(WidgetFactory factory);
  // Shows the modal windows (the quick entry of the food grid's ellipsis and
  // the add dialogs); empty: exec().
  std::function<void(QDialog&)> runModal;

  // Entry points under the component names.
  void Btn_LRswClick() { entryButtonClick(Food); }
  void Btn_SLswClick() { entryButtonClick(Quick); }
  void Btn_LRcyClick() { entryButtonClick(Dish); }
  void N1_CloseLRBoxClick() { closeEntryWindows(); }
  // The modal quick entry window over the day.
  void ShowModalQuickEntry();

  // ---- zelk::EntryWindowsView -----------------------------------------------------
  bool anyEntryWindowOpen() const override { return current_ != nullptr; }
  void closeEntryWindows() override;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void entryButtonClick(Kind kind);
  // False when an engine error ended it (shown).
  bool openEntryWindow(Kind kind);
  void prepareEntryPanel();
  void showWindow(Kind kind);
  void dropWindow();
  void scheduleRestore();
  void restoreLayout();
  void setTags(Kind open);
  void installMenus();
  // False when the table refused the new row (the failure shown).
  bool appendFoodRow();
  // runModal as it is when a window runs one.
  std::function<void(QDialog&)> modalRunner();

  zelk::AppContext& ctx_;
  DataModule& dm_;
  const zelk::MainWindowView& views_;
  DayWindowParts* window_;
  QWidget* panel_ = nullptr;
  QToolButton* dishButton_ = nullptr;
  QPointer<QWidget> current_;
  Kind kind_ = None;
  std::unique_ptr<EntryTarget> target_;
  WidgetFactory dishFactory_;
  int tags_[4] = {0, 0, 0, 0};
  bool prepared_ = false;
  bool restorePending_ = false;
  int savedResultsHeight_ = -1;
  std::vector<QPointer<QWidget>> hidden_;
  QAction* addFood_ = nullptr;
  QAction* addQuick_ = nullptr;
};
