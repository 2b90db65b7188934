/*
 * Restores the base-data archive into a fresh application folder twice, first without the food
 * table and then with it, and checks which tables reach the disk. A handler set on the archive
 * beforehand records each member with a plus or minus for whether it is restored. The folder
 * starts with nothing but the copied archive, so a table found later came from the restore.
 */
#include "core/foods/WorkingFoodTable.h"

#include "core/appfolder/AppFolder.h"
#include "core/archive/Archive.h"
#include "core/ciphers/ScrambledNames.h"
#include "platform/os/WinPath.h"
#include "tests/support/TempAppDir.h"
#include "tests/support/TestContext.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>

namespace {

// The installed base-data archive in SdbFile\ of a fresh application folder.
void installDataArchive(TempAppDir& app) {
  // QFile::copy makes no folders, so the target folder has to exist first.
  ASSERT_TRUE(QDir().mkpath(app.file(QStringLiteral("SdbFile"))));
  ASSERT_TRUE(
      QFile::copy(buildDir() + QStringLiteral("/builtin/archives/") + zelk::kDataArchiveFile,
                  winpath::resolveIn(app.path(), zelk::scrambled::DataArchiveFile())));
}

}  // namespace

TEST(WorkingFoodTable, StartRestoresTheBaseDataWithoutTheFoodTableItReplaces) {
  TempAppDir app;
  installDataArchive(app);
  // Windows paths: found regardless of case.
  const QString food = zelk::scrambled::FoodTableFile();
  const QString dri = QStringLiteral("Temp_\\") + zelk::scrambled::DriTableFile();

  zelk::Archive archive;
  QStringList heard;
  archive.OnRestoreFile = [&heard](zelk::Archive&, QString& name, const QDateTime&, bool& doRestore) {
    heard << QFileInfo(name).fileName().toLower() + (doRestore ? QStringLiteral(" +") : QStringLiteral(" -"));
  };
  // The run without the food table comes first, because a table left by a full restore would hide
  // a wrong result here.
  ASSERT_TRUE(zelk::RestoreBaseDataArchive(app.path(), archive, false));
  EXPECT_TRUE(QFileInfo::exists(winpath::resolveIn(app.path(), dri)));
  EXPECT_FALSE(QFileInfo::exists(winpath::resolveIn(app.path(), food)));
  // A handler set before hears every member, the passed-over one as such, and stays.
  EXPECT_EQ(heard, (QStringList{winpath::fileName(food).toLower() + QStringLiteral(" -"),
                                winpath::fileName(dri).toLower() + QStringLiteral(" +")}));
  ASSERT_TRUE(archive.OnRestoreFile);

  // Without this the two names of the second run would be added to those of the first and the size
  // would be 4.
  heard.clear();
  ASSERT_TRUE(zelk::RestoreBaseDataArchive(app.path(), archive, true));
  EXPECT_TRUE(QFileInfo::exists(winpath::resolveIn(app.path(), food)));
  EXPECT_EQ(heard.size(), 2);
}
