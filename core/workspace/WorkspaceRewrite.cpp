/*
 * Replaces a folder's table files as one set, in two phases joined by the journal. Staging writes
 * or copies each table beside its target and notes the pair in staged_; commit checks the targets,
 * saves the pairs as the journal and renames. The saved journal is the turning point: before it
 * the destructor drops the staged files, after it they are kept, and RecoverWorkspace can repeat
 * the renames from the journal alone. Recovery must not run while a rewrite of the same folder is
 * staged, since it deletes files with the staged suffix.
 */
#include "core/workspace/WorkspaceRewrite.h"

#include "core/routines/TestPoints.h"
#include "core/tables/TableLayouts.h"
#include "platform/os/SaveFile.h"
#include "platform/os/WinPath.h"
#include "platform/table/Table.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QThread>
#include <cstdio>
#include <cstdlib>

namespace zelk {
namespace {

QString pathIn(const QString& folder, const QString& file) { return QDir(folder).filePath(file); }

// The target as it is spelt on disk, or as given when it does not exist.
QString targetName(const QString& folder, const QString& file) {
  // On a case-sensitive file system a rename to another spelling would leave the old table beside
  // the new one.
  return QFileInfo(winpath::findCaseInsensitive(pathIn(folder, file))).fileName();
}

// A journal line names two files of the folder itself.
bool plainName(const QString& name) {
  return !name.isEmpty() && !name.contains(QLatin1Char('/')) && !name.contains(QLatin1Char('\\')) &&
         name != QLatin1String(".") && name != QLatin1String("..");
}

bool replaceFile(const QString& from, const QString& to) {
  // A rollback journal of the old table belongs to the old file alone.
  QFile::remove(to + QStringLiteral("-journal"));
  return std::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) == 0;
}

void dropStaged(const QString& folder, const QString& file) {
  QFile::remove(pathIn(folder, file));
  QFile::remove(pathIn(folder, file + QStringLiteral("-journal")));
}

}  // namespace

const QString& WorkspaceRewrite::stagedSuffix() {
  static const QString s = QStringLiteral(".rewrite");
  return s;
}

const QString& WorkspaceRewrite::journalName() {
  static const QString s = QStringLiteral("rewrite.journal");
  return s;
}

WorkspaceRewrite::WorkspaceRewrite(QString folder) : folder_(winpath::toNative(folder)) {}

WorkspaceRewrite::~WorkspaceRewrite() {
  // Holds even when commit threw over a failed rename: the journal names these files by then, and
  // dropping them would lose the new tables.
  if (committed_) return;
  for (const auto& [staged, target] : staged_) dropStaged(folder_, staged);
}

void WorkspaceRewrite::stageDay(const QString& dishFile, const QString& foodFile,
                                const DayFill& fill, const QString& foodCopy) {
  db::Table dishes, foods;
  const auto prepare = [&](db::Table& t, const QString& file, layouts::Layout layout,
                           const QString& copy) {
    // A copy that cannot be made is written from the rows.
    if (!copy.isEmpty() && stageCopy(file, copy)) return false;
    const QString target = targetName(folder_, file);
    const QString staged = target + stagedSuffix();
    dropStaged(folder_, staged);
    // Noted before the table is created, so that what a failure in createTable, open or fill
    // leaves behind is dropped by the destructor.
    staged_.emplace_back(staged, target);
    QString error;
    if (!layouts::createTable(layout, folder_, staged, &error)) throw db::Error(error);
    t.bind(folder_, staged);
    t.open();
    return true;
  };
  prepare(dishes, dishFile, layouts::Layout::DayDish, QString());
  // False when the copy was staged: foods then stays unbound and fill gets foodsCopied = true.
  // With an empty foodCopy the table is created and opened here, and fill gets false.
  const bool foodRows = prepare(foods, foodFile, layouts::Layout::DayFood, foodCopy);
  fill(dishes, foods, !foodRows);
  AbortPointForTests("rewrite-staged");
  dishes.close();
  foods.close();
}

