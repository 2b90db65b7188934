// The wizard's roads as a person takes them: pages, questions, the folder
// choice, the installation with its progress window, finish and cancel.
#include "tests/setup/SetupFixture.h"

#include "platform/dialogs/ScriptedDialogs.h"
#include "platform/ini/IniFile.h"
#include "platform/instance/RunOnce.h"
#include "platform/registry/Registry.h"
#include "setup/ProgressWindow.h"
#include "setup/SetupChoices.h"
#include "setup/SetupWizard.h"

#include <QApplication>
#include <QCheckBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>
#include <QTest>
#include <QTimer>

using namespace setup;

namespace {

// The LL suffix makes the product 64 bits wide, which sizes such as 500 * kGb need.
constexpr qint64 kGb = 1024LL * 1024 * 1024;

// Drives a real wizard by mouse clicks over the base fixture's folders. Dialog answers are queued
// in dialogs_ before the step that asks, and the outcome is read back from session_, started_ and
// the recorded dialog calls.
class SetupWizardTest : public SetupTest {
 protected:
  // The base goes first, because the session is filled from members that belong to it.
  void SetUp() override {
    SetupTest::SetUp();
    session_.ini = ini_;
    session_.manifest = manifest_;
    session_.payloadFolder = scratch_.path();
    session_.agreementText = QStringLiteral("条款");
    session_.pauseMs = 0;
    session_.folders = home_.folders();
    // Nothing is really launched. Each start appends two entries, the program and then its folder,
    // and reports success.
    session_.startProgram = [this](const QString& program, const QString& dir) {
      started_ << program << dir;
      return true;
    };
  }
  std::unique_ptr<SetupWizard> open() {
    auto w = std::make_unique<SetupWizard>(session_, guard_, *dialogs_);
    // A fixed list keeps the machine's own disks out of the tests. Row 0 is "/" with 12.345 GB
    // free; row 1 is /mnt/e/ with a total of 0 and free space of -1, which counts as unknown and
    // not as full.
    w->setVolumes({{QStringLiteral("/"), 500 * kGb, qint64(12.345 * kGb)}, {QStringLiteral("/mnt/e/"), 0, -1}});
    w->show();
    // Lets work that was queued while the window was shown run before the test looks at it.
    QApplication::processEvents();
    return w;
  }
  void click(QPushButton* b) { QTest::mouseClick(b, Qt::LeftButton); }

  ui::ScriptedDialogsScope dialogs_;
  // The wizard works on this object itself, so a test can read result and installStarted here
  // after the clicks. It also lives on from one wizard to the next within a test.
  SetupSession session_;
  // Not held unless a test opens it: giving it up does nothing.
  runonce::InstanceGuard guard_;
  QStringList started_;
};

}  // namespace

