// The dish library window used as a person would: a category, a dish named
// in the dish grid, ingredients typed into the ingredient grid and looked
// up (one through the pick list), the Enter chain from name to amount,
// price and the next row, the calculator, the panel per reference weight,
// the pop-up menus, the mouse wheel, the refresh with its busy panel and
// resume row, delete, Enter on a dish of the grid, and the close with each
// answer to the save question.
#include "core/dishes/CategoryFile.h"
#include "core/dishes/DishEditing.h"
#include "core/foodentry/FoodEntryChecks.h"
#include "libraries/dishes/BusyPanel.h"
#include "libraries/dishes/CategoryEditorWindow.h"
#include "libraries/dishes/DishLibraryWindow.h"
#include "libraries/dishes/DishMoveWindow.h"
#include "libraries/dishes/ReferenceWeightBox.h"
#include "libraries/dishes/ReferenceWeightWindow.h"
#include "libraries/picking/PickList.h"
#include "platform/table/TableModel.h"
#include "tests/core/DataModuleFixture.h"
#include "tests/libraries/DishLibraryDriving.h"

#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QSpinBox>
#include <QTableView>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QWheelEvent>

namespace {

using namespace dmtest;

// Drives a real dish library window over a temporary application folder and checks what reaches
// the dish and ingredient tables, the panel, the settings and the message log. SetUp lays down
// folders, a four-food table, an empty library and the category file before the data module and
// then the window are built on them. Tests press buttons or type into the open cell editor, and
// Enter carries the entry on to the next editor, so each step relies on the one before. Dialogs
// are scripted: an answer is queued before the action that asks for it, and messages pile up until
// cleared.
class DishLibraryWindowTest : public ::testing::Test {
 protected:
  // Declared first because ctx takes its path; members are destroyed in reverse order, so the
  // folder outlives everything built on it.
  TempAppDir app;
  // Records each message and hands out queued answers. An empty call list is how the tests prove
  // that a step asked and refused nothing.
  ui::ScriptedDialogsScope dialogs;
  zelk::AppContext ctx{app.path()};
  std::unique_ptr<DataModule> dm;
  // Built on ctx and *dm, so it has to go before either of them.
  std::unique_ptr<DishLibraryWindow> window;

  // The order matters: the tables and the category file must be on disk before the data module is
  // made, and the food table must be open before the window is built over it.
  void SetUp() override {
    for (const char* d : {"Working", "Temp_", "SdbFile", "CYLib", "UserFile"})
      app.mkdir(QString::fromUtf8(d));
    // The numbers are zero-based positions among the 38 values, per 100 g; positions left out stay
    // null. The names are chosen for the lookup: 番茄 and 花生 each occur in one food, while 鸡蛋 occurs
    // in both 鸡蛋 and 鸡蛋白 and so calls up the pick list.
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
    dishdrive::createEmptyDishLibrary();
    createWith(layouts::Layout::QueryList, QStringLiteral("SdbFile"), QStringLiteral("ListCx.dat"),
               {});
    ASSERT_TRUE(zelk::WriteDefaultCategoryFile(ctx.appFolder(), QStringLiteral("CYLib\\")));
    dm = makeDataModule(ctx, *dialogs);
    dm->flags.dishRewrite = 0;
    dm->foods.composition.bind(QStringLiteral("Temp_"), QStringLiteral("SWCF.dat"));
    dm->foods.composition.open();
    openWindow();
  }
  // The window works on the data module by reference, so it is destroyed first.
  void TearDown() override {
    window.reset();
    dm.reset();
  }
  void openWindow() {
    // The old window is destroyed before the new one is constructed. Assignment alone would build
    // the new one first, leaving two windows over one data module for a moment.
    window.reset();
    window = std::make_unique<DishLibraryWindow>(ctx, *dm);
    window->show();
  }

