/*
 * Keeps a row's cells as text and turns them into numbers only on request, with blank cells held
 * as absent.
 */
#include "core/intake/DriRowValues.h"

#include "core/intake/Person.h"

#include <cmath>

namespace intake {

void DriRowValues::set(const QString& column, double v) { texts.insert(column, formatValue(v)); }

void DriRowValues::setText(const QString& column, const QString& text) {
  if (text.trimmed().isEmpty()) texts.remove(column);
  else texts.insert(column, text);
}

std::optional<double> DriRowValues::get(const QString& column) const {
  const auto it = texts.constFind(column);
  if (it == texts.constEnd()) return std::nullopt;
  bool ok = false;
  const double v = it->trimmed().toDouble(&ok);
  if (!ok || !std::isfinite(v)) return std::nullopt;
  return v;
}

}  // namespace intake
