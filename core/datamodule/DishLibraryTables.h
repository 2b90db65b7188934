#pragma once
// The dish library's tables: the library itself (dishes, their ingredient
// rows and text rows) and the second library appended to it, the models the
// library window's grids show them through, the window's place in them, and
// the operations and table events that keep a dish's ingredient and text
// rows linked to it and its totals in step with its ingredients. The data
// module holds the one group of the run (DataModule::dishLibrary); a
// function that works on the library alone takes this group.
//
// Table events never let an engine error (db::Error) through: the edit is
// cancelled and the engine's message shown.
#include "core/datamodule/NameList.h"
#include "platform/table/Table.h"
#include "platform/table/TableModel.h"

#include <QString>

namespace zelk {
struct AppContext;
struct DataModuleFlags;
class Prompter;
}  // namespace zelk

class DishLibraryTables {
 public:
  // The run's context (its current dish category), the data module's busy
  // flags the events read and the prompter its events and operations tell
  // the user through.
  DishLibraryTables(zelk::AppContext& context, zelk::DataModuleFlags& flags,
                    zelk::Prompter& prompter);
  ~DishLibraryTables();
  DishLibraryTables(const DishLibraryTables&) = delete;
  DishLibraryTables& operator=(const DishLibraryTables&) = delete;

  // ---- tables ---------------------------------------------------------------
  db::Table dishes{QStringLiteral("DBTable_CyBaseM")};
  db::Table ingredients{QStringLiteral("DBTable_CyBaseS")};
  db::Table texts{QStringLiteral("DBTable_CyBaseT")};
  // The library being appended to this one.
  db::Table appendedDishes{QStringLiteral("DBTable_TempM")};
  db::Table appendedIngredients{QStringLiteral("DBTable_TempS")};
  db::Table appendedTexts{QStringLiteral("DBTable_TempT")};

  // ---- data sources (the library window's grids) ----------------------------
  db::TableModel dishesModel{dishes};            // DataSource_M
  db::TableModel ingredientsModel{ingredients};  // DataSource_S
  db::TableModel textsModel{texts};              // DataSource_T

  // ---- state ----------------------------------------------------------------
  zelk::AppContext& context() const { return context_; }
  zelk::DataModuleFlags& flags() const { return flags_; }
  zelk::Prompter& prompter() const { return prompter_; }
  // Record at which an interrupted recalculation of the library resumes.
  int recalcResumeRecNo = 1;
  // The library window's current dish record and whether it shows its texts.
  int dishRecNo = 0;
  bool textsShown = false;
  // The typed lookup's dish names: every dish of the stored library, loaded
  // by LoadDishNames (core/foodentry/NameLists.h).
  zelk::NameList dishNames;

  // ---- events ---------------------------------------------------------------
  void DBTable_CyBaseMAfterScroll();
  void DBTable_CyBaseMNameChange(db::Field field);

  // ---- operations -----------------------------------------------------------
  // Recomputes the current dish from its ingredient rows.
  void recalcDishTotals();
  // The first category 0..15 holding ingredient rows of that dish name,
  // skipping the rows under excludeLink (the dish's own rows).
  bool findDishCategory(const QString& dishName, int& category,
                        const QString& excludeLink = QString());
  // Moves the current dish's ingredient and text rows to the new category
  // and the dish's (new) name.
  bool relinkDishRows(int newCategory);

 private:
  // The dish table scrolled: its ingredient and text rows are shown (a dish
  // without text rows gets its empty one), unless the dishes are rewritten.
  void showRowsOfCurrentDish();
  // A dish was named: refused when its category holds the name already,
  // else it and its rows take the link of the new name.
  void relinkNamedDish();

  zelk::AppContext& context_;
  zelk::DataModuleFlags& flags_;
  zelk::Prompter& prompter_;
};
