// The rows of the day tables shown for a meal, a category and a work mode,
// on the data module's test day without widgets: breakfast 米饭 (大米) and
// 炒蛋 (鸡蛋, 花生油), lunch 白菜汤 (白菜).
#include "core/meals/DayView.h"

#include "tests/core/DataModuleFixture.h"

namespace {

using namespace dmtest;

const QString kName = QStringLiteral("Name");

// dishes() and foods() return the rows the filtered tables show at that moment; allDishes() and
// allFoods() are the unfiltered test day in file order.
class DayViewTest : public DataModuleTest {
 protected:
  QStringList dishes() { return column(dm->day.dishes, kDishName); }
  QStringList foods() { return column(dm->day.foods, kName); }
  QStringList allDishes() { return {QStringLiteral("米饭"), QStringLiteral("炒蛋"), QStringLiteral("白菜汤")}; }
  QStringList allFoods() {
    return {QStringLiteral("大米"), QStringLiteral("鸡蛋"), QStringLiteral("花生油"), QStringLiteral("白菜")};
  }
};

TEST_F(DayViewTest, MealDishesAreThoseOfTheMeal) {
  ASSERT_TRUE(zelk::meals::ShowMealDishes(dm->day, kBreakfast).ok());
  EXPECT_EQ(dishes(), (QStringList{QStringLiteral("米饭"), QStringLiteral("炒蛋")}));
  ASSERT_TRUE(zelk::meals::ShowMealDishes(dm->day, kLunch).ok());
  EXPECT_EQ(dishes(), QStringList{QStringLiteral("白菜汤")});
  ASSERT_TRUE(zelk::meals::ShowMealDishes(dm->day, kSupper).ok());
  EXPECT_TRUE(dishes().isEmpty());
}

TEST_F(DayViewTest, CategoryFoodsAreThoseOfTheCategory) {
  db::Table& t = dm->day.foods;
  // Record 4 is 白菜, the last food of the day. It alone moves to 蔬菜; the other three stay in 谷类.
  t.setRecNo(4);
  t.edit();
  t.setValue(QStringLiteral("类别"), QStringLiteral("蔬菜"));
  t.post();
  ASSERT_TRUE(zelk::meals::ShowCategoryFoods(dm->day, QStringLiteral("蔬菜")).ok());
  EXPECT_EQ(foods(), QStringList{QStringLiteral("白菜")});
  ASSERT_TRUE(zelk::meals::ShowCategoryFoods(dm->day, QStringLiteral("谷类")).ok());
  EXPECT_EQ(foods(), (QStringList{QStringLiteral("大米"), QStringLiteral("鸡蛋"), QStringLiteral("花生油")}));
  // A category typed with a quote is a value like any other.
  ASSERT_TRUE(zelk::meals::ShowCategoryFoods(dm->day, QStringLiteral("谷类' OR '1'='1")).ok());
  // The quoted text matches no category. Were it spliced into a filter expression, its OR part
  // would be true for each row and all four foods would show.
  EXPECT_TRUE(foods().isEmpty());
  EXPECT_EQ(dishes(), allDishes());
}

TEST_F(DayViewTest, RecipeViewShowsTheMealsDishesWithTheFoodsOfTheCurrentDish) {
  struct Case {
    QString view;
    bool summary;
    QString pressed;
    QStringList dishes;
    QStringList foods;
  };
  // pressed is the meal the call returns. It equals the view, except that a summary of breakfast
  // returns the whole day. For a single meal the foods are those of its first dish, so breakfast
  // shows 大米 and not the foods of 炒蛋.
  const Case cases[] = {
      {kBreakfast, false, kBreakfast, {QStringLiteral("米饭"), QStringLiteral("炒蛋")}, {QStringLiteral("大米")}},
      {kLunch, false, kLunch, {QStringLiteral("白菜汤")}, {QStringLiteral("白菜")}},
      {kWholeDay, false, kWholeDay, allDishes(), allFoods()},
      {kBreakfast, true, kWholeDay, allDishes(), allFoods()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.view.toStdString() + (c.summary ? " summary" : ""));
    // Supper has no dishes, so each case starts from an empty view and cannot pass on rows left by
    // the case before.
    ASSERT_TRUE(zelk::meals::ShowMealDishes(dm->day, kSupper).ok());
    EXPECT_EQ(zelk::meals::ShowRecipeView(dm->day, c.view, c.summary).value(), c.pressed);
    EXPECT_EQ(dishes(), c.dishes);
    EXPECT_EQ(foods(), c.foods);
    EXPECT_EQ(dm->flags.refresh, 0);
  }
}

TEST_F(DayViewTest, IngredientListViewShowsTheMealsFoodsOrTheWholeDay) {
  struct Case {
    QString view;
    QString pressed;
    bool wholeDay;
    QStringList foods;
  };
  // The whole day shows when either the view or the pressed meal is the whole day, and also when
  // the view is empty.
  const Case cases[] = {
      {kLunch, kLunch, false, {QStringLiteral("白菜")}},
      {kBreakfast, kBreakfast, false, {QStringLiteral("大米"), QStringLiteral("鸡蛋"), QStringLiteral("花生油")}},
      {kLunch, kWholeDay, true, allFoods()},
      {kWholeDay, kBreakfast, true, allFoods()},
      {QString(), kBreakfast, true, allFoods()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.view.toStdString() + "/" + c.pressed.toStdString());
    // Starting from the empty supper makes the call itself responsible for the foods seen below.
    zelk::FilterFoodsByMeal(dm->day, kSupper);
    EXPECT_EQ(zelk::meals::ShowIngredientListView(dm->day, c.view, c.pressed).value(), c.wholeDay);
    EXPECT_EQ(foods(), c.foods);
  }
}

}  // namespace
