// The settings window opened by the day record window: at the first
// activation and from the settings menu, each method's page, OK and cancel,
// and what reaches the settings files, the person records, the recomputed
// days and the window's tabs, captions and meal buttons. The window runs
// through a script instead of modally.
#include "tests/support/TestContext.h"
#include "core/appfolder/AppFolder.h"
#include "core/datamodule/DataModule.h"
#include "core/settings/Settings.h"
#include "core/tables/Nutrients.h"
#include "daywindow/DayGrids.h"
#include "daywindow/MainStatusBar.h"
#include "daywindow/MainToolbar.h"
#include "daywindow/MealArea.h"
#include "daywindow/DayWindow.h"
#include "daywindow/results/IntakeTable.h"
#include "tests/support/DayWindowFixture.h"
#include "daywindow/settings/SettingsDialog.h"
#include "tests/support/RealDialogs.h"
#include "platform/ini/IniFile.h"
#include "platform/table/Table.h"
#include "platform/table/TableModel.h"
#include "tests/support/PersonRecords.h"
#include "tests/support/BuiltInAppFolder.h"
#include "tests/daywindow/DayRowsSupport.h"
#include "tests/support/TempAppDir.h"
#include "tests/support/Controls.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QDoubleSpinBox>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QStackedWidget>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

using testsupport::control;

using namespace nutrients;

namespace {

// Runs the real settings window from the day window and checks what each OK or cancel leaves
// behind. `start()` has to come first in a scripted test: it builds the window, installs the
// callback that replaces modal execution and triggers the first activation. `menu()` then queues
// another script and triggers a menu item, which runs the same callback. The callback takes the
// queued script once, cancels a window that is still visible and keeps the result in `lastResult`.
// Afterwards the tests read the ini files, person records and day tables through the small
// helpers, so they see stored data as well as widgets.
class SettingsHostTest : public testsupport::DayWindowFixture<testsupport::RealDialogsScope> {
 protected:
  // What the user does in the next settings window; a window left open
  // afterwards is cancelled.
  std::function<void(SettingsDialog&)> script;
  // Counts runs of the callback, so a test can prove that an activation or a menu item opened no
  // window.
  int opened = 0;
  // -1 is neither QDialog::Rejected (0) nor QDialog::Accepted (1), so it shows that no settings
  // window has finished yet.
  int lastResult = -1;

  // The window shown and activated for the first time, with `first` as
  // the user's answer in the settings window it opens.
  void start(std::function<void(SettingsDialog&)> first) {
    // A fatal failure inside a helper ends only that helper. The macro also leaves `start()`,
    // before `window` is used below.
    ASSERT_NO_FATAL_FAILURE(makeWindow(testsupport::QuietSaveHooks()));
    // The value returned here takes the place of what a modal run would give the day window, so it
    // has to be the dialog's real result.
    window->connectSettingsWindow([this](SettingsDialog& f) {
      ++opened;
      // The dialog must be visible before the script runs, because visibility afterwards is how
      // the callback tells a finished window from one left open.
      f.show();
      // The exchange empties `script` before running it, so a later opening with nothing queued is
      // simply cancelled instead of repeating old clicks. An empty function tests false, which is
      // why `start({})` and `menu(item, {})` work.
      if (auto s = std::exchange(script, nullptr)) s(f);
      // Reached with a visible window when the script only looked at it, when OK was refused, or
      // when there was no script. The result is then Rejected.
      if (f.isVisible()) control<QPushButton>(f, "fcImageBtn_Del")->click();
      lastResult = f.result();
      return lastResult;
    });
    script = std::move(first);
    window->show();
    // Called directly, so the first activation does not depend on the platform giving the window
    // focus. Activations still in the queue are delivered by the next line, and the tests expect
    // one opening in total.
    window->FormActivate();
    QApplication::processEvents();
  }

  // A settings menu item with the next window's script.
  void menu(const char* item, std::function<void(SettingsDialog&)> s) {
    // Must be set before the trigger, since the callback runs inside it. For the same reason
    // scripts may capture a test's locals by reference and the test can read them as soon as
    // `menu()` returns.
    script = std::move(s);
    QMenu* m = window->settingsMenu();
    // The menu is never popped up here, so the signal is sent by hand to let its handlers update
    // the items as they would for a user.
    emit m->aboutToShow();
    QAction* a = m->findChild<QAction*>(QString::fromLatin1(item));
    ASSERT_NE(a, nullptr) << item;
    a->trigger();
  }

