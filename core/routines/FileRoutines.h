#pragma once
// Files and folders of the application folder and the shell's open
// operation. Subfolders are Windows-style relative paths ("Temp_\") under
// the application folder given; none of these raises an error to its caller.
#include "core/routines/Outcome.h"

#include <QString>

namespace zelk {

// Creates application folder + subfolder when missing; the failure says
// "程序运行异常，重新运行软件或可恢复正常。Error: C0024".
Outcome EnsureAppFolder(const QString& appFolder, const QString& subfolder);

// Deletes every file of the subfolder (not its subfolders) and then the
// folder itself, which stays when it still holds a subfolder. No message.
void DeleteFolder(const QString& appFolder, const QString& subfolder);

// Deletes every "*.txt" file of the subfolder, or every "*.ini" file when
// kind is "ini"; each file that will not go has its notice and the loop goes
// on.
Outcome DeleteFolderFiles(const QString& appFolder, const QString& subfolder, const QString& kind);

// Copies the whole source into the target (created or replaced through a
// temporary file). False when the source cannot be read or the target
// cannot be written.
bool CopyFileByStream(const QString& source, const QString& target);

// Linux files have no hidden attribute, and renaming them to dot-names would
// break every reader of their names, so this only confirms the file exists.
bool SetHiddenAttribute(const QString& file);

}  // namespace zelk
