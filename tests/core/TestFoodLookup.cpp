// Food entry by typed name: pinyin initials of GB2312 characters, the match
// of typed initials against the food names, the part-of-name search and its
// three outcomes over a small food table, the entry of the found food into
// the day, the meal-view checks, and the food and dish name lists.
#include "DataModuleFixture.h"
#include "tests/support/TestContext.h"

#include "core/foodentry/DayGridRows.h"
#include "core/foodentry/FoodEntryChecks.h"
#include "core/foodentry/FoodLookup.h"
#include "core/foodentry/NameLists.h"
#include "core/foodentry/PinyinInitials.h"
#include "platform/text/Gbk.h"

#include <functional>
#include <set>

using namespace dmtest;
using Action = zelk::FoodLookupResult::Action;
using zelk::IngredientListMode;
using zelk::RecipeMode;

namespace {

QString u(const char* s) { return QString::fromUtf8(s); }

QStringList names(std::initializer_list<const char*> list) {
  QStringList out;
  for (const char* s : list) out << u(s);
  return out;
}

// GBK bytes of one character as the big-endian number the table uses.
int codeOf(const QString& ch) {
  const QByteArray b = gbk::encode(ch);
  return b.size() == 2 ? uchar(b[0]) * 256 + uchar(b[1]) : -1;
}

}  // namespace

TEST(PinyinInitials, LettersOfCharacters) {
  struct Case {
    const char* ch;
    char letter;
  };
  const Case cases[] = {
      {"啊", 'A'}, {"白", 'B'}, {"菜", 'C'}, {"豆", 'D'}, {"鹅", 'E'}, {"饭", 'F'}, {"瓜", 'G'},
      {"花", 'H'}, {"鸡", 'J'}, {"烤", 'K'}, {"梨", 'L'}, {"米", 'M'}, {"牛", 'N'}, {"藕", 'O'},
      {"苹", 'P'}, {"芹", 'Q'}, {"肉", 'R'}, {"食", 'S'}, {"土", 'T'}, {"碗", 'W'}, {"虾", 'X'},
      // The run of X from D189 to D1B8.
      {"学", 'X'}, {"雪", 'X'}, {"血", 'X'}, {"训", 'X'},
      {"压", 'Y'}, {"鸭", 'Y'}, {"芝", 'Z'}, {"座", 'Z'},
      // Second level, symbols, full-width letters, GBK extensions, ASCII.
      {"亍", '\0'}, {"。", '\0'}, {"ａ", '\0'}, {"丂", '\0'}, {"a", '\0'}, {"1", '\0'},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.ch);
    EXPECT_EQ(zelk::PinyinInitialOf(u(c.ch).front()), c.letter);
    const QByteArray b = gbk::encode(u(c.ch));
    const char fromBytes =
        zelk::PinyinInitial(uchar(b[0]), b.size() > 1 ? uchar(b[1]) : uchar(0));
    EXPECT_EQ(fromBytes, c.letter);
  }
  EXPECT_EQ(codeOf(u("学")), 0xD1A7);
  EXPECT_EQ(codeOf(u("训")), 0xD1B5);
  EXPECT_EQ(codeOf(u("压")), 0xD1B9);
  EXPECT_EQ(codeOf(u("座")), 0xD7F9);
}

TEST(PinyinInitials, RangeEndsAndAbsentLetters) {
  EXPECT_EQ(zelk::PinyinInitial(0xB0, 0xA1), 'A');
  EXPECT_EQ(zelk::PinyinInitial(0xB0, 0xA0), '\0');  // not a GB2312 trail byte
  EXPECT_EQ(zelk::PinyinInitial(0xCE, 0xF4), 'X');
  EXPECT_EQ(zelk::PinyinInitial(0xD1, 0x89), '\0');
  EXPECT_EQ(zelk::PinyinInitial(0xD1, 0xA1), 'X');
  EXPECT_EQ(zelk::PinyinInitial(0xD1, 0xB8), 'X');
  EXPECT_EQ(zelk::PinyinInitial(0xD1, 0xB9), 'Y');
  EXPECT_EQ(zelk::PinyinInitial(0xD7, 0xFA), '\0');
  EXPECT_EQ(zelk::PinyinInitial(0xB1, 0x40), '\0');  // a GBK extension inside B's run
  EXPECT_EQ(zelk::PinyinInitial('a', 'b'), '\0');
  EXPECT_EQ(zelk::PinyinInitial('1', '2'), '\0');

  std::set<char> letters;
  for (int first = 0; first < 256; ++first)
    for (int second = 0; second < 256; ++second)
      if (const char l = zelk::PinyinInitial(uchar(first), uchar(second))) letters.insert(l);
  const std::set<char> expected{'A', 'B', 'C', 'D', 'E', 'F', 'G', 'H', 'J', 'K', 'L', 'M',
                                'N', 'O', 'P', 'Q', 'R', 'S', 'T', 'W', 'X', 'Y', 'Z'};
  EXPECT_EQ(letters, expected);
}

