// The day's sheets written as .xlsx and read back by an outside reader
// (python3-openpyxl run as a process): fills, bold, borders, merges with
// their value in the top-left cell, widths, a name that looks like a
// formula kept as text, numbers as numbers, the summary's totals rounded
// half to even; and a workbook that cannot be written.
#include "core/dayexport/DaySheets.h"
#include "reports/DayWorkbook.h"
#include "tests/support/Python.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

using namespace dayexport;

using testsupport::python;

// The workbook path is argv[1] and the result is one JSON object on stdout. Empty cells without a
// style are skipped. "t" is openpyxl's data type, "s" for text, "n" for a number and "f" for a
// formula, which is how the tests tell text from a formula. A fill is reported just for solid
// patterns, and a width just where the column sets its own.
const char* kDump = R"PY(
import json, sys, openpyxl
wb = openpyxl.load_workbook(sys.argv[1])
out = {"sheets": [ws.title for ws in wb.worksheets], "active": wb.active.title}
for ws in wb.worksheets:
    cells = {}
    for row in ws.iter_rows():
        for c in row:
            if c.value is None and not c.has_style:
                continue
            fill = c.fill.fgColor.rgb if c.fill.fill_type == "solid" else None
            cells[c.coordinate] = {"v": c.value, "t": c.data_type, "bold": bool(c.font.b), "size": c.font.sz,
                                   "fill": fill, "border": c.border.top.style, "h": c.alignment.horizontal}
    widths = {k: d.width for k, d in ws.column_dimensions.items() if d.customWidth}
    out[ws.title] = {"cells": cells, "merges": sorted(str(r) for r in ws.merged_cells.ranges), "widths": widths}
print(json.dumps(out, ensure_ascii=False))
)PY";

// Output that is not JSON parses to a null document and so to an empty object. A failed script
// therefore shows up as mismatches in the checks that follow, not as a crash here.
QJsonObject dump(const QString& path) {
  return QJsonDocument::fromJson(python(kDump, {path})).object();
}

// The order fixes the column letters used below: name, amount and energy in A to C, the 36
// nutrients from protein to soy isoflavones in D to AM, water last in AN. With energy as nutrient
// 1, nutrient k of the ingredient list stands in column 2 + k.
QStringList titles() {
  QStringList t{QStringLiteral("食物名称"), QStringLiteral("用量(g)"),
                QStringLiteral("能量(Kcal)")};
  for (int k = nutrients::Protein; k <= nutrients::SoyIsoflavones; ++k)
    t << nutrients::name(k) + QStringLiteral("(") + nutrients::unit(k) + QStringLiteral(")");
  t << QStringLiteral("水分(g)");
  return t;
}

// A layout input both tests can predict: the panel answers 12.5 whatever it is asked and the
// shares are all 0. The blank at the start of the tab caption is deliberate data, since it has to
// come back in cell A1 of the recipe sheet.
DayLayoutInput input() {
  DayLayoutInput in;
  in.tabCaption = QStringLiteral(" 周一");
  in.weightUnitName = QStringLiteral("g");
  in.dishNameTitle = QStringLiteral("菜肴名称");
  in.foodColumnTitles = titles();
  in.evaluation.panel = [](const QString&) { return QStringLiteral("12.5"); };
  in.evaluation.plantShares.fill(QStringLiteral("0"));
  in.evaluation.animalShares.fill(QStringLiteral("0"));
  return in;
}

// Water is set to half the amount so that the last column has a value that follows from the input:
// 62.5 g gives 31.25. Nutrients other than energy and water keep what ExportFood starts with.
ExportFood food(const QString& name, double amount, double energy,
                const QString& meal = QStringLiteral("早餐")) {
  ExportFood f;
  f.name = name;
  f.amount = amount;
  f.meal = meal;
  f.values[nutrients::Energy] = energy;
  f.values[nutrients::Water] = amount / 2;
  return f;
}

// openpyxl gives a colour as eight hex digits with the alpha first, hence the leading FF before
// the red, green and blue.
const QString kPaleYellow = QStringLiteral("FFFAFDD5");
const QString kLightOrange = QStringLiteral("FFFEE987");

