// The single-instance guard between real processes of ZELK and ZelkorSetup.
// Every test gives the programs a private runtime folder, so the guard of
// one test (or of a program the developer is running) never meets another.
#include "core/appfolder/AppFolder.h"
#include "platform/ini/IniFile.h"
#include "platform/instance/InstanceWindow.h"
#include "platform/instance/RunOnce.h"
#include "tests/support/BuiltInAppFolder.h"
#include "tests/support/TempAppDir.h"

#include <QByteArray>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <functional>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <memory>

namespace {

constexpr int kWaitMs = 15000;
bool waitFor(const std::function<bool()>& condition);

// The application folder of the ZELK the current test starts: each test has
// its own, so the programs of tests that run at the same time never share
// Temp_\ or Working\.
QString& zelkFolder() {
  static QString folder;
  return folder;
}

QString programPath(const QString& name) {
  if (name == QLatin1String("ZELK") && !zelkFolder().isEmpty()) return zelkFolder() + name;
  const QString folder = name == QLatin1String("ZelkorSetup") ? QStringLiteral("/setup/") : QStringLiteral("/Zelkor/");
  return buildDir() + folder + name;
}

QString lockPathIn(const QString& runtimeDir) {
  return runtimeDir + QLatin1Char('/') + QString::fromLatin1(runonce::kInstanceName) +
         QLatin1Char('-') + QString::number(::getuid()) + QStringLiteral(".lock");
}

// One started program with the guard's test reports on stdout.
class Program {
 public:
  Program(const QString& name, const QString& runtimeDir, const QString& answers = QStringLiteral("no")) {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtimeDir);
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.insert(QStringLiteral("ZELK_GUARD_TEST"), QStringLiteral("1"));
    // The installer's question whether to end a running ZELK: keep it.
    env.insert(QStringLiteral("ZELK_SETUP_ANSWERS"), answers);
    process_.setProcessEnvironment(env);
    process_.setProgram(programPath(name));
    process_.setProcessChannelMode(QProcess::SeparateChannels);
    process_.setStandardErrorFile(QProcess::nullDevice());
    process_.start();
  }
  ~Program() {
    if (process_.state() != QProcess::NotRunning) {
      process_.kill();
      process_.waitForFinished(kWaitMs);
    }
  }

  // Waits for the next stdout line that starts with the prefix; with
  // spinEvents the test's own event loop keeps running meanwhile.
  QByteArray waitLine(const QByteArray& prefix, bool spinEvents = false) {
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < kWaitMs) {
      while (process_.canReadLine()) {
        const QByteArray line = process_.readLine().trimmed();
        seen_.append(line);
        if (line.startsWith(prefix)) return line;
      }
      if (spinEvents) {
        QTest::qWait(10);
      } else if (!process_.waitForReadyRead(100) && process_.state() == QProcess::NotRunning) {
        if (!process_.canReadLine()) break;
      }
    }
    return QByteArray();
  }

  bool finish(bool spinEvents = false) {
    QElapsedTimer timer;
    timer.start();
    while (process_.state() != QProcess::NotRunning && timer.elapsed() < kWaitMs) {
      if (spinEvents)
        QTest::qWait(10);
      else
        process_.waitForFinished(100);
    }
    return process_.state() == QProcess::NotRunning;
  }

  // Everything it printed, for the check that a captured start printed nothing.
  QByteArray output() {
    seen_.append(process_.readAll());
    return seen_.join('\n');
  }

  void send(const QByteArray& command) {
    process_.write(command + '\n');
    process_.waitForBytesWritten(kWaitMs);
  }

  QProcess& process() { return process_; }

 private:
  QProcess process_;
  QList<QByteArray> seen_;
};

// This test process in the place of the running program: a guard over the
// test's runtime folder with its window side, given up with the object.
class GuardHeldHere {
 public:
  explicit GuardHeldHere(const QString& runtimeDir) : previous_(qgetenv("XDG_RUNTIME_DIR")) {
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(runtimeDir));
    guard_.open();
  }
  ~GuardHeldHere() {
    guard_.close();
    if (previous_.isEmpty())
      qunsetenv("XDG_RUNTIME_DIR");
    else
      qputenv("XDG_RUNTIME_DIR", previous_);
  }
  GuardHeldHere(const GuardHeldHere&) = delete;
  GuardHeldHere& operator=(const GuardHeldHere&) = delete;

  runonce::InstanceGuard& guard() { return guard_; }
  runonce::InstanceWindow& window() { return window_; }

 private:
  QByteArray previous_;
  runonce::InstanceGuard guard_;
  runonce::InstanceWindow window_{guard_};
};

class SingleInstanceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(runtime_.isValid());
    ASSERT_TRUE(appDir_.isValid());
    const QString app = appDir_.path() + QLatin1Char('/');
    ASSERT_TRUE(testsupport::LayOutBuiltInAppFolder(app));
    ASSERT_TRUE(QFile::copy(buildDir() + QStringLiteral("/Zelkor/ZELK"), app + QStringLiteral("ZELK")));
    zelkFolder() = app;
    ASSERT_TRUE(QFile::exists(programPath(QStringLiteral("ZELK"))));
    ASSERT_TRUE(QFile::exists(programPath(QStringLiteral("ZelkorSetup"))));
  }
  std::unique_ptr<Program> start(const char* name, const char* answers = "no") {
    return std::make_unique<Program>(QString::fromLatin1(name), runtime_.path(), QString::fromLatin1(answers));
  }
  // A further start that must find the holder: ends at once, shows nothing.
  void expectCaptured(const char* name) {
    auto second = start(name);
    ASSERT_TRUE(second->finish()) << name;
    EXPECT_EQ(second->process().exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(second->process().exitCode(), 0);
    EXPECT_FALSE(second->output().contains("ready")) << name << " created its windows";
  }
  void TearDown() override { zelkFolder().clear(); }
  QTemporaryDir runtime_;
  QTemporaryDir appDir_;
};

struct CaptureCase {
  const char* holder;
  const char* prepare;  // test command sent to the holder first, or null
  const char* second;
  const char* restored;  // the holder's report
};

TEST_F(SingleInstanceTest, FurtherStartRestoresTheRunningProgramAndEnds) {
  const CaptureCase cases[] = {
      {"ZELK", nullptr, "ZELK", "restored Zelk30 minimized=0"},
      {"ZELK", "minimize", "ZELK", "restored Zelk30 minimized=0"},
      {"ZELK", "modal", "ZELK", "restored GuardTestDialog minimized=0"},
      {"ZELK", "minimize", "ZelkorSetup", "restored Zelk30 minimized=0"},
      // The installer's wizard is its modal dialog: it comes to the front.
      {"ZelkorSetup", nullptr, "ZELK", "restored FormSchedule minimized=0"},
  };
  for (const CaptureCase& c : cases) {
    SCOPED_TRACE(std::string(c.holder) + " / " + (c.prepare ? c.prepare : "-") + " / " + c.second);
    auto holder = start(c.holder);
    ASSERT_FALSE(holder->waitLine("ready").isEmpty());
    if (c.prepare) {
      holder->send(c.prepare);
      const QByteArray answer = holder->waitLine(c.prepare);
      if (QByteArray(c.prepare) == "minimize") {
        ASSERT_EQ(answer, "minimize 1");
      } else {
        ASSERT_EQ(answer, "modal GuardTestDialog");
      }
    }
    expectCaptured(c.second);
    EXPECT_EQ(holder->waitLine("restored"), c.restored);
    holder->send("quit");
    ASSERT_TRUE(holder->finish());
    EXPECT_EQ(holder->process().exitCode(), 0);
  }
}

TEST_F(SingleInstanceTest, InstallerAsksARunningMainProgramToCloseAndThenRuns) {
  auto zelk = start("ZELK");
  ASSERT_FALSE(zelk->waitLine("ready").isEmpty());
  // "Yes" to ending the running program: it is asked to close the way the
  // user closes it, ends by itself, and the installer takes the guard.
  auto installer = start("ZelkorSetup", "yes");
  ASSERT_TRUE(zelk->finish()) << "the running program was not asked to close";
  EXPECT_EQ(zelk->process().exitStatus(), QProcess::NormalExit);
  EXPECT_EQ(zelk->process().exitCode(), 0);
  ASSERT_FALSE(installer->waitLine("ready").isEmpty()) << "the installer did not come up";
  expectCaptured("ZELK");
  EXPECT_EQ(installer->waitLine("restored"), "restored FormSchedule minimized=0");
  installer->send("quit");
  ASSERT_TRUE(installer->finish());
}

