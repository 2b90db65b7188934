// The entry panel Panel_SWLR of the day window and its entry windows: the
// three toggle buttons, the layout while a window is shown and after, Esc
// and "关闭录入框", the wheel over the food grid; foods entered through the
// embedded food picker (tree and search), the embedded and the modal quick
// lists, each row compared with the same food typed into the grid; the
// recent foods of a picker, a quick-list line deleted, and the add dialog.
#include "core/datamodule/DataModule.h"
#include "core/entry/QuickEntryLists.h"
#include "core/tables/Nutrients.h"
#include "daywindow/DayGrids.h"
#include "daywindow/DayWindow.h"
#include "daywindow/MainStatusBar.h"
#include "daywindow/MainToolbar.h"
#include "daywindow/MealArea.h"
#include "daywindow/ResultsController.h"
#include "daywindow/SideButtons.h"
#include "daywindow/entry/EntryDialog.h"
#include "daywindow/entry/EntryPanelHost.h"
#include "daywindow/entry/EntryTargets.h"
#include "daywindow/entry/FoodGridDelegate.h"
#include "daywindow/entry/FoodPicker.h"
#include "daywindow/entry/QuickEntryGrid.h"
#include "daywindow/results/ResultsArea.h"
#include "platform/dialogs/ScriptedDialogs.h"
#include "platform/table/Table.h"
#include "platform/text/Gbk.h"
#include "tests/daywindow/DayRowsSupport.h"
#include "tests/support/DayWindowFixture.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QInputMethodEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QSignalSpy>
#include <QTableView>
#include <QTableWidget>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>
#include <QWheelEvent>

#include <gtest/gtest.h>

namespace {

QString u(const char* s) { return QString::fromUtf8(s); }

// What a typed or picked row is compared by.
QStringList rowOf(db::Table& t) {
  QStringList r;
  for (const char* f : {"BH", "Name", "用量", "类别", "餐别", "关联"})
    r << t.field(QString::fromUtf8(f)).asString();
  for (int k = 0; k < nutrients::kCount; ++k) r << t.field(nutrients::dayField(k)).asString();
  return r;
}

class EntryPanelTest : public testsupport::DayWindowFixture<ui::ScriptedDialogsScope> {
 protected:
  bool messagesExpected = false;

  void SetUp() override {
    DayWindowFixture::SetUp();
    ASSERT_NO_FATAL_FAILURE(makeWindow(testsupport::QuietSaveHooks()));
    showWindow();
    QApplication::setActiveWindow(window.get());
    daytest::enterBreakfastNoodles(*dm);
    settle();
  }
  void TearDown() override {
    if (!messagesExpected) {
      EXPECT_TRUE(dialogs->calls().empty())
          << dialogs->messages().join(QLatin1Char('|')).toStdString();
    }
    DayWindowFixture::TearDown();
  }

