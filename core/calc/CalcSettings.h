#pragma once
// The settings a nutrient calculation reads, as plain values. The caller
// fills them from the current workspace's settings file and Options.ini
// (readCalcSettings knows the sections, keys and defaults), so the
// calculation itself never touches a file.
#include <QString>
#include <functional>
#include <optional>

namespace calc {

struct CalcSettings {
  QString energyUnit;                         // [能量单位] Name: "Kcal", "kJ", "Mj"
  QString weightBasis = QStringLiteral("净重");  // [重量属性] Name, else [输入方式] Name
  QString weightUnit;                         // [重量单位] Name: "g", "kg", "两", "斤"
  int diners = 1;                             // [就餐人数] Int
  int carbCorrection = 1;                     // Options.ini [修正碳水化合物] Int, 1 = on
};

// One key of an INI file: its text, or nothing when the key is missing.
using IniLookup = std::function<std::optional<QString>(const QString& section, const QString& key)>;

// Reads the calculation settings through two lookups: the current
// workspace's settings file and Options.ini.
CalcSettings readCalcSettings(const IniLookup& workspace, const IniLookup& options);

}  // namespace calc
