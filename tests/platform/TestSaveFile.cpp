/*
 * Checks that os::saveFile replaces a file whole or returns false, and that gbk::writeLines stores
 * lines as GBK text with CRLF endings.
 */
#include "platform/os/SaveFile.h"
#include "platform/text/Gbk.h"
#include "tests/support/TempAppDir.h"

#include <QDir>
#include <QFile>
#include <QStringList>
#include <gtest/gtest.h>

TEST(SaveFile, ReplacesTheWholeFileAndLeavesNoTemporaryBehind) {
  TempAppDir app;
  const QString path = app.file(QStringLiteral("a.ini"));
  // The old text is longer than the new, so writing over it without truncating would leave a tail
  // for readAll to show.
  ASSERT_TRUE(app.write(QStringLiteral("a.ini"), QByteArray("old contents, longer than the new")));
  ASSERT_TRUE(os::saveFile(path, QByteArray("new")));
  EXPECT_EQ(readAll(path), QByteArray("new"));
  EXPECT_EQ(QDir(app.path()).entryList(QDir::Files), QStringList{QStringLiteral("a.ini")});
}

TEST(SaveFile, AFolderThatIsMissingGivesFalse) {
  TempAppDir app;
  EXPECT_FALSE(os::saveFile(app.file(QStringLiteral("missing/a.ini")), QByteArray("x")));
  EXPECT_FALSE(QFile::exists(app.file(QStringLiteral("missing/a.ini"))));
}

TEST(SaveFile, GbkLinesAreWrittenWithCrLf) {
  TempAppDir app;
  const QString path = app.file(QStringLiteral("b.ini"));
  const QStringList lines = {QStringLiteral("[就餐人数]"), QStringLiteral("Int=1")};
  ASSERT_TRUE(gbk::writeLines(path, lines));
  // The last line gets its CRLF too, so the file ends with a line break.
  EXPECT_EQ(readAll(path), gbk::encode(lines[0]) + "\r\nInt=1\r\n");
  EXPECT_EQ(readAll(path), gbk::encodeLines(lines));
}
