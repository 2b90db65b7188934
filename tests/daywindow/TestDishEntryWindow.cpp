// Dishes in the day window as a person enters them: a dish typed into the
// dish grid with either entry method, the dish grid's and food grid's menu
// commands (move, delete, store into the library), the finished-dish windows
// at the actual and the set total, the move-food window, and the row colours.
#include "core/calc/FoodCalc.h"
#include "core/calc/FoodRowCalc.h"
#include "core/context/FlagGuard.h"
#include "core/datamodule/DataModule.h"
#include "core/datamodule/DayTableOps.h"
#include "core/dishentry/DishEntry.h"
#include "core/foodentry/NameLists.h"
#include "core/settings/Settings.h"
#include "core/tables/Nutrients.h"
#include "daywindow/DayGrids.h"
#include "daywindow/DayWindow.h"
#include "daywindow/dishentry/DishEntryCommands.h"
#include "daywindow/dishentry/FinishedDishPanel.h"
#include "daywindow/dishentry/FoodMoveWindow.h"
#include "daywindow/dishentry/MealRowColours.h"
#include "daywindow/entry/EntryPanelHost.h"
#include "platform/dialogs/ScriptedDialogs.h"
#include "platform/dialogs/WidgetDialogs.h"
#include "platform/ini/IniFile.h"
#include "platform/os/WinPath.h"
#include "platform/table/Table.h"
#include "platform/table/TableModel.h"
#include "tests/support/DayWindowFixture.h"
#include "tests/support/DivertedDialogs.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QInputMethodEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPointer>
#include <QProcess>
#include <QPushButton>
#include <QSpinBox>
#include <QStatusBar>
#include <QTableView>
#include <QTableWidget>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>

#include <gtest/gtest.h>

namespace {

// Literals passed in must be UTF-8 bytes, which is how the Chinese names in these tests are
// compiled.
QString u(const char* s) { return QString::fromUtf8(s); }

const QString kDishName = QStringLiteral("饭菜名称");
// The link value is the meal followed by the dish name: 二米饭 at breakfast has 早餐二米饭 in each of its
// food rows. The tests build such values by hand to find the foods of one dish in one meal.
const QString kLink = QStringLiteral("关联");
const QString kMeal = QStringLiteral("餐别");
const QString kAmount = QStringLiteral("用量");

// Scripted dialogs that one test turns to the real message boxes for a while.
using DishWindowDialogs = testsupport::DivertableDialogs<ui::ScriptedDialogs>;

// Sets up a day window over a scratch application folder with breakfast selected. Most tests put a
// callback into `windows().runFinishedDishes` or `runFoodMove` first and then call the command
// that would show that window; the callback receives the window and operates its controls. Message
// boxes are answered through `dialogs->answer`, which has to come before the step that asks.
// Results are read back with rowsOf and allDishes, not from the grids.
class DishWindowTest : public testsupport::DayWindowFixture<ui::DialogsScope<DishWindowDialogs>> {
 protected:
  // Order matters: the base fixture supplies `app`, `ctx` and `dialogs`, the library files have to
  // lie in place before the window is built on them, and the dialog log is cleared last so that a
  // test counts only its own calls.
  void SetUp() override {
    DayWindowFixture::SetUp();
    // The starter dish library of this build as the stored library.
    const QString built = buildDir() + QStringLiteral("/Zelkor/");
    for (const char* file : {"CYLib/CYBaseM.dat", "CYLib/CYBaseS.dat", "CYLib/CYBaseT.dat", "CYLib/CyButton.lbs",
                             "SdbFile/UserCYName.dat"}) {
      const QString target = app.file(QString::fromLatin1(file));
      // QFile::copy refuses to overwrite, so a file already there has to go first.
      QFile::remove(target);
      ASSERT_TRUE(QFile::copy(built + QString::fromLatin1(file), target)) << file;
      // The copy takes over the permissions of its source. Without the owner's write bit, a
      // read-only build folder would make the library unwritable for tests that store into it.
      QFile::setPermissions(target, QFile::permissions(target) | QFile::WriteOwner);
    }
    // A fatal failure inside makeWindow returns only from makeWindow; this wrapper ends SetUp as
    // well, before a missing window is used.
    ASSERT_NO_FATAL_FAILURE(makeWindow(testsupport::QuietSaveHooks()));
    showWindow();
    // Keyboard focus exists only in the active window, and the dish entry test checks where the
    // focus goes.
    QApplication::setActiveWindow(window.get());
    zelk::LoadDishNames(dm->dishLibrary);
    meal(u("早餐"));
    dialogs->clear();
  }

  // Handling one event may post others, hence several rounds; the fixed count keeps it from
  // running on forever. Deferred deletions are not delivered this way, so a test that waits for
  // one has to send it itself.
  static void settle() {
    for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();
  }
  // Makes `m` the meal that following entries go to: after `meal(u("午餐"))` a dish 家常饭 gets the
  // link 午餐家常饭.
  void meal(const QString& m) {
    window->foodEntry().pressMealButton(m);
    window->mealsController().SelectMealAndDishes(m);
    settle();
  }
  // Gives null for an unknown object name, and most callers dereference the result at once.
  QAction* action(const char* name) { return window->findChild<QAction*>(QString::fromLatin1(name)); }
  DishEntryCommands& commands() { return window->dishEntry(); }
  // The window's own tables, with their current row and filter. The menu commands work on that
  // current row, and `foods()` shows the foods of the current dish, so its record count is not
  // that of the day.
  db::Table& dishes() { return dm->day.dishes; }
  db::Table& foods() { return dm->day.foods; }

