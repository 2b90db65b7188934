#pragma once
// The version texts of the update check: the program's own version code,
// compiled in from the project version, and the code a server announces in
// the name of its update text file.
#include <QChar>
#include <QString>
#include <QStringList>
#include <optional>

namespace zelk::update {

// The version the program was built as ("3.0.0.1"), never empty.
QString OwnDottedVersion();
// Its code: the four parts, two digits each, as a number (2.7.3.12 gives
// 2070312).
qint64 OwnVersionCode();
// The code of a dotted version; nothing when it is not one.
std::optional<qint64> VersionCodeOf(const QString& dotted);

// The text between the first and the second delimiter; empty when either
// is missing.
QString TextBetweenDelimiters(QChar delimiter, const QString& text);

// The file-name field of one line of a detailed folder listing (Unix "ls
// -l" style or the DOS style of Windows servers); a line of neither style
// is taken as a bare name. Empty for folders and lines whose name cannot be
// found, so an owner, group or date field never counts as a name.
QString ListingFileName(const QString& line);

// The announced code: of every listed name containing ".txt" (exact case)
// the text between its first two "_", the last such name deciding. Nothing
// when no name contains ".txt" or the last one's code is not a number.
std::optional<qint64> ListedUpdateVersion(const QStringList& lines);

// True when the listed code is higher than the own one.
inline bool IsNewer(qint64 own, qint64 listed) { return own < listed; }

}  // namespace zelk::update
