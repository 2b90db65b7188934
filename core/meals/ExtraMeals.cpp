/*
 * Hides an extra meal by putting a mark in front of the category of its food rows, and shows it by
 * taking the mark off. ToggleExtraMealFoods drives this over the current tab's foods or, with a
 * week loaded, over one day after another opened in the same DayTables, while MarkMealRows
 * rewrites the rows. Filters, notifications and the current tab are changed on the way and put
 * back by scope objects, whose order of declaration matters.
 */
#include "core/meals/ExtraMeals.h"

#include "core/context/AppContext.h"
#include "core/datamodule/DayTableOps.h"
#include "core/basedata/Folders.h"
#include "core/datamodule/DayTables.h"
#include "core/routines/Prompter.h"
#include "core/settings/IniKeys.h"
#include "core/settings/Settings.h"
#include "core/tables/DayFields.h"
#include "core/workspace/Workspace.h"
#include "core/routines/Attempt.h"
#include "platform/ini/IniFile.h"
#include "platform/os/WinPath.h"
#include "platform/table/Table.h"
#include "platform/table/TableFreeze.h"
#include "platform/text/Gbk.h"

#include <QFileInfo>

namespace zelk::meals {
namespace {

using folders::kWorking;
using inikeys::kZElkOption;
using dayfields::kCategory;
using dayfields::kMeal;
// 类别 is 22 bytes wide: the mark and 20 bytes of the category fit.
constexpr int kCategoryBytes = 20;

bool validMeal(int k) { return k >= 1 && k <= 3; }

bool fileExists(const QString& path) { return QFileInfo::exists(path); }

// A table's filter and filter switch, put back at the end of a scope.
class FilterKeep {
 public:
  explicit FilterKeep(db::Table& t) : t_(t), filter_(t.filter()), filtered_(t.filtered()) {}
  ~FilterKeep() {
    try {
      t_.setFilter(filter_);
      t_.setFiltered(filtered_);
    } catch (...) {
      // Only reached while an engine error is already on its way out.
    }
  }
  FilterKeep(const FilterKeep&) = delete;
  FilterKeep& operator=(const FilterKeep&) = delete;

