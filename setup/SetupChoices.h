#pragma once
// The wizard's decisions without its widgets: the installed-version check,
// the install folder that follows a folder choice or a volume, and the rows
// of the volume grid ("drives" are the mounted volumes).
#include "setup/Installer.h"
#include "setup/SetupIni.h"

#include <QList>
#include <QString>

namespace setup {

enum class InstalledState {
  None,       // not installed, or its program file is gone
  Same,       // the same serial: ask before installing again
  Higher,     // a newer version is installed: ask before going back
  Lower,      // an older version: upgrade without a question
  Unknown,    // an installed serial that is no number: ask as for Same
};

InstalledState CheckInstalled(const SetupIni& ini);
// The folder of the installation the records name, with a trailing '/'
// ("" when none is installed).
QString InstalledFolder(const SetupIni& ini);

// The questions of the check (caption for Same/Unknown).
QString ReinstallQuestion(const QString& caption);
inline const QString kOlderVersionQuestion =
    QStringLiteral("您正在安装的是一个旧版本，要继续安装吗？\r\r    按 [Yes] 按钮继续安装；按 [No] 结束\r");
inline const QString kDesktopRefused = QStringLiteral(
    "Zelkor不支持这种桌面安装方式！\r建议安装到您的主文件夹，或其它磁盘中的文件夹。");
inline const QString kExitQuestion = QStringLiteral("确定要退出安装程序吗?");
inline const QString kCancelQuestion = QStringLiteral("安装程序进行中,确定要退出安装吗?");

struct Volume {
  QString root;  // mount point with a trailing '/'
  qint64 total = 0;
  qint64 free = -1;  // unknown: -1
};

// The mounted volumes a program can be installed on.
QList<Volume> MountedVolumes();
// The volume holding the path (the longest matching mount point), or -1.
int VolumeOf(const QList<Volume>& volumes, const QString& path);

// Bytes as GB: one decimal from 10 GB, else two, then " GB"; empty for 0.
QString FormatGb(qint64 bytes);
QString FormatGbValue(double gb);

struct VolumeRow {
  QString cells[5];
  bool selected = false;
};
QList<VolumeRow> VolumeRows(const QList<Volume>& volumes, const QString& installDir, const QString& sizeMb);

// The room the installation needs on the install folder's volume (RJSize,
// in MB) is there, or the volume's free space is unknown.
bool HasRoomFor(const QList<Volume>& volumes, const QString& installDir, const QString& sizeMb);
// The folder page's refusal of a volume without room.
QString NoRoomOnVolumeMessage(const QString& root, const QString& sizeMb);
// "" while the volume of the scratch folder has room for the bytes; else the
// message that says it has not. With failed (a write there failed
// anyway), the message of a scratch folder that cannot be written.
QString ScratchRoomMessage(const QString& folder, qint64 bytes, bool failed = false);

// The default install folder, with a trailing '/'.
QString DefaultInstallDir(const SetupIni& ini);

// The install folder after the user chose a folder: on the desktop it is
// refused (refused set) and the default is used; otherwise the folder name goes
// below the chosen folder (a volume root included).
QString FolderAfterChoice(const QString& chosen, const SetupIni& ini, const DesktopFolders& desktop,
                          bool* refused);

// The install folder after a double click on a volume: the user's home
// folder when the volume holds it, else the volume's root.
QString FolderOnVolume(const Volume& volume, const SetupIni& ini);

}  // namespace setup