TEST(PinyinInitials, MatchIsAPrefixOfTheInitials) {
  const QStringList list = names({"雪梨", "学生奶", "血豆腐", "鸭梨", "小米粥", "西瓜", "1米饭", "大米",
                                  "雪梨"});
  struct Case {
    const char* typed;
    QStringList matched;
  };
  const std::vector<Case> cases = {
      {"xl", names({"雪梨", "雪梨"})},  // duplicates kept
      {"XL", names({"雪梨", "雪梨"})},  // case-blind
      {"x", names({"雪梨", "学生奶", "血豆腐", "小米粥", "西瓜", "雪梨"})},
      {"xdf", names({"血豆腐"})},
      {"x?z", names({"小米粥"})},
      {"dm", names({"大米"})},
      {"dmf", {}},                         // a letter past the end drops the name
      {"dm???", names({"大米"})},          // "?" past the end does not
      {"?", list},
      {"??????????", list},
      // After the digit, pairs are out of step: 1米饭 gives 31 C3 | D7 B7 | B9,
      // and D7B7 is no character of the name, so only "?" fits there.
      {"?z", {}},
      {"??", list},
      {"m", {}},
      {"1", {}},
      {"米", {}},
      {"x米", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    EXPECT_EQ(zelk::MatchPinyinInitials(list, u(c.typed)), c.matched);
  }
}

namespace {

// The test day plus foods for the lookups and an empty candidate list.
class FoodLookupTest : public DataModuleTest {
 protected:
  void SetUp() override {
    DataModuleTest::SetUp();
    const QString fruit = u("水果类及制品");
    for (const auto& row : {food(u("06001"), u("雪梨"), {{1, 50}}, fruit),
                            food(u("06002"), u("雪梨汁"), {{1, 40}}, u("饮料类")),
                            food(u("03001"), u("血豆腐"), {{1, 55}}, u("畜肉类及制品")),
                            food(u("10001"), u("学生奶"), {{1, 60}}, u("乳类及制品")),
                            food(u("01002"), u("小米"), {{1, 358}}, u("谷类及制品")),
                            food(u("20111"), u("O'Neil's 100%*汁"), {{1, 30}}, u("饮料类")),
                            food(u("01003"), u("1米饭"), {{1, 116}}, u("谷类及制品"))})
      addRow(dm->foods.composition, row);
    dm->foods.composition.close();
    createWith(layouts::Layout::QueryList, u("SdbFile"), u("ListCx.dat"), {});
    ASSERT_TRUE(zelk::LoadFoodNames(dm->foods, u("Temp_\\SWCF.dat")));
    ASSERT_EQ(dm->foods.names.size(), 12);
  }

  QStringList candidates() { return column(dm->foods.candidates, u("Name")); }
};

}  // namespace

TEST_F(FoodLookupTest, ThreeOutcomesOfTheTypedName) {
  // 大米 is B4F3 C3D7: the character F3C3 lies across its two characters.
  const QString straddling = gbk::decode(QByteArray("\xF3\xC3"));
  ASSERT_EQ(straddling.size(), 1);

  struct Case {
    QString typed;
    Action action;
    QStringList listed;
  };
  const std::vector<Case> cases = {
      {u("xdf"), Action::EnterFood, names({"血豆腐"})},         // one pinyin match
      {u("XL"), Action::ShowPickList, names({"雪梨", "雪梨汁", "雪梨汁"})},  // each name's foods
      {u("x"), Action::ShowPickList, names({"雪梨", "雪梨汁", "雪梨汁", "血豆腐", "学生奶", "小米"})},
      {u("蛋"), Action::EnterFood, names({"鸡蛋"})},            // a Chinese part name
      {u("米"), Action::ShowPickList, names({"大米", "小米", "1米饭"})},
      {u("汁"), Action::ShowPickList, names({"雪梨汁", "O'Neil's 100%*汁"})},
      {u("'"), Action::EnterFood, names({"O'Neil's 100%*汁"})},  // quotes, '%' and '*' are values
      {u("%*"), Action::EnterFood, names({"O'Neil's 100%*汁"})},
      {u("*汁"), Action::EnterFood, names({"O'Neil's 100%*汁"})},
      {u("s 1"), Action::EnterFood, names({"O'Neil's 100%*汁"})},
      {u("*"), Action::EnterFood, names({"O'Neil's 100%*汁"})},
      {u("xyz"), Action::ShowMessage, {}},
      {u("%"), Action::EnterFood, names({"O'Neil's 100%*汁"})},
      {u("_"), Action::ShowMessage, {}},
      {straddling, Action::ShowMessage, {}},                    // whole characters only
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed.toStdString());
    dm->flags.pickListTarget = 2;
    dm->flags.dishRewrite = 1;
    const zelk::FoodLookupResult r = zelk::LookupTypedFood(*dm, c.typed);
    EXPECT_EQ(r.action, c.action);
    EXPECT_EQ(r.accepted(), c.action != Action::ShowMessage);
    EXPECT_EQ(r.target, 0);
    EXPECT_EQ(r.candidates, c.listed.size());
    EXPECT_EQ(candidates(), c.listed);
    EXPECT_EQ(r.message, c.action == Action::ShowMessage ? zelk::kNoSuchFood : QString());
    EXPECT_EQ(dm->flags.pickListTarget, 0);
    if (c.action == Action::EnterFood) {
      EXPECT_EQ(dm->foods.candidates.field(u("Name")).asString(), c.listed.front());
    }
    // Several pinyin matches let the dish table's handlers run again.
    const bool severalInitials = c.typed == u("XL") || c.typed == u("x");
    EXPECT_EQ(dm->flags.dishRewrite, severalInitials ? 0 : 1);
  }
  EXPECT_EQ(zelk::LookupTypedFood(*dm, QString()).action, Action::Nothing);

  // One name by its initials that the table no longer holds: the message,
  // and the entry still counts as looked up.
  dm->foods.names.append(u("虾仁"));
  const zelk::FoodLookupResult stale = zelk::LookupTypedFood(*dm, u("xr"));
  EXPECT_EQ(stale.action, Action::ShowMessage);
  EXPECT_EQ(stale.message, zelk::kNoSuchFood);
  EXPECT_TRUE(stale.accepted());
  EXPECT_FALSE(zelk::LookupTypedFood(*dm, u("虾仁")).accepted());

  // The dish library's ingredient search keeps its target.
  const zelk::FoodLookupResult r = zelk::SearchFoodTable(dm->foods, dm->flags, u("梨"), 1);
  EXPECT_EQ(r.action, Action::ShowPickList);
  EXPECT_EQ(r.target, 1);
  EXPECT_EQ(dm->flags.pickListTarget, 1);
  EXPECT_EQ(zelk::SearchFoodTable(dm->foods, dm->flags, QString(), 0).action, Action::ShowMessage);
}

