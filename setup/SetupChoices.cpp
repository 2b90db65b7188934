/*
 * Works out the wizard's choices from the registry records, the Setup.ini values and the mounted
 * volumes, and builds the messages that callers show. Folders are compared and handed out with a
 * trailing slash, so that prefix tests stop at folder boundaries. VolumeOf() is the common core:
 * the grid rows, the room check and the folder for a chosen volume all rest on its search for the
 * longest matching mount point. Nothing here writes to the disk or the registry.
 */
#include "setup/SetupChoices.h"

#include "platform/os/Slash.h"
#include "platform/registry/Registry.h"

#include <QDir>
#include <QFileInfo>
#include <QSet>
#include <QStorageInfo>

namespace setup {
namespace {

using winpath::slash;

// Because both sides end in '/', "/data2/x/" is not below "/data/", while a folder does count as
// below itself. cleanPath() works on the text, so symbolic links are not followed.
bool isBelow(const QString& path, const QString& root) {
  const QString p = slash(QDir::cleanPath(path));
  return p.startsWith(slash(QDir::cleanPath(root)));
}

}  // namespace

QString InstalledFolder(const SetupIni& ini) {
  const auto path = reg::readValue(reg::Root::CurrentUser, kPathKey, QStringLiteral("Path"));
  // The record alone is not enough: when the program file is missing from the disk, the
  // installation counts as gone, as it does in CheckInstalled().
  if (!path || path->isEmpty() || !QFileInfo(slash(*path) + ini.programFile).isFile()) return QString();
  return slash(QDir::cleanPath(*path));
}

InstalledState CheckInstalled(const SetupIni& ini) {
  using reg::Root;
  const auto serial = reg::readValue(Root::CurrentUser, kSerialKey, QStringLiteral("Serial"));
  const auto path = reg::readValue(Root::CurrentUser, kPathKey, QStringLiteral("Path"));
  if (!serial || !path || !QFileInfo(slash(*path) + ini.programFile).isFile()) return InstalledState::None;
  const auto installed = SerialNumber(*serial);
  const auto ours = SerialNumber(ini.serial);
  // A serial that is no number on either side leaves no order to judge by. Otherwise the values
  // are compared as numbers, so 02070312 is lower than 02080000.
  if (!installed || !ours) return InstalledState::Unknown;
  if (*installed == *ours) return InstalledState::Same;
  return *installed > *ours ? InstalledState::Higher : InstalledState::Lower;
}

QString ReinstallQuestion(const QString& caption) {
  return caption + QStringLiteral("已经安装，要再次安装吗？") + QStringLiteral("\r\r") +
         QStringLiteral("若选择再次安装，请注意备份原软件中的数据资料，以免丢失宝贵数据。") + QStringLiteral("\r") +
         QStringLiteral("备份方法：退出本安装程序，运行Zelkor，点击窗口顶行“文件”菜") + QStringLiteral("\r") +
         QStringLiteral("单，选择“另存为”保存数据到U盘，或其它熟悉的文件夹中。") + QStringLiteral("\r\r") +
         QStringLiteral("    按 [Yes] 按钮再次安装；按 [No] 结束") + QStringLiteral("\r");
}

QList<Volume> MountedVolumes() {
  // File system types that are never offered as a place to install. tmpfs is not among them, so
  // such a mount is listed when it passes the other tests.
  static const QSet<QByteArray> pseudo = {"proc",   "sysfs",  "devpts", "devtmpfs", "cgroup", "cgroup2",
                                          "mqueue", "squashfs", "tracefs", "debugfs", "securityfs",
                                          "pstore", "bpf",    "autofs", "fusectl", "configfs", "nsfs",
                                          "ramfs",  "hugetlbfs", "binfmt_misc", "efivarfs"};
  QList<Volume> out;
  QSet<QString> seen;
  for (const QStorageInfo& s : QStorageInfo::mountedVolumes()) {
    if (!s.isValid() || !s.isReady() || s.isReadOnly() || s.bytesTotal() <= 0) continue;
    if (pseudo.contains(s.fileSystemType())) continue;
    const QString root = slash(s.rootPath());
    // root already ends in '/', so a mount at /run itself is dropped like those below it. seen
    // keeps one entry when several mounts share a mount point.
    if (root.startsWith(QLatin1String("/proc/")) || root.startsWith(QLatin1String("/sys/")) ||
        root.startsWith(QLatin1String("/dev/")) || root.startsWith(QLatin1String("/run/")) || seen.contains(root))
      continue;
    seen.insert(root);
    out.append({root, s.bytesTotal(), s.bytesAvailable()});
  }
  std::sort(out.begin(), out.end(), [](const Volume& a, const Volume& b) { return a.root < b.root; });
  return out;
}

int VolumeOf(const QList<Volume>& volumes, const QString& path) {
  // With "/" and "/home/" mounted, "/home/u/App/" lies below both, and the longer root wins. The
  // result stays -1 when no root matches.
  int best = -1;
  for (int i = 0; i < volumes.size(); ++i)
    if (isBelow(path, volumes[i].root) && (best < 0 || volumes[i].root.size() > volumes[best].root.size())) best = i;
  return best;
}

// 12.34 gives "12.3 GB" and 9.5 gives "9.50 GB". The number of decimals is chosen before rounding,
// so 9.996 becomes "10.00 GB".
QString FormatGbValue(double gb) { return QString::number(gb, 'f', gb >= 10 ? 1 : 2) + QStringLiteral(" GB"); }

QString FormatGb(qint64 bytes) {
  if (bytes <= 0) return QString();
  return FormatGbValue(double(bytes) / (1024.0 * 1024.0 * 1024.0));
}

QList<VolumeRow> VolumeRows(const QList<Volume>& volumes, const QString& installDir, const QString& sizeMb) {
  QList<VolumeRow> rows;
  const int chosen = VolumeOf(volumes, installDir);
  for (int i = 0; i < volumes.size(); ++i) {
    const Volume& v = volumes[i];
    VolumeRow row;
    row.cells[0] = v.root;
    row.cells[1] = FormatGb(v.total);
    row.cells[2] = v.free >= 0 ? FormatGb(v.free) : QString();
    if (i == chosen) {
      row.selected = true;
      row.cells[3] = QLatin1Char(' ') + sizeMb + QStringLiteral(" MB");
      // An unknown free space (-1) leaves this cell empty, like the free space cell above.
      if (v.free >= 0)
        row.cells[4] = QLatin1Char(' ') + FormatGbValue(double(v.free) / (1024.0 * 1024.0 * 1024.0) - 0.019);
    }
    rows.append(row);
  }
  return rows;
}

bool HasRoomFor(const QList<Volume>& volumes, const QString& installDir, const QString& sizeMb) {
  const int v = VolumeOf(volumes, installDir);
  // What is not known does not stop the user: without a matching volume or a free space figure the
  // answer is yes. A false result therefore implies that VolumeOf() found a volume, which the
  // wizard relies on.
  if (v < 0 || volumes[v].free < 0) return true;
  // A size of "20" asks for 20971520 bytes. Text that is no number counts as 0.
  return volumes[v].free >= sizeMb.toLongLong() * 1024 * 1024;
}

QString NoRoomOnVolumeMessage(const QString& root, const QString& sizeMb) {
  return QStringLiteral("磁盘 ") + root + QStringLiteral(" 的可用空间不足，安装需要 ") + sizeMb +
         QStringLiteral(" MB。\r请选择其它磁盘，或腾出磁盘空间后再安装。");
}

QString ScratchRoomMessage(const QString& folder, qint64 bytes, bool failed) {
  const QStorageInfo volume(folder);
  // Lack of room is reported before a failed write, even with failed set, and an unknown amount is
  // not taken as a lack. The need is rounded up to whole megabytes, so 1048577 bytes read as 2 MB.
  if (volume.isValid() && volume.bytesAvailable() >= 0 && volume.bytesAvailable() < bytes)
    return QStringLiteral("临时文件夹 ") + folder + QStringLiteral(" 所在磁盘的可用空间不足，安装程序需要 ") +
           QString::number((bytes + 1024 * 1024 - 1) / (1024 * 1024)) +
           QStringLiteral(" MB。\r请腾出磁盘空间后再运行安装程序。");
  if (failed) return QStringLiteral("安装程序无法写入临时文件夹 ") + folder;
  return QString();
}

QString DefaultInstallDir(const SetupIni& ini) {
  // A SetupPath in the settings wins. Without one, the folder name App and the home folder /home/u
  // give "/home/u/App/".
  const QString path = ini.setupPath.isEmpty() ? QStringLiteral("~/") + ini.dirName : ini.setupPath;
  return slash(QDir::cleanPath(ExpandHome(path)));
}

QString FolderAfterChoice(const QString& chosen, const SetupIni& ini, const DesktopFolders& desktop,
                          bool* refused) {
  // The pointer may be null. It is reset first, so the caller's flag is right on both ways out.
  if (refused) *refused = false;
  if (IsUnderDesktop(chosen, desktop)) {
    if (refused) *refused = true;
    return DefaultInstallDir(ini);
  }
  // A volume's root and any other folder alike get the folder name below.
  return slash(QDir::cleanPath(chosen)) + ini.dirName + QLatin1Char('/');
}

QString FolderOnVolume(const Volume& volume, const SetupIni& ini) {
  // A list of this one volume turns VolumeOf() into a yes or no test: 0 when the home folder lies
  // below the root, as it does for "/" and for a separate mount at "/home/".
  const QList<Volume> one = {volume};
  if (VolumeOf(one, QDir::homePath()) == 0) {
    // Only when no deeper volume holds the home folder would the root be
    // right; the home folder is where a user install belongs.
    return slash(QDir::homePath()) + ini.dirName + QLatin1Char('/');
  }
  return volume.root + ini.dirName + QLatin1Char('/');
}

}  // namespace setup