TEST(DayWorkbook, IngredientListReadsBackWithItsLooksAndTheSummaryRoundedToEven) {
  QTemporaryDir dir;
  const QString path = dir.filePath(QStringLiteral("汇总.xlsx"));
  DayLayoutInput in = input();
  in.summaryTab = true;
  // Two summarised days of 1125 kcal and 0.5 g fibre: per day 562.5 and
  // 0.25, rounded to even.
  std::array<double, nutrients::kCount> totals{};
  // The three averages are exact in binary, so they are true ties and the rounding rule alone
  // decides. Half up would give 563, 0.3 and 1.13, where half to even gives 562, 0.2 and 1.12.
  // They also cover zero, one and two decimals.
  totals[nutrients::Energy] = (1125.0 + 0) / 2;
  totals[nutrients::DietaryFibre] = 0.5 / 2;
  totals[nutrients::Zinc] = (1.0 + 1.25) / 2;  // 1.125: 1.12
  const std::vector<ExportFood> foods{
      food(QStringLiteral("=1+1"), 100, 346), food(QStringLiteral("大米"), 62.5, 216),
      food(QStringLiteral("白菜"), 200, 36, QStringLiteral("午餐"))};
  // An ASSERT, because the reader below would have no file to open after a failed save.
  ASSERT_TRUE(reports::SaveDayWorkbook({IngredientListSheet(in, foods, totals)}, path).ok());

  const QJsonObject wb = dump(path);
  EXPECT_EQ(wb[QStringLiteral("sheets")].toArray(), QJsonArray{QStringLiteral("全日营养及评价")});
  const QJsonObject sheet = wb[QStringLiteral("全日营养及评价")].toObject();
  const QJsonObject cells = sheet[QStringLiteral("cells")].toObject();
  const auto cell = [&](const char* ref) { return cells[QLatin1String(ref)].toObject(); };
  EXPECT_EQ(cell("A1")[QStringLiteral("v")].toString(), QStringLiteral("食物名称"));
  EXPECT_TRUE(cell("A1")[QStringLiteral("bold")].toBool());
  EXPECT_EQ(cell("B1")[QStringLiteral("h")].toString(), QStringLiteral("center"));
  // Each meal takes a row of its own above its foods: 早餐 in row 3 with foods in 4 and 5, 午餐 in row
  // 6 with its food in 7, which puts the total in row 8.
  EXPECT_EQ(cell("A3")[QStringLiteral("v")].toString(), QStringLiteral("  早餐"));
  EXPECT_EQ(cell("A3")[QStringLiteral("fill")].toString(), kPaleYellow);
  // AM is column 39, the last nutrient before water, so the meal's colour and bold type are
  // checked at both ends of the row and not just under the name.
  EXPECT_EQ(cell("AM3")[QStringLiteral("fill")].toString(), kPaleYellow);
  EXPECT_TRUE(cell("AM3")[QStringLiteral("bold")].toBool());
  EXPECT_EQ(cell("A4")[QStringLiteral("v")].toString(), QStringLiteral("=1+1"));
  // Type "s" is the point of this food's name: written as a formula it would read back as "f", and
  // a spreadsheet would show 2.
  EXPECT_EQ(cell("A4")[QStringLiteral("t")].toString(), QStringLiteral("s"));
  EXPECT_EQ(cell("B5")[QStringLiteral("t")].toString(), QStringLiteral("n"));
  EXPECT_DOUBLE_EQ(cell("B5")[QStringLiteral("v")].toDouble(), 62.5);
  EXPECT_DOUBLE_EQ(cell("AN5")[QStringLiteral("v")].toDouble(), 31.25);  // water, column 40
  EXPECT_EQ(cell("A6")[QStringLiteral("v")].toString(), QStringLiteral("  午餐"));
  // The total row: 3 foods + 3 header counts + 2.
  EXPECT_EQ(cell("A8")[QStringLiteral("v")].toString(), QStringLiteral("  平均摄入量："));
  EXPECT_EQ(cell("A8")[QStringLiteral("fill")].toString(), kLightOrange);
  EXPECT_EQ(cell("AM8")[QStringLiteral("fill")].toString(), kLightOrange);
  EXPECT_TRUE(cell("C8")[QStringLiteral("bold")].toBool());
  EXPECT_EQ(cell("C8")[QStringLiteral("t")].toString(), QStringLiteral("n"));
  EXPECT_DOUBLE_EQ(cell("C8")[QStringLiteral("v")].toDouble(), 562);
  EXPECT_DOUBLE_EQ(cell("G8")[QStringLiteral("v")].toDouble(), 0.2);    // fibre, column 2 + 5
  EXPECT_DOUBLE_EQ(cell("AC8")[QStringLiteral("v")].toDouble(), 1.12);  // zinc, column 2 + 27
  // The amount column of the total row carries no value, as amounts are not averaged here.
  EXPECT_TRUE(cell("B8")[QStringLiteral("v")].isNull());
  EXPECT_EQ(cell("A11")[QStringLiteral("v")].toString(),
            QStringLiteral("全日主要营养素占推荐摄入量％"));
  EXPECT_TRUE(cell("A11")[QStringLiteral("bold")].toBool());
  // The 12.5 is the panel's answer from input(), read back as a number although the panel returns
  // text.
  EXPECT_DOUBLE_EQ(cell("B13")[QStringLiteral("v")].toDouble(), 12.5);
  EXPECT_EQ(cell("B13")[QStringLiteral("h")].toString(), QStringLiteral("center"));
  const QJsonObject widths = sheet[QStringLiteral("widths")].toObject();
  // Widths are in characters and compared within 0.8, so a stored width that includes a little
  // cell padding still passes.
  EXPECT_NEAR(widths[QStringLiteral("A")].toDouble(), 22, 0.8);
  EXPECT_NEAR(widths[QStringLiteral("F")].toDouble(), 15, 0.8);
  EXPECT_NEAR(widths[QStringLiteral("J")].toDouble(), 16, 0.8);
}

