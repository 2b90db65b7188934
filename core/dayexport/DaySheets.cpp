/*
 * Lays the day out as sheets in memory: a DaySheet collects cells, styles and merged spans in
 * plain lists, and the code here fills them by computed rows and columns. RecipeSheets hands the
 * meals in turn to one RecipeWriter, which moves a row cursor on the first sheet and a block
 * cursor on the second, and adds dish sums into meal sums and those into the day.
 * IngredientListSheet writes a row for each food and takes its totals ready-made. Both finish with
 * WriteDayEvaluation, whose row offset decides where the evaluation blocks stand.
 */
#include "core/dayexport/DaySheets.h"

#include <QLocale>
#include <cmath>

namespace dayexport {

using namespace nutrients;

// ---- DaySheet ---------------------------------------------------------------

void DaySheet::text(int row, int column, const QString& value) {
  cells.push_back({row, column, ValueKind::Text, value, 0});
}

void DaySheet::fieldText(int row, int column, const QString& value) {
  cells.push_back({row, column, ValueKind::FieldText, value, 0});
}

void DaySheet::number(int row, int column, double value) {
  cells.push_back({row, column, ValueKind::Number, QString(), value});
}

void DaySheet::style(const Span& span, unsigned roles) { styles.push_back({span, roles}); }

void DaySheet::merge(const Span& span) { merges.push_back(span); }

// Searches from the back, so a cell written twice gives its later content. The result is nullptr
// for a cell not written, and it points into the list, so adding another cell may make it invalid.
const SheetCell* DaySheet::cell(int row, int column) const {
  for (auto it = cells.rbegin(); it != cells.rend(); ++it)
    if (it->row == row && it->column == column) return &*it;
  return nullptr;
}

namespace {

// A stored value as its field shows it: the shortest form of the number, a
// composition marker as its symbol.
QString valueText(double v) {
  // Markers are stored as numbers too, so they are tested before formatting; an empty marker text
  // means an ordinary number.
  const QString marker = markerText(v);
  if (!marker.isEmpty()) return marker;
  return QString::number(v, 'g', QLocale::FloatingPointShortest);
}

QString optionalText(const std::optional<double>& v) { return v ? valueText(*v) : QString(); }

// value() gives an empty text for a column beyond the titles, so a short list leaves blank
// headings.
QString title(const DayLayoutInput& in, int column) { return in.foodColumnTitles.value(column); }

// Sum index of the food grid's columns 1..39: the amount, Y02..Y38, water.
int nutrientOfSum(int i) { return i == kSumCount - 1 ? Water : i; }

// An unset amount or nutrient adds nothing. Stored values go through nutrientValue because one may
// be a composition marker instead of a quantity.
void addFood(SumVector& sums, const ExportFood& f) {
  if (f.amount) sums[0] += *f.amount;
  for (int i = 1; i < kSumCount; ++i)
    if (const auto& v = f.values[size_t(nutrientOfSum(i))]) sums[size_t(i)] += nutrientValue(*v);
}

void add(SumVector& into, const SumVector& s) {
  for (int i = 0; i < kSumCount; ++i) into[size_t(i)] += s[size_t(i)];
}

struct MealNames {
  QString meal;
  QString label;       // after the tab caption in the meal title
  QString blockTitle;  // sheet 2
};

// The position is the meal number less one: RecipeSheets counts it from 1 and meal() takes the one
// off again.
const std::array<MealNames, 6>& mealNames() {
  static const std::array<MealNames, 6> names{{
      {QStringLiteral("早餐"), QStringLiteral(" 早餐"), QStringLiteral("早餐营养素摄入量")},
      {QStringLiteral("早加餐"), QStringLiteral(" 早加餐"), QStringLiteral("早加餐营养素摄入量")},
      {QStringLiteral("午餐"), QStringLiteral(" 午餐 "), QStringLiteral("午餐营养素摄入量")},
      {QStringLiteral("午加餐"), QStringLiteral(" 午加餐"), QStringLiteral("午加餐营养素摄入量")},
      {QStringLiteral("晚餐"), QStringLiteral(" 晚餐"), QStringLiteral("晚餐营养素摄入量")},
      {QStringLiteral("晚加餐"), QStringLiteral(" 晚加餐"), QStringLiteral("晚加餐营养素摄入量")},
  }};
  return names;
}

const QString kWholeDayBlockTitle = QStringLiteral("全日营养素汇总");

// The recipe sheets being written: the row of sheet 1 and the block of sheet 2.
class RecipeWriter {
 public:
  RecipeWriter(const DayLayoutInput& in, DaySheet& recipes, DaySheet& sums)
      : in_(in), s1_(recipes), s2_(sums) {}

