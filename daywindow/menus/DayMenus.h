#pragma once
// The menu rules of the day record window: what every drop-down of the
// toolbar, the food grid's context menu and the day tabs' menu show and
// offer when they open (zelk::menus rules, captions of MenuCaptions), the
// operations, food-grid, help and dish-entry-method items that the other
// commands do not make, the status bar's file-path panel, the help window
// on F1 and from the help menu, the web pages and the free calculator.
//
// Items whose command another part of the window provides call it through
// Commands; until a command is given its items stay disabled, so no item
// offers what it cannot do.
#include "core/menus/MenuRules.h"
#include "core/routines/Prompter.h"

#include <QHash>
#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>
#include <initializer_list>

class DayWindowParts;
class QAction;
class QDialog;
class QMenu;
class QUrl;

namespace help {
class HelpWindow;
}
namespace zelk {
struct AppContext;
class DayTables;
class MainWindowView;
}

// Every item of a menu and its submenus by object name; a submenu's item
// also under the submenu's name.
QHash<QString, QAction*> MenuItemsByName(QMenu* menu);

class DayMenus : public QObject {
 public:
  // What the menus start in other parts of the window; each shows its own
  // failures, so none lets an engine error out of a menu item.
  struct Commands {
    std::function<void()> openFoodEntry;     // N2_SwLoad, N2_AddSW: the food entry window
    std::function<void()> openQuickEntry;    // N2_QSwLoad, N2_AddQSW: the quick entry window
    std::function<void()> openDishEntry;     // N2_CYLoad, N2_AddCY: the dish entry window
    // The entry window open in the entry panel now; without it the
    // window's entry view tells whether one is open ("关闭录入框" closes it).
    std::function<zelk::menus::MenuState::Entry()> openEntry;
    std::function<void(const QString& category)> storeDish;  // N_CY1..16, N1_CY1..16
    std::function<void(const QString& meal)> moveDish;       // N67..N38, MenuCb_*
    std::function<void()> moveFood;                          // N2_ToSc: the move-food window
    std::function<void()> editFood;                          // N52 "修改"
    std::function<void()> deleteFood;                        // N2_Del
    std::function<void()> editDishName;                      // N63 "修改菜名"
    std::function<void()> deleteDish;                        // N1_Del
  };

  // Its failures are shown through `prompter`.
  DayMenus(zelk::AppContext& ctx, zelk::DayTables& day, zelk::Prompter& prompter,
           const zelk::MainWindowView& views, DayWindowParts* window);
  ~DayMenus() override;

  Commands& commands() { return commands_; }
  // Applies the commands given since: their items become usable.
  void commandsChanged();

  // What the window shows now, as the rules see it.
  zelk::menus::MenuState state() const;

  // ---- a menu about to open: its items as the rules say ---------------------------
  void prepareFileMenu();
  void prepareOperationsMenu();
  void prepareQueryMenu();
  void preparePrintMenu();
  void prepareSettingsMenu();
  void prepareHelpMenu();
  void prepareFoodGridMenu();
  void prepareDishGridMenu();
  // The day tabs' menu: the food grid's in the ingredient-list mode, the
  // dish grid's otherwise.
  QMenu* dayTabsMenu() const;
  void showTabMenu(const QPoint& globalPos);
  // Fills the category submenu items prefix + "1" .. prefix + "16" from the
  // category file; false (the message shown) when there is none.
  bool FillCategoryMenu(const QString& prefix);
  void setDishEntryMethod(int tag);  // the dish entry method: 1 immediate, 2 search
  void showGuide();                  // "操作指南": the guide page of the help
  void showQuickStart();             // "快速入门"
  void openWebSite();                // the web site
  void openMicroblog();              // the microblog page (hidden)
  void openCalculator();        // "数值计算器": the free calculator
  void openDayFolder();         // the file-path panel: the day's folder on the desktop
  void FormKeyDownF1();         // F1: the help's start page
  // The help window at a page of Help\; "帮助文件损坏！" when it is missing.
  bool showHelp(const QString& page);
  help::HelpWindow* helpWindow() const;

  // ---- what tests replace --------------------------------------------------------
  // Hands a folder or a web address to the desktop; true when handed on.
  std::function<bool(const QUrl&)> openUrl;
  // Runs the free calculator to its end (modally when empty).
  std::function<int(QDialog&)> runCalculator;

 private:
  QAction* item(QMenu* menu, const char* name, const QString& caption, QAction* before,
                std::function<void()> run);
  QMenu* submenu(QMenu* menu, const char* name, const QString& caption, QAction* before);
  void buildOperationsMenu();
  void buildFoodGridMenu();
  void buildDishGridMenu();
  void buildSettingsItems();
  // The category items of a store submenu, named prefix1..prefix16; filled
  // with the library's captions as the menu opens.
  void addStoreItems(QMenu* store, const char* prefix);
  // The two radio items of a dish entry method submenu.
  struct MethodItem {
    const char* name;
    const char* caption;
    int tag;
  };
  void addMethodItems(QMenu* method, std::initializer_list<MethodItem> items);
  void buildHelpItems();
  void arrangeMenus();
  void arrange(QMenu* menu, std::initializer_list<const char*> order);
  void applyRules(QMenu* menu, const zelk::menus::MenuRules& rules);
  void applyCaptions(QMenu* menu, const QHash<QString, QString>& captions);
  void enableByCommands(QMenu* menu, const zelk::menus::MenuRules& rules);
  QString currentDish() const;
  QString currentFood() const;
  void openLink(const QString& address);

  zelk::AppContext& ctx_;
  zelk::DayTables& day_;
  zelk::Prompter& prompter_;
  const zelk::MainWindowView& views_;
  DayWindowParts* window_;
  Commands commands_;
  // Items that need a command, with the test that it is there.
  QHash<QAction*, std::function<bool()>> needs_;
  QPointer<help::HelpWindow> help_;
};
