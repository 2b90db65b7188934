/*
 * Holds what the calculation settings window shows and edits, and carries out its OK. create() and
 * show() load the pages from the day's workspace file, Options.ini and the person table; the
 * calculation page comes first because its method decides how the person page is read. Setters
 * change the values and, once the window is shown with automatic computation on, recompute the
 * reference intakes. confirm() validates, writes the INI files in one batch, stores the person,
 * updates the main window through hooks and recomputes the affected days. The origin of the intake
 * fields, in source_, decides whether they may be replaced without asking.
 */
#include "core/settingswindow/SettingsModel.h"

#include "core/context/AppContext.h"
#include "core/calc/CalcRounding.h"
#include "core/basedata/Folders.h"
#include "core/ciphers/ScrambledNames.h"
#include "core/datamodule/DayTableOps.h"
#include "core/datamodule/QuestionDialog.h"
#include "core/datamodule/DataModule.h"
#include "core/intake/IntakeTables.h"
#include "core/routines/Attempt.h"
#include "core/settings/IniKeys.h"
#include "core/settings/Settings.h"
#include "core/tables/DayFields.h"
#include "platform/ini/IniFile.h"
#include "platform/os/WinPath.h"
#include "platform/text/Gbk.h"

#include <QScopeGuard>
#include <QDir>
#include <QRegularExpression>
#include <QFileInfo>
#include <map>

namespace zelk {

using intake::EnergyUnit;
using intake::Method;
using namespace nutrients;

const QString SettingsModel::kInfantWeightMessage = QStringLiteral("小于1岁体重设置不能为零");
const QString SettingsModel::kImplausibleMessage = QStringLiteral("人员状况设置异常，确定设置正确吗？");

namespace {

using inikeys::kZElkOption;
using inikeys::kOption;
using inikeys::kName;
using inikeys::kInt;
using inikeys::kDiners;
using inikeys::kSex;
using inikeys::kAgeBand;
using inikeys::kActivity;
using inikeys::kInfantWeight;
using inikeys::kFloat;
using inikeys::kPregnantBox;
using inikeys::kPregnant;
using inikeys::kLactating;
using inikeys::kHeight;
using inikeys::kWeight;
const QString& kEvaluation = inikeys::kWeightEvaluation;
using inikeys::kWeightUnit;
using inikeys::kEnergyUnit;
using inikeys::kWeightBasis;
using inikeys::kMethod;
const QString& kCorrection = inikeys::kCarbohydrateCorrection;
using inikeys::kMealRatios;
const QString kTrue = QStringLiteral("True");
const QString kFalse = QStringLiteral("False");
const QString kNoStage = QStringLiteral("无");

using inikeys::kRatioKeys;
// The positions in these lists are stored in the INI files as Int beside the names, so changing
// the order would change the meaning of saved settings.
const char* const kWeightUnits[4] = {"g", "kg", "两", "斤"};
const char* const kEnergyUnits[3] = {"Kcal", "kJ", "Mj"};
const char* const kBases[2] = {"净重", "毛重"};

QString u(const char* s) { return QString::fromUtf8(s); }
QString ratioKey(int i) { return QString::fromLatin1(kRatioKeys[i]); }
// An index outside the list gives the first entry, here "g", instead of reading past the array.
QString weightUnitName(int i) { return u(kWeightUnits[i >= 0 && i < 4 ? i : 0]); }
QString energyUnitName(int i) { return u(kEnergyUnits[i >= 0 && i < 3 ? i : 0]); }
QString basisName(int i) { return u(kBases[i == 1 ? 1 : 0]); }
// Has to agree with the order of kEnergyUnits: 1 is kJ, 2 is MJ, and other values count as Kcal.
EnergyUnit energyUnitOf(int i) { return i == 1 ? EnergyUnit::KJ : i == 2 ? EnergyUnit::MJ : EnergyUnit::Kcal; }
QString boolText(bool b) { return b ? QStringLiteral("1") : QStringLiteral("0"); }
// Replaces a bad value by the fallback instead of clamping it: inRange(7, 0, 3, 0) gives 0, not 3.
int inRange(int v, int lo, int hi, int fallback) { return v >= lo && v <= hi ? v : fallback; }

// The three activity levels of the reference-intake page.
bool isDriActivity(const QString& a) {
  return a == intake::kLight || a == intake::kModerate || a == intake::kHeavy;
}
// The height and weight page offers "very light" in addition to the three levels of the
// reference-intake page, so the two pages need separate checks.
bool isHwActivity(const QString& a) { return a == intake::kVeryLight || isDriActivity(a); }
bool isStage(const QString& s) { return s == intake::kEarly || s == intake::kMiddle || s == intake::kLate; }

// Keeps "no number" apart from zero: "0" gives 0, while an empty or non-numeric text gives no
// value. Callers choose their own fallback with value_or.
std::optional<double> number(const QString& text) {
  bool ok = false;
  const double v = text.trimmed().toDouble(&ok);
  if (!ok) return std::nullopt;
  return v;
}

// A table without the field reads like one with an empty field, so person tables that lack a
// column still load.
QString personRecordText(db::Table& t, const char* field) {
  const QString name = u(field);
  return t.hasField(name) ? t.field(name).asString() : QString();
}

// Writes of one OK, gathered per file and saved file by file, so that a file
// is rewritten once and a failure is known before the window closes.
class IniBatch {
 public:
  // Reports nothing at once. A value that cannot be set marks the batch as failed, and save() then
  // refuses to write.
  void set(const QString& path, const QString& section, const QString& key, const QString& value) {
    ini::IniDocument& doc = document(path);
    if (!doc.setValue(section, key, value)) failed_ = path;
  }
  // True once a value was set for the path, even if the file does not exist on disk yet.
  bool has(const QString& path) const { return docs_.count(path) > 0; }
  // Saves every file; the first that fails is named.
  bool save(QString* failedPath) {
    // A failed load or set is reported before the first file is written, so in that case the files
    // on disk stay as they were.
    if (!failed_.isEmpty()) {
      if (failedPath) *failedPath = failed_;
      return false;
    }
    // The files are written one after another in path order. If one fails, those before it are
    // already saved; the batch does not roll them back.
    for (const auto& [path, doc] : docs_) {
      if (!doc.save(path)) {
        if (failedPath) *failedPath = path;
        return false;
      }
    }
    return true;
  }

 private:
  // The first use of a path loads its file, and later uses get the same document, so the changes
  // to one file add up. The returned reference stays valid because a std::map does not move its
  // elements when others are added.
  ini::IniDocument& document(const QString& path) {
    auto it = docs_.find(path);
    if (it != docs_.end()) return it->second;
    ini::IniDocument doc;
    if (!doc.load(path)) failed_ = path;
    return docs_.emplace(path, std::move(doc)).first->second;
  }

