#include "core/basedata/BaseData.h"

#include "core/basedata/DriRow.h"
#include "core/basedata/Folders.h"
#include "core/ciphers/ScrambledNames.h"
#include "core/routines/FileRoutines.h"
#include "core/routines/Attempt.h"
#include "platform/os/WinPath.h"
#include "platform/table/Table.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace zelk {
namespace {

QString tempFolder() { return winpath::resolve(folders::kTemp); }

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

}  // namespace

bool ExtractBuiltInData(Archive& archive, const QString& resourceName, const QString& resourceType,
                        const QString& archiveFileName, bool skip) {
  if (skip) return true;
  QStringList members;
  const QString saved = winpath::resolve(folders::kTemp + archiveFileName);
  if (!extractInto(archive, resourceName, resourceType, saved, tempFolder(), &members))
    return false;
  for (const QString& line : members)
    SetHiddenAttribute(tempFolder() + winpath::fileName(line.section(QLatin1Char('\t'), 0, 0)));
  return true;
}

bool ExtractCarriedData(Archive& archive, const QString& folder) {
  QStringList members;
  return extractInto(archive, kBuiltInResourceName, kBuiltInResourceType,
                     QDir(folder).filePath(QStringLiteral("carried.tmp")), folder, &members);
}

bool RestoreArchive(Archive& archive, const QString& archivePath, const QString& subfolder) {
  const QString target = winpath::resolve(subfolder);
  QDir().mkpath(target);
  return archive.unpack(archivePath, target) && archive.ErrorCode() == 0;
}

bool OpenDriTableForPerson(Prompter& prompter, db::Table& rni, const QString& pregnantMark,
                           const QString& lactatingMark, const QString& pregnancyStage,
                           double age) {
  const QString path = winpath::resolve(folders::kTemp + scrambled::DriTableFile());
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