  EntryPanelHost& host() { return window->entryPanel(); }
  QTableView* grid() { return window->grids()->foodGrid(); }
  db::Table& foods() { return dm->day.foods; }
  static void settle() {
    for (int i = 0; i < 4; ++i) {
      QCoreApplication::processEvents();
      QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
  }
  QToolButton* button(const char* name) {
    return window->findChild<QToolButton*>(QString::fromLatin1(name));
  }
  QWidget* child(const char* name) {
    return window->findChild<QWidget*>(QString::fromLatin1(name));
  }

  QLineEdit* editor() {
    settle();
    for (QLineEdit* e : grid()->viewport()->findChildren<QLineEdit*>())
      if (e->isVisible() && entry::FoodGridDelegate::editorColumn(e) >= 0) return e;
    return nullptr;
  }
  // Types the amount into the open amount editor.
  void typeAmount(const QString& amount) {
    QLineEdit* e = editor();
    ASSERT_NE(e, nullptr);
    ASSERT_EQ(entry::FoodGridDelegate::editorColumn(e), 1);
    e->selectAll();
    QTest::keyClicks(e, amount);
    QTest::keyClick(e, Qt::Key_Return);
    settle();
  }
  // A name committed into the open name editor and Enter, as a user types it.
  void typeName(const QString& text) {
    QLineEdit* e = editor();
    ASSERT_NE(e, nullptr);
    ASSERT_EQ(entry::FoodGridDelegate::editorColumn(e), 0);
    QInputMethodEvent commit;
    commit.setCommitString(text);
    QCoreApplication::sendEvent(e, &commit);
    QTest::keyClick(e, Qt::Key_Return);
    settle();
  }
  // The rows of that name in the current view, in order.
  std::vector<QStringList> rowsNamed(const QString& name) {
    std::vector<QStringList> rows;
    for (int r = 1; r <= foods().recordCount(); ++r) {
      foods().setRecNo(r);
      if (foods().field(QStringLiteral("Name")).asString() == name) rows.push_back(rowOf(foods()));
    }
    return rows;
  }
  // The food typed into the grid's new row with 100 g: the row to compare with.
  QStringList typedRow(const QString& name) {
    foods().last();
    if (foods().state() != db::State::Insert) foods().append();
    grid()->setFocus();
    window->foodEntry().selectNameColumn();
    window->foodEntry().openNameInputMethod();
    settle();
    typeName(name);
    typeAmount(QStringLiteral("100"));
    const auto rows = rowsNamed(name);
    return rows.empty() ? QStringList() : rows.back();
  }
  void selectCell(QTableWidget* t, const QString& text) {
    const auto found = t->findItems(text, Qt::MatchExactly);
    ASSERT_FALSE(found.isEmpty()) << text.toStdString();
    t->setCurrentItem(found.front());
  }
  void waitLoaded(QuickEntryGrid* q) {
    for (int i = 0; i < 500 && q->loading(); ++i) QTest::qWait(5);
    settle();
  }
  // The embedded quick window through its button, with its lists read;
  // null when it did not open.
  QuickEntryGrid* openQuickWindow() {
    button("Btn_SLsw")->click();
    settle();
    auto* quick = qobject_cast<QuickEntryGrid*>(host().entryWindow());
    if (quick) waitLoaded(quick);
    return quick;
  }
};

TEST_F(EntryPanelTest, TheButtonsOpenSwitchAndCloseTheWindowsAndTheLayoutComesBack) {
  QWidget* panel = child("Panel_SWLR");
  ASSERT_NE(panel, nullptr);
  const int height = window->resultsController().resultsAreaHeight();
  const auto normal = [&] {
    EXPECT_TRUE(panel->isHidden());
    EXPECT_EQ(panel->height(), 10);
    EXPECT_FALSE(window->toolbar()->isHidden());
    EXPECT_FALSE(window->statusBarPro()->isHidden());
    EXPECT_FALSE(child("tTabSet_Show")->isHidden());
    EXPECT_EQ(window->resultsController().resultsAreaHeight(), height);
    for (auto k : {EntryPanelHost::Food, EntryPanelHost::Quick, EntryPanelHost::Dish})
      EXPECT_EQ(host().buttonTag(k), 0);
  };
  normal();
  // The window gives the finished-dish button its window; without one it waits.
  EXPECT_TRUE(button("Btn_LRcy")->isEnabled());
  host().setDishEntryWidgetFactory({});
  EXPECT_FALSE(button("Btn_LRcy")->isEnabled());

  button("Btn_LRsw")->click();
  settle();
  ASSERT_NE(host().entryWindow(), nullptr);
  EXPECT_EQ(host().entryWindow()->objectName(), QStringLiteral("Form_YYswIn"));
  EXPECT_FALSE(panel->isHidden());
  EXPECT_EQ(panel->height(), 256);
  EXPECT_TRUE(window->toolbar()->isHidden());
  EXPECT_TRUE(window->statusBarPro()->isHidden());
  EXPECT_TRUE(child("tTabSet_Show")->isHidden());
  EXPECT_EQ(window->resultsController().resultsAreaHeight(), 210);
  EXPECT_EQ(host().buttonTag(EntryPanelHost::Food), 1);
  EXPECT_FALSE(window->findChild<QAction*>(QStringLiteral("N2_AddSW"))->isEnabled());
  EXPECT_TRUE(window->findChild<QAction*>(QStringLiteral("N2_AddQSW"))->isEnabled());

  // Another button swaps the window; the panel stays prepared.
  button("Btn_SLsw")->click();
  settle();
  EXPECT_EQ(host().entryWindow()->objectName(), QStringLiteral("Form_YYQSwlr"));
  EXPECT_EQ(host().buttonTag(EntryPanelHost::Food), 0);
  EXPECT_EQ(host().buttonTag(EntryPanelHost::Quick), 1);
  EXPECT_EQ(window->findChildren<FoodPicker*>().size(), 0);
  EXPECT_EQ(window->resultsController().resultsAreaHeight(), 210);

  // The same button again closes it.
  button("Btn_SLsw")->click();
  settle();
  EXPECT_EQ(host().entryWindow(), nullptr);
  normal();

  // The finished-dish window, once it is given.
  host().setDishEntryWidgetFactory([](QWidget* parent) {
    auto* w = new QLabel(u("成品菜肴库录入窗口"), parent);
    w->setObjectName(QStringLiteral("Form_YYCyName"));
    return w;
  });
  ASSERT_TRUE(button("Btn_LRcy")->isEnabled());
  button("Btn_LRcy")->click();
  settle();
  ASSERT_NE(host().entryWindow(), nullptr);
  EXPECT_EQ(host().entryWindow()->objectName(), QStringLiteral("Form_YYCyName"));
  EXPECT_EQ(host().buttonTag(EntryPanelHost::Dish), 1);
  // A window that closes itself gives the layout back as well.
  host().entryWindow()->close();
  settle();
  EXPECT_EQ(host().entryWindow(), nullptr);
  normal();

  // Esc closes; with nothing open it still gives the layout back.
  button("Btn_LRsw")->click();
  settle();
  ASSERT_NE(host().entryWindow(), nullptr);
  QWidget* focus = QApplication::focusWidget() ? QApplication::focusWidget() : window.get();
  QTest::keyClick(focus, Qt::Key_Escape);
  settle();
  EXPECT_EQ(host().entryWindow(), nullptr);
  normal();
  QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : window.get(),
                  Qt::Key_Escape);
  settle();
  normal();

