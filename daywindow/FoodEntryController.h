#pragma once
// The day grids of the day record window: binding them to the day or the
// summary, the focus on the entry grid, and food entry in the food grid
// DBGrid1 (a name typed into column 0 and Enter look the food up and enter
// it, offer a pick list, or say there is no such food; the amount typed into
// column 1 is recomputed by the data module, which then moves the entry on),
// with the grid's ellipsis buttons, the calculator, its editors and hints,
// and a new dish in the dish grid DBGrid_M. It is also what the data module
// asks of the window (zelk::DayGridView).
#include "core/datamodule/DayGridView.h"
#include "core/workspace/DayGridsView.h"
#include "core/routines/Outcome.h"
#include "core/workspace/MainWindowView.h"

#include <QMetaObject>
#include <QObject>
#include <QString>

#include <functional>
#include <optional>

class DataModule;
namespace db {
class Table;
}
namespace zelk {
struct AppContext;
}
class DayGrids;
class MealsController;
class PickList;
class QWidget;

namespace entry {
class FoodGridDelegate;
}

class FoodEntryController : public QObject, public zelk::DayGridsView, public zelk::DayGridView {
 public:
  // The windows the food grid opens; tests script them, so none blocks.
  struct Windows {
    std::function<void(PickList&)> runPickList;            // default: exec()
    std::function<std::optional<double>()> runCalculator;  // default: the calculator window
    std::function<void()> runQuickEntry;                   // the quick-entry window
  };

  FoodEntryController(zelk::AppContext& ctx, DataModule& dm, const zelk::MainWindowView& views,
                      MealsController& meals, QWidget* window, DayGrids* grids);
  ~FoodEntryController() override;

  Windows& windows() { return windows_; }

  // A key typed in the food grid (13 for Enter) in its current column.
  void typeInFoodGrid(int key);
  // The ellipsis button of the current food-grid cell.
  void pressFoodCellButton();
  // A calculator result for the amount of the current food row.
  void takeCalculatorAmount(double result);
  // The grid gets the focus, or a cell of another column.
  void foodGridEntered();
  // The dish grid DBGrid_M: a new dish row in the current meal (double
  // click, Insert, or a key on an empty grid), and Enter in its name column.
  void startNewDish();
  void typeInDishGrid(int key);
  void FocusFoodGrid();
  // The pick list over the candidate list, modal; true when a candidate
  // was entered.
  bool ShowCandidateList();
  // Shortly after the first show: the entry grid, unless someone already
  // types in a grid.
  void focusEntryAfterShow();

  // ---- zelk::DayGridsView -------------------------------------------------------
  void bindGridsToDay() override;
  void bindGridsToSummary() override;
  void setFoodNameColumnsEditable(bool editable) override;
  void selectTab(int tab) override;
  void focusEntryGrid() override;
  void startFocusTimer() override;

  // ---- zelk::DayGridView ---------------------------------------------------------
  void selectAmountColumn() override;
  void selectNameColumn() override;
  // The cell editor opens once the event that moved the cell is over.
  void openNameInputMethod() override;
  void takeFocusFromFoodGrid() override;
  void focusFoodGrid() override;
  void showOptionsPage() override;
  bool optionsPageShown() const override;
  void pressMealButton(const QString& meal) override;
  void pressAllFoodsButton() override;

  // Panel5: 1 while the calculator's result goes into the amount.
  int calculatorToAmount() const { return calculatorToAmount_; }
  // While an entry window is shown below the grids, the food grid keeps a
  // new row it loses the focus to that window: the pick goes into it.
  void keepNewRowOnLeave(bool keep) { keepsNewRowOnLeave_ = keep; }
  // On the page of food categories nothing is entered or edited: shows why,
  // selects breakfast and gives true.
  bool refusedOnCategoryPage();

 private:
  void installFoodEntry();
  void installDishEntry();
  void foodGridKey(int column, int key);
  // What the lookup of a typed food name did: whether the food was taken,
  // the name typed, and whether a failure it showed ended the entry.
  struct TypedLookup {
    bool accepted = false;
    bool ended = false;
    QString typed;
  };
  // False when an engine error ended it (shown).
  bool runTypedFoodLookup();
  zelk::Result<TypedLookup> lookUpTypedName(db::Table& foods);
  void enterTypedDish();
  void foodEditButton(int column);
  void writeCalculatorAmount(double result);
  bool appendFoodRow();
  bool canStartDish();
  void foodGridFocusChanged(QWidget* old, QWidget* now);
  void selectFoodColumn(int column);

  zelk::AppContext& ctx_;
  DataModule& dm_;
  const zelk::MainWindowView& views_;
  MealsController& meals_;
  int calculatorToAmount_ = 0;  // Panel5: the calculator's result goes into the amount
  QWidget* window_;
  DayGrids* grids_;
  entry::FoodGridDelegate* foodDelegate_ = nullptr;
  // The food grid's watch on the application's focus changes; cut first
  // when the window goes, before its children are deleted.
  QMetaObject::Connection foodGridFocus_;
  Windows windows_;
  bool foodEditorPending_ = false;
  bool keepsNewRowOnLeave_ = false;
  // Raised while the grid drops the untouched new row it was left with.
  int leavingGrid_ = 0;
  // Text for the name editor the next time it opens (another try).
  QString pendingNameText_;
};
