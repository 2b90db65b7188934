#pragma once
// The dish export's one sheet as plain values: the shown dishes of the dish
// library, each as a block of its ingredient rows, a totals row and a row
// per 100 g, with the dish name merged down column A. The window side gives
// the rows their looks (bold titles, the fills of the two sum rows, fonts)
// and the columns their widths. Rows and columns count from 1.
#include "core/tables/SheetCells.h"

#include <QString>
#include <QStringList>
#include <QVariant>

#include <vector>

class DishLibraryTables;

namespace zelk::dishexport {

// Columns: A name, B ingredient, C amount, D..AE the nutrients Y02..Y29.
constexpr int kNutrientColumns = 28;
constexpr int kLastColumn = 3 + kNutrientColumns;

enum class RowKind { Titles, Ingredient, Total, Per100 };

struct SheetRow {
  int row = 1;
  RowKind kind = RowKind::Ingredient;
};

struct DishSheet {
  QString name;  // the category number, 16 for all
  std::vector<dayexport::SheetCell> cells;
  std::vector<SheetRow> rows;
  std::vector<dayexport::Span> merges;  // column A of each block
  int lastRow = 1;
};

// Decimals of a value per 100 g by nutrient (0-based: 1 is Y02): none for
// energy, cholesterol, vitamin A, calcium, phosphorus, potassium and
// magnesium; one for protein, fat, carbohydrate, fibre, folate, niacin,
// sodium, iron and iodine; two for the others (vitamin D among them).
int Per100Decimals(int k);
// 100 ÷ total × value rounded half to even, as the shortest decimal text;
// "－" for a value without data, "0" when the total is not above 0.
QString Per100Text(int k, const QVariant& total, const QVariant& value);

// The sheet of the dishes the library's dish table shows, in its order,
// with the ingredient rows of each from the table the ingredient table is
// bound to. `titles` are the 28 column titles of Y02..Y29.
DishSheet BuildDishSheet(DishLibraryTables& lib, int category, const QStringList& titles);

}  // namespace zelk::dishexport
