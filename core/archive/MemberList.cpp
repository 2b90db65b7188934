/*
 * Checks an archive's member list before anything is written, steers the restore by it and
 * compares the folder afterwards. ReadListedMembers turns the lines into sizes by lower-case base
 * name, RestoreListedOnly has the restore handler consult that result for each member, and
 * RestoredAsListed compares the files on disk with it.
 */
#include "core/archive/MemberList.h"

#include "platform/os/WinPath.h"

#include <QDir>
#include <QFileInfo>

#include <memory>

namespace zelk {

std::optional<ListedMembers> ReadListedMembers(const QStringList& lines, int headerCount,
                                               const MemberRules& rules, qint64 maxTotal) {
  if (lines.size() != headerCount) return std::nullopt;
  ListedMembers out;
  qint64 total = 0;
  for (const QString& line : lines) {
    // The name stands before the first tab, the size after the last equals sign: a.db, a tab and
    // x=12 give "a.db" and 12.
    const QString stored = line.section(QLatin1Char('\t'), 0, 0);
    const QString base = winpath::fileName(stored).toLower();
    bool ok = false;
    const qint64 size =
        line.section(QLatin1Char('\t'), 1).section(QLatin1Char('='), -1).toLongLong(&ok);
    if (!ok || size < 0 || out.taken.contains(base) || out.skipped.contains(base))
      return std::nullopt;
    const MemberRule rule = rules(stored, base);
    if (rule.kind == MemberRule::Skip) {
      out.skipped.insert(base);
      continue;
    }
    if (rule.kind == MemberRule::Refuse || size > rule.maxBytes) return std::nullopt;
    total += size;
    if (total > maxTotal) return std::nullopt;
    out.taken.insert(base, size);
  }
  return out;
}

void RestoreListedOnly(Archive& archive, const ListedMembers& listed, qint64 totalBytes,
                       qint64 listBytes) {
  // The handler outlives this call, so it shares ownership of the set of members met; the set is
  // not reset, so one handler serves one restore.
  auto seen = std::make_shared<QSet<QString>>();
  archive.OnRestoreFile = [listed, seen, totalBytes, listBytes](Archive& a, QString& name,
                                                                 const QDateTime&, bool& doRestore) {
    const QString base = winpath::fileName(name).toLower();
    if (listed.skipped.contains(base)) {
      doRestore = false;
      return;
    }
    if (name.isEmpty() || !listed.taken.contains(base) || seen->contains(base)) {
      a.Stop();
      return;
    }
    seen->insert(base);
    a.setReadLimits({listed.taken.value(base), totalBytes, listBytes});
  };
}

bool RestoredAsListed(const QString& folder, const QHash<QString, qint64>& taken) {
  // Hidden and system entries and folders are asked for too, so that a stray one breaks the count
  // below.
  const QFileInfoList files = QDir(folder).entryInfoList(QDir::Files | QDir::Hidden | QDir::System |
                                                         QDir::Dirs | QDir::NoDotAndDotDot);
  if (files.size() != taken.size()) return false;
  for (const QFileInfo& f : files) {
    const auto it = taken.constFind(f.fileName().toLower());
    if (!f.isFile() || it == taken.constEnd() || it.value() != f.size()) return false;
  }
  return true;
}

}  // namespace zelk
