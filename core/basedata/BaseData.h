#pragma once
// The data the program carries and restores at start: the food composition
// archive inside the program (a Qt resource), the installed base-data
// archive, and the reference-intake table positioned on a person's row.
#include "core/archive/Archive.h"
#include "core/basedata/CarriedImage.h"
#include "core/routines/Prompter.h"

#include <QString>

namespace db {
class Table;
}

namespace zelk {

// Resource name and type of the carried food data archive.
inline const QString kBuiltInResourceName = QStringLiteral("NewDateComp");
inline const QString kBuiltInResourceType = QStringLiteral("file1");
// Qt resource path of a carried resource.
QString ResourcePath(const QString& name, const QString& type);

// Saves the carried archive as Temp_\ + archiveFileName of the application
// folder given and restores it into that Temp_\ through the archive
// component given. True when the data are in
// place; with skip set nothing is done. Once `kept` holds what a restore
// wrote, a component with no handler and the default restore settings gets
// the same files written again without the archive.
bool ExtractBuiltInData(const QString& appFolder, KeptCarriedImage& kept, Archive& archive,
                        const QString& resourceName, const QString& resourceType,
                        const QString& archiveFileName, bool skip);

// Restores the carried archive (the working food table and the built-in
// tables of an installation) into a folder (native path).
bool ExtractCarriedData(Archive& archive, const QString& folder);

// Restores an archive into the application folder + subfolder. False on
// failure; the archive component has reported the error.
bool RestoreArchive(const QString& appFolder, Archive& archive, const QString& archivePath,
                    const QString& subfolder);

// Opens the reference-intake table in the application folder's Temp_\ on
// the row that serves the person. A missing file shows "文件 002_ 丢失"
// and leaves the table closed.
bool OpenDriTableForPerson(const QString& appFolder, Prompter& prompter, db::Table& rni,
                           const QString& pregnantMark, const QString& lactatingMark,
                           const QString& pregnancyStage, double age);

}  // namespace zelk
