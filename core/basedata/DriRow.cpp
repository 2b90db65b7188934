/*
 * Picks a row by testing lactation, then pregnancy stage, then ascending age limits, so that each
 * test relies on the earlier ones having failed.
 */
#include "core/basedata/DriRow.h"

#include <cmath>

namespace zelk {

int DriRowNumber(double age, const QString& pregnantMark, const QString& lactatingMark,
                 const QString& pregnancyStage) {
  if (!lactatingMark.trimmed().isEmpty()) return 27;
  if (!pregnantMark.trimmed().isEmpty()) {
    const QString stage = pregnancyStage.trimmed();
    if (stage == QStringLiteral("早期")) return 24;
    if (stage == QStringLiteral("中期")) return 25;
    if (stage == QStringLiteral("晚期")) return 26;
    return 20;
  }
  // An age that is not a finite number is served by the first row.
  if (!std::isfinite(age) || age < 0.5) return 1;
  if (age < 1) return 2;
  if (age < 19) return int(std::floor(age)) + 2;  // 18.x still belongs to the 18 band
  if (age < 50) return 20;
  if (age < 65) return 21;
  if (age < 80) return 22;
  return 23;
}

}  // namespace zelk
