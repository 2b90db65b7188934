/*
 * Drives the food editor window through its slots and widgets over a scratch application folder,
 * then checks the working food table, Options.ini, the library file and the shared data module.
 * The fixture lays out the built-in foods, rebuilds the day side's working table and notes its
 * record count, and many tests then state their results as that count plus the foods they added.
 * Dialogs are scripted: answers are queued before the action that asks, and the recorded calls and
 * messages are checked afterwards. Closing and opening again within a test shows what outlives one
 * window. The text rule of the value boxes is also checked by itself, without a window.
 */
#include "libraries/FoodEditorWindow.h"

#include "core/calc/FoodCalc.h"
#include "core/ciphers/ScrambledNames.h"
#include "core/context/AppContext.h"
#include "core/datamodule/DataModule.h"
#include "core/datamodule/DayGridView.h"
#include "core/foodentry/NameLists.h"
#include "core/foods/FoodEditorModel.h"
#include "core/foods/UserFoodLibrary.h"
#include "core/tables/Nutrients.h"
#include "platform/dialogs/ScriptedDialogs.h"
#include "platform/ini/IniFile.h"
#include "platform/os/WinPath.h"
#include "prompting/DialogPrompter.h"
#include "tests/support/BuiltInAppFolder.h"
#include "tests/support/TempAppDir.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollBar>
#include <QTabWidget>
#include <QTableView>
#include <QTest>
#include <QTreeWidget>
#include <QWheelEvent>
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <utility>

using zelk::FoodEditorModel;

namespace {

// Field name of the food's name in the composition table, used to look up its column and to locate
// records.
const QString kName = QStringLiteral("食物名称");
// Relative to the application folder. Options.ini holds the full path, so comparisons go through
// app.file().
const QString kDefaultLibrary = QStringLiteral("UserFile/用户食物成分库.Cfk");

// What Options.ini holds on disk now.
QString optionsValue(const TempAppDir& app, const QString& section, const QString& key) {
  ini::IniCache options;
  return options.readString(app.file(QStringLiteral("Options.ini")), section, key,
                            QStringLiteral("<none>"));
}

// The order of the members matters: ctx is built from app's path, prompter from dialogs, and the
// window from *dm. Members are destroyed in reverse order, so the window goes before the data
// module it was built on.
class FoodEditorTest : public ::testing::Test {
 protected:
  TempAppDir app;
  ui::ScriptedDialogsScope dialogs;
  zelk::AppContext ctx{app.path()};
  zelk::DialogPrompter prompter{*dialogs};
  std::unique_ptr<DataModule> dm;
  std::unique_ptr<FoodEditorWindow> window;
  // Records in the composition table before any window opens. A test that adds two foods expects
  // builtIn + 2.
  int builtIn = 0;

  // The folder must be laid out before the data module is built and the table rebuilt from it. A
  // failed ASSERT here also keeps the test body from running on half a setup.
  void SetUp() override {
    ASSERT_TRUE(testsupport::LayOutBuiltInAppFolder(app.path()));
    app.mkdir(QStringLiteral("Temp_"));
    dm = std::make_unique<DataModule>(ctx, prompter);
    // The start of the program: the day side's working table.
    ASSERT_TRUE(zelk::RebuildWorkingFoodTable(*dm, QString()).ok());
    builtIn = dm->foods.composition.recordCount();
    zelk::LoadFoodNames(dm->foods, ctx.foodTableFile);
  }

  // Calls FormActivate() by hand because the window is not shown here; tests that need visibility
  // or focus call show() themselves. The new window is built before the assignment destroys an old
  // one, so a test that reopens calls closeWindow() first.
  FoodEditorWindow& open() {
    window = std::make_unique<FoodEditorWindow>(*dm);
    window->FormActivate();
    return *window;
  }

  // close() comes before reset() because destroying a widget sends it no close event, and the
  // window's closing work would be skipped. With unsaved changes closing asks a question, so its
  // answer has to be queued beforehand.
  void closeWindow() {
    window->close();
    window.reset();
  }

  // The table as the window shows it now: after a tree click or a search, recordCount() counts
  // just the rows of that view. It is reached through the window, so it cannot be used after
  // closeWindow().
  db::Table& table() { return window->model().workingFoods(); }

  // Takes a zero-based grid row, while record numbers start at 1. The current record is therefore
  // row recNo() - 1.
  QString cell(int row, int column) {
    return window->grid()->model()->index(row, column).data().toString();
  }

  // Adds a user food through the window and saves it with 保存.
  void addFood(const QString& name, const QString& energy) {
    // Puts the window into editing, which the caption 保存 shows. The same button reads 修改 when no
    // edit is under way, so the caption decides what the last click of this helper does.
    window->N_AddNewClick();
    EXPECT_EQ(window->editButtonCaption(), QStringLiteral("保存"));
    EXPECT_TRUE(window->editBoxOpen());
    window->setEditedName(name);
    // Value boxes are numbered by grid column: 1 is 食部 and nutrient k is at k + 2. Position p
    // belongs to field Y(p + 27), so 3 is Y30 and 5 is Y32.
    window->valueField(3)->setText(energy);  // 能量
    window->Button_EditClick();
  }