  // "关闭录入框" of the grid menus.
  button("Btn_SLsw")->click();
  settle();
  window->findChild<QAction*>(QStringLiteral("N2_CloseLRBox"))->trigger();
  settle();
  EXPECT_EQ(host().entryWindow(), nullptr);
  normal();
}

TEST_F(EntryPanelTest, TheSummaryAndTheCategoryPageRefuseTheWindows) {
  messagesExpected = true;
  ctx.currentTab = 7;
  dialogs->answer(ui::MsgResult::Ok);
  button("Btn_LRsw")->click();
  EXPECT_EQ(dialogs->messages(), QStringList{u("在“汇总”工作区中不能录入数据")});
  EXPECT_EQ(host().entryWindow(), nullptr);
  ctx.currentTab = 0;
  dialogs->clear();
  // The category page: the warning, breakfast, and the button's state alone.
  window->meals()->setCurrentIndex(1);
  settle();
  dialogs->answer(ui::MsgResult::Ok);
  button("Btn_LRsw")->click();
  settle();
  EXPECT_EQ(
      dialogs->messages(),
      QStringList{u("不能在“分类”状态中修改或录入食物！\r若要进行此操作，须返回到“选项”状态。")});
  EXPECT_EQ(host().entryWindow(), nullptr);
  EXPECT_EQ(host().buttonTag(EntryPanelHost::Food), 1);
  EXPECT_EQ(ctx.meal, u("早餐"));
  dialogs->clear();
  button("Btn_LRsw")->click();
  settle();
  EXPECT_TRUE(dialogs->calls().empty());
  EXPECT_EQ(host().buttonTag(EntryPanelHost::Food), 0);
}

TEST_F(EntryPanelTest, TheWheelOverTheFocusedFoodGridMovesOneRow) {
  for (const char* name : {"大米", "鸡蛋"}) {
    foods().append();
    foods().setValue(QStringLiteral("Name"), u(name));
    foods().setValue(QStringLiteral("餐别"), u("早餐"));
    foods().setValue(QStringLiteral("关联"), u("早餐面条"));
    foods().post();
  }
  settle();
  foods().setRecNo(1);
  grid()->setFocus();
  settle();
  ASSERT_TRUE(grid()->hasFocus() || grid()->isAncestorOf(QApplication::focusWidget()));
  const QPoint at = grid()->viewport()->rect().center();
  auto wheel = [&](int delta) {
    QWheelEvent e(at, grid()->viewport()->mapToGlobal(at), QPoint(), QPoint(0, delta), Qt::NoButton,
                  Qt::NoModifier, Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(grid()->viewport(), &e);
    settle();
  };
  wheel(-120);
  EXPECT_EQ(grid()->currentIndex().row(), 1);
  wheel(-120);
  EXPECT_EQ(grid()->currentIndex().row(), 2);
  wheel(120);
  EXPECT_EQ(grid()->currentIndex().row(), 1);
}

TEST_F(EntryPanelTest, EveryWindowEntersTheRowTheGridGivesATypedFood) {
  // 冬瓜 typed into the grid: the row to compare with.
  const QStringList typed = typedRow(u("冬瓜"));
  ASSERT_FALSE(typed.isEmpty());
  ASSERT_EQ(typed[1], u("冬瓜"));
  ASSERT_EQ(typed[2], QStringLiteral("100"));
  ASSERT_NE(typed[7], QString());  // energy computed

  // The embedded food picker, by its search.
  button("Btn_LRsw")->click();
  settle();
  auto* picker = qobject_cast<FoodPicker*>(host().entryWindow());
  ASSERT_NE(picker, nullptr);
  picker->searchBox()->setText(u("冬瓜"));
  QTest::keyClick(picker->searchBox(), Qt::Key_Return);
  EXPECT_EQ(picker->listedNames(), QStringList{u("冬瓜")});
  picker->list()->setCurrentCell(0, 0);
  picker->findChild<QPushButton*>(QStringLiteral("fcImageBtn1"))->click();
  settle();
  typeAmount(QStringLiteral("100"));
  auto rows = rowsNamed(u("冬瓜"));
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[1], typed);
  EXPECT_EQ(picker->recent().names().value(0), u("冬瓜"));

  // By its tree: the vegetables' sub-category, recent foods first.
  const auto subs =
      picker->tree()->findItems(u("茄果、瓜菜类"), Qt::MatchExactly | Qt::MatchRecursive);
  ASSERT_EQ(subs.size(), 1);
  picker->tree()->setCurrentItem(subs.front());
  picker->fcTreeView1Click();
  ASSERT_GT(picker->listedNames().size(), 10);
  EXPECT_EQ(picker->listedNames().front(), u("冬瓜"));
  selectCell(picker->list(), u("冬瓜"));
  QTest::keyClick(picker->list(), Qt::Key_Return);
  settle();
  typeAmount(QStringLiteral("100"));
  rows = rowsNamed(u("冬瓜"));
  ASSERT_EQ(rows.size(), 3u);
  EXPECT_EQ(rows[2], typed);

  // The embedded quick lists: 冬瓜 is in the starter list of 茄果瓜菜.
  QuickEntryGrid* quick = openQuickWindow();
  ASSERT_NE(quick, nullptr);
  selectCell(quick->grid(), u("冬瓜"));
  EXPECT_EQ(quick->grid()->currentColumn(), 2);
  quick->findChild<QPushButton*>(QStringLiteral("fcImageBtn1"))->click();
  settle();
  typeAmount(QStringLiteral("100"));
  rows = rowsNamed(u("冬瓜"));
  ASSERT_EQ(rows.size(), 4u);
  EXPECT_EQ(rows[3], typed);
  button("Btn_SLsw")->click();
  settle();

  // The modal quick window of the name column's ellipsis.
  host().runModal = [&](QDialog& d) {
    EXPECT_EQ(d.objectName(), QStringLiteral("Form_QSwlr"));
    EXPECT_GE(d.minimumWidth(), 802);
    auto* q = d.findChild<QuickEntryGrid*>();
    ASSERT_NE(q, nullptr);
    waitLoaded(q);
    selectCell(q->grid(), u("冬瓜"));
    q->findChild<QPushButton*>(QStringLiteral("SpeedButton1"))->click();  // 选定
    EXPECT_EQ(d.result(), QDialog::Accepted);
  };
  foods().last();
  foods().append();
  window->foodEntry().selectNameColumn();
  settle();
  window->DBGrid1EditButtonClick();
  settle();
  typeAmount(QStringLiteral("100"));
  rows = rowsNamed(u("冬瓜"));
  ASSERT_EQ(rows.size(), 5u);
  EXPECT_EQ(rows[4], typed);
}

// The picker opens with a new row to enter into; a click into its search
// box takes the keyboard there and keeps that row, so what is typed next
// searches and changes no food of the day.
TEST_F(EntryPanelTest, AClickIntoThePickersSearchBoxKeepsTheNewRowAndTakesTheKeys) {
  const int before = foods().recordCount();
  const QStringList first = (foods().first(), rowOf(foods()));
  button("Btn_LRsw")->click();
  settle();
  auto* picker = qobject_cast<FoodPicker*>(host().entryWindow());
  ASSERT_NE(picker, nullptr);
  ASSERT_EQ(foods().state(), db::State::Insert);
  QLineEdit* search = picker->searchBox();
  QTest::mouseClick(search, Qt::LeftButton, {}, search->rect().center());
  settle();
  EXPECT_EQ(QApplication::focusWidget(), search);
  EXPECT_EQ(foods().state(), db::State::Insert);
  QWidget* focus = QApplication::focusWidget();
  ASSERT_NE(focus, nullptr);
  QInputMethodEvent typed;
  typed.setCommitString(u("冬瓜"));
  QCoreApplication::sendEvent(focus, &typed);
  QTest::keyClick(focus, Qt::Key_Return);
  settle();
  EXPECT_EQ(picker->listedNames(), QStringList{u("冬瓜")});
  foods().cancel();
  EXPECT_EQ(foods().recordCount(), before);
  foods().first();
  EXPECT_EQ(rowOf(foods()), first);
}

// Without an entry window, a click elsewhere drops the untouched new row,
// and the keyboard stays where the click put it.
TEST_F(EntryPanelTest, AClickIntoTheDishGridDropsAnUntouchedNewRowAndKeepsTheFocusThere) {
  foods().last();
  foods().append();
  grid()->setFocus();
  window->foodEntry().selectNameColumn();
  window->foodEntry().openNameInputMethod();
  ASSERT_NE(editor(), nullptr);
  QTableView* dishes = window->grids()->dishGrid();
  QTest::mouseClick(dishes->viewport(), Qt::LeftButton, {}, dishes->visualRect(dishes->model()->index(0, 0)).center());
  settle();
  EXPECT_NE(foods().state(), db::State::Insert);
  QWidget* focus = QApplication::focusWidget();
  EXPECT_TRUE(focus == dishes || dishes->isAncestorOf(focus))
      << (focus ? focus->objectName().toStdString() : std::string("nothing"));
}

TEST_F(EntryPanelTest, ThePickerKeepsTheNewest101RecentFoods) {
  struct Recording : EntryTarget {
    QStringList entered;
    bool enter(const QString& name) override {
      entered << name;
      return true;
    }
  } target;
  auto* picker = new FoodPicker(*dm, target, FoodPicker::Place::DishLibrary);
  std::unique_ptr<FoodPicker> owner(picker);
  picker->searchBox()->setText(u("（"));
  picker->SpeedButton_CZClick();
  QStringList names = picker->listedNames();
  names.removeDuplicates();
  ASSERT_GE(names.size(), 102);
  for (int i = 0; i < 102; ++i) {
    selectCell(picker->list(), names[i]);
    picker->EnterChosenFood();
  }
  EXPECT_EQ(target.entered, names.mid(0, 102));
  // A name the table no longer holds: nothing entered, no recent food.
  picker->list()->setRowCount(1);
  picker->list()->setItem(0, 0, new QTableWidgetItem(u("已删除的食物")));
  picker->list()->setCurrentCell(0, 0);
  picker->EnterChosenFood();
  EXPECT_EQ(target.entered.size(), 102);
  EXPECT_EQ(picker->recent().names().value(0), names[101]);
  owner.reset();
  db::Table rank;
  rank.bind(app.file(QStringLiteral("SdbFile")), QStringLiteral("Foodrank.dat"));
  rank.open();
  ASSERT_EQ(rank.recordCount(), 101);
  rank.first();
  EXPECT_EQ(rank.field(QStringLiteral("SWName")).asString(), names[101]);
  rank.last();
  EXPECT_EQ(rank.field(QStringLiteral("SWName")).asString(), names[1]);
}

TEST_F(EntryPanelTest, ALineIsDeletedFromItsFileAndTheAddDialogAddsToTheLists) {
  messagesExpected = true;
  QuickEntryGrid* quick = openQuickWindow();
  ASSERT_NE(quick, nullptr);
  const QString file = app.file(QStringLiteral("SdbFile/QLr2.txt"));
  QStringList before = gbk::readLines(file).value_or(QStringList());
  ASSERT_GE(before.size(), 5);
  quick->grid()->setCurrentCell(3, 1);
  dialogs->answer(ui::MsgResult::Yes);
  quick->findChild<QAction*>(QStringLiteral("N6"))->trigger();  // "删除食物", asks first
  EXPECT_EQ(dialogs->messages().value(0), u("要删除“") + before[3] + u("”吗？"));
  before.removeAt(3);
  EXPECT_EQ(readAll(file), gbk::encodeLines(before));
  EXPECT_EQ(quick->grid()->item(3, 1)->text(), before[3]);
  // An empty cell: nothing to delete.
  dialogs->clear();
  quick->grid()->setCurrentCell(quick->grid()->rowCount() - 1, 1);
  dialogs->answer(ui::MsgResult::Ok);
  quick->deleteSelectedLine(false);
  EXPECT_EQ(dialogs->messages(), QStringList{u("没有选定所要删除的食物名称！")});
  EXPECT_EQ(readAll(file), gbk::encodeLines(before));

  // The add dialog: the modal picker adds to the quick lists by the group rule.
  dialogs->clear();
  host().runModal = [&](QDialog& d) {
    EXPECT_EQ(d.objectName(), QStringLiteral("Form_SWIn"));
    auto* p = d.findChild<FoodPicker*>();
    ASSERT_NE(p, nullptr);
    p->continuous()->setChecked(true);
    for (const char* name : {"海虾", "冬瓜"}) {
      p->searchBox()->setText(u(name));
      p->SpeedButton_CZClick();
      selectCell(p->list(), u(name));
      if (std::string(name) == "冬瓜") dialogs->answer(ui::MsgResult::Ok);
      p->EnterChosenFood();
    }
    EXPECT_EQ(p->hint()->text(), u("“冬瓜”录入完成"));
  };
  // The add dialog runs through the grid's own runner.
  quick->findChild<QAction*>(QStringLiteral("N_AddSW"))->trigger();
  EXPECT_EQ(dialogs->messages(), QStringList{u("“冬瓜”在[茄果瓜菜类]中已经存在！")});
  EXPECT_TRUE(gbk::readLines(app.file(QStringLiteral("SdbFile/QLr7.txt")))
                  .value_or(QStringList())
                  .contains(u("海虾")));
  waitLoaded(quick);
  EXPECT_FALSE(quick->grid()->findItems(u("海虾"), Qt::MatchExactly).isEmpty());
}

// A pick that enters nothing (an empty cell, a name the food table no
// longer holds) closes a modal window as an entry does, unless "连续录入".
TEST_F(EntryPanelTest, AModalWindowClosesAfterAPickThatEntersNothing) {
  messagesExpected = true;
  struct Counting : EntryTarget {
    int calls = 0;
    bool enter(const QString&) override {
      ++calls;
      return true;
    }
  };
  const QString gone = u("已删除的食物");
  const struct {
    bool quick;
    QString cell;
    bool continuous;
    bool closes;
    QStringList messages;
  } cases[] = {
      {true, QString(), false, true, {}},
      {true, gone, false, true, {u("食物查找失败！可更新食物名称再试一次。")}},
      {true, gone, true, false, {u("食物查找失败！可更新食物名称再试一次。")}},
      {false, QString(), false, true, {}},
      {false, gone, false, true, {}},
      {false, gone, true, false, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE((c.quick ? "quick " : "picker ") + c.cell.toStdString() +
                 (c.continuous ? " continuous" : ""));
    dialogs->clear();
    Counting target;
    QWidget* w = nullptr;
    QTableWidget* cells = nullptr;
    QCheckBox* continuous = nullptr;
    if (c.quick) {
      auto* q = new QuickEntryGrid(*dm, target, QuickEntryGrid::Place::Modal);
      waitLoaded(q);
      w = q, cells = q->grid(), continuous = q->continuous();
    } else {
      auto* p = new FoodPicker(*dm, target, FoodPicker::Place::Modal);
      p->list()->setRowCount(1);
      w = p, cells = p->list(), continuous = p->continuous();
    }
    EntryDialog dialog(w);
    delete cells->takeItem(0, 0);
    if (!c.cell.isEmpty()) cells->setItem(0, 0, new QTableWidgetItem(c.cell));
    cells->setCurrentCell(0, 0);
    continuous->setChecked(c.continuous);
    dialogs->answer(ui::MsgResult::Ok);
    w->findChild<QPushButton*>(QStringLiteral("SpeedButton1"))->click();  // 选定
    EXPECT_EQ(dialog.result() == QDialog::Accepted, c.closes);
    EXPECT_EQ(dialogs->messages(), c.messages);
    EXPECT_EQ(target.calls, 0);
  }
}

// "编辑" of the add dialog: the picker closes, then the food composition
// editor opens, and the quick lists are read again after it.
TEST_F(EntryPanelTest, TheAddDialogsEditButtonClosesItAndThenOpensTheFoodEditor) {
  messagesExpected = true;
  QuickEntryGrid* quick = openQuickWindow();
  ASSERT_NE(quick, nullptr);
  QPointer<QDialog> picker;
  host().runModal = [&](QDialog& d) {
    picker = &d;
    dialogs->answer(ui::MsgResult::Yes);
    d.findChild<QPushButton*>(QStringLiteral("SpeedButton2"))->click();  // 编辑
    EXPECT_EQ(d.result(), QDialog::Accepted);
  };
  bool editorSeen = false;
  bool pickerGone = false;
  QTimer poll;
  poll.setInterval(10);
  QObject::connect(&poll, &QTimer::timeout, [&] {
    auto* editor = qobject_cast<QDialog*>(QApplication::activeModalWidget());
    if (!editor || editor->objectName() != QStringLiteral("Form_SWBase")) return;
    poll.stop();
    editorSeen = true;
    pickerGone = !picker;
    QTimer::singleShot(0, editor, [editor] { editor->close(); });
  });
  poll.start();
  quick->findChild<QAction*>(QStringLiteral("N_AddSW"))->trigger();
  poll.stop();
  EXPECT_EQ(dialogs->messages().value(0), u("将要关闭本窗口，打开食物成分库窗口，确定吗？"));
  EXPECT_TRUE(editorSeen);
  EXPECT_TRUE(pickerGone);
  EXPECT_TRUE(quick->loading());
  waitLoaded(quick);
}

// With ZELK_SCREENSHOT_DIR set: the day window with each embedded window open.
TEST_F(EntryPanelTest, ScreenshotsOfTheEmbeddedWindows) {
  const QString dir = qEnvironmentVariable("ZELK_SCREENSHOT_DIR");
  if (dir.isEmpty()) GTEST_SKIP() << "ZELK_SCREENSHOT_DIR not set";
  window->resize(1280, 900);
  host().setDishEntryWidgetFactory([](QWidget* parent) {
    auto* w = new QLabel(u("成品菜肴库录入窗口"), parent);
    w->setObjectName(QStringLiteral("Form_YYCyName"));
    return w;
  });
  const std::pair<const char*, const char*> shots[] = {{"Btn_LRsw", "entry-food.png"},
                                                       {"Btn_SLsw", "entry-quick.png"}};
  for (const auto& [name, file] : shots) {
    button(name)->click();
    settle();
    if (auto* q = qobject_cast<QuickEntryGrid*>(host().entryWindow())) waitLoaded(q);
    QTest::qWait(50);
    EXPECT_TRUE(window->grab().save(dir + QLatin1Char('/') + QString::fromLatin1(file)));
  }
}

}  // namespace