  void meal(int number, bool first, const ExportMeal& meal) {
    // row_ stands on the last food row of the meal before, with its total one below, so two
    // further is the first free row. A first meal with three foods has its header in row 1, foods
    // in 2 to 4 and total in 5, and the next header goes to 4 + 2 = 6.
    if (!first) row_ += 2;
    SumVector mealSums{};
    const int header = row_;
    const QString unit = in_.weightUnitName;
    s1_.text(header, 2, in_.dishNameTitle);
    s1_.text(header, 3, QStringLiteral("配 料"));
    s1_.text(header, 4, QStringLiteral("用量(") + unit + QStringLiteral(")"));
    s1_.text(header, 5, QStringLiteral("总量(") + unit + QStringLiteral(")"));
    // A title stands four columns right of its grid number: column 6 takes title 2 and column 43
    // title 39. The sums use column 5 + i, so sums[1] falls under title 2 as well.
    for (int c = 6; c <= 43; ++c) s1_.text(header, c, title(in_, c - 4));
    s1_.style({header, 6, header, 43}, Centred);
    s1_.style({header, 1, header, 43}, Bold);
    if (block_ == 1) s1_.style({header, 2, header, 4}, Centred);
    // A block has three rows, title, headings and figures, and an empty one after it, so blocks
    // start in rows 1, 5, 9 and so on.
    if (!first) block_ += 4;

    for (const ExportDish& dish : meal.dishes) {
      SumVector dishSums{};
      const int first = row_ + 1;
      int count = 0;
      for (const ExportFood& f : dish.foods) {
        // A food without a name or an amount is not written or summed, but it still takes up a
        // row, because row_ and count advance outside this test.
        if (!f.name.isEmpty() && f.amount) {
          s1_.text(row_ + 1, 3, f.name);
          s1_.fieldText(row_ + 1, 4, valueText(*f.amount));
          s1_.fieldText(row_ + 1, 43, optionalText(f.values[Water]));
          s1_.style(row_ + 1, 4, Centred);
          s1_.style(row_ + 1, 43, Centred);
          addFood(dishSums, f);
        }
        ++row_;
        ++count;
      }
      // A dish without food rows leaves no trace on the sheet, not even its name, and uses no row.
      if (count == 0) continue;
      dishCells(dish.name, first, row_, dishSums);
      add(mealSums, dishSums);
    }

    const int total = row_ + 1;
    s1_.text(total, 2, QStringLiteral("合 计"));
    s1_.merge({total, 2, total, 4});
    s1_.style({total, 2, total, 4}, Marked | Bordered | Centred);
    for (int i = 0; i < kSumCount - 1; ++i) markedCell(total, 5 + i, mealSums[size_t(i)]);
    markedCell(total, 43, mealSums[kSumCount - 1]);
    // The day is summed from the meals passed to this method, so a meal left out of the list does
    // not count in the whole-day block.
    add(day_, mealSums);

    const MealNames& names = mealNames()[size_t(number - 1)];
    // Written last because the merge down the first column needs the total row. NotBold is there
    // because the Bold span of the header row begins in this column.
    s1_.text(header, 1, in_.tabCaption + names.label);
    s1_.merge({header, 1, total, 1});
    s1_.style(header, 1, NotBold);

    nutrientBlock(names.blockTitle, mealSums, false);
  }

  // The whole day: the sum of the meal blocks written.
  void wholeDay() {
    // The step is taken even when no meal was written. After two meals, with blocks in rows 1 and
    // 5, the day stands in row 9; without meals it stands in row 5 and shows zeros.
    block_ += 4;
    nutrientBlock(kWholeDayBlockTitle, day_, true);
  }

