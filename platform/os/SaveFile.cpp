/*
 * Each failed step returns before commit(), the one call that puts the new bytes under the
 * target's name.
 */
#include "platform/os/SaveFile.h"

#include <QSaveFile>

namespace os {

bool saveFile(const QString& nativePath, const QByteArray& bytes) {
  QSaveFile f(nativePath);
  if (!f.open(QIODevice::WriteOnly)) return false;
  if (f.write(bytes) != bytes.size()) {
    f.cancelWriting();
    return false;
  }
  return f.commit();
}

}  // namespace os