TEST_F(SetupWizardTest, InstallRoadFromWelcomeToFinishAndRun) {
  auto w = open();
  EXPECT_EQ(w->size(), QSize(526, 352));
  EXPECT_EQ(w->page(), SetupWizard::Welcome);
  EXPECT_FALSE(w->backButton()->isEnabled());

  click(w->nextButton());
  EXPECT_EQ(w->page(), SetupWizard::Agreement);
  EXPECT_EQ(w->headerTitle()->text(), QStringLiteral("用户授权协议"));
  EXPECT_EQ(w->headerSubtitle()->text(), QStringLiteral("请仔细阅读下面的协议条款"));
  w->disagreeButton()->click();
  EXPECT_FALSE(w->nextButton()->isEnabled());
  // findChild returns the first radio button it meets, so this line relies on the agreeing one
  // coming before disagreeButton() in the object tree.
  w->findChild<QRadioButton*>()->click();  // "我同意以上条款"
  EXPECT_TRUE(w->nextButton()->isEnabled());

  click(w->nextButton());
  EXPECT_EQ(w->page(), SetupWizard::Folder);
  EXPECT_EQ(w->headerTitle()->text(), QStringLiteral("选择安装文件夹"));
  EXPECT_EQ(w->pathEdit()->text(), defaultInstallDir());
  EXPECT_TRUE(w->shortcutBox()->isChecked());
  QTableWidget* grid = w->diskGrid();
  ASSERT_EQ(grid->rowCount(), 2);
  // The default folder isn't under /mnt/e/, so the row of "/" is the current one.
  EXPECT_EQ(grid->currentRow(), 0);

  click(w->nextButton());
  EXPECT_EQ(w->page(), SetupWizard::Confirm);
  EXPECT_EQ(w->headerTitle()->text(), QStringLiteral("安装确认"));
  EXPECT_EQ(w->headerSubtitle()->text(), QStringLiteral("点击“下一步”开始安装") + ini_.caption);

  // The click returns only when the installation is over, so the checks below need no waiting.
  click(w->nextButton());  // runs the installation in the progress window
  EXPECT_EQ(w->page(), SetupWizard::Finish);
  EXPECT_TRUE(w->isVisible());
  EXPECT_TRUE(session_.result.succeeded());
  EXPECT_EQ(w->finishLabel()->text(), ini_.caption + QStringLiteral(" 安装完毕."));
  EXPECT_EQ(w->headerSubtitle()->text(), ini_.caption + QStringLiteral(" 已经成功安装在您的电脑中"));
  EXPECT_EQ(w->nextButton()->text(), QStringLiteral("完毕"));
  EXPECT_FALSE(w->backButton()->isEnabled());
  EXPECT_FALSE(w->exitButton()->isEnabled());
  EXPECT_TRUE(QFileInfo::exists(DesktopShortcutPath(home_.folders(), ini_)));

  click(w->nextButton());
  EXPECT_EQ(w->result(), QDialog::Accepted);
  // Exactly one start: the program's full path, then the install folder. The folder name already
  // ends in a slash, which is why "ZELK" is appended directly.
  EXPECT_EQ(started_, (QStringList{defaultInstallDir() + QStringLiteral("ZELK"), defaultInstallDir()}));
  ini::IniCache options;
  EXPECT_EQ(options.readString(defaultInstallDir() + QStringLiteral("Options.ini"),
                               QStringLiteral("Option"), QStringLiteral("Reset")),
            QStringLiteral("88"));
  // No answer was queued in this test, so a straight first installation has to get by without a
  // single dialog.
  EXPECT_EQ(dialogs_->calls().size(), 0u);
}

TEST_F(SetupWizardTest, UntickedShortcutAndRunLeaveBothOut) {
  auto w = open();
  // Two clicks lead from Welcome over Agreement to Folder, where the shortcut box is; the next two
  // pass Confirm and install. Agreement lets the click through without a choice being made there.
  for (int i = 0; i < 2; ++i) click(w->nextButton());
  w->shortcutBox()->setChecked(false);
  for (int i = 0; i < 2; ++i) click(w->nextButton());
  ASSERT_EQ(w->page(), SetupWizard::Finish);
  EXPECT_FALSE(QFileInfo::exists(DesktopShortcutPath(home_.folders(), ini_)));
  // The box is read when the last button is clicked, so it has to be unticked before that.
  w->runBox()->setChecked(false);
  click(w->nextButton());
  EXPECT_TRUE(started_.isEmpty());
}

// The started program is replaced by a probe that looks at the guard at the very moment of the
// start, which is the only time the order of release and start can be seen.
TEST_F(SetupWizardTest, FinishGivesUpTheGuardBeforeTheProgramStarts) {
  // The installer's guard, held over a runtime folder of this test.
  QTemporaryDir runtime;
  ASSERT_TRUE(runtime.isValid());
  // Puts the variable back on every way out, including a failed assertion that returns early. The
  // old value is taken when the object is made, so it must stand before qputenv. A variable that
  // was set but empty ends up unset.
  struct RuntimeFolder {
    QByteArray previous = qgetenv("XDG_RUNTIME_DIR");
    ~RuntimeFolder() {
      if (previous.isEmpty())
        qunsetenv("XDG_RUNTIME_DIR");
      else
        qputenv("XDG_RUNTIME_DIR", previous);
    }
  } restore;
  qputenv("XDG_RUNTIME_DIR", QFile::encodeName(runtime.path()));
  guard_.open();
  ASSERT_FALSE(guard_.alreadyRunning());
  // Shows that the probe does see a guard held by this same process; without that, the false
  // expected later would prove nothing.
  ASSERT_TRUE(runonce::InstanceHeldElsewhere());
  // Starts as true so that the test also fails if the program is never started.
  bool heldAtStart = true;
  session_.startProgram = [&heldAtStart](const QString&, const QString&) {
    heldAtStart = runonce::InstanceHeldElsewhere();
    return true;
  };
  auto w = open();
  for (int i = 0; i < 4; ++i) click(w->nextButton());
  ASSERT_EQ(w->page(), SetupWizard::Finish);
  click(w->nextButton());
  EXPECT_FALSE(heldAtStart) << "the installed program would find the installer holding the guard";
  // The guard is a fixture member and outlives the runtime folder, so it is closed while that
  // folder still exists.
  guard_.close();
}

