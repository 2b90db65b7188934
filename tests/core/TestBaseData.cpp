/*
 * Exercises the extraction of the carried archive, the opening of the reference table and the
 * laying out of an application folder, all in temporary folders, and checks what is left on disk.
 * The extraction tests point an AppContext at such a folder, call ExtractBuiltInData and read the
 * result back through a db::Table or as raw bytes and times. The reference table tests hand a
 * scripted dialog object to the prompter, so that a message can be asserted without a user. The
 * helper extract follows the context's current appDir, which lets one context serve several
 * folders in turn.
 */
#include "core/appfolder/AppFolder.h"
#include "core/basedata/BaseData.h"
#include "core/ciphers/ScrambledNames.h"
#include "platform/dialogs/ScriptedDialogs.h"
#include "platform/os/WinPath.h"
#include "platform/table/Table.h"
#include "prompting/DialogPrompter.h"
#include "tests/support/TempAppDir.h"
#include "tests/support/TestContext.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>

#include <map>

namespace {

// The trailing slash is needed because callers append a file name directly.
QString archivesDir() { return buildDir() + QStringLiteral("/builtin/archives/"); }

}  // namespace

TEST(BaseData, CarriedArchiveRestoresTheFoodTable) {
  TempAppDir app;
  zelk::AppContext ctx{app.path()};
  // The last argument is the skip flag: false here does the work, true in SkipWritesNothing leaves
  // the folder untouched.
  ASSERT_TRUE(zelk::ExtractBuiltInData(ctx.appFolder(), ctx.carriedImage, ctx.backupFile1,
                                       zelk::kBuiltInResourceName, zelk::kBuiltInResourceType,
                                       QStringLiteral("BuiltIn.tmp"), false));
  EXPECT_FALSE(QFileInfo::exists(app.file(QStringLiteral("Temp_/BuiltIn.tmp"))));

  db::Table food;
  const QString path = ctx.appFile(zelk::scrambled::FoodTableFile());
  ASSERT_TRUE(QFileInfo::exists(path));
  // bind takes folder and file name apart, while appFile gives one joined path.
  food.bind(QFileInfo(path).path(), QFileInfo(path).fileName());
  food.open();
  EXPECT_GT(food.recordCount(), 1600);
  // The field reads below use the current row, so a failed search has to stop the test here.
  ASSERT_TRUE(food.locate({QStringLiteral("编号")}, {QStringLiteral("011101")}));
  EXPECT_EQ(food.field(QStringLiteral("食物名称")).asString(), QStringLiteral("小麦"));
  EXPECT_EQ(food.field(QStringLiteral("SBS")).asString(), QStringLiteral("100"));
  EXPECT_DOUBLE_EQ(food.field(QStringLiteral("Y29")).asFloat(), 10.0);   // water
  EXPECT_DOUBLE_EQ(food.field(QStringLiteral("Y30")).asFloat(), 338.0);  // energy
  EXPECT_DOUBLE_EQ(food.field(QStringLiteral("Y31")).asFloat(), 11.9);   // protein
  EXPECT_TRUE(food.field(QStringLiteral("Y37")).isNull());               // vitamin D: not in the data
}

namespace {

struct Restored {
  QByteArray bytes;
  QDateTime modified;
};

// Every file of the folder by its lower-case name, with its bytes and
// modification time.
std::map<QString, Restored> filesIn(const QString& folder) {
  // The lower-case key makes names that differ only in case one entry, and the map's sorting lets
  // two folders be compared step by step.
  std::map<QString, Restored> out;
  for (const QFileInfo& fi : QDir(folder).entryInfoList(QDir::Files | QDir::Hidden)) {
    QFile f(fi.filePath());
    // EXPECT rather than ASSERT, since a fatal assertion can only stand in a function that returns
    // void.
    EXPECT_TRUE(f.open(QIODevice::ReadOnly));
    out[fi.fileName().toLower()] = {f.readAll(), fi.lastModified()};
  }
  return out;
}

bool extract(zelk::AppContext& ctx) {
  return zelk::ExtractBuiltInData(ctx.appFolder(), ctx.carriedImage, ctx.backupFile1,
                                  zelk::kBuiltInResourceName, zelk::kBuiltInResourceType,
                                  QStringLiteral("BuiltIn.tmp"), false);
}

}  // namespace

