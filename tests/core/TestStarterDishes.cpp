// The starter dish library the build installs: it opens as any library file,
// every dish has energy, and its totals are the sums of its ingredients,
// each of them a food of the built-in table.
#include "core/datamodule/DayTableOps.h"
#include "core/dishes/DishLibraryFiles.h"
#include "core/routines/UnitsAndText.h"
#include "core/tables/Nutrients.h"
#include "tests/core/DataModuleFixture.h"

#include <QDir>
#include <QHash>
#include <QSet>

#include <cmath>

namespace {

using namespace dmtest;

// The work falls into two halves: DishLibraryFiles opens the sample, then the tables in Working
// are read directly and each dish is recomputed from its ingredient rows. The column 关联 ties a
// dish in CYBaseM.dat to its rows in CYBaseS.dat and CYBaseT.dat. Ingredient values are summed
// unrounded, and rounding is applied once, to the finished sum.
TEST(StarterDishes, OpenAndEveryTotalIsTheSumOfItsIngredients) {
  TempAppDir app;
  ui::ScriptedDialogsScope dialogs;
  for (const char* d : {"Working", "Temp_", "SdbFile", "CYLib", "UserFile"})
    app.mkdir(QString::fromUtf8(d));
  // These tables must be in CYLib before files.start() runs; they are created with no rows, and
  // the dishes checked below are read from Working.
  createWith(layouts::Layout::DishMaster, QStringLiteral("CYLib"), QStringLiteral("CYBaseM.dat"),
             {});
  createWith(layouts::Layout::InstalledDishIngredient, QStringLiteral("CYLib"),
             QStringLiteral("CYBaseS.dat"), {});
  createWith(layouts::Layout::DishText, QStringLiteral("CYLib"), QStringLiteral("CYBaseT.dat"), {});
  zelk::AppContext ctx{app.path()};
  auto dm = makeDataModule(ctx, *dialogs);
  dm->flags.dishRewrite = 0;
  zelk::DishLibraryFiles files(ctx, *dm);
  ASSERT_TRUE(files.start().ok());
  const QString sample = buildDir() + QStringLiteral("/Zelkor/UserFile/用户菜肴库范例.Cys");
  const auto opened = files.OpenDishLibraryFile(sample, zelk::DishOpenMode::Open);
  ASSERT_TRUE(opened.ok()) << opened.outcome().failure().text.toStdString();
  EXPECT_TRUE(opened.value().notices.isEmpty());
  files.closeTables();

  db::Table foods;
  foods.bind(buildDir() + QStringLiteral("/builtin"), QStringLiteral("SWCF.dat"));
  foods.open();
  // Food name -> its pagoda category, which a day row entered from the dish shows.
  QHash<QString, QString> known;
  // If a food name occurs twice, the later row's category replaces the earlier one.
  for (int r = 0; r < foods.recordCount(); ++r)
    known.insert(foods.valueAt(r, foods.fieldIndex(QStringLiteral("食物名称"))).toString(),
                 foods.valueAt(r, foods.fieldIndex(QStringLiteral("类别3"))).toString());

  db::Table m, s, t;
  m.bind(inApp(QStringLiteral("Working")), QStringLiteral("CYBaseM.dat"));
  s.bind(inApp(QStringLiteral("Working")), QStringLiteral("CYBaseS.dat"));
  t.bind(inApp(QStringLiteral("Working")), QStringLiteral("CYBaseT.dat"));
  m.open();
  s.open();
  t.open();
  EXPECT_GE(m.recordCount(), 30);
  QSet<QString> categories;
  int withoutData = 0;
  for (m.first(); !m.eof(); m.next()) {
    const QString name = m.field(QStringLiteral("Name")).asString();
    const QString link = m.field(QStringLiteral("关联")).asString();
    categories.insert(m.field(QStringLiteral("类别")).asString());
    EXPECT_GT(m.field(Y(1)).asFloat(), 0) << name.toStdString();
    s.applyFilter(db::Filter::equals(QStringLiteral("关联"), link));
    EXPECT_GE(s.recordCount(), 2) << name.toStdString();
    EXPECT_LE(s.recordCount(), 6) << name.toStdString();
    double weight = 0;
    // Both arrays start zeroed for each dish, so nothing carries over from the previous one.
    std::array<double, 38> sums{};
    std::array<bool, 38> hasData{};
    for (s.first(); !s.eof(); s.next()) {
      const QString food = s.field(QStringLiteral("原料名称")).asString();
      // A fatal check: an unknown food ends the whole test here, while the EXPECT checks record a
      // failure and go on to the next dish.
      ASSERT_TRUE(known.contains(food)) << food.toStdString();
      EXPECT_EQ(s.field(QStringLiteral("类别3")).asString(), known.value(food)) << food.toStdString();
      EXPECT_FALSE(known.value(food).isEmpty()) << food.toStdString();
      weight += s.field(QStringLiteral("用量")).asFloat();
      for (int k = 0; k < 38; ++k) {
        // Null and zero differ here. Ingredients with null and 0 set hasData and require a stored
        // total of 0; null and null leave it false and require a null total.
        if (s.field(Y(k)).isNull()) continue;
        sums[size_t(k)] += s.field(Y(k)).asFloat();
        hasData[size_t(k)] = true;
      }
    }
    EXPECT_DOUBLE_EQ(m.field(QStringLiteral("总量")).asFloat(), weight) << name.toStdString();
    for (int k = 0; k < 38; ++k) {  // the totals keep 0 to 2 decimals, ties to even
      // A nutrient no ingredient has data for has no total, never a 0.
      if (!hasData[size_t(k)]) {
        EXPECT_TRUE(m.field(Y(k)).isNull()) << name.toStdString() << " " << k;
        ++withoutData;
        continue;
      }
      const int d = zelk::DishValueDecimals(k);
      // RoundDecimals takes a scale, not a digit count, so 0, 1 and 2 decimals become 1, 10 and
      // 100. With one decimal, a sum of 0.25 scales to 2.5, goes to the even 2 and gives 0.2.
      const double expected = zelk::RoundDecimals(d == 0 ? 1 : d == 1 ? 10 : 100, sums[size_t(k)]);
      EXPECT_NEAR(m.field(Y(k)).asFloat(), expected, 1e-9) << name.toStdString() << " " << k;
    }
    t.applyFilter(db::Filter::equals(QStringLiteral("关联"), link));
    // Fatal because the next check reads the current row, which needs the filter to have found
    // one.
    ASSERT_EQ(t.recordCount(), 1) << name.toStdString();
    EXPECT_FALSE(t.field(QStringLiteral("Field_做法")).isNull());
  }
  EXPECT_EQ(categories.size(), 10);
  // This counts pairs of dish and nutrient, and shows that the null total branch above really ran.
  EXPECT_GT(withoutData, 0);  // the published table lacks some nutrients
}

}  // namespace
