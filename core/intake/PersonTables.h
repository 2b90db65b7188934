#pragma once
// The person table (SdbFile\RyRNI.dat: the attributes and the stored
// targets of each method's person record) and the reference-intake table
// (in Temp_\) the results pages and the settings window compare a day with.
// Held by the data module for the whole run; the program start opens them.
#include "platform/table/Table.h"
#include "platform/table/TableModel.h"

#include <QString>

namespace zelk {
class Prompter;
}

namespace intake {

class PersonTables {
 public:
  db::Table persons{QStringLiteral("DBTable_Ry")};
  db::Table referenceIntakes{QStringLiteral("DBTable_RNI")};
  db::TableModel personsModel{persons};  // DataSou_Ry

  // True when the person table has a row with exactly this Name (which is
  // then current).
  bool locatePerson(const QString& name);
  // Whether the person table is open with that field (an old table lacks
  // the later nutrients).
  bool personsHaveField(const QString& field) const;
  // Opens the reference-intake table on the row that serves the person
  // table's current record; a failure is told through the prompter.
  bool openReferenceIntakesOfPerson(const QString& appFolder, zelk::Prompter& prompter);
};

}  // namespace intake
