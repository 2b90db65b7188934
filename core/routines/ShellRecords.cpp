/*
 * Writes the file association and keeps the two recent-file lists in the registry store. The
 * association is a chain of records followed by the desktop's own registration, with one combined
 * result. A recent-file update reads the old values, builds the new list in memory, clears the old
 * names and only then writes, so the steps must stay in that order.
 */
#include "core/routines/ShellRecords.h"

#include "platform/registry/DesktopAssociation.h"
#include "platform/registry/Registry.h"

#include <QFileInfo>

namespace zelk {
namespace {

constexpr int kMaxRecentFiles = 20;

// Zero padding keeps the text order of the names equal to their number order: NamePath02 sorts
// before NamePath10, which NamePath2 would not.
QString twoDigits(int i) { return QStringLiteral("%1").arg(i, 2, 10, QLatin1Char('0')); }

}  // namespace

bool RegisterFileAssociation(const QString& extension, const QString& typeKey,
                             const QString& description, int iconIndex,
                             const QString& programPath) {
  using reg::Root;
  bool ok = reg::writeString(Root::ClassesRoot, extension, QString(), typeKey);
  // The call stands left of "&& ok" so that it still runs after an earlier failure; swapped, the
  // first failure would skip the remaining records.
  ok = reg::writeString(Root::ClassesRoot, typeKey, QString(), description) && ok;
  ok = reg::writeString(Root::ClassesRoot, typeKey + QStringLiteral("\\DefaultIcon"), QString(),
                        programPath + QLatin1Char(',') + QString::number(iconIndex)) && ok;
  ok = reg::writeString(Root::ClassesRoot, typeKey + QStringLiteral("\\Shell\\Open"), QString(),
                        QStringLiteral("&Open")) && ok;
  ok = reg::writeString(Root::ClassesRoot, typeKey + QStringLiteral("\\Shell\\Open\\Command"),
                        QString(), programPath + QStringLiteral(" %1")) && ok;
  // Linux desktops ignore the records above; the association they follow is
  // their own MIME registration.
  ok = reg::registerDesktopFileType(extension, description, programPath) && ok;
  return ok;
}

QString RecentFilesKey(bool labelMode) {
  return labelMode ? QStringLiteral("Software\\ZELKOR\\Shell\\OpenFileList2")
                   : QStringLiteral("Software\\ZELKOR\\Shell\\OpenFileList1");
}

QStringList ReadRecentFiles(bool labelMode) {
  const QString key = RecentFilesKey(labelMode);
  QStringList out;
  for (const QString& name : reg::valueNames(reg::Root::CurrentUser, key)) {
    const QString path = reg::readString(reg::Root::CurrentUser, key, name);
    if (!path.isEmpty()) out << path;
  }
  return out;
}

void UpdateRecentFiles(bool labelMode, const QString& fullPath) {
  using reg::Root;
  const QString key = RecentFilesKey(labelMode);
  reg::createKey(Root::CurrentUser, key);

  // Names are taken once, before anything changes: the same snapshot drives the reading here and
  // the deletion below.
  const QStringList names = reg::valueNames(Root::CurrentUser, key);
  QStringList list;
  for (int i = 0; i < names.size() && i < kMaxRecentFiles; ++i) {
    const QString path = reg::readString(Root::CurrentUser, key, names[i]);
    // Skipping fullPath here makes a reopened file move to the front instead of appearing twice.
    // The comparison is exact, so paths differing in case count as two.
    if (!path.isEmpty() && path != fullPath && !list.contains(path)) list << path;
  }
  // Twenty other stored paths plus this one make 21, and the oldest at the end is then dropped.
  list.prepend(fullPath);
  while (list.size() > kMaxRecentFiles) list.removeLast();

  // Every old value goes, so that names beyond the new list (a longer or
  // untidy old list) leave nothing behind.
  for (const QString& name : names) reg::deleteValue(Root::CurrentUser, key, name);
  for (int i = 1; i <= list.size(); ++i) {
    reg::deleteValue(Root::CurrentUser, key, QStringLiteral("NamePath") + QString::number(i));
    reg::deleteValue(Root::CurrentUser, key, QStringLiteral("NamePath") + twoDigits(i));
  }
  // The number comes from the list position, not from a count of writes: when the second of three
  // files is gone, NamePath01 and NamePath03 are written.
  for (int i = 1; i <= list.size(); ++i) {
    if (QFileInfo::exists(list[i - 1]))
      reg::writeString(Root::CurrentUser, key, QStringLiteral("NamePath") + twoDigits(i),
                       list[i - 1]);
  }
}

}  // namespace zelk
