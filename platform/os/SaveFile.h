#pragma once
// Whole files are written to a temporary file beside the target and renamed
// over it, so a failed or cut-short write never leaves half a file behind.
#include <QByteArray>
#include <QString>

namespace os {

// Replaces (or creates) the file at the native path with the bytes; false
// when it cannot be written, and the old file then stays as it was.
bool saveFile(const QString& nativePath, const QByteArray& bytes);

}  // namespace os
