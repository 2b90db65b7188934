#pragma once
// The food composition editor without its widgets: the working food table
// rebuilt from the built-in foods and the current user food library each
// time the editor opens, the category and search views over it, the user
// foods added, copied, edited, marked, deleted and cleared, the library
// saved and opened, the grid column settings, and what closing hands back
// to the day side. Built-in foods are never changed. Every operation runs
// its table work in attempt: an error of the engine comes back as its
// outcome.
#include "core/foods/FoodLibraryNames.h"
#include "core/foods/UserFoodLibrary.h"
#include "core/routines/Outcome.h"
#include "core/tables/Nutrients.h"
#include "platform/table/Table.h"

#include <QString>
#include <QStringList>

#include <array>
#include <functional>
#include <optional>

class DataModule;

namespace zelk {

struct AppContext;

class ProgressView;

// Grid positions: 0 the name, 1 the edible portion, 2..39 the nutrients.
constexpr int kFoodGridColumns = 40;
QString FoodGridField(int position);

struct FoodGridColumns {
  std::array<bool, kFoodGridColumns> shown{};  // position 0 is always shown
  bool frozen = false;                         // the name column stays put
};
// [SwCf] yys1..yys39 (default shown) and GridFix (default off), booleans
// written "1" / "0"; "True" / "False" of earlier builds are read as well.
FoodGridColumns ReadFoodGridColumns(const AppContext& ctx);
void WriteFoodGridColumn(const AppContext& ctx, int position, bool shown);
void WriteFoodGridFrozen(const AppContext& ctx, bool frozen);

// One food as the edit box holds it.
struct FoodRecord {
  QString name;
  QString mainCategory;
  QString subCategory;
  QString pagodaCategory;
  QString edible;  // 食部 in percent, as text
  std::array<std::optional<double>, nutrients::kCount> values{};
};

// The text a nutrient value shows in the editor: a composition marker as
// its symbol, any other number in its shortest form, none as "".
QString FoodValueText(const std::optional<double>& value);
// The value of a typed text: a marker symbol, a number, or none for "";
// nullopt in `ok` terms when the text is neither.
std::optional<std::optional<double>> ParseFoodValue(const QString& text);

// What value box `position` of the edit box (1 the edible portion, 2..39
// the nutrients at position - 2) holds: the largest value (per 100 g, what
// 100 g of the pure nutrient hold in its unit; the portion 100 %) and the
// decimals a value may have.
double FoodBoxMax(int position);
int FoodBoxDecimals(int position);
// The text of a value box as it is posted: empty is "no data" (never 0), a
// marker symbol its marker; else a number, not negative, at most
// FoodBoxMax with at most FoodBoxDecimals decimals (the portion's text also
// fits its 4 bytes). Anything else is refused with the message that names
// the box and the text.
Result<std::optional<double>> CheckFoodBoxText(int position, const QString& text);
// The same for a whole record: the first value or portion that does not fit.
Outcome CheckFoodRecord(const FoodRecord& record);

// The last value box of the first value page (硒, Y57); the boxes after it
// are on the second page.
constexpr int kFoodFirstPageLast = 30;
inline int FoodBoxPage(int position) { return position <= kFoodFirstPageLast ? 0 : 1; }

// The edit box as the user typed it: the name, the three category boxes and
// the texts of value boxes 1..39 (position 0 unused).
struct FoodEntry {
  QString name;
  QString mainCategory;
  QString subCategory;
  QString pagodaCategory;
  std::array<QString, kFoodGridColumns> boxes{};
};
// The record the entry posts; a box that does not fit is left out (posts
// check the boxes first, FirstRefusedBox).
FoodRecord FoodRecordOf(const FoodEntry& entry);
// The first value box, in position order, whose text is refused, with the
// message that says why.
struct RefusedBox {
  int position = 0;
  Outcome why;
};
std::optional<RefusedBox> FirstRefusedBox(const FoodEntry& entry);

// The fields of the edit box in the order Enter walks them: the name, the
// three category boxes, then the value boxes by position.
enum FoodEntryField { kNameField = -4, kMainCategoryField, kSubCategoryField, kPagodaField };
// The field Enter moves to from `from` (a value box: its position) on value
// page `page`: after the category boxes the first box of the page, then
// its boxes in order, from its last box the name again. 0 for none.
int NextFoodEntryField(int from, int page);

// A main category typed or chosen in the edit box: its sub-categories and
// the defaults it brings.
struct CategoryChoice {
  QStringList subCategories;
  QString subCategory;
  QString pagodaCategory;
};

class FoodEditorModel {
 public:
  explicit FoodEditorModel(DataModule& dm);
  ~FoodEditorModel();
  FoodEditorModel(const FoodEditorModel&) = delete;
  FoodEditorModel& operator=(const FoodEditorModel&) = delete;

  // The run's context the editor's settings are stored through.
  const AppContext& context() const;
  // The working food table as the editor shows it.
  db::Table& workingFoods() { return workingFoods_; }
  // Told when the working table's current row moves by anything but the
  // model's own work (the user's moves, a filter, a search), so that the
  // window shows that row's food; none after release().
  void setRowMoved(std::function<void()> moved) { rowMoved_ = std::move(moved); }