TEST_F(FoodLookupTest, CandidatesCarryCodeNameAndCategories) {
  ASSERT_EQ(zelk::LookupTypedFood(*dm, u("xdf")).action, Action::EnterFood);
  db::Table& cx = dm->foods.candidates;
  EXPECT_EQ(cx.field(u("BH")).asString(), u("03001"));
  EXPECT_EQ(cx.field(u("类别1")).asString(), u("畜肉类及制品"));
  EXPECT_EQ(cx.field(u("类别2")).asString(), QString());
  EXPECT_EQ(cx.field(u("类别3")).asString(), u("畜肉"));
  // The search leaves the food table unfiltered.
  EXPECT_FALSE(dm->foods.composition.filtered());
}

TEST_F(FoodLookupTest, EnteredFoodFillsTheNewDayRow) {
  struct Case {
    const char* what;
    int mode;
    QString link;
  };
  const Case cases[] = {
      {"recipe mode: the current dish", RecipeMode, u("早餐米饭")},
      {"ingredient list: the meal's pseudo-dish", IngredientListMode, u("早餐早餐食谱**")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    setMode(c.mode, kBreakfast);
    zelk::RefilterDayTables(dm->day, 1, 0);
    db::Table& foods = dm->day.foods;
    foods.append();
    foods.setValue(u("Name"), u("xdf"));
    const zelk::FoodLookupResult r = zelk::LookupTypedFood(*dm, foods.field(u("Name")).asString());
    ASSERT_EQ(r.action, Action::EnterFood);
    dm->flags.resultsSwitch = 1;
    ASSERT_TRUE(zelk::EnterCandidate(*dm, r.target).ok());
    EXPECT_EQ(dm->flags.resultsSwitch, 0);
    EXPECT_EQ(foods.state(), db::State::Browse);
    EXPECT_EQ(foods.field(u("Name")).asString(), u("血豆腐"));
    EXPECT_EQ(foods.field(u("BH")).asString(), u("03001"));
    EXPECT_EQ(foods.field(u("类别")).asString(), u("畜肉"));
    EXPECT_EQ(foods.field(kMeal).asString(), kBreakfast);
    EXPECT_EQ(foods.field(kLink).asString(), c.link);
    EXPECT_TRUE(allRows(foods, u("Name")).contains(u("血豆腐")));
    foods.deleteRecord();
  }
  EXPECT_TRUE(allRows(dm->day.dishes, kDishName).contains(u("早餐食谱**")));
}

TEST_F(FoodLookupTest, WholeDayViewRefusesANewRowAndSelectsBreakfast) {
  messagesExpected = true;
  setMode(IngredientListMode, kWholeDay);
  zelk::RefilterDayTables(dm->day, 0, 0);
  db::Table& foods = dm->day.foods;
  // An existing row has a meal and may be edited in the whole-day view.
  foods.first();
  EXPECT_TRUE(zelk::CanEnterFood(*dm).value());
  EXPECT_TRUE(dialogs->calls().empty());

  foods.append();
  foods.setValue(u("Name"), u("dm"));
  dialogs->answer(ui::MsgResult::Ok);
  EXPECT_EQ(zelk::LookupTypedFood(*dm, u("dm")).action, Action::Nothing);
  ASSERT_EQ(dialogs->calls().size(), 1u);
  EXPECT_EQ(dialogs->calls()[0].text, zelk::kWholeDayEntryRefused);
  EXPECT_EQ(ctx.meal, kBreakfast);
  EXPECT_TRUE(view.calls.contains(u("meal:早餐")));
  EXPECT_EQ(dm->day.foods.recordCount(), 3);  // breakfast's foods
}

TEST_F(FoodLookupTest, LabelModeSwitchesToTheWholeDayOnce) {
  ctx.labelMode = true;
  setMode(RecipeMode, kLunch);
  EXPECT_FALSE(zelk::CanEnterFood(*dm).value());
  EXPECT_EQ(ctx.meal, kWholeDay);
  EXPECT_EQ(view.calls, QStringList{u("meal:全日")});
  EXPECT_TRUE(zelk::CanEnterFood(*dm).value());
}

// The entry check and the day grids' row work move or refilter the food
// table, which posts the row being typed into first: when the engine refuses
// that post, its message is the operation's failure and nothing leaves it.
TEST_F(FoodLookupTest, AnEngineRefusalOfTheTypedRowIsTheFailureOfTheEntryCheckAndTheRowWork) {
  db::Table& foods = dm->day.foods;
  struct Case {
    const char* what;
    std::function<zelk::Outcome()> run;
  };
  const Case cases[] = {
      {"the label method's switch to the whole day",
       [&] { return zelk::CanEnterFood(*dm).outcome(); }},
      {"a new row to type into", [&] { return zelk::AppendNewRow(foods).outcome(); }},
      {"the positions after an entry", [&] { return zelk::RestoreEntryPositions(dm->day, 0, 2); }},
      {"a name typed on another row",
       [&] { return zelk::WriteTypedName(foods, 2, u("Name"), u("小米")); }},
  };
  ctx.labelMode = true;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    setMode(IngredientListMode, kBreakfast);
    zelk::RefilterDayTables(dm->day, 0, 0);
    foods.first();
    foods.edit();
    foods.setValue(u("类别"), u("谷类"));
    foods.beforePost = [](db::Table&) { throw db::Error(u("写入失败")); };
    const zelk::Outcome out = c.run();
    foods.beforePost = nullptr;
    foods.cancel();
    EXPECT_FALSE(out.ok());
    EXPECT_EQ(out.texts(), QStringList{u("写入失败")});
  }
}

