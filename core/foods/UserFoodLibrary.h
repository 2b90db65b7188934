#pragma once
// User food library files (.Cfk): archives holding one table of the foods a
// user keeps. Builds the working food table from the built-in foods and a
// library file, imports the foods of a library file (also from the layouts
// of older versions), and saves the user foods of the working table into a
// file. A library file is outside input: it is restored into a staging
// folder of its own, member by expected name, and each table is checked
// before a row of it is read.
#include "core/routines/Outcome.h"

#include <QSet>
#include <QString>
#include <QStringList>

class DataModule;

namespace db {
class Session;
class Table;
}

namespace zelk {

struct AppContext;
class Archive;
struct QuestionDialog;

enum class LibraryMode { Open, Append };

struct LibraryImport {
  int appended = 0;            // rows added to the working table
  int newNames = 0;            // of them, rows whose name was not there before
  bool stoppedByUser = false;  // "取消提示" ended an append
};

// A food name as the duplicate checks compare it: ASCII letters folded to
// lower case, every other character as it is.
QString FoldedFoodName(const QString& name);

// Every 食物名称 of the table in table order, empty names included; the
// table's filtering is switched off. The table must be open.
QStringList ListFoodNames(db::Table& table);

// Adds the user foods of the library file to the working food table file
// (native path). Open mode imports every food and tells of a name that is
// already there; append mode asks about each such name and skips it. The
// questions go through `dialog` (the shared UserDlg3). A refused file
// leaves the working table as it was. The working table opens under the
// session (the run's, when it is protected).
Result<LibraryImport> ImportUserFoodLibrary(const QString& appFolder, Archive& archive,
                                            const QString& workingTable, const QString& libraryFile,
                                            LibraryMode mode, QuestionDialog& dialog,
                                            db::Session* session = nullptr);

// Builds or extends the working food table of the run (the context's
// foodTableFile) with the user foods of the file. Open mode first builds
// the table anew from the built-in foods, once the file has passed its
// checks; append mode adds to what the table holds. A refused file leaves
// the table as it was. DBTable_SWCF is open on the table afterwards when it
// was open before (always in open mode).
Result<LibraryImport> OpenUserFoodLibrary(DataModule& dm, const QString& libraryFile,
                                          LibraryMode mode);

// Builds the working food table anew: the built-in foods, followed by the
// user foods of the library file when it names one that exists. The data
// module's DBTable_SWCF is open on the table afterwards (closed when none
// could be built). A library that cannot be imported leaves the built-in
// foods alone; the failure comes back for the caller to show or not.
Result<LibraryImport> RebuildWorkingFoodTable(DataModule& dm, const QString& libraryFile);

// Writes the user foods (编号 "20111") of the working food table file into
// the library file: through a temporary file in the target's folder renamed
// over the old one, so a failed save leaves the old file as it was. It is
// staged in the application folder's Temp_\.
Outcome SaveUserFoods(const QString& appFolder, Archive& archive, const QString& workingTable,
                      const QString& libraryFile, db::Session* session = nullptr);

// Writes a library file holding no foods (the default library of a first
// run).
Outcome WriteEmptyUserFoodLibrary(const QString& appFolder, Archive& archive,
                                  const QString& libraryFile);

// The native path of the application's default library file.
QString DefaultUserFoodLibrary(const AppContext& ctx);

// The library file of Options.ini ([SWCFPath] path), empty when none.
QString ReadUserFoodLibraryPath(const AppContext& ctx);
bool WriteUserFoodLibraryPath(const AppContext& ctx, const QString& file);

}  // namespace zelk
