#pragma once
// Tells the Linux desktop that a file extension belongs to the program: a
// shared-mime-info type for the extension and a desktop entry that opens such
// a file with the program. Both go under the user's data folder
// ($XDG_DATA_HOME, else ~/.local/share); the desktop's caches are refreshed
// by their tools, when installed, in processes of their own that the call
// does not wait for.
#include <QString>

namespace reg {

// "application/x-zelkor-zlk" for ".Zlk".
QString mimeTypeForExtension(const QString& extension);

// Writes mime/packages/zelkor-<ext>.xml and applications/zelkor.desktop
// (adding the type to the entry's MimeType list; the entry only opens files
// and is kept out of the menus). False when a file could
// not be written; refreshing the caches never fails or delays the call.
bool registerDesktopFileType(const QString& extension, const QString& description,
                             const QString& programPath);

// Refreshes the desktop's compiled type and entry caches under the user's
// data folder (after files there were removed), where the tools are
// installed; the call does not wait for them.
void refreshDesktopDatabases();

// The Exec line's program part: quoted and escaped as desktop entries need.
QString desktopExecQuote(const QString& programPath);

}  // namespace reg