TEST(CurrentMeal, LastPressedButtonWins) {
  zelk::AppContext ctx;
  struct Case {
    QStringList pressed;
    QString meal;
  };
  const std::vector<Case> cases = {
      {names({"早餐"}), u("早餐")},
      {names({"早餐", "午加餐"}), u("午加餐")},
      {names({"晚餐", "全日"}), u("晚餐")},
      {names({"全日"}), u("全日")},
      {{}, u("午餐")},
  };
  for (const Case& c : cases) {
    const QString meal = zelk::GetCurrentMeal(
        ctx, [&](const QString& m) { return c.pressed.contains(m); }, u("午餐"));
    EXPECT_EQ(meal, c.meal);
    EXPECT_EQ(ctx.meal, c.meal);
  }
}

TEST_F(FoodLookupTest, LocateFoodTakesTheNameAsAValue) {
  EXPECT_TRUE(zelk::LocateFood(dm->foods, u("O'Neil's 100%*汁")));
  EXPECT_EQ(dm->foods.composition.field(u("编号")).asString(), u("20111"));
  EXPECT_EQ(dm->foods.composition.recordCount(), 1);
  EXPECT_FALSE(zelk::LocateFood(dm->foods, u("O'Neil")));
  EXPECT_FALSE(zelk::LocateFood(dm->foods, u("*")));
  EXPECT_TRUE(dm->foods.composition.filtered());
  EXPECT_TRUE(zelk::LocateFood(dm->foods, u("雪梨")));
  EXPECT_EQ(dm->foods.composition.recordCount(), 1);
}

