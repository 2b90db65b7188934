// The day record window's menu rules as values: which items show and work
// by tab, work mode, label mode, rows, diners and entry window; the
// category captions of the store submenus; the folder of the file-path
// panel; the help pages; the free calculator's arithmetic.
#include "core/context/AppContext.h"
#include "core/menus/CategoryMenu.h"
#include "core/menus/DayFolder.h"
#include "core/menus/HelpPages.h"
#include "core/menus/MenuRules.h"
#include "core/menus/PocketCalculator.h"
#include "platform/text/Gbk.h"
#include "tests/support/TempAppDir.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <gtest/gtest.h>

#include <functional>

using zelk::menus::ItemRule;
using zelk::menus::MenuRules;
using zelk::menus::MenuState;

namespace {

// "v" visible and enabled, "d" visible but disabled, "h" hidden.
std::string look(const MenuRules& rules, const char* name) {
  // A name without a rule gives "?", which no expected string contains, so a misspelt or dropped
  // item fails instead of passing as hidden. Visibility is tested first, so the enabled flag of a
  // hidden item is not compared.
  const auto it = rules.constFind(QString::fromLatin1(name));
  if (it == rules.cend()) return "?";
  if (!it->visible) return "h";
  return it->enabled ? "v" : "d";
}

// The ordinary day from which the cases below vary a field or two. Fields not set here keep the
// defaults of MenuState.
MenuState dayWithDishes() {
  MenuState s;
  s.dayHasDishes = true;
  s.dayHasFoodRows = true;
  s.gridHasFoodRows = true;
  s.currentDishNamed = true;
  s.viewMeal = QStringLiteral("全日");
  s.dishMeal = QStringLiteral("早餐");
  return s;
}

}  // namespace

