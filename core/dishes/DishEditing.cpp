/*
 * Computes and edits library dishes through three tables tied by a link key of category number and
 * dish name: dishes, ingredients and texts. An ingredient gets its nutrients from the food it
 * names, the dish row holds the sums, and the panel scales those to a reference weight.
 * LookupIngredient does this for the current row, while RefreshAllDishes computes in memory from
 * the resume position on and then writes the results together. Naming and deleting a dish keep the
 * linked rows in step and reset the resume position when a dish is added or removed.
 */
#include "core/dishes/DishEditing.h"

#include "core/calc/CalcSettings.h"
#include "core/calc/FoodRowCalc.h"
#include "core/context/FlagGuard.h"
#include "core/datamodule/DataModule.h"
#include "core/datamodule/DishTotals.h"
#include "core/dishes/DishLibraryFiles.h"
#include "core/routines/UnitsAndText.h"
#include "core/settings/Settings.h"
#include "core/tables/BlankValue.h"
#include "core/tables/DayFields.h"
#include "core/tables/Nutrients.h"
#include "platform/ini/IniFile.h"
#include "platform/table/Editing.h"
#include "platform/table/Table.h"
#include "platform/table/TableFreeze.h"

#include <QHash>
#include <QLocale>
#include <QRegularExpression>

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <vector>

