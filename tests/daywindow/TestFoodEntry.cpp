// Food entry in the day food grid through its real cell editors: pinyin
// initials typed key by key, a Chinese part name committed by the input
// method, an amount, the pick list and the unknown name; the ellipsis
// buttons, the calculator and the refusals of the category page and the
// summary.
#include "tests/support/TestContext.h"
#include "core/appfolder/AppFolder.h"
#include "core/calc/CalcSettings.h"
#include "core/calc/FoodCalc.h"
#include "core/calc/FoodRowCalc.h"
#include "core/datamodule/QuickLists.h"
#include "core/datamodule/DataModule.h"
#include "core/foodentry/FoodEntryChecks.h"
#include "core/foodentry/FoodLookup.h"
#include "core/foodentry/PinyinInitials.h"
#include "core/settings/Settings.h"
#include "core/tables/Nutrients.h"
#include "daywindow/DayGrids.h"
#include "daywindow/MealArea.h"
#include "daywindow/SideButtons.h"
#include "daywindow/DayWindow.h"
#include "daywindow/dishentry/DishEntryCommands.h"
#include "tests/support/DayWindowFixture.h"
#include "daywindow/entry/FoodGridDelegate.h"
#include "daywindow/entry/PickList.h"
#include "tests/support/DivertedDialogs.h"
#include "tests/support/RealDialogs.h"
#include "libraries/calculator/CalculatorDialog.h"
#include "platform/dialogs/WidgetDialogs.h"
#include "platform/ini/IniFile.h"
#include "platform/os/WinPath.h"
#include "platform/table/Table.h"
#include "platform/table/TableModel.h"
#include "platform/text/Gbk.h"
#include "tests/support/BuiltInAppFolder.h"
#include "tests/daywindow/DayRowsSupport.h"

#include <functional>
#include "tests/support/TempAppDir.h"

#include <QAction>
#include <QApplication>
#include <QFileInfo>
#include <QInputMethodEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QTableView>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

namespace {

QString u(const char* s) { return QString::fromUtf8(s); }

const QString kName = QStringLiteral("Name");

// The real dialogs, which one test turns to the bare message boxes for a while.
using FoodEntryDialogs = testsupport::DivertableDialogs<testsupport::RealDialogs>;

class FoodEntryTest : public testsupport::DayWindowFixture<ui::DialogsScope<FoodEntryDialogs>> {
 protected:
  bool messagesExpected = false;

  void SetUp() override {
    DayWindowFixture::SetUp();
    ASSERT_NO_FATAL_FAILURE(makeWindow(testsupport::QuietSaveHooks()));
    showWindow();
    QApplication::setActiveWindow(window.get());
    // The breakfast dish 面条 with 小麦; its amount typed into the grid moves
    // the entry on to a new row, whose name editor opens.
    daytest::enterBreakfastNoodles(*dm);
    settle();
    ASSERT_TRUE(onRow(u("小麦")));
    grid()->setCurrentIndex(dm->day.foodsModel.index(foods().recNo() - 1, 1));
    typeAmount(QStringLiteral("100"));
  }
  void TearDown() override {
    if (!messagesExpected) {
      EXPECT_TRUE(dialogs->calls().empty()) << dialogs->messages().join(QLatin1Char('|')).toStdString();
    }
    DayWindowFixture::TearDown();
  }

  QTableView* grid() { return window->grids()->foodGrid(); }
  db::Table& foods() { return dm->day.foods; }
  static void settle() {
    for (int i = 0; i < 3; ++i) QCoreApplication::processEvents();
  }

  // The open cell editor of the food grid.
  QLineEdit* editor() {
    settle();
    for (QLineEdit* e : grid()->viewport()->findChildren<QLineEdit*>())
      if (e->isVisible() && entry::FoodGridDelegate::editorColumn(e) >= 0) return e;
    return nullptr;
  }

  void typeName(const QString& keys) {
    QLineEdit* e = editor();
    ASSERT_NE(e, nullptr);
    ASSERT_EQ(entry::FoodGridDelegate::editorColumn(e), 0);
    QTest::keyClicks(e, keys);
    QTest::keyClick(e, Qt::Key_Return);
    settle();
  }
  void commitName(const QString& text) {
    QLineEdit* e = editor();
    ASSERT_NE(e, nullptr);
    ASSERT_EQ(entry::FoodGridDelegate::editorColumn(e), 0);
    QInputMethodEvent preedit(text, {});
    QCoreApplication::sendEvent(e, &preedit);
    QInputMethodEvent commit;
    commit.setCommitString(text);
    QCoreApplication::sendEvent(e, &commit);
    QTest::keyClick(e, Qt::Key_Return);
    settle();
  }
  void typeAmount(const QString& amount) {
    QLineEdit* e = editor();
    ASSERT_NE(e, nullptr);
    ASSERT_EQ(entry::FoodGridDelegate::editorColumn(e), 1);
    e->selectAll();
    QTest::keyClicks(e, amount);
    QTest::keyClick(e, Qt::Key_Return);
    settle();
  }

  // Moves the day food table onto the row of that name; false when none.
  bool onRow(const QString& name) {
    for (int r = 1; r <= foods().recordCount(); ++r) {
      foods().setRecNo(r);
      if (foods().field(kName).asString() == name) return true;
    }
    return false;
  }

  // The 38 values of `amount` grams of the food, from the built-in table.
  calc::NutrientArray expectedValues(const QString& name, double amount) {
    db::Table builtIn;
    builtIn.bind(buildDir() + QStringLiteral("/builtin"), QStringLiteral("SWCF.dat"));
    builtIn.open();
    EXPECT_TRUE(calc::locateFood(builtIn, name));
    ini::IniDocument workspace;
    ini::IniDocument options;
    workspace.load(zelk::WorkspaceIniPath(ctx));
    options.load(zelk::OptionsIniPath(ctx));
    const calc::CalcSettings settings = calc::readCalcSettings(
        [&](const QString& s, const QString& k) { return workspace.value(s, k); },
        [&](const QString& s, const QString& k) { return options.value(s, k); });
    const auto values = calc::calcFoodNutrients(
        calc::readComposition(builtIn), calc::makeCalcParams(calc::CalcMode::DayFood, amount, 1, settings));
    EXPECT_TRUE(values.has_value());
    return values.value_or(calc::NutrientArray{});
  }