// Each case: the state, the menu, and the looks of its items in order.
TEST(MenuRules, ItemsFollowTheWindowsState) {
  using Rules = std::function<MenuRules(const MenuState&)>;
  // The menus are wrapped in one function type so that a row of the table can name its menu.
  const Rules ops = zelk::menus::OperationsMenuRules;
  const Rules food = zelk::menus::FoodGridMenuRules;
  const Rules dish = zelk::menus::DishGridMenuRules;
  const Rules file = zelk::menus::FileMenuRules;
  const Rules settings = zelk::menus::SettingsMenuRules;
  // The order matters: each letter of an expected string belongs to the item at the same place
  // here. For the empty day "vvvddddv" disables N2_SaveCy, N_ToSc, N2_HZ and N2_AllDelete.
  const char* const opsItems[] = {"N2_CYLoad", "N2_CYAdd", "N2_SwLoad", "N2_SaveCy", "N_ToSc",
                                  "N2_HZ",     "N2_AllDelete", "N47"};
  // N2_CloseLRBox is the item that depends on an open entry window. With the food window open the
  // looks go from "vvdvvv" to "dvvvvv": it becomes usable while N2_AddSW is switched off.
  const char* const foodItems[] = {"N2_AddSW", "N2_AddQSW", "N2_CloseLRBox", "N2_ToSc", "N2_Del", "N2_DelAll"};
  const char* const dishItems[] = {"N1_Del", "N1_DelAll", "N1_ToSc", "N1_ToCY", "N1_CloseLRBox"};
  // N_PelvDb is hidden in all three file cases, and Excel2 works in the ingredient list but is
  // disabled in recipe mode.
  const char* const fileItems[] = {"Excel1", "Excel2", "N_PelvDb"};
  const char* const settingsItems[] = {"N_RYZK", "N_FormMove", "N_CYMove"};

  MenuState empty;
  // An ingredient list has food rows but no dishes. That is why N2_HZ and N2_AllDelete still work
  // here while the dish items are hidden, and why emptyList, without food rows, disables those
  // two.
  MenuState list = dayWithDishes();
  list.recipeMode = false;
  list.dayHasDishes = false;
  MenuState label = dayWithDishes();
  label.labelMode = true;
  MenuState summary = dayWithDishes();
  summary.summaryTab = true;
  // With three diners N2_SaveCy and N_ToSc stay visible but disabled; label mode differs in hiding
  // its items instead.
  MenuState diners = dayWithDishes();
  diners.diners = 3;
  MenuState entry = dayWithDishes();
  entry.openEntry = MenuState::Entry::Foods;
  MenuState emptyList = empty;
  emptyList.recipeMode = false;

  struct Case {
    const char* what;
    MenuState state;
    Rules rules;
    std::vector<const char*> items;
    std::string looks;
  };
  // The name arrays differ in length, so they are copied into vectors to fit the one Case type.
  auto items = [](const auto& names) { return std::vector<const char*>(std::begin(names), std::end(names)); };
  const Case cases[] = {
      {"ops, day with dishes", dayWithDishes(), ops, items(opsItems), "vvvvvvvv"},
      {"ops, empty day", empty, ops, items(opsItems), "vvvddddv"},
      {"ops, ingredient list", list, ops, items(opsItems), "hhvhhvvv"},
      {"ops, empty ingredient list", emptyList, ops, items(opsItems), "hhvhhddv"},
      {"ops, label mode", label, ops, items(opsItems), "vvvvhhvh"},
      {"ops, three diners", diners, ops, items(opsItems), "vvvddvvv"},
      {"ops, summary", summary, ops, items(opsItems), "vvvvvvvv"},
      {"food grid, day", dayWithDishes(), food, items(foodItems), "vvdvvv"},
      {"food grid, empty day", empty, food, items(foodItems), "vvdddd"},
      {"food grid, summary", summary, food, items(foodItems), "vvdddd"},
      {"food grid, food window open", entry, food, items(foodItems), "dvvvvv"},
      {"dish grid, day", dayWithDishes(), dish, items(dishItems), "vvvvd"},
      {"dish grid, empty day", empty, dish, items(dishItems), "dddddd"},
      {"dish grid, summary", summary, dish, items(dishItems), "ddddd"},
      {"dish grid, entry open", entry, dish, items(dishItems), "vvvvv"},
      {"file, recipe", dayWithDishes(), file, items(fileItems), "vdh"},
      {"file, ingredient list", list, file, items(fileItems), "vvh"},
      {"file, label mode", label, file, items(fileItems), "hhh"},
      {"settings, recipe", dayWithDishes(), settings, items(settingsItems), "vvv"},
      {"settings, label mode", label, settings, items(settingsItems), "hvv"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The rules are computed from the state value alone, so no window is needed and the cases
    // cannot affect each other.
    const MenuRules r = c.rules(c.state);
    std::string got;
    for (const char* name : c.items) got += look(r, name);
    // The expected string is cut to the number of items, so letters beyond the last item are not
    // compared; a string that is too short still fails.
    EXPECT_EQ(got, c.looks.substr(0, c.items.size()));
  }
}

TEST(MenuRules, ChecksFollowTheStoredModes) {
  MenuState s;
  s.recipeMode = false;
  s.dishEntryImmediate = false;
  const MenuRules r = zelk::menus::SettingsMenuRules(s);
  // The optional must hold a value, not just be unset: N_Mode1 has to be told to drop its check
  // when N_Mode2 takes it. The N_Mov1 items form the same kind of pair.
  EXPECT_EQ(r.value(QStringLiteral("N_Mode1")).checked, std::optional<bool>(false));
  EXPECT_EQ(r.value(QStringLiteral("N_Mode2")).checked, std::optional<bool>(true));
  EXPECT_EQ(r.value(QStringLiteral("N_Mov1_1")).checked, std::optional<bool>(false));
  EXPECT_EQ(r.value(QStringLiteral("N_Mov1_2")).checked, std::optional<bool>(true));
  // The dish grid's menu has a check item of its own, which must agree with the settings menu in
  // this state.
  EXPECT_EQ(zelk::menus::DishGridMenuRules(s).value(QStringLiteral("N_Mov2_2")).checked, std::optional<bool>(true));
  const MenuRules help = zelk::menus::HelpMenuRules(s);
  EXPECT_FALSE(help.value(QStringLiteral("N42")).visible);
  EXPECT_FALSE(help.value(QStringLiteral("N21")).visible);
  EXPECT_TRUE(help.value(QStringLiteral("N30")).visible);
  const MenuRules query = zelk::menus::QueryMenuRules(s);
  EXPECT_TRUE(query.value(QStringLiteral("CX4")).visible);
  EXPECT_FALSE(query.value(QStringLiteral("N40")).visible);
  EXPECT_FALSE(query.value(QStringLiteral("CX6")).visible);
  // Only recipeMode changes between this check and the last one, so it alone switches the tabs'
  // menu.
  EXPECT_TRUE(zelk::menus::DayTabsUseFoodGridMenu(s));
  s.recipeMode = true;
  EXPECT_FALSE(zelk::menus::DayTabsUseFoodGridMenu(s));
}

// A dish never moves into its own meal (in the whole-day view) nor into the
// meal the view shows; the extra meals are offered as the main meals are.
TEST(MenuRules, MoveDishItemsLeaveOutTheOwnAndTheShownMeal) {
  // Three main meals and then three extra meals, the same order as the letters of the expected
  // strings.
  const char* const moves[] = {"MenuCb_BF", "MenuCb_LC", "MenuCb_SP", "MenuCb_JC1", "MenuCb_JC2", "MenuCb_JC3"};
  // In the whole-day view the dish's own meal picks the disabled item: 早餐 gives "dvvvvv". The last
  // row has no view meal at all, and there the dish's 晚餐 disables the third item in the same way.
  const struct {
    const char* view;
    const char* dishMeal;
    const char* looks;
  } cases[] = {
      {"全日", "早餐", "dvvvvv"},
      {"全日", "加餐", "vvvvdv"},  // an older file's "加餐" is the midday extra meal
      {"午餐", "午餐", "vdvvvv"},
      {"晚加餐", "晚加餐", "vvvvvd"},
      {"", "晚餐", "vvdvvv"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.view);
    MenuState s = dayWithDishes();
    s.viewMeal = QString::fromUtf8(c.view);
    s.dishMeal = QString::fromUtf8(c.dishMeal);
    const MenuRules r = zelk::menus::DishGridMenuRules(s);
    // The strings have to match as a whole, so one item is disabled in each case and the other
    // five must stay usable.
    std::string got;
    for (const char* m : moves) got += look(r, m);
    EXPECT_EQ(got, c.looks);
  }
}

TEST(CategoryMenu, CaptionsComeFromTheWorkingCopyThenTheLibrary) {
  TempAppDir app;
  // Builds a file of sixteen numbered sections. Sections past the given captions get an empty
  // Caption, and the text is written in GBK rather than UTF-8.
  const auto file = [](const QStringList& captions) {
    QByteArray bytes = "[CYButton]\r\n\r\n";
    for (int n = 1; n <= 16; ++n)
      bytes += "[" + QByteArray::number(n) + "]\r\nCaption=" +
               (n <= captions.size() ? gbk::encode(captions[n - 1]) : QByteArray()) + "\r\n";
    return bytes;
  };
  // Neither folder has the file yet, and that is a failure with a message, unlike the empty list
  // further down.
  const zelk::Result<QStringList> none = zelk::menus::CategoryMenuCaptions(app.path());
  ASSERT_FALSE(none.ok());
  EXPECT_EQ(none.outcome().texts(), QStringList{QStringLiteral("CyButton.lbs 文件丢失.[Error 006]")});

  ASSERT_TRUE(app.write(QStringLiteral("CYLib\\CyButton.lbs"),
                        file({QStringLiteral("荤菜类"), QString(), QStringLiteral("汤煲类")})));
  // The second caption is empty and is skipped, as are sections 4 to 16, so the list closes up to
  // two entries. A position in the list is therefore not the section number: 汤煲类 is second here
  // but comes from section 3.
  EXPECT_EQ(zelk::menus::CategoryMenuCaptions(app.path()).value(),
            (QStringList{QStringLiteral("荤菜类"), QStringLiteral("汤煲类")}));
  // An empty file of the working copy shows no category at all.
  ASSERT_TRUE(app.write(QStringLiteral("Working\\CyButton.lbs"), QByteArray()));
  // The file in Working decides by being there, not by having content: the library's captions must
  // not come back in its place.
  const zelk::Result<QStringList> empty = zelk::menus::CategoryMenuCaptions(app.path());
  ASSERT_TRUE(empty.ok());
  EXPECT_TRUE(empty.value().isEmpty());
  ASSERT_TRUE(app.write(QStringLiteral("Working\\CyButton.lbs"), file({QStringLiteral("粥羹类")})));
  // The captions are not merged: the library still holds 荤菜类 and 汤煲类, and neither appears.
  EXPECT_EQ(zelk::menus::CategoryMenuCaptions(app.path()).value(),
            QStringList{QStringLiteral("粥羹类")});
}

// The folder comes from the tab's whole stored path, however long, and only
// a folder that exists is handed on.
TEST(DayFolder, TheStoredPathsFolderWholeOrRefused) {
  TempAppDir app;
  const QString deep = app.mkdir(QStringLiteral("UserFile\\") + QString(40, QChar(0x98DF)) + QStringLiteral("\\第二层"));
  // Forty characters of three UTF-8 bytes each make 120 bytes for one folder name. The assertion
  // keeps the path long enough for the test to notice a path that gets cut.
  ASSERT_GT(deep.toUtf8().size(), 100);
  zelk::AppContext ctx{app.path()};
  ctx.currentTab = 2;
  // A tab without a stored path is no error: the result is ok and empty.
  EXPECT_TRUE(zelk::menus::CurrentDayFolder(ctx).value().isEmpty());
  // The record file itself is never created. Just the folder part has to exist, and the file name
  // is taken off it.
  ctx.dayFilePaths[2] = deep + QStringLiteral("/周二的记录");
  EXPECT_EQ(zelk::menus::CurrentDayFolder(ctx).value(), QDir::cleanPath(deep));
  ctx.dayFilePaths[2] = app.path() + QStringLiteral("gone/周二的记录");
  const zelk::Result<QString> gone = zelk::menus::CurrentDayFolder(ctx);
  ASSERT_FALSE(gone.ok());
  EXPECT_EQ(gone.outcome().texts(), QStringList{QStringLiteral("路径错误！")});
  // A bare file name has no folder to hand on, so it is refused and not treated like the empty
  // path above.
  ctx.dayFilePaths[2] = QStringLiteral("周二的记录");
  EXPECT_FALSE(zelk::menus::CurrentDayFolder(ctx).ok());
}

TEST(HelpPages, PagesOfTheHelpFolderOrBroken) {
  TempAppDir app;
  const QStringList broken{QStringLiteral("帮助文件损坏！")};
  // The Help folder does not exist yet, and the caller gets a message instead of a path that leads
  // nowhere.
  EXPECT_EQ(zelk::menus::HelpPagePath(app.path(), zelk::menus::kHelpStartPage).outcome().texts(),
            broken);
  ASSERT_TRUE(app.write(QStringLiteral("Help\\软件介绍1.html"), "<html><body>x</body></html>"));
  const zelk::Result<QString> start =
      zelk::menus::HelpPagePath(app.path(), zelk::menus::kHelpStartPage);
  ASSERT_TRUE(start.ok());
  EXPECT_TRUE(QFileInfo(start.value()).isFile());
  // The start page is there now but the guide is not: each page is checked by itself, so a Help
  // folder with one page does not vouch for the others.
  EXPECT_EQ(zelk::menus::HelpPagePath(app.path(), zelk::menus::kHelpGuidePage).outcome().texts(),
            broken);
}

// Every page the window asks for ships in Help\ of the built application
// folder, in UTF-8, and every link between them leads to a shipped page.
TEST(HelpPages, TheShippedPagesLinkToEachOther) {
  const QDir help(buildDir() + QStringLiteral("/Zelkor/Help"));
  for (const QString& page : {zelk::menus::kHelpStartPage, zelk::menus::kHelpGuidePage, zelk::menus::kHelpQuickStartPage})
    EXPECT_TRUE(QFileInfo(help.filePath(page)).isFile()) << page.toStdString();
  const QStringList pages = help.entryList({QStringLiteral("*.html")}, QDir::Files);
  // Without this an empty folder would let the loop below pass with nothing checked.
  ASSERT_GE(pages.size(), 3);
  // The capture stops at "#", so a link to a section of another page is checked by its file name.
  // A link that starts with "#" stays within its page and does not match at all.
  const QRegularExpression link(QStringLiteral("href=\"([^\"#]+)"));
  for (const QString& page : pages) {
    const QString text = QString::fromUtf8(readAll(help.filePath(page)));
    EXPECT_TRUE(text.contains(QStringLiteral("charset=\"utf-8\""))) << page.toStdString();
    for (auto m = link.globalMatch(text); m.hasNext();) {
      const QString target = m.next().captured(1);
      // Web addresses cannot be checked on disk; the prefix covers https as well.
      if (target.startsWith(QLatin1String("http"))) continue;
      // Another page, or a document of the application folder beside Help\.
      EXPECT_TRUE(QFileInfo(help.filePath(target)).isFile()) << page.toStdString() << " -> " << target.toStdString();
    }
  }
}

TEST(PocketCalculator, WorksLeftToRight) {
  using K = zelk::menus::PocketCalculator::Key;
  // No operator takes precedence: 2+3*4= works out 5 first and then 20. For 200+10% the percent
  // key shows 10 percent of the 200, which is 20, before any equals. In 5+= the missing operand is
  // the 5 itself, giving 10, and in 3+*2= the later operator replaces the earlier one, giving 6.
  const struct {
    const char* keys;
    const char* shown;
  } cases[] = {
      {"2+3*4=", "20"},         {"12.5*4=", "50"},  {"10/4=", "2.5"},  {"1/0=", "错误"},
      {"7-10=", "-3"},          {"200+10%", "20"},  {"5+=", "10"},     {"3+*2=", "6"},
      {"0.1+0.2=", "0.3"},      {"..5=", "0.5"},    {"9=+1=", "10"},   {"123", "123"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.keys);
    // A new calculator for each case, so no pending operator or error carries over.
    zelk::menus::PocketCalculator calc;
    for (const char* k = c.keys; *k; ++k) ASSERT_TRUE(calc.type(QLatin1Char(*k)));
    EXPECT_EQ(calc.display(), QString::fromUtf8(c.shown));
  }
  zelk::menus::PocketCalculator calc;
  // From here one calculator runs through a chain: the root of 16 is 4, its reciprocal 0.25, and
  // the sign key makes that -0.25.
  calc.setValue(16);
  calc.press(K::SquareRoot);
  EXPECT_EQ(calc.display(), QStringLiteral("4"));
  calc.press(K::Reciprocal);
  EXPECT_EQ(calc.value(), 0.25);
  calc.press(K::Sign);
  EXPECT_EQ(calc.display(), QStringLiteral("-0.25"));
  // Digits after a finished result start a new number instead of extending -0.25, so the display
  // reads 45 and Back leaves 4.
  for (const char* k = "45"; *k; ++k) calc.type(QLatin1Char(*k));
  calc.press(K::Back);
  EXPECT_EQ(calc.display(), QStringLiteral("4"));
  // The 4 that Back left is the dividend, and 4/0 puts the calculator into its failed state.
  calc.type(QLatin1Char('/'));
  calc.type(QLatin1Char('0'));
  calc.press(K::Equals);
  EXPECT_TRUE(calc.failed());
  // A digit does not leave the failed state; the display keeps the error until Clear sets it back
  // to 0.
  calc.type(QLatin1Char('5'));
  EXPECT_EQ(calc.display(), QStringLiteral("错误"));
  calc.press(K::Clear);
  EXPECT_EQ(calc.display(), QStringLiteral("0"));
  // A character that stands for no key is reported by the return value, which is what the
  // assertion in the loop above relies on.
  EXPECT_FALSE(calc.type(QLatin1Char('q')));
}
