#include "core/basedata/BaseData.h"

#include "core/basedata/DriRow.h"
#include "core/basedata/Folders.h"
#include "core/ciphers/ScrambledNames.h"
#include "core/routines/FileRoutines.h"
#include "core/routines/Attempt.h"
#include "platform/os/WinPath.h"
#include "platform/table/Table.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace zelk {
namespace {

QString tempFolder(const QString& appFolder) {
  return winpath::resolveIn(appFolder, folders::kTemp);
}

}  // namespace

QString ResourcePath(const QString& name, const QString& type) {
  return QStringLiteral(":/%1/%2").arg(type, name);
}

namespace {

// Saves the carried resource as `saved` and restores it into `folder`; the
// member list of the archive in `members`.
bool extractInto(Archive& archive, const QString& resourceName, const QString& resourceType,
                 const QString& saved, const QString& folder, QStringList* members) {
  QFile resource(ResourcePath(resourceName, resourceType));
  if (!resource.open(QIODevice::ReadOnly)) return false;
  QDir().mkpath(folder);
  {
    // A scratch copy, removed once restored: not synced to the disk (a
    // copy cut short fails the restore, which checks every member).
    // Made anew (a link left at the name is removed, never written through).
    QFile::remove(saved);
    QFile out(saved);
    if (!out.open(QIODevice::WriteOnly | QIODevice::NewOnly)) return false;
    bool written = true;
    while (written && !resource.atEnd()) {
      const QByteArray chunk = resource.read(1 << 16);
      written = out.write(chunk) == chunk.size();
    }
    out.close();
    if (!written || out.error() != QFileDevice::NoError) {
      QFile::remove(saved);
      return false;
    }
  }
  QString title;
  archive.ReadArchiveInfo(saved, members, title);
  const bool ok = archive.unpack(saved, folder) && archive.ErrorCode() == 0;
  QFile::remove(saved);
  return ok;
}

// An archive component set up as a plain restore needs: a handler would hear
// of each member, the other settings would restore something else or refuse
// it, so with any of them the resource is restored as ever.
bool plainRestore(const Archive& archive) {
  const Archive::Limits& limits = archive.ReadLimits();
  return !archive.OnRestoreFile && !archive.OnFileRestored && !archive.OnProgress &&
         !archive.Busy() && archive.RestoreMode() == rmAll && !archive.RestoreFullPath() &&
         limits.memberBytes < 0 && limits.totalBytes < 0 && limits.listBytes < 0;
}

// Restores the resource as extractInto does (its result) and keeps in
// `image` what it wrote; the image is whole only when every restored file
// could be read back.
bool extractKeeping(Archive& archive, const QString& resourceName, const QString& resourceType,
                    const QString& saved, const QString& folder, CarriedImage& image, bool& whole) {
  image.resource = ResourcePath(resourceName, resourceType);
  QDateTime pending;
  archive.OnRestoreFile = [&pending](Archive&, QString&, const QDateTime& stored, bool&) {
    pending = stored;
  };
  archive.OnFileRestored = [&image, &pending](Archive&, QString& fileName, QFile&) {
    image.members.push_back({fileName, {}, pending});
  };
  const bool ok = extractInto(archive, resourceName, resourceType, saved, folder, &image.listed);
  archive.OnRestoreFile = nullptr;
  archive.OnFileRestored = nullptr;
  whole = ok && !image.members.empty();
  for (CarriedImage::Member& m : image.members) {
    if (!whole) break;
    QFile restored(m.fileName);
    whole = restored.open(QIODevice::ReadOnly);
    if (whole) m.bytes = restored.readAll();
    whole = whole && restored.error() == QFileDevice::NoError;
    m.fileName = QFileInfo(m.fileName).fileName();
  }
  return ok;
}

// Writes the kept members into the folder as the restore wrote them: the
// same names (an existing file that differs only in case is the same
// file), bytes and modification times. False at the first failure.
bool writeImage(const CarriedImage& image, const QString& folder) {
  QDir().mkpath(folder);
  for (const CarriedImage::Member& m : image.members) {
    QFile out(winpath::findCaseInsensitive(QDir(folder).filePath(m.fileName)));
    if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Unbuffered) ||
        out.write(m.bytes) != m.bytes.size())
      return false;
    if (m.stored.isValid()) out.setFileTime(m.stored, QFileDevice::FileModificationTime);
    out.close();
    if (out.error() != QFileDevice::NoError) return false;
  }
  return true;
}

}  // namespace

bool ExtractBuiltInData(const QString& appFolder, KeptCarriedImage& kept, Archive& archive,
                        const QString& resourceName, const QString& resourceType,
                        const QString& archiveFileName, bool skip) {
  if (skip) return true;
  QStringList members;
  const QString saved = winpath::resolveIn(appFolder, folders::kTemp + archiveFileName);
  const QString temp = tempFolder(appFolder);
  if (plainRestore(archive)) {
    const std::lock_guard<std::mutex> hold(kept.lock);
    std::optional<CarriedImage>& image = kept.image;
    // A kept member that cannot be written is restored from the resource,
    // which reports its errors as ever.
    if (image && image->resource == ResourcePath(resourceName, resourceType) &&
        writeImage(*image, temp)) {
      members = image->listed;
    } else {
      CarriedImage made;
      bool whole = false;
      if (!extractKeeping(archive, resourceName, resourceType, saved, temp, made, whole))
        return false;
      members = made.listed;
      if (whole) image = std::move(made);
    }
  } else if (!extractInto(archive, resourceName, resourceType, saved, temp, &members)) {
    return false;
  }
  for (const QString& line : members)
    SetHiddenAttribute(temp + winpath::fileName(line.section(QLatin1Char('\t'), 0, 0)));
  return true;
}

bool ExtractCarriedData(Archive& archive, const QString& folder) {
  QStringList members;
  return extractInto(archive, kBuiltInResourceName, kBuiltInResourceType,
                     QDir(folder).filePath(QStringLiteral("carried.tmp")), folder, &members);
}

bool RestoreArchive(const QString& appFolder, Archive& archive, const QString& archivePath,
                    const QString& subfolder) {
  const QString target = winpath::resolveIn(appFolder, subfolder);
  QDir().mkpath(target);
  return archive.unpack(archivePath, target) && archive.ErrorCode() == 0;
}

bool OpenDriTableForPerson(const QString& appFolder, Prompter& prompter, db::Table& rni,
                           const QString& pregnantMark, const QString& lactatingMark,
                           const QString& pregnancyStage, double age) {
  const QString path = winpath::resolveIn(appFolder, folders::kTemp + scrambled::DriTableFile());
  if (!QFileInfo::exists(path)) {
    prompter.inform(QStringLiteral("文件 002_ 丢失"));
    return false;
  }
  const bool opened = attempted([&] {
    rni.close();
    rni.bind(QFileInfo(path).path(), QFileInfo(path).fileName());
    rni.open();
    rni.setRecNo(DriRowNumber(age, pregnantMark, lactatingMark, pregnancyStage));
  });
  if (!opened) rni.close();
  return opened;
}

}  // namespace zelk
