#pragma once
// Reads a field of a person record of SdbFile\RyRNI.dat in the current
// application folder: by field name ("人数") or by target ("#2" protein).
#include "core/tables/Nutrients.h"
#include "platform/table/Table.h"
#include "tests/support/TempAppDir.h"

#include <QString>

namespace testsupport {

inline QString PersonRecordField(const QString& name, const QString& field) {
  db::Table t;
  t.bind(inApp(QStringLiteral("SdbFile\\")), QStringLiteral("RyRNI.dat"));
  t.open();
  if (!t.locate({QStringLiteral("Name")}, {name})) return QStringLiteral("<none>");
  if (field.startsWith(QLatin1Char('#')))
    return t.field(nutrients::personFieldPosition(field.mid(1).toInt())).asString();
  return t.field(field).asString();
}

}  // namespace testsupport
