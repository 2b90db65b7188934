#pragma once
// The day's amounts per food group of the dietary-guideline pagoda (ten
// groups, with milk powder and soy products converted into their group's
// reference food) beside the guide amounts, as numbers and chart bars. Pure
// functions over day food rows.
#include "core/calc/DayTotals.h"
#include "core/evaluation/ChartBars.h"

#include <QString>
#include <array>
#include <vector>

namespace evaluation {

constexpr int kFoodGroupCount = 10;
using FoodGroups = std::array<double, kFoodGroupCount>;  // group g at index g − 1

inline const QString kPagodaRefusedMessage =
    QStringLiteral("此膳食宝塔所建议的各类食物摄入量\n不适用于18岁以下人群。");
inline const QString kWeightUnitMissingMessage =
    QStringLiteral("汇总计算出现异常\n原因：重量单位取值为空，请逐日检查计算设置。");
inline const QString kGroupRowIncompleteMessage =
    QStringLiteral("数据异常：\n某个食物的用量或类别为空，该食物未被汇总。");

// "谷类薯类及杂豆" .. "盐类" and "250～400" .. "＜6" of group 1..10.
QString foodGroupName(int g);
QString foodGroupGuide(int g);

// The group 1..10 of a day row's 类别 ("奶粉" belongs to the milk group),
// 0 for none. A "_" category (a row out of the totals) belongs to none.
int foodGroupOf(const QString& category);
// The factor that turns a soy product into soybeans by its name (the first
// rule that fits), 1 for any other name.
double soyFactor(const QString& name);
// The amount a row adds to its group, in grams, and the group (0: none).
// Rows without amount or category add nothing.
double groupAmount(const calc::DayFoodRow& row, double weightFactor, int* group);

// Adds every row of a day (or summary) food table.
void sumFoodGroups(const std::vector<calc::DayFoodRow>& rows, double weightFactor, FoodGroups& into);
// The weekly summary's step for one row (amounts are in grams there); false,
// with nothing added, when its amount or category is missing.
bool addFoodGroupAmounts(const calc::DayFoodRow& row, FoodGroups& into);

// Grams per unit of the workspace weight unit: "斤" 500, "两" 50, "kg" 1000,
// anything else 1; `missing` tells that the unit text was empty.
double weightUnitFactor(const QString& unitName, bool* missing = nullptr);

struct FoodGroupInput {
  QString weightUnit;  // [重量单位] Name of the workspace
  int diners = 1;      // [就餐人数] Int of the workspace
  bool summaryTab = false;
  int days = 1;        // summary divisor
};
// Per diner on a day tab, per day on the summary tab. `message` receives
// kWeightUnitMissingMessage when the weight unit is empty.
FoodGroups calcFoodGroups(const std::vector<calc::DayFoodRow>& rows, const FoodGroupInput& in,
                          QString* message = nullptr);

// Only adults get the pagoda; the infant band 0.5 is a child's, the unset
// band 111 an adult's.
bool pagodaOffered(double ageBand);

struct PagodaPage {
  FoodGroups amounts{};
  std::array<QString, kFoodGroupCount> amountTexts;  // one decimal
  std::vector<ChartBar> actualBars;                  // groups 1 to 3 at half scale
  std::vector<ChartBar> guideBars;
  QString message;  // the weight-unit message, when it applies
};
PagodaPage computePagoda(const std::vector<calc::DayFoodRow>& rows, const FoodGroupInput& in);
// The page for ten amounts already summed (the weekly summary).
PagodaPage pagodaOf(const FoodGroups& amounts);

}  // namespace evaluation
