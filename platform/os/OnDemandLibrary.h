#pragma once
// Loads a shared library when it is first needed rather than at start: by
// its name and major version (libname.so.N), or, failing that, by its bare
// name. False when neither loads.
#include <QLibrary>
#include <QString>

namespace os {

inline bool LoadOnDemand(QLibrary& library, const QString& name, int majorVersion) {
  library.setFileNameAndVersion(name, majorVersion);
  if (library.load()) return true;
  library.setFileName(name);
  return library.load();
}

}  // namespace os
