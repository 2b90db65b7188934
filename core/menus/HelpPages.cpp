#include "core/menus/HelpPages.h"

#include "core/basedata/Folders.h"
#include "platform/os/WinPath.h"

#include <QFileInfo>

namespace zelk::menus {

Result<QString> HelpPagePath(const QString& page) {
  const QString folder = winpath::resolve(folders::kHelp);
  const QFileInfo file(winpath::resolve(folders::kHelp + page));
  if (page.isEmpty() || !QFileInfo(folder).isDir() || !file.isFile())
    return Outcome::error(kHelpBroken);
  return file.absoluteFilePath();
}

}  // namespace zelk::menus
