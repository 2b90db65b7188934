#pragma once
// Transfer of saved days into the tables of the sibling catering program:
// every dish of a day's breakfast, lunch and supper becomes a recipe with its
// ingredient list in that meal's tables, and the day one row of the menu
// index with its totals, its staple class and its side-dish groups. Either
// the current tab's day or every day file of a source folder is transferred;
// refused days are listed in the error list.
//
// A day is checked whole before anything of it is written, and then written
// whole or not at all. Each day file of a batch is restored into a scratch
// folder of its own and read from there, so the workspace (the current tab,
// its settings and its rows) is never touched and no day carries rows of
// another. Energy goes into the target in kilocalories whatever unit the day
// was computed in.
#include "core/calc/FoodCalc.h"
#include "core/dayfiles/DayRows.h"
#include "core/routines/Outcome.h"

#include <QString>
#include <QStringList>
#include <array>
#include <functional>
#include <memory>

namespace db {
class Table;
}

namespace zelk {
struct AppContext;
class CateringTargetTables;
class Prompter;
}  // namespace zelk

namespace zelk::transfer {

// A day ready to transfer: its name (the day file's name without its
// extension), its rows and what its settings file says of them.
struct SourceDay {
  QString name;
  DayRows rows;
  calc::EnergyUnit energyUnit = calc::EnergyUnit::Kcal;
  std::array<bool, 3> extraMealShown{};  // 早加餐, 午加餐, 晚加餐
};

// What restoring a day file of the batch gave.
enum class RestoreCode {
  Loaded = 0,
  Failed = 1,          // not restored: not one of our files, or damaged
  Empty = 2,           // no member list
  Week = 3,            // several days
  IngredientList = 4,  // saved in the ingredient-list mode: no dishes
  NoSettings = 5,      // no day settings file, or its tables do not open
};
// The error-list text that follows the file name (" --解压缩失败，...").
QString RestoreCodeText(RestoreCode code);

// The longest day name the targets take, in GBK bytes.
inline constexpr int kMaxDayNameBytes = 20;
// The message for a day name the targets cannot take (caption "提示").
extern const QString kDayNameMessage;
extern const QString kDayNameCaption;
extern const QString kClearQuestion;     // " 要将上次的导入数据全部清除吗？"
extern const QString kIncompleteTarget;  // "目标库不完整"
extern const QString kNoSourceFolder;    // "目录不存在"
extern const QString kExportDone;        // "导出完毕"
extern const QString kErrorListHeader;   // "以下文件发现异常："
extern const QString kErrorListRule;     // "------------------"

class CateringTransfer {
 public:
  // Writes into the catering group's tables; the current tab's day tables
  // are there for the edits their grids still hold, posted before the
  // current day is read from its files. Its questions go to `prompter`.
  CateringTransfer(AppContext& context, Prompter& prompter, CateringTargetTables& tables,
                   db::Table& dayDishes, db::Table& dayFoods);
  ~CateringTransfer();
  CateringTransfer(const CateringTransfer&) = delete;
  CateringTransfer& operator=(const CateringTransfer&) = delete;

  // Application folder + "UserFile\FineDown", native: where both folders
  // start and where the error list is written.
  QString DefaultFolder() const;
  QString ErrorListPath() const;

  // "导入": checks the source and the target folder, asks whether the
  // earlier transfers are to be cleared, and transfers the current tab's day
  // (batch false) or every day file of the source folder. Not ok when it
  // could not start or an engine error stopped it; a refused current day is
  // a warning with its error-list entries. A batch that reached its end
  // closes with "导出完毕".
  Outcome run(bool batch, const QString& sourceFolder, const QString& targetFolder);

  // The day files of a folder (extension exactly ".Zlk"), by name.
  static QStringList ListDayPackages(const QString& folder);
  // Restores a day file into a scratch folder of its own and reads its day.
  RestoreCode RestoreDayPackage(const QString& path, SourceDay& day);
  // The current tab's day as its tables in Working\ hold it; the name is
  // empty when the day was never saved to a file.
  SourceDay CurrentDay();

  // Progress of a batch: files done of all, and the dishes of the day.
  std::function<void(int done, int total)> filesProgress;
  std::function<void(int done, int total)> dishesProgress;

  // The entries of the error list written by the last run (after its two
  // header lines).
  const QStringList& errorEntries() const { return entries_; }
  // Whether the last run got past its checks and the question (the window
  // then closes).
  bool started() const { return started_; }

 private:
  struct Targets;
  struct DayPlan;
  enum class DayResult { Transferred, Refused };

  Outcome checkTargets(const QString& folder);
  Outcome startErrorList();
  void addEntry(const QString& entry, Outcome& out);
  Result<DayResult> transferDay(const SourceDay& day, Outcome& out);
  bool refusedAsDuplicate(const SourceDay& day, const DayPlan& plan, Outcome& out);
  DayPlan planDay(const SourceDay& day, QStringList& refusals);
  void writeDay(const DayPlan& plan);

  AppContext& ctx_;
  Prompter& prompter_;
  CateringTargetTables& tables_;
  db::Table& dayDishes_;
  db::Table& dayFoods_;
  std::unique_ptr<Targets> targets_;
  QStringList entries_;
  bool listWriteFailed_ = false;
  bool started_ = false;
};

}  // namespace zelk::transfer
