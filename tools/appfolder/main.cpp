// Build step: packs the built-in tables into the carried and the installed
// archives, and lays out the application folder beside the program.
//   zelk_appfolder <builtin dir> <archives dir> <application folder>
#include "core/appfolder/AppFolder.h"

#include <QCoreApplication>
#include <cstdio>

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  const QStringList args = app.arguments();
  if (args.size() != 4) {
    std::fprintf(stderr, "usage: zelk_appfolder <builtin dir> <archives dir> <application folder>\n");
    return 2;
  }
  QString error;
  if (!zelk::PackBuiltInArchives(args[1], args[2], &error) ||
      !zelk::LayOutAppFolder(args[1], args[2], args[3], &error)) {
    std::fprintf(stderr, "zelk_appfolder: %s\n", qPrintable(error));
    return 1;
  }
  return 0;
}
