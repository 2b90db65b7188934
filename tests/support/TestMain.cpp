// Test entry point: a QApplication on the offscreen platform, so window
// tests can create widgets; no test shows a real modal dialog. Every test
// process keeps its registry and desktop files in a folder of its own:
// tests run in parallel and must neither see each other's recent files nor
// touch the user's.
#include <QApplication>
#include <QTemporaryDir>
#include <gtest/gtest.h>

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
  return RUN_ALL_TESTS();
}
