/*
 * Moves reference intakes between the database tables and the calculation. One half reads a
 * reference row and the growth rows and hands them to the calculation; the other writes the
 * resulting targets to a person record, loads them back and converts their stored energy. Person
 * records are found by a name derived from the method, and their target fields by position. Table
 * errors are caught here and come back as false, as nothing or as an empty list, and a write that
 * fails is cancelled so the table does not stay in edit mode.
 */
#include "core/intake/IntakeTables.h"

#include "core/basedata/Folders.h"
#include "core/ciphers/ScrambledNames.h"
#include "core/routines/Attempt.h"
#include "platform/ini/IniFile.h"
#include "platform/os/WinPath.h"
#include "platform/table/Table.h"

#include <QFileInfo>

namespace intake {

using namespace nutrients;

namespace {

// Keeps an empty cell apart from a stored 0: a null gives nothing, as does a value that does not
// convert.
std::optional<double> number(const QVariant& v) {
  if (v.isNull()) return std::nullopt;
  bool ok = false;
  const double d = v.toDouble(&ok);
  if (!ok) return std::nullopt;
  return d;
}

std::optional<int> integer(const QVariant& v) {
  // The cast drops the fraction, so 6.9 becomes 6.
  if (auto d = number(v)) return static_cast<int>(*d);
  return std::nullopt;
}

// Moves to the method's record, or appends one; the table is left editing.
void editRecord(db::Table& persons, const QString& name) {
  if (persons.locate({QStringLiteral("Name")}, {name})) {
    persons.edit();
  } else {
    persons.append();
  }
  // Needed for an appended record, which could not be located again without its name.
  persons.setValue(QStringLiteral("Name"), name);
}

// A failed write leaves the record as it was; a cancel that fails as well
// tells the caller nothing more.
bool discardEdit(db::Table& t) {
  zelk::attempted([&] { t.cancel(); });
  // The constant result lets a caller cancel and report failure in one return statement.
  return false;
}

}  // namespace

// Reads the record the table stands on and does not move it. Null fields are skipped here and
// blank texts by setText, so both end up absent.
DriRowValues readDriRow(db::Table& dri) {
  DriRowValues r;
  r.row = dri.recNo();
  const int n = dri.fieldCount();
  for (int i = 0; i < n; ++i) {
    db::Field f = dri.field(i);
    if (f.name().compare(QLatin1String("Age"), Qt::CaseInsensitive) == 0) {
      r.age = f.asString();
      continue;
    }
    if (!f.isNull()) r.setText(f.name(), f.asString());
  }
  return r;
}

// Opens the table when needed and leaves it open on the row after success; a row out of range or
// an error closes it.
std::optional<DriRowValues> readDriRowAt(db::Table& dri, int row) {
  auto read = zelk::attempt([&]() -> std::optional<DriRowValues> {
    if (!dri.isOpen()) dri.open();
    if (row < 1 || row > dri.recordCount()) {
      dri.close();
      return std::nullopt;
    }
    dri.setRecNo(row);
    // The move counts only if the table really stands on the row, as another person's values would
    // otherwise be read.
    if (dri.recNo() != row) {
      dri.close();
      return std::nullopt;
    }
    return readDriRow(dri);
  });
  // Two layers: the outer result tells whether an exception occurred, the inner optional whether
  // the row was there.
  if (read) return std::move(read).value();
  zelk::attempted([&] { dri.close(); });
  return std::nullopt;
}

std::optional<DriRowValues> openDriTableAt(const QString& appFolder, zelk::Prompter& prompter,
                                           db::Table& dri, int row) {
  const QString path =
      winpath::resolveIn(appFolder, zelk::folders::kTemp + zelk::scrambled::DriTableFile());
  if (!QFileInfo::exists(path)) {
    prompter.message(zelk::PromptKind::Information, QString(), kDriTableMissingMessage,
                     zelk::PromptButtons::Ok);
    return std::nullopt;
  }
  const bool bound = zelk::attempted([&] {
    // Closing comes first because readDriRowAt keeps an open table as it is, and would then read
    // from the earlier binding.
    dri.close();
    dri.bind(QFileInfo(path).absolutePath(), QFileInfo(path).fileName());
  });
  if (!bound) return std::nullopt;
  return readDriRowAt(dri, row);
}

std::vector<GrowthRow> readGrowthRows(db::Table& growth) {
  std::vector<GrowthRow> rows;
  const bool read = zelk::attempted([&] {
    if (!growth.isOpen()) growth.open();
    const int n = growth.recordCount();
    const int age0 = growth.fieldIndex(QStringLiteral("Age0"));
    const int age1 = growth.fieldIndex(QStringLiteral("Age1"));
    const int sg = growth.fieldIndex(QStringLiteral("SG_SD"));
    const int tz = growth.fieldIndex(QStringLiteral("TZ_SD"));
    const int nl = growth.fieldIndex(QStringLiteral("NL_SD"));
    // A missing column reads as null, so it empties one member of each row instead of failing the
    // whole read.
    auto at = [&](int row, int field) { return field < 0 ? QVariant() : growth.valueAt(row, field); };
    for (int i = 0; i < n; ++i) {
      GrowthRow r;
      r.girlAge = integer(at(i, age0));
      r.boyAge = integer(at(i, age1));
      r.height = number(at(i, sg));
      r.weight = number(at(i, tz));
      r.energy = integer(at(i, nl));
      rows.push_back(r);
    }
  });
  // An error halfway drops the rows already collected, so the caller gets the full table or
  // nothing.
  if (!read) return {};
  return rows;
}

std::optional<IntakeTargets> computeReferenceIntakes(const Person& p, db::Table& dri,
                                                     const std::vector<GrowthRow>& growth) {
  const auto row = readDriRowAt(dri, selectDriRow(p).row);
  if (!row) return std::nullopt;
  return computeReferenceIntakes(p, *row, growth);
}

QString personRecordName(Method method) {
  switch (method) {
    case Method::SchoolLunch: return QStringLiteral("XSYY");
    case Method::NutritionLabel: return QStringLiteral("YYBQ");
    // The height-weight and reference-intake methods share this record, so saving one overwrites
    // what the other left.
    default: return QStringLiteral("Names");
  }
}

bool savePersonRecord(db::Table& persons, const Person& p, const IntakeTargets& targets) {
  // A count of 0 is stored as 1 by the two methods that share a record.
  const int diners = p.diners == 0 ? 1 : p.diners;
  const bool saved = zelk::attempted([&] {
    editRecord(persons, personRecordName(p.method));
    auto set = [&](const char* field, const QVariant& v) { persons.setValue(QString::fromUtf8(field), v); };
    auto clearPregnancy = [&] {
      set("孕妇", QVariant());
      set("孕期", QVariant());
      set("乳母", QVariant());
    };
    switch (p.method) {
      case Method::HeightWeight:
        set("人数", diners);
        set("性别", p.sex);
        set("年龄", QString::number(p.age));
        set("劳动强度", p.activity.isEmpty() ? kLight : p.activity);
        set("身高", p.height ? QVariant(static_cast<int>(*p.height)) : QVariant());
        set("体重", p.weight ? QVariant(*p.weight) : QVariant());
        if (targets.body) {
          set("BZTZ", targets.body->standardWeight);
          set("BMI", targets.body->bmiText);
          set("健康评价", targets.body->evaluation);
        }
        // The shared record may still carry marks from a reference-intake save.
        clearPregnancy();
        break;
      case Method::Dri: {
        set("人数", diners);
        set("性别", p.sex);
        set("年龄", QStringLiteral("18"));
        set("年龄段", QStringLiteral("18～"));
        // Cleared before the marks are set, so a change from pregnant to lactating leaves only the
        // new one.
        clearPregnancy();
        if (p.pregnancyGroup()) {
          if (p.lactating) {
            set("乳母", kYesMark);
          } else {
            set("孕妇", kYesMark);
            set("孕期", p.stage);
          }
        } else {
          // Replaces the 18 written above, which stays only for the pregnancy group. A row age
          // shown as "7" gives 年龄 "7" and 年龄段 "7～".
          const QString age = formatValue(selectDriRow(p).age);
          set("年龄", age);
          set("年龄段", age + QStringLiteral("～"));
        }
        set("劳动强度", p.activity);
        break;
      }
      case Method::SchoolLunch:
        set("人数", p.diners);
        set("年龄段", schoolBandRecordText(p.ageBand));
        set("年龄", QString::number(schoolBandAge(p.ageBand)));
        break;
      // This record holds no personal details, only its name and the targets written below.
      case Method::NutritionLabel:
        break;
    }
    for (int k = kFirstTarget; k < kCount; ++k)
      persons.field(personFieldPosition(k)).setValue(targets[k].stored());
    // Details and targets go out in one post; an exception anywhere before it leads to the cancel
    // below.
    persons.post();
  });
  if (saved) return true;
  return discardEdit(persons);
}

std::optional<IntakeTargets> loadPersonIntakes(zelk::Prompter& prompter, db::Table& persons,
                                               Method method, EnergyUnit storedUnit) {
  using Loaded = std::optional<IntakeTargets>;
  return zelk::attemptOr<Loaded>(std::nullopt, [&]() -> Loaded {
    if (!persons.locate({QStringLiteral("Name")}, {personRecordName(method)})) {
      prompter.message(zelk::PromptKind::Information, QString(), kPersonMissingMessage,
                       zelk::PromptButtons::Ok);
      return std::nullopt;
    }
    IntakeTargets t;
    t.energyUnit = storedUnit;
    // Reads the current record, so the locate above has to come first. A field without a value
    // leaves its target as IntakeTargets starts it.
    const auto values = readPersonTargets(persons);
    for (int k = kFirstTarget; k < kCount; ++k)
      if (values[k]) t[k] = Target::of(*values[k]);
    return t;
  });
}

// True means the stored energy is now in the wanted unit or there is none to convert; a missing
// record or a failed write gives false.
bool convertPersonEnergy(db::Table& persons, Method method, EnergyUnit from, EnergyUnit to) {
  if (from == to) return true;
  const zelk::Result<bool> converted = zelk::attempt([&] {
    if (!persons.locate({QStringLiteral("Name")}, {personRecordName(method)})) return false;
    db::Field energy = persons.field(personFieldPosition(Energy));
    // Checked before edit, so a record without energy is not put into edit mode.
    if (energy.isNull()) return true;
    persons.edit();
    energy.setValue(convertStoredEnergy(energy.asFloat(), from, to));
    persons.post();
    return true;
  });
  // Only an exception needs the cancel; a false from the failed locate passes through, since no
  // edit had begun.
  return converted ? converted.value() : discardEdit(persons);
}

std::array<std::optional<double>, kCount> readPersonTargets(db::Table& persons) {
  // Filled from inside the guarded block, so values read before an error are kept and the rest
  // stay empty.
  std::array<std::optional<double>, kCount> out;
  zelk::attempted([&] {
    if (!persons.isOpen() || persons.isEmpty()) return;
    for (int k = kFirstTarget; k < kCount; ++k) {
      const int pos = personFieldPosition(k);
      // A table with fewer fields than expected leaves the targets beyond its end empty.
      if (pos < persons.fieldCount()) out[k] = number(persons.field(pos).value());
    }
  });
  return out;
}

// Looks only at the current record and does not search for the school lunch one; nothing means
// that the table stands elsewhere or cannot be read.
std::optional<int> schoolLunchBandOfRecord(db::Table& persons) {
  return zelk::attemptOr<std::optional<int>>(std::nullopt, [&]() -> std::optional<int> {
    if (!persons.isOpen() || persons.isEmpty()) return std::nullopt;
    const int nameField = persons.fieldIndex(QStringLiteral("Name"));
    if (nameField < 0 || persons.field(nameField).asString() != personRecordName(Method::SchoolLunch))
      return std::nullopt;
    // The age (7, 10, 14) names the band; 年龄段 is too narrow for "12～15".
    const int ageField = persons.fieldIndex(QStringLiteral("年龄"));
    const QString age = ageField < 0 ? QString() : persons.field(ageField).asString().trimmed();
    for (int b = 0; b < kSchoolBandCount; ++b)
      if (age == QString::number(schoolBandAge(b))) return b;
    // A school lunch record whose age matches no band, say "8", or is empty counts as the first
    // band.
    return 0;
  });
}

double readAgeBandValue(ini::IniCache& cache, const QString& iniPath) {
  return ageBandValue(cache.readString(iniPath, QStringLiteral("年龄段"), QStringLiteral("Int")));
}

}  // namespace intake