TEST_F(SetupWizardTest, ExitAsksAndEndsOnYes) {
  // Each round has its own wizard, but the recorded calls add up over both, so the checks look at
  // the last one.
  for (const bool yes : {false, true}) {
    auto w = open();
    dialogs_->answer(yes ? ui::MsgResult::Yes : ui::MsgResult::No);
    click(w->exitButton());
    // Must come before back(), which is undefined on an empty container.
    ASSERT_FALSE(dialogs_->calls().empty());
    EXPECT_EQ(dialogs_->calls().back().text, QStringLiteral("确定要退出安装程序吗?"));
    EXPECT_EQ(w->isVisible(), !yes);
  }
}

TEST_F(SetupWizardTest, FolderChoiceOnTheDesktopIsRefused) {
  auto w = open();
  for (int i = 0; i < 2; ++i) click(w->nextButton());
  struct Case {
    QString chosen;
    QString folder;
    bool warned;
  };
  // The order matters. The refused Desktop choice comes first, while the field still holds the
  // default folder it has to keep. The /mnt/e choices come last, because the grid check after the
  // loop needs the folder to be there. An accepted choice gets the program's own folder name
  // added, so /mnt/e/Soft becomes /mnt/e/Soft/, dirName and a final slash.
  const Case cases[] = {
      {home_.path() + QStringLiteral("Desktop/soft"), defaultInstallDir(), true},
      {QStringLiteral("/mnt/e"), QStringLiteral("/mnt/e/") + ini_.dirName + QLatin1Char('/'), false},
      {QStringLiteral("/mnt/e/Soft"), QStringLiteral("/mnt/e/Soft/") + ini_.dirName + QLatin1Char('/'), false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.chosen.toStdString());
    dialogs_->clear();
    dialogs_->answer(c.chosen);
    w->chooseFolder();
    EXPECT_EQ(w->pathEdit()->text(), c.folder);
    EXPECT_EQ(dialogs_->messages().contains(kDesktopRefused), c.warned);
  }
  // The grid follows: the folder on /mnt/e selects its row.
  EXPECT_EQ(w->diskGrid()->currentRow(), 1);
  // Taking the volume "/" goes back to the default folder instead of building a path at the root.
  w->takeVolume(0);
  EXPECT_EQ(w->pathEdit()->text(), defaultInstallDir());
}

TEST_F(SetupWizardTest, CancelDuringTheInstallationAsksAndStops) {
  auto w = open();
  for (int i = 0; i < 3; ++i) click(w->nextButton());
  // Queued ahead of time, because the question comes up while the click further down is still
  // blocked.
  dialogs_->answer(ui::MsgResult::Ok);
  // "取消" once the files are being written.
  QTimer poll;
  // The installation runs inside the last click, so the only way to reach its window is a timer
  // that fires while events are being processed there.
  QObject::connect(&poll, &QTimer::timeout, [&poll] {
    for (QWidget* top : QApplication::topLevelWidgets())
      if (auto* p = qobject_cast<ProgressWindow*>(top); p && p->running()) {
        // Stopped before the click, so that no later tick presses cancel a second time while the
        // question is open.
        poll.stop();
        p->cancelButton()->click();
      }
  });
  poll.start(1);
  click(w->nextButton());
  // A cancelled run closes the wizard as rejected, doesn't go to the finish page, and leaves the
  // session marked as not started.
  EXPECT_TRUE(session_.result.cancelled);
  EXPECT_FALSE(session_.installStarted);
  EXPECT_EQ(w->result(), QDialog::Rejected);
  ASSERT_FALSE(dialogs_->calls().empty());
  EXPECT_EQ(dialogs_->calls().back().title, QStringLiteral("退出安装"));
  EXPECT_EQ(dialogs_->calls().back().text, QStringLiteral("安装程序进行中,确定要退出安装吗?"));
}

TEST_F(SetupWizardTest, FailuresShowOnTheFinishPage) {
  ASSERT_TRUE(QDir().mkpath(defaultInstallDir()));
  // An empty file takes the name of a folder the installer has to create, so that creation fails
  // whatever the user's rights are. The temporary QFile closes at the end of the statement and
  // leaves the file behind.
  ASSERT_TRUE(QFile(defaultInstallDir() + QStringLiteral("SdbFile")).open(QIODevice::WriteOnly));
  auto w = open();
  for (int i = 0; i < 4; ++i) click(w->nextButton());
  ASSERT_EQ(w->page(), SetupWizard::Finish);
  EXPECT_FALSE(session_.result.succeeded());
  EXPECT_TRUE(w->finishLabel()->text().startsWith(QStringLiteral("安装未能全部完成")));
  EXPECT_TRUE(w->finishNote()->text().contains(QStringLiteral("SdbFile")));
  EXPECT_EQ(dialogs_->messages(), QStringList{QStringLiteral("创建文件夹\\SdbFile 失败")});
  // What did not take its place is not started.
  EXPECT_FALSE(w->runBox()->isVisible());
  // The run box is hidden at this point, and its state must not lead to a start either.
  click(w->nextButton());
  EXPECT_TRUE(started_.isEmpty());
}

