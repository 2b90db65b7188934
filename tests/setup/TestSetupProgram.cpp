// ZelkorSetup as a program: its scratch folder is private to the run and
// gone when it ends, also when it is asked to terminate.
#include "tests/support/TempAppDir.h"

#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Returns bare names without the path, so the caller has to put the temp folder in front again.
QStringList scratchFolders(const QString& tmp) {
  return QDir(tmp).entryList({QStringLiteral("zelkorSetup-*")}, QDir::Dirs | QDir::NoDotAndDotDot);
}

}  // namespace

TEST(SetupProgram, ScratchFolderIsPrivateAndRemovedAtTheEnd) {
  for (const bool terminate : {false, true}) {
    SCOPED_TRACE(terminate ? "terminated" : "quit");
    // Both folders are new in each round, so a scratch folder left by the first round can't be
    // counted in the second.
    QTemporaryDir tmp, runtime;
    QProcess setup;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("TMPDIR"), tmp.path());
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime.path());
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.insert(QStringLiteral("ZELK_GUARD_TEST"), QStringLiteral("1"));
    setup.setProcessEnvironment(env);
    setup.setStandardErrorFile(QProcess::nullDevice());
    setup.start(buildDir() + QStringLiteral("/setup/ZelkorSetup"), {});
    QByteArray out;
    QElapsedTimer timer;
    timer.start();
    // Output is gathered across reads because "ready" may arrive in pieces. The loop also ends
    // after 30 seconds or when the process dies, and the assertion below tells those cases apart.
    while (!out.contains("ready") && timer.elapsed() < 30000 && setup.state() != QProcess::NotRunning) {
      setup.waitForReadyRead(100);
      out += setup.readAll();
    }
    ASSERT_TRUE(out.contains("ready")) << out.constData();
    const QStringList scratch = scratchFolders(tmp.path());
    ASSERT_EQ(scratch.size(), 1);
    const QFileInfo info(tmp.path() + QLatin1Char('/') + scratch.first());
    // Mode 0700 leaves nothing after the mask, while 0755 would leave ReadGroup and ReadOther and
    // fail.
    EXPECT_EQ(info.permissions() & (QFileDevice::ReadGroup | QFileDevice::ReadOther | QFileDevice::WriteOther),
              QFileDevice::Permissions());
    if (terminate)
      setup.terminate();
    else
      setup.write("quit\n");
    ASSERT_TRUE(setup.waitForFinished(15000));
    // Holds for the terminated round too: a process killed by the signal itself would report
    // CrashExit.
    EXPECT_EQ(setup.exitStatus(), QProcess::NormalExit);
    EXPECT_TRUE(scratchFolders(tmp.path()).isEmpty());
  }
}
