/*
 * Builds the archive an installation is made from, and unpacks it again. A manifest derived from
 * the application folder gives each file a resource name; building stages the files side by side
 * in a temporary folder under those names in lower case, packs them, and leaves a copy of the
 * manifest and a stamp beside the archive. Unpacking finds the manifest under its own resource
 * name and checks that the files it lists are there. Both directions depend on the same naming
 * rule.
 */
#include "setup/Payload.h"

#include "core/archive/Archive.h"
#include "platform/os/Slash.h"
#include "platform/text/Gbk.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <algorithm>

namespace setup {
namespace {

// Gives false so that a caller can report and return in one statement; error may be null.
bool fail(QString* error, const QString& text) {
  if (error) *error = text;
  return false;
}

using winpath::slash;

constexpr qint64 kMiB = 1024 * 1024;

// Every folder of the application folder is carried, whatever step laid it
// out, except those a run of the program makes there (its workspace, its
// scratch folder, an installer's backups).
bool isCarriedFolder(const QString& name) {
  // Compared without case. Callers pass the first folder of a path, so a Temp_ deeper down is
  // still carried.
  static const QStringList runFolders = {QStringLiteral("Working"), QStringLiteral("Temp_"), QStringLiteral("Backup")};
  return !runFolders.contains(name, Qt::CaseInsensitive);
}

struct Text {
  const char* name;
  const char* source;
  const char* installedAs;
};
// Resource names whose content comes from the texts folder, as UTF-8, rather than from the
// application folder. FileTxt5 is absent because BuildPayload fills it with the manifest itself.
const Text kTexts[] = {{"FileTxt1", "History.txt", "History.txt"},
                       {"FileTxt2", "Readme.txt", "Readme.txt"},
                       {"FileTxt4", "agreement.txt", nullptr},
                       {"FileTxt6", "Setup.ini", "Setup.ini"}};

// The directory iterator promises no order; sorting keeps the manifest's numbering and the
// fingerprint steady from run to run.
QStringList filesBelow(const QString& dir) {
  QStringList out;
  QDirIterator it(dir, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
  while (it.hasNext()) out << QDir(dir).relativeFilePath(it.next());
  std::sort(out.begin(), out.end(), [](const QString& a, const QString& b) {
    return a.compare(b, Qt::CaseInsensitive) < 0;
  });
  return out;
}

QString windowsPath(QString relative) { return relative.replace(QLatin1Char('/'), QLatin1Char('\\')); }

bool writeFile(const QString& path, const QByteArray& bytes) {
  QFile f(path);
  return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(bytes) == bytes.size();
}

// A file that cannot be opened reads as empty. A missing stamp therefore differs from the
// fingerprint, which holds at least the required program files.
QByteArray readFile(const QString& path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// What the payload is made of: every source file with its size and time.
// An unchanged fingerprint leaves the archive as it is.
QByteArray fingerprint(const QString& app, const QString& texts) {
  QByteArray out;
  // The running tool's path and time count as a source, so a rebuilt tool packs again even when
  // the folders are unchanged.
  if (QCoreApplication::instance()) {
    const QFileInfo tool(QCoreApplication::applicationFilePath());
    out += tool.filePath().toUtf8() + ' ' + QByteArray::number(tool.lastModified().toMSecsSinceEpoch()) + '\n';
  }
  for (const QString& root : {app, texts}) {
    for (const QString& rel : filesBelow(root)) {
      // A file directly in the root has no slash and is included; otherwise the first folder
      // decides. The manifest skips the same folders, so files made by a run of the program do not
      // force a new build.
      if (rel.contains(QLatin1Char('/')) && !isCarriedFolder(rel.section(QLatin1Char('/'), 0, 0))) continue;
      const QFileInfo fi(root + rel);
      out += (root + rel).toUtf8() + ' ' + QByteArray::number(fi.size()) + ' ' +
             QByteArray::number(fi.lastModified().toMSecsSinceEpoch()) + '\n';
    }
  }
  return out;
}

QString withSize(QString setupIni, qint64 bytes) {
  // Rounds up to whole MiB: 1048576 bytes give 1 and 1048577 give 2. A text without an RJSize line
  // stays unchanged.
  const qint64 mb = (bytes + kMiB - 1) / kMiB;
  static const QRegularExpression line(QStringLiteral("^RJSize=.*$"), QRegularExpression::MultilineOption);
  setupIni.replace(line, QStringLiteral("RJSize=") + QString::number(mb));
  return setupIni;
}

}  // namespace

// Lists the fixed entries first, whether or not the folder holds them, then the remaining
// top-level files, then the carried folders. BuildPayload picks the source of a file by these
// FileTxt names, so renaming one here needs the same change there.
Manifest ManifestForAppFolder(const QString& appDir) {
  const QString app = slash(appDir);
  Manifest m;
  m.append({QStringLiteral("FileExe"), QStringLiteral("exename"), QStringLiteral("ZELK")});
  m.append({QStringLiteral("uninstall"), QStringLiteral("exename"), kUninstallFile});
  m.append({QStringLiteral("FileIni"), QStringLiteral("ininame"), QStringLiteral("Options.ini")});
  m.append({QStringLiteral("FileTxt1"), QStringLiteral("txtname"), QStringLiteral("History.txt")});
  m.append({QStringLiteral("FileTxt2"), QStringLiteral("txtname"), QStringLiteral("Readme.txt")});
  m.append({QStringLiteral("FileTxt4"), QStringLiteral("txtname"), kAgreementFile});
  m.append({QStringLiteral("FileTxt5"), QStringLiteral("txtname"), kManifestFile});
  m.append({QStringLiteral("FileTxt6"), QStringLiteral("txtname"), kSetupIniFile});

  int other = 0;
  const QStringList top = QDir(app).entryList(QDir::Files | QDir::Hidden, QDir::Name | QDir::IgnoreCase);
  for (const QString& f : top) {
    // Compared without case, so a readme.txt does not get a second entry beside the fixed
    // Readme.txt.
    const bool known = std::any_of(m.begin(), m.end(), [&f](const ManifestEntry& e) {
      return e.path.compare(f, Qt::CaseInsensitive) == 0;
    });
    if (!known) {
      ++other;
      m.append({QStringLiteral("File%1").arg(other), QStringLiteral("name"), f});
    }
  }
  const QStringList folders =
      QDir(app).entryList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden, QDir::Name | QDir::IgnoreCase);
  for (const QString& name : folders) {
    if (!isCarriedFolder(name)) continue;
    const QString dir = app + name;
    // The counters restart in each folder, and the folder's name keeps the resource names apart.
    // The first text in SdbFile becomes SdbFileTxt1 of type Txtname1, the first file of a folder
    // Help becomes Help1 of type name1.
    int db = 0, txt = 0, n = 0;
    for (const QString& rel : filesBelow(dir)) {
      const QString path = name + QLatin1Char('\\') + windowsPath(rel);
      const QString suffix = QFileInfo(rel).suffix().toLower();
      if (name == QLatin1String("SdbFile") && suffix == QLatin1String("des")) {
        m.append({QStringLiteral("SdbFiledes"), QStringLiteral("desname"), path});
      } else if (name == QLatin1String("SdbFile") && suffix == QLatin1String("txt")) {
        ++txt;
        m.append({QStringLiteral("SdbFileTxt%1").arg(txt), QStringLiteral("Txtname%1").arg(txt), path});
      } else if (name == QLatin1String("SdbFile") || name == QLatin1String("CYLib")) {
        ++db;
        m.append({name + QStringLiteral("DB%1").arg(db), QStringLiteral("DBname%1").arg(db), path});
      } else {
        ++n;
        m.append({name + QString::number(n), QStringLiteral("name%1").arg(n), path});
      }
    }
  }
  return m;
}

bool BuildPayload(const QString& appDir, const QString& textsDir, const QString& outDir,
                  QString* error) {
  const QString app = slash(appDir);
  const QString texts = slash(textsDir);
  for (const QString& needed : {QStringLiteral("ZELK"), kUninstallFile})
    if (!QFileInfo(app + needed).isFile()) return fail(error, app + needed + QStringLiteral(" is missing"));

  const QString stamp = slash(outDir) + QStringLiteral("payload.stamp");
  const QByteArray sources = fingerprint(app, texts);
  // A matching stamp is not enough: the archive or the manifest may have been deleted since it was
  // written.
  if (QFileInfo::exists(slash(outDir) + kPayloadArchive) && QFileInfo::exists(slash(outDir) + kManifestFile) &&
      readFile(stamp) == sources)
    return true;

  // Deleted with its content when the function returns, after a failure as well.
  QTemporaryDir staging;
  if (!staging.isValid()) return fail(error, QStringLiteral("no temporary folder"));
  const QString stage = slash(staging.path());
  const Manifest manifest = ManifestForAppFolder(app);
  const QByteArray manifestBytes = EncodeManifest(manifest);
  // The room an installation takes: every installed file.
  qint64 installedBytes = manifestBytes.size();
  for (const ManifestEntry& e : manifest) installedBytes += QFileInfo(app + e.nativePath()).size();

  for (const ManifestEntry& e : manifest) {
    const QString target = stage + e.name.toLower();
    // Staging is flat and in lower case, so equal names would fall on one file. A folder called
    // File would yield File1, which is also the name of the first extra top-level file.
    if (QFileInfo::exists(target)) return fail(error, QStringLiteral("resource name used twice: ") + e.name);
    if (e.name == QLatin1String("FileTxt5")) {
      if (!writeFile(target, manifestBytes)) return fail(error, QStringLiteral("cannot write ") + target);
      continue;
    }
    const auto text = std::find_if(std::begin(kTexts), std::end(kTexts),
                                   [&e](const Text& t) { return e.name == QLatin1String(t.name); });
    if (text != std::end(kTexts)) {
      QFile src(texts + QLatin1String(text->source));
      if (!src.open(QIODevice::ReadOnly)) return fail(error, QStringLiteral("cannot read ") + src.fileName());
      QString body = QString::fromUtf8(src.readAll());
      // The size goes in before the text is encoded; the manifest's own bytes are part of the sum.
      if (e.name == QLatin1String("FileTxt6")) body = withSize(body, installedBytes);
      // Existing CRLF pairs are reduced to LF first; otherwise they would end up as CR CR LF.
      body.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
      const auto encoded = gbk::tryEncode(body);
      if (!encoded) return fail(error, src.fileName() + QStringLiteral(" has text without a GBK form"));
      if (!writeFile(target, *encoded)) return fail(error, QStringLiteral("cannot write ") + target);
      continue;
    }
    // QFile::copy refuses to replace a file, which the name check above has ruled out. A fixed
    // entry missing from the application folder, such as Options.ini, ends the build here.
    if (!QFile::copy(app + e.nativePath(), target))
      return fail(error, QStringLiteral("cannot copy ") + app + e.nativePath());
  }

  QDir().mkpath(outDir);
  const QString archive = slash(outDir) + kPayloadArchive;
  zelk::Archive backup;
  backup.setBackupTitle(QStringLiteral("ZelkorSetup"));
  backup.setSetArchiveFlag(false);
  backup.setAtomicSave(true);
  QString message;
  backup.OnError = [&message](zelk::Archive&, int, const QString& text) { message = text; };
  if (!backup.pack({stage + QStringLiteral("*")}, archive))
    return fail(error, archive + QStringLiteral(": ") + message);
  if (!writeFile(slash(outDir) + kManifestFile, manifestBytes))
    return fail(error, QStringLiteral("cannot write ") + slash(outDir) + kManifestFile);
  // Written last, because a matching stamp lets the next call skip the build; it must not vouch
  // for an archive or manifest that is not yet written.
  if (!writeFile(stamp, sources)) return fail(error, QStringLiteral("cannot write ") + stamp);
  return true;
}

// Gives the manifest only when every file it lists is present, so the caller can rely on
// PayloadFile for each entry. After a failure, this function does not clear away what was already
// unpacked.
std::optional<Manifest> ExtractPayload(const QString& archivePath, const QString& folder,
                                       QString* error) {
  zelk::Archive backup;
  backup.setRestoreFullPath(false);
  QString message;
  backup.OnError = [&message](zelk::Archive&, int, const QString& text) { message = text; };
  if (!backup.unpack(archivePath, slash(folder))) {
    fail(error, message.isEmpty() ? QStringLiteral("cannot read ") + archivePath : message);
    return std::nullopt;
  }
  // The manifest's own entry is FileTxt5, staged in lower case like the others.
  auto manifest = ReadManifest(slash(folder) + QStringLiteral("filetxt5"));
  if (!manifest) {
    fail(error, QStringLiteral("the payload carries no manifest"));
    return std::nullopt;
  }
  for (const ManifestEntry& e : *manifest)
    if (!QFileInfo(PayloadFile(folder, e)).isFile()) {
      fail(error, QStringLiteral("the payload lacks ") + e.name);
      return std::nullopt;
    }
  return manifest;
}

// Gives -1 when the archive's information cannot be read, so test for it before using the result
// as a size.
qint64 PayloadUnpackedSize(const QString& archivePath) {
  zelk::Archive backup;
  QString title;
  if (!backup.ReadArchiveInfo(archivePath, nullptr, title)) return -1;
  return backup.TotalSize();
}

// The lower-casing must match the staging names in BuildPayload, or files would not be found on a
// case-sensitive file system.
QString PayloadFile(const QString& folder, const ManifestEntry& entry) {
  return slash(folder) + entry.name.toLower();
}

}  // namespace setup