  // Writes the day's weight unit, energy unit and number of diners to the workspace settings. Call
  // it before the entry it is meant for; `typed` also calculates with whatever is set at that
  // moment.
  void daySettings(const QString& unit, const QString& energy, int diners) {
    const QString path = zelk::WorkspaceIniPath(ctx);
    ctx.ini.writeString(path, QStringLiteral("重量单位"), QStringLiteral("Name"), unit);
    ctx.ini.writeString(path, QStringLiteral("能量单位"), QStringLiteral("Name"), energy);
    ctx.ini.writeString(path, QStringLiteral("就餐人数"), QStringLiteral("Int"),
                        QString::number(diners));
  }

  // A dish typed into the dish grid's name editor and Enter.
  void typeDish(const QString& text) {
    QTableView* grid = window->grids()->dishGrid();
    window->foodEntry().startNewDish();
    settle();
    QLineEdit* editor = nullptr;
    // Editors that were closed earlier can still be children of the viewport until they are
    // deleted, so only a visible one counts.
    for (QLineEdit* e : grid->viewport()->findChildren<QLineEdit*>())
      if (e->isVisible()) editor = e;
    // Leaves only typeDish on failure; the calling test goes on and fails at its own checks.
    ASSERT_NE(editor, nullptr);
    // Chinese comes from the input method; letters are typed.
    if (text.toLatin1() == text.toUtf8()) {
      // The Latin-1 and UTF-8 bytes of a text agree only when it is pure ASCII. "eymf" comes here,
      // while 家常饭 has nine bytes in UTF-8 that its Latin-1 conversion cannot match.
      QTest::keyClicks(editor, text);
    } else {
      QInputMethodEvent commit;
      commit.setCommitString(text);
      QCoreApplication::sendEvent(editor, &commit);
    }
    QTest::keyClick(editor, Qt::Key_Return);
    settle();
  }

  // Reads `field` from each stored food row with this link, in table order, as text. It opens a
  // table of its own on the same file, so the filter and current row of the window's food table
  // stay untouched; a row still being edited there has to be posted to be found. No match gives an
  // empty list.
  QStringList rowsOf(const QString& link, const QString& field) {
    db::Table all;
    all.bind(inApp(foods().databaseName()), foods().tableName());
    all.open();
    all.applyFilter(db::Filter::equals(kLink, link));
    QStringList out;
    for (int r = 0; r < all.recordCount(); ++r) out << all.valueAt(r, all.fieldIndex(field)).toString();
    return out;
  }

  // Like rowsOf but for the dishes and without a filter, so dishes of every meal are included,
  // whatever the grid shows.
  QStringList allDishes(const QString& field) {
    db::Table all;
    all.bind(inApp(dishes().databaseName()), dishes().tableName());
    all.open();
    QStringList out;
    for (int r = 0; r < all.recordCount(); ++r) out << all.valueAt(r, all.fieldIndex(field)).toString();
    return out;
  }

  // The values typing that food with that amount into the day gives.
  calc::NutrientValues typed(const QString& name, double amount) {
    db::Table& swcf = dm->foods.composition;
    // Not fatal, because a function with a return value cannot use ASSERT; the calculation then
    // runs on whatever row the table stands on.
    EXPECT_TRUE(calc::locateFood(swcf, name)) << name.toStdString();
    const calc::CalcSettings s = dm->calcSettings();
    // Both optionals are dereferenced unchecked, so the day's weight unit has to be one that
    // gramsPerUnit knows.
    const auto v = calc::calcFoodNutrientValues(
        calc::readComposition(swcf),
        calc::makeCalcParams(calc::CalcMode::DayFood, amount, *calc::gramsPerUnit(s.weightUnit), s));
    // The composition table is shared with the window, so it must not be left narrowed to one
    // food.
    swcf.setFiltered(false);
    return *v;
  }

  // Recalculates every food of the dish from its stored name and amount under the present day
  // settings and compares all nutrients. It therefore proves that the values fit the amounts, not
  // that the amounts are right; tests check those separately. The settings must still be the ones
  // the dish was entered with.
  void expectAsTyped(const QString& link) {
    db::Table all;
    all.bind(inApp(foods().databaseName()), foods().tableName());
    all.open();
    all.applyFilter(db::Filter::equals(kLink, link));
    // Without rows the loop below would check nothing and pass.
    ASSERT_GT(all.recordCount(), 0);
    // Record numbers count from 1, unlike the row index that valueAt takes in rowsOf.
    for (int r = 1; r <= all.recordCount(); ++r) {
      all.setRecNo(r);
      const QString name = all.field(QStringLiteral("Name")).asString();
      SCOPED_TRACE(name.toStdString());
      const calc::NutrientValues expected = typed(name, all.field(kAmount).asFloat());
      for (int k = 0; k < nutrients::kCount; ++k) {
        db::Field f = all.field(nutrients::dayField(k));
        // A nutrient without a value must be stored as null; a 0 in its place would pass for a
        // measured zero, so it counts as a failure.
        if (expected.isNull(k)) {
          EXPECT_TRUE(f.isNull()) << k;
        } else {
          EXPECT_DOUBLE_EQ(f.asFloat(), expected[k]) << k;
        }
      }
    }
  }

