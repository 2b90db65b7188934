// What the dish reports read from the dish library: the label values by
// weight basis with half-to-even rounding, the marks written for every dish
// of a name with the dish table's filter, cursor and flag as they were, the
// labels and menu rows of the marked dishes, the fifth nutrient's fields,
// and the extra-food table converted from its 28-value layout and computed
// into its own fields.
#include "core/printing/DishMarks.h"
#include "core/printing/DishMenuFoods.h"
#include "core/printing/DishReportFacts.h"
#include "core/settings/Settings.h"
#include "tests/core/DataModuleFixture.h"

#include <QFile>

namespace {

using namespace dmtest;
using zelk::printing::FillLabelValues;

// Builds one dish master row. The link key is the category digits followed by the name, so 红烧肉 in
// category 1 gets "1红烧肉", the key its ingredient and text rows must carry to be found. The map
// keys are nutrient indexes, one less than the number in the field name: key 1 is read back below
// as Y02 and key 19 as Y20. A nutrient left out of the map stays unset, and the reports show it as
// "－" instead of 0.
std::map<QString, QVariant> dishRow(const QString& name, int category, double total,
                                    std::map<int, double> values, const QString& mark = QString()) {
  std::map<QString, QVariant> row{{QStringLiteral("Name"), name},
                                  {QStringLiteral("类别"), QString::number(category)},
                                  {kLink, QString::number(category) + name},
                                  {QStringLiteral("总量"), total},
                                  {QStringLiteral("PrintBJ"), mark}};
  for (const auto& [k, v] : values) row[Y(k)] = v;
  return row;
}

// Sets up four dishes that the tests count on by position and content. 米饭 appears twice, in
// categories 0 and 3, to tell "per name" from "per dish". 红烧肉 and 青菜 start out marked. 青菜 has a
// total of 0 and a single nutrient. A change to these rows shifts the expected counts, orders and
// label values in the tests below.
class DishPrintingTest : public ::testing::Test {
 protected:
  TempAppDir app;
  ui::ScriptedDialogsScope dialogs;
  zelk::AppContext ctx{app.path()};
  std::unique_ptr<DataModule> dm;