  void expectComputedRow(const QString& name, double amount, const QString& link = u("早餐面条")) {
    SCOPED_TRACE(name.toStdString());
    ASSERT_TRUE(onRow(name));
    EXPECT_EQ(foods().field(QStringLiteral("用量")).asFloat(), amount);
    EXPECT_EQ(foods().field(QStringLiteral("餐别")).asString(), u("早餐"));
    EXPECT_EQ(foods().field(QStringLiteral("关联")).asString(), link);
    const calc::NutrientArray expected = expectedValues(name, amount);
    EXPECT_GT(expected[calc::Energy], 0.0);
    for (int k = 0; k < nutrients::kCount; ++k)
      EXPECT_DOUBLE_EQ(foods().field(nutrients::dayField(k)).asFloat(), expected[size_t(k)]) << k;
  }

  QString quickList(int k) {
    const auto lines = gbk::readLines(app.file(QStringLiteral("SdbFile/QLr%1.txt").arg(k)));
    return lines ? lines->join(QLatin1Char('\n')) : QString();
  }
  bool saveItemEnabled() {
    return window->fileMenu()->findChild<QAction*>(QStringLiteral("N_Save1"))->isEnabled();
  }
};

// Initials of a food name that pick exactly that one food of the built-in
// list, with no other food containing its name.
QString uniqueInitials(const QStringList& names, QString* food) {
  for (const QString& name : names) {
    if (name.size() < 3 || names.count(name) != 1) continue;
    QString initials;
    for (QChar c : name) initials += QLatin1Char(zelk::PinyinInitialOf(c));
    if (initials.contains(QChar(0))) continue;
    initials = initials.toLower();
    if (zelk::MatchPinyinInitials(names, initials).size() != 1) continue;
    bool alone = true;
    for (const QString& other : names)
      if (other != name && other.contains(name)) alone = false;
    if (!alone) continue;
    *food = name;
    return initials;
  }
  return QString();
}

TEST_F(FoodEntryTest, TypedInitialsAPartNameAndAnAmountFillAndComputeTheRow) {
  const QStringList& names = dm->foods.names;
  ASSERT_GT(names.size(), 1600);
  QString food;
  const QString initials = uniqueInitials(names, &food);
  ASSERT_FALSE(initials.isEmpty());
  window->fileCommands().enableSaveMenus(false);

  // The new row's name editor is open; the input method is on there.
  ASSERT_EQ(foods().state(), db::State::Insert);
  QLineEdit* name = editor();
  ASSERT_NE(name, nullptr);
  EXPECT_TRUE(name->testAttribute(Qt::WA_InputMethodEnabled));
  EXPECT_NE(name->findChild<QAction*>(QStringLiteral("EditButton")), nullptr);

  typeName(initials);
  EXPECT_EQ(foods().state(), db::State::Browse);
  EXPECT_EQ(foods().field(kName).asString(), food);
  EXPECT_TRUE(saveItemEnabled());
  EXPECT_EQ(grid()->currentIndex().column(), 1);
  EXPECT_EQ(grid()->currentIndex().row(), foods().recNo() - 1);
  QLineEdit* amount = editor();
  ASSERT_NE(amount, nullptr);
  EXPECT_FALSE(amount->testAttribute(Qt::WA_InputMethodEnabled));
  EXPECT_TRUE(amount->inputMethodHints() & Qt::ImhFormattedNumbersOnly);

  typeAmount(QStringLiteral("150"));
  // The entry moved on to a new row's name, and that Enter looked nothing up.
  EXPECT_EQ(foods().state(), db::State::Insert);
  EXPECT_EQ(dm->flags.ignoreNextGridKey, 0);
  EXPECT_EQ(grid()->currentIndex().row(), foods().recordCount());
  EXPECT_EQ(foods().recordCount(), 2);

  // A Chinese name through the input method, searched as part of the names.
  commitName(u("雪梨"));
  EXPECT_EQ(foods().field(kName).asString(), u("雪梨"));
  typeAmount(QStringLiteral("200"));
  EXPECT_EQ(foods().recordCount(), 3);
  expectComputedRow(food, 150);
  expectComputedRow(u("雪梨"), 200);

  // Each entered food joined the quick lists of its groups.
  ASSERT_TRUE(zelk::LocateFood(dm->foods, u("雪梨")));
  const QString c1 = dm->foods.composition.field(QStringLiteral("类别1")).asString();
  const QString c2 = dm->foods.composition.field(QStringLiteral("类别2")).asString();
  bool inSomeList = false;
  for (int k = 1; k <= 8; ++k) {
    const bool holds = zelk::QuickListHolds(k, c1, c2);
    inSomeList = inSomeList || holds;
    if (holds) {
      EXPECT_TRUE(quickList(k).split(QLatin1Char('\n')).contains(u("雪梨"))) << k;
    }
  }
  EXPECT_TRUE(inSomeList) << c1.toStdString() << " " << c2.toStdString();
}

TEST_F(FoodEntryTest, SeveralMatchesGoToThePickListAndNoneToTheWarning) {
  messagesExpected = true;
  // "xl" fits several foods (雪梨 among them): the list enters the chosen one.
  const QStringList offered = zelk::MatchPinyinInitials(dm->foods.names, QStringLiteral("xl"));
  ASSERT_TRUE(offered.contains(u("雪梨")));
  ASSERT_GT(offered.size(), 1);
  QStringList shown;
  window->foodEntryWindows().runPickList = [&](PickList& list) {
    EXPECT_EQ(list.windowTitle(), u("查询结果"));
    EXPECT_EQ(dm->flags.resultsSwitch, 1);
    QAbstractItemModel* m = list.grid()->model();
    EXPECT_EQ(m->headerData(0, Qt::Horizontal).toString(), u("食物名称"));
    for (int r = 0; r < m->rowCount(); ++r) shown << m->index(r, 0).data().toString();
    const int pick = int(shown.indexOf(u("雪梨")));
    ASSERT_GE(pick, 0);
    list.grid()->setCurrentIndex(m->index(pick, 0));
    QTest::mouseClick(list.pickButton(), Qt::LeftButton);
    EXPECT_TRUE(list.picked());
  };
  typeName(QStringLiteral("xl"));
  EXPECT_TRUE(shown.contains(u("雪梨")));
  EXPECT_GE(shown.size(), offered.size());
  EXPECT_EQ(foods().field(kName).asString(), u("雪梨"));
  EXPECT_EQ(dm->flags.resultsSwitch, 0);
  EXPECT_EQ(grid()->currentIndex().column(), 1);
  typeAmount(QStringLiteral("80"));
  expectComputedRow(u("雪梨"), 80);
  EXPECT_TRUE(dialogs->calls().empty());

  // A list closed without a choice keeps the typed text for another try,
  // in the name editor of a new row the text never reached.
  foods().last();
  foods().append();
  window->foodEntry().selectNameColumn();
  window->foodEntry().openNameInputMethod();
  const int rows = foods().recordCount();
  window->foodEntryWindows().runPickList = [](PickList& list) { list.reject(); };
  typeName(QStringLiteral("xl"));
  EXPECT_EQ(foods().state(), db::State::Insert);
  EXPECT_FALSE(foods().modified());
  EXPECT_EQ(foods().field(kName).asString(), QString());
  ASSERT_NE(editor(), nullptr);
  EXPECT_EQ(editor()->text(), QStringLiteral("xl"));
  EXPECT_EQ(dm->flags.resultsSwitch, 0);
  EXPECT_EQ(foods().recordCount(), rows);

  // No food fits: the warning, and the same.
  QLineEdit* e = editor();
  ASSERT_NE(e, nullptr);
  e->clear();
  dialogs->answer(ui::MsgResult::Ok);
  typeName(QStringLiteral("vvv"));
  ASSERT_EQ(dialogs->calls().size(), 1u);
  EXPECT_EQ(dialogs->calls()[0].text, zelk::kNoSuchFood);
  EXPECT_FALSE(foods().modified());
  ASSERT_NE(editor(), nullptr);
  EXPECT_EQ(editor()->text(), QStringLiteral("vvv"));
  EXPECT_EQ(grid()->currentIndex().column(), 0);
  EXPECT_EQ(foods().recordCount(), rows);
}

TEST_F(FoodEntryTest, CalculatorRoundsIntoTheAmountAndEditButtonsRefuse) {
  messagesExpected = true;
  // The name column's button opens the modal quick-entry window: counted
  // below, never shown here.
  int quick = 0;
  window->foodEntryWindows().runQuickEntry = [&] { ++quick; };
  ASSERT_TRUE(onRow(u("小麦")));
  grid()->setCurrentIndex(dm->day.foodsModel.index(foods().recNo() - 1, 1));
  struct Case {
    double result;
    double amount;
  };
  // A large amount keeps its decimal.
  for (const Case& c : {Case{12.25, 12.2}, Case{12.75, 12.8}, Case{99999.75, 99999.8}, Case{100, 100}}) {
    window->foodEntryWindows().runCalculator = [&] { return std::optional<double>(c.result); };
    ASSERT_TRUE(onRow(u("小麦")));
    grid()->setCurrentIndex(dm->day.foodsModel.index(foods().recNo() - 1, 1));
    window->DBGrid1EditButtonClick();
    settle();
    ASSERT_TRUE(onRow(u("小麦")));
    EXPECT_DOUBLE_EQ(foods().field(QStringLiteral("用量")).asFloat(), c.amount);
    EXPECT_EQ(window->foodEntry().calculatorToAmount(), 0);
  }
  expectComputedRow(u("小麦"), 100);
  // Cancelled: nothing written, and the free calculator cannot reach the row.
  window->foodEntryWindows().runCalculator = [] { return std::optional<double>(); };
  window->DBGrid1EditButtonClick();
  EXPECT_EQ(window->foodEntry().calculatorToAmount(), 0);
  window->RxCalculator1Change(55);
  ASSERT_TRUE(onRow(u("小麦")));
  EXPECT_DOUBLE_EQ(foods().field(QStringLiteral("用量")).asFloat(), 100);
  EXPECT_TRUE(dialogs->calls().empty());

  // The amount of a row without a name: its name first.
  foods().last();
  foods().append();
  window->foodEntry().selectAmountColumn();
  dialogs->answer(ui::MsgResult::Ok);
  window->DBGrid1EditButtonClick();
  ASSERT_EQ(dialogs->messages(), QStringList{u(" 请先录入食物名称！")});
  EXPECT_EQ(dialogs->calls().back().messageButtons, ui::MsgButtons::Yes);  // one Yes button
  EXPECT_EQ(grid()->currentIndex().column(), 0);

  // The name column's button opens the quick-entry window.
  quick = 0;
  window->DBGrid1EditButtonClick();
  EXPECT_EQ(quick, 1);

  // On the summary tab nothing is entered.
  dialogs->clear();
  ctx.currentTab = 7;
  dialogs->answer(ui::MsgResult::Ok);
  window->DBGrid1EditButtonClick();
  EXPECT_EQ(dialogs->messages(), QStringList{u("在“汇总”工作区中不能录入数据")});
  EXPECT_EQ(quick, 1);
  ctx.currentTab = 0;
}

// The amount button without a stand-in: the calculator window itself, run
// modal and worked from the keyboard, then closed with 确定 or Escape.
TEST_F(FoodEntryTest, TheCalculatorWindowStartsFromTheAmountAndGivesItsResult) {
  ASSERT_TRUE(onRow(u("小麦")));
  const double before = foods().field(QStringLiteral("用量")).asFloat();
  struct Case {
    const char* keys;  // typed, then Enter
    bool ok;           // 确定 (else Escape)
    double amount;
  };
  for (const Case& c : {Case{"*3", true, before * 3}, Case{"+1", false, before * 3},
                        Case{"/4", true, before * 3 / 4}}) {
    QString shown;
    QTimer timer;
    timer.setInterval(0);
    QObject::connect(&timer, &QTimer::timeout, [&] {
      auto* calc = qobject_cast<zelk::CalculatorDialog*>(QApplication::activeModalWidget());
      if (!calc || !calc->isVisible() || !shown.isEmpty()) return;
      shown = calc->display();
      QTest::keyClicks(calc, QString::fromLatin1(c.keys));
      QTest::keyClick(calc, Qt::Key_Return);
      if (c.ok)
        QTest::mouseClick(calc->findChild<QPushButton*>(QStringLiteral("CalcOk")), Qt::LeftButton);
      else
        QTest::keyClick(calc, Qt::Key_Escape);
    });
    timer.start();
    ASSERT_TRUE(onRow(u("小麦")));
    const double start = foods().field(QStringLiteral("用量")).asFloat();
    grid()->setCurrentIndex(dm->day.foodsModel.index(foods().recNo() - 1, 1));
    window->DBGrid1EditButtonClick();
    timer.stop();
    settle();
    EXPECT_EQ(shown, QString::number(start)) << c.keys;
    ASSERT_TRUE(onRow(u("小麦")));
    EXPECT_DOUBLE_EQ(foods().field(QStringLiteral("用量")).asFloat(),
                     std::nearbyint(c.amount * 10) / 10)
        << c.keys;
    EXPECT_EQ(window->foodEntry().calculatorToAmount(), 0);
  }
}

TEST_F(FoodEntryTest, TheCategoryPageRefusesTypingAndEditingAndReturnsToBreakfast) {
  messagesExpected = true;
  const struct {
    const char* road;
    std::function<void()> act;
  } roads[] = {
      {"Enter in the food grid", [&] { window->DBGrid1KeyPress(13); }},
      {"rename the dish", [&] { window->dishEntry().editDishName(); }},
      {"edit the food", [&] { window->dishEntry().editFood(); }},
  };
  for (const auto& r : roads) {
    window->meals()->setCurrentIndex(1);
    const int rows = foods().recordCount();
    dialogs->clear();
    dialogs->answer(ui::MsgResult::Ok);
    r.act();
    ASSERT_EQ(dialogs->calls().size(), 1u) << r.road;
    EXPECT_EQ(dialogs->calls()[0].text,
              u("不能在“分类”状态中修改或录入食物！\r若要进行此操作，须返回到“选项”状态。"))
        << r.road;
    EXPECT_EQ(window->meals()->currentIndex(), 0) << r.road;
    EXPECT_EQ(ctx.meal, u("早餐")) << r.road;
    EXPECT_EQ(window->meals()->pressedMeal(), u("早餐")) << r.road;
    EXPECT_EQ(foods().recordCount(), rows) << r.road;
  }
}

TEST_F(FoodEntryTest, GridsCarryTheirHintsAndNutrientColumnsStayReadOnly) {
  EXPECT_EQ(grid()->toolTip(),
            u("点击下方 [录入食物] 或 [速录食物] 按钮，输入食材名称。\n或在菜肴配料栏下方光标处，录入食材名称后，按回车键。"));
  EXPECT_EQ(window->grids()->dishGrid()->toolTip(),
            u("点击下方 [录入菜肴] 按钮，输入菜肴名称。\n或直接在光标出录入一个菜肴名后，按回车键。"));
  ASSERT_TRUE(onRow(u("小麦")));
  const QModelIndex energy = dm->day.foodsModel.index(foods().recNo() - 1, 2);
  grid()->setCurrentIndex(energy);
  grid()->edit(energy);
  settle();
  EXPECT_EQ(grid()->indexWidget(energy), nullptr);
}

}  // namespace