TEST_F(FoodLookupTest, FoodNamesInTableOrder) {
  createWith(layouts::Layout::FoodComposition, u("Temp_"), u("Other.dat"),
             {food(u("1"), u("大米"), {}, u("谷类及制品")), food(u("2"), QString(), {}, u("谷类及制品")),
              food(u("3"), u("大米"), {}, u("谷类及制品")), food(u("4"), u("鸡蛋"), {}, u("蛋类及制品"))});
  dm->foods.composition.applyFilter(db::Filter::equals(u("食物名称"), u("雪梨")));
  ASSERT_TRUE(zelk::LoadFoodNames(dm->foods, app.file(u("Temp_\\Other.dat"))));
  EXPECT_EQ(dm->foods.names, names({"大米", "大米", "鸡蛋"}));
  EXPECT_TRUE(dm->foods.composition.isOpen());
  EXPECT_FALSE(dm->foods.composition.filtered());
  EXPECT_EQ(dm->foods.composition.recordCount(), 4);

  // A missing file leaves list and table alone; one that does not open empties the list.
  EXPECT_FALSE(zelk::LoadFoodNames(dm->foods, u("Temp_\\Missing.dat")));
  EXPECT_EQ(dm->foods.names.size(), 3);
  EXPECT_TRUE(dm->foods.composition.isOpen());
  ASSERT_TRUE(app.write(u("Temp_\\Broken.dat"), QByteArray("not a table at all")));
  EXPECT_FALSE(zelk::LoadFoodNames(dm->foods, u("Temp_\\Broken.dat")));
  EXPECT_TRUE(dm->foods.names.isEmpty());
  EXPECT_FALSE(dm->foods.composition.isOpen());
  // Every later typed name goes to the name search, which finds nothing.
  EXPECT_EQ(zelk::MatchPinyinInitials(dm->foods.names, u("?")), QStringList());
}