TEST_F(SetupWizardTest, AVolumeWithoutRoomIsRefusedOnTheFolderPage) {
  auto w = open();
  // Replaces the list set by open(): "/" now has 1 MB free and /mnt/e/ has 4 GB.
  w->setVolumes({{QStringLiteral("/"), 500 * kGb, 1024 * 1024}, {QStringLiteral("/mnt/e/"), 8 * kGb, 4 * kGb}});
  for (int i = 0; i < 2; ++i) click(w->nextButton());
  ASSERT_EQ(w->page(), SetupWizard::Folder);
  // Keeps the test meaningful: an exact fit counts as room, so a size of 1 MB would still be
  // accepted on "/".
  ASSERT_GT(ini_.sizeMb.toInt(), 1);
  click(w->nextButton());
  EXPECT_EQ(w->page(), SetupWizard::Folder);
  EXPECT_EQ(dialogs_->messages(), QStringList{NoRoomOnVolumeMessage(QStringLiteral("/"), ini_.sizeMb)});
  // Moves the folder to /mnt/e/, after which the same click that was refused goes through.
  w->takeVolume(1);
  click(w->nextButton());
  EXPECT_EQ(w->page(), SetupWizard::Confirm);
}

TEST_F(SetupWizardTest, AReinstallStartsAtTheInstalledFolder) {
  const QString installed = home_.path() + QStringLiteral("elsewhere/") + ini_.dirName + QLatin1Char('/');
  // A real installation in another place leaves behind the traces the wizard is expected to find.
  ASSERT_TRUE(makeInstaller(installed).run().succeeded());
  // Has to be queued before open(), since the question can already come up while open() processes
  // events.
  dialogs_->answer(ui::MsgResult::Yes);
  auto w = open();
  QApplication::processEvents();
  EXPECT_EQ(dialogs_->messages(), QStringList{ReinstallQuestion(ini_.caption)});
  EXPECT_EQ(w->pathEdit()->text(), installed);
  for (int i = 0; i < 2; ++i) click(w->nextButton());
  // Entering the folder page must not put the default folder back over the installed one.
  EXPECT_EQ(w->pathEdit()->text(), installed);
}

TEST(SetupVolumes, RoomIsThatOfTheInstallFoldersVolume) {
  const qint64 mb = 1024 * 1024;
  const QList<Volume> volumes = {{QStringLiteral("/"), 500 * kGb, 100 * mb},
                                 {QStringLiteral("/data/"), 8 * kGb, 10 * mb},
                                 {QStringLiteral("/unknown/"), 8 * kGb, -1}};
  struct Case {
    const char* folder;
    const char* size;
    bool room;
  };
  // Sizes are in MB and an exact fit is enough: 100 fits into 100, 101 doesn't. /data/Z/ lies
  // under both "/" and "/data/", and the deeper one counts, so 11 is refused against 10 although
  // "/" has 100 free. Free space of -1 is unknown and lets even 9999 pass.
  const Case cases[] = {{"/home/u/Z/", "100", true}, {"/home/u/Z/", "101", false}, {"/data/Z/", "11", false},
                        {"/data/Z/", "10", true},    {"/unknown/Z/", "9999", true}};
  for (const Case& c : cases)
    EXPECT_EQ(HasRoomFor(volumes, QLatin1String(c.folder), QLatin1String(c.size)), c.room) << c.folder << ' ' << c.size;
}

