/*
 * Moves the settings of one update server between an UpdateServer and its section of the options
 * file. The texts pass through two helpers that encipher and decipher under a key built from the
 * value's name, so reader and writer must spell each name alike or a stored text no longer
 * deciphers. Port and FTPS stay plain. Both functions take the ini cache and path from the context
 * and keep nothing between calls.
 */
#include "core/update/UpdateServers.h"

#include "core/ciphers/StringCiphers.h"
#include "core/context/AppContext.h"
#include "core/settings/Settings.h"
#include "platform/ini/IniFile.h"

namespace zelk::update {

namespace {

QString section(int n) { return QStringLiteral("UpdateServer") + QString::number(n); }

// One key per value, so equal texts do not show as equal digits.
QString keyOf(const char* value) { return QStringLiteral("zelkor-update-") + QLatin1String(value); }

QString readEnciphered(ini::IniCache& cache, const QString& options, int n, const char* key) {
  const QString hex = cache.readString(options, section(n), QLatin1String(key), QString());
  return hex.isEmpty() ? QString() : DecodeHexText(hex, keyOf(key));
}

bool writeEnciphered(ini::IniCache& cache, const QString& options, int n, const char* key,
                     const QString& plain) {
  return cache.writeString(options, section(n), QLatin1String(key),
                           plain.isEmpty() ? QString() : EncodeHexText(plain, keyOf(key)));
}

}  // namespace

std::optional<UpdateServer> ReadUpdateServer(const AppContext& ctx, int n) {
  if (n < 1 || n > 3) return std::nullopt;
  ini::IniCache& cache = ctx.ini;
  const QString options = OptionsIniPath(ctx);
  UpdateServer s;
  s.server.host = readEnciphered(cache, options, n, "Host").trimmed();
  // Host decides whether the section counts as a server, so nothing else is read without it.
  if (s.server.host.isEmpty()) return std::nullopt;
  s.server.user = readEnciphered(cache, options, n, "User");
  s.server.password = readEnciphered(cache, options, n, "Password");
  s.server.caFile = readEnciphered(cache, options, n, "CaFile");
  s.folder = readEnciphered(cache, options, n, "Folder");
  bool ok = false;
  const int port =
      cache.readString(options, section(n), QStringLiteral("Port"), QStringLiteral("21"))
          .toInt(&ok);
  // Text that is no number, 0, negatives and values from 65536 up fall back to 21: "70000" gives
  // 21, "990" stays 990.
  s.server.port = ok && port > 0 && port < 65536 ? port : 21;
  s.server.tls = cache.readString(options, section(n), QStringLiteral("FTPS"), QStringLiteral("0"))
                     .trimmed() == QStringLiteral("1");
  return s;
}

bool WriteUpdateServer(const AppContext& ctx, int n, const UpdateServer& s) {
  if (n < 1 || n > 3) return false;
  ini::IniCache& cache = ctx.ini;
  const QString options = OptionsIniPath(ctx);
  bool ok = writeEnciphered(cache, options, n, "Host", s.server.host);
  // The write stands left of && here and below, so one failed value does not keep the later ones
  // from being written; the result is true when all succeeded.
  ok = writeEnciphered(cache, options, n, "User", s.server.user) && ok;
  ok = writeEnciphered(cache, options, n, "Password", s.server.password) && ok;
  ok = writeEnciphered(cache, options, n, "CaFile", s.server.caFile) && ok;
  ok = writeEnciphered(cache, options, n, "Folder", s.folder) && ok;
  ok = cache.writeString(options, section(n), QStringLiteral("Port"),
                         QString::number(s.server.port)) &&
       ok;
  ok = cache.writeString(options, section(n), QStringLiteral("FTPS"),
                         s.server.tls ? QStringLiteral("1") : QStringLiteral("0")) &&
       ok;
  return ok;
}

}  // namespace zelk::update
