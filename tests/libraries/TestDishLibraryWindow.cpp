// The dish library window used as a person would: a category, a dish named
// in its box, ingredients typed and looked up, amounts and prices entered in
// the grid, the panel per reference weight, delete, and the close with each
// answer to the save question.
#include "core/dishes/CategoryFile.h"
#include "core/dishes/DishEditing.h"
#include "libraries/dishes/CategoryEditorWindow.h"
#include "libraries/dishes/DishLibraryWindow.h"
#include "libraries/dishes/DishMoveWindow.h"
#include "platform/table/TableModel.h"
#include "tests/core/DataModuleFixture.h"

#include <QInputMethodEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTest>

namespace {

using namespace dmtest;

class DishLibraryWindowTest : public ::testing::Test {
 protected:
  TempAppDir app;
  ui::ScriptedDialogsScope dialogs;
  zelk::AppContext ctx;
  std::unique_ptr<DataModule> dm;
  std::unique_ptr<DishLibraryWindow> window;

  void SetUp() override {
    for (const char* d : {"Working", "Temp_", "SdbFile", "CYLib", "UserFile"})
      app.mkdir(QString::fromUtf8(d));
    createWith(layouts::Layout::FoodComposition, QStringLiteral("Temp_"),
               QStringLiteral("SWCF.dat"),
               {food(QStringLiteral("04002"), QStringLiteral("番茄"),
                     {{0, 94.4}, {1, 20}, {2, 0.9}, {11, 0.03}}, QStringLiteral("蔬菜类及制品")),
                food(QStringLiteral("11001"), QStringLiteral("鸡蛋"),
                     {{0, 74}, {1, 144}, {2, 13.3}, {11, 0.11}}, QStringLiteral("蛋类及制品")),
                food(QStringLiteral("11002"), QStringLiteral("鸡蛋白"), {{1, 60}},
                     QStringLiteral("蛋类及制品")),
                food(QStringLiteral("19001"), QStringLiteral("花生油"), {{1, 899}, {3, 99.9}},
                     QStringLiteral("油脂类"))});
    for (layouts::Layout l : {layouts::Layout::DishMaster, layouts::Layout::InstalledDishIngredient,
                              layouts::Layout::DishText})
      createWith(l, QStringLiteral("CYLib"),
                 l == layouts::Layout::DishMaster ? QStringLiteral("CYBaseM.dat")
                 : l == layouts::Layout::DishText ? QStringLiteral("CYBaseT.dat")
                                                  : QStringLiteral("CYBaseS.dat"),
                 {});
    createWith(layouts::Layout::InstalledUserDishName, QStringLiteral("SdbFile"),
               QStringLiteral("UserCYName.dat"), {});
    ASSERT_TRUE(zelk::WriteDefaultCategoryFile(QStringLiteral("CYLib\\")));
    dm = makeDataModule(ctx);
    dm->flags.dishRewrite = 0;
    dm->DBTable_SWCF.bind(QStringLiteral("Temp_"), QStringLiteral("SWCF.dat"));
    dm->DBTable_SWCF.open();
    window = std::make_unique<DishLibraryWindow>(ctx, *dm);
    window->show();
  }
  void TearDown() override {
    window.reset();
    dm.reset();
  }

