#pragma once
// What the dish library window holds and does, without widgets: the
// category shown, the current dish and ingredient, adding, naming and
// deleting dishes and ingredients, amounts, prices, the margin and the
// reference weight, on the data module's dish tables and the working copy
// of DishLibraryFiles. A refusal comes back with the message that says why,
// and so does an error of the table engine: every operation runs its table
// work in attempt, so the window shows what the model gives and forwards
// what the user does without catching.
#include "core/dishes/CategoryFile.h"
#include "core/dishes/DishEditing.h"
#include "core/routines/Outcome.h"

#include <QString>

#include <functional>
#include <optional>

class DataModule;

namespace zelk {

struct AppContext;
class DishLibraryFiles;

// The category that stands for every dish of the library.
inline constexpr int kAllCategories = 16;

// What the window shows of the current dish.
struct DishLibraryView {
  bool hasDish = false;
  QString name;
  QString categoryCaption;  // empty without a category
  int margin = 0;
  QString price;
  int row = -1;  // the dish grid's row to select; -1 while a new row is named
  DishPanel panel;
};

// Where the dish grid's Enter after a name leads.
enum class DishNameStep {
  Refused,         // the name was refused as it was written: nothing more
  Empty,           // no name: the new row taken back, the outcome says why
  NewIngredient,   // on to the first ingredient's name of a new row
  IngredientRows,  // on to the ingredient rows the dish has
};

// Where an ingredient name typed into the grid ended.
enum class IngredientNameStep {
  Refused,     // not taken: no dish to enter it for, no text, no list
  NotEntered,  // no food found or chosen: the row taken back
  Entered,     // the food entered; on to its amount
};

// A cell of the ingredient grid to go on to after an Enter.
struct IngredientCell {
  int row = 0;
  int column = 0;
  bool newRow = false;  // past the last row: a new row's name
};

class DishLibraryModel {
 public:
  // Column numbers of the ingredient grid as the model hands them back.
  static constexpr int kNameColumn = 0;
  static constexpr int kAmountColumn = 1;
  static constexpr int kPriceColumn = 2;

  DishLibraryModel(AppContext& ctx, DataModule& dm, DishLibraryFiles& files);
  DishLibraryModel(const DishLibraryModel&) = delete;
  DishLibraryModel& operator=(const DishLibraryModel&) = delete;

  DishLibraryFiles& files() { return files_; }
  void changed();

  // ---- categories -----------------------------------------------------------
  Result<CategoryButtons> categoryButtons() const;
  // The category a button of this caption stands for (all for one that
  // names none).
  Result<int> categoryOfCaption(const QString& caption) const;
  QString categoryCaption(int category) const;
  int shownCategory() const;
  // Filters the dishes on the category (kAllCategories: every dish) and the
  // details on the current dish.
  Outcome showCategory(int category);

  // ---- what the window shows --------------------------------------------------
  Result<DishLibraryView> currentDish() const;
  // " 菜肴库名: <file>".
  QString libraryStatus() const;
  int shownDishCount() const;
  // The count of the dishes shown, for the library's own pages.
  QString dishCountStatus() const;

  // ---- dishes -----------------------------------------------------------------
  bool hasDish() const;
  // The names of the current dish and ingredient, a new row's too ("" without
  // a row, or when they cannot be read), for the menus' captions.
  QString dishName() const;
  QString ingredientName() const;
  // Whether a new dish row is being named.
  bool namingNewDish() const;
  // The current dish's link key ("" without one), and the dish of such a
  // key made current again in the category shown (false: not there).
  Result<QString> currentDishLink() const;
  Result<bool> returnToDish(const QString& link);
  // "添加菜肴": refused without a category; the category filtered again so
  // that a name refused or taken back later leaves it on the dish current
  // now. Gives whether that dish was made current again.
  Result<bool> addDish();
  // The double click on the dish grid: the same refusal as a notice.
  Outcome addDishByGrid();
  // A new dish row (the one being named when there is one already), with no
  // ingredients; gives its grid row. Nothing when the table is not open.
  Result<std::optional<int>> startDish();
  // The current dish's grid row for its rename; nothing without a dish.
  std::optional<int> renameDish();
  // The name written into the grid: refused with why (the new row taken
  // back), or written and posted.
  Outcome nameDish(const QString& name);
  // Enter after the dish name.
  DishNameStep finishDishName(Outcome& outcome);
  // Deletes the current dish, after the question when `ask`: cancelled by
  // the answer.
  Outcome deleteDish(bool ask);
  // Moves the current dish by rows (the mouse wheel); false when it stays.
  Result<bool> moveDish(int rows);
  // The dish of the grid's row made current, its ingredients and texts shown.
  Outcome selectDish(int row);

