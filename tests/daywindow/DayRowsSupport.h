#pragma once
// Rows typed into the day tables by the window tests: the breakfast dish
// 面条 with one food row 小麦.
#include "core/datamodule/DataModule.h"

#include <QVariant>

#include <gtest/gtest.h>

namespace daytest {

// Appends the dish, then the food row (with the amount when one is given).
inline void enterBreakfastNoodles(DataModule& dm, const QVariant& amount = QVariant()) {
  db::Table& dishes = dm.DBTable_MCY0;
  dishes.append();
  dishes.setValue(QStringLiteral("餐别"), QStringLiteral("早餐"));
  dishes.setValue(QStringLiteral("关联"), QStringLiteral("早餐面条"));
  // The name's own handler posts the new dish.
  dishes.setValue(QStringLiteral("饭菜名称"), QStringLiteral("面条"));
  if (dishes.state() != db::State::Browse) dishes.post();
  db::Table& foods = dm.DBTable_CY0;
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
  db::TableModel& grid = dm.DataSource_CY0;
  ASSERT_GE(grid.rowCount(), 1);
  ASSERT_TRUE(grid.setData(grid.index(grid.rowCount() - 1, 1), 100, Qt::EditRole));
}

}  // namespace daytest
