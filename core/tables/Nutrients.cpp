/*
 * Static tables fix the position, name and unit of each nutrient, and the functions turn a
 * position into a caption, a table field name or a largest value, and back from a name. The same
 * position k runs through all of them, so one loop index can address a day row, a food row and a
 * vector. A position outside the range gives an empty text, -1 or 0 and never reads past a table.
 * Composition markers travel as tiny doubles in the same vector, and the check functions at the
 * end accept or refuse stored numbers and typed text.
 */
#include "core/tables/Nutrients.h"

#include <cmath>

namespace nutrients {

namespace {

// The unit is more than display text: maxValue picks its bound from the unit's first letters, so
// rewording one can change which values are accepted.
struct Info {
  const char* name;
  const char* unit;
};

// The order is the file format of every table: never reorder.
constexpr Info kInfo[kCount] = {
    {"水分", "g"},       {"能量", "kcal"},     {"蛋白质", "g"},     {"脂肪", "g"},
    {"碳水化合物", "g"}, {"膳食纤维", "g"},   {"胆固醇", "mg"},    {"维生素A", "μgRE"},
    {"维生素D", "μg"},   {"维生素E", "mg"},   {"维生素K", "μg"},   {"维生素B1", "mg"},
    {"维生素B2", "mg"},  {"维生素B6", "mg"},  {"维生素B12", "μg"}, {"维生素C", "mg"},
    {"泛酸", "mg"},      {"叶酸", "μg"},       {"烟酸", "mg"},      {"钙", "mg"},
    {"磷", "mg"},        {"钾", "mg"},         {"钠", "mg"},        {"镁", "mg"},
    {"氯", "mg"},        {"铁", "mg"},         {"碘", "μg"},        {"锌", "mg"},
    {"硒", "μg"},        {"铜", "mg"},         {"氟", "mg"},        {"铬", "μg"},
    {"锰", "mg"},        {"钼", "μg"},         {"烟酰胺", "mg"},    {"胆碱", "mg"},
    {"生物素", "μg"},    {"大豆异黄酮", "mg"},
};

// Conversion goes by position, not by name, because some old names differ: 硫胺素 at old position 8
// lands on VitaminB1, position 11, and indexOf would return -1 for it.
struct OldInfo {
  const char* name;
  int current;
};

// Older files: old position -> current position.
constexpr OldInfo kOld[kOldCount] = {
    {"水分", Water},           {"能量", Energy},         {"蛋白质", Protein},
    {"脂肪", Fat},             {"碳水化合物", Carbohydrate}, {"膳食纤维", DietaryFibre},
    {"胆固醇", Cholesterol},   {"维生素A", VitaminA},    {"硫胺素", VitaminB1},
    {"核黄素", VitaminB2},     {"维生素B6", VitaminB6},  {"维生素B12", VitaminB12},
    {"叶酸", Folate},          {"尼克酸", Niacin},       {"维生素C", VitaminC},
    {"维生素E", VitaminE},     {"钙", Calcium},          {"磷", Phosphorus},
    {"钾", Potassium},         {"钠", Sodium},           {"镁", Magnesium},
    {"铁", Iron},              {"锌", Zinc},             {"硒", Selenium},
    {"铜", Copper},            {"锰", Manganese},        {"碘", Iodine},
    {"维生素D", VitaminD},
};

// Slot 0 stands for None, so a Marker's numeric value is its index here; both must keep the same
// order.
const char* const kMarkerText[kMarkerCount + 1] = {"", "Tr", "...", "—", "(0)", "()", "un"};

bool valid(int k) { return k >= 0 && k < kCount; }

QString twoDigits(int n) { return QStringLiteral("%1").arg(n, 2, 10, QLatin1Char('0')); }

}  // namespace

QString name(int k) { return valid(k) ? QString::fromUtf8(kInfo[k].name) : QString(); }
QString unit(int k) { return valid(k) ? QString::fromUtf8(kInfo[k].unit) : QString(); }

QString spacedCaption(int k) {
  // The name and unit of each position as the intake page and the query window
  // line them up, with their blanks.
  constexpr const char* kSpacedCaptions[kCount] = {
      "水 分(g)",    "能 量 (Kcal)", "蛋白质 (g)",     "脂  肪 (g)",   "碳水化合物(g)",
      "膳食纤维(g)", "胆固醇 (mg)",  "维生素A(μgRE)",  "维生素D(μg)",  "维生素E(mg)",
      "维生素K(μg)", "维生素B1(mg)", "维生素B2(mg)",   "维生素B6(mg)", "维生素B12(μg)",
      "维生素C(mg)", "泛 酸(mg)",    "叶 酸 (μg)",     "烟 酸(mg)",    "钙 (mg)",
      "磷 (mg)",     "钾 (mg)",      "钠 (mg)",        "镁 (mg)",      "氯 (mg)",
      "铁 (mg)",     "碘 (μg)",      "锌 (mg)",        "硒 (μg)",      "铜 (mg)",
      "氟 (mg)",     "铬 (μg)",      "锰 (mg)",        "钼 (μg)",      "烟酰胺(mg)",
      "胆碱(mg)",    "生物素(μg)",   "大豆异黄酮(mg)",
  };
  return valid(k) ? QString::fromUtf8(kSpacedCaptions[k]) : QString();
}

int indexOf(const QString& n) {
  for (int k = 0; k < kCount; ++k)
    if (n == QString::fromUtf8(kInfo[k].name)) return k;
  return -1;
}

// The field names are asked for once per value a table copy or a
// recompute moves: each is made once and shared from then on.
using FieldNames = std::array<QString, kCount>;

// Day and food names overlap from Y29 to Y38 with different meanings: Y29 is selenium (k 28) here
// but water (k 0) in foodField. Use the function that belongs to the table being read.
QString dayField(int k) {
  // "Y0" + (k + 1) below 9, "Y" + (k + 1) from 9 on: two digits either way.
  static const FieldNames names = [] {
    FieldNames n;
    for (int i = 0; i < kCount; ++i) n[size_t(i)] = QLatin1Char('Y') + twoDigits(i + 1);
    return n;
  }();
  return valid(k) ? names[size_t(k)] : QString();
}

QString foodField(int k) {
  static const FieldNames names = [] {
    FieldNames n;
    for (int i = 0; i < kCount; ++i) n[size_t(i)] = QLatin1Char('Y') + QString::number(i + 29);
    return n;
  }();
  return valid(k) ? names[size_t(k)] : QString();
}

QString personField(int k) { return k >= kFirstTarget && k < kCount ? name(k) : QString(); }

// Energy (k 1) sits at field 15 and soy isoflavones (k 37) at field 51.
int personFieldPosition(int k) { return k >= kFirstTarget && k < kCount ? 14 + k : -1; }

QString oldName(int oldIndex) {
  return oldIndex >= 0 && oldIndex < kOldCount ? QString::fromUtf8(kOld[oldIndex].name) : QString();
}

int currentFromOld(int oldIndex) {
  return oldIndex >= 0 && oldIndex < kOldCount ? kOld[oldIndex].current : -1;
}

std::array<std::optional<double>, kCount> fromOldOrder(
    const std::array<std::optional<double>, kOldCount>& old) {
  std::array<std::optional<double>, kCount> out{};
  // The old order maps to 28 different positions, so nothing is overwritten and the other 10,
  // vitamin K among them, stay nullopt.
  for (int i = 0; i < kOldCount; ++i) out[kOld[i].current] = old[i];
  return out;
}

double markerValue(Marker m) {
  const int i = static_cast<int>(m);
  return i >= 1 && i <= kMarkerCount ? i * 1e-10 : 0.0;
}

Marker markerOf(double stored) {
  // Written as a negated range so that NaN also returns None instead of reaching the integer cast.
  // Within the range, 3e-10 gives 3 steps and a marker, while 3.2e-10 is 0.2 off and stays a plain
  // value.
  if (!(stored > 0.5e-10 && stored < 6.5e-10)) return Marker::None;
  const double steps = stored / 1e-10;
  const double nearest = std::round(steps);
  // Stored markers come back as the very doubles written (or their shortest
  // decimal text), so a tight tolerance tells them from real tiny values.
  if (std::fabs(steps - nearest) > 1e-6) return Marker::None;
  return static_cast<Marker>(static_cast<int>(nearest));
}

QString markerText(Marker m) {
  const int i = static_cast<int>(m);
  return i >= 1 && i <= kMarkerCount ? QString::fromUtf8(kMarkerText[i]) : QString();
}

Marker markerFromText(const QString& symbol) {
  for (int i = 1; i <= kMarkerCount; ++i)
    if (symbol == QString::fromUtf8(kMarkerText[i])) return static_cast<Marker>(i);
  return Marker::None;
}

double maxValue(int k, Basis basis) {
  if (!valid(k)) return 0.0;
  if (basis == Basis::Amount) return kMaxAmountValue;
  // Every value of a table read is checked: the bounds by unit are found once.
  static const std::array<double, kCount> per100g = [] {
    std::array<double, kCount> m{};
    for (int i = 0; i < kCount; ++i) {
      const QString u = unit(i);
      // Energy is tested first because its unit "kcal" matches neither prefix and would otherwise
      // get the 100 of the grams.
      m[size_t(i)] = i == Energy                            ? 1000.0
                     : u.startsWith(QLatin1String("mg"))     ? 1e5
                     : u.startsWith(QStringLiteral("μg"))    ? 1e8
                                                             : 100.0;  // grams
    }
    return m;
  }();
  return per100g[size_t(k)];
}

// For a position outside the range the maximum is 0, so a stored 0 still fits there.
bool valueFits(int k, double stored, Basis basis) {
  return std::isfinite(stored) && stored >= 0.0 && stored <= maxValue(k, basis);
}

bool amountFits(double grams) { return std::isfinite(grams) && grams >= 0.0 && grams <= kMaxAmount; }

std::optional<double> ediblePortion(const QString& text) {
  bool ok = false;
  const double v = text.trimmed().toDouble(&ok);
  if (!ok || !std::isfinite(v) || v < 0.0 || v > 100.0) return std::nullopt;
  return v;
}

// True does not promise a number: blank text passes here, yet ediblePortion returns nullopt for
// it.
bool ediblePortionFits(const QString& text) {
  return text.trimmed().isEmpty() || ediblePortion(text).has_value();
}

}  // namespace nutrients
