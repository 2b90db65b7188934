/*
 * Settles the letter case of a path first, then starts an executable file as its own process in
 * its own folder, and passes anything else to the desktop as a URL.
 */
#include "platform/os/ShellOpen.h"

#include "platform/os/WinPath.h"

#include <QDesktopServices>
#include <QFileInfo>
#include <QProcess>
#include <QUrl>

namespace winpath {

bool ShellOpen(const QString& fileOrLink, const QString& parameters) {
  if (fileOrLink.isEmpty()) return false;
  const QFileInfo info(winpath::findCaseInsensitive(fileOrLink));
  // Folders usually carry the execute permission too; isFile() sends them on to openUrl.
  if (info.isFile() && info.isExecutable())
    return QProcess::startDetached(info.absoluteFilePath(), QProcess::splitCommand(parameters),
                                   info.absolutePath());
  const QUrl url = info.exists() ? QUrl::fromLocalFile(info.absoluteFilePath())
                                 : QUrl::fromUserInput(fileOrLink);
  return url.isValid() && QDesktopServices::openUrl(url);
}

}  // namespace winpath
