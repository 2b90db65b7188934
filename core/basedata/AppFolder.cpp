/*
 * Builds the archives of an installation and lays out its application folder from the built-in
 * tables. PackBuiltInArchives stages the tables under their stored names and packs them;
 * LayOutAppFolder takes the data archive from the folder given and fills in what the application
 * folder lacks. So the archives have to exist before the layout runs. Whatever is already present
 * is kept, except the data archive, which is replaced on every run.
 */
#include "core/basedata/AppFolder.h"

#include "core/archive/BackupFile.h"
#include "core/builtin/BuiltInData.h"
#include "core/ciphers/ScrambledNames.h"
#include "core/dishes/CategoryFile.h"
#include "core/settings/OptionsTemplate.h"
#include "core/tables/TableLayouts.h"
#include "platform/os/WinPath.h"
#include "platform/table/Table.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

namespace zelk {
namespace {

bool fail(QString* error, const QString& text) {
  if (error) *error = text;
  return false;
}

QString slash(const QString& dir) { return dir.endsWith(QLatin1Char('/')) ? dir : dir + QLatin1Char('/'); }

// QFile::copy refuses to overwrite, so the target is removed first; when the copy then fails, the
// earlier file is gone.
bool copyReplacing(const QString& from, const QString& to) {
  QFile::remove(to);
  return QFile::copy(from, to);
}

bool pack(const QStringList& files, const QString& archive, const QString& title, QString* error) {
  TBackupFile backup;
  backup.setBackupTitle(title);
  backup.setSaveFileID(true);
  backup.setSetArchiveFlag(false);
  backup.setAtomicSave(true);
  QString message;
  // Backup() tells only success or failure, so the handler keeps the last error text for the
  // message below.
  backup.OnError = [&message](TBackupFile&, int, const QString& text) { message = text; };
  if (!backup.Backup(files, archive)) return fail(error, archive + QStringLiteral(": ") + message);
  return true;
}

// Copies every row of a table into a new table of the same layout, created
// with a password.
bool copyTableWithPassword(const QString& from, const QString& to, const QString& password,
                           QString* error) {
  try {
    db::Table src;
    src.bind(QFileInfo(from).path(), QFileInfo(from).fileName());
    src.open();
    db::Table dst;
    dst.bind(QFileInfo(to).path(), QFileInfo(to).fileName());
    dst.createTable(src.fieldDefs(), src.indexDefs(), password);
    // The password is made known to the session before dst.open(), since the table just created is
    // protected by it.
    db::Session::instance().addPassword(password);
    dst.open();
    dst.disableControls();
    for (src.first(); !src.eof(); src.next()) {
      dst.append();
      // Fields are matched by position, which holds because dst was created from the field
      // definitions of src.
      for (int i = 0; i < src.fieldCount(); ++i) dst.field(i).setValue(src.field(i).value());
      dst.post();
    }
    dst.enableControls();
    return true;
  } catch (const db::Error& e) {
    return fail(error, e.text());
  }
}

struct EmptyTable {
  layouts::Layout layout;
  const char* path;
};

}  // namespace

bool PackBuiltInArchives(const QString& builtinDir, const QString& outDir, QString* error) {
  QTemporaryDir staging;
  if (!staging.isValid()) return fail(error, QStringLiteral("no temporary folder"));
  const QString in = slash(builtinDir);
  const QString stage = slash(staging.path());
  // The tables are copied under the names they are to have as members, since pack takes file paths
  // alone and no separate member names.
  const QString food = stage + winpath::fileName(scrambled::FoodTableFile());
  const QString dri = stage + scrambled::DriTableFile();
  if (!QFile::copy(in + builtin::kFoodTableFile, food) || !QFile::copy(in + builtin::kDriTableFile, dri))
    return fail(error, QStringLiteral("built-in tables missing in ") + builtinDir);
  QDir().mkpath(outDir);
  // The carried archive holds the food table alone, the data archive both tables; the second is
  // not tried when the first fails.
  return pack({food}, slash(outDir) + kCarriedArchiveFile, QStringLiteral("Zelkor"), error) &&
         pack({food, dri}, slash(outDir) + kDataArchiveFile, QStringLiteral("Zelkor"), error);
}

bool LayOutAppFolder(const QString& builtinDir, const QString& archivesDir, const QString& appDir,
                     QString* error) {
  const QString app = slash(appDir);
  const QString in = slash(builtinDir);
  // The folders come first, since the copies below do not create them.
  for (const char* sub : {"SdbFile", "CYLib", "UserFile"})
    if (!QDir().mkpath(app + QLatin1String(sub)))
      return fail(error, QStringLiteral("cannot create ") + app + QLatin1String(sub));
  auto missing = [&app](const QString& rel) {
    return !QFileInfo::exists(winpath::resolveIn(app, rel));
  };

  if (missing(QStringLiteral("Options.ini")) && !writeOptionsTemplate(app + QStringLiteral("Options.ini")))
    return fail(error, QStringLiteral("cannot write Options.ini"));

  const QString dataArchive = app + QStringLiteral("SdbFile/") + kDataArchiveFile;
  if (!copyReplacing(slash(archivesDir) + kDataArchiveFile, dataArchive))
    return fail(error, QStringLiteral("cannot write ") + dataArchive);

  struct Copy {
    QString from;
    const char* to;
  };
  const Copy copies[] = {{builtin::kGrowthTableFile, "SdbFile/rynt18.dat"},
                         {builtin::kPersonTableFile, "SdbFile/RyRNI.dat"},
                         {builtin::kFoodCategoryTableFile, "SdbFile/SWLBLast.dat"}};
  for (const Copy& c : copies)
    if (missing(QLatin1String(c.to)) && !QFile::copy(in + c.from, app + QLatin1String(c.to)))
      return fail(error, QStringLiteral("cannot write ") + QLatin1String(c.to));

  // The installed food table is rebuilt row by row instead of copied as a file, because it is to
  // carry a password.
  if (missing(QStringLiteral("SdbFile/FoodYYcf.dat")) &&
      !copyTableWithPassword(in + builtin::kFoodTableFile, app + QStringLiteral("SdbFile/FoodYYcf.dat"),
                             scrambled::TablePasswords()[0], error))
    return false;

  const EmptyTable empties[] = {
      {layouts::Layout::RecentFoods, "SdbFile/Foodrank.dat"},
      {layouts::Layout::QueryList, "SdbFile/ListCx.dat"},
      {layouts::Layout::OldestDayFood, "SdbFile/Oldyy.dat"},
      {layouts::Layout::InstalledUserDishName, "SdbFile/UserCYName.dat"},
      {layouts::Layout::DishMaster, "CYLib/CYBaseM.dat"},
      {layouts::Layout::InstalledDishIngredient, "CYLib/CYBaseS.dat"},
      {layouts::Layout::DishText, "CYLib/CYBaseT.dat"},
      {layouts::Layout::DishPrintEdit, "CYLib/CYPrintEdit.dat"},
  };
  for (const EmptyTable& t : empties) {
    const QString rel = QLatin1String(t.path);
    if (!missing(rel)) continue;
    const QFileInfo target(app + rel);
    if (!layouts::createTable(t.layout, target.path(), target.fileName(), error)) return false;
  }

  for (int n = 1; n <= 8; ++n) {
    const QString rel = QStringLiteral("SdbFile/QLr%1.txt").arg(n);
    QFile list(app + rel);
    // The test for a missing file comes first, because opening for writing would empty an existing
    // list; the open alone creates the empty file.
    if (missing(rel) && !list.open(QIODevice::WriteOnly))
      return fail(error, QStringLiteral("cannot write ") + rel);
  }

  // The category writers are given paths relative to the application folder, so it is switched for
  // them. Failures are kept in ok rather than returned at once, so that the previous folder is put
  // back first.
  const QString previous = winpath::appDir();
  winpath::setAppDir(app);
  bool ok = true;
  if (missing(QStringLiteral("CYLib/CyButton.lbs"))) ok = WriteDefaultCategoryFile(QStringLiteral("CYLib\\"));
  if (ok && missing(QStringLiteral("CYLib/CyLBID.lbs"))) ok = WriteDefaultOldCategoryList(QStringLiteral("CYLib\\"));
  winpath::setAppDir(previous);
  if (!ok) return fail(error, QStringLiteral("cannot write the dish category files"));
  return true;
}

}  // namespace zelk