  void SetUp() override {
    // The folders must exist before the tables are created in them: Working is used here, Temp_
    // and CYLib by the extra-food test.
    for (const char* d : {"Working", "Temp_", "SdbFile", "CYLib"}) app.mkdir(QString::fromUtf8(d));
    createWith(layouts::Layout::DishMaster, QStringLiteral("Working"), QStringLiteral("CYBaseM.dat"),
               {dishRow(QStringLiteral("米饭"), 0, 200, {{1, 232}, {2, 5.2}, {3, 0.6}, {4, 51.8}, {19, 14}}),
                dishRow(QStringLiteral("红烧肉"), 1, 250, {{1, 123.5}, {2, 12.25}, {3, 20}, {19, 31}}, QStringLiteral("*")),
                dishRow(QStringLiteral("青菜"), 2, 0, {{1, 40}}, QStringLiteral("*")),
                dishRow(QStringLiteral("米饭"), 3, 150, {{1, 170}, {15, 2.5}})});
    // Two ingredients share one dish's link key, so the label test can show that the main
    // ingredient is the first of them, 猪肉.
    createWith(layouts::Layout::DishIngredient, QStringLiteral("Working"), QStringLiteral("CYBaseS.dat"),
               {{{QStringLiteral("原料名称"), QStringLiteral("猪肉")}, {kLink, QStringLiteral("1红烧肉")}},
                {{QStringLiteral("原料名称"), QStringLiteral("冰糖")}, {kLink, QStringLiteral("1红烧肉")}}});
    createWith(layouts::Layout::DishText, QStringLiteral("Working"), QStringLiteral("CYBaseT.dat"),
               {{{kLink, QStringLiteral("1红烧肉")},
                 {QStringLiteral("口味"), QStringLiteral("咸甜")},
                 {QStringLiteral("Field_辅料"), QStringLiteral("葱、姜")},
                 {QStringLiteral("Field_特点"), QStringLiteral("色泽红亮")}}});
    dm = makeDataModule(ctx, *dialogs);
    // Starts from a known 0, because the marks test compares the flag with 0 after the marks are
    // written.
    dm->flags.dishRewrite = 0;
    dm->dishLibrary.dishes.bind(QStringLiteral("Working"), QStringLiteral("CYBaseM.dat"));
    dm->dishLibrary.ingredients.bind(QStringLiteral("Working"), QStringLiteral("CYBaseS.dat"));
    dm->dishLibrary.texts.bind(QStringLiteral("Working"), QStringLiteral("CYBaseT.dat"));
    for (db::Table* t :
         {&dm->dishLibrary.ingredients, &dm->dishLibrary.texts, &dm->dishLibrary.dishes})
      t->open();
  }
  // Destroys the data module while the context, the dialogs and the temporary folder it was built
  // on still exist.
  void TearDown() override { dm.reset(); }
  db::Table& m() { return dm->dishLibrary.dishes; }
};

// With basis 1 the recipe's own figures are rounded and the reference plays no part; with basis 2
// each is first scaled by reference / total, so 62.5 × 50 / 250 gives 12.5. A missing total counts
// as 0. The expected "7.3" for 7.35 is no slip: the nearest double lies just below 7.35, so it is
// not a tie and rounds down, while 12.25 is held exactly and goes to the even 12.2.
TEST(DishLabelValues, WeightBasisAndHalfToEvenRounding) {
  const struct {
    QVariant total;
    // The first value is the energy, rounded to a whole number; the other three keep one decimal.
    // The order therefore matters. An empty string counts as no data, just like a null QVariant.
    std::array<QVariant, 4> values;
    int basis;
    int reference;
    // Held as UTF-8 and decoded before comparing, since "－" is a full-width character and not an
    // ASCII minus.
    std::array<const char*, 4> expected;
  } cases[] = {
      // The whole recipe: energy to a whole number, the others to 0.1, ties to even.
      {350.0, {123.5, 12.25, 7.35, 40.05}, 1, 100, {"124", "12.2", "7.3", "40"}},
      {350.0, {124.5, 0.25, 10.0, 3.0}, 1, 100, {"124", "0.2", "10", "3"}},
      // Per reference weight: 100 / 250 × 500 = 200.
      {250.0, {500.0, 25.0, 10.0, 62.5}, 2, 100, {"200", "10", "4", "25"}},
      {250.0, {500.0, 25.0, 10.0, 62.5}, 2, 50, {"100", "5", "2", "12.5"}},
      // No total: every value 0.
      {0.0, {500.0, 25.0, 10.0, 62.5}, 1, 100, {"0", "0", "0", "0"}},
      {QVariant(), {500.0, 25.0, 10.0, 62.5}, 2, 100, {"0", "0", "0", "0"}},
      // A value without data is unknown, never 0 nor another label's figure.
      {300.0, {QVariant(), 12.0, QVariant(), 30.0}, 1, 100, {"－", "12", "－", "30"}},
      {300.0, {QVariant(), 12.0, QString(), 30.0}, 2, 100, {"－", "4", "－", "10"}},
  };
  for (const auto& c : cases) {
    const std::array<QString, 4> got = FillLabelValues(c.total, c.values, c.basis, c.reference);
    for (int k = 0; k < 4; ++k)
      EXPECT_EQ(got[size_t(k)], QString::fromUtf8(c.expected[size_t(k)]))
          << c.total.toString().toStdString() << " basis " << c.basis << " value " << k;
  }
}

TEST_F(DishPrintingTest, MarksGoToEveryDishOfTheNameAndLeaveTheTableAsItWas) {
  // The filter leaves 红烧肉 as the one visible dish. Both 米饭 rows are hidden by it, so marking them
  // can succeed only by looking past the window's view.
  m().applyFilter(db::Filter::equals(QStringLiteral("类别"), QStringLiteral("1")));
  m().first();
  // A copy taken by value before the marking, so it still holds the original filter when the
  // comparisons below are made.
  const db::Filter before = m().filter();
  ASSERT_EQ(m().field(QStringLiteral("Name")).asString(), QStringLiteral("红烧肉"));

  // The result counts dishes changed, not names given: one name here yields 2.
  const zelk::Result<int> marked =
      zelk::printing::SetDishMarks(dm->dishLibrary, {QStringLiteral("米饭")}, true);
  ASSERT_TRUE(marked.ok());
  EXPECT_EQ(marked.value(), 2);  // both 米饭, in categories 0 and 3
  // Four values come back although the filter shows one dish. Two marks are new and two come from
  // SetUp.
  EXPECT_EQ(allRows(m(), QStringLiteral("PrintBJ")),
            (QStringList{QStringLiteral("*"), QStringLiteral("*"), QStringLiteral("*"), QStringLiteral("*")}));
  // One entry per marked dish in table order, so a name shared by two dishes is listed twice.
  EXPECT_EQ(zelk::printing::MarkedDishNames(dm->dishLibrary).value(),
            (QStringList{QStringLiteral("米饭"), QStringLiteral("红烧肉"), QStringLiteral("青菜"),
                         QStringLiteral("米饭")}));
  // The window's view, cursor and flag as they were.
  EXPECT_TRUE(m().filtered());
  EXPECT_EQ(m().filter(), before);
  // The filtered count is 1 of 4 dishes. A filter that was dropped and not put back would give 4.
  EXPECT_EQ(m().recordCount(), 1);
  EXPECT_EQ(m().field(QStringLiteral("Name")).asString(), QStringLiteral("红烧肉"));
  EXPECT_EQ(dm->flags.dishRewrite, 0);
  EXPECT_FALSE(m().controlsDisabled());

  const zelk::Result<int> unmarked =
      zelk::printing::SetDishMarks(dm->dishLibrary, {QStringLiteral("米饭")}, false);
  ASSERT_TRUE(unmarked.ok());
  EXPECT_EQ(unmarked.value(), 2);
  EXPECT_EQ(zelk::printing::MarkedDishNames(dm->dishLibrary).value(),
            (QStringList{QStringLiteral("红烧肉"), QStringLiteral("青菜")}));
  // Nothing to change: nothing written.
  EXPECT_EQ(zelk::printing::SetDishMarks(dm->dishLibrary, {QStringLiteral("青菜")}, true).value(),
            0);

  // 红烧肉 and 青菜 are the two marks still set at this point, and the count covers just those. The
  // filter hides 青菜, so clearing also has to reach past the view.
  const zelk::Result<int> cleared = zelk::printing::ClearDishMarks(dm->dishLibrary);
  EXPECT_EQ(cleared.value(), 2);
  EXPECT_TRUE(zelk::printing::MarkedDishNames(dm->dishLibrary).value().isEmpty());
  EXPECT_EQ(m().filter(), before);
  EXPECT_TRUE(dialogs->calls().empty());
}

TEST_F(DishPrintingTest, ListsByCategoryNumberAndSearch) {
  // Joins name and mark into one string, so that a single list comparison checks the dishes, their
  // order and their marks.
  auto names = [](const std::vector<zelk::printing::ListedDish>& l) {
    QStringList out;
    for (const auto& d : l) out << d.name + (d.marked ? QStringLiteral("*") : QString());
    return out;
  };
  EXPECT_EQ(names(zelk::printing::CategoryDishes(dm->dishLibrary, 1).value()),
            QStringList{QStringLiteral("红烧肉*")});
  EXPECT_EQ(names(zelk::printing::CategoryDishes(dm->dishLibrary, 3).value()),
            QStringList{QStringLiteral("米饭")});
  // The search crosses categories and does not merge equal names: the dishes of categories 0 and 3
  // both come back.
  EXPECT_EQ(names(zelk::printing::SearchDishes(dm->dishLibrary, QStringLiteral("米")).value()),
            (QStringList{QStringLiteral("米饭"), QStringLiteral("米饭")}));
  // Category 0 is a real category, so a name that is not found must be told apart from it by -1.
  // That is still a successful result, not a failure.
  EXPECT_EQ(zelk::printing::FirstDishCategory(dm->dishLibrary, QStringLiteral("米饭")).value(), 0);
  EXPECT_EQ(zelk::printing::FirstDishCategory(dm->dishLibrary, QStringLiteral("无此菜")).value(),
            -1);
}

TEST_F(DishPrintingTest, AListWhoseTableCannotBeReadGivesTheEnginesMessage) {
  const QString file = m().filePath();
  ASSERT_FALSE(file.isEmpty());
  // The table is still open from SetUp when its file is deleted. The lists must therefore report
  // the failed read and not answer from rows the open table may still hold.
  ASSERT_TRUE(QFile::remove(file));
  const auto listed = zelk::printing::CategoryDishes(dm->dishLibrary, 1);
  ASSERT_FALSE(listed.ok());
  // Checked for being non-empty only, as the wording belongs to the engine. The failure travels in
  // the result, and no dialog is shown for it.
  EXPECT_FALSE(listed.outcome().failure().text.isEmpty());
  EXPECT_FALSE(zelk::printing::MarkedDishNames(dm->dishLibrary).ok());
  EXPECT_TRUE(dialogs->calls().empty());
}

TEST_F(DishPrintingTest, LabelsOfTheMarkedDishes) {
  // The default settings give whole-recipe figures: the energy of 123.5 appears as 124 although
  // the dish weighs 250.
  zelk::printing::LabelSettings s;
  const auto labels = zelk::printing::ReadDishLabels(dm->dishLibrary, s);
  ASSERT_TRUE(labels.ok());
  ASSERT_EQ(labels.value().size(), 2u);
  const zelk::printing::DishLabel& pork = labels.value()[0];
  EXPECT_EQ(pork.name, QStringLiteral("红烧肉"));
  EXPECT_EQ(pork.mainIngredient, QStringLiteral("猪肉"));
  EXPECT_EQ(pork.taste, QStringLiteral("咸甜"));
  EXPECT_EQ(pork.auxiliary, QStringLiteral("葱、姜"));
  EXPECT_EQ(pork.feature, QStringLiteral("色泽红亮"));
  // The fourth value, Y05, was not given in SetUp, hence "－". The protein of 12.25 is a tie and
  // goes to the even 12.2.
  EXPECT_EQ(pork.values, (std::array<QString, 4>{QStringLiteral("124"), QStringLiteral("12.2"),
                                                QStringLiteral("20"), QStringLiteral("－")}));
  const zelk::printing::DishLabel& greens = labels.value()[1];
  // 青菜 has no ingredient rows. It still gets a label, with an empty main ingredient.
  EXPECT_EQ(greens.mainIngredient, QString());
  // No total: 0 for a value the dish has, "－" for one it has no data for.
  EXPECT_EQ(greens.values, (std::array<QString, 4>{QStringLiteral("0"), QStringLiteral("－"),
                                                  QStringLiteral("－"), QStringLiteral("－")}));
  s.weightBasis = 2;
  // The result is 49.4, shown as 49 because energy has no decimals.
  EXPECT_EQ(zelk::printing::ReadDishLabels(dm->dishLibrary, s).value()[0].values[0],
            QStringLiteral("49"));  // 123.5 × 100 / 250

  // The fonts are written with their defaults the first time.
  const zelk::printing::LabelSettings read = zelk::printing::ReadLabelSettings(ctx);
  EXPECT_EQ(read.nameFont, QStringLiteral("楷体"));
  EXPECT_EQ(read.nameSize, 36);
  // Reads the stored option directly, which proves that ReadLabelSettings wrote the default and
  // did not merely return it. Sizes are stored as text.
  EXPECT_EQ(zelk::ReadOptionString(ctx, QStringLiteral("PrintCYBQ"), QStringLiteral("FontName2")),
            QStringLiteral("宋体"));
  EXPECT_EQ(zelk::ReadOptionString(ctx, QStringLiteral("PrintCYBQ"), QStringLiteral("Size1")),
            QStringLiteral("36"));
}

TEST_F(DishPrintingTest, MenuRowsWithTheFifthNutrientOfTheCurrentFields) {
  // An empty name falls back to Y16, the same field as 维生素C.
  const struct {
    const char* name;
    const char* field;
  } fifth[] = {{"维生素C", "Y16"}, {"钙", "Y20"}, {"磷", "Y21"}, {"铁", "Y26"}, {"", "Y16"}};
  for (const auto& f : fifth)
    EXPECT_EQ(zelk::printing::FifthNutrientField(QString::fromUtf8(f.name)), QString::fromLatin1(f.field));
  const auto rows = zelk::printing::ReadMenuDishes(dm->dishLibrary, QStringLiteral("Y20"));
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[0].name, QStringLiteral("红烧肉"));
  // Unlike the labels, the menu row shows the stored figures without rounding: 123.5 and 12.25
  // stay as they are. The fifth value comes from the field passed in, here Y20.
  EXPECT_EQ(rows[0].values, (std::array<QString, 5>{QStringLiteral("123.5"), QStringLiteral("12.25"),
                                                   QStringLiteral("20"), QStringLiteral("－"),
                                                   QStringLiteral("31")}));

