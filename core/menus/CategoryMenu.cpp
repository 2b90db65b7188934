/*
 * Reads the captions from the first of two folders whose category file can be read, and drops the
 * empty ones.
 */
#include "core/menus/CategoryMenu.h"

#include "core/basedata/Folders.h"
#include "core/dishes/CategoryFile.h"
#include "core/dishes/DishLibraryFiles.h"
#include "platform/os/WinPath.h"

namespace zelk::menus {

Result<QStringList> CategoryMenuCaptions(const QString& appFolder) {
  const QString file = QStringLiteral("CyButton.lbs");
  for (const QString& folder : {folders::kWorking, dishlib::kCYLib}) {
    const std::optional<std::array<QString, 16>> captions =
        ReadCategoryCaptions(winpath::resolveIn(appFolder, folder + file));
    if (!captions) continue;
    QStringList shown;
    for (const QString& caption : *captions)
      if (!caption.isEmpty()) shown << caption;
    // The first file read settles it, even with no caption at all. With only sections 1 and 3
    // filled, their list places are 0 and 1.
    return shown;
  }
  return Outcome::warning(QStringLiteral("CyButton.lbs 文件丢失.[Error 006]"));
}

}  // namespace zelk::menus
