#pragma once
// Rewrites of workspace tables that a kill at any moment cannot leave half
// done. Each new table is written whole under a name of its own beside its
// target; then a journal naming every replacement is saved in one piece,
// and only after that are the new files renamed over the old ones. At the
// next start RecoverWorkspace finishes the renames of a journal it finds
// and drops new files that no journal names, so the folder holds either
// all the old tables of a rewrite or all the new ones, each of them whole.
#include <QString>
#include <functional>
#include <utility>
#include <vector>

namespace db {
class Table;
}

namespace zelk {

class WorkspaceRewrite {
 public:
  // The folder that holds the tables, whole (native or Windows form): the
  // callers name it in their run's application folder (ctx.appFile).
  explicit WorkspaceRewrite(QString folder);
  // What was staged and not committed is dropped.
  ~WorkspaceRewrite();
  WorkspaceRewrite(const WorkspaceRewrite&) = delete;
  WorkspaceRewrite& operator=(const WorkspaceRewrite&) = delete;

  // Makes the new dish and food tables of a day (the day layouts) and has
  // `fill` write their rows, given them open. Throws db::Error; nothing of
  // the folder has changed then. foodCopy, when given, is the native path of
  // a closed table file of the day food layout that holds the day's foods as
  // they would be written (the scratch copy of the same rows): it is copied
  // as the new food table, which is then not open and holds its rows already
  // (foodsCopied).
  using DayFill = std::function<void(db::Table& dishes, db::Table& foods, bool foodsCopied)>;
  void stageDay(const QString& dishFile, const QString& foodFile, const DayFill& fill,
                const QString& foodCopy = QString());
  // Stages a copy of the closed table file at `copy` (native path) as the
  // new `file`, which it must hold already as the rewrite is to write it.
  // False, with nothing of it staged, when the copy could not be made.
  bool stageCopy(const QString& file, const QString& copy);
  // Puts every staged table in place of its target. Throws db::Error when
  // a target is open or cannot be replaced (nothing changed), or when a
  // rename failed after the journal was saved (the next start finishes it).
  void commit();

  // Suffix of the new tables and name of the journal.
  static const QString& stagedSuffix();
  static const QString& journalName();

 private:
  QString folder_;
  std::vector<std::pair<QString, QString>> staged_;  // new file, target file
  bool committed_ = false;
};

// Finishes the renames of an interrupted rewrite of the folder and drops
// new tables no journal names. True when there was anything to do.
bool RecoverWorkspace(const QString& folder);

}  // namespace zelk
