#pragma once
// The three optional extra meals of a day and what their switches change
// without widgets: the names and JC keys, the "_" mark
// that keeps a hidden extra meal's food rows out of the day's totals, and the
// marking of those rows across the current day or a whole loaded week.
#include "core/routines/Outcome.h"

#include <QList>
#include <QString>
#include <array>
#include <optional>

namespace db {
class Table;
}

namespace ini {
class IniCache;
}

namespace zelk {

struct AppContext;
class DayTables;
class Prompter;
class Workspace;

namespace meals {

// Extra meal k: 1 after breakfast, 2 after lunch, 3 after supper.
QString ExtraMealName(int k);  // "早加餐", "午加餐", "晚加餐"
QString MainMealName(int k);   // "早餐", "午餐", "晚餐"
QString JcKey(int k);          // "JC1" .. "JC3" of section ZElkOption

// The 类别 of a food row under the prefix ("_" marks, "" unmarks): one
// leading "_" goes, the rest is kept up to 20 GBK bytes (whole characters
// only), and the prefix goes in front.
QString MarkedCategory(const QString& category, const QString& prefix);

// Writes the marked category into every row of the table's current view
// whose 餐别 is the meal and whose 类别 is not empty. Gives the rows changed.
int MarkMealRows(db::Table& foods, const QString& meal, const QString& prefix);

// The JC keys of one INI file, through the cache given.
bool WriteExtraMealKeys(ini::IniCache& cache, const QString& iniPath,
                        const std::array<bool, 3>& shown);
bool WriteExtraMealKey(ini::IniCache& cache, const QString& iniPath, int k, bool shown);
// The three keys (default 0); nothing when the file does not exist.
std::optional<std::array<bool, 3>> ReadExtraMealKeys(ini::IniCache& cache, const QString& iniPath);

// Day tab n has a dish row and a food row in Working\ (read through tables
// of its own, so the day grids keep their views).
bool DayHasEntries(const AppContext& ctx, int tab);

// Marks ("_") or unmarks ("") the food rows of extra meal k. With a week
// loaded, every day tab 0..6 whose food table exists in Working\ is marked
// and, when it has a settings file, gets its JCk key (1 shown, 0 hidden),
// so that each day shows the switch its rows follow; the tables are then
// bound to the tab that was current again. Otherwise the current day's
// rows only. The food notifications stay off meanwhile and the food
// filter is put back. Gives the tabs whose rows were marked; an error of the
// table engine is the failure, after what the tables' return to the current
// tab had to say.
Result<QList<int>> ToggleExtraMealFoods(DayTables& day, Prompter& prompter, Workspace& ws,
                                        const QString& prefix, int k);

}  // namespace meals
}  // namespace zelk
