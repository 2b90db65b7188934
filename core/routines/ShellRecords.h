#pragma once
// The program's records in the per-user registry store: the day-file
// association and the recent-file lists.
#include <QString>
#include <QStringList>

namespace zelk {

// Extension key → type key; type key → description, DefaultIcon, the Open
// verb and its command (program path + " %1"); then the desktop's own
// registration of the type (a MIME type and a desktop entry). False when a
// record could not be written.
bool RegisterFileAssociation(const QString& extension, const QString& typeKey,
                             const QString& description, int iconIndex,
                             const QString& programPath);

// Key of the recent-file list: OpenFileList2 in label mode, else OpenFileList1.
QString RecentFilesKey(bool labelMode);

// Puts the file just opened or saved in front of the recent-file list (at
// most 20 entries, each once), written as NamePath01, NamePath02 …; an entry
// whose file no longer exists leaves its number unused and is dropped at the
// next update.
void UpdateRecentFiles(bool labelMode, const QString& fullPath);

// The list as stored, in value order (what a recent-files menu shows).
QStringList ReadRecentFiles(bool labelMode);

}  // namespace zelk
