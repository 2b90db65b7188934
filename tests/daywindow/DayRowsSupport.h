#pragma once
// Rows typed into the day tables by the window tests: the breakfast dish
// 面条 with one food row 小麦, or any dish with its foods.
#include "core/datamodule/DataModule.h"
#include "platform/table/TableModel.h"

#include <QVariant>

#include <gtest/gtest.h>

namespace daytest {

// Appends the dish, then the food row (with the amount when one is given).
inline void enterBreakfastNoodles(DataModule& dm, const QVariant& amount = QVariant()) {
  db::Table& dishes = dm.day.dishes;
  dishes.append();
  dishes.setValue(QStringLiteral("餐别"), QStringLiteral("早餐"));
  dishes.setValue(QStringLiteral("关联"), QStringLiteral("早餐面条"));
  // The name's own handler posts the new dish.
  dishes.setValue(QStringLiteral("饭菜名称"), QStringLiteral("面条"));
  if (dishes.state() != db::State::Browse) dishes.post();
  db::Table& foods = dm.day.foods;
  foods.append();
  foods.setValue(QStringLiteral("Name"), QStringLiteral("小麦"));
  foods.setValue(QStringLiteral("餐别"), QStringLiteral("早餐"));
  foods.setValue(QStringLiteral("关联"), QStringLiteral("早餐面条"));
  if (amount.isValid()) foods.setValue(QStringLiteral("用量"), amount);
  foods.post();
}

// The breakfast noodles with 100 g of wheat, the amount typed into the food
// grid so that the row is computed.
inline void enterWheat(DataModule& dm) {
  enterBreakfastNoodles(dm);
  db::TableModel& grid = dm.day.foodsModel;
  ASSERT_GE(grid.rowCount(), 1);
  ASSERT_TRUE(grid.setData(grid.index(grid.rowCount() - 1, 1), 100, Qt::EditRole));
}

// A dish row of the meal, posted by its name's own handler where it runs.
inline void appendDish(DataModule& dm, const QString& meal, const QString& dishName) {
  db::Table& dishes = dm.day.dishes;
  dishes.append();
  dishes.setValue(QStringLiteral("餐别"), meal);
  dishes.setValue(QStringLiteral("关联"), meal + dishName);
  dishes.setValue(QStringLiteral("饭菜名称"), dishName);
  if (dishes.state() != db::State::Browse) dishes.post();
}

// A food row of the dish, named only.
inline void appendFood(DataModule& dm, const QString& meal, const QString& dishName,
                       const QString& food) {
  db::Table& foods = dm.day.foods;
  foods.append();
  foods.setValue(QStringLiteral("Name"), food);
  foods.setValue(QStringLiteral("餐别"), meal);
  foods.setValue(QStringLiteral("关联"), meal + dishName);
  foods.post();
}

// The amount typed into the food grid on the last row of the food that has
// none yet, so that the row is calculated.
inline void typeAmount(DataModule& dm, const QString& food, double amount) {
  db::TableModel& grid = dm.day.foodsModel;
  int row = grid.rowCount() - 1;
  while (row >= 0 && (grid.index(row, 0).data().toString() != food ||
                      !grid.index(row, 1).data().toString().isEmpty()))
    --row;
  ASSERT_GE(row, 0) << food.toStdString();
  ASSERT_TRUE(grid.setData(grid.index(row, 1), amount, Qt::EditRole));
}

// A dish and one food of it with its amount, typed into the current tab.
inline void enterDish(DataModule& dm, const QString& meal, const QString& dishName,
                      const QString& food, double amount) {
  appendDish(dm, meal, dishName);
  appendFood(dm, meal, dishName, food);
  typeAmount(dm, food, amount);
}

}  // namespace daytest