  template <typename T>
  T* child(const char* name) {
    T* w = window->findChild<T*>(QString::fromLatin1(name));
    EXPECT_NE(w, nullptr) << name;
    return w;
  }
  void type(const char* box, const QString& text) {
    auto* edit = child<QLineEdit>(box);
    edit->setFocus();
    // Text as an input method commits it (key events carry ASCII only).
    QInputMethodEvent commit;
    commit.setCommitString(text);
    QCoreApplication::sendEvent(edit, &commit);
    QTest::keyClick(edit, Qt::Key_Return);
  }
  // A grid cell edited and left, as the delegate commits it.
  void enterCell(int column, const QVariant& value) {
    auto* grid = child<QTableView>("DBGrid2");
    const QModelIndex at = grid->model()->index(grid->currentIndex().row(), column);
    ASSERT_TRUE(grid->model()->setData(at, value, Qt::EditRole));
  }
  db::Table& s() { return dm->DBTable_CyBaseS; }
  db::Table& m() { return dm->DBTable_CyBaseM; }
};

TEST_F(DishLibraryWindowTest, ADishWithThreeIngredientsByTypedNames) {
  EXPECT_EQ(window->objectName(), QStringLiteral("Form_CYBase"));
  EXPECT_EQ(window->windowTitle(), QStringLiteral("成品菜肴库管理窗口"));
  // All categories: no dish can be added.
  type("Edit_CYName", QStringLiteral("番茄炒蛋"));
  ASSERT_EQ(dialogs->messages(), QStringList{QStringLiteral("请选择菜肴类别")});
  dialogs->clear();
  child<QLineEdit>("Edit_CYName")->clear();

  QTest::mouseClick(child<QPushButton>("FlatSpeedButton_L3"), Qt::LeftButton);  // 荤素菜类
  EXPECT_EQ(window->files().dishCategory, 3);
  type("Edit_CYName", QStringLiteral("番茄炒蛋"));
  ASSERT_TRUE(dialogs->calls().empty()) << dialogs->messages().join('|').toStdString();
  EXPECT_EQ(m().field(QStringLiteral("关联")).asString(), QStringLiteral("3番茄炒蛋"));
  EXPECT_EQ(window->files().state, zelk::DishLibraryState::NameAccepted);

  type("Edit_SWName", QStringLiteral("番茄"));
  enterCell(1, 250.0);
  type("Edit_SWName", QStringLiteral("鸡蛋"));  // exact name among several holding it
  enterCell(1, 150.0);
  enterCell(2, 12.0);
  type("Edit_SWName", QStringLiteral("花生"));  // the only food holding the text
  enterCell(1, 10.0);
  ASSERT_TRUE(dialogs->calls().empty()) << dialogs->messages().join('|').toStdString();
  EXPECT_EQ(window->files().state, zelk::DishLibraryState::Changed);

  ASSERT_EQ(s().recordCount(), 3);
  // 38 values of each row, worked out from the food table: per 100 g × amount.
  const struct {
    const char* name;
    double amount;
    std::map<int, double> per100;
  } rows[] = {{"番茄", 250, {{0, 94.4}, {1, 20}, {2, 0.9}, {11, 0.03}}},
              {"鸡蛋", 150, {{0, 74}, {1, 144}, {2, 13.3}, {11, 0.11}}},
              {"花生油", 10, {{1, 899}, {3, 99.9}}}};
  for (int r = 0; r < 3; ++r) {
    s().setRecNo(r + 1);
    EXPECT_EQ(s().field(QStringLiteral("原料名称")).asString(), QString::fromUtf8(rows[r].name));
    for (int k = 0; k < 38; ++k) {
      const auto it = rows[r].per100.find(k);
      if (it == rows[r].per100.end()) {
        EXPECT_TRUE(s().field(Y(k)).isNull()) << rows[r].name << " " << k;
      } else {
        // Energy is kept in whole kilocalories, the others to 0.1 or 0.01.
        EXPECT_NEAR(s().field(Y(k)).asFloat(), it->second * rows[r].amount / 100,
                    k == 1 ? 0.5 : 0.051)
            << rows[r].name << " " << k;
      }
    }
  }
  EXPECT_DOUBLE_EQ(m().field(QStringLiteral("总量")).asFloat(), 410.0);
  EXPECT_DOUBLE_EQ(m().field(Y(1)).asFloat(), 356.0);  // 50 + 216 + 89.9, whole kilocalories
  // The price: 12 yuan/kg × 150 g at the new dish's 45 %.
  EXPECT_EQ(m().field(QStringLiteral("售价")).asString(), QStringLiteral("3.27"));

  // The panel per 100 g: energy 356 / 410 × 100 = 86.8 → 87.
  QCoreApplication::processEvents();
  EXPECT_EQ(window->panelText(1, 0), QStringLiteral("410"));
  EXPECT_EQ(window->panelText(1, 1), QStringLiteral("356"));
  EXPECT_EQ(window->panelText(2, 1), QStringLiteral("87"));
  window->SetReferenceWeight(205);
  EXPECT_EQ(window->panelText(2, 1), QStringLiteral("178"));
  EXPECT_EQ(zelk::ReadReferenceWeight(), 205);
  EXPECT_EQ(window->statusText(1), QStringLiteral(" 荤素菜类 1 种菜肴"));

  // An amount changed with the mouse and left is recomputed all the same.
  s().setRecNo(1);
  child<QTableView>("DBGrid2")->setCurrentIndex(child<QTableView>("DBGrid2")->model()->index(0, 1));
  enterCell(1, 100.0);
  s().setRecNo(1);
  EXPECT_DOUBLE_EQ(s().field(Y(1)).asFloat(), 20.0);
  EXPECT_DOUBLE_EQ(m().field(QStringLiteral("总量")).asFloat(), 260.0);
}

TEST_F(DishLibraryWindowTest, NamesAreUniqueAcrossCategoriesAndDeleteAsks) {
  QTest::mouseClick(child<QPushButton>("FlatSpeedButton_L1"), Qt::LeftButton);
  type("Edit_CYName", QStringLiteral("红烧肉"));
  QTest::mouseClick(child<QPushButton>("FlatSpeedButton_L2"), Qt::LeftButton);
  type("Edit_CYName", QStringLiteral("红烧肉"));
  ASSERT_EQ(dialogs->messages().size(), 1);
  EXPECT_TRUE(dialogs->messages()[0].contains(QStringLiteral("已有")));
  EXPECT_EQ(allRows(m(), QStringLiteral("Name")).size(), 1);
  type("Edit_CYName", QStringLiteral("一二三四五六七八九十甲"));
  EXPECT_EQ(dialogs->messages().size(), 2);
  EXPECT_EQ(allRows(m(), QStringLiteral("Name")).size(), 1);

  QTest::mouseClick(child<QPushButton>("FlatSpeedButton_L1"), Qt::LeftButton);
  dialogs->answer(ui::MsgResult::No);
  QTest::mouseClick(child<QPushButton>("FlatButton_DelCY"), Qt::LeftButton);
  EXPECT_EQ(allRows(m(), QStringLiteral("Name")).size(), 1);
  dialogs->answer(ui::MsgResult::Yes);
  QTest::mouseClick(child<QPushButton>("FlatButton_DelCY"), Qt::LeftButton);
  EXPECT_TRUE(allRows(m(), QStringLiteral("Name")).isEmpty());
}

TEST_F(DishLibraryWindowTest, CloseAsksAndEachAnswerLeavesTheStoredLibraryAsItShould) {
  struct Case {
    int answer;
    bool closes;
    int stored;  // dishes in CYLib\ afterwards
  };
  const Case cases[] = {{2, false, 0}, {1, true, 0}, {0, true, 1}};
  for (const Case& c : cases) {
    window.reset();
    dialogs->clear();
    window = std::make_unique<DishLibraryWindow>(ctx, *dm);
    window->files().libraryFile = app.file(QStringLiteral("UserFile/close.Cys"));
    window->show();
    QTest::mouseClick(child<QPushButton>("FlatSpeedButton_L0"), Qt::LeftButton);
    type("Edit_CYName", QStringLiteral("米饭%1").arg(c.answer));
    window->files().state = zelk::DishLibraryState::Changed;
    dialogs->answer(c.answer);
    window->close();
    EXPECT_EQ(window->isVisible(), !c.closes) << c.answer;
    EXPECT_EQ(dialogs->calls().size(), 1u);
    db::Table stored;
    stored.bind(QStringLiteral("CYLib"), QStringLiteral("CYBaseM.dat"));
    stored.open();
    EXPECT_EQ(stored.recordCount(), c.stored) << c.answer;
  }
  EXPECT_TRUE(ctx.weekFilePath.isEmpty());
}

TEST_F(DishLibraryWindowTest, MoveWindowWaitsForACategoryAndTheEditorRefusesADuplicate) {
  QTest::mouseClick(child<QPushButton>("FlatSpeedButton_L1"), Qt::LeftButton);
  type("Edit_CYName", QStringLiteral("红烧肉"));
  {
    DishMoveWindow move(*dm, QStringLiteral("Working\\"), window.get());
    auto* ok = move.findChild<QPushButton*>(QStringLiteral("Button_OK"));
    ASSERT_NE(ok, nullptr);
    EXPECT_FALSE(ok->isEnabled());
    move.choose(QStringLiteral("汤煲类"));
    EXPECT_TRUE(ok->isEnabled());
    move.OkClick();
    EXPECT_TRUE(move.moved());
  }
  EXPECT_TRUE(allRows(m(), QStringLiteral("关联")).contains(QStringLiteral("5红烧肉")));
  CategoryEditorWindow editor(QStringLiteral("Working\\"), window.get());
  editor.findChild<QLineEdit*>(QStringLiteral("FlatEdit12"))->setText(QStringLiteral("汤煲类"));
  editor.OkClick();
  EXPECT_FALSE(editor.changed());
  EXPECT_EQ(dialogs->messages().size(), 1);
  editor.findChild<QLineEdit*>(QStringLiteral("FlatEdit12"))->setText(QStringLiteral("西点"));
  editor.OkClick();
  EXPECT_TRUE(editor.changed());
  EXPECT_EQ(zelk::ReadCategoryCaption(QStringLiteral("Working\\"), 10), QStringLiteral("西点"));
}

}  // namespace