  bool libraryChanged() const { return libraryChanged_; }
  const QString& currentLibraryFile() const { return currentLibraryFile_; }
  const QStringList& knownFoodNames() const { return knownFoodNames_; }
  const QString& lastMainCategory() const { return lastMainCategory_; }
  bool busy() const { return busy_; }
  // "3/1890": the current row of the view and its number of rows.
  QString rowPosition() const;
  // Moves the view to row `recNo` (from 1), the pending edit posted or
  // cancelled as the table does; outside the view nothing moves. The
  // window's showing of the row (setRowMoved) runs inside the move.
  Outcome moveToRow(int recNo);
  // One row down (step > 0) or up, never past either end.
  Outcome stepRow(int step);

  // ---- opening and views ---------------------------------------------------
  // Rebuilds the working table with the current library's foods and opens
  // it; a first run writes the default library and keeps its path. A
  // library that could not be read comes back (the table then holds the
  // built-in foods); a working table that will not open as well.
  Outcome activate();
  // Every food, on the first row; the first tree node counts as selected.
  Outcome showFirstCategory();
  Outcome filterMainCategory(const QString& mainCategory);
  Outcome filterSubCategory(const QString& subCategory);
  // The foods whose name contains the text. Empty text: a warning and
  // nothing else; no match: "没有此食物" and an empty view. The scan of the
  // names steps `progress` once a food, from 0 to the number of foods.
  Outcome search(const QString& text, ProgressView* progress = nullptr);

  // ---- the current food ----------------------------------------------------
  static bool isUserFoodCode(const QString& code);
  // A user food (or a row without a code) is current.
  Result<bool> currentIsUserFood();
  Result<FoodRecord> currentRecord();
  // The sub-categories of the category table for a main category.
  Result<QStringList> subCategoriesOf(const QString& mainCategory);
  // What a main category chosen in the edit box brings; nothing for one
  // without defaults, which leaves the boxes as they are.
  Result<std::optional<CategoryChoice>> categoryChoiceOf(const QString& mainCategory);

  // ---- editing ---------------------------------------------------------------
  // Starts a new user food (the last row when its name is empty) with the
  // defaults of the tree selection; it is posted by postFood.
  Outcome addFood();
  // A copy of the current food as a new user food named "*" + its name.
  Outcome copyAddFood();
  // Writes the record into the current user food (or the new one) and
  // posts it. A new or changed name another food has already cancels the
  // edit after the message (a food keeping its name is not checked); a built-in food is never changed; a value that does not fit
  // (CheckFoodRecord) writes nothing and leaves the edit pending.
  Outcome postFood(const FoodRecord& record);
  void cancelEdit();
  // Whether the edit box is being edited (its button saves), and so what
  // closing or saving posts first: set by 修改 and the adds, cleared by a
  // post, a cancel or a row shown in browse state.
  bool editing() const { return editing_; }
  void setEditing(bool editing) { editing_ = editing; }
  // 修改 on the current food: refused (nothing to show) on a built-in food.
  Outcome startEditing();
  // A record being edited or added that a save or the close posts first.
  bool editPending() const;
  // A row shown in browse state ends the editing.
  void endEditingInBrowse();
  // A composition marker in nutrient k of the current user food.
  Outcome setMarker(int k, nutrients::Marker marker);
  // Deletes the current user food, after the question when `ask`. The
  // library counts as changed whatever the answer.
  Outcome deleteCurrent(bool ask);
  // Every user food, after the question.
  Outcome clearUserFoods();
  // The tree node the user last chose (a main category, or a
  // sub-category with an empty main), for the defaults of a new food.
  void setTreeSelection(const QString& mainCategory, const QString& subCategory);

  // ---- files -----------------------------------------------------------------
  // To the current library file, or through the save-as dialog.
  Outcome save();
  Outcome saveAs();
  Outcome saveTo(const QString& file);
  // The open dialog, then the file's foods: open mode in place of the
  // current user foods, append mode added to them.
  Result<LibraryImport> openFile(LibraryMode mode);
  Result<LibraryImport> openLibrary(const QString& file, LibraryMode mode);

  // ---- closing ---------------------------------------------------------------
  // The save question when the library changed. Not ok: the window stays
  // open (a cancelled save-as, a failed save).
  Outcome confirmClose(const std::optional<FoodRecord>& pending);
  // Hands the working table back to the day side and removes the scratch
  // tables; the working table itself stays. Tells of no row moves after.
  void release();

 private:
  Outcome openTables();
  Outcome searchNames(const QString& text, ProgressView* progress);
  // The same as their public forms, for table work already in attempt.
  bool userFoodCurrent();
  FoodRecord recordOfRow();
  void newRecordDefaults(db::Table& t);
  bool nameTaken(const QString& name);
  void markChanged() { libraryChanged_ = true; }

  DataModule& dm_;
  db::Table workingFoods_{foodlib::kWorkingTableComponent};
  db::Table categoryTable_{QStringLiteral("DBTable_SWLB")};  // the installed categories
  std::function<void()> rowMoved_;
  bool libraryChanged_ = false;
  QString currentLibraryFile_;
  QStringList knownFoodNames_;
  QString lastMainCategory_;
  QString selectedMain_;
  QString selectedSub_;
  bool busy_ = true;
  bool editing_ = false;
  bool copying_ = false;
  bool released_ = false;
};

}  // namespace zelk
