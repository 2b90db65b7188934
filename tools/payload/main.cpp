// Build step: packs the laid-out application folder and the installer's
// texts into the installer's payload archive, with its manifest.
//   zelk_payload <application folder> <texts folder> <output folder>
#include "setup/Payload.h"

#include <QCoreApplication>
#include <cstdio>

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  const QStringList args = app.arguments();
  if (args.size() != 4) {
    std::fprintf(stderr, "usage: zelk_payload <application folder> <texts folder> <output folder>\n");
    return 2;
  }
  QString error;
  if (!setup::BuildPayload(args[1], args[2], args[3], &error)) {
    std::fprintf(stderr, "zelk_payload: %s\n", qPrintable(error));
    return 1;
  }
  return 0;
}
