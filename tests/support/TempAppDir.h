#pragma once
// A fresh temporary application folder for one test. A test's context
// works in it once its appDir is set to path(); the test's own tables reach
// it through inApp(), which names the newest folder still alive.
#include <QString>
#include <QTemporaryDir>

class TempAppDir {
 public:
  TempAppDir();
  ~TempAppDir();
  // Native path with a trailing '/'.
  QString path() const { return path_; }
  // Native path of a file below the folder (Windows separators allowed).
  QString file(const QString& relative) const;
  // Creates the subfolder (Windows separators allowed) and gives its path.
  QString mkdir(const QString& relative) const;
  // Writes raw bytes into a file below the folder.
  bool write(const QString& relative, const QByteArray& bytes) const;

 private:
  QTemporaryDir dir_;
  QString path_;
};

// A folder given as the program names it ("Working\\", "SdbFile") in the
// newest live TempAppDir, native with a trailing '/'; an absolute folder as
// it is. For tables a test opens without a run's session.
QString inApp(const QString& windowsFolder);

// The bytes of a file (native path); empty when it cannot be read.
QByteArray readAll(const QString& path);

// Folder of the build tree (for the built programs in process tests).
QString buildDir();

// The source tree's data/ folder (the published CSV files the build reads).
QString sourceDataDir();