namespace zelk {
namespace {

using dayfields::kName;
using dayfields::kCategory;
using dayfields::kLink;
using dayfields::kIngredientName;
using dayfields::kAmount;
using dayfields::kUnitPrice;
using dayfields::kTotal;
using dayfields::kMargin;
const QString kPrice = QStringLiteral("售价");
const QString kReferenceKey = QStringLiteral("CYZL");

// An empty key selects no rows at all, so a dish without a link does not pick up rows whose link
// is blank.
db::Filter linkFilter(const QString& link) {
  return link.isEmpty() ? db::Filter::nothing() : db::Filter::equals(kLink, link);
}

// Deletes every row of the table carrying the link key; the filter it had
// comes back.
void deleteLinked(db::Table& t, const QString& link) {
  if (!t.isOpen() || link.isEmpty()) return;
  const db::Filter before = t.filter();
  const bool wasFiltered = t.filtered();
  // A pending edit is settled before the filter moves the view away from its row.
  t.checkBrowseMode();
  t.applyFilter(linkFilter(link));
  // Each deleted row drops out of the filtered view, so the first row is taken again until none is
  // left; stepping forward as well would skip rows.
  while (!t.isEmpty()) {
    t.first();
    t.deleteRecord();
  }
  t.setFilter(before);
  t.setFiltered(wasFiltered);
}

calc::CalcSettings dishSettings(const AppContext& ctx) {
  // The first of the two lookups passed below answers nothing for any key, so only this options
  // file can supply a value.
  ini::IniDocument options;
  options.load(OptionsIniPath(ctx));
  return calc::readCalcSettings(
      [](const QString&, const QString&) { return std::optional<QString>(); },
      [&options](const QString& s, const QString& k) { return options.value(s, k); });
}

const QString kNoIngredientName = QStringLiteral("未输入配料名称");

Outcome unknownFood(const QString& dish, const QString& name) {
  return Outcome::information(QStringLiteral("此食物名称有误，或不存在！\n\n菜肴名称：") + dish +
                              QStringLiteral("\n食物名称：") + name +
                              QStringLiteral("\n\n请改正食物名称，重新输入。"));
}

Outcome computationFailed(const QString& name) {
  return Outcome::error(QStringLiteral("“") + name + QStringLiteral("”的营养成分计算失败。"));
}

// The current ingredient row computed from its food, without the totals.
Outcome lookupRow(DataModule& dm, const calc::CalcSettings& settings) {
  db::Table& s = dm.dishLibrary.ingredients;
  if (!s.isOpen() || (s.isEmpty() && !editing(s))) return Outcome::information(kNoIngredientName);
  const QString name = s.field(kIngredientName).asString();
  if (name.isEmpty()) return Outcome::information(kNoIngredientName);
  // A missing amount counts as 0 and does not stop the lookup.
  const double amount = s.field(kAmount).isNull() ? 0.0 : s.field(kAmount).asFloat();
  db::Table& food = dm.foods.composition;
  // An unknown name returns before anything is written to the row.
  if (!food.isOpen() || !calc::locateFood(food, name))
    return unknownFood(
        dm.dishLibrary.dishes.isOpen() ? dm.dishLibrary.dishes.field(kName).asString() : QString(), name);
  const calc::FoodComposition composition = calc::readComposition(food);
  if (!editing(s)) s.edit();
  // The food's code is filled in only where the row has none.
  if (s.field(QStringLiteral("BH")).isNull()) s.setValue(QStringLiteral("BH"), composition.code);
  if (!calc::writeFoodNutrients(dm.prompter(), composition, s, 1, calc::CalcMode::DishIngredient,
                                amount, settings)) {
    // Cancelling drops the nutrients written so far, along with any other unposted change to this
    // row.
    if (editing(s)) s.cancel();
    return computationFailed(name);
  }
  return {};
}

}  // namespace

// ---- the nutrient panel ------------------------------------------------------------

int PanelNutrient(int column) { return column < kPanelColumns - 1 ? column + 1 : 0; }

// The titles stand in panel column order. Water comes last because PanelNutrient gives nutrient 0
// to the last column.
QStringList PanelTitles(const QString& energyUnit) {
  return {QStringLiteral("能量(") + energyUnit + QLatin1Char(')'),
          QStringLiteral("蛋白质(g)"),
          QStringLiteral("脂肪(g)"),
          QStringLiteral("碳水化合物(g)"),
          QStringLiteral("膳食纤维(g)"),
          QStringLiteral("胆固醇(mg)"),
          QStringLiteral("维生素A(μgRE)"),
          QStringLiteral("维生素D(μg)"),
          QStringLiteral("维生素E(mg)"),
          QStringLiteral("维生素K(μg)"),
          QStringLiteral("维生素B1(mg)"),
          QStringLiteral("维生素B2(mg)"),
          QStringLiteral("维生素B6(mg)"),
          QStringLiteral("维生素B12(μg)"),
          QStringLiteral("维生素C(mg)"),
          QStringLiteral("泛酸(mg)"),
          QStringLiteral("叶酸(μg)"),
          QStringLiteral("尼克酸(mg)"),
          QStringLiteral("钙(mg)"),
          QStringLiteral("磷(mg)"),
          QStringLiteral("钾(mg)"),
          QStringLiteral("钠(mg)"),
          QStringLiteral("镁(mg)"),
          QStringLiteral("氯(mg)"),
          QStringLiteral("铁(mg)"),
          QStringLiteral("碘(μg)"),
          QStringLiteral("锌(mg)"),
          QStringLiteral("硒(μg)"),
          QStringLiteral("水分(g)")};
}

// Decimals shown for a scaled value. k is the nutrient number and not the panel column, so callers
// convert with PanelNutrient first: energy is column 0 but nutrient 1, and gets no decimals.
int ScaledDecimals(int k) {
  switch (k) {
    case 1:
    case 6:
    case 7:
    case 19:
    case 20:
    case 21:
    case 23: return 0;
    case 0:
    case 2:
    case 3:
    case 4:
    case 5:
    case 8:
    case 17:
    case 18:
    case 22:
    case 25:
    case 26: return 1;
    default: return 2;
  }
}

DishPanel MakeDishPanel(const QVariant& total, const std::array<QVariant, 38>& values,
                        int referenceWeight) {
  DishPanel p;
  // Without a total weight there is nothing to divide by, so only the stored values are filled in
  // and the scaled texts stay empty.
  const bool hasTotal = !IsBlankValue(total);
  const double t = hasTotal ? total.toDouble() : 0.0;
  if (hasTotal) p.total = ShortestText(t);
  for (int c = 0; c < kPanelColumns; ++c) {
    const int k = PanelNutrient(c);
    const QVariant& v = values[size_t(k)];
    p.actual[size_t(c)] = DishValueText(v);
    if (!hasTotal) continue;
    if (IsBlankValue(v)) {
      p.scaled[size_t(c)] = kNoDishValue;
      continue;
    }
    // A total of zero or less would divide by zero or turn the sign, so 0 is shown.
    if (t <= 0) {
      p.scaled[size_t(c)] = QStringLiteral("0");
      continue;
    }
    const int d = ScaledDecimals(k);
    // The multiplier is ten to the power of the decimals. A dish of 250 g with 12.34 g of protein
    // and a reference weight of 100 gives 4.936, which at one decimal is 4.9.
    const int multiplier = d == 0 ? 1 : d == 1 ? 10 : 100;
    p.scaled[size_t(c)] =
        ShortestText(RoundDecimals(multiplier, double(referenceWeight) / t * v.toDouble()));
  }
  return p;
}

DishPanel CurrentDishPanel(DishLibraryTables& lib, int referenceWeight) {
  db::Table& m = lib.dishes;
  // A row just being inserted into an empty table already has values to show, hence the test for
  // editing.
  if (!m.isOpen() || (m.isEmpty() && !editing(m))) return {};
  std::array<QVariant, 38> values;
  for (int k = 0; k < nutrients::kCount; ++k)
    values[size_t(k)] = m.field(nutrients::dayField(k)).value();
  return MakeDishPanel(m.field(kTotal).value(), values, referenceWeight);
}

int ReadReferenceWeight(const AppContext& ctx) {
  bool ok = false;
  const double v = ReadOptionString(ctx, dishlib::kSection, kReferenceKey).toDouble(&ok);
  // A missing or unreadable entry, or one below 1, gives 100, so the result is at least 1. A
  // fraction is cut: 150.9 becomes 150.
  return ok && v >= 1 ? int(v) : 100;
}

bool WriteReferenceWeight(const AppContext& ctx, double grams) {
  // The negated comparison refuses NaN as well as values below 1.
  if (!(grams >= 1)) return false;
  return WriteOptionString(ctx, dishlib::kSection, kReferenceKey, QString::number(int(grams)));
}

// ---- price ------------------------------------------------------------------------

std::optional<double> ParseUnitPrice(const QString& text) {
  // One to five digits with at most two decimals, or a bare fraction such as .5; signs, exponents
  // and grouping commas do not match. A text like 12. passes too, and its trailing point is cut
  // before the conversion.
  static const QRegularExpression plain(QStringLiteral("^(\\d{1,5}(\\.\\d{0,2})?|\\.\\d{1,2})$"));
  const QString t = text.trimmed();
  if (!plain.match(t).hasMatch()) return std::nullopt;
  bool ok = false;
  // The C locale reads the point as the decimal separator whatever the system's own setting is.
  const double v = QLocale::c().toDouble(t.endsWith(QLatin1Char('.')) ? t.chopped(1) : t, &ok);
  if (!ok || v < 0.0 || v > kMaxUnitPrice) return std::nullopt;
  return v;
}

Result<QString> SellingPrice(const std::vector<std::pair<QVariant, QVariant>>& pricesAndAmounts,
                             int margin) {
  // At 100 the divisor below would be 0, and beyond that the price would turn negative.
  if (margin >= 100) return Outcome::information(QStringLiteral("毛利率须小于100%，售价未改。"));
  double cost = 0.0;
  for (const auto& [price, amount] : pricesAndAmounts)
    if (!IsBlankValue(price) && !IsBlankValue(amount)) cost += price.toDouble() * amount.toDouble();
  // Price times amount is divided by 1000, so a price of 20 and an amount of 300 cost 6. With a
  // margin of 45 this gives 6 / 0.55, about 10.909, which is rounded to 10.91.
  return ShortestText(RoundDecimals(100, cost / 1000.0 / (1.0 - margin / 100.0)));
}

Outcome CalcSellingPrice(DishLibraryTables& lib) {
  db::Table& s = lib.ingredients;
  db::Table& m = lib.dishes;
  if (!m.isOpen() || !s.isOpen() || (m.isEmpty() && !editing(m))) return Outcome::cancelled();
  // An unposted ingredient change has to be settled first, because the rows are read from the
  // table below.
  s.checkBrowseMode();
  std::vector<std::pair<QVariant, QVariant>> rows;
  const int price = s.fieldIndex(kUnitPrice);
  const int amount = s.fieldIndex(kAmount);
  // Goes over the rows of the current view, so the ingredients have to be filtered to the current
  // dish.
  for (int r = 0; r < s.recordCount(); ++r)
    rows.emplace_back(s.valueAt(r, price), s.valueAt(r, amount));
  // No stored margin counts as 0, and the price then equals the cost.
  const int margin = m.field(kMargin).isNull() ? 0 : m.field(kMargin).asInteger();
  const Result<QString> text = SellingPrice(rows, margin);
  if (!text) return text.outcome();
  if (!editing(m)) m.edit();
  m.setValue(kPrice, text.value());
  m.post();
  return {};
}

// ---- ingredients --------------------------------------------------------------------

Outcome LookupIngredient(DataModule& dm) {
  // The totals are summed only after the row has its new nutrients; a failed lookup returns before
  // they are touched.
  Outcome row = lookupRow(dm, dishSettings(dm.context()));
  if (!row) return row;
  dm.dishLibrary.recalcDishTotals();
  return {};
}

Outcome RefreshAllDishes(DataModule& dm, const std::function<void(int, int)>& progress,
                         const std::function<void(int)>& step) {
  db::Table& m = dm.dishLibrary.dishes;
  db::Table& s = dm.dishLibrary.ingredients;
  db::Table& food = dm.foods.composition;
  if (!m.isOpen() || !s.isOpen()) return Outcome::cancelled();
  FlagGuard rewriting(dm.flags.dishRewrite);
  const calc::CalcSettings settings = dishSettings(dm.context());
  db::TableFreeze freezeM(m), freezeS(s), freezeT(dm.dishLibrary.texts);
  m.checkBrowseMode();
  s.checkBrowseMode();
  // Record numbers in this pass, the resume number included, count in the unfiltered table.
  m.setFiltered(false);
  const int count = m.recordCount();
  int start = dm.dishLibrary.recalcResumeRecNo;
  // A resume number that no longer fits starts over: 12 with only 10 dishes left becomes 1.
  if (start < 1 || start > count) start = 1;
  if (count == 0) {
    dm.dishLibrary.recalcResumeRecNo = 1;
    return {};
  }
  s.setFiltered(false);

  // Every ingredient row read once, with the fields the lookup and the
  // totals read: its name, amount, code and link, and any field the totals
  // add up that the lookup does not write.
  const int first = calc::firstNutrientField(calc::CalcMode::DishIngredient);
  std::vector<int> written;  // nutrient k goes to field written[k]
  // Nutrient k sits k fields after the first one. The second condition shortens the list for a
  // table that ends before the last nutrient.
  for (int k = 0; k < nutrients::kCount && k + first < s.fieldCount(); ++k) written.push_back(k + first);
  const DishTotals::Columns columns = DishTotals::columnsOf(s);
  const int code = s.field(QStringLiteral("BH")).index();
  // The order matters: the code below reads name, amount, code and link at positions 0 to 3, so
  // further fields may only be appended.
  std::vector<int> read = {s.field(kIngredientName).index(), s.field(kAmount).index(), code,
                           s.field(kLink).index()};
  std::array<int, nutrients::kCount> totalFrom{};  // per nutrient: -1 none, k written, -2 - i read[i]
  for (int k = 0; k < nutrients::kCount; ++k) {
    const int c = columns.values[size_t(k)];
    if (c < 0) totalFrom[size_t(k)] = -1;
    else if (c >= first && c - first < int(written.size())) totalFrom[size_t(k)] = c - first;
    else {
      // The first extra field becomes read[4] and is stored as -6; the totals loop gets the
      // position back as -2 - (-6) = 4. Starting at -2 keeps these apart from the -1 for none.
      totalFrom[size_t(k)] = -2 - int(read.size());
      read.push_back(c);
    }
  }
  const size_t width = read.size();
  std::vector<QVariant> rowValues;
  // The values form one flat list, row after row: field i of row r is at r * width + i. With a
  // width of 4, the link of row 2 is at 11.
  s.readRows(rowValues, read);
  QHash<QString, std::vector<int>> rowsOf;  // each dish's rows in the order its own view shows them
  for (int r = 0; r < s.recordCount(); ++r) {
    // Rows without a link belong to no dish and are left out, just as linkFilter shows none for an
    // empty key.
    const QString key = db::Field::stringOf(rowValues[size_t(r) * width + 3]);
    if (!key.isEmpty()) rowsOf[key].push_back(r);
  }
  std::vector<QVariant> dishValues;  // link, name
  m.readRows(dishValues, {m.field(kLink).index(), m.field(kName).index()});

  // Foods by name through the food table's index; a food table without the
  // composition fields is searched as the single lookup does.
  QString lastFood;
  calc::FoodComposition located;
  calc::FoodFinder find;
  // The index has to match the food table as it is now before it is asked for any row.
  if (food.isOpen()) dm.foods.compositionIndex.update(food);
  const bool indexed = food.isOpen() && dm.foods.compositionIndex.hasCompositions();
  if (indexed)
    find = [&dm, &lastFood](const QString& name) -> const calc::FoodComposition* {
      // Kept so that the food table itself can be placed on this food at the end of the pass.
      lastFood = name;
      const int row = dm.foods.compositionIndex.firstNamed(name);
      return row < 0 ? nullptr : &dm.foods.compositionIndex.composition(row);
    };
  else
    find = [&food, &located](const QString& name) -> const calc::FoodComposition* {
      if (!food.isOpen() || !calc::locateFood(food, name)) return nullptr;
      // The pointer handed out leads to this one buffer, so a result holds only until the next
      // search.
      located = calc::readComposition(food);
      return &located;
    };

  // Each row computed as the lookup computes it; the rows done before a
  // failing ingredient, and the totals of the dishes done before it, are
  // written.
  const double none = std::numeric_limits<double>::quiet_NaN();
  std::vector<int> computedRows;
  // With NaN for null, a row is a fixed run of plain doubles. It has to be tested with isnan,
  // since NaN compares equal to nothing.
  std::vector<double> computed;  // written.size() a row, none for no value
  std::vector<std::pair<int, QString>> codes;  // rows given the food's code
  std::vector<int> dishRows;
  std::vector<QVariant> dishTotals;  // 总量 and the nutrients, a dish
  computedRows.reserve(size_t(s.recordCount()));
  computed.reserve(size_t(s.recordCount()) * written.size());
  dishRows.reserve(size_t(count - start + 1));
  dishTotals.reserve(size_t(count - start + 1) * (1 + nutrients::kCount));
  auto lookUp = [&](int row, const QString& dish) -> Outcome {
    const QVariant* in = rowValues.data() + size_t(row) * width;
    const QString name = db::Field::stringOf(in[0]);
    if (name.isEmpty()) return Outcome::information(kNoIngredientName);
    const double amount = db::Field::isNullValue(in[1]) ? 0.0 : db::Field::floatOf(in[1]);
    const calc::FoodComposition* found = find(name);
    if (!found) return unknownFood(dish, name);
    const auto values = calc::foodRowValues(dm.prompter(), *found, 1, calc::CalcMode::DishIngredient,
                                            amount, settings);
    if (!values) return computationFailed(name);
    if (db::Field::isNullValue(in[2])) codes.emplace_back(row, found->code);
    // Recorded only once the row has been computed, so the two lists stay in step: entry i here
    // owns the values from i * written.size() on in computed.
    computedRows.push_back(row);
    for (int k = 0; k < int(written.size()); ++k)
      computed.push_back(values->isNull(k) ? none : (*values)[k]);
    return {};
  };
  const std::vector<int> noRows;
  QString lastLink;
  Outcome result;
  // Counts from 1 like the record numbers, hence the n - 1 for dishValues and dishRows.
  int n = start;
  int failedAt = 0;  // within the dish's rows
  for (; n <= count; ++n) {
    lastLink = db::Field::stringOf(dishValues[size_t(n - 1) * 2]);
    const auto group = lastLink.isEmpty() ? rowsOf.constEnd() : rowsOf.constFind(lastLink);
    const std::vector<int>& rows = group == rowsOf.constEnd() ? noRows : *group;
    // This dish's rows are appended from here on, so its row i is entry firstComputed + i.
    const size_t firstComputed = computedRows.size();
    for (failedAt = 0; failedAt < int(rows.size()); ++failedAt) {
      result = lookUp(rows[size_t(failedAt)], db::Field::stringOf(dishValues[size_t(n - 1) * 2 + 1]));
      if (!result) break;
      if (step) step(int(rows.size()));
    }
    // The failing dish gets no totals, although its rows computed before the failure are still
    // written.
    if (!result) break;
    // The totals of the rows as they are written.
    DishTotals totals;
    for (size_t i = 0; i < rows.size(); ++i) {
      const QVariant* in = rowValues.data() + size_t(rows[i]) * width;
      const double* out = computed.data() + (firstComputed + i) * written.size();
      for (int k = 0; k < nutrients::kCount; ++k) {
        const int from = totalFrom[size_t(k)];
        if (from >= 0) {
          if (!std::isnan(out[from])) totals.addValue(k, out[from]);
        } else if (from < -1) {
          totals.addValue(k, in[-2 - from]);
        }
      }
      totals.addWeight(in[1]);
    }
    dishRows.push_back(n - 1);
    // The weight comes first, then the nutrients in order. totalFields below has to list its
    // fields in the same order, because whole runs are copied.
    dishTotals.emplace_back(totals.weight());
    for (int k = 0; k < nutrients::kCount; ++k) {
      const std::optional<double> v = totals.value(k);
      // A nutrient without a total is passed on as null and not as 0.
      dishTotals.push_back(v ? QVariant(*v) : QVariant());
    }
    if (progress) progress(n, count);
  }

  {
    // Reached after a failed ingredient too; the lists then hold just what was finished before it.
    db::Batch batchM(m), batchS(s);
    s.updateRows(written, computedRows, [&](size_t r, QVariant* out) {
      const double* in = computed.data() + r * written.size();
      for (size_t k = 0; k < written.size(); ++k)
        if (!std::isnan(in[k])) out[k] = in[k];
    });
    std::vector<int> codeRows;
    for (const auto& [row, text] : codes) codeRows.push_back(row);
    // r counts within codeRows, which was filled in the order of codes, so it indexes both.
    s.updateRows({code}, codeRows, [&](size_t r, QVariant* out) { out[0] = codes[r].second; });
    std::vector<int> totalFields = {m.field(kTotal).index()};
    for (int k = 0; k < nutrients::kCount; ++k) totalFields.push_back(m.field(nutrients::dayField(k)).index());
    m.updateRows(totalFields, dishRows, [&](size_t r, QVariant* out) {
      std::copy_n(dishTotals.begin() + std::ptrdiff_t(r * totalFields.size()), totalFields.size(), out);
    });
    batchS.commit();
    batchM.commit();
  }
  // The tables are left as the dish-by-dish pass leaves them: the dishes on
  // the last one done (the failing one, if any) with its ingredients, the
  // foods on the last food.
  m.setRecNo(std::min(n, count));
  s.applyFilter(linkFilter(lastLink));
  if (indexed && !lastFood.isEmpty()) calc::locateFood(food, lastFood);
  if (!result) {
    // The view now holds only the failing dish's rows, so the zero-based failedAt plus 1 is the
    // record number of the ingredient to correct.
    s.setRecNo(failedAt + 1);
    // The next call starts with this dish again, so the dishes before it are not computed twice.
    dm.dishLibrary.recalcResumeRecNo = n;
    return result;
  }
  dm.dishLibrary.recalcResumeRecNo = 1;
  return {};
}

// ---- dishes -------------------------------------------------------------------------

bool DishNameTaken(DishLibraryTables& lib, const QString& name) {
  db::Table& m = lib.dishes;
  if (!m.isOpen()) return false;
  // A second table on the same session is searched, which leaves the view and the pending edit of
  // the dish table alone.
  db::Table all(QString(), m.session());
  all.bind(m.databaseName(), m.tableName());
  all.open();
  all.applyFilter(db::Filter::equals(kName, name));
  int others = all.recordCount();
  if (m.state() != db::State::Insert && !m.isEmpty()) {
    // The stored name of the current row, read without its pending edit.
    const QString link = m.field(kLink).asString();
    // Takes the current dish out of the count by its link. Keeping its own name finds 1 row,
    // subtracts 1 and gives 0; taking another dish's name subtracts nothing and stays at 1.
    all.applyFilter(db::Filter::equals(kName, name) && db::Filter::equals(kLink, link));
    if (!link.isEmpty()) others -= all.recordCount();
  }
  return others > 0;
}

Outcome CheckDishTakesIngredients(DishLibraryTables& lib) {
  db::Table& m = lib.dishes;
  // A dish still being inserted or without a name has no settled link key that ingredients could
  // carry.
  if (!m.isOpen() || m.isEmpty() || m.state() == db::State::Insert ||
      m.field(kName).asString().isEmpty())
    return Outcome::information(kDishUnnamedForIngredients);
  return {};
}

Outcome NameDish(DishLibraryTables& lib, const QString& name, int category) {
  if (name.isEmpty()) return Outcome::information(QStringLiteral("菜肴名称不能为空！"));
  if (category < 0 || category > 15) return Outcome::warning(QStringLiteral("请选择菜肴类别"));
  Outcome fits = CheckDishName(name);
  if (!fits) return fits;
  db::Table& m = lib.dishes;
  if (!m.isOpen()) return Outcome::cancelled();
  if (DishNameTaken(lib, name))
    return Outcome::information(QStringLiteral("在本类菜肴中，已有相同菜名，不能重复录入。"));
  FlagGuard loading(lib.flags().libraryLoading);
  FlagGuard rewriting(lib.flags().dishRewrite);
  // Has to be worked out before append or edit below, since they change the state it tests.
  const bool isNew = m.isEmpty() || m.state() == db::State::Insert || m.field(kLink).isNull();
  if (!editing(m)) {
    if (m.isEmpty())
      m.append();
    else
      m.edit();
  }
  // The old key tells whether there may be linked rows to carry over, so it is read before the new
  // one replaces it.
  const QString oldLink = m.field(kLink).asString();
  const QString categoryText = QString::number(category);
  const QString newLink = categoryText + name;
  m.setValue(kName, name);
  // Runs between setting the name and setting the link: the row then has the new name but still
  // the old key, and the call is handed only the category.
  if (!oldLink.isEmpty()) lib.relinkDishRows(category);
  m.setValue(kCategory, categoryText);
  m.setValue(kLink, newLink);
  // A new dish starts with a margin of 45 percent, which CalcSellingPrice reads later; a renamed
  // dish keeps its own.
  if (isNew) m.setValue(kMargin, 45);
  m.post();
  // The resume position is a mere record number, and after a dish is added it may point to a
  // different one.
  if (isNew) lib.recalcResumeRecNo = 1;
  db::Table& t = lib.texts;
  if (t.isOpen()) {
    t.applyFilter(linkFilter(newLink));
    // Makes sure the dish has a text row under its key; one that is already there is not doubled.
    if (t.isEmpty()) {
      t.append();
      t.setValue(kLink, newLink);
      t.post();
    }
  }
  // The ingredient view has to follow the new key, or the relinked rows would drop out of it.
  if (lib.ingredients.isOpen()) lib.ingredients.applyFilter(linkFilter(newLink));
  return {};
}

Outcome DeleteDish(DishLibraryTables& lib) {
  db::Table& m = lib.dishes;
  if (!m.isOpen()) return Outcome::cancelled();
  // A new dish that was not yet saved is simply dropped, and no linked rows are searched for.
  if (editing(m) && m.state() == db::State::Insert) {
    m.cancel();
    return {};
  }
  if (m.isEmpty()) return Outcome::cancelled();
  FlagGuard loading(lib.flags().libraryLoading);
  FlagGuard rewriting(lib.flags().dishRewrite);
  m.checkBrowseMode();
  // The key is read while the dish row still exists, as the linked rows can be found only through
  // it.
  const QString link = m.field(kLink).asString();
  deleteLinked(lib.ingredients, link);
  deleteLinked(lib.texts, link);
  m.deleteRecord();
  // Deleting shifts the record numbers behind the dish, so a kept resume position would skip one.
  lib.recalcResumeRecNo = 1;
  return {};
}

Outcome DeleteIngredient(DishLibraryTables& lib) {
  db::Table& s = lib.ingredients;
  if (!s.isOpen()) return Outcome::cancelled();
  if (s.state() == db::State::Insert)
    s.cancel();
  else if (!s.isEmpty()) {
    s.checkBrowseMode();
    s.deleteRecord();
  }
  // Runs after a cancelled insert and after a deletion alike, and also when the view was empty, so
  // the dish's sums match the rows that remain.
  lib.recalcDishTotals();
  return {};
}

}  // namespace zelk
