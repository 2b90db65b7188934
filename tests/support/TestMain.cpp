// Test entry point: a QApplication on the offscreen platform, so window
// tests can create widgets; no test shows a real modal dialog. Every test
// process keeps its registry and desktop files in a folder of its own:
// tests run in parallel and must neither see each other's recent files nor
// touch the user's. A test works in a temporary application folder of its
// own: one that leaves the program's files in the test program's folder
// (a context or table that was given no folder) fails.
#include <QApplication>
#include <QDir>
#include <QTemporaryDir>
#include <cstdio>
#include <gtest/gtest.h>

namespace {

// The entries of an application folder found in the test program's folder.
QStringList appFolderEntries() {
  QStringList found;
  const QDir here(QCoreApplication::applicationDirPath());
  for (const char* name : {"Options.ini", "Working", "Temp_", "SdbFile", "CYLib", "UserFile", "Help"})
    if (here.exists(QString::fromLatin1(name))) found << QString::fromLatin1(name);
  return found;
}

}  // namespace

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? QByteArray("offscreen")
                                                                  : qgetenv("QT_QPA_PLATFORM"));
  QTemporaryDir home;
  if (home.isValid()) {
    qputenv("ZELK_REGISTRY", QFile::encodeName(home.filePath(QStringLiteral("registry.ini"))));
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(home.filePath(QStringLiteral("config"))));
    qputenv("XDG_DATA_HOME", QFile::encodeName(home.filePath(QStringLiteral("data"))));
  }
  QApplication app(argc, argv);
  ::testing::InitGoogleTest(&argc, argv);
  const QStringList before = appFolderEntries();
  const int failed = RUN_ALL_TESTS();
  QStringList left;
  for (const QString& entry : appFolderEntries())
    if (!before.contains(entry)) left << entry;
  if (left.isEmpty()) return failed;
  std::fprintf(stderr, "written into the test program's folder instead of a test folder: %s\n",
               qPrintable(left.join(QStringLiteral(", "))));
  return 1;
}
