/*
 * Turns the list of installed files into its text form and back, and tells which installed paths
 * hold the user's own data. Encoding and decoding mirror each other, so a change to the separators
 * needs both. An unopenable file gives the same empty result as malformed text.
 */
#include "setup/Manifest.h"

#include "platform/text/Gbk.h"

#include <QFile>

namespace setup {

QString ManifestEntry::folder() const {
  const int cut = path.lastIndexOf(QLatin1Char('\\'));
  return cut < 0 ? QString() : path.left(cut);
}

QString ManifestEntry::nativePath() const {
  QString p = path;
  p.replace(QLatin1Char('\\'), QLatin1Char('/'));
  return p;
}

QByteArray EncodeManifest(const Manifest& manifest) {
  QByteArray out;
  for (qsizetype i = 0; i < manifest.size(); ++i) {
    const ManifestEntry& e = manifest[i];
    if (i) out += "\r\n";
    out += gbk::encode(e.name + QLatin1Char(' ') + e.type + QLatin1Char(' ') + e.path);
  }
  return out;
}

std::optional<Manifest> DecodeManifest(const QByteArray& bytes) {
  if (!gbk::tryEncode(gbk::decode(bytes))) return std::nullopt;
  Manifest manifest;
  if (bytes.isEmpty()) return manifest;
  for (QString line : gbk::decode(bytes).split(QStringLiteral("\r\n"))) {
    const int first = line.indexOf(QLatin1Char(' '));
    const int second = first < 0 ? -1 : line.indexOf(QLatin1Char(' '), first + 1);
    // An empty name, type or path rejects the whole text. For "FileExe exename ZELK", first is 7
    // and second is 15; a trailing CRLF yields an empty last line and so fails.
    if (first <= 0 || second <= first + 1 || second + 1 >= line.size()) return std::nullopt;
    manifest.append({line.left(first), line.mid(first + 1, second - first - 1), line.mid(second + 1)});
  }
  return manifest;
}

std::optional<Manifest> ReadManifest(const QString& path) {
  QFile f(path);
  if (!f.open(QIODevice::ReadOnly)) return std::nullopt;
  return DecodeManifest(f.readAll());
}

// Expects the manifest form with backslashes and ignores case. A prefix ending in a dot fixes the
// base name and leaves the extension open; qlr has no dot, so sdbfile\qlr2.db matches too.
bool IsUserDataPath(const QString& manifestPath) {
  const QString p = manifestPath.toLower();
  if (p == QLatin1String("options.ini")) return true;
  if (p.startsWith(QLatin1String("cylib\\"))) return true;
  if (p.startsWith(QLatin1String("userfile\\"))) return true;
  if (p.startsWith(QLatin1String("sdbfile\\listcx."))) return true;
  if (p.startsWith(QLatin1String("sdbfile\\oldyy."))) return true;
  if (p.startsWith(QLatin1String("sdbfile\\qlr"))) return true;
  if (p.startsWith(QLatin1String("sdbfile\\foodrank."))) return true;
  if (p.startsWith(QLatin1String("sdbfile\\ryrni."))) return true;
  if (p.startsWith(QLatin1String("sdbfile\\usercyname."))) return true;
  if (p.startsWith(QLatin1String("sdbfile\\foodyycf."))) return true;  // the user's own foods
  return false;
}

}  // namespace setup
