/*
 * Finds a person's row and opens the reference intakes that fit it. The current record of the
 * person table is the shared state.
 */
#include "core/intake/PersonTables.h"

#include "core/basedata/BaseData.h"
#include "core/tables/DayFields.h"

namespace intake {

bool PersonTables::locatePerson(const QString& name) {
  if (!persons.isOpen() || persons.isEmpty()) return false;
  persons.first();
  for (;;) {
    if (persons.field(zelk::dayfields::kName).asString() == name) return true;
    // Checked before moving on, so the last row is compared too and stays current when no name
    // matches.
    if (persons.recNo() >= persons.recordCount()) return false;
    persons.next();
  }
}

bool PersonTables::personsHaveField(const QString& field) const {
  return persons.isOpen() && persons.hasField(field);
}

// The attributes come from the current person record, so position the table first, for instance
// with locatePerson.
bool PersonTables::openReferenceIntakesOfPerson(const QString& appFolder,
                                                zelk::Prompter& prompter) {
  return zelk::OpenDriTableForPerson(appFolder, prompter, referenceIntakes,
                                     persons.field(QStringLiteral("孕妇")).asString(),
                                     persons.field(QStringLiteral("乳母")).asString(),
                                     persons.field(QStringLiteral("孕期")).asString(),
                                     persons.field(QStringLiteral("年龄")).asFloat());
}

}  // namespace intake
