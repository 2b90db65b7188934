// The day record window's menus as a person meets them: every drop-down of
// the toolbar and the food grid's menu opened on a day with data, an empty
// day, the summary tab, both work modes and the label mode, with the items'
// visibility, state and captions; the day tabs' menu; the help window on F1
// and from the help menu; the web pages, the free calculator, the file-path
// panel, the category submenu, the dish entry method and the print options
// window closed while minimised.
#include "core/datamodule/DataModule.h"
#include "core/menus/HelpPages.h"
#include "core/menus/WebLinks.h"
#include "core/settings/Settings.h"
#include "daywindow/DayGrids.h"
#include "daywindow/DayWindow.h"
#include "daywindow/MainStatusBar.h"
#include "daywindow/PrintCommands.h"
#include "daywindow/SideButtons.h"
#include "daywindow/help/HelpWindow.h"
#include "libraries/calculator/CalculatorDialog.h"
#include "daywindow/menus/DayMenus.h"
#include "daywindow/query/QueryMenu.h"
#include "daywindow/settings/SettingsDialog.h"
#include "platform/dialogs/ScriptedDialogs.h"
#include "platform/ini/IniFile.h"
#include "platform/table/Table.h"
#include "platform/table/TableModel.h"
#include "reports/PrintOptionsWindow.h"
#include "tests/support/BuiltInAppFolder.h"
#include "tests/support/DayWindowFixture.h"
#include "tests/daywindow/DayRowsSupport.h"
#include "tests/support/TempAppDir.h"
#include "tests/support/Controls.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QShortcut>
#include <QTabBar>
#include <QTableView>
#include <QTest>
#include <QTextBrowser>
#include <QToolButton>
#include <QUrl>

#include <gtest/gtest.h>

#include <functional>

using testsupport::control;

namespace {

const QString kMeal = QStringLiteral("餐别");

QHash<QString, QAction*> itemsOf(QMenu* menu) { return MenuItemsByName(menu); }

class DayMenusTest : public testsupport::DayWindowFixture<ui::ScriptedDialogsScope> {
 protected:
  std::function<void(SettingsDialog&)> settingsScript;
  QStringList ran;      // the commands the menus started
  QList<QUrl> opened;   // what went to the desktop

  void SetUp() override {
    DayWindowFixture::SetUp();
    ASSERT_NO_FATAL_FAILURE(makeWindow(testsupport::QuietSaveHooks()));
    window->connectSettingsWindow([this](SettingsDialog& f) {
      f.show();
      if (auto s = std::exchange(settingsScript, nullptr)) s(f);
      control<QPushButton>(f, "fcImageBtn1")->click();
      return f.result();
    });
    menus().openUrl = [this](const QUrl& url) {
      opened << url;
      return true;
    };
    window->resize(1000, 730);
    showWindow();
    QApplication::processEvents();
  }

  DayMenus& menus() { return window->dayMenus(); }

  void plugCommands() {
    DayMenus::Commands& c = menus().commands();
    c.openDishEntry = [this] { ran << QStringLiteral("dish entry"); };
    c.storeDish = [this](const QString& category) { ran << QStringLiteral("store ") + category; };
    c.moveDish = [this](const QString& meal) { ran << QStringLiteral("move ") + meal; };
    c.moveFood = [this] { ran << QStringLiteral("move food"); };
    c.editFood = [this] { ran << QStringLiteral("edit food"); };
    c.deleteFood = [this] { ran << QStringLiteral("delete food"); };
    c.editDishName = [this] { ran << QStringLiteral("edit dish"); };
    c.deleteDish = [this] { ran << QStringLiteral("delete dish"); };
    menus().commandsChanged();
  }

  // A dish and one food of it, typed into the current tab.
  void enter(const QString& meal, const QString& dishName, const QString& food, double amount) {
    window->mealsController().selectMeal(meal);
    daytest::enterDish(*dm, meal, dishName, food, amount);
  }