 private:
  db::Table& t_;
  db::Filter filter_;
  bool filtered_;
};

}  // namespace

QString ExtraMealName(int k) {
  static const char* const names[3] = {"早加餐", "午加餐", "晚加餐"};
  return validMeal(k) ? QString::fromUtf8(names[k - 1]) : QString();
}

QString MainMealName(int k) {
  static const char* const names[3] = {"早餐", "午餐", "晚餐"};
  return validMeal(k) ? QString::fromUtf8(names[k - 1]) : QString();
}

QString JcKey(int k) { return QStringLiteral("JC") + QString::number(k); }

QString MarkedCategory(const QString& category, const QString& prefix) {
  QString rest = category;
  // One old mark goes first, so marking twice gives _谷类 and not __谷类.
  if (rest.startsWith(QLatin1Char('_'))) rest.remove(0, 1);
  // Counted in bytes, as the field is: eleven Chinese characters take 22 bytes in GBK and are cut
  // to ten, also when the prefix is empty.
  return prefix + gbk::truncate(rest, kCategoryBytes);
}

int MarkMealRows(db::Table& foods, const QString& meal, const QString& prefix) {
  if (!foods.isOpen() || foods.isEmpty()) return 0;
  const int mealColumn = foods.fieldIndex(kMeal);
  const int categoryColumn = foods.fieldIndex(kCategory);
  int changed = 0;
  // Positions are taken before each write: a view that drops a marked row
  // (a filter on 类别) is walked from the same place again.
  int row = 0;
  while (row < foods.recordCount()) {
    const QString category = foods.valueAt(row, categoryColumn).toString();
    if (foods.valueAt(row, mealColumn).toString() != meal || category.isEmpty()) {
      ++row;
      continue;
    }
    const int before = foods.recordCount();
    // Record numbers start at 1, while valueAt counts rows from 0.
    foods.setRecNo(row + 1);
    foods.edit();
    foods.setValue(kCategory, MarkedCategory(category, prefix));
    foods.post();
    ++changed;
    // With three rows in view, a marked row 0 that the filter drops leaves two, and the next row
    // has moved up to 0. A pass either advances or shortens the view, so the loop ends.
    if (foods.recordCount() >= before) ++row;
  }
  return changed;
}

bool WriteExtraMealKeys(ini::IniCache& cache, const QString& iniPath,
                        const std::array<bool, 3>& shown) {
  bool ok = true;
  // The write stands left of && so that a failed key does not keep the later ones from being
  // written.
  for (int k = 1; k <= 3; ++k)
    ok = WriteExtraMealKey(cache, iniPath, k, shown[size_t(k - 1)]) && ok;
  return ok;
}

bool WriteExtraMealKey(ini::IniCache& cache, const QString& iniPath, int k, bool shown) {
  return cache.writeString(iniPath, kZElkOption, JcKey(k),
                           shown ? QStringLiteral("1") : QStringLiteral("0"));
}

std::optional<std::array<bool, 3>> ReadExtraMealKeys(ini::IniCache& cache, const QString& iniPath) {
  if (!fileExists(iniPath)) return std::nullopt;
  // Only the value 1 counts as shown: a missing key reads 0, and a 2 is hidden as well.
  std::array<bool, 3> shown{};
  for (int k = 1; k <= 3; ++k)
    shown[size_t(k - 1)] = cache.readInt(iniPath, kZElkOption, JcKey(k), 0) == 1;
  return shown;
}

bool DayHasEntries(const AppContext& ctx, int tab) {
  const QString name = ctx.prefixOfTab(tab) + QString::number(tab);
  for (const QString& suffix : {zelk::dayfields::kDishFile, zelk::dayfields::kFoodFile}) {
    if (!ctx.appFileExists(kWorking + name + suffix)) return false;
    // A table that cannot be opened counts as one without rows, so the answer is false instead of
    // an error.
    const bool rows = attemptOr(false, [&] {
      db::Table probe(QString(), &ctx.tableSession);
      probe.bind(kWorking, name + suffix);
      probe.open();
      return !probe.isEmpty();
    });
    if (!rows) return false;
  }
  return true;
}

namespace {

QList<int> toggleExtraMealFoods(DayTables& day, Prompter& prompter, Workspace& ws,
                                const QString& prefix, int k) {
  QList<int> marked;
  if (!validMeal(k)) return marked;
  AppContext& ctx = ws.context();
  const QString meal = ExtraMealName(k);
  const bool shown = prefix.isEmpty();

  if (ctx.weekGroupLoaded != 1) {
    db::Table& foods = day.currentFoods();
    db::TableFreeze freeze(foods);
    FilterKeep keep(foods);
    // MarkMealRows reaches only the rows in view, so the filter has to be off.
    foods.setFiltered(false);
    MarkMealRows(foods, meal, prefix);
    // The tab is listed even when no row of the meal was found.
    marked << ctx.currentTab;
    return marked;
  }

  // The scope objects end in reverse order: back reopens the current tab's tables first, then the
  // filters return to those tables, and the freeze ends last. With back declared above the
  // keepers, the filters would go onto the last day walked instead.
  const int current = ctx.currentTab;
  db::TableFreeze freezeFoods(day.foods);
  FilterKeep keepFoods(day.foods);
  FilterKeep keepDishes(day.dishes);
  struct BackToCurrent {
    Workspace& ws;
    Prompter& prompter;
    int tab;
    ~BackToCurrent() {
      // Set before the tables are reopened, so the tab is right even if opening them fails.
      ws.context().currentTab = tab;
      try {
        prompter.show(tab == 7 ? ws.OpenSummaryTables(kWorking, dayfields::kSummaryTables)
                               : ws.OpenExistingDayTables(
                                     kWorking, ws.context().dayPrefix() + QString::number(tab)));
      } catch (...) {
        // Shown here, or already on its way out.
      }
    }
  } back{ws, prompter, current};

  for (int n = 0; n <= 6; ++n) {
    const QString name = ctx.dayPrefix() + QString::number(n);
    if (!ctx.appFileExists(kWorking + name + zelk::dayfields::kFoodFile)) continue;
    ctx.currentTab = n;
    // A day for which this gives false is passed over: no marks, no key and no place in the list.
    if (!prompter.show(ws.OpenExistingDayTables(kWorking, name))) continue;
    UnfilterDayTables(day);
    MarkMealRows(day.foods, meal, prefix);
    marked << n;
    // Each day keeps the switch its rows now follow.
    const QString iniPath = WorkspaceIniPath(ctx, n);
    // A day without a settings file has its rows marked all the same but gets no key.
    if (fileExists(iniPath)) WriteExtraMealKey(ctx.ini, iniPath, k, shown);
  }
  return marked;
}

}  // namespace

Result<QList<int>> ToggleExtraMealFoods(DayTables& day, Prompter& prompter, Workspace& ws,
                                        const QString& prefix, int k) {
  // attempt stands outside the walk, so the return to the current tab has been tried before an
  // error turns into the failure.
  return attempt([&] { return toggleExtraMealFoods(day, prompter, ws, prefix, k); });
}

}  // namespace zelk::meals