 private:
  // The name and the sums are written once, in the dish's first row, and merged down over its
  // foods: a dish in rows 2 to 4 has its figures in row 2 and spans of three rows. A dish of a
  // single row needs no merge.
  void dishCells(const QString& name, int first, int last, const SumVector& sums) {
    s1_.text(first, 2, name);
    const bool merged = last > first;
    if (merged) {
      s1_.merge({first, 2, last, 2});
      s1_.style({first, 2, last, 2}, DishName);
    }
    // Stops before the last sum, water, because column 43 holds the water of the single foods,
    // already written by meal().
    for (int i = 0; i < kSumCount - 1; ++i) {
      const int column = 5 + i;
      s1_.number(first, column, sums[size_t(i)]);
      s1_.style({first, column, last, column}, Centred);
      if (merged) s1_.merge({first, column, last, column});
    }
  }

  void markedCell(int row, int column, double value) {
    s1_.number(row, column, value);
    s1_.style(row, column, Centred | Marked | Bordered);
  }

  void nutrientBlock(const QString& blockTitle, const SumVector& sums, bool wholeDay) {
    const int f = block_;
    s2_.text(f, 1, blockTitle);
    s2_.style({f, 1, f, 39}, Bold);
    for (int n = 1; n <= 39; ++n) {
      s2_.text(f + 1, n, title(in_, n));
      // Column n shows sum n - 1, so the amount stands in column 1 and water in column 39.
      s2_.number(f + 2, n, sums[size_t(n - 1)]);
    }
    s2_.style({f + 1, 1, f + 2, 39}, wholeDay ? (Centred | Marked | Bordered) : Centred);
  }

