#include "core/dayfiles/DayRows.h"

#include "core/routines/WorkProgress.h"
#include "core/tables/BlankValue.h"
#include "core/tables/DayFields.h"
#include "core/tables/Nutrients.h"
#include "core/tables/TableLayouts.h"
#include "core/workspace/WorkspaceRewrite.h"
#include "platform/table/Table.h"
#include "platform/table/TableCopy.h"
#include "platform/table/TablePages.h"

#include <QFileInfo>
#include <QHash>
#include <QSet>
#include <algorithm>
#include <array>
#include <memory>
#include <cmath>
#include <optional>

namespace zelk {
namespace {

using dayfields::kMeal;
using dayfields::kLink;
using dayfields::kName;

// The rows of a table read a block at a time, so that the progress is
// told (and the window's events run) between the blocks, while no
// statement is under way.
constexpr int kRowsPerRead = 512;

// A value as a day row holds it: an empty text is none.
void dropEmptyText(QVariant& v) {
  if (IsBlankValue(v)) v = QVariant();
}

QStringList namesOf(const db::FieldDefs& defs) {
  QStringList names;
  names.reserve(qsizetype(defs.size()));
  for (const db::FieldDef& f : defs) names << f.name;
  return names;
}

// "加餐" of older files read as "午加餐".
void fixMeal(QVariant& meal) {
  if (!meal.isNull()) meal = CurrentMealName(meal.toString());
}

// Where the fields of the 28-value food layout go in the current fields.
struct OldFoodLayout {
  static const QStringList& kept() {
    static const QStringList names{QStringLiteral("BH"), kName, QStringLiteral("用量"),
                                   QStringLiteral("类别"), kMeal, kLink};
    return names;
  }
  // Per kept field its column in the old table (-1: none).
  std::vector<int> keptColumns;
  // Per old nutrient the old columns of its name in any case, in the order
  // of their names: the last that holds a value counts.
  std::array<std::vector<int>, nutrients::kOldCount> valueColumns;