TEST_F(FoodLookupTest, DishNamesOfTheStoredLibrary) {
  dm->dishLibrary.dishNames = names({"旧菜"});
  EXPECT_FALSE(zelk::LoadDishNames(dm->dishLibrary));
  EXPECT_EQ(dm->dishLibrary.dishNames, names({"旧菜"}));

  createLibrary();
  dm->dishLibrary.dishRecNo = 2;
  ASSERT_TRUE(zelk::LoadDishNames(dm->dishLibrary));
  EXPECT_EQ(dm->dishLibrary.dishNames, names({"番茄炒蛋", "无量菜", "清炒白菜"}));
  EXPECT_FALSE(dm->dishLibrary.dishes.isOpen());
  EXPECT_EQ(dm->flags.dishRewrite, 0);
  EXPECT_EQ(dm->flags.libraryLoading, 0);

  ASSERT_TRUE(zelk::LoadDishNames(dm->dishLibrary, true));
  EXPECT_TRUE(dm->dishLibrary.dishes.isOpen());
  EXPECT_EQ(dm->dishLibrary.dishes.recNo(), 2);
  EXPECT_EQ(dm->dishLibrary.dishNames.size(), 3);
}

TEST_F(FoodLookupTest, NamesReadAtTheFirstLookupLeaveTheSharedTablesAlone) {
  createWith(layouts::Layout::FoodComposition, u("Temp_"), u("Other.dat"),
             {food(u("1"), u("大米"), {}, u("谷类及制品")), food(u("2"), u("鸡蛋"), {}, u("蛋类及制品"))});
  createLibrary();
  dm->foods.composition.applyFilter(db::Filter::equals(u("食物名称"), u("雪梨")));
  const int swcfRows = dm->foods.composition.recordCount();
  const bool masterOpen = dm->dishLibrary.dishes.isOpen();
  zelk::LoadFoodNamesWhenNeeded(dm->foods, dm->context().tableSession, u("Temp_\\Other.dat"));
  zelk::LoadDishNamesWhenNeeded(dm->dishLibrary);
  EXPECT_TRUE(dm->foods.names.readingPutOff());
  EXPECT_TRUE(dm->dishLibrary.dishNames.readingPutOff());

  // The table as it is when the list is first asked for.
  ASSERT_TRUE(QFile::remove(app.file(u("Temp_\\Other.dat"))));
  createWith(layouts::Layout::FoodComposition, u("Temp_"), u("Other.dat"),
             {food(u("1"), u("大米"), {}, u("谷类及制品")), food(u("2"), QString(), {}, u("谷类及制品")),
              food(u("3"), u("鸡蛋"), {}, u("蛋类及制品")), food(u("4"), u("雪梨"), {}, u("水果类及制品"))});
  EXPECT_EQ(zelk::MatchPinyinInitials(dm->foods.names, u("xl")), names({"雪梨"}));
  EXPECT_EQ(dm->foods.names, names({"大米", "鸡蛋", "雪梨"}));
  EXPECT_EQ(dm->dishLibrary.dishNames, names({"番茄炒蛋", "无量菜", "清炒白菜"}));
  EXPECT_FALSE(dm->foods.names.readingPutOff());
  EXPECT_TRUE(dm->foods.composition.filtered());
  EXPECT_EQ(dm->foods.composition.recordCount(), swcfRows);
  EXPECT_EQ(dm->dishLibrary.dishes.isOpen(), masterOpen);

  // A list set or loaded before the first lookup drops the reading still to come;
  // a file gone by then gives an empty list.
  zelk::LoadFoodNamesWhenNeeded(dm->foods, dm->context().tableSession, u("Temp_\\Other.dat"));
  dm->foods.names = names({"苹果"});
  EXPECT_EQ(dm->foods.names, names({"苹果"}));
  zelk::LoadFoodNamesWhenNeeded(dm->foods, dm->context().tableSession, u("Temp_\\Missing.dat"));
  EXPECT_TRUE(dm->foods.names.isEmpty());
}
