#include "libraries/FoodEditorWindow.h"

#include "core/calc/FoodCalc.h"
#include "core/ciphers/ScrambledNames.h"
#include "core/context/AppContext.h"
#include "core/datamodule/DataModule.h"
#include "core/foodentry/NameLists.h"
#include "core/foods/UserFoodLibrary.h"
#include "core/tables/Nutrients.h"
#include "platform/dialogs/ScriptedDialogs.h"
#include "platform/ini/IniFile.h"
#include "platform/os/WinPath.h"
#include "tests/support/BuiltInAppFolder.h"
#include "tests/support/TempAppDir.h"

#include <QAction>
#include <QCheckBox>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTest>
#include <QTreeWidget>
#include <gtest/gtest.h>

#include <memory>

using zelk::FoodEditorModel;

namespace {

const QString kName = QStringLiteral("食物名称");
const QString kDefaultLibrary = QStringLiteral("UserFile/用户食物成分库.Cfk");

QString optionsValue(const TempAppDir& app, const QString& section, const QString& key) {
  return ini::readString(app.file(QStringLiteral("Options.ini")), section, key,
                         QStringLiteral("<none>"));
}

class FoodEditorTest : public ::testing::Test {
 protected:
  TempAppDir app;
  ui::ScriptedDialogsScope dialogs;
  zelk::AppContext ctx;
  std::unique_ptr<DataModule> dm;
  std::unique_ptr<FoodEditorWindow> window;
  int builtIn = 0;

  void SetUp() override {
    ASSERT_TRUE(testsupport::LayOutBuiltInAppFolder(app.path()));
    app.mkdir(QStringLiteral("Temp_"));
    dm = std::make_unique<DataModule>(ctx);
    // The start of the program: the day side's working table.
    ASSERT_TRUE(zelk::RebuildWorkingFoodTable(*dm, QString()).ok());
    builtIn = dm->DBTable_SWCF.recordCount();
    zelk::LoadFoodNames(*dm, ctx.foodTableFile);
  }

  FoodEditorWindow& open() {
    window = std::make_unique<FoodEditorWindow>(*dm);
    window->FormActivate();
    return *window;
  }

  void closeWindow() {
    window->close();
    window.reset();
  }

  db::Table& table() { return window->model().DBTable_SWCF; }

  QString cell(int row, int column) {
    return window->grid()->model()->index(row, column).data().toString();
  }

  // Adds a user food through the window and saves it with 保存.
  void addFood(const QString& name, const QString& energy) {
    window->N_AddNewClick();
    EXPECT_EQ(window->editButtonCaption(), QStringLiteral("保存"));
    EXPECT_TRUE(window->editBoxOpen());
    window->setEditedName(name);
    window->valueField(3)->setText(energy);  // 能量
    window->Button_EditClick();
  }

  int rowOf(const QString& name) {
    const int c = table().fieldIndex(kName);
    for (int r = 0; r < table().recordCount(); ++r)
      if (table().valueAt(r, c).toString() == name) return r;
    return -1;
  }
};

}  // namespace

TEST_F(FoodEditorTest, AFirstOpeningWritesTheDefaultLibraryAndListsTheBuiltInFoodsReadOnly) {
  open();
  EXPECT_TRUE(QFileInfo::exists(app.file(kDefaultLibrary)));
  EXPECT_EQ(optionsValue(app, QStringLiteral("SWCFPath"), QStringLiteral("path")),
            app.file(kDefaultLibrary));
  EXPECT_EQ(table().recordCount(), builtIn);
  EXPECT_FALSE(table().filtered());
  EXPECT_FALSE(window->model().currentIsUserFood());
  EXPECT_FALSE(window->findChild<QPushButton*>(QStringLiteral("Button_Edit"))->isEnabled());
  EXPECT_TRUE(window->valueField(3)->isReadOnly());
  EXPECT_EQ(window->tree()->topLevelItemCount(), 21);
  EXPECT_TRUE(window->findChild<QLabel*>(QStringLiteral("StatusBar1Panel0"))
                  ->text()
                  .endsWith(QStringLiteral("用户食物成分库.Cfk")));
  EXPECT_FALSE(window->editBoxOpen());
  EXPECT_FALSE(window->model().busy());
  // A click on another row of the grid shows that food in the edit box.
  QTest::mouseClick(window->grid()->viewport(), Qt::LeftButton, {},
                    window->grid()->visualRect(window->grid()->model()->index(3, 2)).center());
  EXPECT_EQ(table().recNo(), 4);
  EXPECT_EQ(window->editedRecord().name, table().field(kName).asString());
  // A tree click narrows the view.
  window->TreeView1Click(window->tree()->topLevelItem(2));
  EXPECT_TRUE(table().filtered());
  EXPECT_LT(table().recordCount(), builtIn);
  EXPECT_TRUE(dialogs->calls().empty());
}