TEST_F(SingleInstanceTest, EndedHolderNeverCapturesLaterStarts) {
  for (const bool crash : {false, true}) {
    SCOPED_TRACE(crash ? "killed" : "quit");
    auto first = start("ZELK");
    ASSERT_FALSE(first->waitLine("ready").isEmpty());
    if (crash) {
      first->process().kill();  // SIGKILL: no clean-up runs
    } else {
      first->send("quit");
    }
    ASSERT_TRUE(first->finish());

    auto next = start("ZELK");
    ASSERT_FALSE(next->waitLine("ready").isEmpty()) << "the new start did not run";
    // ... and it holds the guard in its turn.
    expectCaptured("ZelkorSetup");
    EXPECT_EQ(next->waitLine("restored"), "restored Zelk30 minimized=0");
    next->send("quit");
    ASSERT_TRUE(next->finish());
  }
}

TEST_F(SingleInstanceTest, StartWaitsForAHolderThatIsEnding) {
  // A holder between closing its socket and ending: the lock is still taken
  // but nobody answers. Give it up a moment after the new start began.
  const QByteArray lockPath = QFile::encodeName(lockPathIn(runtime_.path()));
  const int fd = ::open(lockPath.constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
  ASSERT_GE(fd, 0);
  ASSERT_EQ(::flock(fd, LOCK_EX | LOCK_NB), 0);
  auto next = start("ZELK");
  QTimer::singleShot(300, [fd] { ::close(fd); });
  ASSERT_FALSE(next->waitLine("ready", true).isEmpty()) << "captured by an ending holder";
  next->send("quit");
  ASSERT_TRUE(next->finish());
}

TEST_F(SingleInstanceTest, ProgramRunsUnguardedWhenNoGuardCanBeSetUp) {
  // A folder in the place of the lock file: the lock cannot be opened.
  ASSERT_TRUE(QDir().mkpath(lockPathIn(runtime_.path())));
  auto first = start("ZELK");
  ASSERT_FALSE(first->waitLine("ready").isEmpty());
  auto second = start("ZELK");
  EXPECT_FALSE(second->waitLine("ready").isEmpty()) << "an unguarded start was refused";
}

TEST_F(SingleInstanceTest, ReleasedGuardLetsTheSuccessorRun) {
  // This test process plays the running program that restarts itself.
  GuardHeldHere here(runtime_.path());
  ASSERT_EQ(runonce::InstanceLockPath(), lockPathIn(runtime_.path()));
  ASSERT_FALSE(here.guard().alreadyRunning());
  int restoreRequests = 0;
  here.window().setRestoredHandler([&restoreRequests](QWidget*) { ++restoreRequests; });

  {
    auto captured = start("ZELK");
    ASSERT_TRUE(captured->finish(true));
    EXPECT_EQ(captured->process().exitCode(), 0);
    EXPECT_FALSE(captured->output().contains("ready"));
    EXPECT_EQ(restoreRequests, 1);
  }

  here.guard().release();
  auto successor = start("ZELK");
  EXPECT_FALSE(successor->waitLine("ready", true).isEmpty()) << "the released guard still held";
  successor->send("quit");
  EXPECT_TRUE(successor->finish(true));
}

TEST_F(SingleInstanceTest, StartWhileTheHolderSavesBeforeItEndsIsToldSo) {
  // This test process plays the running program whose close waits for a save.
  GuardHeldHere here(runtime_.path());
  ASSERT_FALSE(here.guard().alreadyRunning());
  int restoreRequests = 0;
  bool saving = false;
  here.window().setRestoredHandler([&restoreRequests](QWidget*) { ++restoreRequests; });
  here.window().setBusyCheck([&saving] { return saving; });

  for (const bool whileSaving : {false, true}) {
    SCOPED_TRACE(whileSaving ? "saving" : "idle");
    saving = whileSaving;
    auto second = start("ZELK");
    ASSERT_TRUE(second->finish(true));
    EXPECT_EQ(second->process().exitCode(), 0);
    const QByteArray output = second->output();
    EXPECT_FALSE(output.contains("ready"));
    // Told why no window comes, or brought the running one back in silence.
    EXPECT_EQ(output.contains("refused saving"), whileSaving) << output.toStdString();
    // The window comes to the front either way: it shows the save's progress.
    EXPECT_EQ(restoreRequests, whileSaving ? 2 : 1);
  }

  // A start of an older build sends the same request and reads one line: it
  // gets "busy", which it takes like a holder too slow to answer, and ends.
  const QByteArray path = QFile::encodeName(runonce::InstanceServerPath());
  const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
  ASSERT_GE(fd, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  ASSERT_LT(size_t(path.size()), sizeof address.sun_path);
  std::memcpy(address.sun_path, path.constData(), size_t(path.size()));
  ASSERT_EQ(::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
  ASSERT_EQ(::send(fd, "restore\n", 8, MSG_NOSIGNAL), 8);
  QByteArray answer;
  // The holder answers from this test's event loop.
  waitFor([&] {
    char buffer[64];
    const ssize_t n = ::recv(fd, buffer, sizeof buffer, MSG_DONTWAIT);
    if (n > 0) answer.append(buffer, n);
    return answer.contains('\n') || n == 0;
  });
  ::close(fd);
  EXPECT_EQ(answer, "busy\n");
}

}  // namespace

namespace {

// Lines "ready <pid>" written so far into the output file.
QList<qint64> readyPids(const QString& outputFile) {
  QList<qint64> pids;
  QFile f(outputFile);
  if (!f.open(QIODevice::ReadOnly)) return pids;
  for (const QByteArray& line : f.readAll().split('\n'))
    if (line.startsWith("ready ")) pids << line.mid(6).trimmed().toLongLong();
  return pids;
}

bool waitFor(const std::function<bool()>& condition) {
  QElapsedTimer timer;
  timer.start();
  while (!condition()) {
    if (timer.elapsed() > kWaitMs) return false;
    QTest::qWait(20);
  }
  return true;
}

bool running(qint64 pid) { return ::kill(pid_t(pid), 0) == 0; }

}  // namespace

TEST_F(SingleInstanceTest, RestartComesUpAndFindsTheWorkspace) {
  // The output goes into a file, which the restarted program inherits.
  const QString app = zelkFolder();
  const QString output = runtime_.path() + QStringLiteral("/out.txt");
  QProcess first;
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime_.path());
  env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
  env.insert(QStringLiteral("ZELK_GUARD_TEST"), QStringLiteral("1"));
  first.setProcessEnvironment(env);
  first.setStandardOutputFile(output);
  first.setStandardErrorFile(QProcess::nullDevice());
  first.start(programPath(QStringLiteral("ZELK")), {});
  ASSERT_TRUE(waitFor([&] { return readyPids(output).size() == 1; }));
  const qint64 firstPid = readyPids(output).first();
  ASSERT_TRUE(QFileInfo::exists(app + QStringLiteral("Working/Zelk0_s.dat")));

  // What the default-folder reset leaves before it closes the window.
  ini::IniCache options;
  ASSERT_TRUE(options.writeString(app + QStringLiteral("Options.ini"), QStringLiteral("Option"),
                                  QStringLiteral("Reset"), QStringLiteral("88")));
  first.write("close\n");
  ASSERT_TRUE(first.waitForFinished(kWaitMs));
  EXPECT_EQ(first.exitCode(), 0);

  ASSERT_TRUE(waitFor([&] { return readyPids(output).size() == 2; })) << "the restart did not come up";
  const qint64 successor = readyPids(output).at(1);
  EXPECT_NE(successor, firstPid);
  EXPECT_TRUE(running(successor));
  EXPECT_TRUE(QFileInfo::exists(app + QStringLiteral("Working/Zelk0_s.dat")));
  EXPECT_TRUE(options
                  .readString(app + QStringLiteral("Options.ini"), QStringLiteral("Option"),
                              QStringLiteral("Reset"))
                  .isEmpty());
  // The successor holds the guard in its turn.
  expectCaptured("ZELK");

  ::kill(pid_t(successor), SIGTERM);
  EXPECT_TRUE(waitFor([&] { return !running(successor); }));
}
