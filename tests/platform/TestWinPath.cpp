#include "platform/os/WinPath.h"

#include "tests/support/TempAppDir.h"

#include <gtest/gtest.h>

TEST(WinPath, FindsFilesRegardlessOfCase) {
  TempAppDir app;
  ASSERT_TRUE(app.write(QStringLiteral("SdbFile/rynt18.dat"), "x"));
  EXPECT_EQ(winpath::resolve(QStringLiteral("SdbFile\\RyNT18.dat")),
            app.path() + QStringLiteral("SdbFile/rynt18.dat"));
  EXPECT_EQ(winpath::resolve(QStringLiteral("sdbfile\\RYNT18.DAT")),
            app.path() + QStringLiteral("SdbFile/rynt18.dat"));
  EXPECT_TRUE(winpath::exists(QStringLiteral("SDBFILE\\rynt18.dat")));
  // Missing parts are kept as given so they can be created.
  EXPECT_EQ(winpath::resolve(QStringLiteral("Working\\Zelk0_s.dat")),
            app.path() + QStringLiteral("Working/Zelk0_s.dat"));
  EXPECT_EQ(winpath::resolve(QStringLiteral("sdbfile\\New.dat")),
            app.path() + QStringLiteral("SdbFile/New.dat"));
}

TEST(WinPath, NamesAndDrives) {
  EXPECT_EQ(winpath::toNative(QStringLiteral("C:\\a\\b.dat")), QStringLiteral("/a/b.dat"));
  EXPECT_EQ(winpath::fileName(QStringLiteral("c:\\zelk\\working\\zelk0_s.dat")),
            QStringLiteral("zelk0_s.dat"));
  EXPECT_EQ(winpath::fileName(QStringLiteral("/tmp/x/y.ini")), QStringLiteral("y.ini"));
}
