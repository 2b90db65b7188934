#pragma once
// The files of the dish library: the stored library in CYLib\ (read by the
// day window and the dish reports), the working copy in Working\ that the
// dish library window edits, and the dish library file (.Cys, an archive)
// that a save writes and an open reads. Saving rebuilds the stored dish
// table and the dish-name index beside the old ones and renames them over,
// so a failed save never empties the stored library. Opening takes a .Cys
// as outside input: it is restored into a staging folder of its own, only
// the members a library has are taken, every table is checked to be one of
// ours in a known layout, older layouts are converted, and the rows are
// copied into fresh tables; the working copy is replaced only when all of
// that succeeded.
//
// The window side shows the outcomes and asks the questions through the
// commands at the end; the data module's dish tables stay bound to the
// working copy (or the appended library) between calls.
#include "core/routines/Outcome.h"

#include <QString>
#include <QStringList>

class DataModule;

namespace zelk {

struct AppContext;

namespace dishlib {
// The stored library's folder.
inline const QString kCYLib = QStringLiteral("CYLib\\");
// Options.ini [CYBase] CyDBName: the library file saved last.
inline const QString kSection = QStringLiteral("CYBase");
inline const QString kFileKey = QStringLiteral("CyDBName");
inline const QString kArchiveTitle = QStringLiteral("Zelkor 菜肴库文件");
inline const QString kDefaultFile = QStringLiteral("用户菜肴库.Cys");
inline const QString kNewFile = QStringLiteral("新建菜肴库.Cys");
inline const QString kFileFilter = QStringLiteral("数据文件(*.Cys)");
// A dish name fits the index and the day tables in this many GBK bytes.
constexpr int kMaxNameBytes = 20;
// Volumes for a library file written to a floppy drive.
constexpr qint64 kFloppyVolumeBytes = 1430000;
}  // namespace dishlib

// 0 changed (the window asks at close), 1 a dish name was just accepted (the
// window saves without asking), 2 clean.
enum class DishLibraryState { Changed = 0, NameAccepted = 1, Clean = 2 };

enum class DishOpenMode { Open, Append };  // "打开", "追加打开"

// Refuses a dish name of more than 20 GBK bytes (or one GBK cannot hold).
Outcome CheckDishName(const QString& name);
// A name cut to 20 GBK bytes at a character boundary.
QString FitDishName(const QString& name);

// What an open brought: notes for the user about rows that had to be
// changed on the way (names cut to fit), to be shown once.
struct DishOpenReport {
  QStringList notices;
  bool converted = false;  // an older layout was converted
};

class DishLibraryFiles {
 public:
  DishLibraryFiles(AppContext& ctx, DataModule& dm);
  DishLibraryFiles(const DishLibraryFiles&) = delete;
  DishLibraryFiles& operator=(const DishLibraryFiles&) = delete;

  // ---- state ----------------------------------------------------------------
  DishLibraryState state = DishLibraryState::Clean;
  // After New the next save asks for a file name.
  bool saveAsPending = false;
  // The library file all saves go to (native path).
  QString libraryFile;
  // The category the window shows (16: all).
  int dishCategory = 0;

  // [CYBase] CyDBName when it names an existing file, else
  // UserFile\用户菜肴库.Cys.
  QString RememberedLibraryFile() const;
  // The folder every category lookup reads while the window is open.
  static QString categoryFolder();

  // ---- the working copy -----------------------------------------------------
  // Writes the default category file into CYLib\ when missing, copies the
  // stored library into Working\ and opens it; libraryFile from
  // RememberedLibraryFile(), state clean.
  Outcome start();
  Outcome CopyDishLibraryToWorking();
  // Binds the data module's three dish tables to Working\ (prefix "" or
  // "Temp" for the appended library) and opens them on `dishCategory`.
  Outcome OpenWorkingDishLibrary(const QString& prefix = QString());
  void closeTables();
  // The category filter of the dish table (16: none) and the detail filters
  // on the current dish.
  void FilterDishCategory(int n);
  void filterDetails();

  // ---- saving ---------------------------------------------------------------
  // Writes the working copy back into CYLib\ (dish table and index rebuilt
  // without nameless rows), packs it into the file at `path` and writes
  // CyDBName. The outcome is the archive's: CYLib\ and the key are written
  // even when the archive could not be.
  Outcome SaveDishLibrary(const QString& path);
  Outcome ArchiveDishLibrary(const QString& path);

  // ---- opening --------------------------------------------------------------
  // Reads the library file into the working copy (Open: state changed) or
  // into the appended library Working\TempCYBase* (Append). A refused file
  // leaves both as they were.
  Result<DishOpenReport> OpenDishLibraryFile(const QString& path, DishOpenMode mode);

  // ---- new ------------------------------------------------------------------
  // Empties the working tables, writes the default categories, libraryFile
  // becomes UserFile\新建菜肴库.Cys and the next save asks for a name.
  Outcome NewDishLibrary();

  // ---- the window's commands (questions and file dialogs on the way) --------
  // "保存": save-as when pending; state clean and nothing pending after a
  // save that wrote the file. Cancelled when the file dialog was.
  Outcome saveCommand();
  // "另存为...": leaves the state as it was.
  Outcome saveAsCommand();
  // "打开" / "追加打开": for "打开", the unsaved-changes question first.
  Result<DishOpenReport> openCommand(DishOpenMode mode);
  // "新建": the unsaved-changes question, then the clearing question.
  Outcome newCommand();
  // The close: asks by the state ("保存"/"不保存"/"取消"), saves without
  // asking after an accepted name. Cancelled: the window stays open.
  Outcome closeCommand();
  // The unsaved-changes question when the state is changed: saved, not
  // saved (success) or cancelled.
  Outcome askToSave(const QString& text);

  // The folder the last open restored into (gone once the open ended).
  const QString& lastStagingFolder() const { return staging_; }

 private:
  Outcome rebuildStoredMaster();
  Outcome copyTablesToStored();
  QString saveDialog();

  AppContext& ctx_;
  DataModule& dm_;
  QString staging_;
};

}  // namespace zelk
