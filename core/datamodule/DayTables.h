#pragma once
// The day's tables: the dish and food tables of the day tab shown and of the
// summary tab, the scratch pair a meal is copied through, and the tables of
// the old single-table day files, with the models the day grids show them
// through, and the filters of the day's meal views. The data module holds
// the one group of the run (DataModule::day); a function that works on the
// day's tables alone takes this group.
#include "platform/table/Table.h"
#include "platform/table/TableModel.h"

#include <QString>
#include <vector>

namespace zelk {

struct AppContext;
struct DataModuleFlags;

class DayTables {
 public:
  // The run's context (its current tab, meal and work mode pick what the
  // tables show) and the data module's busy flags, raised while the
  // operations move the tables so that the module's table events keep still.
  DayTables(const AppContext& context, DataModuleFlags& flags);
  DayTables(const DayTables&) = delete;
  DayTables& operator=(const DayTables&) = delete;

  // ---- tables ---------------------------------------------------------------
  // Bound to the day tab shown (Working\<prefix><n>_M.dat / _s.dat).
  db::Table dishes{QStringLiteral("DBTable_MCY0")};
  db::Table foods{QStringLiteral("DBTable_CY0")};
  // Bound to the summary tab (tab 7).
  db::Table summaryDishes{QStringLiteral("DBTable_MCY7")};
  db::Table summaryFoods{QStringLiteral("DBTable_CY7")};
  // What a meal is copied through.
  db::Table scratchDishes{QStringLiteral("DBSave_MCY")};
  db::Table scratchFoods{QStringLiteral("DBSave_CY")};
  // The old single-table day files.
  db::Table oldDays{QStringLiteral("DBTable_OldYy")};
  db::Table oldDayFoods{QStringLiteral("DBTable_OldCY0")};
  db::Table oldDayList{QStringLiteral("DBTable_List")};

  // ---- data sources (the day grids' models) ---------------------------------
  db::TableModel dishesModel{dishes};                // DataSource_MCY0
  db::TableModel foodsModel{foods};                  // DataSource_CY0
  db::TableModel summaryDishesModel{summaryDishes};  // DataSource_MCY7
  db::TableModel summaryFoodsModel{summaryFoods};    // DataSource_CY7

  // Every table of the group.
  std::vector<db::Table*> all();

  // ---- state ----------------------------------------------------------------
  const AppContext& context() const { return context_; }
  DataModuleFlags& flags() const { return flags_; }

  // ---- the current tab's pair -----------------------------------------------
  db::Table& currentDishes();  // summaryDishes on the summary tab, else dishes
  db::Table& currentFoods();   // summaryFoods on the summary tab, else foods
  // Holds the current pair's grids still while their cursors move.
  void freezeGrids();
  void thawGrids();
  // The grids frozen for a scope, thawed however it ends.
  class FrozenGrids {
   public:
    explicit FrozenGrids(DayTables& day) : day_(day) { day_.freezeGrids(); }
    ~FrozenGrids() { day_.thawGrids(); }
    FrozenGrids(const FrozenGrids&) = delete;
    FrozenGrids& operator=(const FrozenGrids&) = delete;

   private:
    DayTables& day_;
  };

 private:
  const AppContext& context_;
  DataModuleFlags& flags_;
};

}  // namespace zelk