// Every extraction of a run leaves the same files as the first, a damaged or
// missing one put back whole, also in another application folder; an archive
// component with a handler restores the resource, the handler hearing every
// member.
TEST(BaseData, EveryExtractionOfARunWritesWhatTheFirstRestored) {
  // The same context serves both folders; only appDir changes between the extractions.
  zelk::AppContext ctx;
  std::map<QString, Restored> first;
  {
    TempAppDir app;
    ctx.appDir = app.path();
    ASSERT_TRUE(extract(ctx));
    // The contents are held in memory, so the comparison needs nothing from the first folder once
    // this scope ends.
    first = filesIn(app.file(QStringLiteral("Temp_")));
  }
  // With two files or more, removing the food table still leaves another one in place, so a run
  // meets both a missing and an intact file.
  ASSERT_GE(first.size(), 2u);
  const QString food = winpath::fileName(zelk::scrambled::FoodTableFile());
  TempAppDir app;
  ctx.appDir = app.path();
  const QString temp = app.mkdir(QStringLiteral("Temp_"));
  {
    // A damaged working table under another case, and a longer one.
    QFile damaged(QDir(temp).filePath(food.toUpper()));
    ASSERT_TRUE(damaged.open(QIODevice::WriteOnly));
    // Where this file is longer than the restored table, a write that did not truncate it would
    // leave a tail of x bytes and fail the comparison below.
    damaged.write(QByteArray(int(first.begin()->second.bytes.size()) + 4096, 'x'));
  }
  // Run 0 meets the damaged table; run 1 meets none, because the first pass removes it at its end.
  for (int run = 0; run < 2; ++run) {
    SCOPED_TRACE(run);
    ASSERT_TRUE(extract(ctx));
    std::map<QString, Restored> again = filesIn(temp);
    // Equal sizes must be certain before the loop, as want is advanced without a check against
    // end().
    ASSERT_EQ(again.size(), first.size());
    auto want = first.begin();
    for (const auto& [name, file] : again) {
      EXPECT_EQ(name, want->first);
      // Comparing inside EXPECT_TRUE keeps the raw table bytes out of the failure text.
      EXPECT_TRUE(file.bytes == want->second.bytes) << qPrintable(name);
      EXPECT_EQ(file.modified, want->second.modified) << qPrintable(name);
      ++want;
    }
    // After the second pass this also leaves the table missing for the extraction with a handler,
    // whose file count then shows that it came back.
    QFile::remove(QDir(temp).filePath(food.toUpper()));
  }
  int heard = 0;
  ctx.backupFile1.OnRestoreFile = [&heard](zelk::Archive&, QString&, const QDateTime&, bool&) { ++heard; };
  ASSERT_TRUE(extract(ctx));
  EXPECT_EQ(heard, int(first.size()));
  EXPECT_EQ(filesIn(temp).size(), first.size());
}

TEST(BaseData, SkipWritesNothing) {
  TempAppDir app;
  zelk::AppContext ctx{app.path()};
  EXPECT_TRUE(zelk::ExtractBuiltInData(ctx.appFolder(), ctx.carriedImage, ctx.backupFile1,
                                       zelk::kBuiltInResourceName, zelk::kBuiltInResourceType,
                                       QStringLiteral("BuiltIn.tmp"), true));
  EXPECT_FALSE(QFileInfo::exists(app.file(QStringLiteral("Temp_"))));
}