  template <typename T>
  T* child(const char* name) {
    // A missing child fails the test but null is still returned, because a fatal assertion cannot
    // be used in a function that returns a value.
    T* w = window->findChild<T*>(QString::fromLatin1(name));
    EXPECT_NE(w, nullptr) << name;
    return w;
  }
  QAction* action(const char* name) { return child<QAction>(name); }
  void click(const char* button) { QTest::mouseClick(child<QPushButton>(button), Qt::LeftButton); }
  // The grid's open cell editor: kind "NameEditor", "AmountEditor" or
  // "PriceEditor"; null when none is open.
  QLineEdit* editor(const char* grid, const char* kind) {
    // Pending deferred deletes are carried out and hidden editors skipped, so an editor that has
    // just closed does not count as open.
    return dishdrive::gridEditor(window.get(), grid, kind);
  }
  // Text typed into the open editor of a grid, then Enter.
  void typeIn(const char* grid, const char* kind, const QString& text) {
    // A fatal failure in here ends just the helper; the calling test runs on with its next
    // statement.
    dishdrive::typeIntoGrid(window.get(), grid, kind, text);
  }
  // A new dish of the chosen category named in the dish grid.
  void addDish(const QString& name) {
    // Needs a chosen category, since otherwise the button shows a message and opens no editor.
    // Once the name is accepted, a new ingredient row is started with its name editor open, which
    // is where the callers go on typing.
    click("FlatButton_AddCY");
    typeIn("DBGrid1", "NameEditor", name);
  }
  // The pick list answers with the candidate of that name.
  void pickFromList(const QString& name) {
    // The name is captured by value because the callback runs later, inside the Enter that looks
    // up the ingredient. It must therefore be set before the name is typed.
    window->runPickList = [this, name](PickList& list) {
      db::Table& cx = dm->foods.candidates;
      // Record numbers start at 1. The loop leaves the matching candidate current for
      // PickCandidate; without a match the last candidate would be the one picked.
      for (int r = 1; r <= cx.recordCount(); ++r) {
        cx.setRecNo(r);
        if (cx.field(QStringLiteral("Name")).asString() == name) break;
      }
      list.PickCandidate();
    };
  }
  // A grid cell edited and left with the mouse, as the delegate commits it.
  void enterCell(int column, const QVariant& value) {
    // The row comes from the grid's current index, so the caller sets that first. Writing through
    // the model opens no editor and so starts no Enter chain.
    auto* grid = child<QTableView>("DBGrid2");
    const QModelIndex at = grid->model()->index(grid->currentIndex().row(), column);
    ASSERT_TRUE(grid->model()->setData(at, value, Qt::EditRole));
  }
  // The ingredient rows, normally filtered to the current dish: moving to another dish changes
  // what this table counts and shows. Tests that need the rows of all dishes switch the filter
  // off.
  db::Table& s() { return dm->dishLibrary.ingredients; }
  db::Table& m() { return dm->dishLibrary.dishes; }
  // Text for failure output: the messages so far, joined with a bar.
  std::string shown() { return dialogs->messages().join('|').toStdString(); }
};

// Walks the whole entry path once: refusal without a category, three ingredients typed in a chain,
// the computed values and totals, the panel, and then corrections made to rows already entered.
TEST_F(DishLibraryWindowTest, ADishWithThreeIngredientsTypedIntoTheGrids) {
  EXPECT_EQ(window->objectName(), QStringLiteral("Form_CYBase"));
  EXPECT_EQ(window->windowTitle(), QStringLiteral("成品菜肴库管理窗口"));
  // All categories: no dish can be added, by the button or a double click.
  click("FlatButton_AddCY");
  // The click goes to the viewport because that is the widget of a table view that receives mouse
  // events.
  QTest::mouseDClick(child<QTableView>("DBGrid1")->viewport(), Qt::LeftButton);
  EXPECT_EQ(dialogs->messages(),
            (QStringList{QStringLiteral("请选择菜肴类别"), QStringLiteral("请选择菜肴类别")}));
  EXPECT_EQ(editor("DBGrid1", "NameEditor"), nullptr);
  EXPECT_TRUE(allRows(m(), QStringLiteral("Name")).isEmpty());
  dialogs->clear();

  click("FlatSpeedButton_L3");  // 荤素菜类
  EXPECT_EQ(window->files().dishCategory, 3);
  addDish(QStringLiteral("番茄炒蛋"));
  ASSERT_TRUE(dialogs->calls().empty()) << shown();
  // The link field is the category number followed by the dish name, here 3 and 番茄炒蛋. Ingredient
  // rows carry the same text, which ties them to their dish.
  EXPECT_EQ(m().field(QStringLiteral("关联")).asString(), QStringLiteral("3番茄炒蛋"));
  EXPECT_EQ(window->files().state, zelk::DishLibraryState::Changed);

  // Enter leads from the dish name to the first ingredient's name, then
  // amount, price and the next row's name.
  typeIn("DBGrid2", "NameEditor", QStringLiteral("番茄"));  // the only food holding it
  typeIn("DBGrid2", "AmountEditor", QStringLiteral("250"));
  // An empty price is accepted without a message, and Enter still starts the next row.
  typeIn("DBGrid2", "PriceEditor", QString());
  pickFromList(QStringLiteral("鸡蛋"));  // 鸡蛋 and 鸡蛋白 hold the text
  typeIn("DBGrid2", "NameEditor", QStringLiteral("鸡蛋"));
  typeIn("DBGrid2", "AmountEditor", QStringLiteral("150"));
  // The cost is 12 × 0.150 = 1.80 yuan. With a 45 % margin the selling price is 1.80 ÷ (1 − 0.45)
  // = 3.27, which is checked below.
  typeIn("DBGrid2", "PriceEditor", QStringLiteral("12"));
  // A part of the name is enough: one food contains 花生, so the row takes the full name 花生油 without
  // a pick list.
  typeIn("DBGrid2", "NameEditor", QStringLiteral("花生"));
  typeIn("DBGrid2", "AmountEditor", QStringLiteral("10"));
  // The price editor is left open on purpose. Another Enter would start a fourth row.
  ASSERT_NE(editor("DBGrid2", "PriceEditor"), nullptr);
  ASSERT_TRUE(dialogs->calls().empty()) << shown();

  ASSERT_EQ(s().recordCount(), 3);
  // 38 values of each row, worked out from the food table: per 100 g × amount.
  const struct {
    // Amount is in grams, and the map is keyed by the same zero-based positions as the food table
    // in SetUp.
    const char* name;
    double amount;
    std::map<int, double> per100;
  } rows[] = {{"番茄", 250, {{0, 94.4}, {1, 20}, {2, 0.9}, {11, 0.03}}},
              {"鸡蛋", 150, {{0, 74}, {1, 144}, {2, 13.3}, {11, 0.11}}},
              {"花生油", 10, {{1, 899}, {3, 99.9}}}};
  // Values are scaled by amount ÷ 100: 番茄 at 250 g gives 20 × 2.5 = 50 for energy. Tolerances are
  // half of the coarsest rounding step, with a little slack for floating point.
  for (int r = 0; r < 3; ++r) {
    s().setRecNo(r + 1);
    EXPECT_EQ(s().field(QStringLiteral("原料名称")).asString(), QString::fromUtf8(rows[r].name));
    for (int k = 0; k < 38; ++k) {
      const auto it = rows[r].per100.find(k);
      if (it == rows[r].per100.end()) {
        // A value the food lacks stays null in the ingredient row; it is not turned into zero.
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
  // In the panel, row 1 is the whole dish and row 2 the reference weight; column 0 is the weight
  // and column 1 the energy.
  EXPECT_EQ(window->panelText(1, 0), QStringLiteral("410"));
  EXPECT_EQ(window->panelText(1, 1), QStringLiteral("356"));
  EXPECT_EQ(window->panelText(2, 1), QStringLiteral("87"));
  // Half of the 410 g dish, so the energy is 356 ÷ 2 = 178. Setting the weight also stores it in
  // the settings, as the read below shows.
  window->SetReferenceWeight(205);
  EXPECT_EQ(window->panelText(2, 1), QStringLiteral("178"));
  EXPECT_EQ(zelk::ReadReferenceWeight(ctx), 205);
  EXPECT_EQ(window->statusText(1), QStringLiteral(" 荤素菜类 1 种菜肴"));

  // An amount changed with the mouse and left is recomputed all the same.
  s().setRecNo(1);
  // enterCell takes its row from the current index, so the first row is made current in the grid
  // as well as in the table.
  child<QTableView>("DBGrid2")->setCurrentIndex(child<QTableView>("DBGrid2")->model()->index(0, 1));
  enterCell(1, 100.0);
  s().setRecNo(1);
  EXPECT_DOUBLE_EQ(s().field(Y(1)).asFloat(), 20.0);
  // 100 + 150 + 10: the dish total follows the changed row at once.
  EXPECT_DOUBLE_EQ(m().field(QStringLiteral("总量")).asFloat(), 260.0);

  // The price's Enter on a row before the last goes to the next row's amount.
  child<QTableView>("DBGrid2")->edit(child<QTableView>("DBGrid2")->model()->index(0, 2));
  typeIn("DBGrid2", "PriceEditor", QStringLiteral("4"));
  // Record 2 with its amount editor open: the chain skips the name here because that row already
  // has one.
  EXPECT_EQ(s().recNo(), 2);
  ASSERT_NE(editor("DBGrid2", "AmountEditor"), nullptr);
  // 4 × 100 g + 12 × 150 g = 2.2 yuan at 45 %: 4.
  EXPECT_EQ(m().field(QStringLiteral("售价")).asString(), QStringLiteral("4"));
  EXPECT_TRUE(dialogs->calls().empty()) << shown();
}

// A write the engine refuses in a handler is shown once, with the engine's
// text, and the window goes on.
TEST_F(DishLibraryWindowTest, AMarginTheEngineRefusesIsShownOnceAndTheWindowGoesOn) {
  click("FlatSpeedButton_L3");
  addDish(QStringLiteral("番茄炒蛋"));
  dialogs->clear();
  auto* margin = child<QSpinBox>("DBEdit_MLL");
  // The hook stands in for a failing write: it throws just before the dish record is posted.
  m().beforePost = [](db::Table&) { throw db::Error(QStringLiteral("写入失败")); };
  margin->setValue(30);
  // Setting the value from code does not emit editingFinished, so the signal is sent by hand to
  // make the window store the margin.
  emit margin->editingFinished();
  // Removed before anything else posts, as a later write, such as one during closing, would
  // otherwise fail too.
  m().beforePost = nullptr;
  EXPECT_EQ(dialogs->messages(), QStringList{QStringLiteral("写入失败")});
  EXPECT_TRUE(window->isVisible());
}

// One good row of 250 g at 4 yuan is entered first. Each refused input must then leave exactly
// these values and the dish total in place.
TEST_F(DishLibraryWindowTest, AmountsAndPricesThatAreNoneAreRefusedWithAMessageAndNotWritten) {
  click("FlatSpeedButton_L3");
  addDish(QStringLiteral("番茄汤"));
  typeIn("DBGrid2", "NameEditor", QStringLiteral("番茄"));
  typeIn("DBGrid2", "AmountEditor", QStringLiteral("250"));
  typeIn("DBGrid2", "PriceEditor", QStringLiteral("4"));
  ASSERT_TRUE(dialogs->calls().empty()) << shown();
  auto* grid = child<QTableView>("DBGrid2");
  // The cases cover no number, a negative, too large, too many decimals (an amount has one, a
  // price two), a comma, and forms a number parser might take, such as 1e3 and nan.
  const struct {
    int column;
    const char* kind;
    const char* text;
  } cases[] = {
      {1, "AmountEditor", "abc"},    {1, "AmountEditor", "-5"},   {1, "AmountEditor", "99999999"},
      {1, "AmountEditor", "100000"}, {1, "AmountEditor", "1.25"}, {1, "AmountEditor", "3,5"},
      {1, "AmountEditor", "1e3"},    {2, "PriceEditor", "abc"},   {2, "PriceEditor", "-5"},
      {2, "PriceEditor", "1.234"},   {2, "PriceEditor", "100000"}, {2, "PriceEditor", "nan"},
  };
  for (const auto& c : cases) {
    // Enter and Tab commit the cell by different routes, and both must refuse the text with a
    // single message.
    for (const bool byEnter : {true, false}) {
      SCOPED_TRACE(std::string(c.text) + (byEnter ? " Enter" : " Tab"));
      s().setRecNo(1);
      grid->setCurrentIndex(grid->model()->index(0, c.column));
      grid->edit(grid->model()->index(0, c.column));
      QLineEdit* e = editor("DBGrid2", c.kind);
      ASSERT_NE(e, nullptr);
      e->setText(QString::fromUtf8(c.text));
      // Cleared after the editor opens and before the key, so the count covers this commit alone.
      dialogs->clear();
      QTest::keyClick(e, byEnter ? Qt::Key_Return : Qt::Key_Tab);
      const QString expected = c.column == 1 ? zelk::kAmountRefused : zelk::kUnitPriceRefused;
      EXPECT_EQ(dialogs->messages(), QStringList{expected});
      if (byEnter) {  // the editor stays with what was typed
        ASSERT_NE(editor("DBGrid2", c.kind), nullptr);
        EXPECT_EQ(editor("DBGrid2", c.kind)->text(), QString::fromUtf8(c.text));
        // Escape drops the refused text, so the next round opens an editor on the stored value.
        QTest::keyClick(editor("DBGrid2", c.kind), Qt::Key_Escape);
      }
      s().setRecNo(1);
      // The row and the total are read from the tables rather than from the grid, which shows that
      // nothing was written.
      EXPECT_DOUBLE_EQ(s().field(QStringLiteral("用量")).asFloat(), 250.0);
      EXPECT_DOUBLE_EQ(s().field(QStringLiteral("单价")).asFloat(), 4.0);
      EXPECT_DOUBLE_EQ(m().field(QStringLiteral("总量")).asFloat(), 250.0);
    }
  }
  // The largest amount and price are taken.
  dialogs->clear();
  // Lets events left by the last refusal run out before another editor is opened.
  QCoreApplication::processEvents();
  s().setRecNo(1);
  grid->setCurrentIndex(grid->model()->index(0, 1));
  grid->edit(grid->model()->index(0, 1));
  // One step below 100000, which was refused above; the price limit further down is 99999.99 in
  // the same way.
  typeIn("DBGrid2", "AmountEditor", QStringLiteral("99999.9"));
  s().setRecNo(1);
  EXPECT_DOUBLE_EQ(s().field(QStringLiteral("用量")).asFloat(), 99999.9);
  QCoreApplication::processEvents();
  s().setRecNo(1);
  grid->setCurrentIndex(grid->model()->index(0, 2));
  grid->edit(grid->model()->index(0, 2));
  typeIn("DBGrid2", "PriceEditor", QStringLiteral("99999.99"));
  s().setRecNo(1);
  EXPECT_DOUBLE_EQ(s().field(QStringLiteral("单价")).asFloat(), 99999.99);
  EXPECT_TRUE(dialogs->calls().empty()) << shown();
}

// Tries a name that is too long as a new dish and as a rename, each posted four times. Enter comes
// first and last to show that earlier refusals do not wear the check out.
TEST_F(DishLibraryWindowTest, ANameOverTwentyBytesIsRefusedWhenPostedByEnterTabOrClickEveryTime) {
  click("FlatSpeedButton_L3");
  addDish(QStringLiteral("番茄炒蛋"));
  typeIn("DBGrid2", "NameEditor", QStringLiteral("番茄"));
  addDish(QStringLiteral("白菜汤"));
  ASSERT_TRUE(dialogs->calls().empty()) << shown();
  // Eleven characters at two bytes each; ten characters, 20 bytes, would just fit.
  const QString tooLong = QStringLiteral("番茄炒蛋番茄炒蛋番茄炒");  // 22 bytes
  auto* grid = child<QTableView>("DBGrid1");
  enum class Post { Enter, Tab, Click };
  for (const bool adding : {true, false}) {
    for (const Post post : {Post::Enter, Post::Tab, Post::Click, Post::Enter}) {
      SCOPED_TRACE(std::string(adding ? "new " : "rename ") + std::to_string(int(post)));
      // Each round starts alike, with the filter on and the last dish current.
      m().setFiltered(true);
      m().last();  // 白菜汤
      const int before = m().recordCount();
      if (adding)
        click("FlatButton_AddCY");
      else
        window->RenameDishClick();
      QLineEdit* e = editor("DBGrid1", "NameEditor");
      ASSERT_NE(e, nullptr);
      e->setText(tooLong);
      dialogs->clear();
      if (post == Post::Enter)
        QTest::keyClick(e, Qt::Key_Return);
      else if (post == Post::Tab)
        QTest::keyClick(e, Qt::Key_Tab);
      else
        QTest::mouseClick(child<QTableView>("DBGrid2")->viewport(), Qt::LeftButton);
      // Delayed events run before the messages are counted, so a second message for the same
      // refusal would be caught.
      QCoreApplication::processEvents();
      ASSERT_EQ(dialogs->messages().size(), 1) << shown();
      EXPECT_TRUE(dialogs->messages().first().contains(QStringLiteral("最多20个字节"))) << shown();
      // When adding, the refused row has to be gone again; when renaming, the old name has to be
      // kept.
      EXPECT_EQ(m().recordCount(), before);
      EXPECT_EQ(allRows(m(), QStringLiteral("Name")),
                (QStringList{QStringLiteral("番茄炒蛋"), QStringLiteral("白菜汤")}));
      // The grid stays on the dish it was on.
      EXPECT_EQ(m().field(QStringLiteral("Name")).asString(),
                adding ? QStringLiteral("白菜汤") : QStringLiteral("白菜汤"));
      // Grid rows count from 0 and records from 1.
      EXPECT_EQ(grid->currentIndex().row(), m().recNo() - 1);
      // An editor may still be open after the refusal. It is closed so that the next round starts
      // without one.
      if (QLineEdit* open = editor("DBGrid1", "NameEditor"))
        QTest::keyClick(open, Qt::Key_Escape);
      QCoreApplication::processEvents();
      dialogs->clear();
    }
  }
}

// Saving under another name must not lose the user's place: dish, ingredients and grid row are
// compared with those before.
TEST_F(DishLibraryWindowTest, SaveAsComesBackToTheDishThatWasCurrent) {
  click("FlatSpeedButton_L3");
  addDish(QStringLiteral("番茄炒蛋"));
  typeIn("DBGrid2", "NameEditor", QStringLiteral("番茄"));
  addDish(QStringLiteral("白菜汤"));
  // The full name matches a single food, so no pick list is needed, unlike 鸡蛋.
  typeIn("DBGrid2", "NameEditor", QStringLiteral("鸡蛋白"));
  addDish(QStringLiteral("鸡蛋羹"));
  typeIn("DBGrid2", "NameEditor", QStringLiteral("鸡蛋白"));
  ASSERT_TRUE(dialogs->calls().empty()) << shown();
  // The middle dish is chosen because falling back to the first or last row would then show up as
  // a failure.
  m().setRecNo(2);
  ASSERT_EQ(m().field(QStringLiteral("Name")).asString(), QStringLiteral("白菜汤"));
  // The file dialog's answer is queued before the action that opens it.
  dialogs->answer(app.file(QStringLiteral("UserFile/另一个.Cys")));
  action("N_SaveAs")->trigger();
  EXPECT_TRUE(QFile::exists(app.file(QStringLiteral("UserFile/另一个.Cys"))));
  EXPECT_EQ(m().field(QStringLiteral("Name")).asString(), QStringLiteral("白菜汤"));
  // Three ingredients exist in the library, one for each dish, so a count of 1 shows that the
  // filter is on the current dish again.
  EXPECT_EQ(s().recordCount(), 1);
  EXPECT_EQ(s().field(QStringLiteral("原料名称")).asString(), QStringLiteral("鸡蛋白"));
  EXPECT_EQ(child<QTableView>("DBGrid1")->currentIndex().row(), 1);
  QCoreApplication::processEvents();
  EXPECT_EQ(window->statusText(1), QStringLiteral(" 荤素菜类 3 种菜肴"));
}

TEST_F(DishLibraryWindowTest, TheCalculatorWritesTheAmountOfANamedIngredientOnly) {
  click("FlatSpeedButton_L3");
  addDish(QStringLiteral("番茄汤"));
  // A value no amount can have: while it stays at −1, the calculator has not been run.
  double offered = -1;
  // The callback replaces the calculator window. It notes the amount offered and answers 123.46,
  // which has more decimals than an amount keeps.
  window->runCalculator = [&](double current) {
    offered = current;
    return std::optional<double>(123.46);
  };
  // A new row without a name: nothing to compute.
  window->AmountButtonClick();
  EXPECT_EQ(dialogs->messages(), QStringList{QStringLiteral(" 请先录入食物名称！")});
  EXPECT_EQ(offered, -1);
  // After the message the user is still at the missing name, with its editor open.
  ASSERT_NE(editor("DBGrid2", "NameEditor"), nullptr);
  dialogs->clear();

  typeIn("DBGrid2", "NameEditor", QStringLiteral("番茄"));
  window->AmountButtonClick();
  // A named row without an amount offers 0.
  EXPECT_EQ(offered, 0.0);
  s().setRecNo(1);
  EXPECT_DOUBLE_EQ(s().field(QStringLiteral("用量")).asFloat(), 123.5);  // one decimal
  // Computed from the rounded 123.5 g: 94.4 × 1.235 = 116.58.
  EXPECT_NEAR(s().field(Y(0)).asFloat(), 94.4 * 1.235, 0.051);
  EXPECT_DOUBLE_EQ(m().field(QStringLiteral("总量")).asFloat(), 123.5);
  // The written amount continues the chain just as a typed one does, on to the price.
  EXPECT_NE(editor("DBGrid2", "PriceEditor"), nullptr);

  // The free calculator writes nothing.
  window->runCalculator = [](double) { return std::optional<double>(7); };
  window->CalculatorClick();
  EXPECT_DOUBLE_EQ(s().field(QStringLiteral("用量")).asFloat(), 123.5);
  EXPECT_TRUE(dialogs->calls().empty()) << shown();
}

// Escape in the name editor of a row just started takes the row back, so
// the commands that follow work on the ingredient the grid shows.
TEST_F(DishLibraryWindowTest, EscapeOnANewIngredientRowTakesItBack) {
  click("FlatSpeedButton_L3");
  addDish(QStringLiteral("番茄汤"));
  typeIn("DBGrid2", "NameEditor", QStringLiteral("番茄"));
  typeIn("DBGrid2", "AmountEditor", QStringLiteral("200"));
  auto* grid = child<QTableView>("DBGrid2");
  // A new row can be started by Enter on the last row's price or by a double click; taking it back
  // must work for both. The first pass uses the price editor left open by the amount typed above.
  for (const char* road : {"after the last ingredient", "by a double click"}) {
    SCOPED_TRACE(road);
    if (std::string(road) == "by a double click")
      window->DBGrid2DblClick();
    else
      typeIn("DBGrid2", "PriceEditor", QString());  // Enter on the last row starts a row
    QLineEdit* name = editor("DBGrid2", "NameEditor");
    ASSERT_NE(name, nullptr);
    // The new row is still unposted at this point, so Escape has a pending insert to cancel.
    ASSERT_EQ(s().state(), db::State::Insert);
    QTest::keyClick(name, Qt::Key_Escape);
    QCoreApplication::processEvents();
    EXPECT_NE(s().state(), db::State::Insert);
    EXPECT_EQ(s().recordCount(), 1);
    EXPECT_EQ(grid->model()->rowCount(), 1);
    double offered = -1;
    window->runCalculator = [&](double current) {
      offered = current;
      // An empty result stands for a calculator closed without an answer, so the amount of 200
      // stays for the next pass.
      return std::optional<double>();
    };
    window->AmountButtonClick();
    // 200 is the remaining ingredient's amount. On a leftover nameless row the calculator would
    // not have been run at all.
    EXPECT_EQ(offered, 200.0);
    // Closes an amount editor if one was opened, so the next pass starts from the grid.
    if (QLineEdit* open = editor("DBGrid2", "AmountEditor")) QTest::keyClick(open, Qt::Key_Escape);
  }
  EXPECT_TRUE(dialogs->calls().empty()) << shown();
}

TEST_F(DishLibraryWindowTest, EnterOnADishOfTheGridLeadsOnToItsIngredients) {
  click("FlatSpeedButton_L3");
  auto* dishes = child<QTableView>("DBGrid1");
  auto* parts = child<QTableView>("DBGrid2");
  // The key goes to the grid itself, with no editor open, which is a different path from Enter
  // inside a name editor.
  const auto enterOnDish = [&] {
    dishes->setFocus();
    QTest::keyClick(dishes, Qt::Key_Return);
    QCoreApplication::processEvents();
  };
  // No dish in the category: no name.
  enterOnDish();
  EXPECT_EQ(dialogs->messages(), QStringList{QStringLiteral("菜肴名称不能为空！")});
  // focusWidget names the child that last took the focus within the window, so the check does not
  // depend on the window being active.
  EXPECT_EQ(window->focusWidget(), dishes);
  dialogs->clear();

  // A dish without ingredients: a new row's name is typed at once.
  addDish(QStringLiteral("番茄汤"));
  // Drops the ingredient row that adding the dish had started, leaving a dish with no ingredients.
  QTest::keyClick(editor("DBGrid2", "NameEditor"), Qt::Key_Escape);
  ASSERT_EQ(editor("DBGrid2", "NameEditor"), nullptr);
  enterOnDish();
  ASSERT_NE(editor("DBGrid2", "NameEditor"), nullptr);
  EXPECT_EQ(s().state(), db::State::Insert);
  typeIn("DBGrid2", "NameEditor", QStringLiteral("番茄"));
  typeIn("DBGrid2", "AmountEditor", QStringLiteral("200"));
  // Escape instead of Enter, since Enter on the last row's price would start another row.
  QTest::keyClick(editor("DBGrid2", "PriceEditor"), Qt::Key_Escape);

  // A dish with ingredients (named again, no longer being added): on to them.
  click("FlatButton_RenCY");
  // Giving a dish its own name again is accepted; the uniqueness check does not count the dish
  // against itself.
  typeIn("DBGrid1", "NameEditor", QStringLiteral("番茄汤"));
  enterOnDish();
  EXPECT_EQ(window->focusWidget(), parts);
  EXPECT_EQ(parts->currentIndex().column(), 0);
  EXPECT_NE(s().state(), db::State::Insert);
  EXPECT_EQ(allRows(s(), QStringLiteral("原料名称")), QStringList{QStringLiteral("番茄")});
  EXPECT_TRUE(dialogs->calls().empty()) << shown();
}

// Two ways a lookup can end without a food, by no match and by a closed pick list. Neither may
// leave an ingredient behind.
TEST_F(DishLibraryWindowTest, AFoodNotFoundOrAListClosedWithoutAChoiceEntersNothing) {
  click("FlatSpeedButton_L3");
  addDish(QStringLiteral("番茄汤"));
  typeIn("DBGrid2", "NameEditor", QStringLiteral("牛肉"));
  EXPECT_EQ(dialogs->messages(), QStringList{QStringLiteral("没有这个食物")});
  // Rejecting the list closes it without picking a candidate.
  window->runPickList = [](PickList& list) { list.reject(); };
  window->DBGrid2DblClick();
  typeIn("DBGrid2", "NameEditor", QStringLiteral("鸡蛋"));
  // Still the one message from the failed lookup: closing the list is not reported.
  EXPECT_EQ(dialogs->messages().size(), 1);
  EXPECT_TRUE(allRows(s(), QStringLiteral("原料名称")).isEmpty());
}

// Covers the checks on a dish name when adding and renaming, and the question asked by the delete
// button. Messages are not cleared in between, so the expected counts run on.
TEST_F(DishLibraryWindowTest, NamesAreUniqueAcrossCategoriesAndDeleteAsks) {
  click("FlatSpeedButton_L1");
  addDish(QStringLiteral("红烧肉"));
  click("FlatSpeedButton_L2");
  addDish(QStringLiteral("红烧肉"));
  ASSERT_EQ(dialogs->messages().size(), 1);
  EXPECT_TRUE(dialogs->messages()[0].contains(QStringLiteral("已有")));
  EXPECT_EQ(allRows(m(), QStringLiteral("Name")).size(), 1);
  // Eleven characters make 22 bytes, two over the limit, so this is refused for its length.
  addDish(QStringLiteral("一二三四五六七八九十甲"));
  EXPECT_EQ(dialogs->messages().size(), 2);
  EXPECT_EQ(allRows(m(), QStringLiteral("Name")).size(), 1);
  // An empty name is refused and its row dropped.
  addDish(QString());
  EXPECT_EQ(dialogs->messages().last(), QStringLiteral("菜肴名称不能为空！"));
  EXPECT_EQ(allRows(m(), QStringLiteral("Name")).size(), 1);

  // A rename in the grid is checked the same way.
  click("FlatSpeedButton_L1");
  click("FlatButton_RenCY");
  typeIn("DBGrid1", "NameEditor", QStringLiteral("东坡肉"));
  // A rename rewrites the link field along with the name and keeps the category number in front.
  EXPECT_EQ(allRows(m(), QStringLiteral("关联")), QStringList{QStringLiteral("1东坡肉")});

  // No must keep the dish and Yes must remove it; each answer is queued for the click that
  // follows.
  dialogs->answer(ui::MsgResult::No);
  click("FlatButton_DelCY");
  EXPECT_EQ(allRows(m(), QStringLiteral("Name")).size(), 1);
  dialogs->answer(ui::MsgResult::Yes);
  click("FlatButton_DelCY");
  EXPECT_TRUE(allRows(m(), QStringLiteral("Name")).isEmpty());
}

// Compares the menu items without a dish and with one, and then shows that deleting from a menu
// skips the question the button asks.
TEST_F(DishLibraryWindowTest, PopupMenusFollowTheCurrentDishAndDeleteWithoutAsking) {
  click("FlatSpeedButton_L1");
  // Called directly because no menu is actually popped up here.
  window->UpdateMenuStates();
  for (const char* name : {"N_MoveCY", "N_MoveCY1", "N_Delete", "N_DelCY"})
    EXPECT_FALSE(action(name)->isEnabled()) << name;
  for (const char* name : {"N_AddCY", "N_RenCY", "N_SaveCY", "N_RenSW", "N_DelSW", "N_EditCyLB",
                           "N_SetCYZL", "N_Refresh", "N_Calculator"})
    EXPECT_TRUE(action(name)->isEnabled()) << name;
  EXPECT_EQ(action("N_MoveCY")->text(), QStringLiteral("菜肴移动到..."));
  EXPECT_FALSE(action("N_ClosePicker")->isVisible());

  addDish(QStringLiteral("红烧肉"));
  typeIn("DBGrid2", "NameEditor", QStringLiteral("番茄"));
  // The focus is put in the grid whose items are checked before the states are worked out again.
  child<QTableView>("DBGrid1")->setFocus();
  window->UpdateMenuStates();
  EXPECT_TRUE(action("N_DelCY")->isEnabled());
  EXPECT_EQ(action("N_DelCY")->text(), QStringLiteral("删除 “红烧肉”"));
  // The two delete items differ in their captions: N_DelCY has a space before the opening
  // quotation mark and this one has none.
  EXPECT_EQ(action("N_Delete")->text(), QStringLiteral("删除“红烧肉”"));
  EXPECT_EQ(action("N_MoveCY")->text(), QStringLiteral("“红烧肉”移动到..."));
  EXPECT_EQ(action("N_MoveCY1")->text(), QStringLiteral("“红烧肉”移动到..."));
  child<QTableView>("DBGrid2")->setFocus();
  window->UpdateMenuStates();
  EXPECT_EQ(action("N_DelSW")->text(), QStringLiteral("删除 “番茄”"));

  // The pop-up items delete without a question.
  action("N_DelSW")->trigger();
  EXPECT_TRUE(allRows(s(), QStringLiteral("原料名称")).isEmpty());
  action("N_DelCY")->trigger();
  EXPECT_TRUE(allRows(m(), QStringLiteral("Name")).isEmpty());
  // A question would have been logged as a call, so an empty list proves that neither deletion
  // asked.
  EXPECT_TRUE(dialogs->calls().empty()) << shown();
}

TEST_F(DishLibraryWindowTest, TheMouseWheelMovesOneRow) {
  // Active, as on a desktop: the grids get their focus events.
  QApplication::setActiveWindow(window.get());
  click("FlatSpeedButton_L1");
  for (const char* name : {"甲菜", "乙菜", "丙菜"}) {
    // Each new dish is the current one, its ingredients its own.
    addDish(QString::fromUtf8(name));
    EXPECT_EQ(m().field(QStringLiteral("Name")).asString(), QString::fromUtf8(name));
    EXPECT_EQ(child<QTableView>("DBGrid1")->currentIndex().row(), m().recNo() - 1);
    // The row just started is in the insert state and is not counted until it is posted.
    EXPECT_EQ(s().recordCount(), 0);
    EXPECT_EQ(s().state(), db::State::Insert);
  }
  m().setRecNo(1);
  QWidget* viewport = child<QTableView>("DBGrid1")->viewport();
  // Sends the event straight to the viewport. The delta is in Qt's wheel units, where 120 is one
  // notch and a negative value turns towards the user.
  auto wheel = [&](int delta) {
    QWheelEvent e(QPointF(10, 10), viewport->mapToGlobal(QPointF(10, 10)), QPoint(),
                  QPoint(0, delta), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(viewport, &e);
  };
  wheel(-120);  // towards the user: down
  EXPECT_EQ(m().recNo(), 2);
  wheel(-360);
  EXPECT_EQ(m().recNo(), 3);
  wheel(120);
  EXPECT_EQ(m().recNo(), 2);
  EXPECT_EQ(m().field(QStringLiteral("Name")).asString(), QStringLiteral("乙菜"));
}

// Breaks the second of three dishes, lets a refresh stop there, mends it and refreshes again,
// following the progress positions and the stored resume record.
TEST_F(DishLibraryWindowTest, ARefreshStopsAtABrokenIngredientAndResumesThere) {
  click("FlatSpeedButton_L1");
  for (const char* name : {"甲菜", "乙菜", "丙菜"}) {
    addDish(QString::fromUtf8(name));
    typeIn("DBGrid2", "NameEditor", QStringLiteral("番茄"));
    typeIn("DBGrid2", "AmountEditor", QStringLiteral("100"));
  }
  // The second dish's ingredient no longer names a food; old values stay.
  {
    // A separate table on the same file, so the window's own filter and current record are left
    // alone. The block ends its life before the refresh starts.
    db::Table all;
    all.bind(inApp(s().databaseName()), s().tableName());
    all.open();
    // The link text selects the second dish's ingredient, the one row it has.
    all.applyFilter(db::Filter::equals(QStringLiteral("关联"), QStringLiteral("1乙菜")));
    all.edit();
    all.setValue(QStringLiteral("原料名称"), QStringLiteral("番茄酱"));
    // A value that cannot come from the food, so a row that was never recomputed would stand out
    // in the last loop.
    all.setValue(Y(1), 999.0);
    all.post();
  }
  ASSERT_TRUE(dialogs->calls().empty()) << shown();
  std::vector<int> positions;
  bool shownWhileBusy = true;
  // Checked at each step, because the panel is hidden again by the time the refresh returns. Its
  // maximum of 3 is the number of dishes.
  QObject::connect(window->busyPanel(), &BusyPanel::advanced, [&](int position) {
    positions.push_back(position);
    shownWhileBusy = shownWhileBusy && window->busyPanel()->isVisible() &&
                     window->busyPanel()->maximum() == 3;
  });
  dialogs->answer(ui::MsgResult::Yes);
  window->RefreshAllClick();
  // The opening question and the error make two messages.
  ASSERT_EQ(dialogs->messages().size(), 2);
  EXPECT_TRUE(dialogs->messages()[1].startsWith(QStringLiteral("此食物名称有误，或不存在！")));
  EXPECT_TRUE(dialogs->messages()[1].contains(QStringLiteral("菜肴名称：乙菜")));
  // Just the first dish was completed; the broken one does not advance the panel.
  EXPECT_EQ(positions, std::vector<int>{1});
  // The record of the dish that failed, from which the next pass sets out.
  EXPECT_EQ(dm->dishLibrary.recalcResumeRecNo, 2);
  EXPECT_FALSE(window->busyPanel()->isVisible());
  EXPECT_EQ(window->busyPanel()->position(), 0);

  // Mended, the next pass starts at the stored dish and completes.
  {
    db::Table all;
    all.bind(inApp(s().databaseName()), s().tableName());
    all.open();
    all.applyFilter(db::Filter::equals(QStringLiteral("关联"), QStringLiteral("1乙菜")));
    all.edit();
    all.setValue(QStringLiteral("原料名称"), QStringLiteral("番茄"));
    all.post();
  }
  dialogs->clear();
  positions.clear();
  dialogs->answer(ui::MsgResult::Yes);
  window->RefreshAllClick();
  // The first dish is not repeated: the pass covers records 2 and 3.
  EXPECT_EQ(positions, (std::vector<int>{2, 3}));
  EXPECT_TRUE(shownWhileBusy);
  ASSERT_EQ(dialogs->messages().size(), 2);
  EXPECT_TRUE(dialogs->messages()[1].startsWith(QStringLiteral("全部数据刷新修正完毕。")));
  // A completed pass sets the start back to the first dish.
  EXPECT_EQ(dm->dishLibrary.recalcResumeRecNo, 1);
  // With the filter off, the loop sees the ingredients of all three dishes. Each is 100 g of 番茄,
  // so each must have an energy of 20.
  s().setFiltered(false);
  for (int r = 1; r <= s().recordCount(); ++r) {
    s().setRecNo(r);
    EXPECT_DOUBLE_EQ(s().field(Y(1)).asFloat(), 20.0) << r;
  }
}

// The weight can be changed in the box beside the panel or in a dialog. Both cut off the fraction,
// store the result and update the box.
TEST_F(DishLibraryWindowTest, TheReferenceWeightFlipsAndItsDialogRefusesLessThanOneGram) {
  ReferenceWeightBox* box = window->referenceBox();
  EXPECT_EQ(box->shownWeight(), QStringLiteral("100"));
  EXPECT_EQ(box->button()->text(), QStringLiteral("设定总量"));
  // The same button turns the box to its edit page and, pressed again, confirms the entry.
  window->ReferenceButtonClick();
  EXPECT_FALSE(box->onFrontPage());
  EXPECT_EQ(box->button()->text(), QStringLiteral("确定更改"));
  EXPECT_EQ(box->editBox()->text(), QStringLiteral("100"));
  box->editBox()->setText(QStringLiteral("150.7"));
  QTest::keyClick(box->editBox(), Qt::Key_Return);
  EXPECT_TRUE(box->onFrontPage());
  EXPECT_EQ(box->button()->text(), QStringLiteral("设定总量"));
  // 150.7 becomes 150: the fraction is dropped, not rounded.
  EXPECT_EQ(box->shownWeight(), QStringLiteral("150"));
  EXPECT_EQ(zelk::ReadReferenceWeight(ctx), 150);
  EXPECT_EQ(window->panelText(2, 0), QStringLiteral("150"));
  // Nothing but a positive weight changes it.
  window->ReferenceButtonClick();
  // Zero is ignored without a message here, whereas the dialog below reports a weight that is too
  // small.
  box->editBox()->setText(QStringLiteral("0"));
  window->ReferenceButtonClick();
  EXPECT_EQ(zelk::ReadReferenceWeight(ctx), 150);

  // Starts as true so that the check below also fails if the dialog never ran.
  bool accepted = true;
  window->runReferenceWindow = [&](ReferenceWeightWindow& w) {
    EXPECT_EQ(w.objectName(), QStringLiteral("Form_OptionCYZL"));
    EXPECT_EQ(w.windowTitle(), QStringLiteral("设置菜肴总量"));
    EXPECT_EQ(w.editBox()->text(), QStringLiteral("150"));
    w.editBox()->setText(QStringLiteral("0.5"));
    w.OkClick();
    // Taken between the two attempts: the refused 0.5 must not have accepted the dialog.
    accepted = w.result() == QDialog::Accepted;
    w.editBox()->setText(QStringLiteral("80.9"));
    w.OkClick();
  };
  action("N_SetCYZL")->trigger();
  EXPECT_FALSE(accepted);
  // The one message in the whole test, so the zero entered in the box was passed over silently.
  EXPECT_EQ(dialogs->messages(), QStringList{QStringLiteral("总量不能小于1")});
  EXPECT_EQ(zelk::ReadReferenceWeight(ctx), 80);
  EXPECT_EQ(box->shownWeight(), QStringLiteral("80"));
}

// Answer 2 keeps the window open, 1 closes it without saving and 0 saves and closes. The stored
// library is read afterwards to see what was written.
TEST_F(DishLibraryWindowTest, CloseAsksAndEachAnswerLeavesTheStoredLibraryAsItShould) {
  struct Case {
    int answer;
    bool closes;
    int stored;  // dishes in CYLib\ afterwards
  };
  // The saving case comes last because it leaves a dish in the stored library, while the other two
  // expect to find none.
  const Case cases[] = {{2, false, 0}, {1, true, 0}, {0, true, 1}};
  // The day window's week file is none of the library's: it stays.
  const QString week = app.file(QStringLiteral("UserFile/week.Zlk"));
  ctx.weekFilePath = week;
  for (const Case& c : cases) {
    // The previous window may still be open after answer 2. It is destroyed before the messages
    // are cleared and the next window is built.
    window.reset();
    dialogs->clear();
    window = std::make_unique<DishLibraryWindow>(ctx, *dm);
    window->files().libraryFile = app.file(QStringLiteral("UserFile/close.Cys"));
    window->show();
    click("FlatSpeedButton_L0");
    // The answer is part of the name, so no case meets a name used by another.
    addDish(QStringLiteral("米饭%1").arg(c.answer));
    ASSERT_EQ(window->files().state, zelk::DishLibraryState::Changed);
    dialogs->answer(c.answer);
    window->close();
    EXPECT_EQ(window->isVisible(), !c.closes) << c.answer;
    EXPECT_EQ(dialogs->calls().size(), 1u);
    db::Table stored;
    // Opened afresh on the stored library, because the window's own tables hold the unsaved dish
    // whatever the answer was.
    stored.bind(inApp(QStringLiteral("CYLib")), QStringLiteral("CYBaseM.dat"));
    stored.open();
    EXPECT_EQ(stored.recordCount(), c.stored) << c.answer;
    EXPECT_EQ(ctx.weekFilePath, week) << c.answer;
  }
}

// Uses the two category dialogs directly, without the window's commands that open them.
TEST_F(DishLibraryWindowTest, MoveWindowWaitsForACategoryAndTheEditorRefusesADuplicate) {
  click("FlatSpeedButton_L1");
  addDish(QStringLiteral("红烧肉"));
  {
    DishMoveWindow move(dm->dishLibrary, QStringLiteral("Working\\"), window.get());
    auto* ok = move.findChild<QPushButton*>(QStringLiteral("Button_OK"));
    ASSERT_NE(ok, nullptr);
    // Without a chosen category there is nowhere to move the dish, so the button stays disabled.
    EXPECT_FALSE(ok->isEnabled());
    move.choose(QStringLiteral("汤煲类"));
    EXPECT_TRUE(ok->isEnabled());
    move.OkClick();
    EXPECT_TRUE(move.moved());
  }
  // The dish keeps its name while its category number changes from 1 to 5, the number of 汤煲类.
  EXPECT_TRUE(allRows(m(), QStringLiteral("关联")).contains(QStringLiteral("5红烧肉")));
  CategoryEditorWindow editor(ctx.appFolder(), QStringLiteral("Working\\"), dm->prompter(),
                              window.get());
  // This caption already belongs to another category, so the editor must refuse it and report no
  // change.
  editor.findChild<QLineEdit*>(QStringLiteral("FlatEdit12"))->setText(QStringLiteral("汤煲类"));
  editor.OkClick();
  EXPECT_FALSE(editor.changed());
  EXPECT_EQ(dialogs->messages().size(), 1);
  editor.findChild<QLineEdit*>(QStringLiteral("FlatEdit12"))->setText(QStringLiteral("西点"));
  editor.OkClick();
  EXPECT_TRUE(editor.changed());
  // Read back from the category file: the text of edit box 12 is stored as caption 10.
  EXPECT_EQ(zelk::ReadCategoryCaption(ctx.appFolder(), QStringLiteral("Working\\"), 10),
            QStringLiteral("西点"));
}

TEST_F(DishLibraryWindowTest, TheCategoryPageOpensTheCategoryEditorByItsButtonAndItsPopUpItem) {
  auto* button = child<QToolButton>("fcImageBtn_EditLB");
  ASSERT_NE(button, nullptr);
  EXPECT_EQ(button->toolTip(), QStringLiteral("编辑菜肴类别"));
  QAction* item = action("N_GhLB");
  ASSERT_NE(item, nullptr);
  EXPECT_EQ(item->text(), QStringLiteral("更改菜肴类别"));
  // The category page's pop-up menu holds this item and nothing else.
  EXPECT_EQ(child<QMenu>("PopupMenu_LB")->actions(), QList<QAction*>{item});
  // The editor opens modally; the new caption reaches the category button.
  const struct {
    // Each way gives a different caption, so the second pass cannot succeed on what the first one
    // left.
    std::function<void()> open;
    const char* caption;
  } ways[] = {{[&] { QTest::mouseClick(button, Qt::LeftButton); }, "西点"},
              {[&] { item->trigger(); }, "面点"}};
  for (const auto& way : ways) {
    bool seen = false;
    // Queued before the editor is opened, because opening it blocks until it closes; the timer
    // fires inside the dialog's own event loop.
    QTimer::singleShot(0, [&] {
      auto* editor = dynamic_cast<CategoryEditorWindow*>(QApplication::activeModalWidget());
      ASSERT_NE(editor, nullptr);
      seen = editor->objectName() == QStringLiteral("Form_EditCyLB");
      editor->findChild<QLineEdit*>(QStringLiteral("FlatEdit12"))->setText(QString::fromUtf8(way.caption));
      // Also closes the dialog, without which the call that opened it would not return.
      editor->OkClick();
    });
    way.open();
    EXPECT_TRUE(seen) << way.caption;
    bool shown = false;
    // The caption is looked for on all sixteen category buttons, so the test does not depend on
    // which one shows it.
    for (int i = 0; i < 16; ++i)
      shown = shown || child<QPushButton>(qPrintable(QStringLiteral("FlatSpeedButton_L%1").arg(i)))->text() ==
                           QString::fromUtf8(way.caption);
    EXPECT_TRUE(shown) << way.caption;
  }
  EXPECT_TRUE(dialogs->calls().empty()) << shown();
}

}  // namespace