namespace {

TEST_F(FoodEntryTest, WholeDayViewRefusesTheFirstKeyOfANewRowAndSelectsBreakfast) {
  messagesExpected = true;
  window->foodEntry().pressMealButton(u("全日"));
  window->mealsController().selectMeal(u("全日"));
  foods().last();
  foods().append();
  window->foodEntry().selectNameColumn();
  window->foodEntry().openNameInputMethod();
  QLineEdit* e = editor();
  ASSERT_NE(e, nullptr);
  dialogs->answer(ui::MsgResult::Ok);
  QTest::keyClick(e, Qt::Key_X);
  ASSERT_EQ(dialogs->calls().size(), 1u);
  EXPECT_EQ(dialogs->calls()[0].text, zelk::kWholeDayEntryRefused);
  EXPECT_EQ(ctx.meal, u("早餐"));
  EXPECT_EQ(window->meals()->pressedMeal(), u("早餐"));

  // An existing row of the whole-day view may be edited there.
  dialogs->clear();
  window->foodEntry().pressMealButton(u("全日"));
  window->mealsController().selectMeal(u("全日"));
  ASSERT_TRUE(onRow(u("小麦")));
  window->DBGrid1KeyPress('x');
  EXPECT_TRUE(dialogs->calls().empty());
}

TEST_F(FoodEntryTest, LeavingTheGridDropsAnUntouchedNewRowAndTheButtonOpensTheCalculator) {
  // The new row the amount appended, never typed into, goes with the focus.
  ASSERT_EQ(foods().state(), db::State::Insert);
  QLineEdit* e = editor();
  ASSERT_NE(e, nullptr);
  e->setFocus();
  window->results()->setFocus();
  settle();
  EXPECT_EQ(foods().state(), db::State::Browse);
  EXPECT_EQ(foods().recordCount(), 1);

  // The amount editor's ellipsis button hands the calculator's result over.
  ASSERT_TRUE(onRow(u("小麦")));
  grid()->setFocus();
  grid()->setCurrentIndex(dm->day.foodsModel.index(foods().recNo() - 1, 1));
  QLineEdit* amount = editor();
  ASSERT_NE(amount, nullptr);
  ASSERT_EQ(entry::FoodGridDelegate::editorColumn(amount), 1);
  window->foodEntryWindows().runCalculator = [] { return std::optional<double>(250.04); };
  amount->findChild<QAction*>(QStringLiteral("EditButton"))->trigger();
  settle();
  ASSERT_TRUE(onRow(u("小麦")));
  EXPECT_DOUBLE_EQ(foods().field(QStringLiteral("用量")).asFloat(), 250);
  expectComputedRow(u("小麦"), 250);
}

}  // namespace

