/*
 * Makes, empties and removes folders under the application folder, and copies files. The folder
 * routines first resolve their path through folderOf(). Failures are told in different ways: by an
 * Outcome, by false, or not at all in DeleteFolder().
 */
#include "core/routines/FileRoutines.h"

#include "platform/os/WinPath.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

namespace zelk {
namespace {

QString folderOf(const QString& appFolder, const QString& subfolder) {
  QString p = winpath::resolveIn(appFolder, subfolder);
  while (p.size() > 1 && p.endsWith(QLatin1Char('/'))) p.chop(1);
  return p;
}

}  // namespace

Outcome EnsureAppFolder(const QString& appFolder, const QString& subfolder) {
  const QString p = folderOf(appFolder, subfolder);
  // mkpath also makes missing parent folders.
  if (QFileInfo(p).isDir() || QDir().mkpath(p)) return {};
  return Outcome::error(QStringLiteral("程序运行异常，重新运行软件或可恢复正常。Error: C0024"));
}

// Removes the files directly inside, then the folder. rmdir takes just an empty folder, so one
// that holds a subfolder stays.
void DeleteFolder(const QString& appFolder, const QString& subfolder) {
  const QString p = folderOf(appFolder, subfolder);
  QDir dir(p);
  if (!QFileInfo(p).isDir()) return;
  const QStringList files =
      dir.entryList(QDir::Files | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
  for (const QString& f : files) QFile::remove(dir.filePath(f));
  QDir().rmdir(p);
}

Outcome DeleteFolderFiles(const QString& appFolder, const QString& subfolder, const QString& kind) {
  QDir dir(folderOf(appFolder, subfolder));
  if (!dir.exists()) return {};
  // Every kind other than exactly "ini" selects the *.txt files.
  const QString pattern = kind == QLatin1String("ini") ? QStringLiteral("*.ini")
                                                       : QStringLiteral("*.txt");
  dir.setNameFilters({pattern});
  const QStringList files = dir.entryList(QDir::Files | QDir::Hidden | QDir::System);
  Outcome out;
  for (const QString& f : files) {
    // A file that cannot be removed adds a notice and the loop goes on.
    if (!QFile::remove(dir.filePath(f)))
      out.notice(FailureKind::Error, QStringLiteral("文件操作失败!  Error: 01283") + f);
  }
  return out;
}

bool CopyFileByStream(const QString& source, const QString& target) {
  QFile in(source);
  if (!in.open(QIODevice::ReadOnly)) return false;
  // QSaveFile writes to a temporary file and replaces the target on commit(), so a failed copy
  // leaves an existing target as it was.
  QSaveFile out(target);
  if (!out.open(QIODevice::WriteOnly)) return false;
  char buf[65536];
  for (;;) {
    const qint64 n = in.read(buf, sizeof buf);
    if (n < 0) {
      out.cancelWriting();
      return false;
    }
    if (n == 0) break;
    if (out.write(buf, n) != n) {
      out.cancelWriting();
      return false;
    }
  }
  return out.commit();
}

bool SetHiddenAttribute(const QString& file) {
  return QFileInfo::exists(winpath::findCaseInsensitive(file));
}

}  // namespace zelk