  // ---- ingredients --------------------------------------------------------------
  bool ingredientsOpen() const;
  bool hasIngredient() const;
  // Whether a new ingredient row is being entered.
  bool enteringNewIngredient() const;
  Result<bool> ingredientNamed() const;
  // The grid row of the current ingredient, or of the new row being entered.
  int ingredientRow() const;
  // The grid row of the ingredient table's current record.
  int ingredientRecordRow() const;
  // Whether ingredients may be entered for the current dish (the pickers'
  // "录入主料" and "速录主料"): refused with why while it has no name.
  Outcome checkDishTakesIngredients() const;
  // A new ingredient row (the one being entered when there is one); gives
  // its grid row.
  Result<std::optional<int>> startIngredient();
  // The double click on the ingredient grid: the Enter after the next dish
  // name leads to a new ingredient row.
  void markAdding() { addingDish_ = true; }
  // A row started and left without a name is taken back; gives the grid row
  // to show then (-1 when none is left), nothing when no row was taken back.
  Result<std::optional<int>> dropUnnamedIngredient();
  // The name typed into the grid's row `gridRow`: looked up in the food
  // table and entered under its dish's category; `pickFromList` runs the
  // pick list when several foods match and gives whether one was chosen.
  IngredientNameStep enterIngredientName(const QString& typed, int gridRow,
                                         const std::function<bool()>& pickFromList,
                                         Outcome& outcome);
  // An amount or a unit price written into the grid: recomputed.
  Outcome ingredientPosted(const QString& field);
  // Enter after an amount or a price: recomputed unless the write just
  // did, then the cell to go on to.
  std::optional<IngredientCell> ingredientEnter(int column, Outcome& outcome);
  // The ingredient of the grid's row made current.
  Outcome selectIngredient(int row);
  // Moves the current ingredient by rows (the mouse wheel); false when it stays.
  Result<bool> moveIngredient(int rows);
  // The calculator's amount: only for a named ingredient.
  Outcome checkIngredientNamed() const;
  Result<double> currentAmount() const;
  Outcome setAmount(double grams);
  Outcome deleteIngredient(bool ask);

  // ---- cost and weight ----------------------------------------------------------
  // Whether a margin typed differs from the current dish's.
  Result<bool> marginDiffers(int margin) const;
  // The margin of the current dish and its price; 100 or more is refused.
  Outcome setMargin(int margin);
  int referenceWeight() const { return referenceWeight_; }
  // Below one gram nothing changes (false).
  bool setReferenceWeight(double grams);
  // The stored reference weight read again (after its dialog).
  void reloadReferenceWeight();

  // ---- the whole library --------------------------------------------------------
  struct RefreshRange {
    int count = 0;
    int start = 0;  // dishes done before this pass (its resume row − 1)
  };
  // Every dish unfiltered, and the pass's range; nothing when the dishes
  // are not open.
  Result<std::optional<RefreshRange>> prepareRefresh();
  // "刷新全部菜肴数据": the refresh's failure, or its closing notice.
  Outcome refreshAll(const std::function<void(int done, int count)>& progress,
                     const std::function<void(int ingredients)>& step);

  // ---- closing ------------------------------------------------------------------
  // The save question when the library changed: not ok, the window stays
  // open. After a change the library's tables and the print selection are
  // closed and the day side's dish names read again; a failure there is a
  // notice, the window closes all the same.
  Outcome close();

 private:
  IngredientNameStep enterIngredientNameInTables(const QString& typed, int gridRow,
                                                 const std::function<bool()>& pickFromList,
                                                 Outcome& outcome);

  AppContext& ctx_;
  DataModule& dm_;
  DishLibraryFiles& files_;
  int referenceWeight_ = 100;
  bool addingDish_ = false;  // from adding a dish to the next rename
  bool dishNameRefused_ = false;
  // The field and row of the last ingredient write that was recomputed, so
  // that the Enter after it does not recompute (and report) again.
  QString lastPostedField_;
  int lastPostedRow_ = 0;
};

}  // namespace zelk
