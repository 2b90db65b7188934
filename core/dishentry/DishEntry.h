#pragma once
// Dishes in the day's dish grid in recipe mode: a dish typed by name (with
// the optional search of the stored dish library by pinyin initials or a
// part of the name), moving a dish to another meal, deleting a dish or a
// food, storing the current dish into the dish library, and the small
// helpers the window calls before it closes.
//
// The operations ask their questions through the data module's prompter and
// give their refusals back; the window shows them through that prompter. Engine
// errors (db::Error) of the typed dish, the move, the deletes and the store
// are their failure, with flags and frozen grids restored; the library
// searches below still let them reach the caller.
#include "core/routines/Outcome.h"

#include <QString>
#include <QStringList>

class DataModule;

namespace zelk {

struct AppContext;
class DayTables;
class MainWindowView;

namespace dishentry {

inline const QString kLibraryFileMissing = QStringLiteral("文件丢失！(00892)");
inline const QString kLibraryOpenFailed = QStringLiteral("菜肴库打开失败(E062)");
inline const QString kStoreDone = QStringLiteral("操作完成。");

// What the typed-dish road leaves the window to do.
struct TypedDishResult {
  bool pickList = false;     // several library dishes: the pick list (target 2)
  bool entered = false;      // a library dish went into the day
  bool enableSave = false;   // the save items are to be enabled
  Outcome outcome;           // a refusal or notice to show
};

// Enter in the dish grid's name column: posts the dish row just typed and,
// with search entry, looks its name up in the stored library, asking
// whether to enter a dish found there ("录入" / "不录入"). Without a match
// the typed dish stays as it is, without a message. An engine error leaves
// it nothing to do but show that error.
TypedDishResult LookupTypedDish(DataModule& dm, bool searchEntry);

// The library search of a typed name: the found dish's name, or empty (also
// when the pick list was filled: then `pickList`).
struct DishSearch {
  QString found;
  bool pickList = false;
  Outcome outcome;
};
DishSearch SearchDishLibrary(DataModule& dm, const QString& text);
// Every library dish whose Name contains the text, character by character.
DishSearch SearchLibraryDishNames(DataModule& dm, const QString& text);
// For every name in order, every library dish whose Name contains it.
int FillDishCandidates(DataModule& dm, const QStringList& names);

// The candidate's library dish into the day (the pick list's target 2):
// mode "1", factor 1 with the actual-total basis, else scaled to CYZL; a
// dish whose total is 0 is refused with the zero-total warning then.
Outcome EnterPickedLibraryDish(DataModule& dm, const QString& name);

// Moves the current dish and its food rows to the target meal; refused when
// that meal already holds a dish of the same name.
Outcome MoveDishToMeal(DataModule& dm, const MainWindowView& views, const QString& targetMeal);
QString SameDishInMealMessage(const QString& meal, const QString& name);

// Deletes the current dish and every food row of its link, after the
// question; cancelled (nothing to show) when nothing was deleted.
Outcome DeleteCurrentDish(DataModule& dm, const MainWindowView& views);

// Deletes the current food row (asking first with `confirm`) inside a frozen
// view, with the view filters and positions put back; the results are
// refreshed afterwards, also when it was the day's last food. Cancelled when
// nothing was deleted.
Outcome DeleteCurrentFood(DataModule& dm, const MainWindowView& views, bool confirm);

// Posts the day dish and food tables (the summary's on the summary tab).
void PostPendingEdits(DayTables& day);
// The sum of 用量 over the visible food rows; the cursor comes back.
double SumFoodAmounts(DayTables& day);

// Stores the current day dish into the stored dish library under the
// category of that caption: the amounts in grams, each ingredient's values
// for one diner in kilocalories and net weight, always as new rows.
Outcome StoreDishInLibrary(DataModule& dm, const QString& categoryCaption);
QString DuplicateInLibraryMessage(const QString& categoryCaption);

// The typed dish entry method: the four menu items and the two hidden
// buttons as one state; written to Options.ini at every change.
void SetDishEntryMethod(AppContext& ctx, bool immediate);

}  // namespace dishentry
}  // namespace zelk
