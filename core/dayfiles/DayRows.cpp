#include "core/dayfiles/DayRows.h"

#include "core/routines/WorkProgress.h"
#include "core/tables/BlankValue.h"
#include "core/tables/DayFields.h"
#include "core/tables/Nutrients.h"
#include "core/tables/TableLayouts.h"
#include "core/workspace/WorkspaceRewrite.h"
#include "platform/table/Table.h"

#include <QHash>
#include <QSet>
#include <algorithm>
#include <array>
#include <cmath>
#include <optional>
#include <unordered_map>

namespace zelk {
namespace {

using dayfields::kMeal;
using dayfields::kLink;
using dayfields::kName;

// The columns of a table in the order of their names, so that a row's map
// is built by appending at its end.
std::vector<int> columnsByName(const db::FieldDefs& defs) {
  std::vector<int> order(defs.size());
  for (size_t c = 0; c < defs.size(); ++c) order[c] = int(c);
  std::stable_sort(order.begin(), order.end(),
                   [&](int a, int b) { return defs[size_t(a)].name < defs[size_t(b)].name; });
  return order;
}

QVariantMap readRow(db::Table& t, int row, const db::FieldDefs& defs, const std::vector<int>& byName) {
  QVariantMap out;
  for (int c : byName) {
    const QVariant v = t.valueAt(row, c);
    if (IsBlankValue(v)) continue;
    out.insert(out.cend(), defs[size_t(c)].name, v);
  }
  return out;
}

void fixMeal(QVariantMap& row) {
  const auto it = row.find(kMeal);
  if (it != row.end()) *it = CurrentMealName(it->toString());
}

// A food row of the 28-value layout moved into the current fields; the
// values the old order lacks stay empty.
QVariantMap convertOldFood(const QVariantMap& old) {
  QVariantMap out;
  for (const QString& f : {QStringLiteral("BH"), kName, QStringLiteral("用量"),
                           QStringLiteral("类别"), kMeal, kLink})
    if (old.contains(f)) out.insert(f, old.value(f));
  std::array<std::optional<double>, nutrients::kOldCount> values;
  for (int i = 0; i < nutrients::kOldCount; ++i) {
    const QString field = QStringLiteral("Y%1").arg(i + 1, 2, 10, QLatin1Char('0'));
    for (auto it = old.begin(); it != old.end(); ++it)
      if (it.key().compare(field, Qt::CaseInsensitive) == 0) values[size_t(i)] = it->toDouble();
  }
  const auto current = nutrients::fromOldOrder(values);
  for (int k = 0; k < nutrients::kCount; ++k)
    if (current[size_t(k)]) out.insert(nutrients::dayField(k), *current[size_t(k)]);
  return out;
}

// Appends the rows to an open table in one batch, each posted as ever: the
// fields the target has, set by position. The positions of the names seen
// are looked up once for the whole table.
void appendRows(db::Table& t, const std::vector<QVariantMap>& rows, WorkProgress* progress) {
  if (rows.empty()) return;
  // The rows read from one table share their field names' text, so a name
  // is mostly found by the address of its characters (the rows, and so
  // those addresses, live for the whole call).
  std::unordered_map<const QChar*, int> columns;
  const auto columnOf = [&](const QString& name) {
    const auto [it, added] = columns.try_emplace(name.constData(), -1);
    if (added) it->second = t.hasField(name) ? t.fieldIndex(name) : -1;
    return it->second;
  };
  db::Batch batch(t);
  for (const QVariantMap& row : rows) {
    t.append();
    for (auto it = row.begin(); it != row.end(); ++it)
      if (const int c = columnOf(it.key()); c >= 0) t.field(c).setValue(it.value());
    t.post();
    Step(progress);
  }
  batch.commit();
}

}  // namespace

const QStringList& MealOrder() {
  static const QStringList order{QStringLiteral("早餐"),   QStringLiteral("午餐"),
                                 QStringLiteral("晚餐"),   QStringLiteral("早加餐"),
                                 QStringLiteral("午加餐"), QStringLiteral("晚加餐")};
  return order;
}

QString CurrentMealName(const QString& meal) {
  return meal == QStringLiteral("加餐") ? QStringLiteral("午加餐") : meal;
}

DayRows ReadDayRows(db::Table& dishes, db::Table& foods, WorkProgress* progress) {
  DayRows out;
  Stage(progress,
        (dishes.isOpen() ? dishes.recordCount() : 0) + (foods.isOpen() ? foods.recordCount() : 0));
  if (dishes.isOpen()) {
    dishes.setFiltered(false);
    const db::FieldDefs dishDefs = dishes.fieldDefs();
    const std::vector<int> byName = columnsByName(dishDefs);
    for (int r = 0; r < dishes.recordCount(); ++r) {
      QVariantMap row = readRow(dishes, r, dishDefs, byName);
      fixMeal(row);
      out.dishes.push_back(std::move(row));
      Step(progress);
    }
  }
  if (!foods.isOpen()) return out;
  foods.setFiltered(false);
  const db::FieldDefs foodDefs = foods.fieldDefs();
  const std::vector<int> byName = columnsByName(foodDefs);
  const bool oldLayout = !foods.hasField(nutrients::dayField(nutrients::kCount - 1));
  for (int r = 0; r < foods.recordCount(); ++r) {
    Step(progress);
    QVariantMap row = readRow(foods, r, foodDefs, byName);
    if (oldLayout) row = convertOldFood(row);
    fixMeal(row);
    if (!row.contains(kName) || !row.contains(kMeal)) continue;
    out.foods.push_back(std::move(row));
  }
  return out;
}

DayRows ReadDayFiles(const QString& folder, const QString& dishFile, const QString& foodFile,
                     WorkProgress* progress) {
  db::Table dishes, foods;
  dishes.bind(folder, dishFile);
  foods.bind(folder, foodFile);
  // A missing table reads as one without rows.
  if (dishes.exists()) dishes.open();
  if (foods.exists()) foods.open();
  return ReadDayRows(dishes, foods, progress);
}

bool IsAmountField(const QString& field) {
  return field.compare(QStringLiteral("用量"), Qt::CaseInsensitive) == 0;
}

namespace {

// The nutrient position of a day field ("Y01".."Y38", any case), -1 for
// any other field.
int nutrientOfField(const QString& field) {
  if (field.size() != 3 || field[0].toUpper() != QLatin1Char('Y')) return -1;
  bool ok = false;
  const int n = QStringView(field).mid(1).toInt(&ok);
  return ok && n >= 1 && n <= nutrients::kCount ? n - 1 : -1;
}

}  // namespace

bool DayValuesAreSane(const DayRows& rows) {
  // The field names of one table's rows share their text: each is looked
  // up once.
  std::unordered_map<const QChar*, int> kinds;  // -2 amount, -1 other, else k
  auto sane = [&](const std::vector<QVariantMap>& table) {
    for (const QVariantMap& row : table)
      for (auto it = row.begin(); it != row.end(); ++it) {
        const int type = it->typeId();
        if (type != QMetaType::Double && type != QMetaType::Float && type != QMetaType::Int &&
            type != QMetaType::LongLong)
          continue;
        const auto [kind, added] = kinds.try_emplace(it.key().constData(), -1);
        if (added) kind->second = IsAmountField(it.key()) ? -2 : nutrientOfField(it.key());
        const double v = it->toDouble();
        const bool fits = kind->second == -2   ? nutrients::amountFits(v)
                          : kind->second >= 0 ? nutrients::valueFits(kind->second, v, nutrients::Basis::Amount)
                                              : std::isfinite(v) && std::fabs(v) <= kMaxDayNutrient;
        if (!fits) return false;
      }
    return true;
  };
  return sane(rows.dishes) && sane(rows.foods);
}

DayRows ReadCheckedDayRows(db::Table& dishes, db::Table& foods, WorkProgress* progress) {
  for (const db::Table* t : {&dishes, &foods})
    if (t->isOpen() && !t->numberFieldsHoldNumbers())
      throw db::Error(QStringLiteral("%1: a number field holds no number").arg(t->filePath()));
  DayRows rows = ReadDayRows(dishes, foods, progress);
  if (!DayValuesAreSane(rows))
    throw db::Error(QStringLiteral("%1: a value is out of range").arg(dishes.filePath()));
  return rows;
}

DayRows SortDayByMeal(const DayRows& day, const QString& kind, bool labelMode) {
  const bool wholeDay = kind == QStringLiteral("当日") || kind == QStringLiteral("全日");
  QStringList meals;
  if (labelMode && wholeDay)
    meals = {QString()};  // one step over every dish
  else if (wholeDay)
    meals = MealOrder();
  else
    meals = {CurrentMealName(kind)};

  DayRows out;
  std::vector<bool> taken(day.foods.size(), false);
  // The food rows of each link and of each meal, in day order: a large day
  // is sorted in one pass over its rows.
  QHash<QString, std::vector<size_t>> byLink, byMeal;
  std::vector<size_t> all(day.foods.size());
  for (size_t i = 0; i < day.foods.size(); ++i) {
    byLink[day.foods[i].value(kLink).toString()].push_back(i);
    byMeal[day.foods[i].value(kMeal).toString()].push_back(i);
    all[i] = i;
  }
  auto takeFoods = [&](const std::vector<size_t>& rows) {
    for (size_t i : rows)
      if (!taken[i]) {
        taken[i] = true;
        out.foods.push_back(day.foods[i]);
      }
  };
  QSet<QString> linksDone;
  for (const QString& meal : meals) {
    for (const QVariantMap& dish : day.dishes) {
      if (!meal.isEmpty() && dish.value(kMeal).toString() != meal) continue;
      out.dishes.push_back(dish);
      const QString link = dish.value(kLink).toString();
      if (linksDone.contains(link)) continue;
      linksDone.insert(link);
      takeFoods(byLink.value(link));
    }
    // Foods whose dish went missing stay with their meal.
    takeFoods(meal.isEmpty() ? all : byMeal.value(meal));
  }
  if (wholeDay) takeFoods(all);
  return out;
}

void AppendDayRows(db::Table& dishes, db::Table& foods, const DayRows& rows,
                   WorkProgress* progress) {
  dishes.setFiltered(false);
  foods.setFiltered(false);
  Stage(progress, qint64(rows.foods.size() + rows.dishes.size()));
  appendRows(foods, rows.foods, progress);
  appendRows(dishes, rows.dishes, progress);
}

QString WriteDayFiles(const QString& folder, const QString& dishFile, const QString& foodFile,
                      const DayRows& rows, bool scratch, WorkProgress* progress,
                      const QString& foodCopy) {
  if (!scratch) {
    // A workspace day: a kill at any point leaves the old pair or the new.
    WorkspaceRewrite rewrite(folder);
    rewrite.stageDay(dishFile, foodFile, rows, progress, foodCopy);
    rewrite.commit();
    return QString();
  }
  db::Table dishes, foods;
  // Whether the table was made anew.
  const auto prepare = [&](db::Table& t, const QString& file, layouts::Layout layout) {
    t.bind(folder, file);
    bool fresh = !t.exists();
    if (fresh) {
      QString error;
      if (!layouts::createTable(layout, folder, file, &error)) throw db::Error(error);
      t.bind(folder, file);
    } else if (!db::Table::fileInUse(t.filePath())) {
      t.createTable(layouts::fields(layout), layouts::indexes(layout));
      fresh = true;
    } else {
      t.emptyTable();
    }
    t.open();
    return fresh;
  };
  prepare(dishes, dishFile, layouts::Layout::ScratchDayDish);
  const bool freshFoods = prepare(foods, foodFile, layouts::Layout::ScratchDayFood);
  AppendDayRows(dishes, foods, rows, progress);
  dishes.close();
  foods.close();
  // The scratch food layout is the day's own.
  return freshFoods && layouts::fields(layouts::Layout::ScratchDayFood) == layouts::fields(layouts::Layout::DayFood)
             ? foods.filePath()
             : QString();
}

}  // namespace zelk
