#include "platform/os/WinPath.h"

#include "tests/support/TempAppDir.h"

#include <QFileInfo>
#include <gtest/gtest.h>

TEST(WinPath, FindsFilesRegardlessOfCase) {
  TempAppDir app;
  const auto resolve = [&app](const QString& p) { return winpath::resolveIn(app.path(), p); };
  ASSERT_TRUE(app.write(QStringLiteral("SdbFile/rynt18.dat"), "x"));
  EXPECT_EQ(resolve(QStringLiteral("SdbFile\\RyNT18.dat")),
            app.path() + QStringLiteral("SdbFile/rynt18.dat"));
  EXPECT_EQ(resolve(QStringLiteral("sdbfile\\RYNT18.DAT")),
            app.path() + QStringLiteral("SdbFile/rynt18.dat"));
  EXPECT_TRUE(QFileInfo::exists(resolve(QStringLiteral("SDBFILE\\rynt18.dat"))));
  // Missing parts are kept as given so they can be created.
  EXPECT_EQ(resolve(QStringLiteral("Working\\Zelk0_s.dat")),
            app.path() + QStringLiteral("Working/Zelk0_s.dat"));
  EXPECT_EQ(resolve(QStringLiteral("sdbfile\\New.dat")),
            app.path() + QStringLiteral("SdbFile/New.dat"));
}

TEST(WinPath, NamesAndDrives) {
  EXPECT_EQ(winpath::toNative(QStringLiteral("C:\\a\\b.dat")), QStringLiteral("/a/b.dat"));
  EXPECT_EQ(winpath::fileName(QStringLiteral("c:\\zelk\\working\\zelk0_s.dat")),
            QStringLiteral("zelk0_s.dat"));
  EXPECT_EQ(winpath::fileName(QStringLiteral("/tmp/x/y.ini")), QStringLiteral("y.ini"));
}
