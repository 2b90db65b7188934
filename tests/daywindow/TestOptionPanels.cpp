// The status-bar option panels, the update check seen from the day record
// window, and the information windows of the help menu: each panel's OK and
// cancel with the files they write, the diners change in week save mode
// across days, the update button's image and prompt against a loopback FTP
// server, and the information windows opened and closed repeatedly.
#include "tests/support/TestContext.h"
#include "core/datamodule/DataModule.h"
#include "core/settings/Settings.h"
#include "core/tables/Nutrients.h"
#include "core/update/UpdateServers.h"
#include "core/update/UpdateVersion.h"
#include "daywindow/DayGrids.h"
#include "daywindow/MainStatusBar.h"
#include "daywindow/MainToolbar.h"
#include "daywindow/MealArea.h"
#include "daywindow/DayWindow.h"
#include "tests/support/DayWindowFixture.h"
#include "daywindow/info/InfoWindows.h"
#include "daywindow/panels/OptionPanels.h"
#include "daywindow/settings/SettingsDialog.h"
#include "daywindow/update/UpdateController.h"
#include "daywindow/update/UpdateWindow.h"
#include "platform/dialogs/ScriptedDialogs.h"
#include "platform/ini/IniFile.h"
#include "platform/table/Table.h"
#include "platform/table/TableModel.h"
#include "tests/daywindow/DayRowsSupport.h"
#include "tests/support/BuiltInAppFolder.h"
#include "tests/support/LoopbackFtpServer.h"
#include "tests/support/TempAppDir.h"
#include "tests/support/Controls.h"

#include <QAction>
#include <QApplication>
#include <QFile>
#include <QLabel>
#include <QMenu>
#include <QPropertyAnimation>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QStackedWidget>
#include <QTabBar>
#include <QTcpServer>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

using testsupport::control;

namespace {

// Drives the option panels, the update check and the help menu's windows through a day window
// whose run hooks are replaced, so that modal steps play out by script. start() installs the hooks
// and has to come before panel(), which stores one script and clicks a status bar panel; the hook
// runs that script once the panel is open and records the result. The tests then compare ini
// values, status texts and energies read back from the day tables. A derived fixture adds update
// checks against a loopback server, and a few information windows are built on their own.
class OptionPanelsTest : public testsupport::DayWindowFixture<ui::ScriptedDialogsScope> {
 protected:
  // What the user does in the next panel once it is fully open; a panel
  // left open afterwards is cancelled.
  std::function<void(OptionPanel&)> script;
  // Result of the latest panel's exec(). It starts at -1, which is neither Rejected (0) nor
  // Accepted (1), so a panel that never ran can't pass for a closed one.
  int panelResult = -1;
  bool sawMidAnimation = false;
  // Used up by the next settings window, just before OK is pressed there. Set it after start(),
  // whose first activation would otherwise consume it.
  std::function<void(SettingsDialog&)> settingsScript;

  // The hooks go in before the window is shown and activated, because the first activation already
  // opens the settings window and needs the scripted OK to get past it.
  void start() {
    ASSERT_NO_FATAL_FAILURE(makeWindow(testsupport::QuietSaveHooks()));
    // The settings window: OK, with the defaults at the first activation.
    window->connectSettingsWindow([this](SettingsDialog& f) {
      f.show();
      if (auto s = std::exchange(settingsScript, nullptr)) s(f);
      control<QPushButton>(f, "fcImageBtn1")->click();
      return f.result();
    });
    window->runOptionPanel = [this](OptionPanel& p) {
      QObject::connect(p.animation(), &QPropertyAnimation::valueChanged, &p, [this, &p] {
        // The height has to lie strictly between the start and the open height, so a panel that
        // jumped straight to its full size would leave the flag false.
        if (!p.fullyOpen() && p.height() > OptionPanel::kStartHeight && p.height() < p.openGeometry().height())
          sawMidAnimation = true;
      });
      QObject::connect(&p, &OptionPanel::opened, &p, [this, &p] {
        // The script is moved out before it runs, so it serves one panel only and can't be run
        // again by a later one.
        if (auto s = std::exchange(script, nullptr)) s(p);
        // This relies on fullyOpen() being false once the script has pressed OK or cancel;
        // otherwise the extra cancel would get in the way of the result the script chose.
        if (p.fullyOpen()) p.cancelButton()->click();
      });
      panelResult = p.exec();
      return panelResult;
    };
    window->resize(1000, 730);
    window->show();
    window->FormActivate();
    QApplication::processEvents();
  }