TEST_F(FoodEditorTest, AddCopyEditAndDeleteUserFoodsAndKeepThemThroughSaveAndReopen) {
  open();
  window->TreeView1Click(window->tree()->topLevelItem(2));  // 干豆类及制品
  addFood(QStringLiteral("我的豆饼"), QStringLiteral("321.5"));
  ASSERT_TRUE(dialogs->calls().empty()) << dialogs->messages().join('\n').toStdString();
  EXPECT_FALSE(window->model().libraryChanged());  // 保存 saved the library
  // Copy of a built-in food.
  window->model().showFirstCategory();
  const QString first = table().field(kName).asString();
  window->N_CopyAddClick();
  EXPECT_EQ(table().field(kName).asString(), QStringLiteral("*") + first);
  EXPECT_TRUE(window->model().currentIsUserFood());
  // The copy is saved with 保存; retyping a food's own name is no duplicate.
  EXPECT_EQ(window->editButtonCaption(), QStringLiteral("保存"));
  window->valueField(2)->setText(QStringLiteral("11"));
  window->Button_EditClick();
  ASSERT_TRUE(dialogs->calls().empty()) << dialogs->messages().join('\n').toStdString();

  closeWindow();
  open();
  ASSERT_EQ(table().recordCount(), builtIn + 2);
  int r = rowOf(QStringLiteral("我的豆饼"));
  ASSERT_GE(r, 0);
  table().setRecNo(r + 1);
  EXPECT_EQ(table().field(QStringLiteral("类别1")).asString(), QStringLiteral("干豆类及制品"));
  EXPECT_EQ(table().field(QStringLiteral("类别2")).asString(), QStringLiteral("大豆"));
  EXPECT_EQ(table().field(QStringLiteral("类别3")).asString(), QStringLiteral("大豆类"));
  EXPECT_DOUBLE_EQ(table().field(QStringLiteral("Y30")).asFloat(), 321.5);
  r = rowOf(QStringLiteral("*") + first);
  ASSERT_GE(r, 0);
  table().setRecNo(r + 1);
  EXPECT_DOUBLE_EQ(table().field(QStringLiteral("Y29")).asFloat(), 11);

  // Delete, answering the question.
  dialogs->answer(ui::MsgResult::Yes);
  window->Button_DeleteClick();
  EXPECT_EQ(table().recordCount(), builtIn + 1);
  EXPECT_TRUE(window->model().libraryChanged());
}

TEST_F(FoodEditorTest, ANameAnotherFoodHasIsRefusedAndTheEditCancelled) {
  open();
  const QString builtInName = table().field(kName).asString();
  window->N_AddNewClick();
  window->setEditedName(builtInName.toUpper());
  window->Button_EditClick();
  ASSERT_EQ(dialogs->calls().size(), 1u);
  EXPECT_EQ(dialogs->calls()[0].title, QStringLiteral("操作提示"));
  EXPECT_TRUE(dialogs->calls()[0].text.contains(QStringLiteral("已存在，不能重复录入")));
  EXPECT_EQ(table().recordCount(), builtIn);
}

TEST_F(FoodEditorTest, AMarkerShowsAsItsSymbolOnUserFoodsOnlyAndCountsZero) {
  open();
  // Not on a built-in food.
  window->N_FH1Click(nutrients::VitaminC, int(nutrients::Marker::NotMeasured));
  EXPECT_FALSE(
      nutrients::isMarker(table().field(nutrients::foodField(nutrients::VitaminC)).asFloat()));
  addFood(QStringLiteral("标记食物"), QStringLiteral("100"));
  const int r = rowOf(QStringLiteral("标记食物"));
  ASSERT_GE(r, 0);
  table().setRecNo(r + 1);
  window->N_FH1Click(nutrients::VitaminC, int(nutrients::Marker::NotMeasured));
  EXPECT_DOUBLE_EQ(table().field(nutrients::foodField(nutrients::VitaminC)).asFloat(), 3e-10);
  EXPECT_EQ(cell(table().recNo() - 1, nutrients::VitaminC + 2), QStringLiteral("—"));
  EXPECT_EQ(window->valueField(nutrients::VitaminC + 2)->text(), QStringLiteral("—"));
  EXPECT_TRUE(window->model().libraryChanged());
  // In a day the marker counts as zero.
  calc::FoodComposition food;
  food.sbs = QStringLiteral("100");
  food.per100g.set(nutrients::VitaminC,
                   table().field(nutrients::foodField(nutrients::VitaminC)).asFloat());
  food.per100g.set(nutrients::Energy, 100);
  calc::CalcParams p;
  p.amount = 150;
  const auto values = calc::calcFoodNutrients(food, p);
  ASSERT_TRUE(values.has_value());
  EXPECT_DOUBLE_EQ((*values)[nutrients::VitaminC], 0.0);
}