  EXPECT_EQ(zelk::printing::ReadMenuSettings(ctx).top, 10);
  // A stored top of 0 is not taken over: the setting read back below is still the default 10,
  // whereas a left of 25 is used as given.
  zelk::WriteOptionString(ctx, QStringLiteral("CYBasePrintEdit"), QStringLiteral("TopPrint"),
                          QStringLiteral("0"));
  zelk::WriteOptionString(ctx, QStringLiteral("CYBasePrintEdit"), QStringLiteral("LeftPrint"),
                          QStringLiteral("25"));
  zelk::WriteOptionString(ctx, QStringLiteral("CYBasePrintEdit"), QStringLiteral("YYName"),
                          QStringLiteral("钙"));
  // FJSWBox2 belongs to the text block. The checks below make sure it does not switch on the extra
  // foods.
  zelk::WriteOptionString(ctx, QStringLiteral("CYBasePrintEdit"), QStringLiteral("FJSWBox2"),
                          QStringLiteral("True"));
  const zelk::printing::MenuSettings s = zelk::printing::ReadMenuSettings(ctx);
  EXPECT_EQ(s.top, 10);
  EXPECT_EQ(s.left, 25);
  EXPECT_EQ(s.fifthNutrient, QStringLiteral("钙"));
  EXPECT_FALSE(s.extraFoods);
  EXPECT_TRUE(s.textBlock);
}

