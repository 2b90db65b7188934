#include "platform/table/TableModel.h"

#include "tests/platform/TestTableSupport.h"
#include "tests/support/TempAppDir.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>
#include <QTableView>
#include <gtest/gtest.h>

using namespace db;
using tabletest::appendRow;

namespace {

class TableModelTest : public ::testing::Test {
 protected:
  TempAppDir dir;
  Table foods{QStringLiteral("DBTable_CY0")};

  void SetUp() override {
    foods.bind(dir.path(), QStringLiteral("Zelk0_s"));
    foods.createTable(tabletest::dayFoodLayout());
    foods.open();
    appendRow(foods, {"Name", "用量", "y02", "关联"}, {QStringLiteral("粳米"), 100.0, 346.0, QStringLiteral("午餐米饭")});
    appendRow(foods, {"Name", "关联"}, {QStringLiteral("小白菜"), QStringLiteral("午餐青菜")});
    appendRow(foods, {"Name", "用量", "关联"}, {QStringLiteral("油"), 0.5, QStringLiteral("午餐青菜")});
  }
};

TEST_F(TableModelTest, ShowsTheViewThroughColumns) {
  TableModel model(foods);
  QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Warning);
  EXPECT_EQ(model.columnCount(), int(tabletest::dayFoodLayout().size()));  // every field by default
  model.setColumns({{QStringLiteral("Name"), QStringLiteral("食物名称")},
                    {QStringLiteral("用量"), QStringLiteral("用量(g)")},
                    {QStringLiteral("y02"), QString()}});
  EXPECT_EQ(model.rowCount(), 3);
  EXPECT_EQ(model.columnCount(), 3);
  EXPECT_EQ(model.headerData(0, Qt::Horizontal).toString(), QStringLiteral("食物名称"));
  EXPECT_EQ(model.headerData(2, Qt::Horizontal).toString(), QStringLiteral("y02"));
  model.setColumnTitle(QStringLiteral("Y02"), QStringLiteral("能量(Kcal)"));
  EXPECT_EQ(model.headerData(2, Qt::Horizontal).toString(), QStringLiteral("能量(Kcal)"));
  EXPECT_EQ(model.data(model.index(0, 0)).toString(), QStringLiteral("粳米"));
  EXPECT_EQ(model.data(model.index(0, 1)).toString(), QStringLiteral("100"));
  EXPECT_EQ(model.data(model.index(2, 1)).toString(), QStringLiteral("0.5"));
  EXPECT_EQ(model.data(model.index(1, 1)).toString(), QString());  // empty, not 0
  EXPECT_EQ(model.data(model.index(0, 2)).toString(), QStringLiteral("346"));
  // A name carries its whole text as the hint of its cell; numbers do not.
  EXPECT_EQ(model.data(model.index(0, 0), Qt::ToolTipRole).toString(), QStringLiteral("粳米"));
  EXPECT_FALSE(model.data(model.index(0, 1), Qt::ToolTipRole).isValid());

  foods.applyFilter(Filter::equals(QStringLiteral("关联"), QStringLiteral("午餐青菜")));
  EXPECT_EQ(model.rowCount(), 2);
  EXPECT_EQ(model.data(model.index(0, 0)).toString(), QStringLiteral("小白菜"));
  model.setFormatter([](const QString& field, const QVariant& v) {
    return field == QStringLiteral("用量") && v.isValid() ? QStringLiteral("%1 g").arg(v.toDouble()) : TableModel::defaultText(v);
  });
  EXPECT_EQ(model.data(model.index(1, 1)).toString(), QStringLiteral("0.5 g"));
}

