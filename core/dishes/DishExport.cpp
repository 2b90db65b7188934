/*
 * Turns the dish library's tables into a flat list of cells, row kinds and merges. BuildDishSheet
 * goes through the shown dishes once with one running row number, and Per100Text works out the
 * figures of each dish's last row. The dish table is read in the view it already has, while
 * ingredients come through a second table object whose filter changes from dish to dish.
 */
#include "core/dishes/DishExport.h"

#include "core/datamodule/DishLibraryTables.h"
#include "core/datamodule/DishTotals.h"
#include "core/dishes/DishEditing.h"
#include "core/routines/UnitsAndText.h"
#include "core/tables/BlankValue.h"
#include "core/tables/DayFields.h"
#include "core/tables/Nutrients.h"
#include "platform/table/Table.h"

namespace zelk::dishexport {
namespace {

using dayfields::kIngredientName;
using dayfields::kLink;

// A field's value as its text (numbers in their shortest form).
QString textOf(const QVariant& v) {
  if (IsBlankValue(v)) return {};
  if (v.typeId() == QMetaType::Double || v.typeId() == QMetaType::Float)
    return ShortestText(v.toDouble());
  return v.toString();
}

}  // namespace

int Per100Decimals(int k) { return k == nutrients::VitaminD ? 2 : ScaledDecimals(k); }

QString Per100Text(int k, const QVariant& total, const QVariant& value) {
  // Tested before the total, so a value without data keeps its mark even when the total is 0 or
  // blank.
  if (IsBlankValue(value)) return kNoDishValue;
  const double t = IsBlankValue(total) ? 0.0 : total.toDouble();
  if (t <= 0) return QStringLiteral("0");
  const double v = value.toDouble();
  const int d = Per100Decimals(k);
  // One decimal means rounding in tenths: protein 10 in a total of 300 g gives 3.333, shown as
  // 3.3.
  const int multiplier = d == 0 ? 1 : d == 1 ? 10 : 100;
  return ShortestText(RoundDecimals(multiplier, 100.0 / t * v));
}

// The category only names the sheet; which dishes appear depends on the filter the dish table
// already carries.
DishSheet BuildDishSheet(DishLibraryTables& lib, int category, const QStringList& titles) {
  DishSheet s;
  s.name = QString::number(category);
  auto put = [&s](int row, int column, dayexport::ValueKind kind, const QString& text,
                  double number = 0) {
    s.cells.push_back({row, column, kind, text, number});
  };
  using dayexport::ValueKind;
  put(1, 1, ValueKind::Text, QStringLiteral("菜肴名称"));
  put(1, 2, ValueKind::Text, QStringLiteral("配料"));
  put(1, 3, ValueKind::Text, QStringLiteral("用量(g)"));
  for (int c = 0; c < kNutrientColumns && c < titles.size(); ++c)
    put(1, 4 + c, ValueKind::Text, titles[c]);
  s.rows.push_back({1, RowKind::Titles});

  db::Table& m = lib.dishes;
  if (!m.isOpen()) return s;
  db::Table parts(QString(), lib.ingredients.session());
  // Without an ingredient table each dish still gets its name and two sum rows.
  const bool hasParts = lib.ingredients.isOpen() || lib.ingredients.exists();
  if (hasParts) {
    parts.bind(lib.ingredients.databaseName(), lib.ingredients.tableName());
    parts.open();
  }
  // Nutrient k of the columns: Y02..Y29 are 1..28.
  std::vector<int> dishCols, partCols;
  // Entry c of either list belongs to nutrient c + 1, hence the c + 1 passed to Per100Text below.
  for (int k = 1; k <= kNutrientColumns; ++k) {
    dishCols.push_back(m.fieldIndex(nutrients::dayField(k)));
    if (hasParts) partCols.push_back(parts.fieldIndex(nutrients::dayField(k)));
  }
  const int nameCol = m.fieldIndex(QStringLiteral("Name"));
  const int linkCol = m.fieldIndex(kLink);
  const int totalCol = m.fieldIndex(QStringLiteral("总量"));
  const int partNameCol = hasParts ? parts.fieldIndex(kIngredientName) : -1;
  const int amountCol = hasParts ? parts.fieldIndex(QStringLiteral("用量")) : -1;

  int row = 2;
  for (int d = 0; d < m.recordCount(); ++d) {
    const int first = row;
    put(row, 1, ValueKind::Text, m.valueAt(d, nameCol).toString());
    const QString link = m.valueAt(d, linkCol).toString();
    // An empty link identifies no single dish, so such a dish goes straight to its sum rows.
    if (hasParts && !link.isEmpty()) {
      parts.applyFilter(db::Filter::equals(kLink, link));
      // The loop advances row itself and leaves it on the totals row. A first dish with three
      // ingredients fills rows 2 to 4, its total goes to 5 and its 100 g figures to 6, and the
      // name is merged over 2 to 6.
      for (int r = 0; r < parts.recordCount(); ++r, ++row) {
        put(row, 2, ValueKind::Text, parts.valueAt(r, partNameCol).toString());
        put(row, 3, ValueKind::FieldText, textOf(parts.valueAt(r, amountCol)));
        for (int c = 0; c < kNutrientColumns; ++c)
          put(row, 4 + c, ValueKind::FieldText, textOf(parts.valueAt(r, partCols[size_t(c)])));
        s.rows.push_back({row, RowKind::Ingredient});
      }
    }
    const QVariant total = m.valueAt(d, totalCol);
    put(row, 2, ValueKind::Text, QStringLiteral("合计"));
    // A blank total gets no cell at all, rather than a 0.
    if (!IsBlankValue(total)) put(row, 3, ValueKind::Number, QString(), total.toDouble());
    for (int c = 0; c < kNutrientColumns; ++c)
      put(row, 4 + c, ValueKind::FieldText, DishValueText(m.valueAt(d, dishCols[size_t(c)])));
    s.rows.push_back({row, RowKind::Total});
    ++row;
    put(row, 2, ValueKind::Text, QStringLiteral("100g含量"));
    put(row, 3, ValueKind::FieldText, QStringLiteral("100"));
    for (int c = 0; c < kNutrientColumns; ++c)
      put(row, 4 + c, ValueKind::FieldText,
          Per100Text(c + 1, total, m.valueAt(d, dishCols[size_t(c)])));
    s.rows.push_back({row, RowKind::Per100});
    s.merges.push_back({first, 1, row, 1});
    s.lastRow = row;
    ++row;
  }
  return s;
}

}  // namespace zelk::dishexport