  // The two ways to confirm the chosen dish: the enter button, or a double click in the set-total
  // box.
  enum class Press { EnterButton, SetTotalDoubleClick };
  // A finished-dish window that picks `dish` and enters it by `press`;
  // `closed` says whether the window closed after it.
  static std::function<void(FinishedDishDialog&)> pick(const QString& dish, bool actual,
                                                       int setTotal, bool* ran = nullptr,
                                                       Press press = Press::EnterButton,
                                                       bool* closed = nullptr) {
    // Captures by copy, since the callback runs after `pick` has returned. `ran` and `closed` are
    // copied as pointers, so the variables they point to have to live until the command has
    // finished.
    return [=](FinishedDishDialog& d) {
      if (ran) *ran = true;
      FinishedDishPanel* p = d.panel();
      p->FormShow();
      QCheckBox* basis = actual ? p->actualBox() : p->setBox();
      // A click on a box that is already checked would turn it off, so it is clicked only when
      // needed.
      if (!basis->isChecked()) basis->click();
      p->nameBox()->setText(dish);
      QTest::keyClick(p->nameBox(), Qt::Key_Return);
      // A failure here ends the callback, not the test; `closed` then keeps the value it had
      // before.
      ASSERT_GE(p->list()->rowCount(), 1);
      // Takes the first match, so `dish` should be a name whose search puts the wanted dish on
      // top.
      p->list()->setCurrentCell(0, 0);
      // Set even when the actual total is chosen; 二米饭 then still goes in with its own 100 and 50
      // g, not scaled to this number.
      p->setTotalBox()->setValue(setTotal);
      if (press == Press::EnterButton) {
        p->enterButton()->click();
      } else {
        // The mouse event has to go to the line edit inside the spin box, as that is what lies
        // under a person's pointer.
        auto* text = p->setTotalBox()->findChild<QLineEdit*>();
        ASSERT_NE(text, nullptr);
        QTest::mouseDClick(text, Qt::LeftButton);
      }
      if (closed) *closed = d.result() == QDialog::Accepted;
    };
  }
};

TEST_F(DishWindowTest, TheEntryMethodIsOneStateInFourItemsAndTwoButtonsAndIsStored) {
  // Triggered in one menu and checked in both: the items of the second menu have to follow without
  // being touched.
  action("N_Mov1_2")->trigger();
  EXPECT_FALSE(ctx.dishEntryFirstButtonDown);
  for (const char* on : {"N_Mov1_2", "N_Mov2_2"}) EXPECT_TRUE(action(on)->isChecked()) << on;
  for (const char* off : {"N_Mov1_1", "N_Mov2_1"}) EXPECT_FALSE(action(off)->isChecked()) << off;
  EXPECT_TRUE(window->findChild<QPushButton*>(QStringLiteral("FlatSpeedButton_Mov2"))->isChecked());
  // The fallback is the opposite of the expected value, here and below, so a key that was never
  // written fails the check.
  EXPECT_FALSE(ctx.ini.readBool(zelk::OptionsIniPath(ctx), QStringLiteral("ButtonMov"),
                                QStringLiteral("Default1"), true));
  action("N_Mov2_1")->trigger();
  EXPECT_TRUE(ctx.dishEntryFirstButtonDown);
  EXPECT_TRUE(action("N_Mov1_1")->isChecked());
  EXPECT_TRUE(ctx.ini.readBool(zelk::OptionsIniPath(ctx), QStringLiteral("ButtonMov"),
                               QStringLiteral("Default1"), false));
}

TEST_F(DishWindowTest, ATypedDishStaysAsTypedOrComesFromTheLibraryWithItsIngredients) {
  // Immediate entry: no question, the ingredients are typed next.
  typeDish(QStringLiteral("eymf"));
  EXPECT_TRUE(dialogs->calls().empty()) << dialogs->messages().join('|').toStdString();
  EXPECT_TRUE(allDishes(kDishName).contains(QStringLiteral("eymf")));
  // The focus may sit on the grid itself or on an editor opened inside it; both mean that the next
  // keys go to the ingredients.
  EXPECT_TRUE(window->grids()->foodGrid()->hasFocus() ||
              window->grids()->foodGrid()->isAncestorOf(QApplication::focusWidget()));

  // Search entry: 二米饭 by its initials, entered with its ingredients.
  action("N_Mov1_2")->trigger();
  // Scripted answers to this question are button positions: 0 enters the library dish, 1 is 不录入.
  dialogs->answer(0);
  typeDish(QStringLiteral("emf"));
  ASSERT_EQ(dialogs->calls().size(), 1u);
  EXPECT_TRUE(dialogs->messages().first().contains(u("从菜肴库找到“ 二米饭 ”，是否录入？")));
  EXPECT_TRUE(allDishes(kDishName).contains(u("二米饭")));
  EXPECT_EQ(rowsOf(u("早餐二米饭"), QStringLiteral("Name")), (QStringList{u("粳米（标一）"), u("小米")}));
  EXPECT_EQ(rowsOf(u("早餐二米饭"), kAmount), (QStringList{QStringLiteral("100"), QStringLiteral("50")}));

  // "不录入" keeps the typed dish without ingredients.
  dialogs->clear();
  dialogs->answer(1);
  // These are the initials of 葱油饼, so the search asks its question again, and this time it is
  // declined.
  typeDish(QStringLiteral("cyb"));
  EXPECT_EQ(dialogs->calls().size(), 1u);
  EXPECT_TRUE(allDishes(kDishName).contains(QStringLiteral("cyb")));
  EXPECT_TRUE(rowsOf(u("早餐cyb"), QStringLiteral("Name")).isEmpty());
}

TEST_F(DishWindowTest, AStarterDishInA3DinerKilojouleDayHasTheValuesOfItsIngredientsTyped) {
  daySettings(QStringLiteral("两"), QStringLiteral("kJ"), 3);
  // Shows that the window was asked for at all; a command that returned early would otherwise
  // surface only as missing rows.
  bool ran = false;
  commands().windows().runFinishedDishes = pick(u("番茄鸡蛋面"), true, 100, &ran);
  commands().DBGrid_MEditButtonClick();
  ASSERT_TRUE(ran);
  EXPECT_TRUE(dialogs->calls().empty()) << dialogs->messages().join('|').toStdString();
  // 150, 100, 50 and 5 g in 两.
  EXPECT_EQ(rowsOf(u("早餐番茄鸡蛋面"), kAmount),
            (QStringList{QStringLiteral("3"), QStringLiteral("2"), QStringLiteral("1"), QStringLiteral("0.1")}));
  // One 两 is 50 g, so 150 g became 3 and 5 g became 0.1. The values are recalculated from these
  // amounts with the same three diners and kJ still set.
  expectAsTyped(u("早餐番茄鸡蛋面"));
}

TEST_F(DishWindowTest, TheModalWindowScalesToTheSetTotalWithTheRoundingOfTheCopy) {
  // A double click on the set-total box enters the dish.
  bool closed = false;
  commands().windows().runFinishedDishes =
      pick(u("二米饭"), false, 100, nullptr, Press::SetTotalDoubleClick, &closed);
  commands().DBGrid_MEditButtonClick();
  // 150 g scaled to 100 g: two thirds, one decimal.
  EXPECT_EQ(rowsOf(u("早餐二米饭"), kAmount), (QStringList{QStringLiteral("66.7"), QStringLiteral("33.3")}));
  // Entry at the set total leaves a 2 in this option. The fallback of 0 makes a missing key fail.
  EXPECT_EQ(zelk::ReadOptionInt(ctx, QStringLiteral("CYBase"), QStringLiteral("XZZL"), 0), 2);
  EXPECT_TRUE(closed);

  // Entered again into the same meal: refused, nothing added, and the
  // window closes as after an entry.
  closed = false;
  dialogs->answer(ui::MsgResult::Yes);
  commands().windows().runFinishedDishes =
      pick(u("二米饭"), true, 100, nullptr, Press::EnterButton, &closed);
  commands().DBGrid_MEditButtonClick();
  EXPECT_TRUE(dialogs->messages().join('|').contains(u("在早餐中已有相同的菜肴名称，不能重复录入。")));
  // Still the two rows of the first entry; a second copy under the same link would make four.
  EXPECT_EQ(rowsOf(u("早餐二米饭"), kAmount).size(), 2);
  EXPECT_TRUE(closed);
}

// The nutrients per set total of a dish whose total is not above 0 read a
// plain 0.
TEST_F(DishWindowTest, TheModalWindowShowsAPlainZeroPerSetTotalForADishWithoutTotal) {
  // Puts a total of 0 into the stored library through a separate table, which is closed again
  // before the finished-dish window is opened.
  db::Table stored;
  stored.bind(app.file(QStringLiteral("CYLib")), QStringLiteral("CYBaseM.dat"));
  stored.open();
  stored.applyFilter(db::Filter::equals(QStringLiteral("Name"), u("二米饭")));
  ASSERT_FALSE(stored.isEmpty());
  stored.first();
  stored.edit();
  stored.setValue(QStringLiteral("总量"), 0);
  stored.post();
  stored.close();
  QStringList shown;
  commands().windows().runFinishedDishes = [&](FinishedDishDialog& d) {
    FinishedDishPanel* p = d.panel();
    p->FormShow();
    p->nameBox()->setText(u("二米饭"));
    // Runs the search directly, without Enter in the name box.
    p->SpeedButton_CZClick();
    p->list()->setCurrentCell(0, 0);
    p->showCurrentDish();
    // The four labels are read inside the callback, while the panel is sure to exist.
    for (int i = 0; i < 4; ++i) shown << p->nutrientLabel(i, true)->text();
  };
  commands().DBGrid_MEditButtonClick();
  // A callback that did not run leaves the list empty and fails here too. The exact text also
  // rules out "0.0" or a division result such as "inf".
  EXPECT_EQ(shown, QStringList(4, QStringLiteral("0")));
}

TEST_F(DishWindowTest, ContinuousEntryKeepsTheModalWindowOpenAndShowsTheHint) {
  bool stillOpen = false;
  commands().windows().runFinishedDishes = [&](FinishedDishDialog& d) {
    FinishedDishPanel* p = d.panel();
    p->FormShow();
    p->continuousBox()->setChecked(true);
    if (!p->actualBox()->isChecked()) p->actualBox()->click();
    for (const QString& dish : {u("二米饭"), u("葱油饼")}) {
      p->nameBox()->setText(dish);
      p->SpeedButton_CZClick();
      p->list()->setCurrentCell(0, 0);
      // True means that the dish went into the day. The loop enters two different dishes without
      // the window being opened again.
      ASSERT_TRUE(p->EnterDish());
    }
    // A result of 0 means that the dialog was not accepted. The window is not shown in this test,
    // so isVisible would be false for each child; isVisibleTo asks only whether the label itself
    // is hidden.
    stillOpen = d.result() == 0 && p->hintLabel()->isVisibleTo(p);
    EXPECT_EQ(p->hintLabel()->text(), u("录入完成"));
    // A dish the meal has already: the warning, and the window stays.
    dialogs->answer(ui::MsgResult::Yes);
    p->nameBox()->setText(u("二米饭"));
    p->SpeedButton_CZClick();
    p->list()->setCurrentCell(0, 0);
    EXPECT_FALSE(p->EnterDish());
    EXPECT_EQ(d.result(), 0);
    EXPECT_TRUE(p->statusBar()->isVisibleTo(p));
    EXPECT_TRUE(p->countLabel()->text().contains(u("种菜肴")));
  };
  commands().DBGrid_MEditButtonClick();
  EXPECT_TRUE(stillOpen);
  // Both dishes arrived with their foods, and the refused second 二米饭 added none to its two.
  EXPECT_EQ(rowsOf(u("早餐葱油饼"), QStringLiteral("Name")).size(), 3);
  EXPECT_EQ(rowsOf(u("早餐二米饭"), QStringLiteral("Name")).size(), 2);
}

TEST_F(DishWindowTest, TheEmbeddedWindowStandsAloneAndStaysOpenAfterAnEntry) {
  auto* host = new QWidget;
  host->resize(700, 420);
  auto* w = new FinishedDishWindow(*dm, host);
  // Turns null when the window is deleted, which is how the end of the test sees that closing also
  // destroys it.
  QPointer<FinishedDishWindow> alive(w);
  host->show();
  w->resize(host->size());
  w->show();
  EXPECT_EQ(w->objectName(), QStringLiteral("Form_YYCyName"));
  EXPECT_EQ(w->windowTitle(), u("成品菜肴库录入窗口"));
  EXPECT_TRUE(w->countLabel()->text().startsWith(u("全部: ")));
  EXPECT_TRUE(w->countLabel()->text().endsWith(u(" 种")));
  // A button shows exactly when it has a category.
  for (int i = 0; i < 16; ++i)
    EXPECT_EQ(w->categoryButton(i)->isVisibleTo(w), !w->categoryButton(i)->text().isEmpty()) << i;
  w->categoryButton(0)->click();
  // Copied before the entry, because the name is needed afterwards to build the link.
  const QString first = w->list()->item(0, 0)->text();
  EXPECT_TRUE(w->countLabel()->text().startsWith(w->categoryButton(0)->text() + QStringLiteral(": ")));
  if (!w->actualBox()->isChecked()) w->actualBox()->click();
  w->list()->setCurrentCell(0, 0);
  int entered = 0;
  QObject::connect(w, &FinishedDishPanel::dishEntered, [&] { ++entered; });
  w->enterButton()->click();
  EXPECT_EQ(entered, 1);
  EXPECT_TRUE(w->isVisible());
  EXPECT_EQ(rowsOf(u("早餐") + first, QStringLiteral("Name")).isEmpty(), false);
  w->closeButton()->click();
  settle();
  // processEvents leaves deferred deletions waiting when no event loop is running, so they are
  // sent by hand.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_TRUE(alive.isNull());
  // Deletes a window that had not closed along with it, so a failed check above leaks nothing.
  delete host;
}

// "编辑" of the entry panel's window: the window goes and the layout comes
// back before the dish library opens over the day.
TEST_F(DishWindowTest, TheEmbeddedWindowsEditButtonClosesItBeforeTheDishLibraryOpens) {
  EntryPanelHost& host = window->entryPanel();
  host.Btn_LRcyClick();
  settle();
  // The window may be deleted while the test still holds it; the guarded pointer makes the later
  // visibility check possible.
  QPointer<QWidget> entry = host.entryWindow();
  ASSERT_NE(entry, nullptr);
  ASSERT_EQ(entry->objectName(), QStringLiteral("Form_YYCyName"));
  QAction* library = action("N_CYBase");
  ASSERT_NE(library, nullptr);
  // Cuts the action off from its real receivers, so the library does not open here; the slot
  // connected below only records the trigger.
  QObject::disconnect(library, &QAction::triggered, nullptr, nullptr);
  int opened = 0;
  bool goneFirst = false;
  QObject::connect(library, &QAction::triggered, [&] {
    ++opened;
    // Read at the moment of the trigger, since the order is the point: after settle the window
    // would be gone whichever came first.
    goneFirst = host.entryWindow() == nullptr && (!entry || !entry->isVisible()) &&
                host.buttonTag(EntryPanelHost::Dish) == 0 && !host.restorePending();
  });
  dialogs->answer(ui::MsgResult::Yes);
  entry->findChild<QPushButton*>(QStringLiteral("fcImageBtn2"))->click();  // 编辑
  // The click only schedules the opening. It follows once events are processed, after the entry
  // window has gone.
  EXPECT_EQ(opened, 0);
  settle();
  EXPECT_EQ(dialogs->messages(),
            QStringList{u("在编辑成品菜肴库前，需关闭菜肴录入窗口\r\r继续吗？")});
  EXPECT_EQ(opened, 1);
  EXPECT_TRUE(goneFirst);
}

TEST_F(DishWindowTest, MovingADishTakesItsFoodsAndARefusedMoveChangesNothing) {
  commands().windows().runFinishedDishes = pick(u("二米饭"), true, 100);
  commands().DBGrid_MEditButtonClick();
  // The move menu acts on the current dish, so the entry has to leave the cursor on the new one.
  ASSERT_EQ(dishes().field(kDishName).asString(), u("二米饭"));
  window->moveDishMenu()->findChild<QAction*>(QStringLiteral("MenuCb_SP"))->trigger();
  // Both the meal and the link of each food change; a food with the old link would no longer
  // belong to its dish.
  EXPECT_EQ(rowsOf(u("晚餐二米饭"), kMeal), (QStringList{u("晚餐"), u("晚餐")}));
  EXPECT_TRUE(rowsOf(u("早餐二米饭"), kMeal).isEmpty());
  EXPECT_TRUE(dialogs->calls().empty()) << dialogs->messages().join('|').toStdString();

  // Another 二米饭 in breakfast may not join the one at supper.
  commands().windows().runFinishedDishes = pick(u("二米饭"), true, 100);
  commands().DBGrid_MEditButtonClick();
  dialogs->answer(ui::MsgResult::Ok);
  window->moveDishMenu()->findChild<QAction*>(QStringLiteral("MenuCb_SP"))->trigger();
  EXPECT_EQ(dialogs->messages().last(), zelk::dishentry::SameDishInMealMessage(u("晚餐"), u("二米饭")));
  // Two rows on each side: neither merged into four at supper nor taken from breakfast.
  EXPECT_EQ(rowsOf(u("晚餐二米饭"), kMeal).size(), 2);
  EXPECT_EQ(rowsOf(u("早餐二米饭"), kMeal).size(), 2);
}

TEST_F(DishWindowTest, DeletingADishAndItsLastFoodFromTheMenus) {
  commands().windows().runFinishedDishes = pick(u("二米饭"), true, 100);
  commands().DBGrid_MEditButtonClick();
  ASSERT_EQ(foods().recordCount(), 2);
  // One trigger for each of the two foods. The foods go without a question, and the dish row
  // itself stays until it is deleted below.
  action("N2_Del")->trigger();
  action("N2_Del")->trigger();
  EXPECT_TRUE(rowsOf(u("早餐二米饭"), QStringLiteral("Name")).isEmpty());
  EXPECT_TRUE(dialogs->calls().empty()) << dialogs->messages().join('|').toStdString();

  // Deleting a dish does ask, and the answer has to be waiting before the trigger.
  dialogs->answer(ui::MsgResult::Yes);
  action("N1_Del")->trigger();
  EXPECT_TRUE(dialogs->messages().last().contains(u("确定删除“二米饭”吗？")));
  EXPECT_FALSE(allDishes(kDishName).contains(u("二米饭")));
}

TEST_F(DishWindowTest, AStoredDishOfA4DinerDayInLiangComesBackAsItsFoodsInA1DinerGramDay) {
  daySettings(QStringLiteral("两"), QStringLiteral("Kcal"), 4);
  typeDish(u("家常饭"));
  for (auto [name, amount] : {std::pair{u("粳米（标一）"), 2.0}, std::pair{u("小米"), 1.5}}) {
    // The foods are written straight to the table, with bulkWrite held for one round of the loop.
    zelk::FlagGuard bulk(dm->flags.bulkWrite);
    // Entering the dish can leave the food table on a new row already; that row is filled instead
    // of adding another.
    if (foods().state() != db::State::Insert) foods().append();
    foods().setValue(QStringLiteral("Name"), name);
    foods().setValue(kMeal, u("早餐"));
    foods().setValue(kLink, u("早餐家常饭"));
    foods().setValue(kAmount, amount);
    foods().post();
  }
  // Editors are closed before the tables are filtered anew under them.
  window->grids()->closeEditors();
  zelk::RefilterDayTables(dm->day, 0, 0);
  // The menu stores the current dish, so the cursor is put on it, and the count then confirms that
  // both foods belong to it.
  ASSERT_TRUE(dishes().locate({kDishName}, {u("家常饭")}));
  ASSERT_EQ(foods().recordCount(), 2);
  QMenu* dishMenu = window->gridMenu(true);
  // The menu is not popped up in this test, so the signal that precedes showing is sent by hand
  // before its entries are looked up.
  emit dishMenu->aboutToShow();
  QMenu* store = dishMenu->findChild<QMenu*>(QStringLiteral("N1_ToCY"));
  ASSERT_NE(store, nullptr);
  QAction* first = store->findChild<QAction*>(QStringLiteral("N1_CY1"));
  ASSERT_NE(first, nullptr);
  dialogs->answer(ui::MsgResult::Ok);
  first->trigger();
  EXPECT_EQ(dialogs->messages().last(), u("操作完成。"));

  // Into a 1-diner gram day: 100 g and 75 g with the values typed there.
  daySettings(QStringLiteral("g"), QStringLiteral("Kcal"), 1);
  // Lunch gives the dish a new link, so the rows found below can only come from the library and
  // not from the breakfast original.
  meal(u("午餐"));
  dialogs->clear();
  commands().windows().runFinishedDishes = pick(u("家常饭"), true, 100);
  commands().DBGrid_MEditButtonClick();
  // 2 两 of 50 g are 100 g and 1.5 两 are 75 g. The four diners of the first day do not divide the
  // amounts.
  EXPECT_EQ(rowsOf(u("午餐家常饭"), kAmount), (QStringList{QStringLiteral("100"), QStringLiteral("75")}));
  expectAsTyped(u("午餐家常饭"));
}

TEST_F(DishWindowTest, TheMoveFoodWindowOffersOtherMealsAndCancelLeavesTheDayAsItWas) {
  // Breakfast comes last so that the current food is one of 二米饭, with 葱油饼 at lunch as the only
  // other dish.
  for (const QString& m : {u("午餐"), u("早餐")}) {
    meal(m);
    commands().windows().runFinishedDishes = pick(m == u("午餐") ? u("葱油饼") : u("二米饭"), true, 100);
    commands().DBGrid_MEditButtonClick();
  }
  // The row numbers and the count are taken before the window opens, to show that cancelling
  // restores the position as well as the content.
  const int dishRow = dishes().recNo();
  const int foodRow = foods().recNo();
  const int dishCount = dishes().recordCount();
  QStringList breakfastNodes;
  commands().windows().runFoodMove = [&](FoodMoveWindow& w) {
    EXPECT_EQ(w.foodLabel()->text(), u("当前食物：") + foods().field(QStringLiteral("Name")).asString());
    EXPECT_EQ(w.targetLabel()->text(), u("将当前食物移到其它菜肴中"));
    // Nothing is chosen in the tree yet, so there is no target to confirm.
    EXPECT_FALSE(w.okButton()->isEnabled());
    QTreeWidgetItem* breakfast = w.tree()->topLevelItem(0);
    for (int i = 0; i < breakfast->childCount(); ++i) breakfastNodes << breakfast->child(i)->text(0);
    w.cancelButton()->click();
  };
  commands().moveFood();
  // The only breakfast dish is the one that already holds the food, so it is not offered.
  EXPECT_TRUE(breakfastNodes.isEmpty());
  EXPECT_EQ(dishes().recordCount(), dishCount);
  EXPECT_EQ(dishes().recNo(), dishRow);
  EXPECT_EQ(foods().recNo(), foodRow);

  // The name is read before the move, since the current food row changes with it.
  const QString moved = foods().field(QStringLiteral("Name")).asString();
  commands().windows().runFoodMove = [&](FoodMoveWindow& w) {
    QTreeWidgetItem* lunch = w.tree()->topLevelItem(1);
    ASSERT_EQ(lunch->text(0), u("午餐"));
    ASSERT_EQ(lunch->childCount(), 1);
    w.tree()->setCurrentItem(lunch->child(0));
    EXPECT_TRUE(w.okButton()->isEnabled());
    EXPECT_EQ(w.targetLabel()->text(), u("葱油饼"));
    w.okButton()->click();
  };
  commands().moveFood();
  EXPECT_TRUE(rowsOf(u("午餐葱油饼"), QStringLiteral("Name")).contains(moved));
  EXPECT_FALSE(rowsOf(u("早餐二米饭"), QStringLiteral("Name")).contains(moved));
}

TEST_F(DishWindowTest, RowsTakeTheColourOfTheirMeal) {
  using dishentry::DayGrid;
  using dishentry::MealRowColour;
  EXPECT_EQ(MealRowColour(DayGrid::Dishes, true, u("早餐"), false), QColor(0xBC, 0xFE, 0xBE));
  EXPECT_EQ(MealRowColour(DayGrid::Dishes, true, u("加餐"), false), QColor(0xF7, 0xF7, 0xA6));
  EXPECT_EQ(MealRowColour(DayGrid::Dishes, true, QString(), true), QColor(0x8D, 0xBC, 0x6B));
  EXPECT_EQ(MealRowColour(DayGrid::Dishes, true, u("午餐"), true), QColor(0xE5, 0xAE, 0x9B));
  EXPECT_EQ(MealRowColour(DayGrid::Foods, true, u("午餐"), true), QColor(0xF5, 0xBE, 0xAB));
  EXPECT_EQ(MealRowColour(DayGrid::Foods, false, u("晚餐"), true), QColor(0xA4, 0xBE, 0xEE));
  // An invalid colour means that the row gets none from its meal.
  EXPECT_FALSE(MealRowColour(DayGrid::Foods, true, u("晚餐"), false).isValid());
  EXPECT_EQ(MealRowColour(DayGrid::Foods, false, u("晚加餐"), false), QColor(0xF7, 0xF7, 0xA6));

  // Both dishes go into breakfast, so any difference between their rows below comes from the
  // current row alone.
  for (const QString& dish : {u("二米饭"), u("葱油饼")}) {
    commands().windows().runFinishedDishes = pick(dish, true, 100);
    commands().DBGrid_MEditButtonClick();
  }
  db::TableModel& model = dm->day.dishesModel;
  ASSERT_EQ(model.rowCount(), 2);
  // Record 1 is model row 0, which takes the darker green of the current row; row 1 keeps the
  // plain breakfast colour.
  dishes().setRecNo(1);
  EXPECT_EQ(model.index(0, 0).data(Qt::BackgroundRole).value<QBrush>().color(), QColor(0xA0, 0xE1, 0x8C));
  EXPECT_EQ(model.index(1, 0).data(Qt::BackgroundRole).value<QBrush>().color(), QColor(0xBC, 0xFE, 0xBE));
  EXPECT_EQ(model.index(1, 0).data(Qt::ForegroundRole).value<QBrush>().color(), QColor(Qt::black));
}

// Pictures of the dish entry for a person to look at, when a folder is given.
TEST_F(DishWindowTest, Pictures) {
  const QString folder = qEnvironmentVariable("ZELK_SHOT_DIR");
  if (folder.isEmpty()) GTEST_SKIP() << "ZELK_SHOT_DIR not set";
  window->resize(1400, 900);
  for (const auto& [m, dish] : {std::pair{u("早餐"), u("二米饭")}, std::pair{u("早餐"), u("葱油饼")},
                                std::pair{u("午餐"), u("红烧肉")}, std::pair{u("晚加餐"), u("番茄鸡蛋面")}}) {
    meal(m);
    commands().windows().runFinishedDishes = pick(dish, true, 100);
    commands().DBGrid_MEditButtonClick();
  }
  // The dishes were entered into three meals, and the picture should show them all.
  window->mealsController().selectWholeDay();
  settle();
  dishes().setRecNo(2);
  settle();
  window->grab().save(folder + QStringLiteral("/recipe_mode.png"));
  commands().windows().runFinishedDishes = [&](FinishedDishDialog& d) {
    d.show();
    settle();
    if (!d.panel()->setBox()->isChecked()) d.panel()->setBox()->click();
    // The callback enters nothing; it only selects the second row for the picture.
    d.panel()->list()->setCurrentCell(1, 0);
    settle();
    d.grab().save(folder + QStringLiteral("/modal_window.png"));
  };
  meal(u("晚餐"));
  commands().DBGrid_MEditButtonClick();
  auto* host = new QWidget;
  host->resize(760, 400);
  auto* w = new FinishedDishWindow(*dm, host);
  w->resize(host->size());
  host->show();
  w->categoryButton(1)->click();
  settle();
  host->grab().save(folder + QStringLiteral("/embedded_window.png"));
  delete host;
}

}  // namespace