TEST(BaseData, ReferenceTableOpensOnThePersonsRow) {
  TempAppDir app;
  zelk::AppContext ctx{app.path()};
  ASSERT_TRUE(zelk::RestoreArchive(ctx.appFolder(), ctx.backupFile1,
                                   archivesDir() + zelk::kDataArchiveFile,
                                   QStringLiteral("Temp_\\")));
  db::Table rni(QStringLiteral("DBTable_RNI"));
  ui::ScriptedDialogsScope dialogs;
  zelk::DialogPrompter prompter{*dialogs};
  struct Case { double age; const char* pregnant; const char* lactating; const char* stage; const char* label; };
  // Without a mark the row is the highest age label not above the age: 30 gives 18 because the
  // next label is 50. A pregnancy or lactation mark overrides the age, so 28 gives 孕中期 or 乳母.
  const Case cases[] = {{30, "", "", "", "18"},         {0.3, "", "", "", "0"},
                        {85, "", "", "", "80"},         {12, "", "", "", "12"},
                        {28, "√", "", "中期", "孕中期"}, {28, "", "√", "", "乳母"}};
  for (const Case& c : cases) {
    ASSERT_TRUE(zelk::OpenDriTableForPerson(
        ctx.appFolder(), prompter, rni, QString::fromUtf8(c.pregnant),
        QString::fromUtf8(c.lactating), QString::fromUtf8(c.stage), c.age));
    EXPECT_EQ(rni.field(QStringLiteral("Age")).asString(), QString::fromUtf8(c.label)) << c.age;
  }
  // The table still stands on the last case's row, so this is the calcium value for 乳母.
  EXPECT_DOUBLE_EQ(rni.field(QStringLiteral("钙")).asFloat(), 800.0);
}

TEST(BaseData, MissingReferenceTableIsReported) {
  TempAppDir app;
  ui::ScriptedDialogsScope dialogs;
  zelk::DialogPrompter prompter{*dialogs};
  db::Table rni;
  // Nothing was restored into this folder, so the open has to fail, leave the table closed and
  // give exactly one message.
  EXPECT_FALSE(zelk::OpenDriTableForPerson(app.path(), prompter, rni, {}, {}, {}, 30));
  EXPECT_FALSE(rni.isOpen());
  ASSERT_EQ(dialogs->messages().size(), 1);
  EXPECT_EQ(dialogs->messages().first(), QStringLiteral("文件 002_ 丢失"));
}

TEST(BaseData, ApplicationFolderKeepsTheUsersFiles) {
  TempAppDir app;
  QString error;
  ASSERT_TRUE(zelk::LayOutAppFolder(buildDir() + QStringLiteral("/builtin"), archivesDir(), app.path(), &error))
      << error.toStdString();
  for (const char* f : {"Options.ini", "SdbFile/RyRNI.dat", "SdbFile/rynt18.dat", "SdbFile/ListCx.dat",
                        "SdbFile/UserCYName.dat", "SdbFile/Foodrank.dat", "SdbFile/QLr8.txt",
                        "SdbFile/DiVedozodera.des", "CYLib/CYBaseM.dat", "CYLib/CYBaseS.dat",
                        "CYLib/CYBaseT.dat", "CYLib/CyButton.lbs", "CYLib/CyLBID.lbs"})
    EXPECT_TRUE(QFileInfo::exists(app.file(QString::fromUtf8(f)))) << f;
  // Replaces the laid-out file with a user's version; the second layout must succeed and still
  // leave these exact bytes.
  ASSERT_TRUE(app.write(QStringLiteral("Options.ini"), "[Option]\r\nReset=\r\n"));
  ASSERT_TRUE(zelk::LayOutAppFolder(buildDir() + QStringLiteral("/builtin"), archivesDir(), app.path(), &error));
  QFile options(app.file(QStringLiteral("Options.ini")));
  ASSERT_TRUE(options.open(QIODevice::ReadOnly));
  EXPECT_EQ(options.readAll(), QByteArray("[Option]\r\nReset=\r\n"));
}