TEST_F(DishPrintingTest, AnOldExtraFoodTableIsConvertedAndARowIsComputedIntoItsFields) {
  // The 28-value table of an older installation: 能量 at old position 1, 钙 at 17.
  {
    // The inner block ends with the old table closed, before OpenMenuFoods has to convert its
    // file.
    db::Table old;
    old.bind(inApp(QStringLiteral("CYLib")), QStringLiteral("CYPrintEdit.dat"));
    old.createTable(zelk::printing::OldMenuFoodFields());
    old.open();
    // The position of 钙 in the old layout is looked up by name because the two layouts order the
    // nutrients differently. The field number is the index plus one, so index 17 is the old Y18,
    // and its value must arrive in the new Y20.
    int calcium = -1;
    for (int i = 0; i < nutrients::kOldCount; ++i)
      if (nutrients::oldName(i) == QStringLiteral("钙")) calcium = i;
    // Without this, a failed lookup would leave -1 and address a field called Y00.
    ASSERT_GE(calcium, 0);
    addRow(old, {{QStringLiteral("Name"), QStringLiteral("苹果")},
                 {QStringLiteral("用量"), 200.0},
                 {QStringLiteral("类别"), QStringLiteral("水果类")},
                 {QStringLiteral("Y02"), 104.0},
                 {QStringLiteral("Y%1").arg(calcium + 1, 2, 10, QLatin1Char('0')), 8.0}});
    old.close();
  }
  // The composition figures are per 100 g, and the 类别 given here must not reach the menu row.
  createWith(layouts::Layout::FoodComposition, QStringLiteral("Temp_"), QStringLiteral("SWCF.dat"),
             {food(QStringLiteral("06101"), QStringLiteral("香蕉"), {{0, 75.8}, {1, 93}, {2, 1.4}, {19, 7}},
                   QStringLiteral("水果类及制品"))});
  dm->foods.composition.bind(QStringLiteral("Temp_"), QStringLiteral("SWCF.dat"));
  dm->foods.composition.open();

  ASSERT_TRUE(zelk::printing::OpenMenuFoods(ctx.appFolder(), dm->printTables).ok());
  db::Table& e = dm->printTables.menuFoods;
  ASSERT_TRUE(e.isOpen());
  // Y38 lies beyond the 28 old values, so its presence shows that the table now has the new
  // layout.
  EXPECT_TRUE(e.hasField(QStringLiteral("Y38")));
  ASSERT_EQ(e.recordCount(), 1);
  EXPECT_EQ(e.field(QStringLiteral("Name")).asString(), QStringLiteral("苹果"));
  EXPECT_EQ(e.field(QStringLiteral("类别")).asString(), QStringLiteral("水果类"));
  // 能量 keeps its field across the conversion while 钙 moves. The figures are carried over unchanged
  // and not multiplied by the 用量 of 200.
  EXPECT_DOUBLE_EQ(e.field(QStringLiteral("Y02")).asFloat(), 104.0);
  EXPECT_DOUBLE_EQ(e.field(QStringLiteral("Y20")).asFloat(), 8.0);
  // The conversion's intermediate file must be gone once the table is open.
  EXPECT_FALSE(QFile::exists(app.path() + QStringLiteral("/CYLib/CYPrintEdit.convert")));

  // A food typed with its amount: its values land in Y01..Y38, 类别 and 关联 stay.
  e.append();
  e.setValue(QStringLiteral("Name"), QStringLiteral("香蕉"));
  e.setValue(QStringLiteral("用量"), 200.0);
  e.post();
  // Works on the current row, which is the one just posted, and looks the food up in the
  // composition table by the name in it.
  ASSERT_TRUE(
      zelk::printing::ComputeMenuFoodRow(dm->context(), dm->prompter(), dm->printTables, dm->foods.composition)
          .ok());
  // 93 per 100 g at an amount of 200 gives 186.
  EXPECT_DOUBLE_EQ(e.field(QStringLiteral("Y02")).asFloat(), 186.0);
  EXPECT_NEAR(e.field(QStringLiteral("Y20")).asFloat(), 14.0, 0.05);
  EXPECT_TRUE(e.field(QStringLiteral("类别")).isNull());
  EXPECT_TRUE(e.field(QStringLiteral("关联")).isNull());
  // The lookup must leave the composition table unfiltered for its other users.
  EXPECT_FALSE(dm->foods.composition.filtered());

  const auto foods = zelk::printing::ReadMenuExtraFoods(dm->printTables, QStringLiteral("Y20"));
  ASSERT_EQ(foods.size(), 2u);
  EXPECT_EQ(foods[1].name, QStringLiteral("香蕉"));
  EXPECT_EQ(foods[1].amount, QStringLiteral("200"));
  EXPECT_EQ(foods[1].values[0], QStringLiteral("186"));

  // A posted row without a name. The computation answers with a message and leaves the row in the
  // table.
  e.append();
  e.post();
  const zelk::Outcome unnamed =
      zelk::printing::ComputeMenuFoodRow(dm->context(), dm->prompter(), dm->printTables, dm->foods.composition);
  EXPECT_EQ(unnamed.texts(), QStringList{QStringLiteral("请输入食物名称")});
  // Opened again: already current, rows kept.
  e.close();
  ASSERT_TRUE(zelk::printing::OpenMenuFoods(ctx.appFolder(), dm->printTables).ok());
  // Three rows: the converted 苹果, 香蕉 and the unnamed one. A second conversion or a fresh table
  // would change the count.
  EXPECT_EQ(dm->printTables.menuFoods.recordCount(), 3);
}