namespace {

// The client window on top of the window manager's stacking order.
WId topOfStack() {
  QProcess xprop;
  xprop.start(QStringLiteral("xprop"), {QStringLiteral("-root"), QStringLiteral("_NET_CLIENT_LIST_STACKING")});
  // False on a timeout and also when xprop cannot be started. 0 stands for "unknown" and equals no
  // real window.
  if (!xprop.waitForFinished(5000)) return 0;
  const QString out = QString::fromLatin1(xprop.readAllStandardOutput());
  // The property lists windows from bottom to top. "window id # 0x1400007, 0x1600003" gives
  // 0x1600003; with a single window there is no comma, and the cut at "#" leaves its number. Base
  // 16 accepts the 0x prefix.
  const QString last = out.section(QLatin1Char(','), -1).section(QLatin1Char('#'), -1).trimmed();
  bool ok = false;
  const WId id = last.toULongLong(&ok, 16);
  return ok ? id : 0;
}

}  // namespace

// Under a window manager (tests/walk/under_wm.py starts one): the refusals
// of the modal finished-dish window come up on top of it and are answered
// by a click of the mouse, as a person answers them.
TEST_F(DishWindowTest, RefusalsOfTheModalWindowAreOnTopUnderAWindowManager) {
  if (qEnvironmentVariable("ZELK_WINDOW_MANAGER").isEmpty() || QGuiApplication::platformName() != QLatin1String("xcb"))
    GTEST_SKIP() << "needs an X display with a window manager (tests/walk/under_wm.py)";
  // Sends the dialogs to real message boxes for the length of the test. The destructor turns them
  // back even when an assertion leaves early, and its body runs before `widgets` is destroyed, so
  // the diversion never points to a deleted object.
  struct RealBoxes {
    explicit RealBoxes(DishWindowDialogs& d) : dialogs(d) { dialogs.divertTo(widgets.get()); }
    ~RealBoxes() { dialogs.divertTo(nullptr); }
    DishWindowDialogs& dialogs;
    std::unique_ptr<ui::Dialogs> widgets = ui::makeWidgetDialogs();
  } real(*dialogs);
  real.widgets->setParentWindow(window.get());

  struct Box {
    QString text;
    bool onTop = false;
    bool clicked = false;  // the click closed it
  };
  // One entry for each message box seen, in order of appearance; the poll below fills it.
  QList<Box> boxes;
  // Polls of 100 ms: a box has ten seconds to come on top. A click that has
  // not closed it after a second and a half is given again where the button
  // is then, since the window manager may still have been placing the box
  // on a loaded machine; after six clicks the box is closed for the test to
  // go on.
  constexpr int patience = 100;
  constexpr int clickWait = 15;
  constexpr int maxClicks = 6;
  // A guarded pointer becomes null when its box is deleted, so a second box at the same address is
  // still taken for a new one.
  QPointer<QMessageBox> current;
  int ticks = 0;
  int clicks = 0;
  QTimer poll;
  poll.setInterval(100);
  // Fires inside the event loop that a message box runs while it waits, which is what lets the
  // test act on a box that blocks its caller.
  QObject::connect(&poll, &QTimer::timeout, [&] {
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    if (!box) return;
    if (box != current) {
      current = box;
      ticks = 0;
      clicks = 0;
      boxes << Box{box->text()};
    }
    ++ticks;
    // Before the first click the box gets time to come on top; after 100 polls it is clicked
    // anyway and recorded as not on top. After a click, 15 polls have to pass before the next
    // step.
    if (clicks == 0) {
      const bool top = box->isVisible() && topOfStack() == box->winId();
      if (!top && ticks <= patience) return;
      boxes.last().onTop = top;
    } else if (ticks <= clickWait) {
      return;
    }
    if (clicks == maxClicks) {
      // Every click went to another window.
      boxes.last().clicked = false;
      // Closes the box from the program, since the code that opened it would otherwise wait
      // forever.
      box->done(0);
      return;
    }
    QAbstractButton* button = box->buttons().value(0);
    // Worked out anew for each click, because the box may have been moved since the last one.
    const QPoint at = button->mapToGlobal(button->rect().center());
    ++clicks;
    // Set in advance: if the click closes the box, no later poll sees it, and the value stands.
    boxes.last().clicked = true;
    ticks = 0;
    // Blocks until xdotool has finished. The click reaches the box through the X server like a
    // real one, so it goes to whichever window is on top at that point.
    QProcess::execute(QStringLiteral("xdotool"), {QStringLiteral("mousemove"), QStringLiteral("--sync"),
                                                   QString::number(at.x()), QString::number(at.y()),
                                                   QStringLiteral("click"), QStringLiteral("1")});
  });
  commands().windows().runFinishedDishes = [&](FinishedDishDialog& d) {
    // Runs once exec below has its loop going and the window has had time to appear; it is dropped
    // if the dialog is gone by then.
    QTimer::singleShot(800, &d, [&] {
      // An empty name and one without a match bring one refusal each. The search call returns only
      // when its box is closed, so the boxes come one after the other.
      for (const QString& typed : {QString(), u("杖")}) {
        d.panel()->nameBox()->setText(typed);
        d.panel()->SpeedButton_CZClick();
      }
      d.reject();
    });
    d.exec();
  };
  poll.start();
  commands().DBGrid_MEditButtonClick();
  poll.stop();
  // Two searches, two boxes; a missing or extra one would make the checks below meaningless.
  ASSERT_EQ(boxes.size(), 2);
  for (const Box& b : boxes) {
    EXPECT_TRUE(b.onTop) << b.text.toStdString();
    EXPECT_TRUE(b.clicked) << b.text.toStdString();
  }
}
