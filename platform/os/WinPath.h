#pragma once
// The program names its own files as Windows paths relative to the
// application folder ("Working\\Zelk0_s.dat", "SdbFile\\rynt18.dat") and
// matches them regardless of letter case. These helpers map such names onto
// the native file system.
#include <QString>

namespace winpath {

// The folder of the running program in native form with a trailing '/'
// (empty before the application object exists). A run keeps its own
// application folder; this is where the program's start finds it.
QString programDir();

// Turns backslashes into '/' and drops a leading drive ("C:").
QString toNative(const QString& windowsPath);

// The native path of an existing file or folder whose components match the
// given path regardless of ASCII and Unicode case. Components that do not
// exist are kept as given, so the result can be used to create them.
QString findCaseInsensitive(const QString& nativePath);

// A relative Windows path below a base folder (native, with or without
// '/'), resolved case-insensitively.
QString resolveIn(const QString& baseFolder, const QString& relativeWindowsPath);

// Last component of a Windows or native path ("C:\\a\\b.dat" gives "b.dat").
QString fileName(const QString& anyPath);

}  // namespace winpath
