#pragma once
// A native folder with a trailing '/' (as given when it has one), for the
// paths the application folder's layout, the installer and the uninstaller
// join.
#include <QString>

namespace winpath {

inline QString slash(const QString& dir) {
  return dir.endsWith(QLatin1Char('/')) ? dir : dir + QLatin1Char('/');
}

}  // namespace winpath
