#pragma once
// The data module: the program's shared tables in groups (the day's tables,
// the dish library's, the food tables, the person and reference-intake
// tables, the print tables and the catering targets), each owning its tables
// and the item models the grids show them through; the engine session's
// password supply, the four shared question dialogs, and the table events
// that keep the day's food rows in step with its dishes and meals and
// recompute a food row when its amount changes. Created first at program
// start and alive for the whole run; it never opens a table by itself.
//
// Table events never let an engine error (db::Error) through: the edit is
// cancelled and the engine's message shown. The public routines let engine
// errors reach their caller, with flags and frozen grids restored.
#include "core/calc/CalcSettings.h"
#include "core/context/AppContext.h"
#include "core/datamodule/CateringTargetTables.h"
#include "core/datamodule/DataModuleFlags.h"
#include "core/datamodule/DayGridView.h"
#include "core/datamodule/DayTables.h"
#include "core/datamodule/DishLibraryTables.h"
#include "core/datamodule/FoodTables.h"
#include "core/datamodule/PrintTables.h"
#include "core/datamodule/QuestionDialog.h"
#include "core/datamodule/FoodTableIndex.h"
#include "core/intake/PersonTables.h"
#include "core/routines/Prompter.h"
#include "platform/table/Table.h"
#include "platform/table/TableModel.h"

#include <QObject>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

class DataModule : public QObject {
 public:
  // Messages and questions of its events and of the operations run through
  // it go to `prompter`, which outlives the module.
  DataModule(zelk::AppContext& context, zelk::Prompter& prompter);
  ~DataModule() override;
  DataModule(const DataModule&) = delete;
  DataModule& operator=(const DataModule&) = delete;

  // ---- tables ---------------------------------------------------------------
  // The day's and the summary's dish and food tables, the scratch pair and
  // the old day files' tables, with the day grids' models.
  zelk::DayTables day;
  // The dish library and the library appended to it, with their models.
  DishLibraryTables dishLibrary;
  // The food composition table, the candidate list, the recent picks and the
  // user's dish names, with their models and the lookups' index and names.
  zelk::FoodTables foods;

  // ---- groups of tables ----------------------------------------------------
  // The sibling catering database's tables (FoodYyMc, FoodID, DBIST_M,
  // DBIST_S, DBIs_ID) and the model of its browser.
  zelk::CateringTargetTables catering;
  // The person and reference-intake tables (DBTable_Ry, DBTable_RNI) and
  // the person table's model (DataSou_Ry).
  intake::PersonTables personTables;
  // The print selection and the dish menu's extra foods (DBTable_PrintBJ,
  // DBTable_CYPE) and the extra foods' model (DataSou_CYPE).
  zelk::PrintTables printTables;

  // ---- question dialogs -----------------------------------------------------
  zelk::QuestionDialog UserDlg1;
  zelk::QuestionDialog UserDlg2;
  zelk::QuestionDialog UserDlg3;
  zelk::QuestionDialog UserDlg_UpData;

  // ---- state ----------------------------------------------------------------
  // The run this module serves.
  zelk::AppContext& context() const { return context_; }
  // How the operations run through this module ask and tell the user.
  zelk::Prompter& prompter() const { return prompter_; }
  // Busy flags its table events read; see DataModuleFlags.
  zelk::DataModuleFlags flags;

  // New name of a day dish while it is being renamed.
  const QString& pendingDishRename() const { return pendingDishRename_; }
  void clearPendingDishRename() { pendingDishRename_.clear(); }

  // ---- the window and the neighbours ----------------------------------------
  // The day record window; nullptr: effects are dropped.
  void setView(zelk::DayGridView* view) { view_ = view; }
  zelk::DayGridView& view() const;

  // Recomputes the current row of a day (or summary) food table for a weight
  // unit name. Set by the module to the food row calculation over the
  // working food composition table DBTable_SWCF and the current workspace's
  // settings; a caller may replace it.
  std::function<bool(db::Table& foods, const QString& weightUnit)> recalcFoodRow;
  // Refreshes the visible results page after a single row's recomputation.
  std::function<void()> refreshResults;
  // The two answers of the missing weight-unit question.
  std::function<void()> openSettingsFirstPage;
  std::function<void()> writeDefaultSettings;
  // Binds the day (or, for 7, the summary) tables to workspace tab n without
  // creating files; the module's default binds the files that exist.
  std::function<bool(int tab)> openWorkspace;
  // Adds the candidate list's current food to its quick-entry lists.
  std::function<void()> addCandidateToQuickLists;

  // The weight unit of the current workspace, asking for settings when none.
  QString weightUnit();
  // The calculation settings of the workspace, read from its files (once
  // per bulk recomputation).
  calc::CalcSettings calcSettings();

  // A recomputation of many rows, for its scope: the default recalcFoodRow
  // reads the calculation settings once and finds the foods through
  // foods.compositionIndex; at its end DBTable_SWCF is left on the last
  // food looked up, as row by row. Scopes nest.
  class BulkRecompute {
   public:
    explicit BulkRecompute(DataModule& dm);
    ~BulkRecompute();
    BulkRecompute(const BulkRecompute&) = delete;
    BulkRecompute& operator=(const BulkRecompute&) = delete;

   private:
    DataModule& dm_;
  };

  // ---- events ---------------------------------------------------------------
  // The session asks for the tables' passwords (DBISAMSession1Password).
  void supplyPasswords(db::Session& session);
  // An amount entered on a day food row (FloatField_YL0Change): the row is
  // recomputed and the entry moves on.
  void onFoodAmountChanged(db::Field field);
  // The day dish table scrolled (DBTable_MCY0AfterScroll): in recipe mode
  // the foods follow the dish.
  void showFoodsOfCurrentDish();
  // The summary dish table scrolled (DBTable_MCY7AfterScroll).
  void showSummaryFoodsOfCurrentDish();
  // A day dish row was posted (DBTable_MCY0AfterPost): a nameless one goes.
  void dropNamelessPostedDish();
  // A day dish was renamed (DBTable_MCY0NameChange): its food rows follow
  // the new link.
  void relinkRenamedDish(db::Field field);

  // ---- routines -------------------------------------------------------------
  // Adds the candidate list's current row to the day (mode 0) or to the
  // current library dish (mode 1).
  void addCandidate(int mode);
  // Recomputes the current food row and refilters the day.
  void recomputeFoodRow(int dishRow);
  // Moves the entry on after an amount on food row r.
  void moveEntryOn(int foodRow);

 private:
  bool defaultRecalcFoodRow(db::Table& foods, const QString& unit);
  bool defaultOpenWorkspace(int tab);
  void dropNamelessNewDish();
  // Runs an event body; an engine error cancels the table's edit and is shown.
  template <typename F>
  void guarded(db::Table& table, F&& body);

  zelk::AppContext& context_;
  zelk::Prompter& prompter_;
  zelk::DayGridView* view_ = nullptr;
  // Stands in for the window until one is set: every call does nothing.
  mutable zelk::DayGridView noView_;
  QString pendingDishRename_;
  // The scopes of BulkRecompute, what they read and the last food looked up.
  int bulkDepth_ = 0;
  std::optional<calc::CalcSettings> bulkSettings_;
  std::optional<QString> bulkLastFood_;
  std::function<void(db::Session&)> previousPasswordHandler_;
};
