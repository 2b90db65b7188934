#pragma once
// The folders of the application folder, as the program names them: relative
// to the application folder, with the Windows separator at the end
// (winpath::resolve turns them into paths of this system). Stored names: the
// day files, the archives and the INI files refer to them byte for byte.
#include <QString>

namespace zelk::folders {

// The open days: Zelk0..Zelk7 and WZelk0..WZelk6 tables and INI files.
inline const QString kWorking = QStringLiteral("Working\\");
// Scratch tables of a run: the working food table, the unpacked DRI table.
inline const QString kTemp = QStringLiteral("Temp_\\");
// The installed base data: food, person and growth tables, quick lists.
inline const QString kSdbFile = QStringLiteral("SdbFile\\");
// The user's saved day files and the default backup folder.
inline const QString kUserFile = QStringLiteral("UserFile\\");
// The program's help pages (HTML).
inline const QString kHelp = QStringLiteral("Help\\");

}  // namespace zelk::folders
