#pragma once
// Lays out a complete application folder from the built-in tables, the way
// an installation has it: Options.ini, SdbFile\ with its tables, lists and
// the base-data archive, CYLib\ with the empty dish library and its category
// files, UserFile\. Used by the build and by the installer.
#include <QString>
#include <QStringList>
#include <functional>

namespace zelk {

struct AppContext;

// File names of the packed archives.
inline const QString kCarriedArchiveFile = QStringLiteral("NewDateComp");
inline const QString kDataArchiveFile = QStringLiteral("DiVedozodera.des");

// Packs the built-in tables of builtinDir into outDir: the carried food data
// archive and the base-data archive.
bool PackBuiltInArchives(const QString& builtinDir, const QString& outDir, QString* error);

// Writes every file of the application folder that is missing (existing
// files keep the user's changes), and always the base-data archive from
// archivesDir.
bool LayOutAppFolder(const QString& builtinDir, const QString& archivesDir, const QString& appDir,
                     QString* error);

// Checks every table of SdbFile\ and CYLib\ that exists in the context's
// application folder. A damaged one is kept as <name>.bad and written
// again: a built-in table from the carried data (carriedFolder gives the
// folder the carried archive was restored into; asked once, and only when
// a built-in table is damaged), a table the user fills empty.
struct AppTableCheck {
  QStringList damaged;     // "SdbFile\FoodYYcf.dat", ...
  QStringList unrepaired;  // the damaged ones that could not be written again
};
AppTableCheck CheckAppTables(const AppContext& ctx, const std::function<QString()>& carriedFolder);

}  // namespace zelk
