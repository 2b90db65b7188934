#pragma once
// The installation manifest (Setup.log): one line per installed file,
// "<resource name> <resource type> <relative path>", GBK, CRLF between
// lines and none after the last. The path is everything after the second
// blank, with backslashes between folders, and may hold blanks.
#include <QByteArray>
#include <QList>
#include <QString>
#include <optional>

namespace setup {

struct ManifestEntry {
  QString name;
  QString type;
  QString path;

  // The path's folder part ("" for a file of the install folder itself).
  QString folder() const;
  // The path with the platform's separators, for joining to a folder.
  QString nativePath() const;
  bool operator==(const ManifestEntry&) const = default;
};

using Manifest = QList<ManifestEntry>;

QByteArray EncodeManifest(const Manifest& manifest);
// Nothing when a line has fewer than three parts or the text is not GBK.
std::optional<Manifest> DecodeManifest(const QByteArray& bytes);
std::optional<Manifest> ReadManifest(const QString& path);

// Files the user changes while working with the program: the dish library,
// the quick lists, the recent foods, the query and oldest-day lists, the
// person table, the user's dish names, the food library with the user's own
// foods, Options.ini and everything under UserFile\. A reinstall or an
// upgrade leaves each one that is already there in place (the program
// converts older layouts at start), and the uninstaller leaves them unless
// asked.
bool IsUserDataPath(const QString& manifestPath);

}  // namespace setup