  // Searches the current view only, so a food the filter leaves out gives -1 although it exists.
  // The result is zero-based; setRecNo() needs it plus 1.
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
  // The library is written by the opening itself, with no save asked for, and its full path goes
  // into the settings at once.
  EXPECT_TRUE(QFileInfo::exists(app.file(kDefaultLibrary)));
  EXPECT_EQ(optionsValue(app, QStringLiteral("SWCFPath"), QStringLiteral("path")),
            app.file(kDefaultLibrary));
  // The new library is empty, so the view holds the built-in foods and nothing else.
  EXPECT_EQ(table().recordCount(), builtIn);
  EXPECT_FALSE(table().filtered());
  EXPECT_FALSE(window->model().currentIsUserFood().value());
  // Whether the current food is a user food decides both the button and the boxes. The record here
  // is a built-in one, so neither lets it be changed.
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
  // Grid row 3 is the fourth record, as record numbers start at 1.
  EXPECT_EQ(table().recNo(), 4);
  EXPECT_EQ(window->editedRecord().name, table().field(kName).asString());
  // A tree click narrows the view.
  window->TreeView1Click(window->tree()->topLevelItem(2));
  EXPECT_TRUE(table().filtered());
  // A strict comparison: a filter that was switched on but let every food through would fail here.
  EXPECT_LT(table().recordCount(), builtIn);
  EXPECT_TRUE(dialogs->calls().empty());
}

// Follows two user foods, one typed and one copied, from adding to saving and a second window, and
// then deletes the copy.
TEST_F(FoodEditorTest, AddCopyEditAndDeleteUserFoodsAndKeepThemThroughSaveAndReopen) {
  open();
  window->TreeView1Click(window->tree()->topLevelItem(2));  // 干豆类及制品
  // Added while a category is selected in the tree. The helper types no category, so those checked
  // after reopening come from that selection.
  addFood(QStringLiteral("我的豆饼"), QStringLiteral("321.5"));
  // The messages are printed on failure, since an unexpected dialog is the likeliest sign of what
  // went wrong.
  ASSERT_TRUE(dialogs->calls().empty()) << dialogs->messages().join('\n').toStdString();
  EXPECT_FALSE(window->model().libraryChanged());  // 保存 saved the library
  // Copy of a built-in food.
  (void)window->model().showFirstCategory();
  // Read before copying, because the copy becomes the current record and takes the edit box with
  // it.
  const QString first = table().field(kName).asString();
  window->N_CopyAddClick();
  // The star sets the copy's name apart from its original, so it does not run into the refusal of
  // duplicate names.
  EXPECT_EQ(table().field(kName).asString(), QStringLiteral("*") + first);
  EXPECT_TRUE(window->model().currentIsUserFood().value());
  // The copy is saved with 保存; retyping a food's own name is no duplicate.
  EXPECT_EQ(window->editButtonCaption(), QStringLiteral("保存"));
  window->valueField(2)->setText(QStringLiteral("11"));
  window->Button_EditClick();
  ASSERT_TRUE(dialogs->calls().empty()) << dialogs->messages().join('\n').toStdString();

  closeWindow();
  open();
  // Two more than the built-in foods: the typed one and the copy.
  ASSERT_EQ(table().recordCount(), builtIn + 2);
  int r = rowOf(QStringLiteral("我的豆饼"));
  ASSERT_GE(r, 0);
  // rowOf() counts from 0 and setRecNo() from 1. Without the + 1 the fields of the food before it
  // would be read.
  table().setRecNo(r + 1);
  EXPECT_EQ(table().field(QStringLiteral("类别1")).asString(), QStringLiteral("干豆类及制品"));
  EXPECT_EQ(table().field(QStringLiteral("类别2")).asString(), QStringLiteral("大豆"));
  EXPECT_EQ(table().field(QStringLiteral("类别3")).asString(), QStringLiteral("大豆类"));
  EXPECT_DOUBLE_EQ(table().field(QStringLiteral("Y30")).asFloat(), 321.5);
  r = rowOf(QStringLiteral("*") + first);
  ASSERT_GE(r, 0);
  table().setRecNo(r + 1);
  // Y29 is position 2, where 11 was typed over the value copied from the original.
  EXPECT_DOUBLE_EQ(table().field(QStringLiteral("Y29")).asFloat(), 11);

  // Delete, answering the question.
  dialogs->answer(ui::MsgResult::Yes);
  // The question is asked inside this call, so its answer had to be queued before the click.
  window->Button_DeleteClick();
  EXPECT_EQ(table().recordCount(), builtIn + 1);
  // Deleting alters the working table and leaves the library waiting for a save, unlike 保存, which
  // writes it at once.
  EXPECT_TRUE(window->model().libraryChanged());
}

TEST_F(FoodEditorTest, ANameAnotherFoodHasIsRefusedAndTheEditCancelled) {
  open();
  const QString builtInName = table().field(kName).asString();
  window->N_AddNewClick();
  // Upper case makes a name with Latin letters differ in case only, and it must still count as
  // taken. A name without such letters is simply repeated.
  window->setEditedName(builtInName.toUpper());
  window->Button_EditClick();
  // An ASSERT, because the lines below index into the list of calls.
  ASSERT_EQ(dialogs->calls().size(), 1u);
  EXPECT_EQ(dialogs->calls()[0].title, QStringLiteral("操作提示"));
  EXPECT_TRUE(dialogs->calls()[0].text.contains(QStringLiteral("已存在，不能重复录入")));
  // The row that the add command put in is gone again, so a refused name leaves no empty food
  // behind.
  EXPECT_EQ(table().recordCount(), builtIn);
}

TEST_F(FoodEditorTest, AMarkerShowsAsItsSymbolOnUserFoodsOnlyAndCountsZero) {
  open();
  // Not on a built-in food.
  window->N_FH1Click(nutrients::VitaminC, int(nutrients::Marker::NotMeasured));
  // The click was ignored: the field still holds an ordinary value and not a marker.
  EXPECT_FALSE(
      nutrients::isMarker(table().field(nutrients::foodField(nutrients::VitaminC)).asFloat()));
  addFood(QStringLiteral("标记食物"), QStringLiteral("100"));
  const int r = rowOf(QStringLiteral("标记食物"));
  ASSERT_GE(r, 0);
  table().setRecNo(r + 1);
  window->N_FH1Click(nutrients::VitaminC, int(nutrients::Marker::NotMeasured));
  // A marker is kept in the same number field as real amounts, as a tiny value set aside for it.
  // NotMeasured is 3e-10, so whatever reads the field has to test for markers before it calculates
  // or shows it.
  EXPECT_DOUBLE_EQ(table().field(nutrients::foodField(nutrients::VitaminC)).asFloat(), 3e-10);
  // Nutrient k is in grid column k + 2, and the row is the record number less 1. The grid and the
  // edit box must both turn the stored number into its symbol.
  EXPECT_EQ(cell(table().recNo() - 1, nutrients::VitaminC + 2), QStringLiteral("—"));
  EXPECT_EQ(window->valueField(nutrients::VitaminC + 2)->text(), QStringLiteral("—"));
  // A marker changes the food without saving the library, so the change stays pending until a
  // save.
  EXPECT_TRUE(window->model().libraryChanged());
  // In a day the marker counts as zero.
  calc::FoodComposition food;
  food.sbs = QStringLiteral("100");
  // The stored marker is passed on unchanged, to see that the calculation itself recognises it.
  food.per100g.set(nutrients::VitaminC,
                   table().field(nutrients::foodField(nutrients::VitaminC)).asFloat());
  food.per100g.set(nutrients::Energy, 100);
  calc::CalcParams p;
  p.amount = 150;
  const auto values = calc::calcFoodNutrients(food, p);
  ASSERT_TRUE(values.has_value());
  // Scaled like an amount, the marker would give 3e-10 × 150 / 100 = 4.5e-10. EXPECT_DOUBLE_EQ
  // does not take that for 0, so the marker has to be left out of the calculation.
  EXPECT_DOUBLE_EQ((*values)[nutrients::VitaminC], 0.0);
}

TEST_F(FoodEditorTest, ColumnVisibilityAndTheFrozenNameColumnPersist) {
  open();
  window->columnBox(5)->setChecked(false);
  EXPECT_TRUE(window->grid()->isColumnHidden(5));
  // Read while the window is still open: the choice is stored when the box is clicked and does not
  // wait for closing.
  EXPECT_EQ(optionsValue(app, QStringLiteral("SwCf"), QStringLiteral("yys5")), QStringLiteral("0"));
  // A fresh installation hides columns 9 and 28.
  EXPECT_TRUE(window->grid()->isColumnHidden(9));
  EXPECT_TRUE(window->grid()->isColumnHidden(28));
  EXPECT_FALSE(window->columnBox(9)->isChecked());
  EXPECT_TRUE(window->columnBox(29)->isChecked());
  EXPECT_FALSE(window->nameColumnFrozen());
  window->N_GridFixClick();
  EXPECT_TRUE(window->nameColumnFrozen());
  EXPECT_EQ(optionsValue(app, QStringLiteral("SwCf"), QStringLiteral("GridFix")), QStringLiteral("1"));
  // Freezing moves the name column to a second grid. It is hidden in the main grid and shown in
  // the frozen one, so the name does not appear twice.
  EXPECT_TRUE(window->grid()->isColumnHidden(0));
  EXPECT_FALSE(window->frozenGrid()->isColumnHidden(0));
  closeWindow();
  open();
  EXPECT_FALSE(window->columnBox(5)->isChecked());
  EXPECT_TRUE(window->grid()->isColumnHidden(5));
  // The neighbour of column 5 is still shown, so each stored setting is applied to its own column.
  EXPECT_FALSE(window->grid()->isColumnHidden(6));
  EXPECT_TRUE(window->nameColumnFrozen());
}

// Nothing typed for the current food is lost to the next new one: both add
// commands post it first.
TEST_F(FoodEditorTest, AddingAFoodPostsWhatWasTypedForTheCurrentOneFirst) {
  open();
  window->show();
  const int energy = table().fieldIndex(QStringLiteral("Y30"));
  window->N_AddNewClick();
  window->setEditedName(QStringLiteral("未存甲"));
  window->valueField(3)->setText(QStringLiteral("55"));
  window->N_AddNewClick();  // 添加新食物 again, before any save
  ASSERT_TRUE(dialogs->calls().empty()) << dialogs->messages().join('\n').toStdString();
  int r = rowOf(QStringLiteral("未存甲"));
  // The food is in the table although 保存 was not clicked, because the second add command posted
  // it.
  ASSERT_GE(r, 0);
  EXPECT_DOUBLE_EQ(table().valueAt(r, energy).toDouble(), 55.0);
  // The edit box has moved on to the new blank record; the name typed before must not be carried
  // into it.
  EXPECT_TRUE(window->editedRecord().name.isEmpty());
  window->setEditedName(QStringLiteral("未存乙"));
  window->valueField(3)->setText(QStringLiteral("66"));
  window->SpeedButton_AddClick();  // 添加食物 likewise
  ASSERT_TRUE(dialogs->calls().empty()) << dialogs->messages().join('\n').toStdString();
  r = rowOf(QStringLiteral("未存乙"));
  ASSERT_GE(r, 0);
  EXPECT_DOUBLE_EQ(table().valueAt(r, energy).toDouble(), 66.0);
  window->SpeedButton_CancelClick();  // the third, empty one goes
  // Cancelling takes away only the record being added. The two posted before it stay, hence
  // builtIn + 2.
  EXPECT_EQ(table().recordCount(), builtIn + 2);
  EXPECT_GE(rowOf(QStringLiteral("未存甲")), 0);
}

// A main category typed into the box brings its sub-category and pagoda
// defaults, as one picked from the list does; other text leaves them.
TEST_F(FoodEditorTest, ATypedMainCategoryBringsItsDefaultsAsAPickedOne) {
  open();
  window->show();
  window->N_AddNewClick();
  auto* main = window->findChild<QComboBox*>(QStringLiteral("DBComboBox_LB1"));
  auto* sub = window->findChild<QComboBox*>(QStringLiteral("DBComboBox_LB2"));
  auto* pagoda = window->findChild<QComboBox*>(QStringLiteral("DBComboBox_LB3"));
  // If the new food already had this category, typing it would change nothing and the checks below
  // would prove nothing.
  ASSERT_NE(main->currentText(), QStringLiteral("干豆类及制品"));
  main->setFocus();
  // Everything is selected first so that insert() replaces the old text instead of adding to it.
  main->lineEdit()->selectAll();
  main->lineEdit()->insert(QStringLiteral("干豆类及制品"));
  EXPECT_EQ(sub->currentText(), QStringLiteral("大豆"));
  EXPECT_EQ(pagoda->currentText(), QStringLiteral("大豆类"));
  const QStringList beans =
      window->model().subCategoriesOf(QStringLiteral("干豆类及制品")).value();
  // The choices of the second box are filled again for the typed category, in the model's order.
  // The ASSERT keeps the loop from indexing past the end of beans.
  ASSERT_EQ(sub->count(), beans.size());
  for (int i = 0; i < sub->count(); ++i) EXPECT_EQ(sub->itemText(i), beans[i]);
  main->lineEdit()->selectAll();
  main->lineEdit()->insert(QStringLiteral("自定类别"));
  // An unknown category has no defaults of its own, so the values from the last known one stay in
  // place.
  EXPECT_EQ(sub->currentText(), QStringLiteral("大豆"));
  EXPECT_EQ(pagoda->currentText(), QStringLiteral("大豆类"));
  // Goes back to the known category, so that the food is saved with three categories that belong
  // together.
  main->lineEdit()->selectAll();
  main->lineEdit()->insert(QStringLiteral("干豆类及制品"));
  window->setEditedName(QStringLiteral("豆类试品"));
  window->Button_EditClick();  // 保存
  ASSERT_TRUE(dialogs->calls().empty()) << dialogs->messages().join('\n').toStdString();
  const int r = rowOf(QStringLiteral("豆类试品"));
  ASSERT_GE(r, 0);
  EXPECT_EQ(table().valueAt(r, table().fieldIndex(QStringLiteral("类别1"))).toString(),
            QStringLiteral("干豆类及制品"));
  EXPECT_EQ(table().valueAt(r, table().fieldIndex(QStringLiteral("类别2"))).toString(),
            QStringLiteral("大豆"));
  EXPECT_EQ(table().valueAt(r, table().fieldIndex(QStringLiteral("类别3"))).toString(),
            QStringLiteral("大豆类"));
}

TEST_F(FoodEditorTest, ACancelledSaveAsAtCloseKeepsTheWindowOpen) {
  // The library file the settings name has gone: saving asks for a name.
  open();
  closeWindow();
  // Options.ini still names this file. Unlike a first opening, the next one does not create it
  // again but starts with no current library file.
  QFile::remove(app.file(kDefaultLibrary));
  open();
  EXPECT_TRUE(window->model().currentLibraryFile().isEmpty());
  window->show();
  addFood(QStringLiteral("未保存"), QStringLiteral("1"));
  // Drops whatever the save inside addFood() recorded, so that the answers below belong to the
  // closing alone.
  dialogs->clear();
  // With no library file to write to, the food is still unsaved. Otherwise closing would have
  // nothing to ask.
  ASSERT_TRUE(window->model().libraryChanged());
  dialogs->answer(ui::MsgResult::Yes);  // save?
  dialogs->answer(QString());           // the save-as dialog cancelled
  // Two questions come up in turn: whether to save, then under which name. Cancelling the second
  // also calls off the closing, since going on would lose the food.
  window->close();
  EXPECT_TRUE(window->isVisible());
  EXPECT_TRUE(window->model().libraryChanged());
  dialogs->answer(ui::MsgResult::No);
  // Refusing to save is a full answer, so this time the window closes with the library still
  // unsaved.
  window->close();
  EXPECT_FALSE(window->isVisible());
}

// Saving under another name takes over the new path only once the write has succeeded. A failure
// must leave the old path and the changed state as they were.
TEST_F(FoodEditorTest, AFailedSaveKeepsTheLibraryChangedAndItsPath) {
  open();
  addFood(QStringLiteral("一种"), QStringLiteral("1"));
  window->N_AddNewClick();
  // Left in the edit box on purpose, without 保存, so that the save command itself has to post it.
  window->setEditedName(QStringLiteral("二种"));
  const QString before = optionsValue(app, QStringLiteral("SWCFPath"), QStringLiteral("path"));
  dialogs->clear();
  // A folder stands where the library file should go, so the write fails. As the name exists, the
  // question about replacing it comes first.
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
  // The path comes from the context because the window and its model are gone by now. From here on
  // everything is checked through the data module.
  const QString path = ctx.appFile(ctx.foodTableFile);
  EXPECT_TRUE(QFileInfo::exists(path));
  EXPECT_TRUE(dm->foods.composition.isOpen());
  EXPECT_EQ(dm->foods.composition.recordCount(), builtIn + 1);
  EXPECT_TRUE(dm->foods.names.contains(QStringLiteral("新食物")));
  // The list of names may be a little shorter than the table: at least builtIn - 4 names are asked
  // for.
  EXPECT_GT(dm->foods.names.size(), builtIn - 5);
  // Locating also makes the food the current record, which the next line depends on when it reads
  // Y30.
  EXPECT_TRUE(dm->foods.composition.locate({kName}, {QStringLiteral("新食物")}));
  EXPECT_DOUBLE_EQ(dm->foods.composition.field(QStringLiteral("Y30")).asFloat(), 55);
}

TEST_F(FoodEditorTest, AHostileFileOpenedFromTheWindowChangesNothing) {
  open();
  addFood(QStringLiteral("保留"), QStringLiteral("5"));
  const QString current = window->model().currentLibraryFile();
  // 300 equal letters are no library. The file exists and can be read, so it is the content that
  // has to be refused.
  app.write(QStringLiteral("UserFile/bad.Cfk"), QByteArray(300, 'q'));
  dialogs->clear();
  dialogs->answer(app.file(QStringLiteral("UserFile/bad.Cfk")));
  window->N2Click();
  EXPECT_EQ(dialogs->messages().size(), 1);
  EXPECT_EQ(table().recordCount(), builtIn + 1);
  // The path still names the old library, so a later save cannot go into the file that was
  // refused.
  EXPECT_EQ(window->model().currentLibraryFile(), current);
}

TEST_F(FoodEditorTest, SearchNarrowsToMatchingNamesAndSaysWhenThereIsNone) {
  open();
  // The first character of a food in the view, so at least that food has to match.
  const QString part = table().field(kName).asString().left(1);
  window->findChild<QLineEdit*>(QStringLiteral("Edit_Find"))->setText(part);
  window->Button_FindClick();
  EXPECT_GT(table().recordCount(), 0);
  EXPECT_TRUE(dialogs->calls().empty());
  window->findChild<QLineEdit*>(QStringLiteral("Edit_Find"))
      ->setText(QStringLiteral("不存在的名字ZZ"));
  window->Button_FindClick();
  EXPECT_EQ(dialogs->messages(), QStringList{QStringLiteral("没有此食物")});
  // A search without a match leaves an empty view and does not go back to the foods listed before.
  EXPECT_EQ(table().recordCount(), 0);
  // Searching changes the view only, so closing afterwards has nothing to save.
  EXPECT_FALSE(window->model().libraryChanged());
}

namespace {

// Counts what a search hands its progress bar.
struct CountingProgress : zelk::ProgressView {
  int started = 0;
  // Starts at -1 so that a search that never calls start() can be told from one that starts over
  // no foods.
  int maximum = -1;
  int steps = 0;
  int finished = 0;
  void start(int m) override {
    // Counts calls instead of setting a flag, so that a second start within one search would show.
    ++started;
    maximum = m;
  }
  void step() override { ++steps; }
  void finish() override { ++finished; }
};

}  // namespace

TEST_F(FoodEditorTest, SearchShowsItsProgressInTheStatusBarOverEveryFoodAndHidesItAfter) {
  open();
  window->TreeView1Click(window->tree()->topLevelItem(2));  // a narrower view first
  // The view has to be smaller than the whole table here. Otherwise a search of the view alone
  // would also reach the counts expected below.
  ASSERT_LT(table().recordCount(), builtIn);
  const QString part = table().field(kName).asString().left(1);
  CountingProgress counted;
  EXPECT_TRUE(window->model().search(part, &counted).ok());
  EXPECT_EQ(counted.started, 1);
  EXPECT_EQ(counted.maximum, builtIn);
  // One step for each food, whether it matches or not, so the bar ends exactly at its maximum.
  EXPECT_EQ(counted.steps, builtIn);
  EXPECT_EQ(counted.finished, 1);
  // No match: the bar is still put away.
  CountingProgress none;
  EXPECT_FALSE(window->model().search(QStringLiteral("不存在的名字ZZ"), &none).ok());
  EXPECT_EQ(none.finished, 1);

  // Through the window: the status bar's bar runs from 0 to the number of
  // foods while the search goes on, and is hidden and reset after it.
  QProgressBar* bar = window->progressBar();
  ASSERT_NE(bar, nullptr);
  EXPECT_TRUE(bar->isHidden());
  bool shownWhileRunning = false;
  int highest = 0;
  // The search runs to its end inside Button_FindClick(), so the bar can be watched only from its
  // own signal. The handler notes whether it was visible and the highest value it reached.
  QObject::connect(bar, &QProgressBar::valueChanged, bar, [&](int v) {
    shownWhileRunning = shownWhileRunning || !bar->isHidden();
    highest = std::max(highest, v);
  });
  window->findChild<QLineEdit*>(QStringLiteral("Edit_Find"))->setText(part);
  window->Button_FindClick();
  EXPECT_TRUE(shownWhileRunning);
  EXPECT_EQ(highest, builtIn);
  EXPECT_TRUE(bar->isHidden());
  // QProgressBar::reset() puts the value one below the minimum, which is -1 for a bar starting at
  // 0.
  EXPECT_EQ(bar->value(), bar->minimum() - 1);  // reset
  // The grid must accept repaints again after the search, or it would go on showing the old rows.
  EXPECT_TRUE(window->grid()->updatesEnabled());
  // An empty text runs nothing.
  window->findChild<QLineEdit*>(QStringLiteral("Edit_Find"))->clear();
  // Cleared so that the handler would show any new run. It stays 0 because the empty text is
  // turned away before the search starts.
  highest = 0;
  window->Button_FindClick();
  EXPECT_EQ(highest, 0);
  EXPECT_TRUE(dialogs->messages().contains(QStringLiteral("请输入要查找的食物名")));
}

TEST_F(FoodEditorTest, TheWheelOverTheFocusedGridMovesOneRow) {
  open();
  window->show();
  QApplication::setActiveWindow(window.get());
  window->activateWindow();
  // A widget has the keyboard focus only in an active window, and the wheel's effect depends on
  // that focus.
  ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
  table().setRecNo(5);
  // Sends one wheel turn to the middle of the view's viewport. sendEvent() returns after the event
  // is handled, so the record number can be checked straight away. A delta of 120 is one notch,
  // positive away from the user.
  auto turn = [&](QTableView* view, int delta) {
    const QPoint at = view->viewport()->rect().center();
    QWheelEvent e(at, view->viewport()->mapToGlobal(at), QPoint(), QPoint(0, delta), Qt::NoButton,
                  Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(view->viewport(), &e);
  };
  window->grid()->setFocus();
  ASSERT_TRUE(window->grid()->hasFocus());
  const int scrolled = window->grid()->verticalScrollBar()->value();
  turn(window->grid(), -120);  // towards the user: down
  EXPECT_EQ(table().recNo(), 6);
  turn(window->grid(), -120);
  EXPECT_EQ(table().recNo(), 7);
  turn(window->grid(), 120);
  EXPECT_EQ(table().recNo(), 6);
  // Record 6 is grid row 5: the notches went 5, 6, 7 and back to 6, and the grid's current row has
  // to follow the table.
  EXPECT_EQ(window->grid()->currentIndex().row(), 5);
  // The grid itself has not scrolled, so a notch over the focused grid moves the record instead of
  // the view.
  EXPECT_EQ(window->grid()->verticalScrollBar()->value(), scrolled);
  // Never past the first row.
  table().setRecNo(1);
  turn(window->grid(), 120);
  EXPECT_EQ(table().recNo(), 1);
  // Over a grid without the focus the wheel only scrolls.
  window->findChild<QLineEdit*>(QStringLiteral("Edit_Find"))->setFocus();
  turn(window->grid(), -120);
  EXPECT_EQ(table().recNo(), 1);
  EXPECT_TRUE(dialogs->calls().empty());
}

TEST_F(FoodEditorTest, EnterWalksTheNameTheCategoryBoxesAndTheFieldsOfTheVisiblePage) {
  open();
  window->show();
  window->N_AddNewClick();  // a user food: every field editable
  ASSERT_TRUE(window->model().currentIsUserFood().value());
  // Focuses the named widget, presses Enter and returns the name of the widget focused afterwards.
  // The key goes to whatever holds the focus after setFocus(). A widget that is not found gives an
  // empty name, so the step fails without a crash.
  auto enterFrom = [&](const QString& name) {
    QWidget* from = window->findChild<QWidget*>(name);
    EXPECT_NE(from, nullptr) << name.toStdString();
    if (!from) return QString();
    from->setFocus();
    QTest::keyClick(window->focusWidget(), Qt::Key_Return);
    return window->focusWidget() ? window->focusWidget()->objectName() : QString();
  };
  struct Step {
    int page;
    const char* from;
    const char* to;
  };
  // Holds the joints and ends of each page's chain. Page 0 goes from the third category box to
  // DBEdit_SBS and Y29 and ends at Y57, while page 1 goes straight to Y58 and ends at Y66. Both
  // ends lead back to the name.
  const Step steps[] = {
      {0, "DBEdit_Name", "DBComboBox_LB1"},    {0, "DBComboBox_LB1", "DBComboBox_LB2"},
      {0, "DBComboBox_LB2", "DBComboBox_LB3"}, {0, "DBComboBox_LB3", "DBEdit_SBS"},
      {0, "DBEdit_SBS", "DBEdit_Y29"},         {0, "DBEdit_Y29", "DBEdit_Y30"},
      {0, "DBEdit_Y56", "DBEdit_Y57"},         {0, "DBEdit_Y57", "DBEdit_Name"},
      {1, "DBComboBox_LB3", "DBEdit_Y58"},     {1, "DBEdit_Y58", "DBEdit_Y59"},
      {1, "DBEdit_Y66", "DBEdit_Name"},
  };
  for (const Step& s : steps) {
    // The page is chosen first because the step after DBComboBox_LB3 depends on which page is
    // visible.
    window->findChild<QTabWidget*>(QStringLiteral("PageControl1"))->setCurrentIndex(s.page);
    EXPECT_EQ(enterFrom(QString::fromLatin1(s.from)), QString::fromLatin1(s.to))
        << "page " << s.page << " from " << s.from;
  }
  // Typed category text stays what was typed and never joins the choices.
  auto* main = window->findChild<QComboBox*>(QStringLiteral("DBComboBox_LB1"));
  const int choices = main->count();
  main->setFocus();
  main->lineEdit()->setText(QStringLiteral("自定类别"));
  QTest::keyClick(window->focusWidget(), Qt::Key_Return);
  EXPECT_EQ(main->count(), choices);
  EXPECT_EQ(main->currentText(), QStringLiteral("自定类别"));
  // On a built-in food the disabled category boxes are passed by.
  window->SpeedButton_CancelClick();
  (void)window->model().showFirstCategory();
  ASSERT_FALSE(window->model().currentIsUserFood().value());
  // The steps above ended on page 1, and DBEdit_SBS follows the category boxes only on page 0.
  window->findChild<QTabWidget*>(QStringLiteral("PageControl1"))->setCurrentIndex(0);
  EXPECT_EQ(enterFrom(QStringLiteral("DBEdit_Name")), QStringLiteral("DBEdit_SBS"));
}

TEST_F(FoodEditorTest, EachLegendSymbolHasItsOwnHint) {
  open();
  // In the order of the labels: Label_FH1 belongs to the first pair, hence the n - 1 below. The
  // spaces around Tr are part of the label's text.
  const std::pair<const char*, const char*> expected[] = {
      {" Tr ", "微量：低于目前应用的检测方法的检出限或未检出。"},
      {"···", "未检出 (此为2002版的标注方法)"},
      {"－", "未检测：理论上食物中应该存在一定量的该种成分，但未实际检测。"},
      {"(0)", "估计零值：理论上估计不存在该营养素，未实际检测。"},
      {"()", "估计数值：参照相同或相似食物的给出值，未实际检测。"},
      {"un", "不能计算"},
  };
  QWidget* legend = window->findChild<QWidget*>(QStringLiteral("Panel1"));
  ASSERT_NE(legend, nullptr);
  for (int n = 1; n <= 6; ++n) {
    auto* symbol = legend->findChild<QLabel*>(QStringLiteral("Label_FH%1").arg(n));
    ASSERT_NE(symbol, nullptr) << n;
    EXPECT_EQ(symbol->text(), QString::fromUtf8(expected[n - 1].first));
    EXPECT_EQ(symbol->toolTip(), QString::fromUtf8(expected[n - 1].second));
  }
  // A click on the legend still opens and closes the edit box.
  window->show();
  ASSERT_FALSE(window->editBoxOpen());
  // Clicking a symbol counts as clicking the panel around it, so the labels must not swallow the
  // click.
  QTest::mouseClick(legend->findChild<QLabel*>(QStringLiteral("Label_FH3")), Qt::LeftButton);
  EXPECT_TRUE(window->editBoxOpen());
  QTest::mouseClick(legend, Qt::LeftButton);
  EXPECT_FALSE(window->editBoxOpen());
}

TEST(FoodBoxCheck, NumbersNotNegativeWithinTheFieldAndItsDecimals) {
  struct Case {
    int position;
    const char* text;
    bool fits;
    // Empty for a text that is accepted as no data, which is different from an accepted 0.
    std::optional<double> value;
  };
  const double tr = nutrients::markerValue(nutrients::Marker::Trace);
  // Each limit is tried from both sides. At position 5, 100 fits but 100.01 does not, and 1.23
  // fits but 1.234 has a decimal too many. Position 1 takes one decimal and no marker: 87.5
  // passes, 87.55 and Tr do not. Signs, exponents, a decimal comma, inf and nan are refused.
  const Case cases[] = {
      {5, "3.5", true, 3.5},       {5, " 12 ", true, 12.0},    {5, "", true, std::nullopt},
      {5, "   ", true, std::nullopt}, {5, "abc", false, {}},  {5, "3,5", false, {}},
      {5, "-5", false, {}},        {5, "1e2", false, {}},      {5, "inf", false, {}},
      {5, "nan", false, {}},       {5, "100.01", false, {}},   {5, "100", true, 100.0},
      {5, "1.234", false, {}},     {5, "1.23", true, 1.23},    {5, "Tr", true, tr},
      {3, "900", true, 900.0},     {3, "1001", false, {}},     {8, "99999", true, 99999.0},
      {8, "100001", false, {}},    {9, "2000000", true, 2e6},  {9, "100000001", false, {}},
      {1, "87.5", true, 87.5},     {1, "100", true, 100.0},    {1, "101", false, {}},
      {1, "87.55", false, {}},     {1, "Tr", false, {}},       {1, "", true, std::nullopt},
  };
  for (const Case& c : cases) {
    const auto got = zelk::CheckFoodBoxText(c.position, QString::fromUtf8(c.text));
    // An ASSERT, because value() below may be taken only from a result that is ok.
    ASSERT_EQ(got.ok(), c.fits) << c.position << " '" << c.text << "'";
    if (c.fits) {
      EXPECT_EQ(got.value(), c.value) << c.position << " '" << c.text << "'";
    } else {
      // The message quotes the text without its outer spaces, so the user sees what was refused.
      EXPECT_TRUE(got.outcome().failure().text.contains(QString::fromUtf8(c.text).trimmed()));
    }
  }
  // The message names the box: 脂肪 at position 5, 食部 at 1.
  EXPECT_TRUE(zelk::CheckFoodBoxText(5, QStringLiteral("abc"))
                  .outcome()
                  .failure()
                  .text.startsWith(QStringLiteral("“脂肪”的数值“abc”无效。")));
  EXPECT_TRUE(zelk::CheckFoodBoxText(1, QStringLiteral("x")).outcome().failure().text.contains(
      QStringLiteral("食部")));
}

TEST_F(FoodEditorTest, EveryValueBoxRefusesWhatItCannotHoldWithAMessageAndKeepsTheFocus) {
  open();
  window->show();
  addFood(QStringLiteral("我的豆饼"), QStringLiteral("321.5"));
  ASSERT_TRUE(dialogs->calls().empty()) << dialogs->messages().join('\n').toStdString();
  // Keeps the library's bytes as saved, to compare them with the file after all the refusals. The
  // file is closed when the lambda returns, before the window touches it again.
  const QByteArray savedLibrary = [&] {
    QFile f(app.file(kDefaultLibrary));
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
  }();
  // Two failed reads would both be empty and compare equal, so an empty result stops the test
  // here.
  ASSERT_FALSE(savedLibrary.isEmpty());
  const int row = rowOf(QStringLiteral("我的豆饼"));
  ASSERT_GE(row, 0);
  table().setRecNo(row + 1);
  // Starts at 1 because column 0 is the food's name, which is not a value box. Each round begins
  // an edit and cancels it, so the next one finds the button at 修改 again.
  for (int position = 1; position < zelk::kFoodGridColumns; ++position) {
    SCOPED_TRACE(position);
    window->Button_EditClick();  // 修改
    ASSERT_EQ(window->editButtonCaption(), QStringLiteral("保存"));
    QLineEdit* box = window->valueField(position);
    const QString before = box->text();
    box->setText(QStringLiteral("abc"));
    dialogs->clear();
    window->Button_EditClick();  // 保存: refused
    ASSERT_EQ(dialogs->messages().size(), 1);
    // Nutrient names start at position 2: position 5 is nutrients::name(3), 脂肪.
    const QString name = position == 1 ? QStringLiteral("食部") : nutrients::name(position - 2);
    EXPECT_TRUE(dialogs->messages().first().startsWith(QStringLiteral("“") + name +
                                                       QStringLiteral("”的数值“abc”无效。")))
        << dialogs->messages().first().toStdString();
    EXPECT_TRUE(box->hasFocus());
    // The refusal leaves the edit open on the same food, so the user can correct the text without
    // losing the other boxes.
    EXPECT_EQ(window->editButtonCaption(), QStringLiteral("保存"));
    EXPECT_EQ(window->editedRecord().name, QStringLiteral("我的豆饼"));
    // Enter in the box refuses it the same way.
    dialogs->clear();
    QTest::keyClick(box, Qt::Key_Return);
    EXPECT_EQ(dialogs->messages().size(), 1);
    EXPECT_TRUE(box->hasFocus());
    // The refused text is replaced before cancelling, so the edit ends with a value the box can
    // hold.
    box->setText(before);
    window->SpeedButton_CancelClick();
  }
  // Nothing was written: neither the food nor the library file.
  table().setRecNo(row + 1);
  EXPECT_DOUBLE_EQ(table().field(QStringLiteral("Y30")).asFloat(), 321.5);
  EXPECT_DOUBLE_EQ(table().field(QStringLiteral("Y32")).asFloat(), 0.0);
  QFile f(app.file(kDefaultLibrary));
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  // Comparing all bytes shows that no refused save rewrote the library, not even in part.
  EXPECT_EQ(f.readAll(), savedLibrary);

  // An emptied box is no data, never 0; a fitting value is written.
  dialogs->clear();
  window->Button_EditClick();
  window->valueField(5)->setText(QString());     // 脂肪
  window->valueField(4)->setText(QStringLiteral("7.25"));  // 蛋白质
  window->Button_EditClick();
  ASSERT_TRUE(dialogs->calls().empty()) << dialogs->messages().join('\n').toStdString();
  // Looked up again after the save instead of trusting the earlier row number.
  table().setRecNo(rowOf(QStringLiteral("我的豆饼")) + 1);
  // Asks for null itself, because a stored 0 would mean that the food has been measured and
  // contains no fat.
  EXPECT_TRUE(table().field(QStringLiteral("Y32")).isNull());
  EXPECT_DOUBLE_EQ(table().field(QStringLiteral("Y31")).asFloat(), 7.25);
}

TEST_F(FoodEditorTest, ABoxThatDoesNotFitKeepsTheWindowOpenOnIt) {
  open();
  window->show();
  addFood(QStringLiteral("我的豆饼"), QStringLiteral("321.5"));
  table().setRecNo(rowOf(QStringLiteral("我的豆饼")) + 1);
  window->Button_EditClick();
  window->valueField(5)->setText(QStringLiteral("-5"));
  dialogs->clear();
  // The open edit has to be taken over before the window can close. -5 does not fit, so closing
  // stops there with one message and does not reach the question about saving.
  window->close();
  EXPECT_TRUE(window->isVisible());
  EXPECT_EQ(dialogs->messages().size(), 1);
  EXPECT_TRUE(window->valueField(5)->hasFocus());
  window->valueField(5)->setText(QStringLiteral("5"));
  // Now that the box fits, closing gets as far as this question, and the window goes after the
  // save.
  dialogs->answer(ui::MsgResult::Yes);  // save the changes
  window->close();
  EXPECT_FALSE(window->isVisible());
}
