// The quick-entry lists, the recent foods and what the pickers do with the
// food composition table: the group rule, missing files, deleting a line,
// the 101 recent rows, the order of a list, the search by whole characters
// and a food put into a dish ingredient.
#include "core/datamodule/QuickLists.h"
#include "core/dishes/DishEditing.h"
#include "core/entry/FoodPicks.h"
#include "core/entry/QuickEntryLists.h"
#include "core/entry/RecentFoods.h"
#include "tests/core/DataModuleFixture.h"
#include "tests/support/BuiltInAppFolder.h"
#include "platform/text/Gbk.h"

#include <QFile>
#include <QHash>

namespace {

using namespace dmtest;
namespace ql = zelk::quicklists;

// The source literals are UTF-8 while the list files hold GBK, so expectations are compared as
// decoded text unless a test asks for bytes.
QString u(const char* s) { return QString::fromUtf8(s); }

QStringList lines(const TempAppDir& app, int list) {
  return gbk::readLines(app.file(QStringLiteral("SdbFile/QLr%1.txt").arg(list)))
      .value_or(QStringList{u("<none>")});
}

// Starts with an SdbFile folder and writes no list into it. A test picks the missing lists itself
// by what it leaves out or removes.
class QuickListsTest : public ::testing::Test {
 protected:
  TempAppDir app;
  void SetUp() override { app.mkdir(QStringLiteral("SdbFile")); }
  // A failed ASSERT here leaves just this helper, not the test that called it; the test would run
  // on and fail at its later checks.
  void write(int list, const QStringList& names) {
    ASSERT_TRUE(app.write(QStringLiteral("SdbFile\\QLr%1.txt").arg(list), gbk::encodeLines(names)));
  }
  // Eight empty lists keep the missing-file messages out of tests that are about something else.
  void writeAll() {
    for (int k = 1; k <= 8; ++k) write(k, {});
  }
};

TEST_F(QuickListsTest, TheGroupRuleAddsToTheFirstListThatLacksTheFood) {
  writeAll();
  const QString starch = u("薯类、淀粉及制品");
  const QString root = u("薯芋类");
  struct Case {
    const char* name;
    QString c1, c2;
    bool adding;
    // The number of the list that took the food, or 0 when none did.
    int addedTo;
    const char* message;
  };
  // The order of the cases matters because they share the same files. 山药粉 goes into list 1, is
  // found there the second time and goes on to list 4, and the third time is in both, so the
  // result is 0. HAM likewise needs the Ham of the case before it.
  const Case cases[] = {
      {"山药粉", starch, root, false, 1, nullptr},  // list 1 first
      {"山药粉", starch, root, false, 4, nullptr},  // held by 1: on to 4
      {"山药粉", starch, root, false, 0, nullptr},  // held by both: nowhere, silently
      {"芋头粉", starch, root, false, 1, nullptr},
      {"芋头粉", starch, root, true, 0,
       "“芋头粉”在[谷薯豆类]中已经存在！"},  // the user's add stops
      {"Ham", u("畜肉类及制品"), QString(), false, 6, nullptr},
      {"HAM", u("畜肉类及制品"), QString(), true, 0, "“HAM”在[畜禽肉类]中已经存在！"},
      {"番茄", u("蔬菜类及制品"), u("茄果、瓜菜类"), false, 3, nullptr},
      {"石头", u("无此类"), u("无此类"), true, 0, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const zelk::Result<int> r =
        ql::UpdateQuickEntryList(app.path(), u(c.name), c.c1, c.c2, c.adding);
    // A food that no list takes is still an ok result. The caller has to look at the value and the
    // texts to tell the outcomes apart, as the last case shows: it gives 0 without a message even
    // for a user's add.
    ASSERT_TRUE(r.ok());
    EXPECT_EQ(r.value(), c.addedTo);
    EXPECT_EQ(r.outcome().texts(), c.message ? QStringList{u(c.message)} : QStringList{});
  }
  EXPECT_EQ(lines(app, 1), (QStringList{u("山药粉"), u("芋头粉")}));
  // 芋头粉 is absent although its categories match list 4 too: its second call was a user's add,
  // which stopped at list 1 instead of moving on.
  EXPECT_EQ(lines(app, 4), QStringList{u("山药粉")});
  // One spelling is kept: HAM was recognised as the Ham already there.
  EXPECT_EQ(lines(app, 6), QStringList{u("Ham")});
  EXPECT_EQ(lines(app, 3), QStringList{u("番茄")});
}

TEST_F(QuickListsTest, AMissingListIsReportedCreatedAndTheAddGoesOn) {
  const zelk::Result<int> r =
      ql::UpdateQuickEntryList(app.path(), u("大米"), u("谷类及制品"), QString(), false);
  ASSERT_TRUE(r.ok());
  EXPECT_EQ(r.value(), 1);
  // No list file exists at this point, yet one is reported. List 1 takes the food, so the others
  // do not come up.
  EXPECT_EQ(r.outcome().texts(), QStringList{u("文件QLr1.txt丢失!")});
  // Compared as raw bytes to pin both the GBK encoding and the line break after the last name.
  EXPECT_EQ(readAll(app.file(QStringLiteral("SdbFile/QLr1.txt"))), gbk::encode(u("大米\r\n")));
}

TEST_F(QuickListsTest, TheGridHasTheLongestListsRowsAndAtLeastTwenty) {
  writeAll();
  QStringList many;
  for (int i = 0; i < 25; ++i) many << QStringLiteral("f%1").arg(i);
  write(1, {u("a"), u("b"), u("c")});
  write(2, many);
  EXPECT_EQ(ql::Read(app.path()).rowCount, 25);
  // The longest list is now list 1 with 3 names, so the minimum of 20 rows decides.
  write(2, {u("a")});
  EXPECT_EQ(ql::Read(app.path()).rowCount, 20);
}

TEST_F(QuickListsTest, AMissingListIsReportedOnceItsColumnStaysEmptyAndTheOthersLoad) {
  writeAll();
  write(2, {u("白菜"), QString(), u("菠菜")});  // an empty line stays a blank cell
  write(7, {u("鸡蛋")});
  QFile::remove(app.file(QStringLiteral("SdbFile/QLr3.txt")));
  const ql::Lists lists = ql::Read(app.path());
  EXPECT_EQ(ql::MissingFiles(lists).texts(), QStringList{u("文件QLr3.txt没发现!")});
  // The columns count from 0 and the files from 1: columns[2] belongs to QLr3.txt.
  EXPECT_TRUE(lists.columns[2].isEmpty());
  EXPECT_EQ(lists.columns[1], (QStringList{u("白菜"), QString(), u("菠菜")}));
  EXPECT_EQ(lists.columns[6], QStringList{u("鸡蛋")});
  // Created empty: the next read has nothing to say.
  EXPECT_TRUE(QFile::exists(app.file(QStringLiteral("SdbFile/QLr3.txt"))));
  EXPECT_TRUE(ql::MissingFiles(ql::Read(app.path())).texts().isEmpty());
}

TEST_F(QuickListsTest, DeletingTheFourthRowRemovesTheFourthLineOnly) {
  // 白菜 stands in the first and the last line, so a deletion that went by name or dropped
  // duplicates would show up below.
  write(2, {u("白菜"), u("菠菜"), u("芹菜"), u("生菜"), u("油菜"), u("白菜")});
  // The list number counts from 1 but the row from 0: row 3 is the fourth line, 生菜.
  ASSERT_TRUE(ql::DeleteLine(app.path(), 2, 3).ok());
  EXPECT_EQ(readAll(app.file(QStringLiteral("SdbFile/QLr2.txt"))),
            gbk::encode(u("白菜\r\n菠菜\r\n芹菜\r\n油菜\r\n白菜\r\n")));
  // A row past the end changes nothing.
  ASSERT_TRUE(ql::DeleteLine(app.path(), 2, 9).ok());
  EXPECT_EQ(lines(app, 2).size(), 5);
}

TEST(QuickListNames, OnlyAsciiLettersAreFoldedOnTheDecodedText) {
  EXPECT_TRUE(ql::SameName(u("Ham火腿"), u("hAM火腿")));
  // Two characters whose GBK forms differ in a trail byte that is an ASCII
  // letter's code stay different.
  EXPECT_FALSE(ql::SameName(u("廈"), u("廱")));
  // Full-width letters are not ASCII, so their case counts.
  EXPECT_FALSE(ql::SameName(u("Ａ"), u("ａ")));
  // The whole name must agree; a common beginning is not enough.
  EXPECT_FALSE(ql::SameName(u("米"), u("米饭")));
}

TEST_F(QuickListsTest, TheInstalledListsStartWithFoodsOfTheBuiltInTableInTheirGroups) {
  ASSERT_TRUE(testsupport::LayOutBuiltInAppFolder(app.path()));
  db::Table foods;
  foods.bind(buildDir() + QStringLiteral("/builtin"), QStringLiteral("SWCF.dat"));
  foods.open();
  // Keyed by food name, so if a name occurred twice in the table the later row's categories would
  // replace the earlier ones.
  QHash<QString, std::pair<QString, QString>> categories;
  for (int r = 0; r < foods.recordCount(); ++r)
    categories.insert(foods.valueAt(r, foods.fieldIndex(QStringLiteral("食物名称"))).toString(),
                      {foods.valueAt(r, foods.fieldIndex(QStringLiteral("类别1"))).toString(),
                       foods.valueAt(r, foods.fieldIndex(QStringLiteral("类别2"))).toString()});
  for (int k = 1; k <= 8; ++k) {
    SCOPED_TRACE(k);
    const QStringList names = lines(app, k);
    EXPECT_GE(names.size(), 8);
    // The decoded lines no longer show their line breaks, so the closing one is checked on the raw
    // bytes.
    const QByteArray bytes = readAll(app.file(QStringLiteral("SdbFile/QLr%1.txt").arg(k)));
    EXPECT_TRUE(bytes.endsWith("\r\n"));
    for (const QString& name : names) {
      // This has to be an ASSERT ahead of the lookup: operator[] on the hash would insert an empty
      // pair of categories for an unknown name and hide the real cause.
      ASSERT_TRUE(categories.contains(name)) << name.toStdString();
      EXPECT_TRUE(zelk::QuickListHolds(k, categories[name].first, categories[name].second))
          << name.toStdString();
    }
  }
}

// ---- recent foods and the pickers' lists ----------------------------------------------

class PickerTest : public DataModuleTest {
 protected:
  // The base SetUp comes first because the tables of the recent foods and the query list are added
  // to the application folder it provides.
  void SetUp() override {
    DataModuleTest::SetUp();
    createWith(layouts::Layout::RecentFoods, QStringLiteral("SdbFile"),
               QStringLiteral("Foodrank.dat"), {});
    createWith(layouts::Layout::QueryList, QStringLiteral("SdbFile"), QStringLiteral("ListCx.dat"),
               {});
  }
  // Opens the table file through a separate db::Table, so the tests see what store() wrote and not
  // the names that RecentFoods holds in memory.
  QStringList storedRecent() {
    db::Table t;
    t.bind(app.file(QStringLiteral("SdbFile")), QStringLiteral("Foodrank.dat"));
    t.open();
    return column(t, QStringLiteral("SWName"));
  }
};

TEST_F(PickerTest, TheRecentTableKeepsTheNewest101NamesOnceEach) {
  zelk::RecentFoods recent{ctx.tableSession};
  recent.open();
  // One name more than the table keeps: 食物1, the oldest, drops out and 食物2 becomes the last.
  for (int i = 1; i <= 102; ++i) {
    recent.moveToFront(QStringLiteral("食物%1").arg(i));
    recent.store();
  }
  QStringList stored = storedRecent();
  ASSERT_EQ(stored.size(), 101);
  EXPECT_EQ(stored.front(), u("食物102"));
  EXPECT_EQ(stored.back(), u("食物2"));
  // Moving the name that is already in front changes neither the order nor the count.
  recent.moveToFront(u("食物102"));
  recent.store();
  EXPECT_EQ(storedRecent(), stored);
  // 食物50 leaves its old place instead of being added a second time, so the count stays at 101 and
  // 食物102 slips to second.
  recent.moveToFront(u("食物50"));
  recent.store();
  stored = storedRecent();
  EXPECT_EQ(stored.size(), 101);
  EXPECT_EQ(stored.mid(0, 2), (QStringList{u("食物50"), u("食物102")}));
  EXPECT_EQ(stored.count(u("食物50")), 1);
  recent.close();
  // A new window reads them back in order.
  zelk::RecentFoods again{ctx.tableSession};
  again.open();
  EXPECT_EQ(again.names(), stored);
}

TEST_F(PickerTest, WithoutTheRecentTableThePickerWorksAndWritesNothing) {
  QFile::remove(app.file(QStringLiteral("SdbFile/Foodrank.dat")));
  zelk::RecentFoods recent{ctx.tableSession};
  recent.open();
  EXPECT_TRUE(recent.names().isEmpty());
  recent.moveToFront(u("大米"));
  // Unlike the quick-entry lists, which are created when missing, this table is not made anew by
  // storing.
  recent.store();
  EXPECT_FALSE(QFile::exists(app.file(QStringLiteral("SdbFile/Foodrank.dat"))));
}

TEST(RecentOrder, RecentFoodsComeFirstTheMostRecentFirst) {
  // The first argument is the list to order, the second the recent names with the newest in front.
  // Foods without recent use follow in the order they had.
  EXPECT_EQ(zelk::OrderByRecentUse({u("小麦粉"), u("大米"), u("面条"), u("鸡蛋")},
                                   {u("鸡蛋"), u("大米")}),
            (QStringList{u("鸡蛋"), u("大米"), u("小麦粉"), u("面条")}));
  // Names match without regard to ASCII case, but the result keeps the list's own spelling "B".
  // The recent "x" is not in the list and is not added to it.
  EXPECT_EQ(zelk::OrderByRecentUse({u("a"), u("B")}, {u("b"), u("x")}),
            (QStringList{u("B"), u("a")}));
  EXPECT_EQ(zelk::OrderByRecentUse({}, {u("a")}), QStringList{});
}

TEST_F(PickerTest, CategoriesAndSearchesListTheTableInOrderByWholeCharacters) {
  // Gives 谷类及制品 a second food beside the fixture's 大米, so that the order of the results can be
  // seen.
  addRow(dm->foods.composition,
         food(QStringLiteral("01002"), u("米饭"), {{1, 116}}, u("谷类及制品"), u("稻米")));
  EXPECT_EQ(zelk::FoodsOfCategory(dm->foods, 0, u("谷类及制品")).value(),
            (QStringList{u("大米"), u("米饭")}));
  // The number picks the category column: 0 searches the first, 1 the second. That is why 谷类及制品
  // finds nothing in the next check.
  EXPECT_EQ(zelk::FoodsOfCategory(dm->foods, 1, u("稻米")).value(), QStringList{u("米饭")});
  EXPECT_EQ(zelk::FoodsOfCategory(dm->foods, 1, u("谷类及制品")).value(), QStringList{});
  EXPECT_EQ(zelk::FoodsContaining(dm->foods, u("米")).value(), (QStringList{u("大米"), u("米饭")}));
  // The GBK bytes of 追 lie across 米 and 饭: no match.
  EXPECT_EQ(zelk::FoodsContaining(dm->foods, u("追")).value(), QStringList{});
  // An empty search text is contained in every name, yet it must list nothing.
  EXPECT_EQ(zelk::FoodsContaining(dm->foods, QString()).value(), QStringList{});
  // A name that looks like a filter is a name.
  EXPECT_EQ(zelk::FoodsContaining(dm->foods, u("' or 1=1 or '")).value(), QStringList{});
  EXPECT_FALSE(zelk::FindFood(dm->foods, u("大米' or '1'='1")).has_value());
  ASSERT_TRUE(zelk::FindFood(dm->foods, u("番茄")).has_value());
  EXPECT_EQ(zelk::FindFood(dm->foods, u("番茄"))->category2, u("茄果、瓜菜类"));
}

TEST_F(PickerTest, APickThatLocatesNoFoodEntersNothing) {
  const int before = dm->day.foods.recordCount();
  const zelk::Result<bool> r =
      zelk::EnterFoodIntoDay(*dm, u("没有的食物"), zelk::QuickListUpdate::GroupRule);
  ASSERT_TRUE(r.ok());
  // An unknown food is not an error: the result is ok and its value false.
  EXPECT_FALSE(r.value());
  EXPECT_EQ(dm->day.foods.recordCount(), before);
  // On this tab even a food that is in the table is not entered.
  ctx.currentTab = 7;
  EXPECT_FALSE(zelk::EnterFoodIntoDay(*dm, u("番茄"), zelk::QuickListUpdate::GroupRule).value());
  ctx.currentTab = 0;
}

// ---- a food into a dish ingredient -----------------------------------------------------

class IngredientPickTest : public PickerTest {
 protected:
  // Places both cursors on what the tests work on. The dish filter goes off first so that first()
  // means the first of the whole table. The ingredients are then narrowed to the dish by their
  // link text, here "3" followed by the dish name, which leaves two rows.
  void SetUp() override {
    PickerTest::SetUp();
    createLibrary();
    dm->dishLibrary.dishes.setFiltered(false);
    dm->dishLibrary.dishes.first();  // 番茄炒蛋
    dm->dishLibrary.ingredients.applyFilter(db::Filter::equals(kLink, QStringLiteral("3番茄炒蛋")));
    dm->dishLibrary.ingredients.first();  // 番茄 250 g
  }
  // A snapshot of the 38 nutrient fields of the current ingredient, to compare the record before
  // and after a lookup.
  std::array<double, 38> values() {
    std::array<double, 38> v{};
    for (int k = 0; k < 38; ++k) v[size_t(k)] = dm->dishLibrary.ingredients.field(Y(k)).asFloat();
    return v;
  }
};

TEST_F(IngredientPickTest, AReplacedIngredientWithAnAmountIsRecomputedWithoutAUnitPrice) {
  db::Table& s = dm->dishLibrary.ingredients;
  // The precondition of the test: without a unit price the nutrients must still be recomputed.
  ASSERT_TRUE(s.field(QStringLiteral("单价")).isNull());
  // The last argument asks to replace the current ingredient. Name and number change while the 250
  // g of the old one stay.
  ASSERT_TRUE(zelk::PutFoodIntoIngredient(*dm, u("白菜"), true).ok());
  EXPECT_EQ(s.field(QStringLiteral("原料名称")).asString(), u("白菜"));
  EXPECT_EQ(s.field(QStringLiteral("BH")).asString(), QStringLiteral("04001"));
  EXPECT_EQ(s.field(kAmount).asFloat(), 250);
  const std::array<double, 38> replaced = values();
  // The same food looked up for the same amount.
  ASSERT_TRUE(zelk::LookupIngredient(*dm).ok());
  EXPECT_EQ(values(), replaced);
  // 18 × 250 / 100 = 45.
  EXPECT_DOUBLE_EQ(replaced[1], 45);  // 18 kcal per 100 g
  EXPECT_EQ(s.recordCount(), 2);
  // The dish totals follow: 45 + the egg's 216.
  EXPECT_DOUBLE_EQ(dm->dishLibrary.dishes.field(Y(1)).asFloat(), 261);
}

TEST_F(IngredientPickTest, AFoodNotInTheTableIsRefusedAndAPickWithoutReplaceAppends) {
  const zelk::Outcome refused = zelk::PutFoodIntoIngredient(*dm, u("没有的食物"), true);
  // A refusal leaves the current ingredient as it was; the next check still finds 番茄.
  EXPECT_EQ(refused.texts(), QStringList{zelk::kFoodNotLocated});
  EXPECT_EQ(dm->dishLibrary.ingredients.field(QStringLiteral("原料名称")).asString(), u("番茄"));
  ASSERT_TRUE(zelk::PutFoodIntoIngredient(*dm, u("花生油"), false).ok());
  EXPECT_EQ(column(dm->dishLibrary.ingredients, QStringLiteral("原料名称")),
            (QStringList{u("番茄"), u("鸡蛋"), u("花生油")}));
  // After the append the new row is the current one. It must carry the dish's link text, or the
  // filter would hide it from its own dish.
  EXPECT_EQ(dm->dishLibrary.ingredients.field(kLink).asString(), u("3番茄炒蛋"));
  EXPECT_EQ(dm->dishLibrary.ingredients.field(QStringLiteral("类别")).asString(),
            QStringLiteral("3"));
}

}  // namespace
