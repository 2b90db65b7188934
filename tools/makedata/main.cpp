// Build step: turns data/*.csv into the built-in tables.
//   zelk_makedata <data folder> <output folder>
// The tables are written into a fresh side folder and moved into place only
// when all of them were written, so a failed run leaves no half-made table.
#include "core/builtin/BuiltInData.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <cstdio>

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  const QStringList args = app.arguments();
  if (args.size() != 3) {
    std::fprintf(stderr, "usage: zelk_makedata <data folder> <output folder>\n");
    return 2;
  }
  const QString out = QDir(args[2]).absolutePath();
  const QString side = out + QStringLiteral(".part");
  QDir(side).removeRecursively();

  QString error;
  if (!builtin::writeAll(builtin::Sources{args[1]}, side, &error)) {
    std::fprintf(stderr, "zelk_makedata: %s\n", qPrintable(error));
    QDir(side).removeRecursively();
    return 1;
  }
  QDir().mkpath(out);
  for (const QString& name : QDir(side).entryList(QDir::Files)) {
    const QString target = QDir(out).filePath(name);
    QFile::remove(target);
    if (!QFile::rename(QDir(side).filePath(name), target)) {
      std::fprintf(stderr, "zelk_makedata: cannot move %s into %s\n", qPrintable(name), qPrintable(out));
      return 1;
    }
  }
  QDir(side).removeRecursively();
  return 0;
}
