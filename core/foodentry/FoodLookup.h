#pragma once
// From a food name typed into the day's food grid to the food to enter:
// the typed text is tried as pinyin initials of the food names first, then
// as a part of the names in the working food composition table
// DBTable_SWCF. The candidates land in the candidate list DBTable_CX (BH,
// Name, 类别1, 类别2, 类别3 of each food); what the window does next is the
// action of the result.
//
// The window's Enter key in the name column runs, with the day grids frozen
// and the positions remembered in the context's dishRecNo / foodRecNo:
//   result = LookupTypedFood(dm, typedName);
//   a failed result.outcome: shown, and the entry ends there
//   EnterFood:    EnterCandidate(dm, result.target), then the amount column
//   ShowPickList: the pick list over DBTable_CX, for result.target
//   ShowMessage:  a warning with result.message (OK button)
// and, when result.accepted(), enables the save items and puts the day
// tables back on the remembered rows.
//
// An engine error (db::Error) of the lookup and of the entry is their
// failure; the searches and fills below still let it reach the caller.
#include "core/routines/Outcome.h"

#include <QString>
#include <QStringList>

class DataModule;

namespace zelk {

struct DataModuleFlags;
class FoodTables;

inline const QString kNoSuchFood = QStringLiteral("没有这个食物");

struct FoodLookupResult {
  enum class Action {
    Nothing,       // an empty text, or the meal view refused the entry (and was corrected)
    EnterFood,     // exactly one food: the candidate list's current row
    ShowPickList,  // several foods in the candidate list
    ShowMessage,   // no food: show `message`
  };
  Action action = Action::Nothing;
  int target = 0;      // where the food goes: 0 the day, 1 the current library dish
  int candidates = 0;  // rows written into the candidate list
  QString message;
  // A name taken from the initials counts as looked up even when the table
  // no longer holds it: the entry moves on to the amount all the same.
  bool fromInitials = false;
  // The engine's error that stopped the lookup (then Nothing is to be done).
  Outcome outcome;

  bool accepted() const {
    return fromInitials || action == Action::EnterFood || action == Action::ShowPickList;
  }
};

// The typed food entry of the day grid (target 0): nothing when
// CanEnterFood refuses or the text is empty; else the candidate list is
// emptied and the text matched against the food group's names by initials. No
// match: the text is searched as part of the food names; one: that name is;
// several: every food whose name contains one of them goes to the pick list.
FoodLookupResult LookupTypedFood(DataModule& dm, const QString& typed);

// Appends every food of DBTable_SWCF (its filter switched off) whose name
// contains the text, character by character, to the candidate list: one
// food is entered at once, several go to the pick list, none gives the
// message "没有这个食物". The target is kept in the data module's flags.pickListTarget.
// An empty text contains nothing.
FoodLookupResult SearchFoodTable(FoodTables& foods, DataModuleFlags& flags, const QString& text,
                                 int target);

// For every name in order, appends every food whose name contains it (a
// food containing several names is listed once for each); gives the count.
int FillFoodCandidates(FoodTables& foods, const QStringList& names);

// Writes the candidate list's current food into the current day food row
// (target 0: code, name, pagoda category, meal and link from the current
// dish, the meal's pseudo-dish first in ingredient-list mode or when the
// day has no dish) or into the current library dish (target 1), with the
// amount-change recalculation let through again.
Outcome EnterCandidate(DataModule& dm, int target);

// Filters DBTable_SWCF on exactly that name and gives true when its first
// row carries it; that row is then current and the filter stays on.
bool LocateFood(FoodTables& foods, const QString& name);

}  // namespace zelk