  static void page(SettingsDialog& f, int index) {
    // Changes the page inside a window that is already open. Earlier edits on other pages stay
    // pending until OK or cancel.
    control<QTabWidget>(f, "Page95Control1")->setCurrentIndex(index);
  }
  static void ok(SettingsDialog& f) { control<QPushButton>(f, "fcImageBtn1")->click(); }

  QString ws(int tab) const { return zelk::WorkspaceIniPath(ctx, tab); }
  // The fallback text keeps a missing key apart from a key stored with an empty value.
  QString key(const QString& path, const char* section, const char* k) const {
    return ctx.ini.readString(path, QString::fromUtf8(section), QString::fromUtf8(k),
                              QStringLiteral("<unset>"));
  }
  QString panel(int n) const { return window->statusBarPro()->panelText(n); }

  // Field of a person record: by name ("人数") or target ("#2" protein).
  QString record(const QString& name, const QString& field) {
    return testsupport::PersonRecordField(name, field);
  }

  // The energy of the day's wheat row as stored.
  double wheatEnergy(int tab) {
    // Opens its own table on the stored file instead of using `dm->day`, so a tab that is not
    // current can be read too. With the prefix Zelk, tab 2 gives Working\Zelk2_s.dat.
    db::Table t;
    t.bind(inApp(QStringLiteral("Working\\")),
           ctx.prefixOfTab(tab) + QString::number(tab) + QStringLiteral("_s.dat"));
    t.open();
    // EXPECT rather than ASSERT, because ASSERT macros return without a value and cannot be used
    // in a function returning double.
    EXPECT_TRUE(t.locate({QStringLiteral("Name")}, {QStringLiteral("小麦")}));
    return t.field(nutrients::dayField(Energy)).asFloat();
  }



