#include "core/menus/DayFolder.h"

#include "core/context/AppContext.h"
#include "platform/os/WinPath.h"

#include <QDir>
#include <QFileInfo>

namespace zelk::menus {

Result<QString> CurrentDayFolder(const AppContext& ctx) {
  const int tab = ctx.currentTab;
  if (tab < 0 || tab >= int(ctx.dayFilePaths.size())) return QString();
  const QString stored = ctx.dayFilePaths[size_t(tab)].trimmed();
  if (stored.isEmpty()) return QString();
  // Stored paths may come from a Windows file: its separators are ours too.
  const QString path = stored.contains(QLatin1Char('\\')) ? winpath::toNative(stored) : stored;
  const QFileInfo file(path);
  // A relative name has no folder of its own to show.
  const QFileInfo folder(file.isAbsolute() ? file.absolutePath() : QString());
  if (folder.filePath().isEmpty() || !folder.isDir())
    return Outcome::warning(QStringLiteral("路径错误！"));
  return QDir::cleanPath(folder.absoluteFilePath());
}

}  // namespace zelk::menus
