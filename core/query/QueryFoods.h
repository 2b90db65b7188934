#pragma once
// The questions the nutrition query window answers about foods, over plain
// copies of the working food table: which foods a typed name or category
// lists, one food's composition as the window shows it, the foods richest
// and poorest in one nutrient, and the foods of a category whose selected
// nutrients lie near those of a base food. Names and categories are compared
// as values; nothing typed ever becomes filter text.
#include "core/calc/NutrientValues.h"
#include "core/routines/Outcome.h"

#include <QString>
#include <QStringList>
#include <array>
#include <optional>
#include <vector>

namespace db {
class Table;
}
namespace zelk {
class FoodTableIndex;
}

namespace query {

// One food of the working table, in table order.
struct Food {
  QString name;                 // 食物名称
  QString category1;            // 类别1
  QString sbs;                  // SBS, edible portion in percent as text
  calc::NutrientValues values;  // Y29..Y66
};
using Foods = std::vector<Food>;

// The foods as the index read them from the table.
Foods foodsOf(const zelk::FoodTableIndex& index);

// Field positions of the food composition layout: position 3 holds water,
// position k + 3 the nutrient k of the vector.
constexpr int kFirstNutrientPosition = 3;
inline int nutrientOfPosition(int position) { return position - kFirstNutrientPosition; }
inline int positionOfNutrient(int k) { return k + kFirstNutrientPosition; }

// A number as the window shows it: its plain decimal text.
QString plainText(double v);
// A stored composition value: the symbol of a marker ("Tr", "...", "—",
// "(0)", "()", "un"), else the plain text.
QString compositionText(double v);

// ---- one food --------------------------------------------------------------

inline const QString kAllFoods = QStringLiteral("全部");
// The 21 main categories the name box offers after "全部".
const QStringList& mainCategories();

// The names the name box lists for its text: every food of a main category,
// every food for "全部", else every food whose name contains the text; empty
// names never. Table order.
QStringList listFoodNames(const Foods& foods, const QString& text);

struct Composition {
  QString edible;  // whole number of SBS + " ％"; empty when SBS is no number
  // The 38 values in vector order; nothing where the food has no value.
  std::array<std::optional<QString>, calc::kNutrientCount> values;
};
// The first food of exactly that name; nothing when none.
std::optional<Composition> compositionOf(const Foods& foods, const QString& name);

// ---- ranking ---------------------------------------------------------------

struct RankedFood {
  QString name;
  double value = 0;
  bool operator==(const RankedFood&) const = default;
};

// The foods that take part in a ranking by the nutrient at a field position:
// those with a value and a name, of the category ("全部" or empty: every
// food), in table order.
std::vector<RankedFood> rankingCandidates(const Foods& foods, int position,
                                          const QString& category);

// The two count boxes as whole numbers above 0; the message of the Part of
// the first box that is not.
struct RankingCounts {
  int most = 0;
  int least = 0;
};
zelk::Result<RankingCounts> parseRankingCounts(const QString& mostText, const QString& leastText);

struct Ranking {
  std::vector<RankedFood> most;   // from the highest value down
  std::vector<RankedFood> least;  // from the lowest value up
};
// The richest `most` foods, and when that list is full, the poorest `least`
// ones. Values of a marker or less (zero, negative) are left out; equal
// values keep table order.
Ranking rankFoods(const std::vector<RankedFood>& candidates, const RankingCounts& counts);

// Empties the list table (SdbFile\ListCx.dat, open) and writes the
// candidates into it (Name, MaxYY), ordered by its MaxYY index afterwards.
// Lets the engine's db::Error through.
void writeRankingList(db::Table& list, const std::vector<RankedFood>& candidates);

// ---- similar foods -----------------------------------------------------------

struct BaseFood {
  QString name;
  QString category1;
  bool operator==(const BaseFood&) const = default;
};
// The foods whose name contains the text, with their category.
std::vector<BaseFood> searchBaseFoods(const Foods& foods, const QString& text);

// Values of the foods named exactly `name` for the positions, one row per
// position; a row holds one value per food of that name (the first gives
// the base values). Values below 1E-9 count as 0; a missing value is 0.
std::vector<std::vector<double>> valuesOfName(const Foods& foods, const QString& name,
                                              const std::vector<int>& positions);

// The foods of the base food's category, other than those of the base name,
// whose every selected nutrient has a value strictly between g × base and
// (2 − g) × base, g = similarity / 100. Table order.
QStringList findSimilarFoods(const Foods& foods, const BaseFood& base,
                             const std::vector<int>& positions, int similarityPercent);

}  // namespace query