namespace {

TEST_F(FoodEntryTest, AnEmptyDayInTheIngredientListGetsARowAndTheMealsPseudoDish) {
  window->grids()->tabs()->setCurrentIndex(2);
  ASSERT_EQ(ctx.currentTab, 2);
  window->mealsController().setIngredientListMode();
  window->foodEntry().pressMealButton(u("早餐"));
  window->mealsController().selectMeal(u("早餐"));
  ASSERT_TRUE(foods().isEmpty());
  ASSERT_TRUE(dm->day.dishes.isEmpty());

  // Focus on the empty grid gives a row to type into.
  window->results()->setFocus();
  grid()->setFocus();
  settle();
  ASSERT_EQ(foods().state(), db::State::Insert);
  commitName(u("雪梨"));
  EXPECT_EQ(foods().state(), db::State::Browse);
  EXPECT_EQ(foods().field(kName).asString(), u("雪梨"));
  EXPECT_EQ(dm->day.dishes.field(QStringLiteral("饭菜名称")).asString(), u("早餐食谱**"));
  typeAmount(QStringLiteral("120"));
  expectComputedRow(u("雪梨"), 120, u("早餐早餐食谱**"));

  // Down on the last row gives the next one, also from an open editor,
  // whose text is written first.
  grid()->setFocus();
  grid()->setCurrentIndex(dm->day.foodsModel.index(0, 1));
  QLineEdit* amount = editor();
  ASSERT_NE(amount, nullptr);
  amount->selectAll();
  QTest::keyClicks(amount, QStringLiteral("90"));
  QTest::keyClick(amount, Qt::Key_Down);
  settle();
  EXPECT_EQ(foods().state(), db::State::Insert);
  EXPECT_EQ(grid()->currentIndex(), dm->day.foodsModel.index(1, 0));
  expectComputedRow(u("雪梨"), 90, u("早餐早餐食谱**"));
}

}  // namespace

