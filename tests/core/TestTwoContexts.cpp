#include "core/context/AppContext.h"
#include "core/settings/Settings.h"

#include "platform/os/WinPath.h"
#include "platform/table/Table.h"
#include "tests/support/TempAppDir.h"

#include <QFileInfo>
#include <functional>
#include <gtest/gtest.h>

using namespace zelk;

// Two runs in one process, each over an application folder of its own: what
// one reads and writes through its context stays in its folder and its INI
// cache, whatever the process's folder is.
TEST(TwoContexts, KeepTheirOwnAppFoldersAndIniCaches) {
  TempAppDir first;
  TempAppDir second;
  ASSERT_TRUE(first.write(QStringLiteral("Options.ini"), "[Option]\r\nSaveDefault=1\r\n"));
  ASSERT_TRUE(second.write(QStringLiteral("Options.ini"), "[Option]\r\nSaveDefault=0\r\n"));
  first.mkdir(QStringLiteral("Working"));
  second.mkdir(QStringLiteral("Working"));

  AppContext a;
  AppContext b;
  a.appDir = first.path();
  b.appDir = second.path();
  EXPECT_EQ(a.appFile(QStringLiteral("options.INI")), first.file(QStringLiteral("Options.ini")));
  EXPECT_EQ(b.appFile(QStringLiteral("options.INI")), second.file(QStringLiteral("Options.ini")));
  EXPECT_TRUE(a.appFileExists(QStringLiteral("WORKING")));

  EXPECT_EQ(ReadSaveMode(a), 1);
  EXPECT_EQ(ReadSaveMode(b), 0);
  EXPECT_EQ(a.saveMode, 1);
  EXPECT_EQ(b.saveMode, 0);

  InitWorkspaceIni(a, 2);
  EXPECT_TRUE(QFileInfo::exists(first.file(QStringLiteral("Working/Zelk2.ini"))));
  EXPECT_FALSE(QFileInfo::exists(second.file(QStringLiteral("Working/Zelk2.ini"))));
  EXPECT_EQ(ReadWorkspaceDiners(a, 2), 1);

  // a holds its options and the day it laid out, b its options alone.
  EXPECT_EQ(a.ini.cachedFiles(), 2);
  EXPECT_EQ(b.ini.cachedFiles(), 1);

  // A context whose folder is not set works in the running program's, not
  // in the folder of the newest test folder or of any other run.
  AppContext plain;
  EXPECT_EQ(plain.appFolder(), winpath::programDir());
  EXPECT_NE(plain.appFile(QStringLiteral("Options.ini")),
            second.file(QStringLiteral("Options.ini")));
}

// The writers that take a context write into its folder's Options.ini and
// nowhere else: neither the other run's file nor a folder no run works in.
TEST(TwoContexts, WritersOfOptionsKeepToTheirContextsFile) {
  TempAppDir first;
  TempAppDir second;
  TempAppDir process;  // a folder no run works in
  const QByteArray options = "[Option]\r\nSaveDefault=0\r\n";
  for (TempAppDir* d : {&first, &second, &process}) ASSERT_TRUE(d->write(QStringLiteral("Options.ini"), options));
  AppContext a;
  AppContext b;
  a.appDir = first.path();
  b.appDir = second.path();

  struct Case {
    const char* what;
    std::function<bool(const AppContext&)> write;
    std::function<QString(const AppContext&)> read;
    QString written;
  };
  const Case cases[] = {
      {"file path", [](const AppContext& c) { return WriteFilePath(c, QStringLiteral("/tmp/days/")); },
       [](const AppContext& c) { return ReadFilePath(c); }, QStringLiteral("/tmp/days/")},
      {"week option", [](const AppContext& c) { return WriteWeekOption(c, 1); },
       [](const AppContext& c) { return QString::number(ReadWeekOption(c)); }, QStringLiteral("1")},
      {"save alter", [](const AppContext& c) { return WriteSaveAlter(c, QStringLiteral("1"), 3); },
       [](const AppContext& c) { return QString::number(ReadSaveAlter(c, 3)); }, QStringLiteral("1")},
      {"work mode", [](const AppContext& c) { return WriteWorkMode(c, 2); },
       [](const AppContext& c) { return QString::number(ReadWorkMode(c)); }, QStringLiteral("2")},
      {"signature", [](const AppContext& c) { return WriteSignature(c, QStringLiteral("营养室")); },
       [](const AppContext& c) { return ReadSignature(c); }, QStringLiteral("营养室")},
      {"option string",
       [](const AppContext& c) { return WriteOptionString(c, QStringLiteral("能量单位"), QStringLiteral("Name"), QStringLiteral("kJ")); },
       [](const AppContext& c) { return ReadOptionString(c, QStringLiteral("能量单位"), QStringLiteral("Name")); },
       QStringLiteral("kJ")},
  };
  for (const Case& c : cases) {
    const QString before = c.read(b);
    ASSERT_TRUE(c.write(a)) << c.what;
    EXPECT_EQ(c.read(a), c.written) << c.what;
    EXPECT_EQ(c.read(b), before) << c.what;
  }
  EXPECT_EQ(readAll(second.file(QStringLiteral("Options.ini"))), options);
  EXPECT_EQ(readAll(process.file(QStringLiteral("Options.ini"))), options);
  EXPECT_NE(readAll(first.file(QStringLiteral("Options.ini"))), options);
}

// A table under a run's session takes a relative folder from that run's
// application folder: the same name under two runs is two files.
TEST(TwoContexts, TablesUnderEachSessionFindRelativeFoldersInTheirRunsFolder) {
  TempAppDir first;
  TempAppDir second;
  AppContext a;
  AppContext b;
  a.appDir = first.path();
  b.appDir = second.path();
  first.mkdir(QStringLiteral("Working"));
  second.mkdir(QStringLiteral("WORKING"));
  db::Table inA(QString(), &a.tableSession);
  db::Table inB(QString(), &b.tableSession);
  inA.bind(QStringLiteral("Working\\"), QStringLiteral("Zelk0_s.dat"));
  inB.bind(QStringLiteral("Working\\"), QStringLiteral("Zelk0_s.dat"));
  EXPECT_EQ(inA.filePath(), first.file(QStringLiteral("Working/Zelk0_s.dat")));
  EXPECT_EQ(inB.filePath(), second.file(QStringLiteral("WORKING/Zelk0_s.dat")));
}
