#include "core/context/AppContext.h"
#include "core/settings/Settings.h"

#include "platform/os/WinPath.h"
#include "tests/support/TempAppDir.h"

#include <QFileInfo>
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

  // A context whose folder is not set works in the process's.
  AppContext plain;
  EXPECT_EQ(plain.appFolder(), winpath::appDir());
  EXPECT_EQ(plain.appFile(QStringLiteral("Options.ini")),
            second.file(QStringLiteral("Options.ini")));
}
