/*
 * Turns Windows-style names into native paths. toNative rewrites the text alone;
 * findCaseInsensitive walks a path from left to right and takes the real spelling of each
 * component from the disk; resolveIn chains the two below a base folder. No lookup is remembered,
 * so a file created or renamed in between is seen by the next call.
 */
#include "platform/os/WinPath.h"

#include "platform/os/Slash.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

namespace winpath {
namespace {

// An empty folder stays empty: a path joined to it stays relative.
QString withSlashUnlessEmpty(const QString& s) { return s.isEmpty() ? s : slash(s); }

}  // namespace

QString programDir() {
  return QCoreApplication::instance() ? slash(QCoreApplication::applicationDirPath()) : QString();
}

QString toNative(const QString& windowsPath) {
  QString p = windowsPath;
  p.replace(QLatin1Char('\\'), QLatin1Char('/'));
  // C:\a\b.dat becomes /a/b.dat, while C:b.dat becomes the relative b.dat.
  if (p.size() >= 2 && p[1] == QLatin1Char(':') && p[0].isLetter()) p.remove(0, 2);
  return p;
}

QString findCaseInsensitive(const QString& nativePath) {
  if (nativePath.isEmpty() || QFileInfo::exists(nativePath)) return nativePath;
  const bool absolute = nativePath.startsWith(QLatin1Char('/'));
  const QStringList parts = nativePath.split(QLatin1Char('/'), Qt::SkipEmptyParts);
  QString current = absolute ? QStringLiteral("/") : QString();
  bool searching = true;
  for (int i = 0; i < parts.size(); ++i) {
    const QString& part = parts[i];
    QString next = current.isEmpty() ? part : slash(current) + part;
    // An exact match wins; the folder is listed only when there is none.
    if (searching && !QFileInfo::exists(next)) {
      QDir dir(current.isEmpty() ? QStringLiteral(".") : current);
      const QStringList entries =
          dir.entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
      bool found = false;
      for (const QString& e : entries) {
        if (e.compare(part, Qt::CaseInsensitive) == 0) {
          next = current.isEmpty() ? e : slash(current) + e;
          found = true;
          break;
        }
      }
      // Nothing can exist below a missing component, so the rest is appended unchecked: with only
      // /d/Work on disk, /D/WORK/New/A.dat gives /d/Work/New/A.dat.
      if (!found) searching = false;
    }
    current = next;
  }
  // The split dropped a trailing '/', so it is put back.
  if (nativePath.endsWith(QLatin1Char('/'))) current = slash(current);
  return current;
}

QString resolveIn(const QString& baseFolder, const QString& relativeWindowsPath) {
  return findCaseInsensitive(withSlashUnlessEmpty(baseFolder) + toNative(relativeWindowsPath));
}

QString fileName(const QString& anyPath) {
  QString p = anyPath;
  p.replace(QLatin1Char('\\'), QLatin1Char('/'));
  const int slash = p.lastIndexOf(QLatin1Char('/'));
  p = slash >= 0 ? p.mid(slash + 1) : p;
  if (p.size() >= 2 && p[1] == QLatin1Char(':') && p[0].isLetter()) p.remove(0, 2);
  return p;
}

}  // namespace winpath