  static QByteArray bytes(const QString& path) {
    QFile f(path);
    // The placeholder keeps a missing file apart from an empty one, so a file that appears or
    // disappears between two snapshots counts as a change.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
  }
  QByteArray personBytes() const { return bytes(app.file(QStringLiteral("SdbFile/RyRNI.dat"))); }
  QByteArray settingsBytes() const {
    // Joins the options file and the seven day files, 0 to 6, into one value. Comparing it before
    // and after shows a write to any of them.
    QByteArray all = bytes(zelk::OptionsIniPath(ctx));
    for (int n = 0; n <= 6; ++n) all += bytes(ws(n));
    return all;
  }
};

TEST_F(SettingsHostTest, FirstActivationOpensTheCalculationPageAndOkSetsUpTheDay) {
  start([](SettingsDialog& f) {
    EXPECT_EQ(control<QTabWidget>(f, "Page95Control1")->currentIndex(), 0);
    EXPECT_EQ(f.windowTitle(), QStringLiteral(" 计算设置"));
    control<QRadioButton>(f, "RadioGroup2_1_1")->click();  // kg
    control<QRadioButton>(f, "RadioGroup2_2_1")->click();  // kJ
    control<QRadioButton>(f, "RadioGroup2_3_1")->click();  // 毛重
    control<QLineEdit>(f, "Edit_BF")->setText(QStringLiteral("30"));
    // `setText()` emits textChanged but not textEdited, which Qt keeps for user input. The signal
    // is sent by hand so that handlers of typed input run.
    emit control<QLineEdit>(f, "Edit_BF")->textEdited(QStringLiteral("30"));
    ok(f);
  });
  EXPECT_EQ(opened, 1);
  EXPECT_EQ(lastResult, QDialog::Accepted);
  EXPECT_EQ(key(ws(0), "重量单位", "Name"), QStringLiteral("kg"));
  EXPECT_EQ(key(ws(0), "能量单位", "Name"), QStringLiteral("kJ"));
  EXPECT_EQ(key(ws(0), "重量属性", "Name"), QStringLiteral("毛重"));
  EXPECT_EQ(key(ws(0), "三餐能量比", "EditBF"), QStringLiteral("30"));
  // An empty day: the settings are the defaults of new days too.
  EXPECT_EQ(key(zelk::OptionsIniPath(ctx), "重量单位", "Name"), QStringLiteral("kg"));
  EXPECT_EQ(panel(0), QStringLiteral(" 重量属性: 毛重"));
  EXPECT_EQ(panel(1), QStringLiteral(" 就餐人数: 1"));
  // The unit chosen in the dialog must also reach the column headings of the day's food model,
  // here kg in column 1 and kJ in column 2.
  EXPECT_EQ(dm->day.foodsModel.headerData(1, Qt::Horizontal).toString(),
            QStringLiteral("用量(kg)"));
  EXPECT_EQ(dm->day.foodsModel.headerData(2, Qt::Horizontal).toString(),
            QStringLiteral("能量(kJ)"));
  EXPECT_EQ(ctx.recommendedShares[0], QStringLiteral("30 ％"));
  EXPECT_EQ(window->results()->intakePage()->table()->text(QStringLiteral("Label_Y2")), QStringLiteral("能 量 (kJ)"));
  EXPECT_EQ(record(QStringLiteral("Names"), QStringLiteral("人数")), QStringLiteral("1"));
  // The meal view of the start is back, and the day now has settings.
  EXPECT_EQ(window->meals()->pressedMeal(), QStringLiteral("早餐"));
  // A second activation must find the stored settings and leave `opened` at 1.
  window->FormActivate();
  EXPECT_EQ(opened, 1);
  EXPECT_TRUE(dialogs->calls().empty()) << dialogs->messages().join(QLatin1Char('|')).toStdString();
}

// A click on 退出 that also activates the window closes it first; the
// activation that follows, and one while the close asks its questions, open
// no settings window over the workspace that is going away.
TEST_F(SettingsHostTest, AnActivationWhileOrAfterTheWindowClosesOpensNoSettingsWindow) {
  // Builds the window without `start()`, which would activate it while it is still open.
  ASSERT_NO_FATAL_FAILURE(makeWindow(testsupport::QuietSaveHooks()));
  window->connectSettingsWindow([this](SettingsDialog& f) {
    ++opened;
    // Cancels at once, so an unwanted opening would show up in the count without leaving a window
    // behind.
    control<QPushButton>(f, "fcImageBtn_Del")->click();
    return f.result();
  });
  // Shown and closed before its first activation came.
  window->show();
  // Closing comes before the event loop runs, so an activation queued by `show()` arrives after
  // the close. The direct `FormActivate()` below covers the same case without relying on the
  // platform.
  ASSERT_TRUE(window->close());
  QApplication::processEvents();
  window->FormActivate();
  QApplication::processEvents();
  EXPECT_EQ(opened, 0);
  EXPECT_TRUE(dialogs->calls().empty()) << dialogs->messages().join(QLatin1Char('|')).toStdString();
}

TEST_F(SettingsHostTest, CancelWritesNothingAndTheDayTakesTheDefaultsOnce) {
  // Taken before the window exists, so writes during creation and activation would show up as well
  // as those from the dialog.
  const QByteArray person = personBytes();
  start([](SettingsDialog& f) {
    control<QRadioButton>(f, "RadioGroup2_1_3")->click();
    control<QRadioButton>(f, "RButton_CK1")->click();
    page(f, 1);
    control<QSpinBox>(f, "SpinEdit_Age")->setValue(40);
    page(f, 4);
    control<QRadioButton>(f, "RadioButton_Mode2")->click();
    // Cancelled after edits on three pages, to show that pending changes are dropped on all of
    // them and not just on the visible one.
    control<QPushButton>(f, "fcImageBtn_Del")->click();
  });
  EXPECT_EQ(opened, 1);
  EXPECT_EQ(lastResult, QDialog::Rejected);
  EXPECT_EQ(personBytes(), person);
  const QString o = zelk::OptionsIniPath(ctx);
  // The three option values stay g, 2 and 0, although the script picked another unit, method 1 and
  // the second save mode.
  EXPECT_EQ(key(o, "重量单位", "Name"), QStringLiteral("g"));
  EXPECT_EQ(key(o, "参考摄入量方式", "Int"), QStringLiteral("2"));
  EXPECT_EQ(key(o, "Option", "SaveDefault"), QStringLiteral("0"));
  // The window would come back with every activation: the day takes the
  // defaults instead, and the window stays shut.
  EXPECT_EQ(key(ws(0), "重量单位", "Name"), QStringLiteral("g"));
  EXPECT_EQ(panel(0), QStringLiteral(" 重量属性: 净重"));
  window->FormActivate();
  QApplication::processEvents();
  EXPECT_EQ(opened, 1);
  EXPECT_TRUE(dialogs->calls().empty()) << dialogs->messages().join(QLatin1Char('|')).toStdString();
}

TEST_F(SettingsHostTest, AutoOpenOffWritesTheDefaultsWithoutTheWindow) {
  // Written before `start()`, because the first activation is what has to obey the switch.
  ASSERT_TRUE(ctx.ini.writeString(app.file(QStringLiteral("Options.ini")), QStringLiteral("Option"),
                                  QStringLiteral("WindowsOnOff"), QStringLiteral("0")));
  start({});
  EXPECT_EQ(opened, 0);
  // The same caption as after a cancel: both ways lead to the default weight basis.
  EXPECT_EQ(panel(0), QStringLiteral(" 重量属性: 净重"));
}

TEST_F(SettingsHostTest, TheSettingsMenuOpensEachPage) {
  start([](SettingsDialog& f) { ok(f); });
  QToolButton* button = window->toolbar()->button(QStringLiteral("PopupMenu_sz"));
  ASSERT_EQ(button->menu(), window->settingsMenu());
  QStringList captions;
  for (QAction* a : window->settingsMenu()->actions()) captions << a->text();
  EXPECT_EQ(captions, (QStringList{QStringLiteral("计算设置"), QStringLiteral("人员状况"), QStringLiteral("参考摄入量"),
                                   QStringLiteral("数值修正"), QStringLiteral("系统设置"), QStringLiteral("软件签名"),
                                   QString(), QStringLiteral("工作模式"), QStringLiteral("菜肴录入方式")}));
  // The list holds nine entries including the separator, whose text is empty. Size minus two is
  // therefore index 7, the work mode entry.
  const QList<QAction*> all = window->settingsMenu()->actions();
  EXPECT_EQ(all[all.size() - 2]->menu(), window->workModeMenu());
  const struct {
    const char* item;
    int page;
  } items[] = {{"N_JSSZ", 0}, {"N_RYZK", 1}, {"N_RNISZ", 2}, {"N_YYCF", 3}, {"N_XTSZ", 4}};
  for (const auto& i : items) {
    // -1 is no page index, so a script that never ran fails the comparison below.
    int shown = -1;
    menu(i.item, [&shown](SettingsDialog& f) {
      shown = control<QTabWidget>(f, "Page95Control1")->currentIndex();
    });
    EXPECT_EQ(shown, i.page) << i.item;
  }
  // One opening from the first activation plus five from the loop. The scripts only read the page,
  // so the fixture cancelled those five.
  EXPECT_EQ(opened, 6);

  // Not on the summary tab.
  ctx.currentTab = 7;
  // The answer has to be queued before the item is triggered, because the message appears during
  // the trigger.
  dialogs->answer(ui::MsgResult::Ok);
  menu("N_JSSZ", {});
  EXPECT_EQ(opened, 6);
  EXPECT_EQ(dialogs->messages(), QStringList{QStringLiteral("在汇总时不能进行计算设置")});
  EXPECT_EQ(dialogs->calls().back().messageButtons, ui::MsgButtons::Yes);  // one Yes button
}

TEST_F(SettingsHostTest, HeightAndWeightPageRecomputesTheDay) {
  start([](SettingsDialog& f) { ok(f); });
  daytest::enterWheat(*dm);
  const double one = wheatEnergy(0);
  // Guards the halving check below: with an energy near zero, one and one half would agree within
  // 0.5 and prove nothing.
  ASSERT_GT(one, 100);
  menu("N_JSSZ", [](SettingsDialog& f) {
    control<QRadioButton>(f, "RButton_CK1")->click();
    page(f, 1);
    // The person page is a stack with one sheet per method: method 1 shows sheet 0, method 2 sheet
    // 1 and method 3 sheet 2.
    EXPECT_EQ(control<QStackedWidget>(f, "Notebook2")->currentIndex(), 0);
    control<QSpinBox>(f, "SpinEdit_RS")->setValue(2);
    control<QSpinBox>(f, "SpinEdit_Age")->setValue(30);
    control<QComboBox>(f, "ComboBox_XB")->setCurrentText(QStringLiteral("男"));
    control<QSpinBox>(f, "SpinEdit_SG")->setValue(170);
    // A fractional weight on purpose: the settings file is expected to hold 65, not 65.4.
    control<QDoubleSpinBox>(f, "SpinEdit_TZ")->setValue(65.4);
    control<QRadioButton>(f, "RadButt_LDQD3")->click();
    ok(f);
  });
  EXPECT_EQ(lastResult, QDialog::Accepted);
  EXPECT_EQ(key(ws(0), "就餐人数", "Int"), QStringLiteral("2"));
  EXPECT_EQ(key(ws(0), "体重", "Int"), QStringLiteral("65"));
  EXPECT_EQ(key(ws(0), "劳动强度", "Name"), QStringLiteral("中体力"));
  EXPECT_EQ(key(ws(0), "参考摄入量方式", "Int"), QStringLiteral("1"));
  EXPECT_EQ(record(QStringLiteral("Names"), QStringLiteral("年龄")), QStringLiteral("30"));
  EXPECT_EQ(record(QStringLiteral("Names"), QStringLiteral("人数")), QStringLiteral("2"));
  // The stored row is per diner, so going from one diner to two halves it.
  EXPECT_NEAR(wheatEnergy(0), one / 2, 0.5);
  EXPECT_EQ(panel(1), QStringLiteral(" 就餐人数: 2"));
  EXPECT_EQ(zelk::ReadSaveAlter(ctx, 0), 1);  // the recomputed day is changed
}

TEST_F(SettingsHostTest, DriPageWritesThePersonAndRecomputesTheDay) {
  start([](SettingsDialog& f) { ok(f); });
  daytest::enterWheat(*dm);
  const double one = wheatEnergy(0);
  // No method is picked here. The default, method 2, decides which sheet the person page shows.
  menu("N_RYZK", [](SettingsDialog& f) {
    EXPECT_EQ(control<QTabWidget>(f, "Page95Control1")->currentIndex(), 1);
    EXPECT_EQ(control<QStackedWidget>(f, "Notebook2")->currentIndex(), 1);
    control<QSpinBox>(f, "RxSpinEdit1")->setValue(4);
    control<QRadioButton>(f, "RadButton_XB0")->click();
    control<QRadioButton>(f, "RadioButton_L2")->click();
    ok(f);
  });
  EXPECT_EQ(key(ws(0), "性别", "Name"), QStringLiteral("女"));
  EXPECT_EQ(key(ws(0), "就餐人数", "Int"), QStringLiteral("4"));
  EXPECT_EQ(key(ws(0), "年龄段", "Name"), QStringLiteral("18～"));
  EXPECT_EQ(record(QStringLiteral("Names"), QStringLiteral("性别")), QStringLiteral("女"));
  EXPECT_EQ(record(QStringLiteral("Names"), QStringLiteral("人数")), QStringLiteral("4"));
  // Four diners leave a quarter of the single diner's energy.
  EXPECT_NEAR(wheatEnergy(0), one / 4, 0.5);
  // The reference values of the new person reach the first results page.
  EXPECT_FALSE(record(QStringLiteral("Names"), QStringLiteral("#1")).isEmpty());
}

TEST_F(SettingsHostTest, SchoolLunchPageKeepsItsBandAndDinersForTheDay) {
  start([](SettingsDialog& f) { ok(f); });
  daytest::enterWheat(*dm);
  menu("N_JSSZ", [](SettingsDialog& f) {
    control<QRadioButton>(f, "RButton_CK3")->click();
    page(f, 1);
    EXPECT_EQ(control<QStackedWidget>(f, "Notebook2")->currentIndex(), 2);
    control<QRadioButton>(f, "RadioGroup_XSAge_2")->click();
    control<QSpinBox>(f, "SpinEdit_RS3")->setValue(40);
    ok(f);
  });
  // The stored number is 14, not the button's 2, so the band's own number must not be confused
  // with its position in the radio group.
  EXPECT_EQ(key(ws(0), "年龄段", "Int"), QStringLiteral("14"));
  EXPECT_EQ(key(ws(0), "年龄段", "Name"), QStringLiteral("12～15岁"));
  EXPECT_EQ(key(ws(0), "就餐人数", "Int"), QStringLiteral("40"));
  // This method keeps its person under XSYY, while the two methods above use the Names record.
  EXPECT_EQ(record(QStringLiteral("XSYY"), QStringLiteral("人数")), QStringLiteral("40"));
  EXPECT_EQ(record(QStringLiteral("XSYY"), QStringLiteral("#1")), QStringLiteral("930"));
  // Opened again the page shows the day's band and diners.
  menu("N_RYZK", [](SettingsDialog& f) {
    EXPECT_EQ(control<QStackedWidget>(f, "Notebook2")->currentIndex(), 2);
    EXPECT_TRUE(control<QRadioButton>(f, "RadioGroup_XSAge_2")->isChecked());
    EXPECT_EQ(control<QSpinBox>(f, "SpinEdit_RS3")->value(), 40);
  });
}

TEST_F(SettingsHostTest, LabelMethodTurnsTheWindowIntoOneProductAndBack) {
  start([](SettingsDialog& f) { ok(f); });
  menu("N_JSSZ", [](SettingsDialog& f) {
    control<QRadioButton>(f, "RButton_CK4")->click();
    // The person tab disappears as soon as the label method is clicked, before OK is pressed.
    EXPECT_FALSE(control<QTabWidget>(f, "Page95Control1")->isTabVisible(1));
    ok(f);
  });
  QTabBar* tabs = window->grids()->tabs();
  ASSERT_EQ(tabs->count(), 1);
  EXPECT_EQ(tabs->tabText(0), QStringLiteral("产品名称"));
  EXPECT_EQ(window->results()->tabSet()->count(), 2);
  EXPECT_EQ(window->results()->tabSet()->currentIndex(), 0);
  EXPECT_TRUE(window->meals()->isHidden());
  EXPECT_TRUE(ctx.labelMode);
  EXPECT_EQ(record(QStringLiteral("YYBQ"), QStringLiteral("#19")), QStringLiteral("800"));
  // The label method works on tables with their own prefix, so the day's food table must be bound
  // to another file after OK.
  EXPECT_TRUE(dm->day.foods.filePath().endsWith(QStringLiteral("Working/Yybq0_s.dat")));
  EXPECT_EQ(key(ws(0), "参考摄入量方式", "Int"), QStringLiteral("4"));
  // Sent by hand because this check does not go through `menu()`. Item visibility is read only
  // after the menu's handlers have run.
  emit window->settingsMenu()->aboutToShow();
  EXPECT_FALSE(window->settingsMenu()->findChild<QAction*>(QStringLiteral("N_RYZK"))->isVisible());

  menu("N_JSSZ", [](SettingsDialog& f) {
    control<QRadioButton>(f, "RButton_CK2")->click();
    ok(f);
  });
  // Seven days and the summary tab, which has index 7.
  ASSERT_EQ(tabs->count(), 8);
  EXPECT_EQ(tabs->tabText(0), QStringLiteral(" 周日"));
  EXPECT_EQ(window->results()->tabSet()->count(), 6);
  EXPECT_FALSE(window->meals()->isHidden());
  EXPECT_FALSE(ctx.labelMode);
  EXPECT_TRUE(dm->day.foods.filePath().endsWith(QStringLiteral("Working/Zelk0_s.dat")));
}

TEST_F(SettingsHostTest, WeekModeRecomputesEveryDayWithFoodRows) {
  start([](SettingsDialog& f) { ok(f); });
  daytest::enterWheat(*dm);
  const double one = wheatEnergy(0);
  // No script is queued, so the window opened by this first visit is cancelled by the fixture and
  // `opened` rises to 2.
  pickTab(2);  // its first visit: cancelled, the defaults
  EXPECT_EQ(opened, 2);
  daytest::enterWheat(*dm);
  pickTab(0);
  // Both days hold the same row under the same settings. Equal energies here let one value serve
  // as the baseline for both checks below.
  ASSERT_DOUBLE_EQ(wheatEnergy(2), one);
  menu("N_RYZK", [](SettingsDialog& f) {
    control<QSpinBox>(f, "RxSpinEdit1")->setValue(2);
    page(f, 4);
    control<QRadioButton>(f, "RadioButton_Mode2")->click();
    ok(f);
  });
  EXPECT_EQ(lastResult, QDialog::Accepted);
  // The loop covers the days without food rows too: their settings change although there is
  // nothing in them to recompute.
  for (int n = 0; n <= 6; ++n) EXPECT_EQ(key(ws(n), "就餐人数", "Int"), QStringLiteral("2")) << n;
  EXPECT_NEAR(wheatEnergy(0), one / 2, 0.5);
  EXPECT_NEAR(wheatEnergy(2), one / 2, 0.5);
  EXPECT_EQ(panel(2), QStringLiteral("保存模式: 一周数据"));
  EXPECT_EQ(ctx.saveMode, 1);
  // Still on the first day, bound to its own tables.
  EXPECT_EQ(ctx.currentTab, 0);
  EXPECT_TRUE(dm->day.foods.filePath().endsWith(QStringLiteral("Working/Zelk0_s.dat")));
  // The other-mode save item now saves one day.
  EXPECT_EQ(window->fileMenu()->findChild<QAction*>(QStringLiteral("N_LSave1"))->text(), QStringLiteral("保存当日数据"));

  // Units and the weight basis recompute every day as well.
  menu("N_JSSZ", [](SettingsDialog& f) {
    control<QRadioButton>(f, "RadioGroup2_2_1")->click();  // kJ
    ok(f);
  });
  // The halved value is converted from kcal to kJ: 340 kcal for one diner becomes 170 for two and
  // then 711.28 kJ. Day 2 is checked because it is not the open tab.
  EXPECT_NEAR(wheatEnergy(2), one / 2 * 4.184, 1);
}

TEST_F(SettingsHostTest, HandEditedIntakesSurviveOk) {
  start([](SettingsDialog& f) { ok(f); });
  menu("N_RNISZ", [](SettingsDialog& f) {
    EXPECT_EQ(control<QTabWidget>(f, "Page95Control1")->currentIndex(), 2);
    control<QPushButton>(f, "SpeButton1")->click();
    // The selection makes the typed digits replace the old value instead of being added to it.
    // Several edits share this name, and the third argument picks the one for protein.
    control<QLineEdit>(f, "Edit_RN", Protein)->selectAll();
    // Real key events raise textEdited by themselves, unlike `setText()`.
    QTest::keyClicks(control<QLineEdit>(f, "Edit_RN", Protein), QStringLiteral("70"));
    ok(f);
  });
  EXPECT_EQ(lastResult, QDialog::Accepted);
  EXPECT_EQ(record(QStringLiteral("Names"), QStringLiteral("#2")), QStringLiteral("70"));
  EXPECT_EQ(key(ws(0), "Option", "AutoRNI"), QStringLiteral("0"));
}

TEST_F(SettingsHostTest, ReturnAfterTheImplausiblePersonWritesNothing) {
  start([](SettingsDialog& f) { ok(f); });
  daytest::enterWheat(*dm);
  // Both snapshots are taken after the first OK and the food entry, so only the refused OK can
  // make them differ.
  const QByteArray settings = settingsBytes();
  const QByteArray person = personBytes();
  bool stayed = false;
  menu("N_JSSZ", [&](SettingsDialog& f) {
    control<QRadioButton>(f, "RButton_CK1")->click();
    page(f, 1);
    control<QComboBox>(f, "ComboBox_XB")->setCurrentText(QStringLiteral("女"));
    control<QSpinBox>(f, "SpinEdit_Age")->setValue(20);
    control<QSpinBox>(f, "SpinEdit_SG")->setValue(125);
    // Queued before OK, because the question is asked while the click is being handled.
    dialogs->answer(1);  // 返回
    ok(f);
    // Has to be read inside the script. Once it returns, the fixture cancels the open window,
    // which also explains the Rejected result below.
    stayed = f.isVisible();
  });
  EXPECT_TRUE(stayed);
  EXPECT_EQ(lastResult, QDialog::Rejected);
  ASSERT_EQ(dialogs->calls().size(), 1u);
  EXPECT_EQ(dialogs->calls()[0].text, QStringLiteral("人员状况设置异常，确定设置正确吗？"));
  EXPECT_EQ(settingsBytes(), settings);
  EXPECT_EQ(personBytes(), person);
}

TEST_F(SettingsHostTest, AFailedWriteIsReportedAndTheWindowStaysOpen) {
  start([](SettingsDialog& f) { ok(f); });
  daytest::enterWheat(*dm);
  const QByteArray person = personBytes();
  bool stayed = false;
  menu("N_RYZK", [&](SettingsDialog& f) {
    // Done inside the script, so the window has already loaded its settings and only the write on
    // OK fails. A folder at that path cannot be opened as a file.
    ASSERT_TRUE(QFile::remove(ws(0)));
    ASSERT_TRUE(QDir().mkpath(ws(0)));  // a folder where the settings file belongs
    control<QSpinBox>(f, "RxSpinEdit1")->setValue(5);
    dialogs->answer(ui::MsgResult::Ok);
    ok(f);
    stayed = f.isVisible();
    // Clears the path again before the fixture's cancel continues with the day window.
    QDir().rmdir(ws(0));
  });
  EXPECT_TRUE(stayed);
  ASSERT_EQ(dialogs->messages().size(), 1);
  EXPECT_TRUE(dialogs->messages().first().startsWith(QStringLiteral("设置文件写入失败")));
  // The person record must stay as it was when the settings file cannot be written, so that the
  // two do not drift apart.
  EXPECT_EQ(personBytes(), person);
}

TEST_F(SettingsHostTest, SystemPageReachesTheMainWindow) {
  start([](SettingsDialog& f) { ok(f); });
  // A food of the lunch extra meal: switched off, it leaves the totals.
  db::Table& foods = dm->day.foods;
  // The row is built by hand because it has to belong to the extra lunch meal. It is the only row
  // of the day, which `category` below relies on.
  foods.append();
  foods.setValue(QStringLiteral("Name"), QStringLiteral("苹果"));
  foods.setValue(QStringLiteral("餐别"), QStringLiteral("午加餐"));
  foods.setValue(QStringLiteral("关联"), QStringLiteral("午加餐苹果"));
  foods.setValue(QStringLiteral("类别"), QStringLiteral("水果类"));
  foods.post();
  const auto category = [&] {
    // The filter is lifted first, since a row of a switched-off meal could otherwise be hidden
    // from `first()`.
    foods.setFiltered(false);
    foods.first();
    return foods.field(QStringLiteral("类别")).asString();
  };
  menu("N_XTSZ", [](SettingsDialog& f) {
    // Clicks only if needed, so the box ends up checked whatever its starting state. A click also
    // runs the handlers for user clicks, which `setChecked()` would not.
    if (!control<QCheckBox>(f, "CheckBox_UPData")->isChecked())
      control<QCheckBox>(f, "CheckBox_UPData")->click();
    control<QRadioButton>(f, "RadioButton_FWQ2")->click();
    page(f, 0);
    if (control<QCheckBox>(f, "CheckBox_JC2")->isChecked())
      control<QCheckBox>(f, "CheckBox_JC2")->click();  // 午加餐 off
    ok(f);
  });
  EXPECT_EQ(panel(3), QStringLiteral(" 自动升级: 打开"));
  EXPECT_TRUE(window->findChild<QTimer*>(QStringLiteral("Timer_FTP"))->isActive());
  EXPECT_EQ(key(zelk::OptionsIniPath(ctx), "Option", "DataServer"), QStringLiteral("2"));
  EXPECT_FALSE(window->meals()->extraMealShown(2));
  EXPECT_EQ(key(zelk::OptionsIniPath(ctx), "ZElkOption", "JC2"), QStringLiteral("0"));
  EXPECT_EQ(key(ws(0), "ZElkOption", "JC2"), QStringLiteral("0"));
  // Switching the meal off puts an underscore before the stored category, and switching it on
  // again removes it. The food itself stays in the table.
  EXPECT_EQ(category(), QStringLiteral("_水果类"));

  menu("N_XTSZ", [](SettingsDialog& f) {
    // Plain clicks suffice here: the first pass left this box checked and the meal's box
    // unchecked, so each click reverses a known state.
    control<QCheckBox>(f, "CheckBox_UPData")->click();
    page(f, 0);
    control<QCheckBox>(f, "CheckBox_JC2")->click();
    ok(f);
  });
  EXPECT_EQ(panel(3), QStringLiteral(" 自动升级: 关闭"));
  EXPECT_FALSE(window->findChild<QTimer*>(QStringLiteral("Timer_FTP"))->isActive());
  EXPECT_TRUE(window->meals()->extraMealShown(2));
  EXPECT_EQ(key(ws(0), "ZElkOption", "JC2"), QStringLiteral("1"));
  EXPECT_EQ(category(), QStringLiteral("水果类"));
}

TEST_F(SettingsHostTest, OkSwitchesTheWorkModeAndCancelKeepsIt) {
  start([](SettingsDialog& f) { ok(f); });
  // The starting mode is asserted because the checks below would mean nothing if the window were
  // already in the other mode.
  ASSERT_TRUE(ctx.recipeMode());
  menu("N_JSSZ", [](SettingsDialog& f) {
    control<QRadioButton>(f, "RadioButton2")->click();
    control<QPushButton>(f, "fcImageBtn_Del")->click();
  });
  EXPECT_TRUE(ctx.recipeMode());
  menu("N_JSSZ", [](SettingsDialog& f) {
    control<QRadioButton>(f, "RadioButton2")->click();
    ok(f);
  });
  EXPECT_FALSE(ctx.recipeMode());
  // The mode must be stored as well as changed in memory, so it is read back separately from
  // `ctx`.
  EXPECT_EQ(zelk::ReadWorkMode(ctx), 0);
}

}  // namespace

