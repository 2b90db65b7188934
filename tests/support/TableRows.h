#pragma once
// Lays out a table file with the given rows: each row maps field names to
// values (a QVariantMap or a std::map).
#include "platform/table/FieldDef.h"
#include "platform/table/Table.h"

#include <QString>
#include <QVariant>
#include <QVariantMap>

#include <map>

namespace testsupport {

inline void SetRowValues(db::Table& t, const QVariantMap& row) {
  for (auto it = row.begin(); it != row.end(); ++it) t.setValue(it.key(), it.value());
}
inline void SetRowValues(db::Table& t, const std::map<QString, QVariant>& row) {
  for (const auto& [field, value] : row) t.setValue(field, value);
}

template <class Rows>
void MakeTable(const db::FieldDefs& defs, const QString& folder, const QString& file, const Rows& rows) {
  db::Table t;
  t.bind(folder, file);
  t.createTable(defs);
  t.open();
  for (const auto& row : rows) {
    t.append();
    SetRowValues(t, row);
    t.post();
  }
  t.close();
}

}  // namespace testsupport