  // The index picks the panel, and the casts in the scripts depend on it: 0 is the weight basis, 1
  // the diners, 2 the save mode and 3 the automatic update. Scripts may capture locals by
  // reference, and callers read the results straight afterwards, because the click is expected to
  // return only after the panel's exec() has ended.
  void panel(int n, std::function<void(OptionPanel&)> s) {
    script = std::move(s);
    window->StatusBarPro1PanelClick(n);
  }

  QString ws(int tab) const { return zelk::WorkspaceIniPath(ctx, tab); }
  // The default text makes a key that was never written differ from one stored as empty or zero.
  QString key(const QString& path, const char* section, const char* k) const {
    return ctx.ini.readString(path, QString::fromUtf8(section), QString::fromUtf8(k),
                              QStringLiteral("<unset>"));
  }
  QString statusText(int n) const { return window->statusBarPro()->panelText(n); }
  // A file that can't be opened gives a marker instead of an empty array, so a settings file that
  // appears or disappears between two snapshots shows up as a difference.
  static QByteArray bytes(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
  }
  // Joins the options file with the workspace files of tabs 0 to 6. Equal snapshots show that none
  // of these eight files changed its content, though not that none was rewritten with the same
  // bytes.
  QByteArray settingsBytes() const {
    QByteArray all = bytes(zelk::OptionsIniPath(ctx));
    for (int n = 0; n <= 6; ++n) all += bytes(ws(n));
    return all;
  }