  std::map<QString, ini::IniDocument> docs_;
  QString failed_;
};

}  // namespace

CalculationValues::CalculationValues() {
  const QStringList d = SettingsModel::defaultMealRatios();
  for (int i = 0; i < 3; ++i) mealRatios[size_t(i)] = d[i];
}

// The three tables of the window share the context's table session. The context is kept by
// reference and has to outlive the model.
SettingsModel::SettingsModel(AppContext& ctx, Prompter& prompter, DataModule* dm,
                             SettingsWindowHooks hooks)
    : ctx_(ctx),
      prompter_(prompter),
      dm_(dm),
      hooks_(std::move(hooks)),
      growthTable_(QStringLiteral("DBTable_NT18"), &ctx.tableSession) {
  dri_table_.setSession(&ctx.tableSession);
  ownPersons_.setSession(&ctx.tableSession);
}

SettingsModel::~SettingsModel() {
  // On the way out a table that will not close has nothing left to lose.
  (void)attempted([&] {
    growthTable_.close();
    dri_table_.close();
    ownPersons_.close();
  });
}

// Breakfast, lunch and dinner. The last text carries a trailing space, which mealRatioValid()
// trims, so the defaults pass validation as they are.
QStringList SettingsModel::defaultMealRatios() {
  return {QStringLiteral("25～30"), QStringLiteral("40"), QStringLiteral("30～35 ")};
}

// ---- lifecycle -------------------------------------------------------------------

void SettingsModel::create() {
  // While this is false, liveRecompute() does nothing, so values can be set during loading without
  // starting a computation. show() sets it as its last step.
  shown_ = false;
  plausible_ = true;
  in_.autoCompute = true;
  const bool read = zelk::attempted([&] {
    if (OpenTableFile(growthTable_, folders::kSdbFile, QStringLiteral("RyNT18.dat"), false))
      growth_ = intake::readGrowthRows(growthTable_);
  });
  // Drops rows from a read that broke off, so the computation does not work with part of the
  // growth table.
  if (!read) growth_.clear();
  // Kept for close(), which hands the meal back to the main window.
  rememberedMeal_ = ctx_.meal;
}

// Needs create() first for the growth rows. The calculation page is loaded before the other pages
// because loadPersonPage() and loadSystemPage() both look at the method it sets.
void SettingsModel::show(int menuTag) {
  rememberedRecipeMode_ = ReadWorkMode(ctx_) == 1;
  calc_.recipeMode = rememberedRecipeMode_;
  loadAutoOpenOption();
  loadCalculationPage();
  loadPersonPage();
  loadSystemPage();
  // Remembers the energy unit in force when the window opened. loadPersonIntakes() reads the
  // record in this unit and then converts, even if the user has chosen another unit since.
  loadedEnergyUnit_ = energyUnitOf(calc_.energyUnit);

  page_ = SettingsPage::Calculation;
  switch (menuTag) {
    case 2:
      // The label method hides this page; the choice then falls back to the calculation page set
      // above. Menu tag 4 works the same way.
      if (pageVisible(SettingsPage::Person)) page_ = SettingsPage::Person;
      break;
    case 3:
      page_ = SettingsPage::Intakes;
      showIntakePage(false);
      break;
    case 4:
      if (pageVisible(SettingsPage::Correction)) page_ = SettingsPage::Correction;
      break;
    case 5:
      page_ = SettingsPage::System;
      break;
    default:
      break;
  }
  shown_ = true;
}

void SettingsModel::cancel() {
  // The work mode is switched by OK only, so there is nothing to take back.
}

// The hooks are optional and run in order: the closing notice first, then the entry column gets
// the focus with the stored input method, and after the tables are closed the remembered meal is
// restored.
void SettingsModel::close() {
  if (hooks_.closed) hooks_.closed();
  if (hooks_.focusEntryColumn) hooks_.focusEntryColumn(ReadImeName(ctx_), ReadImeMode(ctx_));
  zelk::attempted([&] {
    growthTable_.close();
    dri_table_.close();
    ownPersons_.close();
  });
  if (hooks_.restoreMeal && !rememberedMeal_.isEmpty()) hooks_.restoreMeal(rememberedMeal_);
}

// ---- loading ---------------------------------------------------------------------

bool SettingsModel::dayHasFoodRows(const AppContext& ctx, int tab) {
  // The prefix depends on the label mode, so the answer is about the food table of the mode in
  // force at the call.
  const QString name = ctx.prefixOfTab(tab) + QString::number(tab) + dayfields::kFoodFile;
  // Answers for a day without a food file before a table is bound to it.
  if (!ctx.appFileExists(folders::kWorking + name)) return false;
  const zelk::Result<bool> rows = zelk::attempt([&] {
    db::Table t(QString(), &ctx.tableSession);
    t.bind(folders::kWorking, name);
    return t.fileHoldsRows();
  });
  // A table that cannot be read counts as having no rows, so the callers treat such a day as
  // empty.
  return rows.ok() && rows.value();
}

// A set knownDayEmpty_ overrides the look into the food table; adoptDayPerson() uses it while it
// loads the pages.
bool SettingsModel::currentDayEmpty() const {
  if (knownDayEmpty_) return *knownDayEmpty_;
  return !dayHasFoodRows(ctx_, ctx_.currentTab);
}

// A day with food rows keeps the settings it was calculated with. An empty day starts from the
// program defaults in Options.ini.
QString SettingsModel::loadFile() const {
  return currentDayEmpty() ? OptionsIniPath(ctx_) : WorkspaceIniPath(ctx_);
}

void SettingsModel::loadAutoOpenOption() {
  sys_.autoOpen =
      ctx_.ini.readInt(OptionsIniPath(ctx_), kOption, QStringLiteral("WindowsOnOff"), 1) != 0;
}

void SettingsModel::loadCalculationPage() {
  const QString f = loadFile();
  // If the file is missing, the values already in calc_ and in_ stay.
  if (QFileInfo::exists(f)) {
    // Numbers from the file are checked because they are later used as list positions; a stored 9
    // becomes 0.
    calc_.weightUnit = inRange(ctx_.ini.readInt(f, kWeightUnit, kInt, 0), 0, 3, 0);
    calc_.energyUnit = inRange(ctx_.ini.readInt(f, kEnergyUnit, kInt, 0), 0, 2, 0);
    // Just the exact net-weight text selects 0; another text means gross weight.
    calc_.weightBasis = ReadWeightAttribute(ctx_.ini, f) == basisName(0) ? 0 : 1;
    const QStringList defaults = defaultMealRatios();
    for (int i = 0; i < 3; ++i)
      calc_.mealRatios[size_t(i)] = ctx_.ini.readString(f, kMealRatios, ratioKey(i), defaults[i]);
    for (int k = 1; k <= 3; ++k)
      calc_.extraMeals[size_t(k - 1)] =
          ctx_.ini.readInt(f, kZElkOption, QStringLiteral("JC") + QString::number(k), 0) == 1;
    // Valid methods are 1 to 4: height and weight, reference intakes, school lunch and nutrition
    // label. Anything else becomes 2.
    calc_.method = inRange(ctx_.ini.readInt(f, kMethod, kInt, 2), 1, 4, 2);
    in_.autoCompute = ctx_.ini.readBool(f, kOption, QStringLiteral("AutoRNI"), true);
  }
  // Read from Options.ini even when the day has settings of its own, so the correction is the same
  // whichever tab is open.
  calc_.correction = ctx_.ini.readInt(OptionsIniPath(ctx_), kCorrection, kInt, 1) == 2 ? 2 : 1;
}

// Opens the table on first use and hands out the same handle afterwards. The open can fail, so
// callers have to test isOpen() before they use the result.
db::Table& SettingsModel::persons() {
  // A handle of the window's own: reading the pages never moves the person
  // table the results pages compare with.
  if (!ownPersons_.isOpen()) {
    // Binds to the table the data module uses, if it names one, so that both handles look at the
    // same file.
    if (dm_ && !dm_->personTables.persons.tableName().isEmpty())
      ownPersons_.bind(dm_->personTables.persons.databaseName(),
                       dm_->personTables.persons.tableName());
    else
      ownPersons_.bind(folders::kSdbFile, QStringLiteral("RyRNI.dat"));
    const bool opened = zelk::attempted([&] {
      if (ownPersons_.exists()) ownPersons_.open();
    });
    // Leaves the handle closed after a failed open, so the next call tries again from the start.
    if (!opened) ownPersons_.close();
  }
  return ownPersons_;
}

void SettingsModel::loadInfantWeight() {
  const QString f = loadFile();
  dri_.infantWeight = number(ctx_.ini.readString(f, kInfantWeight, kFloat)).value_or(1.0);
}

// Fills two pages from one record: the height and weight page directly, and the reference-intake
// page by translating age and activity into its own choices. Fields that are empty in the record
// leave the present values alone.
void SettingsModel::loadPersonFromRecord() {
  db::Table& t = persons();
  if (!t.isOpen()) return;
  zelk::attempted([&] {
    if (t.locate({QStringLiteral("Name")}, {intake::personRecordName(Method::HeightWeight)})) {
      // The age is kept as text because the half-year band needs it. "0.5" gives age 0 on the
      // first page and band 1 on the second; "0" gives age 0 and band 0; an empty age gives 18 for
      // both.
      const QString ageText = personRecordText(t, "年龄").trimmed();
      const double a = ageText == QStringLiteral("0.5") || ageText == QStringLiteral("0.")
                           ? 0
                           : number(ageText).value_or(18);
      const double bandAge = number(ageText).value_or(18);
      auto intField = [&](const char* f) { return t.field(u(f)); };

      // Page 0.
      if (!intField("人数").isNull()) hw_.diners = intField("人数").asInteger();
      const QString sex = personRecordText(t, "性别");
      if (!sex.isEmpty()) hw_.sex = sex;
      hw_.age = int(a);
      const QString activity = personRecordText(t, "劳动强度");
      // An activity the page does not offer is ignored, and the previous choice stays.
      if (isHwActivity(activity)) hw_.activity = activity;
      if (!intField("身高").isNull()) hw_.height = intField("身高").asInteger();
      if (!intField("体重").isNull()) hw_.weight = intField("体重").asFloat();
      if (!intField("BZTZ").isNull()) hw_.standardWeight = intake::formatValue(intField("BZTZ").asFloat());
      hw_.bmi = personRecordText(t, "BMI");
      hw_.evaluation = personRecordText(t, "健康评价");

      // Page 1.
      if (!intField("人数").isNull()) dri_.diners = intField("人数").asInteger();
      dri_.male = sex == intake::kMale;
      int band = ageText == QStringLiteral("0") ? 0
                 : ageText == QStringLiteral("0.5") ? 1
                                                     : intake::driBandOfAge(bandAge);
      // No band starts at 12 or 13: they belong to the band of the
      // eleven-year-olds, which reaches up to the fourteen-year-olds.
      if (band < 0) band = 12;
      dri_.band = band;
      if (band <= 1)
        dri_.infantWeight =
            number(ctx_.ini.readString(OptionsIniPath(ctx_), kInfantWeight, kFloat)).value_or(1.0);
      // The reference-intake page has no "very light", so that level is shown as light.
      if (activity == intake::kVeryLight || activity == intake::kLight) dri_.activity = intake::kLight;
      else if (activity == intake::kModerate) dri_.activity = intake::kModerate;
      else if (activity == intake::kHeavy) dri_.activity = intake::kHeavy;
      const bool pregnant = personRecordText(t, "孕妇") == intake::kYesMark;
      const bool lactating = personRecordText(t, "乳母") == intake::kYesMark;
      // Either mark switches the group on. If both are set, lactation wins and pregnancy is
      // cleared, because the page treats the two as exclusive.
      dri_.pregnancyGroup = pregnant || lactating;
      if (dri_.pregnancyGroup) {
        const QString stage = personRecordText(t, "孕期");
        if (isStage(stage)) dri_.stage = stage;
        dri_.lactating = lactating;
        dri_.pregnant = !lactating;
      }
    }
  });
  // Runs outside the attempt above, so a failure in the first record does not keep the school
  // lunch page from loading.
  loadSchoolLunchFromRecord();
}

// Looks up the separate record of the school lunch method. Without such a record, the band and the
// diners stay as they are.
void SettingsModel::loadSchoolLunchFromRecord() {
  db::Table& t = persons();
  if (!t.isOpen()) return;
  zelk::attempted([&] {
    if (!t.locate({QStringLiteral("Name")}, {intake::personRecordName(Method::SchoolLunch)})) return;
    const QString age = personRecordText(t, "年龄").trimmed();
    const QString band = personRecordText(t, "年龄段").trimmed();
    // The first band whose age matches is taken. The band text is consulted just for a record
    // without an age, and an empty text is excluded because it would be the start of every
    // caption.
    for (int b = 0; b < intake::kSchoolBandCount; ++b) {
      // The band text may be cut to the field's width; the age is whole.
      if (age == QString::number(intake::schoolBandAge(b)) ||
          (age.isEmpty() && !band.isEmpty() && intake::schoolBandRecordText(b).startsWith(band))) {
        school_.band = b;
        break;
      }
    }
    db::Field diners = t.field(QStringLiteral("人数"));
    // A stored zero or negative count is ignored, since a day needs at least one diner.
    if (!diners.isNull() && diners.asInteger() > 0) school_.diners = diners.asInteger();
  });
}

// Works in two layers: the person records fill the pages first, then the settings of a day with
// food rows replace the page of its method. calc_.method has to be loaded before this runs.
void SettingsModel::loadPersonPage() {
  // Every page starts from the person records, so that a page the day's
  // settings do not name still shows the stored person.
  loadPersonFromRecord();
  // An empty day has no settings to put on top, so the record values stand.
  if (currentDayEmpty()) return;
  const QString ws = WorkspaceIniPath(ctx_);
  const QString sex = ReadSex(ctx_.ini, ws);
  switch (calc_.method) {
    case 2: {
      dri_.male = sex != intake::kFemale;
      dri_.diners = ctx_.ini.readInt(ws, kDiners, kInt, 1);
      const QString band = ctx_.ini.readString(ws, kAgeBand, kName, QStringLiteral("18～"));
      // The band is found by its caption, not by a number. A caption that matches none leaves the
      // band from the person record.
      for (int b = 0; b < intake::kDriBandCount; ++b)
        if (intake::driBandCaption(b) == band) dri_.band = b;
      dri_.infantWeight = number(ctx_.ini.readString(ws, kInfantWeight, kFloat)).value_or(1.0);
      const QString activity = ReadActivityLevel(ctx_.ini, ws);
      if (isDriActivity(activity)) dri_.activity = activity;
      // The pregnancy box decides whether the stage and lactation keys are looked at. Such keys
      // may remain in a file whose box is off, and they are then ignored.
      if (ReadPregnantFlag(ctx_.ini, ws) == kTrue) {
        dri_.pregnancyGroup = true;
        const QString stage = ReadPregnancyStage(ctx_.ini, ws);
        if (isStage(stage)) {
          dri_.stage = stage;
          dri_.pregnant = true;
        }
        // Evaluated after the stage, so lactation overrides the pregnancy flag that a valid stage
        // has just set.
        if (ReadLactatingFlag(ctx_.ini, ws) == kTrue) {
          dri_.lactating = true;
          dri_.pregnant = false;
        } else {
          dri_.lactating = false;
          dri_.pregnant = true;
        }
      } else {
        dri_.pregnancyGroup = false;
      }
      break;
    }
    case 1: {
      hw_.sex = sex;
      hw_.age = ctx_.ini.readInt(ws, kAgeBand, kInt, 18);
      hw_.diners = ctx_.ini.readInt(ws, kDiners, kInt, 1);
      const QString activity = ReadActivityLevel(ctx_.ini, ws);
      if (isHwActivity(activity)) hw_.activity = activity;
      hw_.height = ctx_.ini.readInt(ws, kHeight, kInt, 100);
      hw_.weight = ctx_.ini.readInt(ws, kWeight, kInt, 50);
      break;
    }
    case 3: {
      // The band and diners the day was calculated with; a day whose
      // settings name no school band keeps the person record's.
      const QString band = ReadAgeBandName(ctx_.ini, ws);
      for (int b = 0; b < intake::kSchoolBandCount; ++b) {
        if (intake::schoolBandCaption(b) == band) {
          school_.band = b;
          // The diners are taken along with a matching band, so the two come from the same source;
          // the present count serves as the default.
          school_.diners = ctx_.ini.readInt(ws, kDiners, kInt, school_.diners);
        }
      }
      break;
    }
    default:
      break;
  }
}

void SettingsModel::loadSystemPage() {
  const QString opt = OptionsIniPath(ctx_);
  labelLimited_ = calc_.method == 4;
  sys_.rememberWindow = ctx_.ini.readInt(opt, kOption, QStringLiteral("Window"), 0) == 1;
  // ReadSaveMode() also updates the context and the shown save mode. Other values than 1 are shown
  // on the page as 0.
  sys_.saveMode = ReadSaveMode(ctx_) == 1 ? 1 : 0;
  sys_.checkMeals = ctx_.ini.readInt(opt, kOption, QStringLiteral("SWCBCheck"), 0) == 1;
  loadAutoOpenOption();
  sys_.autoUpdate = ctx_.ini.readBool(opt, kOption, QStringLiteral("UpData"), false);
  const int server = ctx_.ini.readInt(opt, kOption, QStringLiteral("DataServer"), 1);
  // Server numbers other than 2 and 3 select server 1.
  sys_.server = server == 3 ? 3 : server == 2 ? 2 : 1;
  const QString ime = ReadImeName(ctx_);
  if (!ime.isEmpty()) sys_.imeName = ime;
  // Means that no input method was picked in this session. writeAll() then leaves the stored mode
  // number alone.
  sys_.imeIndex = -1;
}

// ---- pages -----------------------------------------------------------------------

bool SettingsModel::pageVisible(SettingsPage page) const {
  // The nutrition label method works without a person and a correction, so those two pages are
  // hidden for it. changePage() and show() both rely on this check.
  if (page == SettingsPage::Person || page == SettingsPage::Correction) return calc_.method != 4;
  return true;
}

void SettingsModel::changePage(SettingsPage page) {
  if (!pageVisible(page)) return;
  page_ = page;
  switch (page) {
    case SettingsPage::Calculation:
      // Going back to the calculation page ends editing, but the typed values stay in the fields.
      // The button gets ModifyIntakes here, not the Modify that endEditing() sets.
      if (in_.editing) {
        in_.editing = false;
        in_.editButton = EditButton::ModifyIntakes;
      }
      break;
    case SettingsPage::Intakes:
      showIntakePage(true);
      break;
    default:
      break;
  }
}

// ---- calculation page --------------------------------------------------------------

void SettingsModel::setWeightUnit(int index) { calc_.weightUnit = inRange(index, 0, 3, 0); }
void SettingsModel::setEnergyUnit(int index) { calc_.energyUnit = inRange(index, 0, 2, 0); }
void SettingsModel::setWeightBasis(int index) { calc_.weightBasis = index == 1 ? 1 : 0; }

void SettingsModel::setExtraMeal(int meal, bool on) {
  // Extra meals are numbered from 1, while setMealRatio() below counts from 0. Numbers out of
  // range are ignored.
  if (meal >= 1 && meal <= 3) calc_.extraMeals[size_t(meal - 1)] = on;
}

void SettingsModel::setMealRatio(int meal, const QString& text) {
  if (meal >= 0 && meal <= 2) calc_.mealRatios[size_t(meal)] = text;
}

void SettingsModel::restoreDefaultRatios() {
  const QStringList d = defaultMealRatios();
  for (int i = 0; i < 3; ++i) calc_.mealRatios[size_t(i)] = d[i];
}

void SettingsModel::setMethod(int method) { calc_.method = inRange(method, 1, 4, 2); }

void SettingsModel::setCorrection(int correction) { calc_.correction = correction == 2 ? 2 : 1; }

QString SettingsModel::energyUnitText() const { return energyUnitName(calc_.energyUnit); }

// ---- person page -------------------------------------------------------------------

void SettingsModel::setHwDiners(int n) {
  hw_.diners = n;
  liveRecompute();
}

// Clears the body mass index and the evaluation for ages 12 to 17 before recomputing, so results
// for the previous age do not stay visible. A recomputation that follows may fill them again.
void SettingsModel::setAge(int age) {
  hw_.age = age;
  if (shown_ && age >= 12 && age <= 17) {
    hw_.bmi.clear();
    hw_.evaluation.clear();
  }
  liveRecompute();
}

void SettingsModel::setSex(const QString& sex) {
  hw_.sex = sex;
  liveRecompute();
}

void SettingsModel::setHeight(int cm) {
  hw_.height = cm;
  liveRecompute();
}

void SettingsModel::setWeight(double kg) {
  hw_.weight = kg;
  liveRecompute();
}

void SettingsModel::setHwActivity(const QString& activity) {
  hw_.activity = activity;
  liveRecompute();
}

// Computes with method 1 whatever method is chosen, and also runs when automatic computation is
// off. Besides the body values it replaces the intake fields.
void SettingsModel::computeStandardWeight() {
  if (auto t = computeTargets(personFor(1))) applyTargets(*t);
}

// Moves through five fields and returns from the last one, 4, to 0.
int SettingsModel::nextHeightWeightField(int field) { return (field + 1) % 5; }

void SettingsModel::setDriDiners(int n) {
  dri_.diners = n;
  liveRecompute();
}

// Keeps the other choices consistent with the band: it may switch the pregnancy group off, change
// the activity and reload the infant weight. The recomputation comes last, so it sees the adjusted
// values.
void SettingsModel::setBand(int band) {
  dri_.band = inRange(band, 0, intake::kDriBandCount - 1, 14);
  // Only the adult bands offer the pregnancy and lactation rows.
  if (dri_.band != 13 && dri_.band != 14) dri_.pregnancyGroup = false;
  if (!dri_.pregnancyGroup) {
    // Follows the same limits as driActivityEnabled(): bands below 7 allow just moderate activity,
    // and from band 16 on heavy is not offered. Change both places together.
    if (dri_.band < 7) dri_.activity = intake::kModerate;
    else if (dri_.band >= 16 && dri_.activity == intake::kHeavy) dri_.activity = intake::kModerate;
  }
  // The two infant bands need a weight, so the stored one is fetched; it is 1.0 when the file has
  // no number.
  if (dri_.band <= 1) loadInfantWeight();
  liveRecompute();
}

void SettingsModel::setDriMale(bool male) {
  dri_.male = male;
  liveRecompute();
}

void SettingsModel::setInfantWeight(std::optional<double> kg) {
  dri_.infantWeight = kg;
  liveRecompute();
}

void SettingsModel::setDriActivity(const QString& activity) {
  if (isDriActivity(activity)) dri_.activity = activity;
  liveRecompute();
}

void SettingsModel::setPregnancyGroup(bool on) {
  dri_.pregnancyGroup = on;
  if (on) {
    // The group applies to adult women, so band and sex are forced to match. Switching it off
    // leaves both as they are.
    dri_.band = 14;
    dri_.male = false;
  }
  liveRecompute();
}

void SettingsModel::setPregnant(bool on) {
  dri_.pregnant = on;
  // Pregnancy and lactation exclude each other, but switching one off does not switch the other
  // on; both can be off.
  if (on) dri_.lactating = false;
  liveRecompute();
}

void SettingsModel::setLactating(bool on) {
  dri_.lactating = on;
  if (on) dri_.pregnant = false;
  liveRecompute();
}

void SettingsModel::setStage(const QString& stage) {
  if (isStage(stage)) dri_.stage = stage;
  liveRecompute();
}

// Answers which activity buttons can be chosen, with the limits setBand() enforces. The pregnancy
// group is tested first because it overrides the band.
bool SettingsModel::driActivityEnabled(const QString& activity) const {
  if (dri_.pregnancyGroup) return true;
  if (dri_.band < 7) return activity == intake::kModerate;
  if (dri_.band <= 15) return true;
  return activity != intake::kHeavy;
}

void SettingsModel::setSchoolDiners(int n) {
  school_.diners = n;
  liveRecompute();
}

void SettingsModel::setSchoolBand(int band) {
  school_.band = inRange(band, 0, 2, 0);
  liveRecompute();
}

// Builds the input of the computation from the page that belongs to the method. The method is a
// parameter so that computeStandardWeight() can ask for the first page while another method is
// chosen.
intake::Person SettingsModel::personFor(int method) const {
  intake::Person p;
  p.method = Method(inRange(method, 1, 4, 2));
  p.energyUnit = energyUnitOf(calc_.energyUnit);
  switch (p.method) {
    case Method::HeightWeight:
      p.diners = hw_.diners;
      p.sex = hw_.sex;
      p.activity = hw_.activity;
      p.age = hw_.age;
      p.height = hw_.height;
      p.weight = hw_.weight;
      break;
    case Method::Dri:
      p.diners = dri_.diners;
      p.sex = dri_.male ? intake::kMale : intake::kFemale;
      p.activity = dri_.activity;
      p.ageBand = dri_.band;
      // The weight is passed on just for the infant bands, so a value left over from an earlier
      // choice does not reach an older person's computation.
      if (dri_.band <= 1) p.infantWeight = dri_.infantWeight;
      // The two flags keep their state while the group is off, so they count just together with
      // it.
      p.pregnant = dri_.pregnancyGroup && dri_.pregnant;
      p.lactating = dri_.pregnancyGroup && dri_.lactating;
      p.stage = dri_.stage;
      break;
    case Method::SchoolLunch:
      p.diners = school_.diners;
      p.ageBand = school_.band;
      break;
    case Method::NutritionLabel:
      p.sex = intake::kFemale;
      break;
  }
  return p;
}

// ---- intake page -------------------------------------------------------------------

std::optional<intake::IntakeTargets> SettingsModel::computeTargets(const intake::Person& p) {
  // Picks the reference row for the person and computes from it and the growth rows. No value
  // means the row could not be had, and the callers then keep the fields they show.
  const auto row =
      intake::openDriTableAt(ctx_.appFolder(), prompter_, dri_table_, intake::selectDriRow(p).row);
  if (!row) return std::nullopt;
  return intake::computeReferenceIntakes(p, *row, growth_);
}

void SettingsModel::applyTargets(const intake::IntakeTargets& t) {
  in_.fields = t.texts();
  in_.energyNote = t.energyNote;
  in_.fatNote = t.fatNote;
  in_.carbohydrateNote = t.carbohydrateNote;
  // Body values exist for some computations only. Without them the standard weight, the evaluation
  // and plausible_ keep what an earlier computation set.
  if (t.body) {
    hw_.standardWeight = intake::formatValue(t.body->standardWeight);
    hw_.bmi = t.body->bmiText;
    hw_.evaluation = t.body->evaluation;
    plausible_ = t.body->plausible;
    in_.noteVisible = t.body->sourceNoteShown;
  }
  // Marks the fields as replaceable: the next load or computation may overwrite them.
  source_ = IntakeSource::Computed;
}

void SettingsModel::computeReferenceIntakes() {
  if (auto t = computeTargets(person())) applyTargets(*t);
}

// Takes the intakes from the stored person record instead of computing them. When it returns
// false, the fields and source_ are unchanged.
bool SettingsModel::loadPersonIntakes() {
  db::Table& t = persons();
  if (!t.isOpen()) {
    prompter_.message(PromptKind::Information, QString(), intake::kPersonMissingMessage,
                      PromptButtons::Ok);
    return false;
  }
  auto targets = intake::loadPersonIntakes(prompter_, t, Method(calc_.method), loadedEnergyUnit_);
  if (!targets) return false;
  // The record was read in the unit the window opened with, so the energy is converted to the unit
  // chosen now before it is shown.
  targets->convertEnergyTo(energyUnitOf(calc_.energyUnit));
  in_.fields = targets->texts();
  source_ = IntakeSource::Record;
  return true;
}

// Compares the fields with a fresh computation for the present person. It returns false as well
// when that computation is not possible. For the school lunch it has a side effect: the fields are
// recomputed.
bool SettingsModel::editedByHand() {
  const intake::Person p = person();
  if (p.method == Method::SchoolLunch) {
    // The school lunch has no values of its own to guard: its fields are
    // filled anew without a question.
    computeReferenceIntakes();
    return false;
  }
  const auto now = computeTargets(p);
  if (!now) return false;
  return intake::intakesEditedByHand(in_.fields, p, *now);
}

// The common last step of the person setters. It does nothing during loading or when automatic
// computation is off, so it cannot overwrite typed values.
void SettingsModel::liveRecompute() {
  if (shown_ && in_.autoCompute) computeReferenceIntakes();
}

void SettingsModel::endEditing() {
  in_.editing = false;
  in_.editButton = EditButton::Modify;
}

// Brings the fields up to date when the page appears. With automatic computation they are
// computed; otherwise they are read from the record, unless they were entered by hand.
void SettingsModel::showIntakePage(bool chosen) {
  if (in_.autoCompute) {
    computeReferenceIntakes();
  } else if (source_ != IntakeSource::Hand) {
    loadPersonIntakes();
  }
  // The page shows its fields read-only; values typed so far stay.
  if (in_.editing) endEditing();
  if (chosen) {
    in_.noteMethod = calc_.method;
  }
}

void SettingsModel::setIntakeText(int k, const QString& text) {
  // Indexes outside the target fields are ignored, which also keeps a wrong index from writing
  // outside the array.
  if (k < kFirstTarget || k >= kCount) return;
  in_.fields[size_t(k)] = text;
  source_ = IntakeSource::Hand;
}

namespace {

// Uses the data module's dialog if there is a module, else a local one with the same content. The
// answer is the index of the button pressed, and index 0 is the default button.
int askQuestion(Prompter& prompter, DataModule* dm, const QStringList& lines,
                const QStringList& buttons) {
  if (dm) {
    dm->UserDlg2.lines = lines;
    dm->UserDlg2.buttons = buttons;
    dm->UserDlg2.defaultButton = 0;
    return dm->UserDlg2.show();
  }
  QuestionDialog q{QStringLiteral("操作提示"), lines, buttons, 0, &prompter};
  return q.show();
}

}  // namespace

void SettingsModel::toggleEditing() {
  // Switched off first, since a later change on the person page would otherwise recompute and
  // overwrite the values being typed.
  in_.autoCompute = false;
  if (!in_.editing) {
    in_.editing = true;
    in_.editButton = EditButton::EndModify;
    // Set when editing begins, before a value has been typed, so the shown fields count as the
    // user's own from then on.
    source_ = IntakeSource::Hand;
  } else {
    endEditing();
  }
}

void SettingsModel::refetch() {
  // The question appears just when typed values would be lost. With automatic computation on,
  // editedByHand() is not called at all, because there is nothing of the user's to protect.
  if (!in_.autoCompute && editedByHand()) {
    const int r = askQuestion(
        prompter_, dm_,
        {QString(),
         QStringLiteral("    选择“重新获取”，将会改变以前曾对参考摄入量所做的手动设定。  "),
         QString(), QStringLiteral("    确定要重新获取吗？")},
        {QStringLiteral("重新获取"), QStringLiteral("取消")});
    // Button 1 is cancel: the fields and the editing state stay as they were.
    if (r == 1) return;
  }
  computeReferenceIntakes();
  if (in_.editing) endEditing();
}

// Switching on may need the user's consent. If the fields differ from the computed ones, agreeing
// replaces them, and declining turns the option off again and keeps the fields.
void SettingsModel::setAutoCompute(bool on) {
  if (in_.editing) endEditing();
  in_.autoCompute = on;
  if (!on) return;
  if (editedByHand()) {
    const int r = askQuestion(
        prompter_, dm_,
        {QString(),
         QStringLiteral("    选择“自动计算”，将会改变以前对参考摄入量所做的手动设定。  "),
         QString(), QStringLiteral("    确定选择自动计算吗？")},
        {QStringLiteral("确定"), QStringLiteral("放弃")});
    if (r == 0) computeReferenceIntakes();
    else in_.autoCompute = false;
  }
}

void SettingsModel::referencePanelClicked(int tag) {
  // Works for the fat and carbohydrate panels, and just while automatic computation is off,
  // because the result counts as an entry by hand.
  if (in_.autoCompute || (tag != Fat && tag != Carbohydrate)) return;
  // Without an energy there is nothing to split.
  const auto energy = number(in_.fields[Energy]);
  if (!energy) return;
  // The formulas below need kilocalories, so kJ and MJ are converted first: 8368 kJ and 8.368 MJ
  // both give 2000 kcal.
  double kcal = *energy;
  if (calc_.energyUnit == 1) kcal = kcal / 4.184;
  else if (calc_.energyUnit == 2) kcal = kcal * 1000 / 4.184;
  // Fat takes 25 % of the energy at 9 kcal per gram, carbohydrate 58 % at 4 kcal per gram. For
  // 2000 kcal that is 500 / 9, about 55.6 g of fat, and 1160 / 4 = 290 g of carbohydrate.
  const double v = tag == Fat ? kcal * 0.25 / 9 : kcal * 0.58 / 4;
  in_.fields[size_t(tag)] = intake::formatValue(calc::roundDecimals(10, v));
  source_ = IntakeSource::Hand;
}

// After the last field, and for an index before the first, the focus goes to the first target
// field.
int SettingsModel::nextIntakeField(int k) { return k >= kCount - 1 || k < kFirstTarget ? kFirstTarget : k + 1; }

// Turns the texts back into values for the person record. The dash text is kept as a dashed
// target; an empty or unreadable text leaves its target as constructed.
intake::IntakeTargets SettingsModel::fieldTargets() const {
  intake::IntakeTargets t;
  t.energyUnit = energyUnitOf(calc_.energyUnit);
  for (int k = kFirstTarget; k < kCount; ++k) {
    const QString& text = in_.fields[size_t(k)];
    if (auto v = number(text)) t[k] = intake::Target::of(*v);
    else if (text == intake::kNoValue) t[k] = intake::Target::dashed();
  }
  // Height and weight is the method that has body values, so they are added for it alone. A
  // standard weight that is not a number is passed as 0.
  if (calc_.method == 1) {
    intake::BodyEstimate b;
    b.standardWeight = number(hw_.standardWeight).value_or(0);
    b.bmiText = hw_.bmi;
    b.evaluation = hw_.evaluation;
    t.body = b;
  }
  return t;
}

// ---- system page -------------------------------------------------------------------

void SettingsModel::setImeName(const QString& name, int index) {
  sys_.imeName = name;
  sys_.imeIndex = index;
}

QStringList SettingsModel::inputMethodNames() const {
  // The input methods this desktop names: the stored one and the input
  // method modules of the session.
  QStringList names;
  // The stored name comes first and duplicates are skipped, so the list keeps its order and shows
  // a name once.
  if (!sys_.imeName.isEmpty()) names << sys_.imeName;
  for (const char* var : {"QT_IM_MODULE", "GTK_IM_MODULE"}) {
    const QString v = qEnvironmentVariable(var).trimmed();
    if (!v.isEmpty() && !names.contains(v)) names << v;
  }
  QString x = qEnvironmentVariable("XMODIFIERS").trimmed();
  // Removes the four characters of the prefix: "@im=ibus" becomes "ibus", which can then be
  // recognised as a duplicate of a name found above.
  if (x.startsWith(QLatin1String("@im="))) x = x.mid(4);
  if (!x.isEmpty() && !names.contains(x)) names << x;
  return names;
}

// ---- OK ----------------------------------------------------------------------------

zelk::Outcome SettingsModel::textAccepted(const QString& text, const QString& label) {
  // A line break would end the INI line early and a character GBK lacks
  // would be stored as '?': both are refused before anything is written.
  if (!text.contains(QLatin1Char('\r')) && !text.contains(QLatin1Char('\n')) && gbk::canEncode(text))
    return {};
  return zelk::Outcome::warning(
      QStringLiteral("“") + label +
      QStringLiteral("”中含有换行或无法保存的字符，请修改后再点击[确定]。"));
}

// Accepts one number or a range of two, each from 0 to 100 and the range not falling. "40" and
// "25～30" pass; "30～25", "10～20～30" and an empty text do not.
bool SettingsModel::mealRatioValid(const QString& text) {
  const QStringList parts = text.split(QChar(0xFF5E));  // '～'
  if (parts.size() > 2) return false;
  static const QRegularExpression number(QStringLiteral("^[0-9]{1,3}(\\.[0-9]+)?$"));
  double values[2] = {0, 0};
  for (int i = 0; i < parts.size(); ++i) {
    const QString p = parts[i].trimmed();
    if (!number.match(p).hasMatch()) return false;
    values[i] = p.toDouble();
    if (values[i] > 100) return false;
  }
  return parts.size() == 1 || values[0] <= values[1];
}

// Returns the first problem found, or an empty outcome when the input can be saved. It changes
// nothing, so the user can correct the value and press OK again.
zelk::Outcome SettingsModel::validate() {
  static const char* const kMeals[3] = {"早餐", "午餐", "晚餐"};
  for (int i = 0; i < 3; ++i) {
    const QString& ratio = calc_.mealRatios[size_t(i)];
    if (zelk::Outcome accepted = textAccepted(ratio, QStringLiteral("设置三餐能量比")); !accepted)
      return accepted;
    if (mealRatioValid(ratio)) continue;
    // The meal-energy pages of every day show these texts as they are.
    return zelk::Outcome::warning(
        QStringLiteral("“设置三餐能量比”中“") + u(kMeals[i]) +
        QStringLiteral(
            "”的能量比应为0～100之间的数，或“25～30”这样的范围，请修改后再点击[确定]。"));
  }
  if (zelk::Outcome accepted = textAccepted(sys_.imeName, QStringLiteral("汉字输入法")); !accepted)
    return accepted;
  // An infant weight has to be present and above zero. It is checked just for the reference-intake
  // method in bands 0 and 1, where it enters the computation.
  if (calc_.method == 2 && dri_.band <= 1 && !(dri_.infantWeight && *dri_.infantWeight > 0))
    return zelk::Outcome::information(kInfantWeightMessage);
  return {};
}

// Describes the new settings in the form readDaySettings() gives for the old ones, so confirm()
// can compare the two and find the days that need recomputing.
SettingsModel::DaySettings SettingsModel::settingsToWrite() const {
  DaySettings s;
  switch (calc_.method) {
    case 1: s.diners = intake::spinValueOrOne(QString::number(hw_.diners)); break;
    case 2: s.diners = intake::spinValueOrOne(QString::number(dri_.diners)); break;
    case 3: s.diners = school_.diners; break;
    default: s.diners = -1; break;  // the label method keeps each day's diners
  }
  s.weightBasis = basisName(calc_.weightBasis);
  s.weightUnit = weightUnitName(calc_.weightUnit);
  s.energyUnit = energyUnitName(calc_.energyUnit);
  return s;
}

SettingsModel::DaySettings SettingsModel::readDaySettings(const QString& iniPath) const {
  DaySettings s;
  // The label method uses -1 on both sides of the comparison, so the number of diners does not
  // make a day look changed.
  s.diners = calc_.method == 4 ? -1 : ctx_.ini.readInt(iniPath, kDiners, kInt, 1);
  s.weightBasis = ReadWeightAttribute(ctx_.ini, iniPath);
  s.weightUnit = ReadWeightUnit(ctx_.ini, iniPath);
  s.energyUnit = ReadEnergyUnit(ctx_.ini, iniPath);
  return s;
}

// Gathers the changes for all files first and saves at the end, so that a file touched several
// times is written once. Call it after the label mode is set, because the workspace paths depend
// on it.
bool SettingsModel::writeAll(const QList<int>& tabs, bool alsoOptions, QString* failedPath) {
  IniBatch batch;
  const QString opt = OptionsIniPath(ctx_);
  const AppContext& ctx = ctx_;

  // Writes the full set of calculation settings to one file. It serves workspace files and
  // Options.ini alike, since both use the same sections and keys.
  auto writeWorkspace = [&](const QString& f, int n) {
    auto set = [&](const QString& section, const QString& key, const QString& value) {
      batch.set(f, section, key, value);
    };
    set(kZElkOption, QStringLiteral("Page"), QString::number(n));
    set(kZElkOption, QStringLiteral("alter"), QStringLiteral("1"));
    set(kZElkOption, QStringLiteral("Works"), QStringLiteral("10"));
    // Just the keys of the chosen method are written. The label method has no person keys, so
    // those already in the file remain.
    switch (calc_.method) {
      case 1:
        set(kDiners, kInt, QString::number(intake::spinValueOrOne(QString::number(hw_.diners))));
        set(kSex, kName, hw_.sex);
        set(kAgeBand, kInt, QString::number(hw_.age));
        set(kAgeBand, kName, QString::number(hw_.age));
        set(kActivity, kName, isHwActivity(hw_.activity) ? hw_.activity : QString());
        set(kHeight, kInt, QString::number(hw_.height));
        set(kWeight, kInt, QString::number(int(hw_.weight)));
        set(kEvaluation, kName, hw_.evaluation);
        break;
      case 2:
        set(kDiners, kInt, QString::number(intake::spinValueOrOne(QString::number(dri_.diners))));
        set(kSex, kName, dri_.male ? intake::kMale : intake::kFemale);
        set(kAgeBand, kInt, intake::formatValue(intake::driBandAge(dri_.band)));
        set(kAgeBand, kName, intake::driBandCaption(dri_.band));
        // Skipped for older bands, so an infant weight stored earlier stays in the file.
        if (dri_.band <= 1 && dri_.infantWeight)
          set(kInfantWeight, kFloat, intake::formatValue(*dri_.infantWeight));
        set(kActivity, kName, dri_.activity);
        // With the group on, box, stage and lactation are written as a set. The stage becomes "无"
        // when the person is not pregnant, so an old stage does not survive. With the group off,
        // just the box is written.
        if (dri_.pregnancyGroup) {
          set(kPregnantBox, kName, kTrue);
          if (dri_.pregnant) {
            set(kPregnant, QStringLiteral("YQ"), dri_.stage);
            set(kLactating, kName, kFalse);
          } else {
            set(kPregnant, QStringLiteral("YQ"), kNoStage);
            set(kLactating, kName, dri_.lactating ? kTrue : kFalse);
          }
        } else {
          set(kPregnantBox, kName, kFalse);
        }
        break;
      case 3:
        set(kDiners, kInt, QString::number(school_.diners));
        set(kAgeBand, kInt, QString::number(intake::schoolBandAge(school_.band)));
        set(kAgeBand, kName, intake::schoolBandCaption(school_.band));
        break;
      default:
        break;
    }
    set(kWeightUnit, kName, weightUnitName(calc_.weightUnit));
    set(kWeightUnit, kInt, QString::number(calc_.weightUnit));
    set(kEnergyUnit, kName, energyUnitName(calc_.energyUnit));
    set(kEnergyUnit, kInt, QString::number(calc_.energyUnit));
    set(kWeightBasis, kName, basisName(calc_.weightBasis));
    set(kMethod, kInt, QString::number(calc_.method));
    // Goes to Options.ini for every file written, because loadCalculationPage() reads the
    // correction from there. Setting the same value repeatedly costs no extra file write.
    batch.set(opt, kCorrection, kInt, QString::number(calc_.correction));
    set(kCorrection, kInt, QString::number(calc_.correction));
    for (int i = 0; i < 3; ++i) set(kMealRatios, ratioKey(i), calc_.mealRatios[size_t(i)]);
    set(kOption, QStringLiteral("AutoRNI"), boolText(in_.autoCompute));
  };

  for (int n : tabs) writeWorkspace(WorkspaceIniPath(ctx_, n), n);
  // Makes the new settings the program defaults as well. confirm() asks for this when the current
  // day has no food rows, as such a day is loaded from Options.ini.
  if (alsoOptions) writeWorkspace(opt, ctx.currentTab);

  // The system options.
  batch.set(opt, kOption, QStringLiteral("Window"), boolText(sys_.rememberWindow));
  batch.set(opt, kOption, QStringLiteral("WindowsOnOff"), boolText(sys_.autoOpen));
  batch.set(opt, kOption, QStringLiteral("SaveDefault"), QString::number(sys_.saveMode));
  batch.set(opt, QStringLiteral("IME"), kName, sys_.imeName);
  // Written when an input method was picked in the window; -1 would otherwise replace the stored
  // mode.
  if (sys_.imeIndex >= 0) batch.set(opt, QStringLiteral("IME"), QStringLiteral("Ime"), QString::number(sys_.imeIndex));
  batch.set(opt, kOption, QStringLiteral("SWCBCheck"), boolText(sys_.checkMeals));
  for (int k = 1; k <= 3; ++k)
    batch.set(opt, kZElkOption, QStringLiteral("JC") + QString::number(k), boolText(calc_.extraMeals[size_t(k - 1)]));
  // A day that has food rows is recomputed and marked changed; only an
  // empty one counts as saved.
  if (!dayHasFoodRows(ctx_, ctx.currentTab))
    batch.set(opt, kZElkOption, QStringLiteral("SaveAlter") + QString::number(ctx.currentTab),
              QStringLiteral("0"));
  // The extra meals apply to the seven day files whatever the save mode. Files that neither exist
  // nor are part of this batch are skipped, so none is created just for these flags.
  for (int n = 0; n <= 6; ++n) {
    const QString f = ctx_.appFile(folders::kWorking + QStringLiteral("Zelk") + QString::number(n) +
                                   QStringLiteral(".ini"));
    if (!QFileInfo::exists(f) && !batch.has(f)) continue;
    for (int k = 1; k <= 3; ++k)
      batch.set(f, kZElkOption, QStringLiteral("JC") + QString::number(k), boolText(calc_.extraMeals[size_t(k - 1)]));
  }
  batch.set(opt, kOption, QStringLiteral("UpData"), boolText(sys_.autoUpdate));
  // The server matters while automatic update is on; otherwise the stored choice is left as it is.
  if (sys_.autoUpdate) batch.set(opt, kOption, QStringLiteral("DataServer"), QString::number(sys_.server));

  return batch.save(failedPath);
}

// Runs after the files are written, because the diners are read back from the workspace file
// instead of being taken from a page. That also covers the label method, which keeps each day's
// own count.
void SettingsModel::showCaptions() {
  AppContext& ctx = ctx_;
  ShownValues& shown = ctx.shown;
  shown.weightUnit = weightUnitName(calc_.weightUnit);
  shown.energyUnit = energyUnitName(calc_.energyUnit);
  shown.weightBasis.show(basisName(calc_.weightBasis));
  shown.showDayDiners(ReadWorkspaceDiners(ctx_, ctx.currentTab));
  for (int i = 0; i < 3; ++i)
    ctx.recommendedShares[size_t(i)] = calc_.mealRatios[size_t(i)] + QStringLiteral(" ％");
  ctx.saveMode = sys_.saveMode;
  shown.saveMode.show(sys_.saveMode == 0 ? 0 : 1);
  shown.autoUpdate.show(sys_.autoUpdate);
  ctx.notifyShown();
}

zelk::Outcome SettingsModel::recalcDays(DataModule& dm, const QList<int>& tabs, ProgressView* bar) {
  return zelk::attempt([&] {
    AppContext& ctx = dm.context();
    // openWorkspace() works on the context's tab, which the loop changes, so the user's tab is
    // noted before the first day.
    const int current = ctx.currentTab;
    // The current tab is bound again on every exit path.
    struct Rebind {
      DataModule& dm;
      int tab;
      // An exception that leaves a destructor ends the program, so the reopening is wrapped in
      // attempted().
      ~Rebind() {
        dm.context().currentTab = tab;
        zelk::attempted([&] {
          if (dm.openWorkspace) dm.openWorkspace(tab);
        });
      }
    } rebind{dm, current};
    for (int tab : tabs) {
      ctx.currentTab = tab;
      // A day whose workspace does not open is passed over, and the remaining days are still
      // recomputed.
      if (!dm.openWorkspace || !dm.openWorkspace(tab)) continue;
      RecalcWorkspaceFoods(dm, bar);
    }
  });
}

// Does nothing for an empty list, so the week or tab is not marked as changed. Otherwise it
// recomputes, reports a failure, refreshes the shown day and sets the change mark, in that order,
// even after a failure.
zelk::Outcome SettingsModel::recompute(const QList<int>& tabs) {
  if (tabs.isEmpty()) return {};
  zelk::Outcome out = zelk::attempt([&] {
    // A recomputeDays hook replaces the built-in calculation. With neither a hook nor a data
    // module there is nothing to compute, and that counts as success.
    if (!hooks_.recomputeDays) return dm_ ? recalcDays(*dm_, tabs, bar_) : zelk::Outcome();
    hooks_.recomputeDays(tabs);
    return zelk::Outcome();
  });
  // The window hears of a failure before the day is shown again.
  if (!out.ok() && hooks_.recomputeFailed) {
    hooks_.recomputeFailed(out);
    // Cleared once the hook has told the user, so confirm() does not report the same failure a
    // second time.
    out = {};
  }
  if (tabs.contains(ctx_.currentTab) && hooks_.refreshWholeDay) hooks_.refreshWholeDay();
  MarkChanged(ctx_);
  return out;
}

// Passes the system page and the extra meals on to the main window. The layout hook comes after
// the three extra-meal switches, so the arrangement is made once with their final state.
void SettingsModel::applySystemEffects() {
  // The item saves in the mode not in force, as at the start.
  if (hooks_.setSaveItemMode) hooks_.setSaveItemMode(sys_.saveMode);
  for (int k = 1; k <= 3; ++k) {
    ExtraMealSwitch e;
    e.meal = k;
    e.shown = calc_.extraMeals[size_t(k - 1)];
    if (hooks_.setExtraMeal) hooks_.setExtraMeal(e);
  }
  if (hooks_.layoutExtraMeals) hooks_.layoutExtraMeals();
  if (hooks_.setAutoUpdate) hooks_.setAutoUpdate(sys_.autoUpdate);
}

// Saves the person together with the intake fields. It prefers the data module's table and falls
// back to the window's own handle when there is no module or its table does not open.
zelk::Outcome SettingsModel::storePerson() {
  db::Table* personTable = &persons();
  if (dm_) {
    db::Table& ry = dm_->personTables.persons;
    zelk::attempted([&] {
      if (!ry.isOpen()) OpenTableFile(ry, folders::kSdbFile, QStringLiteral("RyRNI.dat"), false);
    });
    if (ry.isOpen()) personTable = &ry;
  }
  if (!personTable->isOpen() || !intake::savePersonRecord(*personTable, person(), fieldTargets()))
    return zelk::Outcome::error(QStringLiteral("人员资料写入失败，参考摄入量未能保存。"));
  // The results pages compare with the reference row of the person chosen.
  if (dm_ && ctx_.appFileExists(folders::kTemp + scrambled::DriTableFile()))
    intake::openDriTableAt(ctx_.appFolder(), prompter_, dm_->personTables.referenceIntakes,
                           intake::selectDriRow(person()).row);
  return {};
}

// Takes over the person of the day in force without the window being shown: it loads the pages,
// computes the intakes and stores them. If the intakes cannot be computed, the record stays as it
// is.
zelk::Outcome SettingsModel::adoptDayPerson() {
  // An empty day has no settings of its own: the person stays the one set last.
  if (!dm_ || currentDayEmpty()) return {};
  {
    // The pages ask again whether the day is empty; nothing here changes it.
    const auto forget = qScopeGuard([this] { knownDayEmpty_.reset(); });
    // The food table has just been asked, so the answer is fixed for the loading calls below. The
    // guard takes it back on every way out of the block, including an exception.
    knownDayEmpty_ = false;
    create();
    loadCalculationPage();
    loadPersonPage();
  }
  const auto targets = computeTargets(person());
  if (!targets) return {};
  applyTargets(*targets);
  return storePerson();
}

// The order matters: input is checked and intakes are computed before anything is written, the old
// day settings are read before they are overwritten, and the main window is updated after files
// and person are stored. A result of StaysOpen keeps the window up for another try.
SettingsModel::Confirmed SettingsModel::confirm() {
  AppContext& ctx = ctx_;
  // Values typed while editing are kept, as "结束修改" keeps them.
  if (in_.editing) endEditing();
  // Comes before the intakes and the files, so a refused value leaves the stored settings
  // untouched.
  if (zelk::Outcome valid = validate(); !valid) return {Outcome::StaysOpen, valid};

  if (in_.autoCompute) {
    // Without the reference table there are no intakes to store: the
    // person record keeps the ones it has.
    auto t = computeTargets(person());
    // Stays open without a message of its own; the table opening was given the prompter and can
    // speak for itself.
    if (!t) return {Outcome::StaysOpen, {}};
    applyTargets(*t);
  } else if (source_ != IntakeSource::Hand) {
    loadPersonIntakes();
  }
  // Plausibility is judged from height and weight, so a doubt left from that method is dropped
  // when another one is in force.
  if (calc_.method != 1) {
    plausible_ = true;
  } else if (!plausible_) {
    // Button 0 confirms the unusual values; another answer returns to the window before a file is
    // touched.
    if (askQuestion(prompter_, dm_, {kImplausibleMessage},
                    {QStringLiteral("确定"), QStringLiteral("返回")}) != 0)
      return {Outcome::StaysOpen, {}};
    plausible_ = true;
  }

  // ---- writes -----------------------------------------------------------------
  const bool oldLabelMode = ctx.labelMode;
  const bool newLabelMode = calc_.method == 4;
  // Set before the paths below are built, because the mode decides the file prefix. From here on,
  // workspace paths and the check for food rows refer to the new mode; undoLabelMode() restores
  // the old one if writing fails.
  ctx.labelMode = newLabelMode;
  QList<int> tabs;
  if (sys_.saveMode == 1) tabs = {0, 1, 2, 3, 4, 5, 6};
  else
    tabs = {ctx.currentTab};
  std::map<int, DaySettings> before;
  // The old settings have to be read now, since writeAll() replaces them and the later comparison
  // needs both states.
  for (int n : tabs) before[n] = readDaySettings(WorkspaceIniPath(ctx_, n));
  const bool currentHasRows = dayHasFoodRows(ctx_, ctx.currentTab);

  QString failed;
  bool written = false;
  zelk::Outcome wrote = zelk::attempt([&] {
    // Thaws the grids when the block is left, also by an exception. It is declared before the
    // freeze so that no exit path leaves them frozen.
    struct Thaw {
      DataModule* dm;
      ~Thaw() {
        if (dm) dm->day.thawGrids();
      }
    } thaw{dm_};
    if (dm_) {
      dm_->day.freezeGrids();
      UnfilterDayTables(dm_->day);
      DropEmptyWorkspaceInis(*dm_);
    }
    written = writeAll(tabs, !currentHasRows, &failed);
  });
  // An exception during the writes has no failed path, so its text takes the place of the file
  // name in the message.
  if (!wrote) failed = wrote.failure().text;
  auto undoLabelMode = [&] {
    ctx.labelMode = oldLabelMode;
    // The workspace is opened again because the tab's files have other names in the other mode. A
    // failure here is swallowed so that the write error is the one reported.
    zelk::attempted([&] {
      if (dm_ && dm_->openWorkspace) dm_->openWorkspace(ctx.currentTab);
    });
  };
  if (!written) {
    undoLabelMode();
    return {Outcome::StaysOpen,
            zelk::Outcome::error(QStringLiteral("设置文件写入失败，设置未能保存：\n") +
                                 QDir::toNativeSeparators(failed))};
  }

  if (zelk::Outcome stored = storePerson(); !stored) return {Outcome::StaysOpen, stored};

  // ---- the main window ----------------------------------------------------------
  if (newLabelMode || oldLabelMode) {
    // The tabs are laid out anew if the label mode is on now or was on before; between two
    // ordinary methods they stay as they are.
    DayTabsLayout layout;
    layout.labelMode = newLabelMode;
    layout.leftPagesVisible = !newLabelMode;
    if (hooks_.applyDayTabs) hooks_.applyDayTabs(layout);
  }
  showCaptions();
  if (hooks_.showReferenceValues) hooks_.showReferenceValues();

  QList<int> days;
  // The current day is recomputed whenever it has food rows, without comparing settings, because
  // the user is looking at it.
  if (currentHasRows) days << ctx.currentTab;
  if (sys_.saveMode == 1) {
    const DaySettings now = settingsToWrite();
    for (int n : tabs) {
      // Other days are considered in week mode. Empty ones are passed over, and of the rest those
      // whose diners, weight basis or units differ are recomputed: a day changing from 1 diner to
      // 3 is added, an identical one is not.
      if (n == ctx.currentTab || !dayHasFoodRows(ctx_, n)) continue;
      DaySettings was = before[n];
      if (now.diners < 0) was.diners = -1;
      if (!(was == now)) days << n;
    }
  }
  // The settings are written: OK closes the window even when the
  // recomputation failed.
  zelk::Outcome said;
  said.noticeOf(recompute(days));

  if (calc_.recipeMode != rememberedRecipeMode_ && hooks_.switchWorkMode) hooks_.switchWorkMode();
  // Read from the file after the switch hook has run, so the context takes the mode that is stored
  // then and not the one the window started with.
  ctx.workMode = ReadWorkMode(ctx_) == 1 ? RecipeMode : IngredientListMode;
  applySystemEffects();
  ctx.notifyShown();
  return {Outcome::Closed, said};
}

}  // namespace zelk
