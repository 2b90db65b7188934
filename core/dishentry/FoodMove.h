#pragma once
// Moving the current food row of the day into a dish of another meal: the
// dishes it may go to, meal by meal, and the move itself.
#include "core/routines/Outcome.h"

#include <QString>
#include <QStringList>

#include <array>
#include <functional>

namespace zelk {

class DayTables;
class MainWindowView;

namespace dishentry {

inline const QString kSameMealRefused = QStringLiteral("不能将食物转移到当前餐别中。");

// The six meals of the move tree in their order.
const std::array<QString, 6>& MoveTreeMeals();

struct MoveTargets {
  QString food;                          // Name of the current food row
  std::array<QStringList, 6> dishes;     // per meal of MoveTreeMeals(), day order
};

// The dishes of the day by meal, read without touching the day's views: in
// recipe mode the current dish is left out. The dishes of the food's own
// meal are listed; a move into them is refused by MoveFoodToDish.
Result<MoveTargets> CollectMoveTargets(DayTables& day);

// Moves the current food row into that dish; refused (nothing changed) when
// the meal is the food's own, cancelled when there is no food or dish.
// `resort` re-sorts the day by meal. An engine error is the failure.
Outcome MoveFoodToDish(DayTables& day, const MainWindowView& views, const QString& meal,
                       const QString& dish, const std::function<Outcome()>& resort);

}  // namespace dishentry
}  // namespace zelk