  // The food grid's cursor on the first food, off the new row the entry
  // moved on to.
  void atFirstFood() {
    window->grids()->closeEditors();
    db::Table& foods = dm->day.foods;
    if (foods.state() != db::State::Browse) foods.cancel();
    foods.first();
  }
  // Two days with a dish each, so the week can be summed up.
  void twoDays() {
    pickTab(1);
    QApplication::processEvents();
    enter(QStringLiteral("午餐"), QStringLiteral("米饭"), QStringLiteral("稻米"), 150);
    pickTab(0);
    QApplication::processEvents();
  }

  // The menu opened as a click on its button opens it.
  static QHash<QString, QAction*> open(QMenu* menu) {
    emit menu->aboutToShow();
    return itemsOf(menu);
  }
  // "v" shown and usable, "d" shown but disabled, "h" hidden, "?" missing.
  static std::string looks(const QHash<QString, QAction*>& items, const std::vector<const char*>& names) {
    std::string s;
    for (const char* n : names) {
      const QAction* a = items.value(QString::fromLatin1(n));
      s += !a ? '?' : !a->isVisible() ? 'h' : a->isEnabled() ? 'v' : 'd';
    }
    return s;
  }
  static QString caption(const QHash<QString, QAction*>& items, const char* name) {
    const QAction* a = items.value(QString::fromLatin1(name));
    return a ? a->text() : QStringLiteral("<missing>");
  }
  QString messages() { return dialogs->messages().join(QLatin1Char('|')); }
  void installHelp() { testsupport::InstallBuiltFolder(app, QStringLiteral("Help")); }
};

// Each state the day can be in, the looks of the items of every menu, and
// the captions that name the day, the dish or the food.
TEST_F(DayMenusTest, EveryMenuFollowsTheDay) {
  plugCommands();
  const std::vector<const char*> opsItems = {"N2_CYLoad", "N2_CYAdd", "N2_SwLoad", "N2_QSwLoad", "N2_SaveCy",
                                             "N_ToSc",    "N2_HZ",    "N2_AllDelete", "N47"};
  const std::vector<const char*> foodItems = {"N2_AddSW", "N2_AddQSW", "N2_CloseLRBox", "N2_ToSc",
                                              "N52",      "N2_Del",    "N2_DelAll",     "N4"};
  const std::vector<const char*> dishItems = {"N2_AddCY", "N43", "N1_CloseLRBox", "N1_CyLRMode", "N1_ToCY",
                                              "N1_ToSc",  "N63", "N1_Del",        "N1_DelAll",   "MenuItem17"};
  const std::vector<const char*> fileItems = {"N_New", "N_Open2", "N_Open3", "Excel1", "Excel2", "N28"};
  const std::vector<const char*> settingsItems = {"N_JSSZ", "N_RYZK", "N_RNISZ", "N_YYCF", "N_XTSZ",
                                                  "N_QM",   "N_FormMove", "N_CYMove"};
  const std::vector<const char*> helpItems = {"N12", "N25", "N36", "N42", "N21", "N16", "N41", "N55", "N30"};
  const std::vector<const char*> queryItems = {"CX1", "CX2", "CX3", "CX4", "CX5", "N31", "N32", "N40", "N33", "CX6"};
  const std::vector<const char*> printItems = {"N_Pring1", "N_Pring2", "N26"};

  struct Case {
    const char* what;
    std::function<void()> reach;
    const char* ops;
    const char* food;
    const char* dish;  // empty: not looked at
    const char* file;
    const char* settings;
    bool foodGridOnTabs;
    // Captions: the clearing item of the operations menu and the entry
    // item, and the food grid's move and delete items.
    const char* clearAll;
    const char* entry;
    const char* moveFood;
    const char* deleteFood;
  };
  const Case cases[] = {
      {"a day with data",
       [&] {
         enter(QStringLiteral("早餐"), QStringLiteral("面条"), QStringLiteral("小麦"), 100);
         atFirstFood();
       },
       "vvvvvvvvv", "vvdvvvvv", "vvdvvvvvvv", "vvvvdv", "vvvvvvvv", false, "删除 “周日” 全部食物",
       "录入配料（从食物成分库录入）", "“小麦” 移到其它菜肴中", "删除 \"小麦\""},
      {"an empty day", [&] { pickTab(2); }, "vvvvddddv", "vvddvddv", "vvdvddvddv", "vvvvdv", "vvvvvvvv", false,
       "删除 “周二” 全部食物", "录入配料（从食物成分库录入）", "移到其它菜肴中", "删除当前一条记录"},
      {"the summary tab",
       [&] {
         twoDays();
         window->sideButtons()->button(QStringLiteral("SpeedButton_HZ"))->click();
         ASSERT_EQ(ctx.currentTab, 7) << messages().toStdString();
       },
       "vvvvvvvvv", "vvddvddv", "vvdvddvddv", "vddvdv", "vvvvvvvv", false, "删除 “汇总” 全部食物",
       "录入配料（从食物成分库录入）", "", ""},
      {"the ingredient list with data",
       [&] {
         pickTab(0);
         QApplication::processEvents();
         window->mealsController().N_Mode2Click();
         ASSERT_EQ(zelk::ReadWorkMode(ctx), 0);
         atFirstFood();
       },
       "hhvvhhvvv", "vvdvvvvv", "", "vvvvvv", "vvvvvvvv", true, "删除 “周日” 全部食物",
       "录入食物（从食物成分库录入）", "“小麦” 移到其它餐别中", "删除 \"小麦\""},
      {"the ingredient list, empty day", [&] { pickTab(4); }, "hhvvhhddv", "vvddvddv", "", "vvvvvv", "vvvvvvvv",
       true, "删除 “周四” 全部食物", "录入食物（从食物成分库录入）", "移到其它餐别中", "删除当前一条记录"},
      {"the label mode",
       [&] {
         pickTab(0);
         window->mealsController().N_Mode1Click();
         settingsScript = [](SettingsDialog& f) {
           control<QRadioButton>(f, "RButton_CK4")->click();
         };
         window->N_RYSZClick(1);
         ASSERT_TRUE(ctx.labelMode);
       },
       "vvvvdhhdh", "vvddvddv", "vvdvddvddv", "vvvhhv", "vhvvvvvv", false, "删除 “周日” 全部食物",
       "录入配料（从食物成分库录入）", "移到其它菜肴中", "删除当前一条记录"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    dialogs->clear();
    ASSERT_NO_FATAL_FAILURE(c.reach());
    QApplication::processEvents();
    const auto ops = open(window->operationsMenu());
    EXPECT_EQ(looks(ops, opsItems), c.ops);
    EXPECT_EQ(caption(ops, "N2_AllDelete").toStdString(), c.clearAll);
    EXPECT_EQ(caption(ops, "N2_SwLoad").toStdString(), c.entry);
    const auto food = open(window->gridMenu(false));
    EXPECT_EQ(looks(food, foodItems), c.food);
    EXPECT_EQ(caption(food, "N2_AddSW").toStdString(), c.entry);
    EXPECT_EQ(caption(food, "N2_DelAll"), QString::fromUtf8(c.clearAll).remove(QLatin1Char(' ')));
    if (QString::fromUtf8(c.clearAll).contains(QStringLiteral("汇总"))) {
      EXPECT_EQ(window->grids()->foodGrid()->model()->headerData(0, Qt::Horizontal).toString(),
                QStringLiteral("食物名称"));
    }
    if (*c.moveFood) {
      EXPECT_EQ(caption(food, "N2_ToSc").toStdString(), c.moveFood);
    }
    if (*c.deleteFood) {
      EXPECT_EQ(caption(food, "N2_Del").toStdString(), c.deleteFood);
    }
    if (*c.dish) {
      const auto dish = open(window->gridMenu(true));
      EXPECT_EQ(looks(dish, dishItems), c.dish);
    }
    EXPECT_EQ(looks(open(window->fileMenu()), fileItems), c.file);
    const auto settings = open(window->settingsMenu());
    EXPECT_EQ(looks(settings, settingsItems), c.settings);
    EXPECT_EQ(settings.value(QStringLiteral("N_Mode1"))->isChecked(), !c.foodGridOnTabs);
    EXPECT_EQ(settings.value(QStringLiteral("N_Mode2"))->isChecked(), c.foodGridOnTabs);
    EXPECT_EQ(looks(open(window->helpMenu()), helpItems), "vvvhhvvvv");
    EXPECT_EQ(looks(open(window->queryMenu().queryMenu()), queryItems), "vvvvvvvhvh");
    EXPECT_EQ(looks(open(window->printCommands().printMenu()), printItems), "vvv");
    EXPECT_EQ(menus().dayTabsMenu(), window->gridMenu(c.foodGridOnTabs ? false : true));
    EXPECT_EQ(dialogs->unexpectedCalls(), 0) << messages().toStdString();
  }
}

// The dish grid's menu names the current dish, offers no move into the
// meal shown, and starts the dish commands.
TEST_F(DayMenusTest, DishGridMenuNamesTheCurrentDish) {
  plugCommands();
  enter(QStringLiteral("早餐"), QStringLiteral("面条"), QStringLiteral("小麦"), 100);
  auto dish = open(window->gridMenu(true));
  EXPECT_EQ(caption(dish, "N1_Del"), QStringLiteral("删除“面条”"));
  EXPECT_EQ(caption(dish, "N1_DelAll"), QStringLiteral("清除“周日”工作区全部食物"));
  EXPECT_EQ(caption(dish, "N1_ToSc"), QStringLiteral("“面条” 移到..."));
  EXPECT_EQ(caption(dish, "N1_ToCY"), QStringLiteral("“面条” 存入菜肴库"));
  EXPECT_EQ(looks(dish, {"MenuCb_BF", "MenuCb_LC", "MenuCb_SP", "MenuCb_JC1", "MenuCb_JC2", "MenuCb_JC3"}), "dvvvvv");
  EXPECT_EQ(looks(dish, {"N1_CY1", "N1_CY10", "N1_CY11"}), "vvh");
  EXPECT_EQ(dish.value(QStringLiteral("N_Mov2_1"))->isChecked(), ctx.dishEntryFirstButtonDown);
  atFirstFood();
  for (const char* name : {"MenuCb_LC", "N1_CY3"}) dish.value(QString::fromLatin1(name))->trigger();
  dish.value(QStringLiteral("N_Mov2_2"))->trigger();
  EXPECT_FALSE(ctx.dishEntryFirstButtonDown);
  EXPECT_EQ(ran, (QStringList{QStringLiteral("move 午餐"), QStringLiteral("store 素菜类")}));
  // In the whole day, the dish's own meal is left out.
  window->FlatButton_0Click();
  dish = open(window->gridMenu(true));
  EXPECT_EQ(looks(dish, {"MenuCb_BF", "MenuCb_LC"}), "dv");
  EXPECT_TRUE(dish.value(QStringLiteral("N_Mov2_2"))->isChecked());
}

TEST_F(DayMenusTest, ItemsWaitForTheirCommandsAndThenStartThem) {
  enter(QStringLiteral("早餐"), QStringLiteral("面条"), QStringLiteral("小麦"), 100);
  // The window gives every command; taken away, their items wait.
  menus().commands() = DayMenus::Commands{};
  menus().commandsChanged();
  auto ops = open(window->operationsMenu());
  EXPECT_EQ(looks(ops, {"N2_CYLoad", "N2_SwLoad", "N2_QSwLoad", "N_CY1", "N67"}), "ddddd");
  auto food = open(window->gridMenu(false));
  EXPECT_EQ(looks(food, {"N2_ToSc", "N52", "N2_Del", "N2_DelAll"}), "dddv");
  plugCommands();
  ops = open(window->operationsMenu());
  food = open(window->gridMenu(false));
  EXPECT_EQ(looks(ops, {"N_CY1", "N67"}), "vv");
  EXPECT_EQ(looks(food, {"N2_ToSc", "N52", "N2_Del", "N2_DelAll"}), "vvvv");
  // The items the menus route themselves start the commands given.
  for (const char* name : {"N67", "N38"}) ops.value(QString::fromLatin1(name))->trigger();
  EXPECT_EQ(ran, (QStringList{QStringLiteral("move 早餐"), QStringLiteral("move 晚加餐")}));
}

// The store submenu lists the library's categories; without a category
// file it says so and lists none.
TEST_F(DayMenusTest, CategorySubmenuFollowsTheCategoryFile) {
  plugCommands();
  enter(QStringLiteral("午餐"), QStringLiteral("炒青菜"), QStringLiteral("油菜"), 150);
  auto ops = open(window->operationsMenu());
  EXPECT_EQ(caption(ops, "N2_SaveCy"), QStringLiteral("“炒青菜” 复制到菜肴库"));
  EXPECT_EQ(caption(ops, "N_ToSc"), QStringLiteral("“炒青菜” 移到其它餐别中..."));
  EXPECT_EQ(looks(ops, {"N_CY1", "N_CY2", "N_CY10", "N_CY11", "N_CY16"}), "vvvhh");
  EXPECT_EQ(caption(ops, "N_CY2"), QStringLiteral("荤菜类"));
  ops.value(QStringLiteral("N_CY2"))->trigger();
  EXPECT_EQ(ran, QStringList{QStringLiteral("store 荤菜类")});
  QFile::remove(app.file(QStringLiteral("CYLib/CyButton.lbs")));
  QFile::remove(app.file(QStringLiteral("Working/CyButton.lbs")));
  ops = open(window->operationsMenu());
  EXPECT_EQ(dialogs->messages(), QStringList{QStringLiteral("CyButton.lbs 文件丢失.[Error 006]")});
  EXPECT_EQ(looks(ops, {"N_CY1", "N_CY2", "N_CY16"}), "hhh");
}

TEST_F(DayMenusTest, HelpOpensOnF1AndFromTheHelpMenu) {
  // No Help\ in the folder: the help is broken, and nothing opens.
  menus().FormKeyDownF1();
  EXPECT_EQ(dialogs->messages(), QStringList{QStringLiteral("帮助文件损坏！")});
  EXPECT_EQ(menus().helpWindow(), nullptr);
  ASSERT_NO_FATAL_FAILURE(installHelp());
  dialogs->clear();
  const auto* key = window->findChild<QShortcut*>(QStringLiteral("HelpKey"));
  ASSERT_NE(key, nullptr);
  EXPECT_EQ(key->key(), QKeySequence(Qt::Key_F1));
  window->activateWindow();
  QApplication::setActiveWindow(window.get());
  QTest::keyClick(window->grids()->foodGrid(), Qt::Key_F1);
  if (!menus().helpWindow()) menus().FormKeyDownF1();  // a platform without window activation
  help::HelpWindow* help = menus().helpWindow();
  ASSERT_NE(help, nullptr);
  EXPECT_TRUE(help->isVisible());
  EXPECT_TRUE(help->pageShown().endsWith(zelk::menus::kHelpStartPage));
  EXPECT_TRUE(help->browser()->toPlainText().contains(QStringLiteral("带量食谱")));
  const struct {
    const char* item;
    const QString page;
  } items[] = {{"N12", zelk::menus::kHelpGuidePage}, {"N25", zelk::menus::kHelpQuickStartPage}};
  for (const auto& i : items) {
    open(window->helpMenu()).value(QString::fromLatin1(i.item))->trigger();
    EXPECT_EQ(menus().helpWindow(), help);
    EXPECT_TRUE(help->pageShown().endsWith(i.page)) << help->pageShown().toStdString();
  }
  // Back goes to the page before.
  help->findChild<QToolButton*>(QStringLiteral("HelpBack"))->click();
  EXPECT_TRUE(help->pageShown().endsWith(zelk::menus::kHelpGuidePage));
  help->findChild<QToolButton*>(QStringLiteral("HelpContents"))->click();
  EXPECT_TRUE(help->pageShown().endsWith(zelk::menus::kHelpStartPage));
  EXPECT_TRUE(dialogs->calls().empty()) << messages().toStdString();
  if (!qEnvironmentVariableIsEmpty("ZELK_TEST_SHOTS"))
    help->grab().save(qEnvironmentVariable("ZELK_TEST_SHOTS") + QStringLiteral("/help.png"));
  // The help folder goes: the next page asked for is refused.
  QDir(app.file(QStringLiteral("Help"))).removeRecursively();
  open(window->helpMenu()).value(QStringLiteral("N12"))->trigger();
  EXPECT_EQ(dialogs->messages(), QStringList{QStringLiteral("帮助文件损坏！")});
}

TEST_F(DayMenusTest, WebPagesAreOurPlaceholders) {
  auto help = open(window->helpMenu());
  help.value(QStringLiteral("N36"))->trigger();
  help.value(QStringLiteral("N42"))->trigger();
  EXPECT_EQ(opened, (QList<QUrl>{QUrl(zelk::menus::kWebSite), QUrl(zelk::menus::kWebMicroblog)}));
  EXPECT_TRUE(dialogs->messages().isEmpty());
  // Without a browser the address is told.
  menus().openUrl = [](const QUrl&) { return false; };
  help.value(QStringLiteral("N36"))->trigger();
  EXPECT_EQ(dialogs->messages(),
            QStringList{QStringLiteral("无法打开网页，请在浏览器中访问：\n") + zelk::menus::kWebSite});
  for (const QUrl& u : opened) EXPECT_EQ(u.host(), QStringLiteral("www.example.org"));
}

// The free calculator computes and gives its result to nobody: the amount
// under the grid's cursor stays, even when a result arrives afterwards.
TEST_F(DayMenusTest, FreeCalculatorNeverWritesIntoTheGrid) {
  enter(QStringLiteral("早餐"), QStringLiteral("面条"), QStringLiteral("小麦"), 100);
  const QString before = dm->day.foodsModel.index(0, 1).data().toString();
  ASSERT_FALSE(before.isEmpty());
  QString shown;
  menus().runCalculator = [&](QDialog& d) {
    auto& calc = static_cast<zelk::CalculatorDialog&>(d);
    for (const char* key : {"1", "2", "+", "3", "×", "2", "="}) calc.click(QString::fromUtf8(key));
    shown = calc.display();
    QTest::keyClicks(&calc, QStringLiteral("+5="));
    calc.findChild<QPushButton*>(QStringLiteral("CalcOk"))->click();
    return calc.result();
  };
  open(window->helpMenu()).value(QStringLiteral("N30"))->trigger();
  EXPECT_EQ(shown, QStringLiteral("30"));
  window->RxCalculator1Change(35);
  EXPECT_EQ(dm->day.foodsModel.index(0, 1).data().toString(), before);
  EXPECT_TRUE(dialogs->calls().empty()) << messages().toStdString();
}

// The path panel opens the folder of the tab's stored path however long
// it is, through a click on the panel, and refuses a folder that is gone.
TEST_F(DayMenusTest, FilePathPanelOpensTheStoredFolder) {
  const QString deep = app.mkdir(QStringLiteral("UserFile\\") + QString(40, QChar(0x98DF)) + QStringLiteral("\\周记录"));
  ctx.dayFilePaths[0] = deep + QStringLiteral("/早餐日");
  ASSERT_GT(ctx.dayFilePaths[0].toUtf8().size(), 100);
  QLabel* panel = window->statusBarPro()->findChild<QLabel*>(QStringLiteral("StatusPanel4"));
  ASSERT_NE(panel, nullptr);
  QTest::mouseClick(panel, Qt::LeftButton);
  ASSERT_EQ(opened.size(), 1);
  EXPECT_EQ(opened[0], QUrl::fromLocalFile(QDir::cleanPath(deep)));
  EXPECT_TRUE(dialogs->calls().empty()) << messages().toStdString();
  QDir(deep).removeRecursively();
  window->StatusBarPro1PanelClick(4);
  EXPECT_EQ(opened.size(), 1);
  EXPECT_EQ(dialogs->messages(), QStringList{QStringLiteral("路径错误！")});
  // A tab without a file opens nothing and says nothing.
  dialogs->clear();
  pickTab(3);
  window->StatusBarPro1PanelClick(4);
  EXPECT_EQ(opened.size(), 1);
  EXPECT_TRUE(dialogs->calls().empty());
}

TEST_F(DayMenusTest, DishEntryMethodIsStoredAndChecked) {
  auto settings = open(window->settingsMenu());
  EXPECT_EQ(settings.value(QStringLiteral("N_Mov1_1"))->isChecked(), ctx.dishEntryFirstButtonDown);
  settings.value(QStringLiteral("N_Mov1_2"))->trigger();
  EXPECT_FALSE(ctx.dishEntryFirstButtonDown);
  EXPECT_EQ(ctx.ini.readString(zelk::OptionsIniPath(ctx), QStringLiteral("ButtonMov"),
                               QStringLiteral("Default1"), {}),
            QStringLiteral("0"));
  settings = open(window->settingsMenu());
  EXPECT_TRUE(settings.value(QStringLiteral("N_Mov1_2"))->isChecked());
  EXPECT_FALSE(settings.value(QStringLiteral("N_Mov1_1"))->isChecked());
  settings.value(QStringLiteral("N_Mov1_1"))->trigger();
  EXPECT_TRUE(ctx.dishEntryFirstButtonDown);
  EXPECT_EQ(ctx.ini.readString(zelk::OptionsIniPath(ctx), QStringLiteral("ButtonMov"),
                               QStringLiteral("Default1"), {}),
            QStringLiteral("1"));
}

// The week summary and the clearing of the day start from the operations
// and food grid menus.
TEST_F(DayMenusTest, SummaryAndClearingStartFromTheMenus) {
  enter(QStringLiteral("早餐"), QStringLiteral("面条"), QStringLiteral("小麦"), 100);
  twoDays();
  open(window->operationsMenu()).value(QStringLiteral("N2_HZ"))->trigger();
  EXPECT_EQ(ctx.currentTab, 7) << messages().toStdString();
  pickTab(0);
  QApplication::processEvents();
  ASSERT_FALSE(dm->day.foods.isEmpty());
  dialogs->clear();
  dialogs->answer(ui::MsgResult::Yes);
  open(window->gridMenu(false)).value(QStringLiteral("N2_DelAll"))->trigger();
  EXPECT_TRUE(dm->day.foods.isEmpty()) << messages().toStdString();
}

TEST_F(DayMenusTest, DayTabsOfferTheGridMenuOfTheMode) {
  QTabBar* tabs = window->grids()->tabs();
  EXPECT_EQ(tabs->contextMenuPolicy(), Qt::CustomContextMenu);
  EXPECT_EQ(menus().dayTabsMenu(), window->gridMenu(true));
  window->mealsController().N_Mode2Click();
  EXPECT_EQ(menus().dayTabsMenu(), window->gridMenu(false));
  emit tabs->customContextMenuRequested(QPoint(5, 5));
  QMenu* shown = window->gridMenu(false);
  EXPECT_TRUE(shown->isVisible());
  EXPECT_TRUE(itemsOf(shown).contains(QStringLiteral("N2_DelAll")));
  shown->hide();
}

// However the print options window goes away, the day window comes back:
// closed while minimised too.
TEST_F(DayMenusTest, PrintOptionsClosedWhileMinimisedGiveTheWindowBack) {
  enter(QStringLiteral("早餐"), QStringLiteral("面条"), QStringLiteral("小麦"), 100);
  window->printCommands().N_Pring2Click();
  reports::PrintOptionsWindow& options = window->printCommands().printOptions();
  ASSERT_TRUE(options.isVisible()) << messages().toStdString();
  EXPECT_FALSE(window->isEnabled());
  options.showMinimized();
  QApplication::processEvents();
  EXPECT_FALSE(window->isEnabled());
  options.close();
  QApplication::processEvents();
  EXPECT_TRUE(window->isEnabled());
  // Minimised and hidden by the program: the same.
  window->printCommands().N_Pring1Click();
  ASSERT_FALSE(window->isEnabled());
  options.showMinimized();
  options.hide();
  EXPECT_TRUE(window->isEnabled());
}

}  // namespace