// An extra food the engine will not write is the command's failure, in the engine's words.
TEST_F(DishPrintingTest, AnExtraFoodTheEngineRefusesIsTheFailureOfItsAddition) {
  ASSERT_TRUE(zelk::printing::OpenMenuFoods(ctx.appFolder(), dm->printTables).ok());
  // A name made up of a space counts as no name.
  EXPECT_EQ(zelk::printing::AddMenuFood(dm->printTables, QStringLiteral(" ")).texts(),
            QStringList{QStringLiteral("请输入食物名称")});
  // The hook makes the post throw, in place of a real write error. AddMenuFood has to catch the
  // exception and turn it into a failed outcome with the same text.
  dm->printTables.menuFoods.beforePost = [](db::Table&) { throw db::Error(QStringLiteral("写入失败")); };
  const zelk::Outcome refused = zelk::printing::AddMenuFood(dm->printTables, QStringLiteral("香蕉"));
  EXPECT_FALSE(refused.ok());
  EXPECT_EQ(refused.texts(), QStringList{QStringLiteral("写入失败")});
}

}  // namespace

namespace {

TEST_F(DishPrintingTest, TheOneDishReportShowsATotalWithoutDataAsUnknown) {
  m().setFiltered(false);
  // Record numbers start at 1 and count visible rows, so the filter is switched off first to make
  // 2 the second dish of SetUp.
  m().setRecNo(2);  // 红烧肉: energy, protein, fat and calcium, nothing else
  const auto facts = zelk::printing::ReadCurrentDish(dm->dishLibrary);
  ASSERT_TRUE(facts.has_value());
  // The field list and the nutrient texts run in parallel: entry i of one names the field shown by
  // entry i of the other.
  const auto& fields = zelk::printing::OneDishNutrientFields();
  for (int i = 0; i < zelk::printing::kOneDishNutrients; ++i) {
    const QString& f = fields[size_t(i)];
    const QString shown = facts->nutrients[size_t(i)];
    // The single-dish report keeps 123.5, where the label rounds it to 124. Fields not named in
    // these branches pass unchecked.
    if (f == QStringLiteral("Y02")) {
      EXPECT_EQ(shown, QStringLiteral("123.5"));
    } else if (f == QStringLiteral("Y20")) {
      EXPECT_EQ(shown, QStringLiteral("31"));
    } else if (f == QStringLiteral("Y05") || f == QStringLiteral("Y09") ||
               f == QStringLiteral("Y16")) {
      EXPECT_EQ(shown, QStringLiteral("－")) << f.toStdString();
    }
  }
}

}  // namespace
