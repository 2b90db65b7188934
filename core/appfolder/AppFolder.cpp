#include "core/appfolder/AppFolder.h"

#include "core/archive/Archive.h"
#include "core/builtin/BuiltInData.h"
#include "core/ciphers/ScrambledNames.h"
#include "core/context/AppContext.h"
#include "core/dishes/CategoryFile.h"
#include "core/entry/StarterQuickLists.h"
#include "core/settings/OptionsTemplate.h"
#include "core/settings/Settings.h"
#include "core/tables/TableLayouts.h"
#include "platform/os/Slash.h"
#include "platform/os/WinPath.h"
#include "platform/registry/Registry.h"
#include "core/routines/Attempt.h"
#include "platform/table/Table.h"
#include "platform/text/Gbk.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QTemporaryDir>

#include <algorithm>
#include <functional>
#include <vector>

#include <sys/stat.h>
#include <time.h>

namespace zelk {
namespace {

bool fail(QString* error, const QString& text) {
  if (error) *error = text;
  return false;
}

using winpath::slash;

bool copyReplacing(const QString& from, const QString& to) {
  QFile::remove(to);
  return QFile::copy(from, to);
}

bool pack(const QStringList& files, const QString& archive, const QString& title, QString* error) {
  Archive backup;
  backup.setBackupTitle(title);
  backup.setSaveFileID(true);
  backup.setSetArchiveFlag(false);
  backup.setAtomicSave(true);
  QString message;
  backup.OnError = [&message](Archive&, int, const QString& text) { message = text; };
  if (!backup.pack(files, archive)) return fail(error, archive + QStringLiteral(": ") + message);
  return true;
}

// Copies every row of a table into a new table of the same layout, created
// with a password.
bool copyTableWithPassword(const QString& from, const QString& to, const QString& password,
                           QString* error) {
  const Outcome copied = attempt([&] {
    db::Table src;
    src.bind(QFileInfo(from).path(), QFileInfo(from).fileName());
    src.open();
    db::Session session;
    session.addPassword(password);
    db::Table dst(QString(), &session);
    dst.bind(QFileInfo(to).path(), QFileInfo(to).fileName());
    dst.createTable(src.fieldDefs(), src.indexDefs(), password);
    dst.open();
    dst.disableControls();
    for (src.first(); !src.eof(); src.next()) {
      dst.append();
      for (int i = 0; i < src.fieldCount(); ++i) dst.field(i).setValue(src.field(i).value());
      dst.post();
    }
    dst.enableControls();
  });
  return copied || fail(error, copied.failure().text);
}

// The tables of an installation and where each comes from: a copy of a
// built-in table (FoodYYcf.dat with the table password) or an empty table
// of its layout, which the user fills.
enum class Source { Copy, PasswordCopy, Empty };
struct AppTable {
  const char* path;  // below the application folder
  Source source;
  QString builtinFile;
  layouts::Layout layout;
};

const std::vector<AppTable>& appTables() {
  static const std::vector<AppTable> tables = {
      {"SdbFile/rynt18.dat", Source::Copy, builtin::kGrowthTableFile, {}},
      {"SdbFile/RyRNI.dat", Source::Copy, builtin::kPersonTableFile, {}},
      {"SdbFile/SWLBLast.dat", Source::Copy, builtin::kFoodCategoryTableFile, {}},
      {"SdbFile/FoodYYcf.dat", Source::PasswordCopy, builtin::kFoodTableFile, {}},
      {"SdbFile/Foodrank.dat", Source::Empty, {}, layouts::Layout::RecentFoods},
      {"SdbFile/ListCx.dat", Source::Empty, {}, layouts::Layout::QueryList},
      {"SdbFile/Oldyy.dat", Source::Empty, {}, layouts::Layout::OldestDayFood},
      {"SdbFile/UserCYName.dat", Source::Empty, {}, layouts::Layout::InstalledUserDishName},
      {"CYLib/CYBaseM.dat", Source::Empty, {}, layouts::Layout::DishMaster},
      {"CYLib/CYBaseS.dat", Source::Empty, {}, layouts::Layout::InstalledDishIngredient},
      {"CYLib/CYBaseT.dat", Source::Empty, {}, layouts::Layout::DishText},
      {"CYLib/CYPrintEdit.dat", Source::Empty, {}, layouts::Layout::DishPrintEdit},
  };
  return tables;
}

// Writes the table at `target` from its source; `builtinPath` gives the
// path of a built-in table by its file name.
bool writeAppTable(const AppTable& t, const QString& target,
                   const std::function<QString(const QString&)>& builtinPath,
                   const QString& password, QString* error) {
  switch (t.source) {
    case Source::Copy:
      if (!QFile::copy(builtinPath(t.builtinFile), target))
        return fail(error, QStringLiteral("cannot write ") + QLatin1String(t.path));
      // A copy of a read-only source must stay writable for the user.
      QFile::setPermissions(target, QFile::permissions(target) | QFile::WriteOwner);
      return true;
    case Source::PasswordCopy:
      return copyTableWithPassword(builtinPath(t.builtinFile), target, password, error);
    case Source::Empty: {
      const QFileInfo fi(target);
      return layouts::createTable(t.layout, fi.path(), fi.fileName(), error);
    }
  }
  return false;
}

// Files of the carried archive besides the working food table: the
// built-in tables a damaged installation gets back at start.
const QStringList& carriedTables() {
  static const QStringList files{builtin::kGrowthTableFile, builtin::kPersonTableFile,
                                 builtin::kFoodCategoryTableFile};
  return files;
}

}  // namespace

bool PackBuiltInArchives(const QString& builtinDir, const QString& outDir, QString* error) {
  QTemporaryDir staging;
  if (!staging.isValid()) return fail(error, QStringLiteral("no temporary folder"));
  const QString in = slash(builtinDir);
  const QString stage = slash(staging.path());
  const QString food = stage + winpath::fileName(scrambled::FoodTableFile());
  const QString dri = stage + scrambled::DriTableFile();
  if (!QFile::copy(in + builtin::kFoodTableFile, food) || !QFile::copy(in + builtin::kDriTableFile, dri))
    return fail(error, QStringLiteral("built-in tables missing in ") + builtinDir);
  QStringList carried{food};
  for (const QString& f : carriedTables()) {
    if (!QFile::copy(in + f, stage + f)) return fail(error, QStringLiteral("built-in table missing: ") + f);
    carried << stage + f;
  }
  QDir().mkpath(outDir);
  return pack(carried, slash(outDir) + kCarriedArchiveFile, QStringLiteral("Zelkor"), error) &&
         pack({food, dri}, slash(outDir) + kDataArchiveFile, QStringLiteral("Zelkor"), error);
}

bool LayOutAppFolder(const QString& builtinDir, const QString& archivesDir, const QString& appDir,
                     QString* error) {
  const QString app = slash(appDir);
  const QString in = slash(builtinDir);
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

  const auto fromBuiltin = [&in](const QString& file) { return in + file; };
  ini::IniCache options;
  const QString password =
      scrambled::TablePasswords(options, winpath::resolveIn(app, QStringLiteral("Options.ini")))[0];
  for (const AppTable& t : appTables()) {
    const QString rel = QLatin1String(t.path);
    if (missing(rel) && !writeAppTable(t, app + rel, fromBuiltin, password, error)) return false;
  }

  // The quick lists start with everyday foods of the built-in table.
  const auto starter = quicklists::StarterListsFromTable(in + builtin::kFoodTableFile);
  for (int n = 1; n <= 8; ++n) {
    const QString rel = QStringLiteral("SdbFile/QLr%1.txt").arg(n);
    if (missing(rel) && !gbk::writeLines(app + rel, starter[size_t(n - 1)]))
      return fail(error, QStringLiteral("cannot write ") + rel);
  }

  bool ok = true;
  if (missing(QStringLiteral("CYLib/CyButton.lbs")))
    ok = WriteDefaultCategoryFile(app, QStringLiteral("CYLib\\"));
  if (ok && missing(QStringLiteral("CYLib/CyLBID.lbs")))
    ok = WriteDefaultOldCategoryList(app, QStringLiteral("CYLib\\"));
  if (!ok) return fail(error, QStringLiteral("cannot write the dish category files"));
  return true;
}

namespace {

// The tables found whole at one start are not read through again at the
// next while each is the same file, unchanged: the same device and inode,
// size, modification and change time (a write of any kind, through any
// program, moves the change time, which no one can set back). A file
// changed in the last seconds is read at every start until it settles, so
// that a change within the clock's granularity of the last one is never
// taken for none. The record holds a digest of each file's path and
// identity, nothing else.
const QString kCheckedKey = QStringLiteral("Software\\ZELKOR\\Tables");
const QString kCheckedValue = QStringLiteral("Checked");
constexpr long long kSettledNs = 2'000'000'000LL;

long long nanoseconds(const timespec& t) { return (long long)t.tv_sec * 1'000'000'000LL + t.tv_nsec; }

// Empty when the file cannot be looked at or changed too lately.
QString settledIdentity(const QString& path) {
  struct stat st {};
  if (::stat(QFile::encodeName(path).constData(), &st) != 0) return {};
  timespec now {};
  ::clock_gettime(CLOCK_REALTIME, &now);
  const long long changed = std::max(nanoseconds(st.st_ctim), nanoseconds(st.st_mtim));
  if (nanoseconds(now) - changed < kSettledNs) return {};
  const QString identity = path + QLatin1Char('\t') + QString::number(qulonglong(st.st_dev)) +
                           QLatin1Char(' ') + QString::number(qulonglong(st.st_ino)) + QLatin1Char(' ') +
                           QString::number(qlonglong(st.st_size)) + QLatin1Char(' ') +
                           QString::number(nanoseconds(st.st_mtim)) + QLatin1Char(' ') +
                           QString::number(nanoseconds(st.st_ctim));
  return QString::fromLatin1(
      QCryptographicHash::hash(identity.toUtf8(), QCryptographicHash::Sha256).toHex());
}

QSet<QString> checkedFiles() {
  const QStringList listed =
      reg::readString(reg::Root::CurrentUser, kCheckedKey, kCheckedValue).split(QLatin1Char(' '), Qt::SkipEmptyParts);
  return QSet<QString>(listed.begin(), listed.end());
}

void keepCheckedFiles(const QSet<QString>& before, const QSet<QString>& now) {
  if (now == before) return;
  QStringList listed(now.begin(), now.end());
  listed.sort();
  reg::writeString(reg::Root::CurrentUser, kCheckedKey, kCheckedValue, listed.join(QLatin1Char(' ')));
}

}  // namespace

AppTableCheck CheckAppTables(const AppContext& ctx, const std::function<QString()>& carriedFolder) {
  AppTableCheck out;
  const QSet<QString> checkedBefore = checkedFiles();
  QSet<QString> checkedNow;
  QString carried;
  bool extracted = false;
  const auto fromCarried = [&](const QString& file) {
    if (!extracted) {
      extracted = true;
      carried = carriedFolder ? carriedFolder() : QString();
    }
    const QString name = file == builtin::kFoodTableFile ? winpath::fileName(scrambled::FoodTableFile()) : file;
    // Members come back under the names the archive stores them by.
    return carried.isEmpty() ? QString() : winpath::findCaseInsensitive(slash(carried) + name);
  };
  for (const AppTable& t : appTables()) {
    const QString rel = QLatin1String(t.path);
    const QString path = ctx.appFile(rel);
    if (!QFileInfo::exists(path)) continue;
    const QString identity = settledIdentity(QFileInfo(path).absoluteFilePath());
    if (!identity.isEmpty() && checkedBefore.contains(identity)) {
      checkedNow.insert(identity);
      continue;
    }
    if (db::Table::verifyFile(path)) {
      if (!identity.isEmpty()) checkedNow.insert(identity);
      continue;
    }
    const QString shown = QString(rel).replace(QLatin1Char('/'), QLatin1Char('\\'));
    out.damaged << shown;
    // The damaged file stays beside, for whoever wants to look at it.
    const QString bad = path + QStringLiteral(".bad");
    if (QFileInfo(bad).isDir()) QDir(bad).removeRecursively();
    QFile::remove(bad);
    QString error;
    const QString password = scrambled::TablePasswords(ctx.ini, OptionsIniPath(ctx))[0];
    if (!QFile::rename(path, bad) || !writeAppTable(t, path, fromCarried, password, &error)) {
      out.unrepaired << shown;
      continue;
    }
  }
  keepCheckedFiles(checkedBefore, checkedNow);
  return out;
}

}  // namespace zelk
