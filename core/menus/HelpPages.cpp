/*
 * Joins a page name to the help folder and gives the path only if the file is there.
 */
#include "core/menus/HelpPages.h"

#include "core/basedata/Folders.h"
#include "platform/os/WinPath.h"

#include <QFileInfo>

namespace zelk::menus {

Result<QString> HelpPagePath(const QString& appFolder, const QString& page) {
  const QString folder = winpath::resolveIn(appFolder, folders::kHelp);
  const QFileInfo file(winpath::resolveIn(appFolder, folders::kHelp + page));
  // An empty name would lead to the folder itself.
  if (page.isEmpty() || !QFileInfo(folder).isDir() || !file.isFile())
    return Outcome::error(kHelpBroken);
  return file.absoluteFilePath();
}

}  // namespace zelk::menus