bool WorkspaceRewrite::stageCopy(const QString& file, const QString& copy) {
  const QString target = targetName(folder_, file);
  const QString staged = target + stagedSuffix();
  dropStaged(folder_, staged);
  if (!QFile::copy(copy, pathIn(folder_, staged))) {
    dropStaged(folder_, staged);
    return false;
  }
  // Noted only once the copy is whole, so when stageDay falls back to writing the rows the pair is
  // not listed twice.
  staged_.emplace_back(staged, target);
  return true;
}

void WorkspaceRewrite::commit() {
  // A second call does nothing, even after one whose renames failed; those wait for
  // RecoverWorkspace.
  if (committed_ || staged_.empty()) return;
  QByteArray journal;
  // All targets are checked before the journal is written, so a refusal leaves every old table in
  // place. A pair becomes one line, such as Zelk3_M.dat.rewrite, a tab and Zelk3_M.dat.
  for (const auto& [staged, target] : staged_) {
    const QString path = pathIn(folder_, target);
    if (QFileInfo(path).isDir())
      throw db::Error(QStringLiteral("%1 cannot be replaced").arg(path));
    if (QFileInfo::exists(path) && db::Table::fileInUse(path))
      throw db::Error(QStringLiteral("%1 is in use and cannot be replaced").arg(path));
    journal += (staged + QLatin1Char('\t') + target + QStringLiteral("\n")).toUtf8();
  }
  const QString journalPath = pathIn(folder_, journalName());
  if (!os::saveFile(journalPath, journal))
    throw db::Error(QStringLiteral("Cannot write %1").arg(journalPath));
  // From here on the new tables count: whatever is not renamed yet, the
  // next start renames.
  committed_ = true;
  AbortPointForTests("rewrite-journal");
  QStringList failed;
  for (const auto& [staged, target] : staged_) {
    // A failure does not stop the other renames; the throw after the loop then keeps the journal
    // on disk.
    if (!replaceFile(pathIn(folder_, staged), pathIn(folder_, target))) failed << target;
    AbortPointForTests("rewrite-renamed");
  }
  if (!failed.isEmpty())
    throw db::Error(QStringLiteral("Cannot replace %1").arg(failed.join(QStringLiteral(", "))));
  QFile::remove(journalPath);
}

bool RecoverWorkspace(const QString& folder) {
  QDir dir(folder);
  if (!dir.exists()) return false;
  bool any = false;
  const QString journalPath = dir.filePath(WorkspaceRewrite::journalName());
  QFile journal(journalPath);
  if (journal.open(QIODevice::ReadOnly)) {
    any = true;
    const QList<QByteArray> lines = journal.readAll().split('\n');
    journal.close();
    bool done = true;
    for (const QByteArray& line : lines) {
      const QStringList names = QString::fromUtf8(line).split(QLatin1Char('\t'));
      if (names.size() != 2 || !plainName(names[0]) || !plainName(names[1]) ||
          !names[0].endsWith(WorkspaceRewrite::stagedSuffix()))
        continue;
      const QString staged = dir.filePath(names[0]);
      // A staged file that is gone was renamed before the interruption. With two pairs and a stop
      // after the first rename, the first is skipped and the second renamed.
      if (QFileInfo(staged).isFile() && !replaceFile(staged, dir.filePath(names[1]))) done = false;
    }
    // A rename that failed again leaves the journal and its new tables for
    // the next start.
    if (!done) return true;
    QFile::remove(journalPath);
  }
  // New tables of a rewrite that never got its journal, and the pieces of
  // a journal that was being saved.
  const QStringList leftovers = dir.entryList(
      {QStringLiteral("*") + WorkspaceRewrite::stagedSuffix(),
       QStringLiteral("*") + WorkspaceRewrite::stagedSuffix() + QStringLiteral("-journal"),
       WorkspaceRewrite::journalName() + QStringLiteral(".*")},
      QDir::Files | QDir::Hidden | QDir::System);
  for (const QString& f : leftovers) {
    any = true;
    QFile::remove(dir.filePath(f));
  }
  return any;
}

}  // namespace zelk
