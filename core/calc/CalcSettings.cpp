/*
 * Pulls each setting through the lookup that holds it, treating an absent lookup, a missing key
 * and unreadable text alike, so the caller gets a filled result without error handling.
 */
#include "core/calc/CalcSettings.h"

namespace calc {
namespace {

QString readText(const IniLookup& ini, const QString& section, const QString& key) {
  if (!ini) return QString();
  return ini(section, key).value_or(QString());
}

// Only unparsable text gives the fallback: "" or "two" does, while " 3 " yields 3 and "0" or "-2"
// is returned unchecked.
int readInt(const IniLookup& ini, const QString& section, const QString& key, int fallback) {
  bool ok = false;
  const int v = readText(ini, section, key).trimmed().toInt(&ok);
  return ok ? v : fallback;
}

}  // namespace

CalcSettings readCalcSettings(const IniLookup& workspace, const IniLookup& options) {
  CalcSettings s;
  const QString name = QStringLiteral("Name");
  s.energyUnit = readText(workspace, QStringLiteral("能量单位"), name);
  s.weightUnit = readText(workspace, QStringLiteral("重量单位"), name);
  QString basis = readText(workspace, QStringLiteral("重量属性"), name);
  // A key that is present but empty also falls through.
  if (basis.isEmpty()) basis = readText(workspace, QStringLiteral("输入方式"), name);
  s.weightBasis = basis.isEmpty() ? QStringLiteral("净重") : basis;
  s.diners = readInt(workspace, QStringLiteral("就餐人数"), QStringLiteral("Int"), 1);
  s.carbCorrection = readInt(options, QStringLiteral("修正碳水化合物"), QStringLiteral("Int"), 1);
  return s;
}

}  // namespace calc
