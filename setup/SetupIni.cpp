/*
 * Reads Setup.ini into a plain struct of strings and gives its serial and home-relative paths a
 * usable form. read() judges nothing: it asks for every key with an empty default and leaves the
 * meaning of an empty value to its callers. SerialNumber() decides what counts as a number, and
 * DottedVersion() builds on it.
 */
#include "setup/SetupIni.h"

#include "platform/ini/IniFile.h"

#include <QDir>

namespace setup {

SetupIni SetupIni::read(const QString& path) {
  // The file is read once, whole: a cache for this read alone.
  ini::IniCache cache;
  auto get = [&cache, &path](const char* section, const char* key) {
    return cache.readString(path, QLatin1String(section), QLatin1String(key), QString());
  };
  SetupIni s;
  s.caption = get("Form", "Caption");
  s.serial = get("Form", "Serial");
  s.version = get("Form", "Version");
  s.agreementTitle = get("Form", "SQXY");
  s.desktopLink = get("Form", "desKtopLink");
  s.dirName = get("SetupDir", "DirName");
  s.setupPath = get("SetupDir", "SetupPath");
  s.programFile = get("Run", "FileName");
  s.sizeMb = get("Run", "RJSize");
  s.publisher = get("Uninstall", "Publisher");
  s.webAddress = get("Uninstall", "URLInfoAbout");
  return s;
}

std::optional<QString> DottedVersion(const QString& serial) {
  // SerialNumber() trims first and would accept " 2070312", which also has eight characters; the
  // comparison with trimmed() keeps such a padded serial out.
  if (serial.size() != 8 || serial.trimmed() != serial || !SerialNumber(serial)) return std::nullopt;
  QStringList parts;
  for (int i = 0; i < 8; i += 2) parts << QString::number(serial.mid(i, 2).toInt());
  return parts.join(QLatin1Char('.'));
}

std::optional<qint64> SerialNumber(const QString& serial) {
  const QString s = serial.trimmed();
  // Eighteen digits always fit in a qint64, whose largest value has nineteen, so the conversion
  // cannot overflow.
  if (s.isEmpty() || s.size() > 18) return std::nullopt;
  for (const QChar c : s)
    if (c < QLatin1Char('0') || c > QLatin1Char('9')) return std::nullopt;
  return s.toLongLong();
}

QString ExpandHome(const QString& path) {
  if (path == QLatin1String("~")) return QDir::homePath();
  // mid(1) drops the tilde and keeps the slash. "~name/x" does not match and stays as it is.
  if (path.startsWith(QLatin1String("~/"))) return QDir::homePath() + path.mid(1);
  return path;
}

}  // namespace setup