TEST_F(SetupWizardTest, InstalledVersionDecidesTheQuestion) {
  using reg::Root;
  struct Case {
    const char* serial;
    int question;  // 0 none, 1 reinstall, 2 older
  };
  const qint64 own = SerialNumber(ini_.serial).value_or(0);
  // Pads to eight digits with zeros, so 42 would become 00000042.
  auto serial = [](qint64 n) { return QString::number(n).rightJustified(8, QLatin1Char('0')).toStdString(); };
  // Named strings, because the cases below keep only pointers into them.
  const std::string same = serial(own), higher = serial(own + 1), lower = serial(own - 1);
  // The serial is that of the installed version. The same number or an unreadable one asks about
  // reinstalling, a higher one warns that this setup is older, and a lower one is a plain update
  // without a question.
  const Case cases[] = {{same.c_str(), 1}, {"abc", 1}, {higher.c_str(), 2}, {lower.c_str(), 0}};
  ASSERT_TRUE(QDir().mkpath(defaultInstallDir()));
  // The folder, an empty ZELK file and the Path value make up an earlier installation without
  // running the installer.
  ASSERT_TRUE(QFile(defaultInstallDir() + QStringLiteral("ZELK")).open(QIODevice::WriteOnly));
  reg::writeString(Root::CurrentUser, kPathKey, QStringLiteral("Path"), defaultInstallDir());
  for (const Case& c : cases) {
    SCOPED_TRACE(c.serial);
    reg::writeString(Root::CurrentUser, kSerialKey, QStringLiteral("Serial"), QLatin1String(c.serial));
    dialogs_->clear();
    if (c.question) dialogs_->answer(ui::MsgResult::No);
    // The session is shared by all rounds, so the mark left by the wizard before is cleared to
    // have the version checked again.
    session_.versionChecked = false;
    auto w = open();
    QApplication::processEvents();
    const QString expected = c.question == 1 ? ReinstallQuestion(ini_.caption)
                             : c.question == 2 ? kOlderVersionQuestion
                                               : QString();
    EXPECT_EQ(dialogs_->messages(), expected.isEmpty() ? QStringList() : QStringList{expected});
    // Answering No to either question closes the wizard, so it stays open only when nothing was
    // asked.
    EXPECT_EQ(w->isVisible(), c.question == 0);
  }
}

TEST(SetupVolumes, GridRowsFollowTheSizeRules) {
  // The values show the rounding: 500 and 12.345 get one decimal (500.0, 12.3), while 8.5 and
  // 3.004, below ten, get two (8.50, 3.00).
  const QList<Volume> volumes = {{QStringLiteral("/"), 500 * kGb, qint64(12.345 * kGb)},
                                 {QStringLiteral("/data/"), qint64(8.5 * kGb), qint64(3.004 * kGb)}};
  const QList<VolumeRow> rows = VolumeRows(volumes, QStringLiteral("/home/u/Zelkor273/"), QStringLiteral("12"));
  ASSERT_EQ(rows.size(), 2);
  EXPECT_TRUE(rows[0].selected);
  EXPECT_EQ(rows[0].cells[1], QStringLiteral("500.0 GB"));
  EXPECT_EQ(rows[0].cells[2], QStringLiteral("12.3 GB"));
  // The needed size appears only in the row that holds the install folder; the other row's cell
  // stays empty.
  EXPECT_EQ(rows[0].cells[3], QStringLiteral(" 12 MB"));
  EXPECT_EQ(rows[0].cells[4], QStringLiteral(" 12.3 GB"));
  EXPECT_FALSE(rows[1].selected);
  EXPECT_EQ(rows[1].cells[1], QStringLiteral("8.50 GB"));
  EXPECT_EQ(rows[1].cells[2], QStringLiteral("3.00 GB"));
  EXPECT_TRUE(rows[1].cells[3].isEmpty());
  // The deeper mount point holds its folders.
  EXPECT_TRUE(VolumeRows(volumes, QStringLiteral("/data/x/"), QStringLiteral("12"))[1].selected);
  // A total of 0, as /mnt/e/ has in the fixture, gives an empty text and not "0.00 GB".
  EXPECT_EQ(FormatGb(0), QString());
}

TEST(SetupVolumes, AScratchFolderWithoutRoomSaysSo) {
  QTemporaryDir tmp;
  EXPECT_EQ(ScratchRoomMessage(tmp.path(), 1), QString());
  // 2 to the power of 60 bytes is more than an ordinary disk holds. The cast comes before the
  // shift because a 32-bit int can't be shifted that far.
  const QString full = ScratchRoomMessage(tmp.path(), qint64(1) << 60);
  EXPECT_TRUE(full.startsWith(QStringLiteral("临时文件夹 ") + tmp.path() + QStringLiteral(" 所在磁盘的可用空间不足")))
      << qPrintable(full);
  // One byte would fit, as the first check shows, so the flag alone brings up the message about
  // writing.
  EXPECT_EQ(ScratchRoomMessage(tmp.path(), 1, true), QStringLiteral("安装程序无法写入临时文件夹 ") + tmp.path());
}