  // The input and both sheets are held by reference and must outlive the writer.
  const DayLayoutInput& in_;
  DaySheet& s1_;
  DaySheet& s2_;
  int row_ = 1;
  // First row of the current block on the second sheet.
  int block_ = 1;
  // Grows with each meal() call, so wholeDay() has to come after the last of them.
  SumVector day_{};
};

struct Labelled {
  QString name;
  int n;
};

}  // namespace

std::vector<DaySheet> RecipeSheets(const DayLayoutInput& in, const std::vector<ExportMeal>& meals) {
  // Sized at once because the writer keeps references into the vector; adding a sheet later could
  // move the others and leave those references dangling.
  std::vector<DaySheet> sheets(3);
  sheets[0].name = kRecipeSheetName;
  sheets[0].kind = SheetKind::Recipes;
  sheets[1].name = kMealNutrientSheetName;
  sheets[1].kind = SheetKind::MealNutrients;
  sheets[2].name = kEvaluationSheetName;
  sheets[2].kind = SheetKind::Evaluation;
  RecipeWriter w(in, sheets[0], sheets[1]);
  bool first = true;
  for (const ExportMeal& m : meals) {
    int number = 0;
    for (int k = 0; k < 6; ++k)
      if (mealNames()[size_t(k)].meal == m.meal) number = k + 1;
    // A meal with a name outside the six is skipped without clearing first, so the next known meal
    // still starts in row 1.
    if (number == 0) continue;
    w.meal(number, first, m);
    first = false;
  }
  w.wholeDay();
  // The first section title goes to row a + 5, so an offset of -4 puts it in row 1 of its own
  // sheet.
  WriteDayEvaluation(sheets[2], -4, in);
  return sheets;
}

DaySheet IngredientListSheet(const DayLayoutInput& in, const std::vector<ExportFood>& foods,
                             const std::array<double, kCount>& totals) {
  DaySheet s;
  s.name = kEvaluationSheetName;
  s.kind = SheetKind::IngredientList;
  for (int n = 0; n < 40; ++n) s.text(1, n + 1, title(in, n));
  s.style({1, 1, 1, 40}, Bold);
  s.style({1, 2, 1, 40}, Centred);

  // l is one more than the foods written and h one more than the meal headers, so l + h + 1 is the
  // next free row. The first header lands in row 3, leaving row 2 empty, and the first food in row
  // 4.
  int l = 1;
  int h = 1;
  // Unset at first, so even a first food with an empty meal name gets a header row. Only the food
  // just before is compared, so a meal that comes back later in the list gets a second header.
  std::optional<QString> previous;
  for (const ExportFood& f : foods) {
    if (!previous || *previous != f.meal) {
      const int row = l + h + 1;
      s.text(row, 1, QStringLiteral("  ") + f.meal);
      s.style({row, 1, row, 39}, MealHeader | Bold);
      ++h;
      previous = f.meal;
    }
    const int row = l + h + 1;
    s.text(row, 1, f.name);
    s.fieldText(row, 2, optionalText(f.amount));
    for (int k = Energy; k <= SoyIsoflavones; ++k)
      s.fieldText(row, k + 2, optionalText(f.values[size_t(k)]));
    s.fieldText(row, 40, optionalText(f.values[Water]));
    ++l;
  }
  const int n = int(foods.size());
  // The row right after the last food: one meal with two foods has its header in row 3, the foods
  // in 4 and 5, and h at 2, which gives 2 + 2 + 2 = 6. The evaluation is then offset by 4 and
  // begins in row 9.
  const int total = n + h + 2;
  s.text(total, 1,
         in.summaryTab ? QStringLiteral("  平均摄入量：") : QStringLiteral("  总摄入量："));
  for (int k = Energy; k <= SoyIsoflavones; ++k)
    s.fieldText(total, k + 2, RoundedTotalText(k, totals[size_t(k)]));
  s.style({total, 1, total, 39}, ListTotal | Bold);
  WriteDayEvaluation(s, n + h, in);
  return s;
}

// All rows are counted from the offset a, with section titles at a + 5, 12, 17, 22 and 29. A
// section that is left out leaves its rows empty and does not move the later ones up.
void WriteDayEvaluation(DaySheet& s, int a, const DayLayoutInput& in) {
  const DayEvaluation& e = in.evaluation;
  // Without a panel function the figures stay empty; calling an empty std::function would throw.
  const auto panel = [&](const QString& name) { return e.panel ? e.panel(name) : QString(); };
  const auto value = [&](int row, int column, const QString& text) {
    s.fieldText(row, column, text);
    s.style(row, column, Centred);
  };
  const auto sectionTitle = [&](int row, const QString& text) {
    s.text(row, 1, text);
    s.style(row, 1, Bold);
  };
  const QString energyTitle = title(in, 2);

  // Percent of the reference intakes.
  sectionTitle(a + 5, QStringLiteral("全日主要营养素占推荐摄入量％"));
  // A group fills four columns and leaves the fifth empty as a gap.
  const std::array<int, 5> groups{1, 6, 11, 16, 21};
  for (int g : groups) {
    s.text(a + 6, g, QStringLiteral("营养素名称"));
    s.text(a + 6, g + 1, QStringLiteral("推荐摄入量"));
    s.text(a + 6, g + 2, QStringLiteral("实际摄入量"));
    s.text(a + 6, g + 3, QStringLiteral("占推荐摄入量％"));
  }
  // The outer index is the row and the inner one the column group. The number completes the three
  // panel names: 12 reads Label_RNI12, Label_2YB12 and FLabel_BFB12 for 维生素B2.
  const std::array<std::array<Labelled, 5>, 4> percentRows{{
      {{{energyTitle, 1},
        {QStringLiteral("维生素B2(mg)"), 12},
        {QStringLiteral("维生素C(mg)"), 15},
        {QStringLiteral("钠(mg)"), 22},
        {QStringLiteral("硒(μg)"), 28}}},
      {{{QStringLiteral("蛋白质(g)"), 2},
        {QStringLiteral("维生素B6(mg)"), 13},
        {QStringLiteral("钙(mg)"), 19},
        {QStringLiteral("镁(mg)"), 23},
        {QStringLiteral("铜(mg)"), 29}}},
      {{{QStringLiteral("维生素A(μg)"), 7},
        {QStringLiteral("维生素B12(μg)"), 14},
        {QStringLiteral("磷(mg)"), 20},
        {QStringLiteral("铁(mg)"), 25},
        {QStringLiteral("碘(μg)"), 26}}},
      {{{QStringLiteral("维生素B1(mg)"), 11},
        {QStringLiteral("叶酸(μg)"), 17},
        {QStringLiteral("钾(mg)"), 21},
        {QStringLiteral("锌(mg)"), 27},
        {QStringLiteral("维生素D(μg)"), 8}}},
  }};
  for (int r = 0; r < 4; ++r)
    for (int g = 0; g < 5; ++g) {
      const Labelled& item = percentRows[size_t(r)][size_t(g)];
      const int row = a + 7 + r;
      const int column = groups[size_t(g)];
      s.text(row, column, item.name);
      value(row, column + 1, panel(QStringLiteral("Label_RNI%1").arg(item.n)));
      value(row, column + 2, panel(QStringLiteral("Label_2YB%1").arg(item.n)));
      value(row, column + 3, panel(QStringLiteral("FLabel_BFB%1").arg(item.n)));
    }

  // Meal energies.
  const auto pair = [&](int row, int column, const QString& label, const QString& component) {
    s.text(row, column, label);
    value(row, column + 1, panel(component));
  };
  if (e.mealEnergyShown) {
    sectionTitle(a + 12, QStringLiteral("三餐能量比"));
    struct MealPanels {
      QString meal;
      int firstPanel;
      bool main;
      int extra;  // index into extraMealShown, -1 for a main meal
    };
    // The position sets the columns, so 午餐 uses 3 and 4, and 早加餐 uses 7 and 8. Panel numbers run
    // on from firstPanel: 午餐 reads 7, 8 and 9, while an extra meal has no recommended share and
    // reads just two.
    const std::array<MealPanels, 6> mealPanels{{
        {QStringLiteral("早餐"), 1, true, -1},
        {QStringLiteral("午餐"), 7, true, -1},
        {QStringLiteral("晚餐"), 13, true, -1},
        {QStringLiteral("早加餐"), 4, false, 0},
        {QStringLiteral("午加餐"), 10, false, 1},
        {QStringLiteral("晚加餐"), 16, false, 2},
    }};
    for (int i = 0; i < 6; ++i) {
      const MealPanels& m = mealPanels[size_t(i)];
      // main is tested first because extra is -1 for a main meal and would index outside the
      // array. A hidden extra meal leaves its two columns empty.
      if (!m.main && !e.extraMealShown[size_t(m.extra)]) continue;
      const int column = 1 + 2 * i;
      pair(a + 13, column, m.meal + QStringLiteral("能量"),
           QStringLiteral("FPanel_YNB%1").arg(m.firstPanel));
      pair(a + 14, column, m.meal + QStringLiteral("供能％"),
           QStringLiteral("FPanel_YNB%1").arg(m.firstPanel + 1));
      if (m.main)
        pair(a + 15, column, QStringLiteral("推荐比例"),
             QStringLiteral("FPanel_YNB%1").arg(m.firstPanel + 2));
    }
  }

  // Macronutrient energy.
  sectionTitle(a + 17, QStringLiteral("三大营养素供能比"));
  const std::array<QString, 3> macros{QStringLiteral("蛋白质"), QStringLiteral("脂肪"),
                                      QStringLiteral("碳水化合物")};
  const std::array<QString, 3> ranges{QStringLiteral("10～15％"), QStringLiteral("20～30％"),
                                      QStringLiteral("55～70％")};
  // The panel numbers go in threes, so 脂肪 reads FPanel_YSB4 and FPanel_YSB5. The third of each is
  // not asked for, since the recommended range comes from the fixed texts.
  for (int i = 0; i < 3; ++i) {
    const int column = 1 + 2 * i;
    pair(a + 18, column, macros[size_t(i)] + QStringLiteral("总量"),
         QStringLiteral("FPanel_YSB%1").arg(1 + 3 * i));
    pair(a + 19, column, macros[size_t(i)] + QStringLiteral("供能％"),
         QStringLiteral("FPanel_YSB%1").arg(2 + 3 * i));
    s.text(a + 20, column, QStringLiteral("推荐比例"));
    value(a + 20, column + 1, ranges[size_t(i)]);
  }

  // Food sources.
  sectionTitle(a + 22, QStringLiteral("主要营养素的食物来源"));
  // The outer index is the column group and the inner one the row, which must match the key below:
  // 钙, group 2 and row 0, takes share 6. Moving a name here without its setting would show another
  // nutrient's shares.
  const std::array<std::array<QString, 3>, 3> sourceNames{{
      {energyTitle, QStringLiteral("蛋白质(g)"), QStringLiteral("脂肪(g)")},
      {QStringLiteral("维生素A(μg)"), QStringLiteral("维生素B1(mg)"),
       QStringLiteral("维生素B2(mg)")},
      {QStringLiteral("钙(mg)"), QStringLiteral("铁(mg)"), QStringLiteral("锌(mg)")},
  }};
  for (int g = 0; g < 3; ++g) {
    const int column = 1 + 4 * g;
    s.text(a + 23, column, QStringLiteral("营养素名称"));
    s.text(a + 23, column + 1, QStringLiteral("植物性食物％"));
    s.text(a + 23, column + 2, QStringLiteral("动物性食物％"));
    for (int r = 0; r < 3; ++r) {
      const int key = 3 * g + r;
      s.text(a + 24 + r, column, sourceNames[size_t(g)][size_t(r)]);
      value(a + 24 + r, column + 1, e.plantShares[size_t(key)]);
      value(a + 24 + r, column + 2, e.animalShares[size_t(key)]);
    }
  }

  // Food groups.
  if (!e.foodGroupsShown) return;
  // This has to stay the last section, because the return above ends the whole function.
  sectionTitle(a + 29, QStringLiteral("各类食物摄入量与膳食指南建议量的比较"));
  const std::array<QString, 10> groupNames{
      QStringLiteral("谷类薯类及杂豆"), QStringLiteral("蔬菜类"),
      QStringLiteral("水果类"),         QStringLiteral("畜禽肉类"),
      QStringLiteral("鱼虾类"),         QStringLiteral("蛋类"),
      QStringLiteral("奶类"),           QStringLiteral("大豆类及坚果"),
      QStringLiteral("油脂类"),         QStringLiteral("盐类")};
  for (int g = 0; g < 4; ++g) {
    const int column = 1 + 4 * g;
    s.text(a + 30, column, QStringLiteral("食物类别"));
    s.text(a + 30, column + 1, QStringLiteral("建议平均摄入量(g)"));
    s.text(a + 30, column + 2, QStringLiteral("实际平均摄入量(g)"));
  }
  // The groups fill three rows downwards before moving four columns right. The tenth, 盐类, stands
  // alone in column 13, and its panels carry the number 10 because they count from 1.
  for (int i = 0; i < 10; ++i) {
    const int column = 1 + 4 * (i / 3);
    const int row = a + 31 + i % 3;
    s.text(row, column, groupNames[size_t(i)]);
    value(row, column + 1, panel(QStringLiteral("FPanel_BTJ%1").arg(i + 1)));
    value(row, column + 2, panel(QStringLiteral("FPanel_BTL%1").arg(i + 1)));
  }
}

// A nutrient not named here gets one decimal.
int TotalDecimals(int k) {
  switch (k) {
    case Energy:
    case Cholesterol:
    case VitaminA:
    case Calcium:
    case Magnesium: return 0;
    case VitaminE:
    case VitaminK:
    case VitaminB1:
    case VitaminB2:
    case VitaminB6:
    case VitaminB12:
    case Niacin:
    case Zinc:
    case Selenium:
    case Copper:
    case Manganese: return 2;
    default: return 1;
  }
}

QString RoundedTotalText(int k, double value) {
  const int decimals = TotalDecimals(k);
  const double scale = std::pow(10.0, decimals);
  const double scaled = value * scale;
  const double floor = std::floor(scaled);
  // A tie as the decimal text reads, not as the binary product happens to
  // fall: 0.125 * 100 is 12.5 however it is computed.
  const double tolerance = 1e-9 * std::max(1.0, std::fabs(scaled));
  // The tolerance grows with the scaled value, 0.001 at a million, as the error of the product
  // does. Negative ties work too: -2.5 has the odd floor -3 and goes up to -2.
  double rounded;
  if (std::fabs(scaled - floor - 0.5) <= tolerance)
    rounded = std::fmod(floor, 2.0) == 0 ? floor : floor + 1;
  else
    rounded = std::round(scaled);
  if (rounded == 0) rounded = 0;  // no "-0"
  return QString::number(rounded / scale, 'f', decimals);
}

}  // namespace dayexport