namespace {

// With ZELK_SCREENSHOT_DIR set: the settings window as the first activation
// shows it over the day record window, and the window after a label-mode OK.
TEST_F(SettingsHostTest, Screenshots) {
  const QString dir = qEnvironmentVariable("ZELK_SCREENSHOT_DIR");
  if (dir.isEmpty()) GTEST_SKIP() << "ZELK_SCREENSHOT_DIR not set";
  start([&](SettingsDialog& f) {
    // A fixed size, with pending layout work done before the grab, keeps the pictures comparable
    // between runs.
    window->resize(1000, 730);
    QApplication::processEvents();
    QPixmap shot = window->grab();
    QPainter p(&shot);
    const QPixmap dialog = f.grab();
    // The dialog is a separate top-level window and is missing from the main window's grab, so it
    // is painted on at the centre. A dialog 600 wide on a window 1000 wide starts at x = 200.
    p.drawPixmap((shot.width() - dialog.width()) / 2, (shot.height() - dialog.height()) / 2, dialog);
    // Painting has to end before the pixmap is saved, because the painter still holds it until
    // then.
    p.end();
    EXPECT_TRUE(shot.save(dir + QStringLiteral("/settings-host-activation.png")));
    ok(f);
  });
  menu("N_JSSZ", [](SettingsDialog& f) {
    control<QRadioButton>(f, "RButton_CK4")->click();
    ok(f);
  });
  QApplication::processEvents();
  EXPECT_TRUE(window->grab().save(dir + QStringLiteral("/settings-host-label-mode.png")));
}

}  // namespace
