#include "tests/support/TempAppDir.h"

#include "platform/os/WinPath.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

TempAppDir::TempAppDir() {
  path_ = dir_.path() + QLatin1Char('/');
  previous_ = winpath::appDir();
  winpath::setAppDir(path_);
}

TempAppDir::~TempAppDir() { winpath::setAppDir(previous_); }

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
  QDir().mkpath(QFileInfo(p).path());
  QFile f(p);
  if (!f.open(QIODevice::WriteOnly)) return false;
  return f.write(bytes) == bytes.size();
}

QByteArray readAll(const QString& path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

QString buildDir() { return QString::fromLocal8Bit(qgetenv("ZELK_TEST_BIN")); }

// Given by the build: __FILE__ is relative when the compiler is given
// relative paths (as ccache does under a base folder).
QString sourceDataDir() { return QString::fromUtf8(ZELK_SOURCE_DIR "/data"); }