  explicit OldFoodLayout(const QStringList& old) {
    for (const QString& f : kept()) keptColumns.push_back(int(old.indexOf(f)));
    std::vector<int> byName(size_t(old.size()));
    for (size_t c = 0; c < byName.size(); ++c) byName[c] = int(c);
    std::stable_sort(byName.begin(), byName.end(),
                     [&](int a, int b) { return old[a] < old[b]; });
    for (int i = 0; i < nutrients::kOldCount; ++i) {
      const QString field = QStringLiteral("Y%1").arg(i + 1, 2, 10, QLatin1Char('0'));
      for (int c : byName)
        if (old[c].compare(field, Qt::CaseInsensitive) == 0) valueColumns[size_t(i)].push_back(c);
    }
  }
  static QStringList currentFields() {
    QStringList f = kept();
    for (int k = 0; k < nutrients::kCount; ++k) f << nutrients::dayField(k);
    return f;
  }
  // A food row of the old layout moved into the current fields; the values
  // the old order lacks stay empty.
  void convert(const QVariant* old, QVariant* out) const {
    const size_t keptCount = keptColumns.size();
    for (size_t i = 0; i < keptCount; ++i)
      out[i] = keptColumns[i] >= 0 ? old[keptColumns[i]] : QVariant();
    std::array<std::optional<double>, nutrients::kOldCount> values;
    for (int i = 0; i < nutrients::kOldCount; ++i)
      for (int c : valueColumns[size_t(i)])
        if (!old[c].isNull()) values[size_t(i)] = old[c].toDouble();
    const auto current = nutrients::fromOldOrder(values);
    for (int k = 0; k < nutrients::kCount; ++k)
      out[keptCount + size_t(k)] = current[size_t(k)] ? QVariant(*current[size_t(k)]) : QVariant();
  }
};

// Reads every row of an open table into out, by field position, a block at
// a time; keep (when given) turns a read row into out's (its width) and
// says whether to keep it.
template <typename Keep>
void readTable(db::Table& t, DayTable& out, WorkProgress* progress, const Keep& keep) {
  const int count = t.recordCount();
  const size_t width = size_t(t.fieldCount());
  const size_t outWidth = size_t(out.width());
  std::vector<QVariant>& values = out.values();
  values.reserve(size_t(count) * outWidth);
  std::vector<QVariant> block;
  std::vector<QVariant> row(outWidth);
  for (int first = 0; first < count; first += kRowsPerRead) {
    block.clear();
    t.readRows(block, first, kRowsPerRead);
    for (size_t r = 0; r * width < block.size(); ++r) {
      QVariant* in = block.data() + r * width;
      for (size_t c = 0; c < width; ++c) dropEmptyText(in[c]);
      if (keep(in, row.data())) values.insert(values.end(), std::make_move_iterator(row.begin()),
                                              std::make_move_iterator(row.end()));
      Step(progress);
    }
  }
}

// Appends the rows to an open table in one batch: the fields the target
// has, set by position, one prepared insert for every row.
void appendRows(db::Table& t, const DayTable& rows, WorkProgress* progress) {
  if (rows.empty()) return;
  std::vector<int> columns;
  for (const QString& name : rows.fields()) columns.push_back(t.hasField(name) ? t.fieldIndex(name) : -1);
  t.appendRows(columns, rows.values().data(), rows.size(), [progress] { Step(progress); });
}

}  // namespace

// ---- DayTable ------------------------------------------------------------------------

QVariant DayTable::value(size_t r, const QString& field) const {
  const int c = fieldIndex(field);
  return c < 0 ? QVariant() : row(r)[c];
}

QVariantMap DayTable::map(size_t r) const {
  QVariantMap out;
  const QVariant* values = row(r);
  for (int c = 0; c < width(); ++c)
    if (!values[c].isNull()) out.insert(fields_[c], values[c]);
  return out;
}

std::vector<QVariantMap> DayTable::maps() const {
  std::vector<QVariantMap> out;
  out.reserve(size());
  for (size_t r = 0; r < size(); ++r) out.push_back(map(r));
  return out;
}

DayTable DayTable::of(const std::vector<QVariantMap>& rows) {
  DayTable out;
  for (const QVariantMap& row : rows) out.push_back(row);
  return out;
}

int DayTable::addField(const QString& name) {
  const size_t rows = size();
  const size_t width = size_t(fields_.size());
  fields_ << name;
  std::vector<QVariant> wider;
  wider.reserve(rows * (width + 1));
  for (size_t r = 0; r < rows; ++r) {
    for (size_t c = 0; c < width; ++c) wider.push_back(std::move(values_[r * width + c]));
    wider.emplace_back();
  }
  values_ = std::move(wider);
  return int(width);
}

void DayTable::appendRow(const QVariant* values) {
  for (int c = 0; c < width(); ++c) {
    values_.push_back(values[c]);
    dropEmptyText(values_.back());
  }
}

void DayTable::appendRowOf(const DayTable& other, size_t r) {
  if (other.fields_ == fields_) {
    appendRow(other.row(r));
    return;
  }
  push_back(other.map(r));
}

void DayTable::append(const DayTable& other) {
  if (other.empty()) return;
  if (fields_.isEmpty() && values_.empty()) fields_ = other.fields_;
  if (other.fields_ == fields_) {
    values_.insert(values_.end(), other.values_.begin(), other.values_.end());
    return;
  }
  std::vector<int> to;
  for (const QString& f : other.fields_) {
    const int c = fieldIndex(f);
    to.push_back(c >= 0 ? c : addField(f));
  }
  for (size_t r = 0; r < other.size(); ++r) {
    const size_t at = values_.size();
    values_.resize(at + size_t(width()));
    const QVariant* in = other.row(r);
    for (size_t c = 0; c < to.size(); ++c) values_[at + size_t(to[c])] = in[c];
  }
}

void DayTable::push_back(const QVariantMap& row) {
  for (auto it = row.begin(); it != row.end(); ++it)
    if (fieldIndex(it.key()) < 0) addField(it.key());
  const size_t at = values_.size();
  values_.resize(at + size_t(width()));
  for (auto it = row.begin(); it != row.end(); ++it) {
    QVariant& v = values_[at + size_t(fieldIndex(it.key()))];
    v = it.value();
    dropEmptyText(v);
  }
}

bool operator==(const DayTable& a, const DayTable& b) {
  if (a.size() != b.size()) return false;
  if (a.fields_ == b.fields_) return a.values_ == b.values_;
  for (size_t r = 0; r < a.size(); ++r)
    if (a.map(r) != b.map(r)) return false;
  return true;
}

bool operator==(const DayTable& a, const std::vector<QVariantMap>& b) {
  if (a.size() != b.size()) return false;
  for (size_t r = 0; r < a.size(); ++r)
    if (a.map(r) != b[r]) return false;
  return true;
}

// ---- day rows ------------------------------------------------------------------------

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
    const QStringList fields = namesOf(dishes.fieldDefs());
    const int meal = int(fields.indexOf(kMeal));
    const size_t width = size_t(fields.size());
    out.dishes = DayTable(fields);
    readTable(dishes, out.dishes, progress, [&](QVariant* in, QVariant* row) {
      if (meal >= 0) fixMeal(in[meal]);
      std::move(in, in + width, row);
      return true;
    });
  }
  if (!foods.isOpen()) return out;
  foods.setFiltered(false);
  const QStringList read = namesOf(foods.fieldDefs());
  const bool oldLayout = !foods.hasField(nutrients::dayField(nutrients::kCount - 1));
  const std::optional<OldFoodLayout> old =
      oldLayout ? std::optional<OldFoodLayout>(OldFoodLayout(read)) : std::nullopt;
  const QStringList fields = oldLayout ? OldFoodLayout::currentFields() : read;
  const int name = int(fields.indexOf(kName));
  const int meal = int(fields.indexOf(kMeal));
  const size_t width = size_t(read.size());
  out.foods = DayTable(fields);
  readTable(foods, out.foods, progress, [&](QVariant* in, QVariant* row) {
    if (old) old->convert(in, row);
    else std::move(in, in + width, row);
    if (meal >= 0) fixMeal(row[meal]);
    // Rows without a name or a meal were never entered.
    return name >= 0 && meal >= 0 && !row[name].isNull() && !row[meal].isNull();
  });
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
  auto sane = [](const DayTable& table) {
    // Per field: -2 amount, -1 other, else the nutrient position.
    std::vector<int> kinds;
    for (const QString& f : table.fields()) kinds.push_back(IsAmountField(f) ? -2 : nutrientOfField(f));
    const size_t width = kinds.size();
    const std::vector<QVariant>& values = table.values();
    for (size_t i = 0; i < values.size(); ++i) {
      const QVariant& v = values[i];
      const int type = v.typeId();
      if (type != QMetaType::Double && type != QMetaType::Float && type != QMetaType::Int &&
          type != QMetaType::LongLong)
        continue;
      const int kind = kinds[i % width];
      const double x = v.toDouble();
      const bool fits = kind == -2  ? nutrients::amountFits(x)
                        : kind >= 0 ? nutrients::valueFits(kind, x, nutrients::Basis::Amount)
                                    : std::isfinite(x) && std::fabs(x) <= kMaxDayNutrient;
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

namespace {

// What the meal order looks at of a day's rows: the meal and the link of
// each dish and each food, as texts (none is the empty text).
struct MealKeys {
  std::vector<QString> dishMeal, dishLink, foodMeal, foodLink;
};

}  // namespace

// The positions of the dish rows and of the food rows in meal order.
struct MealOrderOfRows {
  std::vector<int> dishes, foods;
};

namespace {

MealOrderOfRows mealOrder(const MealKeys& keys, const QString& kind, bool labelMode) {
  const bool wholeDay = kind == QStringLiteral("当日") || kind == QStringLiteral("全日");
  QStringList meals;
  if (labelMode && wholeDay)
    meals = {QString()};  // one step over every dish
  else if (wholeDay)
    meals = MealOrder();
  else
    meals = {CurrentMealName(kind)};

  MealOrderOfRows out;
  const size_t foodCount = keys.foodMeal.size();
  const size_t dishCount = keys.dishMeal.size();
  out.dishes.reserve(dishCount);
  out.foods.reserve(foodCount);
  std::vector<bool> taken(foodCount, false);
  // The food rows of each link and of each meal, in day order: a large day
  // is sorted in one pass over its rows.
  QHash<QString, std::vector<int>> byLink, byMeal;
  std::vector<int> all(foodCount);
  for (size_t i = 0; i < foodCount; ++i) {
    byLink[keys.foodLink[i]].push_back(int(i));
    byMeal[keys.foodMeal[i]].push_back(int(i));
    all[i] = int(i);
  }
  auto takeFoods = [&](const std::vector<int>& rows) {
    for (int i : rows)
      if (!taken[size_t(i)]) {
        taken[size_t(i)] = true;
        out.foods.push_back(i);
      }
  };
  QSet<QString> linksDone;
  for (const QString& meal : meals) {
    for (size_t d = 0; d < dishCount; ++d) {
      if (!meal.isEmpty() && keys.dishMeal[d] != meal) continue;
      out.dishes.push_back(int(d));
      const QString& link = keys.dishLink[d];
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

}  // namespace

DayRows SortDayByMeal(const DayRows& day, const QString& kind, bool labelMode) {
  const auto texts = [](const DayTable& t, const QString& field) {
    const int c = t.fieldIndex(field);
    std::vector<QString> out(t.size());
    if (c >= 0)
      for (size_t r = 0; r < out.size(); ++r) out[r] = t.row(r)[c].toString();
    return out;
  };
  const MealKeys keys{texts(day.dishes, kMeal), texts(day.dishes, kLink), texts(day.foods, kMeal),
                      texts(day.foods, kLink)};
  const MealOrderOfRows order = mealOrder(keys, kind, labelMode);
  DayRows out{DayTable(day.dishes.fields()), DayTable(day.foods.fields())};
  out.dishes.reserve(order.dishes.size());
  out.foods.reserve(order.foods.size());
  for (const int d : order.dishes) out.dishes.appendRow(day.dishes.row(size_t(d)));
  for (const int f : order.foods) out.foods.appendRow(day.foods.row(size_t(f)));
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

namespace {

using DayFill = WorkspaceRewrite::DayFill;

// WriteDayFiles with the new tables filled by `fill`.
QString writeDayPair(const QString& folder, const QString& dishFile, const QString& foodFile,
                     bool scratch, const DayFill& fill, const QString& foodCopy) {
  if (!scratch) {
    // A workspace day: a kill at any point leaves the old pair or the new.
    WorkspaceRewrite rewrite(folder);
    rewrite.stageDay(dishFile, foodFile, fill, foodCopy);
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
  fill(dishes, foods, false);
  dishes.close();
  foods.close();
  // The scratch food layout is the day's own.
  return freshFoods && layouts::fields(layouts::Layout::ScratchDayFood) == layouts::fields(layouts::Layout::DayFood)
             ? foods.filePath()
             : QString();
}

}  // namespace

QString WriteDayFiles(const QString& folder, const QString& dishFile, const QString& foodFile,
                      const DayRows& rows, bool scratch, WorkProgress* progress,
                      const QString& foodCopy) {
  return writeDayPair(
      folder, dishFile, foodFile, scratch,
      [&](db::Table& dishes, db::Table& foods, bool foodsCopied) {
        AppendDayRows(dishes, foods, foodsCopied ? DayRows{rows.dishes, {}} : rows, progress);
      },
      foodCopy);
}

// ---- a restored day ------------------------------------------------------------------

namespace {

// What a row of a restored table of the layout must be for the read to keep
// it as it lies and the value check to pass it: a meal other than "加餐"
// (and a name for a food), every number within the bounds DayValuesAreSane
// sets for its field.
db::StoredRowRules restoredDayRules(layouts::Layout layout) {
  db::StoredRowRules rules;
  rules.target = layouts::fields(layout);
  for (size_t c = 0; c < rules.target.size(); ++c) {
    const db::FieldDef& f = rules.target[c];
    const int at = int(c);
    if (f.name == kMeal) {
      rules.keep.push_back(at);
      rules.refused.push_back({at, QStringLiteral("加餐")});
    }
    if (layout == layouts::Layout::DayFood && f.name == kName) rules.keep.push_back(at);
    if (f.type != db::FieldType::Float && f.type != db::FieldType::Integer) continue;
    const int k = nutrientOfField(f.name);
    if (IsAmountField(f.name))
      rules.ranges.push_back({at, 0.0, kMaxDayAmount});
    else if (k >= 0)
      rules.ranges.push_back({at, 0.0, nutrients::maxValue(k, nutrients::Basis::Amount)});
    else
      rules.ranges.push_back({at, -kMaxDayNutrient, kMaxDayNutrient});
  }
  return rules;
}

// The records of a closed dish and food table file whose pages showed
// `dishRows` / `foodRows` rows as a post stores them, appended as they lie
// (the foods only when `foods` is given), the progress staged for them;
// false, with nothing appended, when a file no longer holds those rows.
bool appendPairAsStored(const QString& dishPath, long long dishRows, db::Table& dishes,
                        const QString& foodPath, long long foodRows, db::Table* foods,
                        WorkProgress* progress) {
  const qint64 total = dishRows + (foods ? foodRows : 0);
  Stage(progress, total);
  if (foods && !db::appendRowsOfCheckedFile(foodPath, *foods, foodRows)) return false;
  if (!db::appendRowsOfCheckedFile(dishPath, dishes, dishRows)) {
    if (foods) foods->emptyTable();
    return false;
  }
  if (progress) progress->reach(total);
  return true;
}

}  // namespace

std::optional<RestoredDay> RestoredDay::ofPages(const QString& dishPath, const QString& foodPath) {
  db::PagesSeen dishesSeen, foodsSeen;
  const std::optional<long long> dishes =
      db::pagesHoldRowsAsStored(dishPath, restoredDayRules(layouts::Layout::DayDish), &dishesSeen);
  if (!dishes) return std::nullopt;
  const std::optional<long long> foods =
      db::pagesHoldRowsAsStored(foodPath, restoredDayRules(layouts::Layout::DayFood), &foodsSeen);
  if (!foods) return std::nullopt;
  RestoredDay day;
  day.dishPath_ = dishPath;
  day.foodPath_ = foodPath;
  day.byPages_ = true;
  day.pageDishes_ = *dishes;
  day.pageFoods_ = *foods;
  if (dishesSeen.asAppended) day.dishFile_ = WholeFile::of(dishPath);
  if (foodsSeen.asAppended) day.foodFile_ = WholeFile::of(foodPath);
  return day;
}

RestoredDay::WholeFile RestoredDay::WholeFile::of(const QString& path) {
  const QFileInfo info(path);
  return {true, info.size(), info.lastModified()};
}

bool RestoredDay::WholeFile::unchanged(const QString& path) const {
  if (!asAppended) return false;
  const QFileInfo info(path);
  return info.size() == size && info.lastModified() == modified;
}

const DayRows& RestoredDay::rows() {
  if (byPages_) {
    db::Table dishes, foods;
    dishes.bind(QFileInfo(dishPath_).absolutePath(), QFileInfo(dishPath_).fileName());
    foods.bind(QFileInfo(foodPath_).absolutePath(), QFileInfo(foodPath_).fileName());
    dishes.open();
    foods.open();
    // Checked again: the files are read now, not when their pages were.
    rows_ = ReadCheckedDayRows(dishes, foods);
    byPages_ = false;
  }
  return rows_;
}

void RestoredDay::write(const QString& folder, const QString& dishFile, const QString& foodFile,
                        WorkProgress* progress) {
  filesCopied_ = 0;
  if (!byPages_) {
    WriteDayFiles(folder, dishFile, foodFile, rows_, false, progress);
    return;
  }
  // A table file that holds already what its new table would hold, in the
  // day layout, goes over as a copy of the file, unless it was written
  // after its pages were read.
  const bool dishesWhole = dishFile_.unchanged(dishPath_);
  const bool foodsWhole = foodFile_.unchanged(foodPath_);
  const qint64 total = pageDishes_ + pageFoods_;
  if (dishesWhole && foodsWhole) {
    WorkspaceRewrite rewrite(folder);
    if (rewrite.stageCopy(dishFile, dishPath_) && rewrite.stageCopy(foodFile, foodPath_)) {
      Stage(progress, total);
      rewrite.commit();
      if (progress) progress->reach(total);
      filesCopied_ = 2;
      return;
    }
  }
  writeDayPair(
      folder, dishFile, foodFile, false,
      [&](db::Table& dishes, db::Table& foods, bool foodsCopied) {
        // The new tables take the records closed: no view of them is read.
        dishes.close();
        foods.close();
        if (foodsCopied) {
          filesCopied_ = 1;
          Stage(progress, total);
          if (db::appendRowsOfCheckedFile(dishPath_, dishes, pageDishes_)) {
            if (progress) progress->reach(total);
            return;
          }
          dishes.open();
          AppendDayRows(dishes, foods, DayRows{rows().dishes, {}}, progress);
          return;
        }
        if (appendPairAsStored(dishPath_, pageDishes_, dishes, foodPath_, pageFoods_, &foods,
                               progress))
          return;
        // The files no longer hold what their pages showed: the rows are
        // read and checked after all.
        dishes.open();
        foods.open();
        AppendDayRows(dishes, foods, rows(), progress);
      },
      foodsWhole ? foodPath_ : QString());
}

// ---- the meal order copied inside the engine -----------------------------------------

namespace {

// Whether every value a post stores into fields `from` is stored unchanged
// by a post into fields `to`: the same fields at the same places, of the
// same types, a text field at least as wide.
bool storesUnchanged(const db::FieldDefs& from, const db::FieldDefs& to) {
  if (from.size() != to.size()) return false;
  for (size_t i = 0; i < to.size(); ++i)
    if (from[i].name != to[i].name || from[i].type != to[i].type ||
        (to[i].type == db::FieldType::String && to[i].size < from[i].size))
      return false;
  return true;
}

}  // namespace

MealOrderedDay::MealOrderedDay(QString folder, QString dishFile, QString foodFile,
                               const QString& kind, bool labelMode, WorkProgress* progress)
    : folder_(std::move(folder)),
      dishFile_(std::move(dishFile)),
      foodFile_(std::move(foodFile)),
      kind_(kind),
      labelMode_(labelMode),
      progress_(progress) {
  // The keys off the pages of the files, without a view of them opened.
  plannedByPages_ = planByPages();
  if (plannedByPages_) return;
  db::Table dishes, foods;
  dishes.bind(folder_, dishFile_);
  foods.bind(folder_, foodFile_);
  // A missing table reads as one without rows.
  if (dishes.exists()) dishes.open();
  if (foods.exists()) foods.open();
  // What is not copied is read now, from the tables open already.
  if (!plan(dishes, foods))
    rows_ = std::make_unique<DayRows>(
        SortDayByMeal(ReadDayRows(dishes, foods, progress_), kind_, labelMode_));
}

bool MealOrderedDay::plan(db::Table& dishes, db::Table& foods) {
  // A pair without one of its tables, with the food layout of older files,
  // or of few rows, is read row by row.
  if (!dishes.isOpen() || !foods.isOpen()) return false;
  if (!foods.hasField(nutrients::dayField(nutrients::kCount - 1))) return false;
  if (dishes.recordCount() + foods.recordCount() < kFewestRows) return false;
  dishes.setFiltered(false);
  foods.setFiltered(false);
  const int dishMeal = dishes.fieldIndex(kMeal), dishLink = dishes.fieldIndex(kLink);
  const int foodName = foods.fieldIndex(kName), foodMeal = foods.fieldIndex(kMeal),
            foodLink = foods.fieldIndex(kLink);
  if (dishMeal < 0 || dishLink < 0 || foodName < 0 || foodMeal < 0 || foodLink < 0) return false;
  const QString oldExtraMeal = QStringLiteral("加餐");
  MealKeys keys;
  {
    std::vector<QVariant> values;
    dishes.readRows(values, {dishMeal, dishLink});
    for (size_t i = 0; i + 1 < values.size(); i += 2) {
      keys.dishMeal.push_back(values[i].toString());
      keys.dishLink.push_back(values[i + 1].toString());
      // Its meal is read under another name: the rows go through a read.
      if (keys.dishMeal.back() == oldExtraMeal) return false;
    }
  }
  std::vector<int> foodRows;
  {
    std::vector<QVariant> values;
    foods.readRows(values, {foodName, foodMeal, foodLink});
    for (size_t i = 0; i + 2 < values.size(); i += 3) {
      // Rows without a name or a meal were never entered.
      if (IsBlankValue(values[i]) || IsBlankValue(values[i + 1])) continue;
      foodRows.push_back(int(i / 3));
      keys.foodMeal.push_back(values[i + 1].toString());
      keys.foodLink.push_back(values[i + 2].toString());
      if (keys.foodMeal.back() == oldExtraMeal) return false;
    }
  }
  settle(mealOrder(keys, kind_, labelMode_), foodRows, dishes.recordCount(), foods.recordCount(),
         dishes.fieldDefs() == layouts::fields(layouts::Layout::DayDish) &&
             foods.fieldDefs() == layouts::fields(layouts::Layout::DayFood));
  return true;
}

bool MealOrderedDay::planByPages() {
  db::Table dishes, foods;
  dishes.bind(folder_, dishFile_);
  foods.bind(folder_, foodFile_);
  if (!dishes.exists() || !foods.exists()) return false;
  // The conditions of plan(), and every row one that a post would store as
  // it is (the read gives its texts as they lie): a table of other rows is
  // planned from its view.
  if (!foods.hasField(nutrients::dayField(nutrients::kCount - 1))) return false;
  const int dishMeal = dishes.fieldIndex(kMeal), dishLink = dishes.fieldIndex(kLink);
  const int foodName = foods.fieldIndex(kName), foodMeal = foods.fieldIndex(kMeal),
            foodLink = foods.fieldIndex(kLink);
  if (dishMeal < 0 || dishLink < 0 || foodName < 0 || foodMeal < 0 || foodLink < 0) return false;
  const db::FieldDefs dishDefs = dishes.fieldDefs(), foodDefs = foods.fieldDefs();
  const auto texts = [](const db::Table& t, const db::FieldDefs& defs, std::vector<int> fields,
                        db::StoredRecords& out) {
    db::StoredRowRules rules;
    rules.target = defs;
    out.textFields = std::move(fields);
    return db::textsOfPages(t.filePath(), rules, out);
  };
  db::StoredRecords dishKeys, foodKeys;
  const std::optional<long long> dishCount = texts(dishes, dishDefs, {dishMeal, dishLink}, dishKeys);
  if (!dishCount) return false;
  const std::optional<long long> foodCount = texts(foods, foodDefs, {foodName, foodMeal, foodLink}, foodKeys);
  if (!foodCount || *dishCount + *foodCount < kFewestRows) return false;
  if (dishKeys.texts.size() != size_t(*dishCount) * 2 || foodKeys.texts.size() != size_t(*foodCount) * 3)
    return false;
  const QString oldExtraMeal = QStringLiteral("加餐");
  MealKeys keys;
  keys.dishMeal.reserve(size_t(*dishCount));
  keys.dishLink.reserve(size_t(*dishCount));
  for (size_t i = 0; i + 1 < dishKeys.texts.size(); i += 2) {
    keys.dishMeal.push_back(std::move(dishKeys.texts[i]));
    keys.dishLink.push_back(std::move(dishKeys.texts[i + 1]));
    if (keys.dishMeal.back() == oldExtraMeal) return false;
  }
  std::vector<int> foodRows;
  foodRows.reserve(size_t(*foodCount));
  for (size_t i = 0; i + 2 < foodKeys.texts.size(); i += 3) {
    // Rows without a name or a meal were never entered: the pages hold no
    // empty text, so they are the rows without a value there.
    if (foodKeys.texts[i].isNull() || foodKeys.texts[i + 1].isNull()) continue;
    foodRows.push_back(int(i / 3));
    keys.foodMeal.push_back(std::move(foodKeys.texts[i + 1]));
    keys.foodLink.push_back(std::move(foodKeys.texts[i + 2]));
    if (keys.foodMeal.back() == oldExtraMeal) return false;
  }
  settle(mealOrder(keys, kind_, labelMode_), foodRows, int(*dishCount), int(*foodCount),
         dishDefs == layouts::fields(layouts::Layout::DayDish) &&
             foodDefs == layouts::fields(layouts::Layout::DayFood));
  return true;
}

void MealOrderedDay::settle(MealOrderOfRows order, const std::vector<int>& foodRows, int dishRows,
                            int foodRowCount, bool inDayLayouts) {
  dishOrder_ = std::move(order.dishes);
  foodOrder_.clear();
  foodOrder_.reserve(order.foods.size());
  for (const int f : order.foods) foodOrder_.push_back(foodRows[size_t(f)]);
  dishRows_ = dishRows;
  foodRows_ = foodRowCount;
  const auto inTurn = [](const std::vector<int>& order, int rows) {
    if (order.size() != size_t(rows)) return false;
    for (size_t i = 0; i < order.size(); ++i)
      if (order[i] != int(i)) return false;
    return true;
  };
  inOrder_ = inTurn(dishOrder_, dishRows_) && inTurn(foodOrder_, foodRows_);
  inDayLayouts_ = inDayLayouts;
  planned_ = true;
}

MealOrderedDay::~MealOrderedDay() = default;

const DayRows& MealOrderedDay::rows() {
  if (!rows_)
    rows_ = std::make_unique<DayRows>(
        SortDayByMeal(ReadDayFiles(folder_, dishFile_, foodFile_, progress_), kind_, labelMode_));
  return *rows_;
}

size_t MealOrderedDay::dishCount() { return planned_ ? dishOrder_.size() : rows().dishes.size(); }

size_t MealOrderedDay::foodCount() { return planned_ ? foodOrder_.size() : rows().foods.size(); }

bool MealOrderedDay::copyInto(db::Table& dishes, db::Table* foods) {
  copiedInEngine_ = false;
  recordsWritten_ = 0;
  if (!planned_) return false;
  if (copyInEngine(dishes, foods)) {
    copiedInEngine_ = true;
    return true;
  }
  // A declined copy leaves the tables open, for the rows to be written.
  if (!dishes.isOpen()) dishes.open();
  if (foods && !foods->isOpen()) foods->open();
  return false;
}

bool MealOrderedDay::copyInEngine(db::Table& dishes, db::Table* foods) {
  db::Table fromDishes, fromFoods;
  fromDishes.bind(folder_, dishFile_);
  fromFoods.bind(folder_, foodFile_);
  // The copy reads the files through a connection of its own: a table
  // still open on them (with what it wrote held in its lock) is read
  // through it instead.
  if (db::Table::fileInUse(fromDishes.filePath()) || db::Table::fileInUse(fromFoods.filePath()))
    return false;
  // Whether the pages of a file show every row as a post would store it
  // into the target, while the file is closed; the statements then need not
  // look at the values. Out of order, its records are kept as they lie.
  const auto asStored = [](const QString& path, const db::Table& to, int rows, db::StoredRecords* records) {
    db::StoredRowRules rules;
    rules.target = to.fieldDefs();
    return db::pagesHoldRowsAsStored(path, rules, nullptr, records) == rows;
  };
  db::StoredRecords dishRecords, foodRecords;
  const bool dishesAsStored =
      asStored(fromDishes.filePath(), dishes, dishRows_, inOrder_ ? nullptr : &dishRecords);
  const bool foodsAsStored =
      foods && asStored(fromFoods.filePath(), *foods, foodRows_, inOrder_ ? nullptr : &foodRecords);
  if (inOrder_ && dishesAsStored && (!foods || foodsAsStored) &&
      copyWhole(fromDishes.filePath(), fromFoods.filePath(), dishes, foods))
    return true;
  const size_t total = dishOrder_.size() + (foods ? foodOrder_.size() : 0);
  Stage(progress_, qint64(total));
  // The records in the meal order, written straight into the pages of a
  // new table; the engine copies what that declines.
  const auto writtenInOrder = [](const db::StoredRecords& records, const std::vector<int>& order,
                                 db::Table& to) {
    if (records.size() == 0) return false;
    to.close();
    return db::writeRecordsInOrder(records, order, to);
  };
  const bool foodsWritten = foods && foodsAsStored && writtenInOrder(foodRecords, foodOrder_, *foods);
  const bool dishesWritten = dishesAsStored && writtenInOrder(dishRecords, dishOrder_, dishes);
  recordsWritten_ = int(foodsWritten) + int(dishesWritten);
  if (foodsWritten && dishesWritten) {
    if (progress_) progress_->reach(qint64(total));
    return true;
  }
  if (foods && !foodsWritten && !foods->isOpen()) foods->open();
  if (!dishesWritten && !dishes.isOpen()) dishes.open();
  fromDishes.open();
  fromFoods.open();
  // Nothing of a declined copy stays.
  const auto declined = [&] {
    recordsWritten_ = 0;
    if (foods) foods->emptyTable();
    if (dishesWritten) dishes.emptyTable();
    return false;
  };
  if (fromDishes.recordCount() != dishRows_ || fromFoods.recordCount() != foodRows_) return declined();
  // The fields the target has, by name.
  const auto pairs = [](const db::Table& from, const db::Table& to) {
    std::vector<std::pair<int, int>> out;
    const db::FieldDefs defs = from.fieldDefs();
    for (size_t c = 0; c < defs.size(); ++c)
      if (const int t = to.fieldIndex(defs[c].name); t >= 0) out.emplace_back(int(c), t);
    return out;
  };
  const auto known = [](bool paged) { return paged ? db::KnownRows::AsStored : db::KnownRows::Nothing; };
  size_t before = 0;
  const auto told = [&](size_t copied) {
    if (progress_) progress_->reach(qint64(before + copied));
  };
  if (foods) {
    if (!foodsWritten && !db::appendRowsInOrder(fromFoods, *foods, pairs(fromFoods, *foods), foodOrder_,
                                                known(foodsAsStored), told))
      return declined();
    before = foodOrder_.size();
  }
  if (!dishesWritten && !db::appendRowsInOrder(fromDishes, dishes, pairs(fromDishes, dishes), dishOrder_,
                                               known(dishesAsStored), told))
    return declined();
  return true;
}

bool MealOrderedDay::copyWhole(const QString& dishPath, const QString& foodPath, db::Table& dishes,
                               db::Table* foods) {
  // Nothing of a declined copy stays.
  if (!appendPairAsStored(dishPath, dishRows_, dishes, foodPath, foodRows_, foods, progress_))
    return false;
  copiedWhole_ = true;
  return true;
}

QString MealOrderedDay::writeScratch(const QString& folder, const QString& dishFile,
                                     const QString& foodFile) {
  scratchDishes_.clear();
  return writeDayPair(
      folder, dishFile, foodFile, true,
      [&](db::Table& dishes, db::Table& foods, bool) {
        if (copyInto(dishes, &foods)) {
          if (storesUnchanged(dishes.fieldDefs(), layouts::fields(layouts::Layout::DayDish)))
            scratchDishes_ = dishes.filePath();
          return;
        }
        AppendDayRows(dishes, foods, rows(), progress_);
      },
      QString());
}

bool MealOrderedDay::copyScratchDishes(db::Table& dishes) {
  // The scratch dishes went over as they were stored, so each value fits
  // its scratch field; a field of the same type at the same place, at
  // least as wide, stores it unchanged as well.
  if (scratchDishes_.isEmpty() || db::Table::fileInUse(scratchDishes_)) return false;
  if (dishes.fieldDefs() != layouts::fields(layouts::Layout::DayDish)) return false;
  const qint64 total = qint64(dishOrder_.size());
  Stage(progress_, total);
  if (!db::appendRowsOfCheckedFile(scratchDishes_, dishes, total)) return false;
  if (progress_) progress_->reach(total);
  return true;
}

void MealOrderedDay::rewrite(const QString& foodCopy) {
  // The pair holds already what the rewrite would write: its rows in meal
  // order, each as a post stores it, in the day layouts.
  if (copiedWhole_ && inDayLayouts_) return;
  writeDayPair(
      folder_, dishFile_, foodFile_, false,
      [&](db::Table& dishes, db::Table& foods, bool foodsCopied) {
        // The foods are the scratch copy's: so can the dishes be.
        if (foodsCopied && copiedInEngine_ && copyScratchDishes(dishes)) return;
        if (copyInto(dishes, foodsCopied ? nullptr : &foods)) return;
        AppendDayRows(dishes, foods, foodsCopied ? DayRows{rows().dishes, {}} : rows(), progress_);
      },
      foodCopy);
}

}  // namespace zelk