namespace {

// Keys as a person types them: to whatever has the focus at the time.
void typeToFocus(const QString& keys) {
  for (QChar c : keys) {
    QWidget* target = QApplication::focusWidget();
    ASSERT_NE(target, nullptr) << "no focus for " << QString(c).toStdString();
    QTest::keyClick(target, c.toLatin1());
  }
}

void pressToFocus(Qt::Key key) {
  QPointer<QWidget> target = QApplication::focusWidget();
  ASSERT_FALSE(target.isNull());
  QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier,
                  key == Qt::Key_Return ? QStringLiteral("\r") : QString());
  QApplication::sendEvent(target, &press);
  if (target.isNull()) return;
  QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier);
  QApplication::sendEvent(target, &release);
}

void clickCell(QTableView* grid, int row, int column) {
  const QRect cell = grid->visualRect(grid->model()->index(row, column));
  QTest::mouseClick(grid->viewport(), Qt::LeftButton, Qt::NoModifier, cell.center());
}

TEST_F(FoodEntryTest, AClickOnAnotherRowsAmountEditsThatAmount) {
  // The new row's name editor is open below 小麦; the amount of 小麦 is clicked.
  ASSERT_EQ(foods().state(), db::State::Insert);
  ASSERT_NE(editor(), nullptr);
  ASSERT_TRUE(onRow(u("小麦")));
  const int row = foods().recNo() - 1;
  foods().last();
  foods().append();
  window->foodEntry().selectNameColumn();
  window->foodEntry().openNameInputMethod();
  ASSERT_NE(editor(), nullptr);
  editor()->setFocus();
  clickCell(grid(), row, 1);
  settle();
  ASSERT_NE(editor(), nullptr);
  EXPECT_EQ(entry::FoodGridDelegate::editorColumn(editor()), 1);
  EXPECT_EQ(grid()->currentIndex(), dm->day.foodsModel.index(row, 1));
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_A, Qt::ControlModifier);
  typeToFocus(QStringLiteral("99"));
  pressToFocus(Qt::Key_Return);
  settle();
  EXPECT_EQ(foods().recordCount(), 1);
  expectComputedRow(u("小麦"), 99);
}

}  // namespace

namespace {

// The real message boxes for a scope, each answered through its own widgets
// by a timer once its nested event loop runs, as a person answers it: the
// 确定 button clicked, or Enter pressed.
class RealMessageBoxes {
 public:
  enum class Answer { ClickOk, PressEnter };
  RealMessageBoxes(FoodEntryDialogs& dialogs, Answer answer)
      : dialogs_(dialogs), widgets_(ui::makeWidgetDialogs()) {
    dialogs_.divertTo(widgets_.get());
    timer_.setInterval(0);
    QObject::connect(&timer_, &QTimer::timeout, [this, answer] {
      auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
      if (!box || !box->isVisible() || answered_.contains(box)) return;
      // The box takes the focus first, as a window manager gives it; it is
      // answered on the next turn of its loop.
      if (QApplication::activeWindow() != box) {
        QApplication::setActiveWindow(box);
        return;
      }
      answered_ << box;
      texts << box->text();
      if (answer == Answer::ClickOk) {
        for (QAbstractButton* b : box->buttons())
          if (b->text() == QStringLiteral("确定")) QTest::mouseClick(b, Qt::LeftButton);
      } else {
        QWidget* target = box->focusWidget() ? box->focusWidget() : box;
        QTest::keyClick(target, Qt::Key_Return);
      }
    });
    timer_.start();
  }
  ~RealMessageBoxes() { dialogs_.divertTo(nullptr); }