TEST_F(FoodEditorTest, ColumnVisibilityAndTheFrozenNameColumnPersist) {
  open();
  window->columnBox(5)->setChecked(false);
  EXPECT_TRUE(window->grid()->isColumnHidden(5));
  EXPECT_EQ(optionsValue(app, QStringLiteral("SwCf"), QStringLiteral("yys5")).toLower(),
            QStringLiteral("false"));
  EXPECT_FALSE(window->nameColumnFrozen());
  window->N_GridFixClick();
  EXPECT_TRUE(window->nameColumnFrozen());
  EXPECT_TRUE(window->grid()->isColumnHidden(0));
  EXPECT_FALSE(window->frozenGrid()->isColumnHidden(0));
  closeWindow();
  open();
  EXPECT_FALSE(window->columnBox(5)->isChecked());
  EXPECT_TRUE(window->grid()->isColumnHidden(5));
  EXPECT_FALSE(window->grid()->isColumnHidden(6));
  EXPECT_TRUE(window->nameColumnFrozen());
}

TEST_F(FoodEditorTest, ACancelledSaveAsAtCloseKeepsTheWindowOpen) {
  // The library file the settings name has gone: saving asks for a name.
  open();
  closeWindow();
  QFile::remove(app.file(kDefaultLibrary));
  open();
  EXPECT_TRUE(window->model().currentLibraryFile().isEmpty());
  window->show();
  addFood(QStringLiteral("未保存"), QStringLiteral("1"));
  dialogs->clear();
  ASSERT_TRUE(window->model().libraryChanged());
  dialogs->answer(ui::MsgResult::Yes);  // save?
  dialogs->answer(QString());           // the save-as dialog cancelled
  window->close();
  EXPECT_TRUE(window->isVisible());
  EXPECT_TRUE(window->model().libraryChanged());
  dialogs->answer(ui::MsgResult::No);
  window->close();
  EXPECT_FALSE(window->isVisible());
}

TEST_F(FoodEditorTest, AFailedSaveKeepsTheLibraryChangedAndItsPath) {
  open();
  addFood(QStringLiteral("一种"), QStringLiteral("1"));
  window->N_AddNewClick();
  window->setEditedName(QStringLiteral("二种"));
  const QString before = optionsValue(app, QStringLiteral("SWCFPath"), QStringLiteral("path"));
  dialogs->clear();
  const QString blocked = app.mkdir(QStringLiteral("UserFile/blocked.Cfk"));
  dialogs->answer(blocked);
  dialogs->answer(ui::MsgResult::Yes);  // replace it?
  window->N1_LSaveClick();
  EXPECT_TRUE(dialogs->messages().contains(QStringLiteral("磁盘错误！")));
  EXPECT_TRUE(window->model().libraryChanged());
  EXPECT_EQ(optionsValue(app, QStringLiteral("SWCFPath"), QStringLiteral("path")), before);
  EXPECT_EQ(window->model().currentLibraryFile(), before);
  // The pending food was posted before the save.
  EXPECT_EQ(table().recordCount(), builtIn + 2);
}

TEST_F(FoodEditorTest, AfterClosingTheDaySideStillHasItsWorkingTableWithTheNewFoods) {
  open();
  addFood(QStringLiteral("新食物"), QStringLiteral("55"));
  closeWindow();
  const QString path = winpath::resolve(ctx.foodTableFile);
  EXPECT_TRUE(QFileInfo::exists(path));
  EXPECT_TRUE(dm->DBTable_SWCF.isOpen());
  EXPECT_EQ(dm->DBTable_SWCF.recordCount(), builtIn + 1);
  EXPECT_TRUE(dm->foodNames.contains(QStringLiteral("新食物")));
  EXPECT_GT(dm->foodNames.size(), builtIn - 5);
  EXPECT_TRUE(dm->DBTable_SWCF.locate({kName}, {QStringLiteral("新食物")}));
  EXPECT_DOUBLE_EQ(dm->DBTable_SWCF.field(QStringLiteral("Y30")).asFloat(), 55);
}

TEST_F(FoodEditorTest, AHostileFileOpenedFromTheWindowChangesNothing) {
  open();
  addFood(QStringLiteral("保留"), QStringLiteral("5"));
  const QString current = window->model().currentLibraryFile();
  app.write(QStringLiteral("UserFile/bad.Cfk"), QByteArray(300, 'q'));
  dialogs->clear();
  dialogs->answer(app.file(QStringLiteral("UserFile/bad.Cfk")));
  window->N2Click();
  EXPECT_EQ(dialogs->messages().size(), 1);
  EXPECT_EQ(table().recordCount(), builtIn + 1);
  EXPECT_EQ(window->model().currentLibraryFile(), current);
}

TEST_F(FoodEditorTest, SearchNarrowsToMatchingNamesAndSaysWhenThereIsNone) {
  open();
  const QString part = table().field(kName).asString().left(1);
  window->findChild<QLineEdit*>(QStringLiteral("Edit_Find"))->setText(part);
  window->Button_FindClick();
  EXPECT_GT(table().recordCount(), 0);
  EXPECT_TRUE(dialogs->calls().empty());
  window->findChild<QLineEdit*>(QStringLiteral("Edit_Find"))
      ->setText(QStringLiteral("不存在的名字ZZ"));
  window->Button_FindClick();
  EXPECT_EQ(dialogs->messages(), QStringList{QStringLiteral("没有此食物")});
  EXPECT_EQ(table().recordCount(), 0);
  EXPECT_FALSE(window->model().libraryChanged());
}
