/*
 * Sums day food rows into ten food groups and lays them out as texts and bars. groupAmount is the
 * common step: it finds the group by category, converts the amount to grams and turns milk powder
 * and soy products into their reference food. sumFoodGroups and addFoodGroupAmounts add its
 * results up, calcFoodGroups divides them per diner or per day, and pagodaOf builds the page.
 */
#include "core/evaluation/FoodGroups.h"

#include "core/calc/CalcRounding.h"
#include "core/intake/Person.h"

#include <algorithm>

namespace evaluation {

namespace {

struct Group {
  const char* name;
  const char* guide;
  const char* barLabel;
  Rgb colour;
  // The middle of the guide range at the scale of the drawn bar. Groups 1 to 3 are halved, so
  // 250～400 gives 325 / 2, rounded to 163, while 40～50 gives 45.
  double guideBar;
};

// The order fixes the group numbers: entry i is group i + 1, which the numbers in foodGroupOf and
// the half scale in pagodaOf rely on.
const Group kGroups[kFoodGroupCount] = {
    {"谷类薯类及杂豆", "250～400", "谷薯类/2\n(250-400克)", {0, 255, 0}, 163},
    {"蔬菜类", "300～500", "蔬菜类/2\n(300-500克)", {0, 255, 0}, 200},
    {"水果类", "200～350", "水果类/2\n(200-350克)", {0, 255, 0}, 138},
    {"畜禽肉类", "40～75", "畜禽肉类\n(40-75克)", {255, 128, 192}, 58},
    {"水产类", "40～75", "水产类\n(40-75克)", {255, 128, 0}, 58},
    {"蛋类", "40～50", "蛋类\n(40-50克)", {255, 128, 0}, 45},
    {"奶类及奶制品", "300", "奶类\n(300克)", {255, 128, 0}, 300},
    {"大豆类及坚果", "25～35", "大豆及坚果\n(25-35克)", {135, 188, 241}, 30},
    {"油脂类", "25～30", "油脂类\n(25-30克)", {135, 188, 241}, 28},
    {"盐类", "＜6", "盐类\n(＜6克)", {135, 188, 241}, 6},
};
constexpr Rgb kGuideColour{241, 175, 109};

// Grams of the milk reference per gram of powder: 28 g of powder count as about 100 g.
constexpr double kMilkPowderFactor = 3.5714;

const QString kMilkPowder = QStringLiteral("奶粉");
const QString kSoy = QStringLiteral("大豆类");

bool validGroup(int g) { return g >= 1 && g <= kFoodGroupCount; }

}  // namespace

QString foodGroupName(int g) { return validGroup(g) ? QString::fromUtf8(kGroups[g - 1].name) : QString(); }
QString foodGroupGuide(int g) { return validGroup(g) ? QString::fromUtf8(kGroups[g - 1].guide) : QString(); }

int foodGroupOf(const QString& c) {
  static const std::pair<const char*, int> kCategories[] = {
      {"谷类", 1},     {"薯类", 1},   {"杂豆类", 1}, {"蔬菜类", 2}, {"水果类", 3},
      {"畜禽肉类", 4}, {"鱼虾类", 5}, {"蛋类", 6},   {"奶类", 7},   {"奶粉", 7},
      {"大豆类", 8},   {"坚果类", 8}, {"油脂类", 9}, {"盐类", 10},
  };
  // The whole text must match, which is why a category with a leading "_" falls through to 0.
  for (const auto& [name, g] : kCategories)
    if (c == QString::fromUtf8(name)) return g;
  return 0;
}

// The factor is multiplied by the product's weight: 280 g of 豆浆 count as 20 g of soybeans, 100 g
// of 腐竹 as 127.39 g. Some rules match part of the name and others the whole of it, so check a new
// rule against those above it.
double soyFactor(const QString& name) {
  if (name.contains(QStringLiteral("豆浆"))) return 1.0 / 14;
  if (name == QStringLiteral("豆腐（均值）")) return 0.231;
  if (name == QStringLiteral("豆腐[南豆腐]")) return 0.1629;
  if (name == QStringLiteral("豆腐[北豆腐]")) return 0.3484;
  if (name.contains(QStringLiteral("豆腐干"))) return 0.463;
  if (name == QStringLiteral("腐竹")) return 1.2739;
  if (name.contains(QStringLiteral("豆腐脑"))) return 0.069;
  return 1;
}

double groupAmount(const calc::DayFoodRow& row, double weightFactor, int* group) {
  // A missing amount forces group 0, and the return below then keeps the empty optional from being
  // dereferenced.
  const int g = row.amount && !row.category.isEmpty() ? foodGroupOf(row.category) : 0;
  if (group) *group = g;
  if (g == 0) return 0;
  double grams = *row.amount * weightFactor;
  if (row.category == kMilkPowder) grams *= kMilkPowderFactor;
  // A soy product counts once, as the soybeans it was made from.
  else if (row.category == kSoy) grams *= soyFactor(row.name);
  return grams;
}

void sumFoodGroups(const std::vector<calc::DayFoodRow>& rows, double weightFactor, FoodGroups& into) {
  for (const calc::DayFoodRow& r : rows) {
    int g = 0;
    const double grams = groupAmount(r, weightFactor, &g);
    if (g) into[g - 1] += grams;
  }
}

// The result tells whether the row was complete, not whether it was counted: a row with an amount
// and an unlisted category returns true and adds nothing.
bool addFoodGroupAmounts(const calc::DayFoodRow& row, FoodGroups& into) {
  if (!row.amount || row.category.isEmpty()) return false;
  int g = 0;
  const double grams = groupAmount(row, 1, &g);
  if (g) into[g - 1] += grams;
  return true;
}

double weightUnitFactor(const QString& unitName, bool* missing) {
  // An empty unit is flagged but still gets factor 1, so calcFoodGroups goes on and returns
  // amounts along with the message.
  if (missing) *missing = unitName.isEmpty();
  if (unitName == QStringLiteral("斤")) return 500;
  if (unitName == QStringLiteral("两")) return 50;
  if (unitName == QStringLiteral("kg")) return 1000;
  return 1;
}

FoodGroups calcFoodGroups(const std::vector<calc::DayFoodRow>& rows, const FoodGroupInput& in,
                          QString* message) {
  FoodGroups groups{};
  bool missing = false;
  const double factor = weightUnitFactor(in.weightUnit, &missing);
  if (missing && message) *message = kWeightUnitMissingMessage;
  sumFoodGroups(rows, factor, groups);
  // The summary is divided by at least one day. On a day tab, a diner count of zero or less skips
  // the division and leaves the plain sums. For example, 2 斤 of grain are 1000 g, which for 4
  // diners is 250 g each.
  const int divisor = in.summaryTab ? std::max(1, in.days) : in.diners;
  if (divisor > 0)
    for (double& g : groups) g /= divisor;
  return groups;
}

bool pagodaOffered(double ageBand) { return ageBand > 17; }

PagodaPage pagodaOf(const FoodGroups& amounts) {
  PagodaPage page;
  page.amounts = amounts;
  for (int i = 0; i < kFoodGroupCount; ++i) {
    // The text shows the full amount and only the bar is halved: 320 g of vegetables read 320
    // beside a bar of 160, compared with a guide bar of 200.
    page.amountTexts[i] = intake::formatValue(calc::roundDecimals(10, amounts[i]));
    // The three large groups are drawn at half scale to fit the others.
    const double shown = i < 3 ? amounts[i] / 2 : amounts[i];
    page.actualBars.push_back({QString::fromUtf8(kGroups[i].barLabel), calc::roundDecimals(1, shown),
                               kGroups[i].colour});
    // Both bar lists get one entry per group in the same order; the guide bar has no label because
    // the actual bar at that index carries it.
    page.guideBars.push_back({QString(), kGroups[i].guideBar, kGuideColour});
  }
  return page;
}

PagodaPage computePagoda(const std::vector<calc::DayFoodRow>& rows, const FoodGroupInput& in) {
  QString message;
  PagodaPage page = pagodaOf(calcFoodGroups(rows, in, &message));
  page.message = message;
  return page;
}

}  // namespace evaluation