  QStringList texts;

 private:
  FoodEntryDialogs& dialogs_;
  std::unique_ptr<ui::Dialogs> widgets_;
  QTimer timer_;
  QList<QPointer<QMessageBox>> answered_;
};

TEST_F(FoodEntryTest, TheWholeDayWarningClosedByAPersonLeavesTheWindowWorking) {
  messagesExpected = true;
  ctx.dayFilePaths[0] = app.file(QStringLiteral("早餐测试"));
  window->workspace().ShowFileCaption();
  const QString title = window->windowTitle();
  ASSERT_TRUE(title.contains(u("早餐测试")));
  for (const auto answer : {RealMessageBoxes::Answer::ClickOk, RealMessageBoxes::Answer::PressEnter}) {
    window->foodEntry().pressMealButton(u("全日"));
    window->mealsController().selectMeal(u("全日"));
    foods().last();
    foods().append();
    window->foodEntry().selectNameColumn();
    window->foodEntry().openNameInputMethod();
    ASSERT_NE(editor(), nullptr);
    QApplication::setActiveWindow(window.get());
    editor()->setFocus();
    ASSERT_EQ(QApplication::focusWidget(), editor());
    {
      RealMessageBoxes boxes(*dialogs, answer);
      typeToFocus(QStringLiteral("x"));
      settle();
      // The box shows the message line by line.
      EXPECT_EQ(boxes.texts, QStringList{QString(zelk::kWholeDayEntryRefused).replace(u'\r', u'\n')});
    }
    EXPECT_EQ(ctx.meal, u("早餐"));
    EXPECT_EQ(window->meals()->pressedMeal(), u("早餐"));
    EXPECT_EQ(window->windowTitle(), title);
    // The refused key reached no row, and the window takes the next entry.
    ASSERT_TRUE(onRow(u("小麦")));
    EXPECT_EQ(foods().recordCount(), 1);
  }
}

}  // namespace

namespace {

// A Chinese name committed by the input method into the focused editor.
void commitToFocus(const QString& text) {
  QWidget* target = QApplication::focusWidget();
  ASSERT_NE(target, nullptr);
  QInputMethodEvent commit;
  commit.setCommitString(text);
  QApplication::sendEvent(target, &commit);
}

// An empty day (tab 2) on breakfast, the food grid focused as after a click.
class EmptyDayEntryTest : public FoodEntryTest {
 protected:
  void SetUp() override {
    FoodEntryTest::SetUp();
    window->grids()->tabs()->setCurrentIndex(2);
    ASSERT_EQ(ctx.currentTab, 2);
    window->foodEntry().pressMealButton(u("早餐"));
    window->mealsController().SelectMealAndDishes(u("早餐"));
    ASSERT_TRUE(foods().isEmpty());
    ASSERT_TRUE(dm->day.dishes.isEmpty());
    QApplication::setActiveWindow(window.get());
    window->results()->setFocus();
    grid()->setFocus();
    settle();
  }
  // The food grid's rows as shown.
  QStringList shownNames() {
    QStringList names;
    for (int r = 0; r < dm->day.foodsModel.rowCount(); ++r)
      names << dm->day.foodsModel.index(r, 0).data().toString();
    return names;
  }
};

TEST_F(EmptyDayEntryTest, TheFirstFoodOfARecipeDayStaysInViewAndTakesItsAmount) {
  ASSERT_EQ(foods().state(), db::State::Insert);
  commitToFocus(u("雪梨"));
  pressToFocus(Qt::Key_Return);
  settle();
  EXPECT_EQ(dm->day.dishes.field(QStringLiteral("饭菜名称")).asString(), u("早餐食谱"));
  EXPECT_EQ(shownNames(), QStringList{u("雪梨")});
  EXPECT_EQ(grid()->currentIndex(), dm->day.foodsModel.index(0, 1));
  typeToFocus(QStringLiteral("120"));
  pressToFocus(Qt::Key_Return);
  settle();
  // The next name goes where the focus is: the new row's name editor.
  EXPECT_EQ(foods().state(), db::State::Insert);
  commitToFocus(u("苹果（代表值）"));
  pressToFocus(Qt::Key_Return);
  settle();
  EXPECT_EQ(shownNames().mid(0, 2), (QStringList{u("雪梨"), u("苹果（代表值）")}));
  expectComputedRow(u("雪梨"), 120, u("早餐早餐食谱"));
}

TEST_F(EmptyDayEntryTest, InTheIngredientListTheNextNameIsTypedWithoutAClick) {
  window->mealsController().setIngredientListMode();
  window->foodEntry().pressMealButton(u("早餐"));
  window->mealsController().selectMeal(u("早餐"));
  // A click into the empty grid gives the row to type into.
  QTest::mouseClick(grid()->viewport(), Qt::LeftButton, Qt::NoModifier, QPoint(40, 40));
  settle();
  for (const auto& [name, amount] : {std::pair{u("雪梨"), QStringLiteral("120")},
                                     std::pair{u("苹果（代表值）"), QStringLiteral("80")}}) {
    SCOPED_TRACE(name.toStdString());
    ASSERT_NE(editor(), nullptr);
    ASSERT_EQ(QApplication::focusWidget(), editor());
    ASSERT_EQ(entry::FoodGridDelegate::editorColumn(editor()), 0);
    commitToFocus(name);
    pressToFocus(Qt::Key_Return);
    settle();
    typeToFocus(amount);
    pressToFocus(Qt::Key_Return);
    settle();
  }
  expectComputedRow(u("雪梨"), 120, u("早餐早餐食谱**"));
  expectComputedRow(u("苹果（代表值）"), 80, u("早餐早餐食谱**"));
}

TEST_F(FoodEntryTest, AmountsOutsideZeroTo99999Point9AreRefusedWithAMessage) {
  messagesExpected = true;
  struct Case {
    const char* keys;
    double stored;  // what the row holds after the keys and Enter
    int refusals;
  };
  // Each refused key leaves the text as it was; "." alone is no amount.
  const Case cases[] = {{"-5", 5, 1},          {"1e9", 19, 1},        {"abc", 100, 3},
                        {"100000", 10000, 1}, {"12.55", 12.5, 1},    {".", 100, 1},
                        {"99999.9", 99999.9, 0}, {"0", 0, 0},        {"7.", 7, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.keys);
    ASSERT_TRUE(onRow(u("小麦")));
    foods().edit();
    foods().setValue(QStringLiteral("用量"), 100.0);
    foods().post();
    ASSERT_TRUE(onRow(u("小麦")));
    QApplication::setActiveWindow(window.get());
    grid()->setFocus();
    grid()->setCurrentIndex(dm->day.foodsModel.index(foods().recNo() - 1, 1));
    ASSERT_NE(editor(), nullptr);
    editor()->setFocus();
    editor()->selectAll();
    dialogs->clear();
    for (int i = 0; i < 3; ++i) dialogs->answer(ui::MsgResult::Ok);
    typeToFocus(QString::fromLatin1(c.keys));
    pressToFocus(Qt::Key_Return);
    settle();
    EXPECT_EQ(dialogs->messages(), QStringList(c.refusals, zelk::kAmountRefused));
    if (QWidget* open = editor(); open && entry::FoodGridDelegate::editorColumn(open) == 1) {
      // Refused at Enter: the editor keeps the text; leaving it writes nothing.
      window->results()->setFocus();
      settle();
    }
    ASSERT_TRUE(onRow(u("小麦")));
    EXPECT_DOUBLE_EQ(foods().field(QStringLiteral("用量")).asFloat(), c.stored);
    EXPECT_GE(foods().field(nutrients::dayField(1)).asFloat(), 0.0);
  }
  // The calculator is held to the same range.
  dialogs->clear();
  for (const double result : {-3.0, 123456.75, 99999.96}) {
    dialogs->answer(ui::MsgResult::Ok);
    window->foodEntryWindows().runCalculator = [result] { return std::optional<double>(result); };
    ASSERT_TRUE(onRow(u("小麦")));
    grid()->setCurrentIndex(dm->day.foodsModel.index(foods().recNo() - 1, 1));
    window->DBGrid1EditButtonClick();
    settle();
  }
  EXPECT_EQ(dialogs->messages(), QStringList(3, zelk::kAmountRefused));
  ASSERT_TRUE(onRow(u("小麦")));
  EXPECT_DOUBLE_EQ(foods().field(QStringLiteral("用量")).asFloat(), 7);
}

}  // namespace

