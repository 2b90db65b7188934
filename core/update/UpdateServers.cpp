#include "core/update/UpdateServers.h"

#include "core/ciphers/StringCiphers.h"
#include "core/settings/Settings.h"
#include "platform/ini/IniFile.h"

namespace zelk::update {

namespace {

QString section(int n) { return QStringLiteral("UpdateServer") + QString::number(n); }

// One key per value, so equal texts do not show as equal digits.
QString keyOf(const char* value) { return QStringLiteral("zelkor-update-") + QLatin1String(value); }

QString readEnciphered(const QString& ini, int n, const char* key) {
  const QString hex = ini::readString(ini, section(n), QLatin1String(key), QString());
  return hex.isEmpty() ? QString() : DecodeHexText(hex, keyOf(key));
}

bool writeEnciphered(const QString& ini, int n, const char* key, const QString& plain) {
  return ini::writeString(ini, section(n), QLatin1String(key),
                          plain.isEmpty() ? QString() : EncodeHexText(plain, keyOf(key)));
}

}  // namespace

std::optional<UpdateServer> ReadUpdateServer(int n) {
  if (n < 1 || n > 3) return std::nullopt;
  const QString ini = OptionsIniPath();
  UpdateServer s;
  s.server.host = readEnciphered(ini, n, "Host").trimmed();
  if (s.server.host.isEmpty()) return std::nullopt;
  s.server.user = readEnciphered(ini, n, "User");
  s.server.password = readEnciphered(ini, n, "Password");
  s.server.caFile = readEnciphered(ini, n, "CaFile");
  s.folder = readEnciphered(ini, n, "Folder");
  bool ok = false;
  const int port = ini::readString(ini, section(n), QStringLiteral("Port"), QStringLiteral("21")).toInt(&ok);
  s.server.port = ok && port > 0 && port < 65536 ? port : 21;
  s.server.tls = ini::readString(ini, section(n), QStringLiteral("FTPS"), QStringLiteral("0")).trimmed() ==
                 QStringLiteral("1");
  return s;
}

bool WriteUpdateServer(int n, const UpdateServer& s) {
  if (n < 1 || n > 3) return false;
  const QString ini = OptionsIniPath();
  bool ok = writeEnciphered(ini, n, "Host", s.server.host);
  ok = writeEnciphered(ini, n, "User", s.server.user) && ok;
  ok = writeEnciphered(ini, n, "Password", s.server.password) && ok;
  ok = writeEnciphered(ini, n, "CaFile", s.server.caFile) && ok;
  ok = writeEnciphered(ini, n, "Folder", s.folder) && ok;
  ok = ini::writeString(ini, section(n), QStringLiteral("Port"), QString::number(s.server.port)) && ok;
  ok = ini::writeString(ini, section(n), QStringLiteral("FTPS"), s.server.tls ? QStringLiteral("1") : QStringLiteral("0")) && ok;
  return ok;
}

}  // namespace zelk::update
