/*
 * Keeps an in-memory copy of the food table for lookups by name. The update method compares the
 * table's content version with the one last read and, if they differ, reads all rows again.
 * Substring searches are then answered from rowsWith_, which maps characters and adjacent pairs to
 * row numbers. Those numbers are positions in rows_, so the structures are cleared and rebuilt
 * together. The lookups do not check the version, so update has to be called before them.
 */
#include "core/datamodule/FoodTableIndex.h"

#include "platform/table/Table.h"

#include <algorithm>

namespace zelk {
namespace {

// Keys of the row lists: one UTF-16 unit, or a pair of adjacent ones.
quint64 unitKey(QChar c) { return c.unicode(); }
// Bit 32 marks a pair, so its key can never equal that of a single unit, which stays below 65536.
// The units 0x0041 and 0x0042 give 0x100410042.
quint64 pairKey(QChar a, QChar b) { return (quint64(1) << 32) | (quint64(a.unicode()) << 16) | b.unicode(); }

}  // namespace

const std::array<QString, FoodTableIndex::kListed>& FoodTableIndex::listedFields() {
  static const std::array<QString, kListed> f{QStringLiteral("编号"), QStringLiteral("食物名称"),
                                              QStringLiteral("类别1"), QStringLiteral("类别2"),
                                              QStringLiteral("类别3")};
  return f;
}

void FoodTableIndex::clear() {
  version_ = {0, 0};
  rows_.clear();
  hasListed_ = {};
  hasCompositions_ = false;
  firstByName_.clear();
  rowsWith_.clear();
}

void FoodTableIndex::update(db::Table& foods) {
  const auto version = foods.contentVersion();
  // A version starting with 0 never counts as current, and clear leaves {0, 0}, so the rows are
  // read again after it.
  if (version.first != 0 && version == version_) return;
  clear();
  // A second view of the same file, so the table's own view, filter and
  // cursor are not touched; it reads the rows in the same order.
  db::Table reader(QString(), foods.session());
  reader.bind(foods.databaseName(), foods.tableName());
  reader.setIndexName(foods.indexName());
  reader.open();
  std::array<int, kListed> columns{};
  for (int k = 0; k < kListed; ++k) {
    columns[size_t(k)] = reader.fieldIndex(listedFields()[size_t(k)]);
    hasListed_[size_t(k)] = columns[size_t(k)] >= 0;
  }
  const int nameColumn = columns[1];
  const int sbsColumn = reader.fieldIndex(QStringLiteral("SBS"));
  std::array<int, calc::kNutrientCount> nutrientColumns{};
  hasCompositions_ = columns[0] >= 0 && nameColumn >= 0 && sbsColumn >= 0;
  for (int k = 0; k < calc::kNutrientCount; ++k) {
    nutrientColumns[size_t(k)] = reader.fieldIndex(calc::foodFieldName(k));
    hasCompositions_ = hasCompositions_ && nutrientColumns[size_t(k)] >= 0;
  }
  rows_.reserve(size_t(reader.recordCount()));
  std::vector<quint64> pairs;
  for (reader.first(); !reader.eof(); reader.next()) {
    Row row;
    for (int k = 0; k < kListed; ++k)
      if (columns[size_t(k)] >= 0) row.listed[size_t(k)] = reader.field(columns[size_t(k)]).value();
    row.name = nameColumn < 0 ? QString() : row.listed[1].toString();
    if (hasCompositions_) {
      // As calc::readComposition reads the current row.
      calc::FoodComposition& c = row.composition;
      c.code = reader.field(columns[0]).asString();
      c.name = reader.field(nameColumn).asString();
      c.sbs = reader.field(sbsColumn).asString();
      for (int k = 0; k < calc::kNutrientCount; ++k) {
        db::Field f = reader.field(nutrientColumns[size_t(k)]);
        // A null nutrient is not set at all, so it is not recorded as a measured 0.
        if (!f.isNull()) c.per100g.set(k, f.asFloat());
      }
    }
    const int index = int(rows_.size());
    // The check keeps the first row of a repeated name; a plain insert would replace it with the
    // later one.
    if (!firstByName_.contains(row.name)) firstByName_.insert(row.name, index);
    pairs.clear();
    for (qsizetype i = 0; i < row.name.size(); ++i)
      pairs.push_back(unitKey(row.name.at(i)));
    for (qsizetype i = 0; i + 1 < row.name.size(); ++i)
      pairs.push_back(pairKey(row.name.at(i), row.name.at(i + 1)));
    std::sort(pairs.begin(), pairs.end());
    // Without duplicates a row is listed once per key: ABAB holds the pair AB twice but adds its
    // row to that list once. As rows arrive in rising order, each list stays in table order.
    pairs.erase(std::unique(pairs.begin(), pairs.end()), pairs.end());
    for (quint64 key : pairs) rowsWith_[key].push_back(index);
    rows_.push_back(std::move(row));
  }
  reader.close();
  // The version is stored only after the last row. If reading throws, version_ is still {0, 0} and
  // the next update starts over.
  version_ = version;
}

std::vector<int> FoodTableIndex::rowsContaining(const QString& part) const {
  if (part.isEmpty()) return {};
  // A one-unit text is in exactly the rows listed under it; a longer one
  // can only be in the rows holding its rarest pair of adjacent units.
  auto rows = [this](quint64 key) -> const std::vector<int>* {
    const auto it = rowsWith_.find(key);
    return it == rowsWith_.end() ? nullptr : &it->second;
  };
  if (part.size() == 1) {
    const std::vector<int>* all = rows(unitKey(part.at(0)));
    return all ? *all : std::vector<int>{};
  }
  const std::vector<int>* fewest = nullptr;
  for (qsizetype i = 0; i + 1 < part.size(); ++i) {
    const std::vector<int>* r = rows(pairKey(part.at(i), part.at(i + 1)));
    // A pair that occurs in no name rules out a match for the whole text.
    if (!r) return {};
    if (!fewest || r->size() < fewest->size()) fewest = r;
  }
  std::vector<int> out;
  // The part has at least two units here, so the loop has set fewest. Holding the rarest pair is
  // not enough: for ABC that may be BC, which XBC holds too, so the full text is tested.
  for (int row : *fewest)
    if (rows_[size_t(row)].name.contains(part)) out.push_back(row);
  return out;
}

}  // namespace zelk
