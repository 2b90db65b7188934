#pragma once
// Small fixtures for the table engine tests: the day food layout and a
// helper that fills a table from rows of values.
#include "platform/table/Table.h"

#include <QStringList>
#include <QVariantList>

namespace tabletest {

inline db::FieldDefs dayFoodLayout() {
  db::FieldDefs f = {db::str(QStringLiteral("BH"), 8), db::str(QStringLiteral("Name"), 28),
                     db::flt(QStringLiteral("用量"))};
  for (int k = 1; k <= 38; ++k) f.push_back(db::flt(QStringLiteral("Y%1").arg(k, 2, 10, QLatin1Char('0'))));
  f.push_back(db::str(QStringLiteral("类别"), 22));
  f.push_back(db::str(QStringLiteral("餐别"), 30));
  f.push_back(db::str(QStringLiteral("关联"), 60));
  return f;
}

inline void appendRow(db::Table& t, const QStringList& fields, const QVariantList& values) {
  t.append();
  for (int i = 0; i < fields.size(); ++i) t.setValue(fields[i], values[i]);
  t.post();
}

// The values of one field over the whole view, in view order.
inline QStringList column(db::Table& t, const QString& field) {
  QStringList out;
  const int i = t.fieldIndex(field);
  for (int r = 0; r < t.recordCount(); ++r) out << t.valueAt(r, i).toString();
  return out;
}

}  // namespace tabletest
