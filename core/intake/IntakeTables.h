#pragma once
// The reference intakes over the tables: reading a row of the
// reference-intake table and the growth standard rows, and storing the 37
// targets with the person's attributes in the person table, which the
// results pages compare with. Messages go to the prompter handed in; engine
// errors are caught here and reported as a failed call.
#include "core/intake/ReferenceIntakes.h"
#include "core/routines/Prompter.h"

#include <QString>
#include <optional>
#include <vector>

namespace db {
class Table;
}

namespace ini {
class IniCache;
}

namespace intake {

inline const QString kDriTableMissingMessage = QStringLiteral("文件 003_ 丢失");
inline const QString kPersonMissingMessage = QStringLiteral("指定用户名没找到");

// The values of the current record of an open reference-intake table.
DriRowValues readDriRow(db::Table& dri);
// Binds the table to its copy in the application folder's Temp_\ and reads
// record `row`; nothing when the file is missing ("文件 003_ 丢失" is shown)
// or the record cannot be reached (the table is closed again).
std::optional<DriRowValues> openDriTableAt(const QString& appFolder, zelk::Prompter& prompter,
                                           db::Table& dri, int row);
// The same on a table that is bound already (tests, other folders).
std::optional<DriRowValues> readDriRowAt(db::Table& dri, int row);

// Every row of an open growth standard table.
std::vector<GrowthRow> readGrowthRows(db::Table& growth);

// computeReferenceIntakes with the person's row of the table (bound, open or
// not); nothing when the row cannot be read, and the caller's fields keep
// their contents.
std::optional<IntakeTargets> computeReferenceIntakes(const Person& p, db::Table& dri,
                                                     const std::vector<GrowthRow>& growth);

// The person record the method keeps its intakes in: "Names" for height and
// weight and the reference intakes, "XSYY" for the school lunch, "YYBQ" for
// the nutrition label (the records the program start positions on).
QString personRecordName(Method method);

// Writes the person's attributes and the 37 targets into the method's record
// of the open person table (appended when missing) and leaves the table on
// it. False on an engine error.
bool savePersonRecord(db::Table& persons, const Person& p, const IntakeTargets& targets);
// The 37 targets of the method's record, in the unit they were stored in;
// nothing (and "指定用户名没找到") when the record is missing.
std::optional<IntakeTargets> loadPersonIntakes(zelk::Prompter& prompter, db::Table& persons,
                                               Method method, EnergyUnit storedUnit);
// Converts the stored reference energy of the method's record when the
// energy unit changes, so the record keeps matching the unit of the day.
bool convertPersonEnergy(db::Table& persons, Method method, EnergyUnit from, EnergyUnit to);

// The targets of the person table's current record by NutrientIndex
// (position 14 + k of the record); empty fields give nothing.
std::array<std::optional<double>, nutrients::kCount> readPersonTargets(db::Table& persons);

// The school-lunch band (0..2) when the person table stands on the
// school-lunch record, by its age (the first band when that is unknown);
// nothing on any other record.
std::optional<int> schoolLunchBandOfRecord(db::Table& persons);

// The age band of a settings file ([年龄段] Int) as a number: "0.5" is the
// infant band, 111 when the key is missing or not a number.
double readAgeBandValue(ini::IniCache& cache, const QString& iniPath);

}  // namespace intake