// Breakfast has a dish of two foods and a dish of one, lunch a single food. That covers a dish
// that needs merging, one that does not, and a second meal block that starts below the first.
TEST(DayWorkbook, RecipeSheetsReadBackWithMergedDishesAndMarkedTotals) {
  QTemporaryDir dir;
  const QString path = dir.filePath(QStringLiteral("周一.xlsx"));
  ExportMeal breakfast{
      QStringLiteral("早餐"),
      {{QStringLiteral("米饭"),
        {food(QStringLiteral("大米"), 100, 346), food(QStringLiteral("小米"), 50, 180)}},
       {QStringLiteral("炒蛋"), {food(QStringLiteral("鸡蛋"), 60, 86)}}}};
  ExportMeal lunch{QStringLiteral("午餐"),
                   {{QStringLiteral("汤"), {food(QStringLiteral("白菜"), 200, 36)}}}};
  ASSERT_TRUE(reports::SaveDayWorkbook(RecipeSheets(input(), {breakfast, lunch}), path).ok());

  const QJsonObject wb = dump(path);
  EXPECT_EQ(wb[QStringLiteral("sheets")].toArray(),
            (QJsonArray{QStringLiteral("三餐食谱"), QStringLiteral("三餐营养"),
                        QStringLiteral("全日营养及评价")}));
  EXPECT_EQ(wb[QStringLiteral("active")].toString(), QStringLiteral("三餐食谱"));
  const QJsonObject recipes = wb[QStringLiteral("三餐食谱")].toObject();
  const QJsonObject cells = recipes[QStringLiteral("cells")].toObject();
  const auto cell = [&](const char* ref) { return cells[QLatin1String(ref)].toObject(); };
  const QJsonArray merges = recipes[QStringLiteral("merges")].toArray();
  // A meal block is a title row, its food rows and a total row: 1 + 3 + 1 gives A1:A5 for
  // breakfast, 1 + 1 + 1 gives A6:A8 for lunch. 米饭 with two foods merges rows 2 and 3 in its dish
  // columns, from the name in B to the last nutrient in AP.
  for (const char* m : {"A1:A5", "B2:B3", "E2:E3", "F2:F3", "AP2:AP3", "B5:D5", "A6:A8"})
    EXPECT_TRUE(merges.contains(QString::fromLatin1(m))) << m;
  // 炒蛋 has one food, so its range would be a single cell, and no merge may be written for it.
  EXPECT_FALSE(merges.contains(QStringLiteral("E4:E4")));
  EXPECT_EQ(cell("A1")[QStringLiteral("v")].toString(), QStringLiteral(" 周一 早餐"));
  EXPECT_FALSE(cell("A1")[QStringLiteral("bold")].toBool());
  EXPECT_TRUE(cell("B1")[QStringLiteral("bold")].toBool());
  EXPECT_EQ(cell("B2")[QStringLiteral("v")].toString(), QStringLiteral("米饭"));
  EXPECT_DOUBLE_EQ(cell("B2")[QStringLiteral("size")].toDouble(), 11);
  EXPECT_DOUBLE_EQ(cell("E2")[QStringLiteral("v")].toDouble(), 150);  // seen: the top-left cell
  // The dish's energy is the sum over its foods, 346 + 180 = 526, as its amount above is 100 + 50.
  EXPECT_DOUBLE_EQ(cell("F2")[QStringLiteral("v")].toDouble(), 526);
  EXPECT_EQ(cell("B5")[QStringLiteral("v")].toString(), QStringLiteral("合 计"));
  EXPECT_EQ(cell("B5")[QStringLiteral("fill")].toString(), kPaleYellow);
  EXPECT_EQ(cell("B5")[QStringLiteral("border")].toString(), QStringLiteral("thin"));
  // The meal's total adds the dishes: 150 + 60 = 210 g.
  EXPECT_DOUBLE_EQ(cell("E5")[QStringLiteral("v")].toDouble(), 210);
  EXPECT_EQ(cell("F5")[QStringLiteral("fill")].toString(), kPaleYellow);
  EXPECT_EQ(cell("F5")[QStringLiteral("border")].toString(), QStringLiteral("thin"));
  EXPECT_EQ(cell("AQ5")[QStringLiteral("h")].toString(), QStringLiteral("center"));
  EXPECT_NEAR(recipes[QStringLiteral("widths")].toObject()[QStringLiteral("C")].toDouble(), 30,
              0.8);

  const QJsonObject sums = wb[QStringLiteral("三餐营养")][QStringLiteral("cells")].toObject();
  const auto sum = [&](const char* ref) { return sums[QLatin1String(ref)].toObject(); };
  EXPECT_EQ(sum("A9")[QStringLiteral("v")].toString(), QStringLiteral("全日营养素汇总"));
  EXPECT_TRUE(sum("A9")[QStringLiteral("bold")].toBool());
  // Breakfast gives 346 + 180 + 86 = 612 kcal and lunch 36.
  EXPECT_DOUBLE_EQ(sum("B11")[QStringLiteral("v")].toDouble(), 648);  // 612 + 36
  EXPECT_EQ(sum("B11")[QStringLiteral("fill")].toString(), kPaleYellow);
  EXPECT_EQ(sum("B10")[QStringLiteral("border")].toString(), QStringLiteral("thin"));
  EXPECT_TRUE(sum("B3")[QStringLiteral("fill")].isNull());

  const QJsonObject evaluation =
      wb[QStringLiteral("全日营养及评价")][QStringLiteral("cells")].toObject();
  // On a sheet of its own the evaluation starts at A1, whereas under the ingredient list its
  // heading came in row 11, below the total.
  EXPECT_EQ(evaluation[QStringLiteral("A1")].toObject()[QStringLiteral("v")].toString(),
            QStringLiteral("全日主要营养素占推荐摄入量％"));
}

TEST(DayWorkbook, AWorkbookThatCannotBeWrittenNamesTheFile) {
  QTemporaryDir dir;
  // The temporary folder exists but the subfolder does not, so the path itself makes the save
  // fail. The failure text must name the file, and nothing may be left at the path.
  const QString path = dir.filePath(QStringLiteral("没有的文件夹/周一.xlsx"));
  const zelk::Outcome outcome = reports::SaveDayWorkbook(RecipeSheets(input(), {}), path);
  ASSERT_FALSE(outcome.ok());
  EXPECT_TRUE(outcome.failure().text.contains(QStringLiteral("周一.xlsx")))
      << outcome.failure().text.toStdString();
  EXPECT_FALSE(QFile::exists(path));
}

}  // namespace
