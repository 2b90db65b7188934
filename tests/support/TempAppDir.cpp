/*
 * Gives a test a temporary application folder and resolves relative folder names against it. A
 * TempAppDir puts its path on a shared list while it lives, and inApp reads the newest entry, so
 * helpers find the folder without being handed the object.
 */
#include "tests/support/TempAppDir.h"

#include "platform/os/WinPath.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringList>

namespace {

// The folders alive, the newest last.
QStringList& liveFolders() {
  static QStringList folders;
  return folders;
}

}  // namespace

TempAppDir::TempAppDir() {
  // The trailing slash lets file() append a relative path directly.
  path_ = dir_.path() + QLatin1Char('/');
  liveFolders() << path_;
}

// Removed by value, not popped, so folders may end in any order.
TempAppDir::~TempAppDir() { liveFolders().removeOne(path_); }

QString inApp(const QString& windowsFolder) {
  QString folder = winpath::toNative(windowsFolder);
  if (!folder.startsWith(QLatin1Char('/'))) {
    // With no folder alive, relative names fall back to the program's directory.
    const QStringList& live = liveFolders();
    folder = winpath::resolveIn(live.isEmpty() ? winpath::programDir() : live.last(), folder);
  }
  if (!folder.endsWith(QLatin1Char('/'))) folder += QLatin1Char('/');
  return folder;
}

QString TempAppDir::file(const QString& relative) const {
  return path_ + winpath::toNative(relative);
}

QString TempAppDir::mkdir(const QString& relative) const {
  const QString p = file(relative);
  QDir().mkpath(p);
  return p;
}

bool TempAppDir::write(const QString& relative, const QByteArray& bytes) const {
  const QString p = file(relative);
  // QFile::open creates no missing parent folders.
  QDir().mkpath(QFileInfo(p).path());
  QFile f(p);
  if (!f.open(QIODevice::WriteOnly)) return false;
  // A short write counts as failure too.
  return f.write(bytes) == bytes.size();
}

// An unopenable file yields empty bytes, just as an empty one does.
QByteArray readAll(const QString& path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

QString buildDir() { return QString::fromLocal8Bit(qgetenv("ZELK_TEST_BIN")); }

// Given by the build: __FILE__ is relative when the compiler is given
// relative paths (as ccache does under a base folder).
QString sourceDataDir() { return QString::fromUtf8(ZELK_SOURCE_DIR "/data"); }