TEST_F(TableModelTest, EditingACellMovesEditsAndPostsThroughTheChangeHandler) {
  TableModel model(foods);
  model.setColumns({{QStringLiteral("Name"), QString()}, {QStringLiteral("用量"), QString()}});
  QSignalSpy moved(&model, &TableModel::currentRowChanged);
  QSignalSpy failed(&model, &TableModel::editFailed);
  int changes = 0;
  foods.setFieldChangeHandler(QStringLiteral("用量"), [&](Field) {
    ++changes;
  });
  foods.first();
  ASSERT_TRUE(model.setData(model.index(2, 1), QStringLiteral("12.5")));
  EXPECT_EQ(changes, 1);
  EXPECT_EQ(foods.state(), State::Browse);
  EXPECT_EQ(foods.recNo(), 3);
  EXPECT_FALSE(moved.isEmpty());
  EXPECT_EQ(moved.last().at(0).toInt(), 2);
  EXPECT_EQ(model.data(model.index(2, 1)).toString(), QStringLiteral("12.5"));
  EXPECT_FALSE(model.setData(model.index(0, 1), QStringLiteral("abc")));  // not a number
  EXPECT_EQ(failed.size(), 1);
  foods.cancel();
  ASSERT_TRUE(model.setData(model.index(0, 1), QString()));  // clearing stores empty
  EXPECT_TRUE(foods.field("用量").isNull());
  // An editor closed without a change neither edits nor moves the cursor.
  foods.setRecNo(2);
  changes = 0;
  EXPECT_TRUE(model.setData(model.index(2, 1), QStringLiteral("12.5")));
  EXPECT_TRUE(model.setData(model.index(1, 1), QString()));  // empty stays empty
  EXPECT_EQ(changes, 0);
  EXPECT_EQ(foods.recNo(), 2);
  EXPECT_EQ(foods.state(), State::Browse);
  model.setReadOnly(true);
  EXPECT_FALSE(model.flags(model.index(0, 0)) & Qt::ItemIsEditable);
  EXPECT_FALSE(model.setData(model.index(0, 0), QStringLiteral("x")));
}

TEST_F(TableModelTest, ARowAppendedByTheChangeHandlerStaysUnwritten) {
  TableModel model(foods);
  model.setColumns({{QStringLiteral("Name"), QString()}, {QStringLiteral("用量"), QString()}});
  // As the amount of the last row is entered, the day moves on to a new
  // empty row; that row must not be written by the grid's edit.
  foods.setFieldChangeHandler(QStringLiteral("用量"), [&](Field) {
    foods.post();
    foods.append();
  });
  ASSERT_TRUE(model.setData(model.index(2, 1), QStringLiteral("7")));
  EXPECT_EQ(foods.state(), State::Insert);
  foods.cancel();
  EXPECT_EQ(foods.recordCount(), 3);
  foods.setRecNo(3);
  EXPECT_DOUBLE_EQ(foods.field("用量").asFloat(), 7.0);
}

TEST_F(TableModelTest, RefreshesOnceWhenNotificationsResume) {
  TableModel model(foods);
  QSignalSpy resets(&model, &QAbstractItemModel::modelReset);
  QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
  foods.disableControls();
  for (int i = 0; i < 20; ++i) appendRow(foods, {"Name"}, {QStringLiteral("食物%1").arg(i)});
  for (foods.first(); !foods.eof(); foods.next()) {
    foods.edit();
    foods.setValue(QStringLiteral("用量"), 1);
    foods.post();
  }
  EXPECT_EQ(resets.size(), 0);
  EXPECT_EQ(changed.size(), 0);
  foods.enableControls();
  EXPECT_EQ(resets.size(), 1);
  EXPECT_EQ(model.rowCount(), 23);

  // A new row shows below the view while it is entered.
  foods.append();
  EXPECT_EQ(model.rowCount(), 24);
  ASSERT_TRUE(model.setData(model.index(23, 1), QStringLiteral("盐")));
  EXPECT_EQ(foods.state(), State::Browse);
  EXPECT_EQ(model.rowCount(), 24);
  EXPECT_EQ(model.data(model.index(23, 1)).toString(), QStringLiteral("盐"));

  QTableView view;
  view.setModel(&model);
  view.resize(400, 300);
  view.show();
  QObject::connect(&model, &TableModel::currentRowChanged, &view,
                   [&](int row) { view.selectRow(row); });
  foods.setRecNo(4);
  EXPECT_EQ(view.currentIndex().row(), 3);
}

}  // namespace
