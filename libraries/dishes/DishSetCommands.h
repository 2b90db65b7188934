#pragma once
// The parts of the dish library window that work on its texts and on whole
// sets of dishes: the text pages and the box "录入辅料", the search
// ("查询"), the appended library's page "  菜肴追加" with its category
// buttons and the menu "追加类别", the export "菜肴导出至Excel" and the
// clearing "清空菜肴库". The window places the widgets and calls the hooks;
// what these need of the window comes through the answers below. The
// appended library's state and operations are AppendedLibrary's.
#include "core/dishes/AppendedLibrary.h"

#include <QObject>
#include <QPoint>
#include <QString>

#include <array>
#include <functional>

class DishLibraryTables;
class DishTextPages;
class QAction;
class QDialog;
class QMenu;
class QPushButton;
class QTabWidget;
class QToolButton;
class QWidget;

namespace zelk {
struct AppContext;
class DishLibraryFiles;
class Prompter;
}  // namespace zelk

class DishSetCommands : public QObject {
 public:
  // The export asks `prompter` and writes into the context's user folder.
  DishSetCommands(DishLibraryTables& library, const zelk::AppContext& ctx, zelk::Prompter& prompter,
                  zelk::DishLibraryFiles& files, QDialog* window);

  // ---- the window's places -------------------------------------------------------
  // The page control of the category page (holding `categories`) and the
  // appended library's page, hidden until "追加打开".
  QTabWidget* categoryPages(QWidget* categories);
  DishTextPages* textPages() const { return texts_; }
  QWidget* extrasPanel() const;
  QToolButton* searchButton() const { return search_; }
  // The menu items, and the window's background for the text editing; once
  // the window's layout is built.
  void install(QMenu* fileMenu, QMenu* editMenu);

  // ---- hooks of the window ---------------------------------------------------------
  // Before a save, an open or New: the text being edited is posted, the
  // category page shown (they work on the working library).
  void beforeFileCommand();
  // At the start of every close: the text being edited is posted and
  // compared, so a changed text makes the library changed.
  void beforeClose();
  bool appendedShown() const { return appended_.shown(); }
  // Status panel 1 on the appended page.
  QString appendedStatus(int count) const;

  // ---- commands --------------------------------------------------------------------
  void SearchClick();  // "查询", "查询菜肴"
  void ExportClick();  // "菜肴导出至Excel"
  void ClearClick();   // "清空菜肴库"
  // After "追加打开": the appended page shown.
  void showAppendedPage();
  void DeleteTabClick();                   // "删除此标签"
  void AppendedButtonClick(int position);  // SpeedButton_ZJ0..15
  void prepareAppendMenu();                // the menu "追加类别" opening
  void AppendToClick(int item);            // N_LB0..N_LB15
  int appendedCategory() const { return appended_.category(); }
  QMenu* appendMenu() const { return appendMenu_; }

  // ---- the window's answers (and what a test replaces) ---------------------------
  std::function<void()> categoriesShown;               // captions, filter, panel and status again
  std::function<void()> refresh;                       // panel and status
  std::function<void()> save;                          // the save command
  std::function<bool()> runSearch;                     // default: TForm_SWCX modally; true on hits
  std::function<void(bool)> holdStatus;                // the status line kept (or no more)
  std::function<void(const QPoint&)> popUpAppendMenu;  // default: the menu at the point
  std::function<void()> completion;                    // default: the completion window
  std::function<bool(const QString&)> openFile;        // default: the desktop's program

 private:
  void enterAppended();
  void leaveAppended();
  void setEditingEnabled(bool on);
  void finishTexts();

  DishLibraryTables& library_;
  const zelk::AppContext& ctx_;
  zelk::Prompter& prompter_;
  zelk::DishLibraryFiles& files_;
  zelk::AppendedLibrary appended_;
  QDialog* window_;
  DishTextPages* texts_ = nullptr;
  QToolButton* search_ = nullptr;
  QTabWidget* pages_ = nullptr;
  QWidget* appendedPage_ = nullptr;
  std::array<QPushButton*, 16> appendedButtons_{};
  QPushButton* deleteTab_ = nullptr;
  QMenu* appendMenu_ = nullptr;
  std::array<QAction*, 16> appendItems_{};
  QAction* clearItem_ = nullptr;
  QAction* exportItem_ = nullptr;
  bool switching_ = false;
};
