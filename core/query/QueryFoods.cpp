/*
 * Answers food queries by scanning a plain vector that foodsOf copies from the table index, so
 * results keep table order unless they are ranked. For a ranking, rankingCandidates collects the
 * foods with a value, and the candidates then go to rankFoods for the two short lists or to
 * writeRankingList, the one function here that writes to a database table. For similar foods,
 * searchBaseFoods offers the bases and findSimilarFoods compares against the chosen one. Nutrients
 * are chosen by field position, which is the vector index plus 3.
 */
#include "core/query/QueryFoods.h"

#include "core/datamodule/FoodTableIndex.h"
#include "core/tables/Nutrients.h"
#include "platform/table/Table.h"

#include <QLocale>

#include <algorithm>
#include <cmath>

namespace query {
namespace {

// Zero, negative values and the composition markers rank nowhere.
bool ranks(double v) { return v > nutrients::markerValue(nutrients::Marker::NotComputable); }

// With 38 nutrients, positions 3 to 40 pass; a position below 3 gives a negative index and is
// turned down. Callers test this before indexing the values.
bool isNutrientPosition(int position) {
  const int k = nutrientOfPosition(position);
  return k >= 0 && k < calc::kNutrientCount;
}

// A position outside the nutrients and a missing value both count as 0, so each food adds exactly
// one number to a row.
double countedValue(const Food& f, int position) {
  if (!isNutrientPosition(position)) return 0;
  const int k = nutrientOfPosition(position);
  if (f.values.isNull(k)) return 0;
  return nutrients::nutrientValue(f.values[k]);
}

// A count box: a whole number above 0, blanks around it allowed.
std::optional<int> wholeCount(const QString& text) {
  bool ok = false;
  const int n = text.trimmed().toInt(&ok);
  if (!ok || n <= 0) return std::nullopt;
  return n;
}

}  // namespace

// Makes one entry per index row, unnamed foods included; the queries skip those themselves.
// Category and composition are filled only if the index has loaded them.
Foods foodsOf(const zelk::FoodTableIndex& index) {
  Foods out;
  out.reserve(size_t(index.count()));
  for (int r = 0; r < index.count(); ++r) {
    Food f;
    f.name = index.name(r);
    if (index.hasListed(2)) f.category1 = index.listed(r)[2].toString();
    if (index.hasCompositions()) {
      f.sbs = index.composition(r).sbs;
      f.values = index.composition(r).per100g;
    }
    out.push_back(std::move(f));
  }
  return out;
}

// Fixed notation with the fewest digits that still give the same number back: 0.1 stays "0.1", and
// small values get no exponent.
QString plainText(double v) { return QString::number(v, 'f', QLocale::FloatingPointShortest); }

// Markers are stored as numbers, so the symbol is looked up first; otherwise the bare marker
// number would be shown.
QString compositionText(double v) {
  const QString marker = nutrients::markerText(v);
  return marker.isEmpty() ? plainText(v) : marker;
}

const QStringList& mainCategories() {
  static const QStringList c{
      QStringLiteral("谷类及制品"),
      QStringLiteral("薯类、淀粉及制品"),
      QStringLiteral("干豆类及制品"),
      QStringLiteral("蔬菜类及其制品"),
      QStringLiteral("菌藻类"),
      QStringLiteral("水果类及制品"),
      QStringLiteral("坚果、种子类"),
      QStringLiteral("畜肉类及制品"),
      QStringLiteral("禽肉类及制品"),
      QStringLiteral("乳类及制品"),
      QStringLiteral("蛋类及制品"),
      QStringLiteral("鱼虾蟹贝类"),
      QStringLiteral("婴幼儿食品"),
      QStringLiteral("小吃、甜饼"),
      QStringLiteral("速食食品"),
      QStringLiteral("糖、蜜饯类"),
      QStringLiteral("饮料类"),
      QStringLiteral("含酒精饮料"),
      QStringLiteral("油脂类"),
      QStringLiteral("调味品类"),
      QStringLiteral("药食两用食物及其它"),
  };
  return c;
}

// A text equal to a main category selects by category, not by name. Empty text is contained in
// every name and so lists all named foods, unlike searchBaseFoods, which then returns nothing.
QStringList listFoodNames(const Foods& foods, const QString& text) {
  QStringList out;
  const bool all = text == kAllFoods;
  const bool category = !all && mainCategories().contains(text);
  for (const Food& f : foods) {
    if (f.name.isEmpty()) continue;
    if (all || (category ? f.category1 == text : f.name.contains(text))) out << f.name;
  }
  return out;
}

std::optional<Composition> compositionOf(const Foods& foods, const QString& name) {
  const auto it =
      std::find_if(foods.begin(), foods.end(), [&](const Food& f) { return f.name == name; });
  // The empty name is refused as well, since an unnamed food in the table would match it.
  if (it == foods.end() || name.isEmpty()) return std::nullopt;
  Composition c;
  bool ok = false;
  const double sbs = it->sbs.trimmed().toDouble(&ok);
  if (ok && std::isfinite(sbs))
    c.edible = QString::number(std::trunc(sbs), 'f', 0) + QStringLiteral(" ％");
  for (int k = 0; k < calc::kNutrientCount; ++k)
    if (!it->values.isNull(k)) c.values[size_t(k)] = compositionText(it->values[k]);
  return c;
}

// Zeros and markers stay in the candidates; rankFoods drops them, while writeRankingList writes
// them all.
std::vector<RankedFood> rankingCandidates(const Foods& foods, int position,
                                          const QString& category) {
  std::vector<RankedFood> out;
  if (!isNutrientPosition(position)) return out;
  const int k = nutrientOfPosition(position);
  const bool all = category.isEmpty() || category == kAllFoods;
  for (const Food& f : foods) {
    if (f.name.isEmpty() || f.values.isNull(k)) continue;
    if (!all && f.category1 != category) continue;
    out.push_back({f.name, f.values[k]});
  }
  return out;
}

// The boxes are checked in order, so when both are wrong only the message for the first appears.
zelk::Result<RankingCounts> parseRankingCounts(const QString& mostText, const QString& leastText) {
  const auto most = wholeCount(mostText);
  if (!most) return zelk::Outcome::information(QStringLiteral("请输入“含量较多食物” 的选取记录数"));
  const auto least = wholeCount(leastText);
  if (!least)
    return zelk::Outcome::information(QStringLiteral("请输入“含量较少食物” 的选取记录数"));
  return RankingCounts{*most, *least};
}

// With values 5, 4, 2, 1 and counts 3 and 3, most is 5, 4, 2 and least is 1, 2, 4: a food may be
// in both lists. With only two rankable foods and a count of 3, most holds both and least stays
// empty.
Ranking rankFoods(const std::vector<RankedFood>& candidates, const RankingCounts& counts) {
  std::vector<RankedFood> ranked;
  for (const RankedFood& f : candidates)
    if (ranks(f.value)) ranked.push_back(f);
  Ranking r;
  std::vector<RankedFood> down = ranked;
  std::stable_sort(down.begin(), down.end(),
                   [](const RankedFood& a, const RankedFood& b) { return a.value > b.value; });
  for (const RankedFood& f : down) {
    if (int(r.most.size()) >= counts.most) break;
    r.most.push_back(f);
  }
  if (int(r.most.size()) < counts.most) return r;
  // Sorted separately instead of reading the other list backwards, which would reverse the table
  // order of equal values.
  std::stable_sort(ranked.begin(), ranked.end(),
                   [](const RankedFood& a, const RankedFood& b) { return a.value < b.value; });
  for (const RankedFood& f : ranked) {
    if (int(r.least.size()) >= counts.least) break;
    r.least.push_back(f);
  }
  return r;
}

void writeRankingList(db::Table& list, const std::vector<RankedFood>& candidates) {
  list.emptyTable();
  if (!list.isOpen()) list.open();
  const int name = list.fieldIndex(QStringLiteral("Name"));
  const int value = list.fieldIndex(QStringLiteral("MaxYY"));
  {
    // The block ends the batch before the index is selected below. An error on the way skips the
    // commit.
    db::Batch batch(list);
    for (const RankedFood& f : candidates) {
      list.append();
      list.field(name).setString(f.name);
      list.field(value).setFloat(f.value);
      list.post();
    }
    batch.commit();
  }
  list.setIndexName(QStringLiteral("Max"));
  list.first();
}

std::vector<BaseFood> searchBaseFoods(const Foods& foods, const QString& text) {
  std::vector<BaseFood> out;
  if (text.isEmpty()) return out;
  for (const Food& f : foods)
    if (!f.name.isEmpty() && f.name.contains(text)) out.push_back({f.name, f.category1});
  return out;
}

// The result has one row per position even if no food matches; the rows are then empty, so callers
// must check before taking the first value.
std::vector<std::vector<double>> valuesOfName(const Foods& foods, const QString& name,
                                              const std::vector<int>& positions) {
  std::vector<std::vector<double>> rows(positions.size());
  for (const Food& f : foods) {
    if (f.name != name) continue;
    for (size_t i = 0; i < positions.size(); ++i) rows[i].push_back(countedValue(f, positions[i]));
  }
  return rows;
}

QStringList findSimilarFoods(const Foods& foods, const BaseFood& base,
                             const std::vector<int>& positions, int similarityPercent) {
  QStringList out;
  const auto baseRows = valuesOfName(foods, base.name, positions);
  // Without a base food there is no first value to compare with. With no positions selected, every
  // other named food of the category counts as similar.
  if (!positions.empty() && (baseRows.empty() || baseRows.front().empty())) return out;
  // At 90 percent g is 0.9, so a base value of 10 accepts values above 9 and below 11. Both limits
  // are exclusive: a base value of 0, or 100 percent, lets nothing through.
  const double g = similarityPercent / 100.0;
  for (const Food& f : foods) {
    if (f.name.isEmpty() || f.category1 != base.category1 || f.name == base.name) continue;
    bool similar = true;
    for (size_t i = 0; i < positions.size() && similar; ++i) {
      const int position = positions[i];
      const int k = nutrientOfPosition(position);
      // A food lacking one of the selected values is left out, not treated as 0.
      if (!isNutrientPosition(position) || f.values.isNull(k)) {
        similar = false;
        break;
      }
      const double b = baseRows[i].front();
      const double v = f.values[k];
      similar = v > g * b && v < (2 - g) * b;
    }
    if (similar) out << f.name;
  }
  return out;
}

}  // namespace query