  // Binds a separate table object to the tab's food file, so the value comes from the stored row
  // and not from the data module's own table. For tab 0 in day mode the file is Zelk0_s.dat.
  double wheatEnergy(int tab) {
    db::Table t;
    t.bind(inApp(QStringLiteral("Working\\")),
           ctx.prefixOfTab(tab) + QString::number(tab) + QStringLiteral("_s.dat"));
    t.open();
    EXPECT_TRUE(t.locate({QStringLiteral("Name")}, {QStringLiteral("小麦")}));
    return t.field(nutrients::dayField(nutrients::Energy)).asFloat();
  }

};

// Cancel has to leave the settings files as they were, while OK writes the choice both to the
// tab's own file and to the shared options file.
TEST_F(OptionPanelsTest, WeightBasisPanelOkAndCancel) {
  start();
  ASSERT_EQ(statusText(0), QStringLiteral(" 重量属性: 净重"));
  const QByteArray before = settingsBytes();
  panel(0, [](OptionPanel& p) {
    auto& w = static_cast<WeightBasisPanel&>(p);
    EXPECT_EQ(p.objectName(), QStringLiteral("Form_Option_Zlsx"));
    EXPECT_TRUE(w.net->isChecked());
    // window() gives the top-level ancestor, so this holds only if the panel is a direct child of
    // that window. A panel that was a window of its own would be compared with itself and fail.
    EXPECT_EQ(p.parentWidget(), p.window()->window());
    w.gross->click();
    p.cancelButton()->click();
  });
  EXPECT_EQ(panelResult, QDialog::Rejected);
  EXPECT_EQ(settingsBytes(), before);
  EXPECT_TRUE(sawMidAnimation);

  panel(0, [](OptionPanel& p) {
    static_cast<WeightBasisPanel&>(p).gross->click();
    p.okButton()->click();
  });
  EXPECT_EQ(panelResult, QDialog::Accepted);
  EXPECT_EQ(key(ws(0), "重量属性", "Name"), QStringLiteral("毛重"));
  EXPECT_EQ(key(zelk::OptionsIniPath(ctx), "重量属性", "Name"), QStringLiteral("毛重"));
  EXPECT_EQ(statusText(0), QStringLiteral(" 重量属性: 毛重"));
  // Opening again shows what was written; the panel is gone after each use.
  panel(0, [](OptionPanel& p) { EXPECT_TRUE(static_cast<WeightBasisPanel&>(p).gross->isChecked()); });
  EXPECT_TRUE(window->findChildren<OptionPanel*>().isEmpty());
  EXPECT_TRUE(dialogs->calls().empty()) << dialogs->messages().join(QLatin1Char('|')).toStdString();
}

TEST_F(OptionPanelsTest, DinersPanelWritesOnlyAChangeAndRecomputesTheDay) {
  start();
  daytest::enterWheat(*dm);
  // The energy with one diner is the yardstick for the rest of the test: it must stay exactly this
  // until a change is accepted, and be halved by two diners.
  const double one = wheatEnergy(0);
  const QByteArray before = settingsBytes();
  // OK without a change and cancel after one write nothing.
  panel(1, [](OptionPanel& p) {
    EXPECT_EQ(static_cast<DinersPanel&>(p).spinEdit->value(), 1);
    p.okButton()->click();
  });
  EXPECT_EQ(panelResult, QDialog::Accepted);
  panel(1, [](OptionPanel& p) {
    static_cast<DinersPanel&>(p).spinEdit->setValue(4);
    p.cancelButton()->click();
  });
  EXPECT_EQ(settingsBytes(), before);
  EXPECT_DOUBLE_EQ(wheatEnergy(0), one);

  // Enter in the spin edit acts as OK.
  panel(1, [](OptionPanel& p) {
    QSpinBox* spin = static_cast<DinersPanel&>(p).spinEdit;
    spin->setValue(2);
    QTest::keyClick(spin, Qt::Key_Return);
  });
  EXPECT_EQ(panelResult, QDialog::Accepted);
  EXPECT_EQ(key(ws(0), "就餐人数", "Int"), QStringLiteral("2"));
  EXPECT_EQ(key(zelk::OptionsIniPath(ctx), "就餐人数", "Int"), QStringLiteral("2"));
  EXPECT_EQ(statusText(1), QStringLiteral(" 就餐人数: 2"));
  // Two diners share the same food, so a value of 300 for one would become 150. The margin of 0.5
  // lets a rounded result pass.
  EXPECT_NEAR(wheatEnergy(0), one / 2, 0.5);
  // The recompute must not move the user away from the meal that was selected.
  EXPECT_EQ(window->meals()->pressedMeal(), QStringLiteral("早餐"));
}

TEST_F(OptionPanelsTest, SaveModeThenDinersInWeekModeRecomputeEveryDayWithFoods) {
  start();
  daytest::enterWheat(*dm);
  const double one = wheatEnergy(0);
  // Wheat goes into tabs 0 and 2, and tab 0 is picked again afterwards, so that tab 2 is a day in
  // the background when the diners change.
  pickTab(2);
  daytest::enterWheat(*dm);
  pickTab(0);
  // Both days start from the same energy, which lets one baseline serve for both checks further
  // down.
  ASSERT_DOUBLE_EQ(wheatEnergy(2), one);

  const QByteArray before = settingsBytes();
  panel(2, [](OptionPanel& p) {
    static_cast<SaveModePanel&>(p).week->click();
    p.cancelButton()->click();
  });
  EXPECT_EQ(settingsBytes(), before);
  panel(2, [](OptionPanel& p) {
    auto& w = static_cast<SaveModePanel&>(p);
    EXPECT_TRUE(w.day->isChecked());
    w.week->click();
    p.okButton()->click();
  });
  EXPECT_EQ(key(zelk::OptionsIniPath(ctx), "Option", "SaveDefault"), QStringLiteral("1"));
  EXPECT_EQ(statusText(2), QStringLiteral("保存模式: 一周数据"));
  EXPECT_EQ(ctx.saveMode, 1);
  // With the week as the default, this menu item offers the other choice, saving the current day
  // alone.
  EXPECT_EQ(window->fileMenu()->findChild<QAction*>(QStringLiteral("N_LSave1"))->text(), QStringLiteral("保存当日数据"));

  panel(1, [](OptionPanel& p) {
    static_cast<DinersPanel&>(p).spinEdit->setValue(2);
    p.okButton()->click();
  });
  // The change was made on tab 0 only. In week mode it has to reach the file of tab 2 as well,
  // besides the shared options file.
  EXPECT_EQ(key(ws(0), "就餐人数", "Int"), QStringLiteral("2"));
  EXPECT_EQ(key(ws(2), "就餐人数", "Int"), QStringLiteral("2"));
  EXPECT_EQ(key(zelk::OptionsIniPath(ctx), "就餐人数", "Int"), QStringLiteral("2"));
  EXPECT_NEAR(wheatEnergy(0), one / 2, 0.5);
  EXPECT_NEAR(wheatEnergy(2), one / 2, 0.5);
  // Still on the first day, bound to its own tables.
  EXPECT_EQ(ctx.currentTab, 0);
  EXPECT_TRUE(dm->day.foods.filePath().endsWith(QStringLiteral("Working/Zelk0_s.dat")));

  // The weight basis too.
  panel(0, [](OptionPanel& p) {
    static_cast<WeightBasisPanel&>(p).gross->click();
    p.okButton()->click();
  });
  EXPECT_EQ(key(ws(2), "重量属性", "Name"), QStringLiteral("毛重"));
  const double gross2 = wheatEnergy(2);
  // Exact equality is fair here: both days hold the same single food and now have the same diners
  // and weight basis, so the same calculation must give the same number.
  EXPECT_EQ(gross2, wheatEnergy(0));
}

TEST_F(OptionPanelsTest, LabelModePanelsWriteTheLabelModeFiles) {
  start();
  // Set after start(), so it is still there for the settings window that the next call brings up;
  // the hook runs it and then presses OK.
  settingsScript = [](SettingsDialog& f) { control<QRadioButton>(f, "RButton_CK4")->click(); };
  window->N_RYSZClick(1);
  ASSERT_TRUE(ctx.labelMode);
  const QString dayFile = app.file(QStringLiteral("Working/Zelk0.ini"));
  // The day file is kept as raw bytes, so that a write to it by mistake in label mode would be
  // noticed whichever key it touched.
  const QByteArray dayBefore = bytes(dayFile);
  panel(1, [](OptionPanel& p) {
    static_cast<DinersPanel&>(p).spinEdit->setValue(5);
    p.okButton()->click();
  });
  panel(0, [](OptionPanel& p) {
    static_cast<WeightBasisPanel&>(p).gross->click();
    p.okButton()->click();
  });
  const QString labelFile = app.file(QStringLiteral("Working/Yybq0.ini"));
  EXPECT_EQ(key(labelFile, "就餐人数", "Int"), QStringLiteral("5"));
  EXPECT_EQ(key(labelFile, "重量属性", "Name"), QStringLiteral("毛重"));
  EXPECT_EQ(bytes(dayFile), dayBefore);
  EXPECT_EQ(statusText(1), QStringLiteral(" 就餐人数: 5"));
}

// The servers can be chosen only while automatic update is open. Cancel leaves both the files and
// the timer alone; OK saves the choice and starts or stops the timer to match.
TEST_F(OptionPanelsTest, AutoUpdatePanel) {
  start();
  QTimer* timer = window->findChild<QTimer*>(QStringLiteral("Timer_FTP"));
  ASSERT_NE(timer, nullptr);
  const QByteArray before = settingsBytes();
  panel(3, [](OptionPanel& p) {
    auto& w = static_cast<AutoUpdatePanel&>(p);
    EXPECT_TRUE(w.closed->isChecked());
    EXPECT_FALSE(w.servers[0]->isEnabled());
    w.open->click();
    EXPECT_TRUE(w.servers[1]->isEnabled());
    p.cancelButton()->click();
  });
  EXPECT_EQ(settingsBytes(), before);
  EXPECT_FALSE(timer->isActive());

  panel(3, [](OptionPanel& p) {
    auto& w = static_cast<AutoUpdatePanel&>(p);
    w.open->click();
    w.servers[1]->click();
    // Return is sent to the panel itself and not to one of its controls, and has to act like OK.
    QTest::keyClick(&p, Qt::Key_Return);
  });
  EXPECT_EQ(key(zelk::OptionsIniPath(ctx), "Option", "UpData"), QStringLiteral("1"));
  // The stored server number counts from 1 while the list of buttons counts from 0, so servers[1]
  // is written as 2.
  EXPECT_EQ(key(zelk::OptionsIniPath(ctx), "Option", "DataServer"), QStringLiteral("2"));
  EXPECT_EQ(statusText(3), QStringLiteral(" 自动升级: 打开"));
  EXPECT_TRUE(timer->isActive());

  panel(3, [](OptionPanel& p) {
    auto& w = static_cast<AutoUpdatePanel&>(p);
    EXPECT_TRUE(w.open->isChecked());
    EXPECT_TRUE(w.servers[1]->isChecked());
    w.closed->click();
    p.okButton()->click();
  });
  EXPECT_EQ(key(zelk::OptionsIniPath(ctx), "Option", "UpData"), QStringLiteral("0"));
  EXPECT_EQ(statusText(3), QStringLiteral(" 自动升级: 关闭"));
  EXPECT_FALSE(timer->isActive());
  EXPECT_EQ(window->updates()->image(), UpdateController::kIdleImage);
}

TEST_F(OptionPanelsTest, PanelKeepsInputFromTheRestOfTheWindow) {
  start();
  int quits = 0;
  QObject::connect(window->toolbar(), &MainToolbar::quitClicked, [&] { ++quits; });
  panel(2, [&](OptionPanel& p) {
    // The click is sent while the panel's exec() is running and must not reach the button. The
    // same click after the panel has closed counts once, which shows that the panel held it back
    // and that the button itself works.
    QTest::mouseClick(window->toolbar()->button(QStringLiteral("ToolbarButton_Quit")), Qt::LeftButton);
    EXPECT_EQ(quits, 0);
    EXPECT_TRUE(p.isVisible());
    p.cancelButton()->click();
  });
  QTest::mouseClick(window->toolbar()->button(QStringLiteral("ToolbarButton_Quit")), Qt::LeftButton);
  EXPECT_EQ(quits, 1);
}

// ---- the update check from the window ---------------------------------------------

class UpdateFromWindowTest : public OptionPanelsTest {
 protected:
  // Fills server entry 1 and selects it, so each call replaces the previous setup. The user name
  // decides the case: the loopback server keeps a file list for each user, and a name it doesn't
  // know is refused.
  void setServer(int port, const QString& user) {
    zelk::update::UpdateServer s;
    s.server.host = QStringLiteral("127.0.0.1");
    s.server.port = port;
    s.server.user = user;
    s.server.password = testsupport::LoopbackFtpServer::password();
    s.folder = QStringLiteral("UpFiles");
    ASSERT_TRUE(zelk::update::WriteUpdateServer(ctx, 1, s));
    zelk::WriteOptionInt(ctx, QStringLiteral("Option"), QStringLiteral("DataServer"), 1);
  }
  // The timer's tick, then the event loop until the outcome is applied.
  bool runCheck() {
    UpdateController* u = window->updates();
    bool applied = false;
    // Connected before the tick, so that an outcome which arrives quickly isn't missed.
    auto c = QObject::connect(u, &UpdateController::checkApplied, [&] { applied = true; });
    u->Timer_FTPTimer();
    // A check that started either runs still or has posted its outcome
    // already: a closed port refuses at once, before the flag is looked at.
    const bool started = u->check().running();
    // A started check gets up to 3000 waits of 10 ms, about 30 seconds; otherwise 30 waits, about
    // 300 ms, are enough for an outcome already posted. The waits keep the event loop going,
    // without which the outcome could not be delivered.
    for (int i = 0; i < (started ? 3000 : 30) && !applied; ++i) QTest::qWait(10);
    // The lambda writes to a local variable, so the connection is cut before the function returns.
    QObject::disconnect(c);
    QTest::qWait(50);  // the deferred prompt
    return applied;
  }
  static std::string calls(ui::ScriptedDialogs& d) { return d.messages().join(QLatin1Char('|')).toStdString(); }
};

// The file names are built from the program's own version code, so the test holds for whatever
// version is built: with a code of 100, one user sees Zelkor_101_.txt and the other
// Zelkor_100_.txt.
TEST_F(UpdateFromWindowTest, NewerVersionSetsTheImageAndOffersTheUpdateOnce) {
  const qint64 code = zelk::update::OwnVersionCode();
  testsupport::LoopbackFtpServer server({
      {QStringLiteral("newer"), {QStringLiteral("UpFiles/Zelkor_%1_.txt").arg(code + 1)}},
      {QStringLiteral("equal"), {QStringLiteral("UpFiles/Zelkor_%1_.txt").arg(code)}},
  });
  ASSERT_GT(server.port(), 0) << server.errors().toStdString();
  start();
  dialogs->clear();
  UpdateController* u = window->updates();
  int windows = 0;
  u->runUpdateWindow = [&](UpdateWindow& w) {
    ++windows;
    w.show();
    // A newer version was asked for: "升级" is pressed at once, and with no
    // updater shipped the window reports it and stays.
    QTest::qWait(50);
    EXPECT_TRUE(w.isVisible());
    w.cancelButton()->click();
    return w.result();
  };

  // The equal version comes first, while the image is still idle, to show that a completed check
  // without anything newer neither changes it nor prompts.
  setServer(server.port(), QStringLiteral("equal"));
  ASSERT_TRUE(runCheck());
  EXPECT_EQ(u->image(), UpdateController::kIdleImage);
  EXPECT_TRUE(dialogs->calls().empty()) << calls(*dialogs);

  setServer(server.port(), QStringLiteral("newer"));
  // Answers are used in the order they are queued: the first for the prompt, the second for the
  // message from the update window.
  dialogs->answer(0);                   // "立即升级"
  dialogs->answer(ui::MsgResult::Ok);  // "获取资源文件失败"
  ASSERT_TRUE(runCheck());
  EXPECT_EQ(u->image(), UpdateController::kNewerImage);
  EXPECT_EQ(window->toolbar()->button(QStringLiteral("ToolButton_UpData"))->property("imageIndex").toInt(), 14);
  ASSERT_EQ(dialogs->calls().size(), 2u) << calls(*dialogs);
  EXPECT_EQ(dialogs->calls()[0].title, QStringLiteral("升级提示"));
  EXPECT_EQ(dialogs->calls()[0].text, QStringLiteral(" 发现新版本，要升级吗？"));
  EXPECT_EQ(dialogs->calls()[1].text, QStringLiteral("获取资源文件失败"));
  EXPECT_EQ(windows, 1);
  // The prompt is idle again and the running flag is cleared, which the next check in this test
  // needs in order to start.
  EXPECT_EQ(u->updatePromptIdle(), 1);
  EXPECT_FALSE(ctx.updateCheckRunning);

  // "下次再说": the image goes back to idle.
  dialogs->clear();
  dialogs->answer(1);
  ASSERT_TRUE(runCheck());
  EXPECT_EQ(u->image(), UpdateController::kIdleImage);
  EXPECT_EQ(windows, 1);
}

TEST_F(UpdateFromWindowTest, RefusedClosedOrNoServerChangeNothing) {
  testsupport::LoopbackFtpServer server(
      std::map<QString, QStringList>{{QStringLiteral("newer"), {QStringLiteral("UpFiles/Zelkor_99999999_.txt")}}});
  ASSERT_GT(server.port(), 0) << server.errors().toStdString();
  start();
  dialogs->clear();
  UpdateController* u = window->updates();
  // No server set up: no check at all.
  EXPECT_FALSE(runCheck());
  // The image a refused log-in or a closed port finds stays as it is.
  u->setImage(UpdateController::kNewerImage);
  setServer(server.port(), QStringLiteral("nobody"));
  // A refused log-in still counts as an outcome, so runCheck() returns true; what matters is that
  // applying it changes nothing.
  ASSERT_TRUE(runCheck());
  EXPECT_EQ(u->image(), UpdateController::kNewerImage);
  // Listening on port 0 lets the system choose a free port. Once the probe is closed its number
  // belongs to no listener, so a connection to it is refused.
  QTcpServer probe;
  ASSERT_TRUE(probe.listen(QHostAddress::LocalHost, 0));
  const int closed = probe.serverPort();
  probe.close();
  setServer(closed, QStringLiteral("newer"));
  ASSERT_TRUE(runCheck());
  EXPECT_EQ(u->image(), UpdateController::kNewerImage);
  u->setImage(UpdateController::kIdleImage);
  EXPECT_FALSE(ctx.updateCheckRunning);
  EXPECT_EQ(u->updatePromptIdle(), 1);
  // A pending restart suppresses the check.
  setServer(server.port(), QStringLiteral("newer"));
  ctx.restartFlag = QStringLiteral("88");
  EXPECT_FALSE(runCheck());
  ctx.restartFlag.clear();
  EXPECT_TRUE(dialogs->calls().empty()) << calls(*dialogs);
}

TEST_F(UpdateFromWindowTest, UpdateButtonWithAutomaticUpdateOff) {
  testsupport::LoopbackFtpServer stall({}, testsupport::LoopbackFtpServer::Kind::Stall);
  ASSERT_GT(stall.port(), 0) << stall.errors().toStdString();
  start();
  dialogs->clear();
  UpdateController* u = window->updates();
  QToolButton* button = window->toolbar()->button(QStringLiteral("ToolButton_UpData"));
  QTimer* timer = window->findChild<QTimer*>(QStringLiteral("Timer_FTP"));
  // "打开".
  dialogs->answer(0);
  dialogs->answer(ui::MsgResult::Ok);
  button->click();
  EXPECT_EQ(key(zelk::OptionsIniPath(ctx), "Option", "UpData"), QStringLiteral("1"));
  EXPECT_TRUE(timer->isActive());
  EXPECT_EQ(statusText(3), QStringLiteral(" 自动升级: 打开"));
  ASSERT_EQ(dialogs->calls().size(), 2u);
  EXPECT_EQ(dialogs->calls()[0].text, QStringLiteral("\n没有打开自动升级，要打开吗？"));
  EXPECT_EQ(dialogs->calls()[1].text, QStringLiteral("自动升级已打开。\r若要关闭升级，可点击主窗口下边的“自动升级”选择关闭。"));

  // With it on the button opens the update window; 放弃 closes it.
  int windows = 0;
  u->runUpdateWindow = [&](UpdateWindow& w) {
    ++windows;
    EXPECT_EQ(w.windowTitle(), QStringLiteral("升级提示"));
    w.show();
    w.cancelButton()->click();
    return w.result();
  };
  button->click();
  EXPECT_EQ(windows, 1);
  // Opening the update window from the button leaves the timer stopped, although it was running
  // just before.
  EXPECT_FALSE(timer->isActive());

  // "不打开" while a check waits on a stalled server ends it.
  ctx.ini.writeString(zelk::OptionsIniPath(ctx), QStringLiteral("Option"), QStringLiteral("UpData"),
                      QStringLiteral("0"));
  setServer(stall.port(), QStringLiteral("newer"));
  // These limits of 50 and 55 seconds are longer than the wait loop below, which gives up after
  // 2000 times 10 ms, or 20 seconds. If the check ends within the loop, the answer to the prompt
  // ended it and not a timeout.
  u->timeouts.responseMs = 50000;
  u->timeouts.totalMs = 55000;
  u->Timer_FTPTimer();
  ASSERT_TRUE(u->check().running());
  EXPECT_TRUE(ctx.updateCheckRunning);
  dialogs->clear();
  dialogs->answer(1);
  button->click();
  for (int i = 0; i < 2000 && u->check().running(); ++i) QTest::qWait(10);
  EXPECT_FALSE(u->check().running());
  EXPECT_FALSE(ctx.updateCheckRunning);
  EXPECT_EQ(u->image(), UpdateController::kIdleImage);
  EXPECT_EQ(key(zelk::OptionsIniPath(ctx), "Option", "UpData"), QStringLiteral("0"));
  EXPECT_EQ(statusText(3), QStringLiteral(" 自动升级: 关闭"));
}

// ---- information windows -------------------------------------------------------------

TEST_F(OptionPanelsTest, InformationWindowsOpenAndCloseWithoutLeaking) {
  start();
  QMenu* help = window->helpMenu();
  ASSERT_EQ(window->toolbar()->button(QStringLiteral("PopupMenu_Hehp"))->menu(), help);
  EXPECT_FALSE(help->findChild<QAction*>(QStringLiteral("N21"))->isVisible());
  QStringList seen;
  window->runInfoWindow = [&](QDialog& d) {
    seen << d.objectName() + QLatin1Char('|') + d.windowTitle();
    d.show();
    d.accept();
    return d.result();
  };
  // Both counts are taken before the loop, so a dialog left alive after closing would raise them,
  // whether as a top-level widget or as a child of the window.
  const int before = QApplication::topLevelWidgets().size();
  const int childrenBefore = window->findChildren<QDialog*>().size();
  // Fifty rounds over four items give the 200 entries expected below. N21 takes part although it
  // is hidden, because trigger() doesn't need the item to be visible.
  for (int i = 0; i < 50; ++i)
    for (const char* item : {"N16", "N21", "N41", "N55"}) help->findChild<QAction*>(QLatin1String(item))->trigger();
  QApplication::processEvents();
  EXPECT_EQ(seen.size(), 200);
  EXPECT_EQ(QApplication::topLevelWidgets().size(), before);
  EXPECT_EQ(window->findChildren<QDialog*>().size(), childrenBefore);
  EXPECT_TRUE(seen.contains(QStringLiteral("Form_Readme|关于...")));
  EXPECT_TRUE(seen.contains(QStringLiteral("Form_SHwf|售后服务")));
  EXPECT_TRUE(seen.contains(QStringLiteral("Form_DBFoodVer|基础数据版本及更新日期")));
}

TEST(InformationWindows, AboutShowsTheVersionAndClosesThreeWays) {
  QUrl opened;
  auto saved = info::linkOpener();
  // linkOpener() returns a reference to a shared function, so assigning here redirects the link
  // into a local variable and no browser is started.
  info::linkOpener() = [&](const QUrl& u) { opened = u; };
  {
    info::AboutWindow w{QString()};
    w.show();
    const QLabel* version = w.findChild<QLabel*>(QStringLiteral("Label_Version"));
    ASSERT_NE(version, nullptr);
    EXPECT_EQ(version->text(), QStringLiteral("v") + zelk::update::OwnDottedVersion());
    QLabel* site = w.findChild<QLabel*>(QStringLiteral("Label7"));
    // The signal is emitted directly, so the check doesn't depend on where the link is drawn in
    // the label.
    emit site->linkActivated(QStringLiteral("https://www.example.org/zelkor"));
    EXPECT_EQ(opened.host(), QStringLiteral("www.example.org"));
    w.findChild<QPushButton*>(QStringLiteral("Button1"))->click();
    EXPECT_FALSE(w.isVisible());
    // The same window is shown again before each of the next two ways to close it, Escape and a
    // double click, so it has to survive being closed.
    w.show();
    QTest::keyClick(&w, Qt::Key_Escape);
    EXPECT_FALSE(w.isVisible());
    w.show();
    QTest::mouseDClick(&w, Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_FALSE(w.isVisible());
  }
  info::linkOpener() = saved;
}

TEST(InformationWindows, BaseDataPicturesTakeTurns) {
  info::DataVersionWindow w;
  w.show();
  EXPECT_EQ(w.pages()->currentIndex(), 0);
  EXPECT_TRUE(w.timer()->isActive());
  EXPECT_EQ(w.timer()->interval(), 5000);
  // The timer's handler is called directly to avoid waiting out the 5 seconds. Two calls go from
  // page 0 to 1 and back to 0, which covers the wrap at the end.
  w.Timer1Timer();
  EXPECT_EQ(w.pages()->currentIndex(), 1);
  w.Timer1Timer();
  EXPECT_EQ(w.pages()->currentIndex(), 0);
}

// The window names the editions the shipped tables come from, and no other.
TEST(InformationWindows, BaseDataNamesTheShippedEditions) {
  info::DataVersionWindow w;
  QStringList texts;
  for (const QLabel* l : w.findChildren<QLabel*>()) texts << l->text();
  const QString all = texts.join(QLatin1Char('\n'));
  // On the list, contains() needs a label whose whole text matches. The search for old editions
  // below runs on the joined text instead, so it finds them inside longer labels too.
  EXPECT_TRUE(texts.contains(QStringLiteral("《中国食物成分表》标准版 第6版"))) << all.toStdString();
  EXPECT_TRUE(texts.contains(QStringLiteral("《中国居民膳食营养素参考摄入量》2023版"))) << all.toStdString();
  for (const char* gone : {"第2版", "2012年", "2013版", "2014年"})
    EXPECT_FALSE(all.contains(QString::fromUtf8(gone))) << gone;
}

}  // namespace

namespace {

// With ZELK_SCREENSHOT_DIR set: each option panel half-way up and fully
// open over the day record window, the About window, and the toolbar's
// update button once a newer version is known.
TEST_F(OptionPanelsTest, Screenshots) {
  const QString dir = qEnvironmentVariable("ZELK_SCREENSHOT_DIR");
  if (dir.isEmpty()) GTEST_SKIP() << "ZELK_SCREENSHOT_DIR not set";
  start();
  const char* const names[4] = {"weight", "diners", "savemode", "autoupdate"};
  for (int n = 0; n < 4; ++n) {
    const QString name = QString::fromLatin1(names[n]);
    bool midSaved = false;
    // Replaces the hook from start() on each turn, since it captures the name and the flag of that
    // turn by reference. Both stay valid because the click returns before the turn ends.
    window->runOptionPanel = [&](OptionPanel& p) {
      QObject::connect(p.animation(), &QPropertyAnimation::valueChanged, &p, [&] {
        // Takes the first animation step at half the open height or more: for a height of 200, the
        // first one at 100 or above. If saving fails the flag stays false and the next step tries
        // again.
        if (midSaved || p.height() < p.openGeometry().height() / 2) return;
        midSaved = window->grab().save(dir + QStringLiteral("/panel-%1-opening.png").arg(name));
      });
      QObject::connect(&p, &OptionPanel::opened, &p, [&] {
        EXPECT_TRUE(window->grab().save(dir + QStringLiteral("/panel-%1-open.png").arg(name)));
        p.cancelButton()->click();
      });
      return p.exec();
    };
    window->StatusBarPro1PanelClick(n);
    EXPECT_TRUE(midSaved) << names[n];
  }
  info::AboutWindow about(ctx.versionText, window.get());
  about.show();
  QApplication::processEvents();
  EXPECT_TRUE(about.grab().save(dir + QStringLiteral("/about.png")));
  about.close();
  // The image is set directly, so the toolbar picture needs no server and no check.
  window->updates()->setImage(UpdateController::kNewerImage);
  EXPECT_TRUE(window->toolbar()->grab().save(dir + QStringLiteral("/toolbar-newer.png")));
}

}  // namespace
