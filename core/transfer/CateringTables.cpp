/*
 * Holds the fixed facts about the catering tables: file names, field lists, the nutrient columns
 * with their way of summing, and the word lists that classify dishes and foods. The transfer uses
 * the meal order as an index into its tables and walks the nutrient columns for its totals, its
 * recipes and its field checks. The lists behind references are static and built on first use, so
 * pointers and references into them stay valid.
 */
#include "core/transfer/CateringTables.h"

#include "core/tables/Nutrients.h"

#include <QSet>

namespace zelk::transfer {

using db::flt;
using db::integer;
using db::str;

// The position counts: the transfer uses 0, 1 and 2 from here to pick the recipe and item table of
// a meal.
const std::array<MealTargets, 3>& MealTargetFiles() {
  static const std::array<MealTargets, 3> kMeals = {{
      {QStringLiteral("早餐"), QStringLiteral("Food_Mbf.DAT"), QStringLiteral("Food_Sbf.DAT")},
      {QStringLiteral("午餐"), QStringLiteral("Food_Mlc.DAT"), QStringLiteral("Food_Slc.DAT")},
      {QStringLiteral("晚餐"), QStringLiteral("Food_Msp.DAT"), QStringLiteral("Food_Ssp.DAT")},
  }};
  return kMeals;
}

// Compares the whole name. The pointer leads into the static array, so the caller can get the
// meal's index by subtracting the start of the array.
const MealTargets* TargetsOfMeal(const QString& meal) {
  for (const MealTargets& m : MealTargetFiles())
    if (m.meal == meal) return &m;
  return nullptr;
}

// Gives the three recipe files, the three item files and then the menu index. The food name file
// stays out because its rows are looked up during a transfer.
QStringList EmptiedTargetFiles() {
  QStringList files;
  for (const MealTargets& m : MealTargetFiles()) files << m.recipeFile;
  for (const MealTargets& m : MealTargetFiles()) files << m.itemFile;
  files << kMenuIndexFile;
  return files;
}

// Appends to the fresh list that the call returns, so the list of seven is not changed for other
// callers.
QStringList TargetFiles() { return EmptiedTargetFiles() << kFoodNameFile; }

namespace fields {
// The number is not padded: staple(1) gives 主食1 and sideDish(12) gives 副食12.
QString staple(int n) { return QStringLiteral("主食") + QString::number(n); }
QString sideDish(int n) { return QStringLiteral("副食") + QString::number(n); }
}  // namespace fields

const std::array<NutrientColumn, 22>& NutrientColumns() {
  using namespace nutrients;
  using S = RecipeSum;
  // The order is the column order in both tables that carry these fields. It does not have to
  // follow the nutrient index, which is why each row names its nutrient explicitly.
  static const std::array<NutrientColumn, 22> kColumns = {{
      {QStringLiteral("能量"), Energy, S::WholePerFood},
      {QStringLiteral("蛋白质"), Protein, S::OneDecimal},
      {QStringLiteral("脂肪"), Fat, S::OneDecimal},
      {QStringLiteral("碳水化合物"), Carbohydrate, S::OneDecimal},
      {QStringLiteral("膳食纤维"), DietaryFibre, S::OneDecimal},
      {QStringLiteral("胆固醇"), Cholesterol, S::Plain},
      {QStringLiteral("维生素A"), VitaminA, S::Plain},
      {QStringLiteral("硫胺素"), VitaminB1, S::TwoDecimals},
      {QStringLiteral("核黄素"), VitaminB2, S::TwoDecimals},
      {QStringLiteral("尼克酸"), Niacin, S::OneDecimal},
      {QStringLiteral("维生素C"), VitaminC, S::OneDecimal},
      {QStringLiteral("维生素E"), VitaminE, S::TwoDecimals},
      {QStringLiteral("钙"), Calcium, S::Plain},
      {QStringLiteral("磷"), Phosphorus, S::Plain},
      {QStringLiteral("钾"), Potassium, S::Plain},
      {QStringLiteral("钠"), Sodium, S::OneDecimal},
      {QStringLiteral("镁"), Magnesium, S::WholePerFood},
      {QStringLiteral("铁"), Iron, S::OneDecimal},
      {QStringLiteral("锌"), Zinc, S::OneDecimal},
      {QStringLiteral("硒"), Selenium, S::OneDecimal},
      {QStringLiteral("铜"), Copper, S::OneDecimal},
      {QStringLiteral("锰"), Manganese, S::OneDecimal},
  }};
  return kColumns;
}

namespace {

void appendNutrients(db::FieldDefs& f) {
  // Energy is the one integer column among the 22, so a value written to it has to be whole and
  // within int range.
  for (const NutrientColumn& c : NutrientColumns())
    f.push_back(c.field == fields::kEnergy ? integer(c.field) : flt(c.field));
}

}  // namespace

db::FieldDefs RecipeFields() {
  db::FieldDefs f{str(fields::kRecipeCode, 20), str(fields::kRecipeName, 20),
                  str(QStringLiteral("季节"), 5)};
  appendNutrients(f);
  f.push_back(str(fields::kLink, 30));
  f.push_back(str(QStringLiteral("BJs"), 2));
  return f;
}

// The link is wider here than in the recipe table, 50 against 30 bytes. The same key goes into
// both, so the recipe's 30 is the limit: a day name of 20 bytes leaves 10, or five Chinese
// characters, for the dish.
db::FieldDefs RecipeItemFields() {
  return {str(fields::kLink, 50), str(fields::kIngredientName, 40), flt(fields::kAmount),
          str(fields::kUnit, 8), str(fields::kIngredientShort, 30)};
}

db::FieldDefs MenuIndexFields() {
  db::FieldDefs f{str(fields::kDayCode, 20), str(QStringLiteral("季节"), 4),
                  str(QStringLiteral("餐型"), 6)};
  // Five staple columns exist; the transfer fills the first.
  for (int n = 1; n <= 5; ++n) f.push_back(str(fields::staple(n), 10));
  for (int n = 1; n <= kSideDishCount; ++n) f.push_back(str(fields::sideDish(n), 10));
  appendNutrients(f);
  f.push_back(str(QStringLiteral("性别"), 3));
  f.push_back(str(QStringLiteral("年龄段"), 10));
  for (const char* grade : {"热量等级", "蛋白质等级", "脂肪等级"})
    f.push_back(integer(QString::fromUtf8(grade)));
  return f;
}

db::FieldDefs FoodNameFields() {
  return {str(QStringLiteral("编号"), 8),  str(fields::kFoodName, 30),
          str(fields::kShortName, 20),     str(QStringLiteral("NameBIG5"), 20),
          str(QStringLiteral("性味"), 30), str(QStringLiteral("禁忌"), 30),
          str(fields::kGroup, 10),         str(fields::kMark, 3)};
}

// Matches whole names, never parts: 牛肉面 gives 面条, while a noodle dish not in the list gives an
// empty string. No name is in two of the lists, so the order of the tests does not matter.
QString MatchStapleName(const QString& dishName) {
  static const QSet<QString> kUsual = {
      QStringLiteral("米饭"),       QStringLiteral("大米饭"), QStringLiteral("二米饭"),
      QStringLiteral("豆饭"),       QStringLiteral("红豆饭"), QStringLiteral("红小豆饭"),
      QStringLiteral("馒头"),       QStringLiteral("花卷"),   QStringLiteral("窝头"),
      QStringLiteral("金银卷"),     QStringLiteral("发糕"),   QStringLiteral("丝糕"),
      QStringLiteral("黄玉面发糕"), QStringLiteral("发面饼"), QStringLiteral("麻酱花卷"),
      QStringLiteral("烙饼"),       QStringLiteral("烧饼"),   QStringLiteral("面包"),
      QStringLiteral("果酱面包")};
  static const QSet<QString> kDumplings = {QStringLiteral("水饺"), QStringLiteral("饺子")};
  static const QSet<QString> kNoodles = {QStringLiteral("面条"), QStringLiteral("打卤面"),
                                         QStringLiteral("牛肉面"), QStringLiteral("鸡丝面"),
                                         QStringLiteral("炸酱面")};
  if (kUsual.contains(dishName)) return kDefaultStaple;
  if (kDumplings.contains(dishName)) return QStringLiteral("饺子");
  if (kNoodles.contains(dishName)) return QStringLiteral("面条");
  // These two names are their own class.
  if (dishName == QStringLiteral("馅饼") || dishName == QStringLiteral("包子")) return dishName;
  return {};
}

// Takes the value of 类别3, compared whole. 豆类 and 大豆类 are separate entries for that reason.
bool IsSideDishGroup(const QString& group) {
  static const QSet<QString> kGroups = {QStringLiteral("薯类"),     QStringLiteral("大豆类"),
                                        QStringLiteral("豆类"),     QStringLiteral("蔬菜类"),
                                        QStringLiteral("畜禽肉类"), QStringLiteral("鱼虾类"),
                                        QStringLiteral("奶类"),     QStringLiteral("蛋类")};
  return kGroups.contains(group);
}

}  // namespace zelk::transfer
