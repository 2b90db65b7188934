// The ingredient pickers of the dish library as the day window opens it:
// "录入主料" and "速录主料" in the picker panel, a food picked into the empty
// or a new ingredient row, and the current ingredient replaced through
// either picker, its 38 values recomputed for its amount at once; a pick
// going on to its amount, no ingredient for a dish without its name, and
// the save closing the picker.
#include "core/dishes/CategoryFile.h"
#include "core/dishes/DishEditing.h"
#include "daywindow/entry/DishLibraryPickers.h"
#include "daywindow/entry/FoodPicker.h"
#include "daywindow/entry/QuickEntryGrid.h"
#include "platform/text/Gbk.h"
#include "tests/core/DataModuleFixture.h"
#include "tests/libraries/DishLibraryDriving.h"

#include <QInputMethodEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTableWidget>
#include <QTest>

namespace {

using namespace dmtest;

QString u(const char* s) { return QString::fromUtf8(s); }

class DishLibraryPickersTest : public ::testing::Test {
 protected:
  TempAppDir app;
  ui::ScriptedDialogsScope dialogs;
  zelk::AppContext ctx{app.path()};
  std::unique_ptr<DataModule> dm;
  std::unique_ptr<DishLibraryWithPickers> window;

  void SetUp() override {
    for (const char* d : {"Working", "Temp_", "SdbFile", "CYLib", "UserFile"})
      app.mkdir(QString::fromUtf8(d));
    createWith(
        layouts::Layout::FoodComposition, QStringLiteral("Temp_"), QStringLiteral("SWCF.dat"),
        {food(QStringLiteral("04002"), u("番茄"), {{0, 94.4}, {1, 20}, {2, 0.9}, {11, 0.03}},
              u("蔬菜类及制品"), u("茄果、瓜菜类")),
         food(QStringLiteral("11001"), u("鸡蛋"), {{0, 74}, {1, 144}, {2, 13.3}, {11, 0.11}},
              u("蛋类及制品")),
         food(QStringLiteral("11002"), u("鸡蛋白"), {{0, 84}, {1, 60}, {2, 11.6}}, u("蛋类及制品")),
         food(QStringLiteral("19001"), u("花生油"), {{1, 899}, {3, 99.9}}, u("油脂类"))});
    dishdrive::createEmptyDishLibrary();
    createWith(layouts::Layout::RecentFoods, QStringLiteral("SdbFile"),
               QStringLiteral("Foodrank.dat"), {});
    for (int k = 1; k <= 8; ++k)
      app.write(QStringLiteral("SdbFile\\QLr%1.txt").arg(k),
                gbk::encodeLines(k == 7   ? QStringList{u("鸡蛋"), u("鸡蛋白")}
                                 : k == 8 ? QStringList{u("花生油")}
                                          : QStringList{}));
    ASSERT_TRUE(zelk::WriteDefaultCategoryFile(ctx.appFolder(), QStringLiteral("CYLib\\")));
    dm = makeDataModule(ctx, *dialogs);
    dm->flags.dishRewrite = 0;
    dm->foods.composition.bind(QStringLiteral("Temp_"), QStringLiteral("SWCF.dat"));
    dm->foods.composition.open();
    window = std::make_unique<DishLibraryWithPickers>(ctx, *dm);
    window->show();
    // 番茄炒蛋 in category 3.
    QTest::mouseClick(window->findChild<QPushButton*>(QStringLiteral("FlatSpeedButton_L3")),
                      Qt::LeftButton);
    window->findChild<QPushButton*>(QStringLiteral("FlatButton_AddCY"))->click();
    nameInGrid(u("番茄炒蛋"));
    ASSERT_TRUE(dialogs->calls().empty()) << dialogs->messages().join('|').toStdString();
  }
  void TearDown() override {
    EXPECT_TRUE(dialogs->calls().empty()) << dialogs->messages().join('|').toStdString();
    window.reset();
    dm.reset();
  }
  static void settle() {
    for (int i = 0; i < 4; ++i) {
      QCoreApplication::processEvents();
      QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
  }
  // The dish name typed into the dish grid's open editor, then Enter.
  void nameInGrid(const QString& name) {
    dishdrive::typeIntoGrid(window.get(), "DBGrid1", "NameEditor", name);
  }
  void amount(double grams) {
    auto* grid = window->findChild<QTableView*>(QStringLiteral("DBGrid2"));
    const QModelIndex at = grid->model()->index(s().recNo() - 1, 1);
    ASSERT_TRUE(grid->model()->setData(at, grams, Qt::EditRole));
  }
  db::Table& s() { return dm->dishLibrary.ingredients; }
  db::Table& m() { return dm->dishLibrary.dishes; }
  std::vector<double> values() {
    std::vector<double> v;
    for (int k = 0; k < 38; ++k) v.push_back(s().field(Y(k)).asFloat());
    return v;
  }
  // The current row's 38 values as the ingredient lookup computes them.
  std::vector<double> lookedUp() {
    const std::vector<double> before = values();
    EXPECT_TRUE(zelk::LookupIngredient(*dm).ok());
    const std::vector<double> after = values();
    EXPECT_EQ(after, before);
    return after;
  }
  template <typename T>
  T* child(const char* name) {
    T* w = window->findChild<T*>(QString::fromLatin1(name));
    EXPECT_NE(w, nullptr) << name;
    return w;
  }
  // The food picker opened and the food of that name entered from it.
  FoodPicker* pickFood(const QString& name) {
    window->FoodPickerClick();
    settle();
    auto* picker = qobject_cast<FoodPicker*>(window->picker());
    EXPECT_NE(picker, nullptr);
    if (!picker) return nullptr;
    picker->searchBox()->setText(name);
    picker->SpeedButton_CZClick();
    picker->list()->setCurrentCell(0, 0);
    picker->EnterChosenFood();
    return picker;
  }
  QLineEdit* amountEditor() { return dishdrive::gridEditor(window.get(), "DBGrid2", "AmountEditor"); }
  bool onIngredient(const QString& name) {
    for (int r = 1; r <= s().recordCount(); ++r) {
      s().setRecNo(r);
      if (s().field(QStringLiteral("原料名称")).asString() == name) return true;
    }
    return false;
  }
};

TEST_F(DishLibraryPickersTest, PickedFoodsFillTheIngredientsAndReplaceTheCurrentOne) {
  EXPECT_EQ(window->findChild<QPushButton*>(QStringLiteral("FlatButton_SWIn"))->toolTip(),
            u("从食物成分库录入菜肴主料"));
  EXPECT_EQ(window->findChild<QPushButton*>(QStringLiteral("FlatButton_QSWIn"))->toolTip(),
            u("从快速窗口录入菜肴主料"));
  // "录入主料": the first food fills the dish's first row, the next appends.
  window->findChild<QPushButton*>(QStringLiteral("FlatButton_SWIn"))->click();
  settle();
  auto* picker = qobject_cast<FoodPicker*>(window->picker());
  ASSERT_NE(picker, nullptr);
  EXPECT_EQ(picker->objectName(), QStringLiteral("Form_CYswIn"));
  EXPECT_FALSE(window->pickerPanel()->isHidden());
  EXPECT_TRUE(picker->listedNames().isEmpty());  // nothing until a click or a search
  picker->searchBox()->setText(u("番茄"));
  picker->SpeedButton_CZClick();
  picker->list()->setCurrentCell(0, 0);
  picker->EnterChosenFood();
  ASSERT_EQ(s().recordCount(), 1);
  EXPECT_EQ(s().field(QStringLiteral("原料名称")).asString(), u("番茄"));
  EXPECT_EQ(s().field(QStringLiteral("关联")).asString(), u("3番茄炒蛋"));
  amount(250);
  picker->searchBox()->setText(u("鸡蛋"));
  picker->SpeedButton_CZClick();
  EXPECT_EQ(picker->listedNames(), (QStringList{u("鸡蛋"), u("鸡蛋白")}));
  picker->list()->setCurrentCell(0, 0);
  picker->EnterChosenFood();
  ASSERT_EQ(s().recordCount(), 2);
  amount(150);
  ASSERT_TRUE(onIngredient(u("鸡蛋")));
  EXPECT_NEAR(s().field(Y(1)).asFloat(), 216, 0.5);
  EXPECT_EQ(picker->recent().names().mid(0, 2), (QStringList{u("鸡蛋"), u("番茄")}));

  // The egg replaced through the quick lists: 150 g of egg white at once.
  window->QuickPickerClick();
  settle();
  auto* quick = qobject_cast<QuickEntryGrid*>(window->picker());
  ASSERT_NE(quick, nullptr);
  EXPECT_EQ(quick->objectName(), QStringLiteral("Form_CYQSwlr"));
  for (int i = 0; i < 500 && quick->loading(); ++i) QTest::qWait(5);
  settle();
  ASSERT_TRUE(onIngredient(u("鸡蛋")));
  // The ellipsis of the name column is the one way to it.
  EXPECT_EQ(window->findChild<QPushButton*>(QStringLiteral("FlatButton_RepSW")), nullptr);
  window->ReplaceIngredientClick();
  quick->grid()->setCurrentCell(1, 6);  // 鸡蛋白
  quick->Add_Sw1();
  ASSERT_EQ(s().recordCount(), 2);
  EXPECT_EQ(s().field(QStringLiteral("原料名称")).asString(), u("鸡蛋白"));
  EXPECT_EQ(s().field(QStringLiteral("BH")).asString(), QStringLiteral("11002"));
  EXPECT_DOUBLE_EQ(s().field(kAmount).asFloat(), 150);
  std::vector<double> white = lookedUp();
  EXPECT_NEAR(white[1], 90, 0.5);
  EXPECT_NEAR(white[2], 17.4, 0.05);
  EXPECT_NEAR(m().field(Y(1)).asFloat(), 50 + white[1], 0.5);

  // ... and through the food picker: 150 g of oil.
  window->FoodPickerClick();
  settle();
  picker = qobject_cast<FoodPicker*>(window->picker());
  ASSERT_NE(picker, nullptr);
  ASSERT_TRUE(onIngredient(u("鸡蛋白")));
  window->ReplaceIngredientClick();
  picker->searchBox()->setText(u("花生油"));
  picker->SpeedButton_CZClick();
  picker->list()->setCurrentCell(0, 0);
  picker->EnterChosenFood();
  ASSERT_EQ(s().recordCount(), 2);
  EXPECT_EQ(s().field(QStringLiteral("原料名称")).asString(), u("花生油"));
  const std::vector<double> oil = lookedUp();
  EXPECT_NEAR(oil[1], 1348.5, 0.5);
  EXPECT_NEAR(oil[3], 149.85, 0.06);  // one decimal
  EXPECT_NEAR(m().field(Y(1)).asFloat(), 50 + oil[1], 0.5);
  EXPECT_EQ(window->files().state, zelk::DishLibraryState::Changed);

  // "关闭" empties the panel.
  picker->CloseClick();
  settle();
  EXPECT_EQ(window->picker(), nullptr);
  EXPECT_TRUE(window->pickerPanel()->isHidden());
}

TEST_F(DishLibraryPickersTest, APickedFoodGoesOnToItsAmountWhoseEditorOpensAMomentLater) {
  pickFood(u("番茄"));
  auto* grid = child<QTableView>("DBGrid2");
  EXPECT_EQ(window->focusWidget(), grid);
  EXPECT_EQ(grid->currentIndex().row(), s().recNo() - 1);
  EXPECT_EQ(grid->currentIndex().column(), 1);
  EXPECT_EQ(amountEditor(), nullptr);  // not at once: the picker is still busy with its pick
  for (int i = 0; i < 100 && !amountEditor(); ++i) QTest::qWait(10);
  ASSERT_NE(amountEditor(), nullptr);
  dishdrive::typeIntoGrid(window.get(), "DBGrid2", "AmountEditor", QStringLiteral("250"));
  ASSERT_TRUE(onIngredient(u("番茄")));
  EXPECT_DOUBLE_EQ(s().field(kAmount).asFloat(), 250);
  EXPECT_NEAR(s().field(Y(1)).asFloat(), 50, 0.5);
}

TEST_F(DishLibraryPickersTest, NoIngredientIsEnteredForADishWithoutItsName) {
  const QString refused = u("菜肴名称不能为空\r先要在左框中添加菜肴名称。");
  // A picker opened for the named dish, then a new dish started: a food
  // picked before the new dish has its name goes nowhere.
  FoodPicker* picker = pickFood(u("番茄"));
  ASSERT_NE(picker, nullptr);
  ASSERT_EQ(allRows(s(), QStringLiteral("关联")), QStringList{u("3番茄炒蛋")});
  child<QPushButton>("FlatButton_AddCY")->click();
  ASSERT_EQ(m().state(), db::State::Insert);
  picker->searchBox()->setText(u("鸡蛋"));
  picker->SpeedButton_CZClick();
  picker->list()->setCurrentCell(0, 0);
  picker->EnterChosenFood();
  EXPECT_EQ(dialogs->messages(), QStringList{refused});
  // No row without its dish's link.
  EXPECT_EQ(allRows(s(), QStringLiteral("关联")), QStringList{u("3番茄炒蛋")});
  window->ClosePickers();
  settle();

  // Neither picker opens for it.
  for (const char* button : {"FlatButton_SWIn", "FlatButton_QSWIn"}) {
    SCOPED_TRACE(button);
    dialogs->clear();
    child<QPushButton>(button)->click();
    settle();
    EXPECT_EQ(window->picker(), nullptr);
    EXPECT_TRUE(window->pickerPanel()->isHidden());
    ASSERT_EQ(dialogs->calls().size(), 1u);
    EXPECT_EQ(dialogs->calls()[0].text, refused);
  }
  // No row without its dish's link.
  EXPECT_EQ(allRows(s(), QStringLiteral("关联")), QStringList{u("3番茄炒蛋")});
  dialogs->clear();
}

TEST_F(DishLibraryPickersTest, TheSaveClosesThePicker) {
  window->files().libraryFile = app.file(QStringLiteral("UserFile/pick.Cys"));
  for (bool quick : {false, true}) {
    SCOPED_TRACE(quick ? "速录主料" : "录入主料");
    if (quick)
      window->QuickPickerClick();
    else
      window->FoodPickerClick();
    settle();
    ASSERT_NE(window->picker(), nullptr);
    if (auto* lists = qobject_cast<QuickEntryGrid*>(window->picker()))
      for (int i = 0; i < 500 && lists->loading(); ++i) QTest::qWait(5);
    window->N_SaveClick();
    settle();
    EXPECT_EQ(window->picker(), nullptr);
    EXPECT_TRUE(window->pickerPanel()->isHidden());
    EXPECT_EQ(window->files().state, zelk::DishLibraryState::Clean);
  }
}

}  // namespace