namespace {

TEST_F(EmptyDayEntryTest, AnEmptyMealIsStartedFromEitherGridByEveryRoad) {
  // Breakfast holds a food; lunch is empty and chosen with the focus in the
  // food grid (the meal buttons take no focus).
  commitToFocus(u("雪梨"));
  pressToFocus(Qt::Key_Return);
  typeToFocus(QStringLiteral("100"));
  pressToFocus(Qt::Key_Return);
  settle();
  db::Table& dishes = dm->day.dishes;
  QTableView* dishGrid = window->grids()->dishGrid();
  const auto lunch = [&] {
    window->grids()->closeEditors();
    if (foods().state() == db::State::Insert) foods().cancel();
    if (dishes.state() == db::State::Insert) dishes.cancel();
    window->foodEntry().pressMealButton(u("午餐"));
    window->mealsController().SelectMealAndDishes(u("午餐"));
    settle();
    ASSERT_EQ(dm->day.foodsModel.rowCount(), 0);
    ASSERT_EQ(dm->day.dishesModel.rowCount(), 0);
  };
  struct Road {
    const char* what;
    bool dishGrid;
    std::function<void(QTableView*)> act;
  };
  const std::vector<Road> roads = {
      {"click", false, [](QTableView* g) { QTest::mouseClick(g->viewport(), Qt::LeftButton, {}, QPoint(30, 30)); }},
      {"double click", false, [](QTableView* g) { QTest::mouseDClick(g->viewport(), Qt::LeftButton, {}, QPoint(30, 30)); }},
      {"a key", false, [](QTableView* g) { QTest::keyClick(g, Qt::Key_B); }},
      {"Insert", false, [](QTableView* g) { QTest::keyClick(g, Qt::Key_Insert); }},
      {"double click", true, [](QTableView* g) { QTest::mouseDClick(g->viewport(), Qt::LeftButton, {}, QPoint(30, 30)); }},
      {"a key", true, [](QTableView* g) { QTest::keyClick(g, Qt::Key_B); }},
      {"Insert", true, [](QTableView* g) { QTest::keyClick(g, Qt::Key_Insert); }},
  };
  for (const Road& road : roads) {
    SCOPED_TRACE(std::string(road.what) + (road.dishGrid ? " in the dish grid" : " in the food grid"));
    lunch();
    QTableView* g = road.dishGrid ? dishGrid : grid();
    g->setFocus();
    road.act(g);
    settle();
    db::Table& t = road.dishGrid ? dishes : foods();
    EXPECT_EQ(t.state(), db::State::Insert);
    QWidget* focus = QApplication::focusWidget();
    ASSERT_NE(focus, nullptr);
    EXPECT_TRUE(g->viewport()->isAncestorOf(focus)) << focus->metaObject()->className();
    EXPECT_EQ(g->currentIndex().row(), t.recordCount());
    EXPECT_EQ(g->currentIndex().column(), 0);
  }

  // A lunch dish named in its grid takes its ingredients next.
  lunch();
  dishGrid->setFocus();
  QTest::mouseDClick(dishGrid->viewport(), Qt::LeftButton, {}, QPoint(30, 30));
  settle();
  commitToFocus(u("青菜汤"));
  pressToFocus(Qt::Key_Return);
  settle();
  EXPECT_EQ(dishes.field(QStringLiteral("饭菜名称")).asString(), u("青菜汤"));
  EXPECT_EQ(dishes.field(QStringLiteral("关联")).asString(), u("午餐青菜汤"));
  ASSERT_NE(editor(), nullptr);
  EXPECT_EQ(QApplication::focusWidget(), editor());
  commitToFocus(u("雪梨"));
  pressToFocus(Qt::Key_Return);
  typeToFocus(QStringLiteral("50"));
  pressToFocus(Qt::Key_Return);
  settle();
  EXPECT_EQ(shownNames().mid(0, 1), QStringList{u("雪梨")});
  foods().setFiltered(false);
  EXPECT_EQ(foods().recordCount(), 2);
  foods().last();
  EXPECT_EQ(foods().field(QStringLiteral("关联")).asString(), u("午餐青菜汤"));
  EXPECT_EQ(foods().field(QStringLiteral("用量")).asFloat(), 50);

  // A double click on the named dish starts another, as on the empty grid.
  dishGrid->setFocus();
  QTest::mouseDClick(dishGrid->viewport(), Qt::LeftButton, {},
                     dishGrid->visualRect(dishGrid->model()->index(0, 0)).center());
  settle();
  EXPECT_EQ(dishes.state(), db::State::Insert);
  EXPECT_EQ(dishGrid->currentIndex().row(), dishes.recordCount());
  EXPECT_EQ(dishes.field(QStringLiteral("饭菜名称")).asString(), QString());
  window->grids()->closeEditors();
  dishes.cancel();

  // The entry windows' buttons open their windows and say where from.
  for (const char* name : {"Btn_LRsw", "Btn_SLsw"}) {
    QToolButton* b = window->sideButtons()->button(QString::fromLatin1(name));
    EXPECT_TRUE(b->isEnabled()) << name;
    EXPECT_FALSE(b->toolTip().isEmpty()) << name;
  }
}


TEST_F(EmptyDayEntryTest, InsertAgainKeepsTheNewRowBeingEntered) {
  // Insert starts a row; pressed again, with the row's name editor open
  // and nothing typed yet, it keeps that row and its editor.
  for (const bool inDishGrid : {true, false}) {
    SCOPED_TRACE(inDishGrid ? "dish grid" : "food grid");
    QTableView* g = inDishGrid ? window->grids()->dishGrid() : grid();
    db::Table& t = inDishGrid ? dm->day.dishes : foods();
    window->grids()->closeEditors();
    if (t.state() == db::State::Insert) t.cancel();
    g->setFocus();
    QTest::keyClick(g, Qt::Key_Insert);
    settle();
    ASSERT_EQ(t.state(), db::State::Insert);
    pressToFocus(Qt::Key_Insert);
    settle();
    EXPECT_EQ(t.state(), db::State::Insert);
    QWidget* focus = QApplication::focusWidget();
    ASSERT_NE(focus, nullptr);
    EXPECT_TRUE(g->viewport()->isAncestorOf(focus)) << focus->metaObject()->className();
    EXPECT_EQ(g->currentIndex().row(), t.recordCount());
    EXPECT_EQ(g->currentIndex().column(), 0);
  }
}
TEST_F(FoodEntryTest, AFailedLookupLeavesNoRowWithoutAMealAndEditorsGoWithTheDay) {
  messagesExpected = true;
  // Junk typed into the new row: the warning, then the user leaves the day.
  for (const QString& junk : {QStringLiteral("，，，"), QString(60, QLatin1Char('w'))}) {
    ASSERT_NE(editor(), nullptr);
    editor()->setText(junk);
    dialogs->answer(ui::MsgResult::Ok);
    QTest::keyClick(editor(), Qt::Key_Return);
    settle();
    EXPECT_EQ(dialogs->messages().last(), zelk::kNoSuchFood);
  }
  // A stale editor of this day never shows over the next one.
  ASSERT_TRUE(onRow(u("小麦")));
  grid()->setFocus();
  grid()->setCurrentIndex(dm->day.foodsModel.index(foods().recNo() - 1, 0));
  ASSERT_NE(editor(), nullptr);
  EXPECT_EQ(editor()->text(), u("小麦"));
  window->grids()->tabs()->setCurrentIndex(1);
  settle();
  for (QLineEdit* e : grid()->viewport()->findChildren<QLineEdit*>())
    EXPECT_FALSE(e->isVisible() && e->text() == u("小麦"));
  window->grids()->tabs()->setCurrentIndex(0);
  settle();
  foods().setFiltered(false);
  for (int r = 0; r < foods().recordCount(); ++r) {
    const int meal = foods().fieldIndex(QStringLiteral("餐别"));
    EXPECT_FALSE(foods().valueAt(r, meal).toString().isEmpty()) << r;
  }
  EXPECT_EQ(foods().recordCount(), 1);

  // The summary's grids take no edits.
  window->foodEntry().setFoodNameColumnsEditable(false);
  EXPECT_EQ(grid()->editTriggers(), QAbstractItemView::NoEditTriggers);
  EXPECT_EQ(window->grids()->dishGrid()->editTriggers(), QAbstractItemView::NoEditTriggers);
  EXPECT_FALSE(dm->day.summaryFoodsModel.setData(dm->day.summaryFoodsModel.index(0, 0),
                                                 QStringLiteral("x")));
}

}  // namespace
