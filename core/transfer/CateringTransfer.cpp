/*
 * Copies days, either the one in the current tab or the day packages of a folder, into an existing
 * set of catering tables. run() first makes sure the source and the targets can be used, then asks
 * whether to empty the tables, and sends each day through transferDay(). There planDay() works out
 * every row in memory, refusedAsDuplicate() compares the result with the menu index, and
 * writeDay() stores it. A day with a refusal is not written and goes to the error list. targets_
 * carries the open tables and the food name lookup, so checkTargets() must succeed before a day is
 * planned or written.
 */
#include "core/transfer/CateringTransfer.h"

#include "core/archive/ArchiveSettingsKept.h"
#include "core/basedata/Folders.h"
#include "core/calc/CalcRounding.h"
#include "core/calc/DayTotals.h"
#include "core/context/AppContext.h"
#include "core/datamodule/CateringTargetTables.h"
#include "core/dayfiles/DayFiles.h"
#include "core/evaluation/IntakePercent.h"
#include "core/meals/ExtraMeals.h"
#include "core/routines/Attempt.h"
#include "core/routines/FileRoutines.h"
#include "core/settings/Settings.h"
#include "core/tables/DayFields.h"
#include "core/tables/Nutrients.h"
#include "core/transfer/CateringTables.h"
#include "platform/os/WinPath.h"
#include "platform/table/Table.h"
#include "platform/text/Gbk.h"

#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QSet>
#include <QTemporaryDir>

#include <climits>
#include <cmath>
#include <optional>

namespace zelk::transfer {

const QString kDayNameMessage =
    QStringLiteral("文件名超出最大字符数。\r\r导入的文件名最多为10个中文汉字，或20个英文字母。");
const QString kDayNameCaption = QStringLiteral("提示");
const QString kClearQuestion = QStringLiteral(" 要将上次的导入数据全部清除吗？");
const QString kIncompleteTarget = QStringLiteral("目标库不完整");
const QString kNoSourceFolder = QStringLiteral("目录不存在");
const QString kExportDone = QStringLiteral("导出完毕");
const QString kErrorListHeader = QStringLiteral("以下文件发现异常：");
const QString kErrorListRule = QStringLiteral("------------------");

// The texts start with a blank and dashes because run() puts them straight after the file name.
// Loaded gives nothing to append.
QString RestoreCodeText(RestoreCode code) {
  switch (code) {
    case RestoreCode::Loaded: return {};
    case RestoreCode::Failed:
      return QStringLiteral(" --解压缩失败，可能不是本软件的压缩包文件、或已损坏");
    case RestoreCode::Empty: return QStringLiteral(" --是一个空压缩包文件，或此文件已损坏");
    case RestoreCode::Week: return QStringLiteral(" --是多日压缩包文件，不能载入");
    case RestoreCode::IngredientList:
      return QStringLiteral(" --是没有菜肴名称的食材列表文件，不能录入");
    case RestoreCode::NoSettings: return QStringLiteral(" --解压缩后文件打开异常，不能录入");
  }
  return {};
}

namespace {

using dayfields::kAmount;
using dayfields::kDishName;
using dayfields::kLink;
using dayfields::kMeal;
using dayfields::kName;
using dayfields::kWholeDay;

// The member list of a day file is read before anything is restored; these
// are the bounds that opening a day file applies.
constexpr qint64 kMaxMemberBytes = 16 * 1024 * 1024;
constexpr qint64 kMaxRestoredBytes = 64 * 1024 * 1024;
constexpr qint64 kMaxListBytes = 512 * 1024;

// Searched for in the name of the first dish; a day that has it there is an ingredient list and
// not a menu.
const QString kIngredientListMark = QStringLiteral("食谱**");
const QString kDayExtension = QStringLiteral(".Zlk");

// A missing field, a null and an empty text all come back as "", so callers test with isEmpty().
QString textOf(const QVariantMap& row, const QString& field) { return row.value(field).toString(); }

// Gives no value for a missing, null, unreadable or infinite number, while a stored 0 is a value.
// The recipe sums rely on this difference.
std::optional<double> numberOf(const QVariantMap& row, const QString& field) {
  const QVariant v = row.value(field);
  if (!v.isValid() || v.isNull()) return std::nullopt;
  bool ok = false;
  const double d = v.toDouble(&ok);
  if (!ok || !std::isfinite(d)) return std::nullopt;
  return d;
}

// A kilocalorie is 4.184 kJ: 8368 kJ and 8.368 MJ both give 2000. Kilocalories pass through
// unchanged.
double kilocalories(double energy, calc::EnergyUnit unit) {
  switch (unit) {
    case calc::EnergyUnit::KJ: return energy / 4.184;
    case calc::EnergyUnit::MJ: return energy * 1000 / 4.184;
    case calc::EnergyUnit::Kcal: break;
  }
  return energy;
}

// A nutrient of a food row as a calculation counts it (markers and values
// below 1E-9 count as 0), energy in kilocalories.
std::optional<double> foodValue(const QVariantMap& food, int k, calc::EnergyUnit unit) {
  const std::optional<double> v = numberOf(food, nutrients::dayField(k));
  if (!v) return std::nullopt;
  const double x = calc::effectiveValue(*v);
  // The unit is converted last, because effectiveValue() has to see the number as it was stored to
  // recognise a marker.
  return k == nutrients::Energy ? kilocalories(x, unit) : x;
}

// The day's food rows as the totals read them, energy in kilocalories.
std::vector<calc::DayFoodRow> totalsRows(const SourceDay& day) {
  std::vector<calc::DayFoodRow> rows;
  rows.reserve(day.rows.foods.size());
  for (const QVariantMap& f : day.rows.foods) {
    calc::DayFoodRow r;
    r.code = textOf(f, dayfields::kCode);
    r.name = textOf(f, kName);
    r.amount = numberOf(f, kAmount);
    r.category = textOf(f, dayfields::kCategory);
    r.meal = textOf(f, kMeal);
    r.link = textOf(f, kLink);
    for (int k = 0; k < nutrients::kCount; ++k) {
      // A nutrient without a number is left unset in the row, so the totals can tell it from a
      // zero.
      if (const std::optional<double> v = numberOf(f, nutrients::dayField(k)))
        r.values.set(k, k == nutrients::Energy ? kilocalories(*v, day.energyUnit) : *v);
    }
    rows.push_back(std::move(r));
  }
  return rows;
}

// A panel's text read back as a number; "" and "－" are none.
std::optional<double> panelNumber(const QString& text) {
  bool ok = false;
  const double v = text.trimmed().toDouble(&ok);
  return ok && std::isfinite(v) ? std::optional<double>(v) : std::nullopt;
}

// Guards the casts to int further down, which are undefined for a double outside the range. A NaN
// fails the comparison and is refused too.
bool fitsInteger(double v) { return std::fabs(v) <= double(INT_MAX); }

// The name must be writable in GBK before its length is measured, as the limit counts GBK bytes.
// An empty name fails, which is how a tab without a saved file is turned away.
bool dayNameFits(const QString& name) {
  return !name.isEmpty() && gbk::canEncode(name) && gbk::byteLength(name) <= kMaxDayNameBytes;
}

QString stripDayExtension(const QString& fileName) {
  // Removes one extension at most and ignores its case: Mon.ZLK becomes Mon, and a.b.Zlk becomes
  // a.b.
  for (const QString& ext : {kDayExtension, QStringLiteral(".Ybq")})
    if (fileName.endsWith(ext, Qt::CaseInsensitive))
      return fileName.left(fileName.size() - ext.size());
  return fileName;
}

// Writes by field name, so the map's alphabetical order does not matter. Fields absent from the
// map are not set, which is how a missing nutrient stays missing in the target.
void appendRow(db::Table& t, const QVariantMap& row) {
  t.append();
  for (auto it = row.begin(); it != row.end(); ++it) t.setValue(it.key(), it.value());
  t.post();
}

}  // namespace

// ---- the target tables ---------------------------------------------------

struct CateringTransfer::Targets {
  explicit Targets(CateringTargetTables& group)
      : tables(group), menuIndex(group.menuIndex), foodNames(group.foodNames) {}
  // Closing hangs on this destructor: resetting targets_ is how each path out of a run lets go of
  // the tables.
  ~Targets() { tables.closeTransferTables(); }
  // A copy would close the shared tables when it went away, while the other object still used
  // them.
  Targets(const Targets&) = delete;
  Targets& operator=(const Targets&) = delete;

  CateringTargetTables& tables;
  db::Table& menuIndex;
  db::Table& foodNames;
  // Of the first FoodYyMc row of each food name: its short name and group.
  struct NameRow {
    QString shortName;
    QString group;
  };
  // Filled once by checkTargets(). A run changes nothing but the marks in that table, so the
  // lookup stays right from the first day to the last.
  QHash<QString, NameRow> byName;

  // The width of a text field of the open table; 0 when it has none.
  static int widthOf(db::Table& t, const QString& field) {
    const int i = t.fieldIndex(field);
    if (i < 0) return 0;
    // The width comes from the opened file and not from the layouts in CateringTables, as an
    // installed table may differ. The 0 for an absent field makes any text that is not empty too
    // long.
    return t.fieldDefs()[size_t(i)].size;
  }
};

namespace {

// Lists what the transfer writes and no more. A recipe table without 季节 or BJs is therefore still
// accepted.
const QStringList& recipeFieldsNeeded() {
  static const QStringList kFields = [] {
    QStringList f{fields::kRecipeCode, fields::kRecipeName, fields::kLink};
    for (const NutrientColumn& c : NutrientColumns()) f << c.field;
    return f;
  }();
  return kFields;
}

const QStringList& itemFieldsNeeded() {
  static const QStringList kFields{fields::kLink, fields::kIngredientName, fields::kAmount,
                                   fields::kUnit, fields::kIngredientShort};
  return kFields;
}

// Asks for the first staple column alone, but for all thirty side-dish columns, since a day may
// fill each of them.
const QStringList& menuIndexFieldsNeeded() {
  static const QStringList kFields = [] {
    QStringList f{fields::kDayCode, fields::staple(1)};
    for (int n = 1; n <= kSideDishCount; ++n) f << fields::sideDish(n);
    for (const NutrientColumn& c : NutrientColumns()) f << c.field;
    return f;
  }();
  return kFields;
}

const QStringList& foodNameFieldsNeeded() {
  static const QStringList kFields{fields::kFoodName, fields::kShortName, fields::kGroup,
                                   fields::kMark};
  return kFields;
}

// Opens a target table; false when it is missing, not one of our tables or
// lacks a field the transfer writes or reads.
bool openTarget(db::Table& t, const QString& folder, const QString& file,
                const QStringList& needed) {
  // The existence test comes before open(), and an exception from open() is turned into false. A
  // table that fails at any step is left closed.
  t.bind(folder, file);
  if (!t.exists()) return false;
  if (!attempted([&] { t.open(); })) {
    t.close();
    return false;
  }
  for (const QString& f : needed) {
    if (!t.hasField(f)) {
      t.close();
      return false;
    }
  }
  return true;
}

}  // namespace

// ---- one day's plan --------------------------------------------------------

struct CateringTransfer::DayPlan {
  // One dish as it will be stored. The row and its items carry the same link text, which is what
  // ties them together in the two tables.
  struct Recipe {
    int meal = 0;  // index into MealTargetFiles()
    QVariantMap row;
    std::vector<QVariantMap> items;
  };
  // The energy, protein and fat of the day as the results page shows them.
  std::optional<double> energy, protein, fat;
  std::vector<Recipe> recipes;
  // Keyed by field name. A nutrient the day has no number for is not in the map.
  QVariantMap indexRow;
  // Each short name once, in the order the foods bring them. It can be longer than the thirty
  // side-dish columns, since marking has no such limit.
  QStringList markedShortNames;
};

CateringTransfer::CateringTransfer(AppContext& context, Prompter& prompter,
                                   CateringTargetTables& tables, db::Table& dayDishes,
                                   db::Table& dayFoods)
    : ctx_(context), prompter_(prompter), tables_(tables), dayDishes_(dayDishes),
      dayFoods_(dayFoods) {}
// Defined here because destroying targets_ needs the full Targets type, which only this source
// file has.
CateringTransfer::~CateringTransfer() = default;

QString CateringTransfer::DefaultFolder() const {
  return QDir::cleanPath(ctx_.appFile(kFineDownFolder));
}

QString CateringTransfer::ErrorListPath() const { return ctx_.appFile(kErrorListFile); }

QStringList CateringTransfer::ListDayPackages(const QString& folder) {
  QStringList out;
  // Sorted by name, which fixes the order of a batch. That matters for duplicates: the earlier
  // file is stored and the later one refused.
  const QStringList names = QDir(folder).entryList(
      QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
  for (const QString& name : names) {
    const QFileInfo info(QDir(folder).filePath(name));
    // A folder with a matching name is passed over, and the extension must be spelled exactly
    // .Zlk.
    if (info.isFile() && name.endsWith(kDayExtension, Qt::CaseSensitive)) out << name;
  }
  return out;
}

// Checks the member list before unpacking anything, then unpacks and checks the contents. The day
// is filled at the very end, so any code other than Loaded leaves it as it was.
RestoreCode CateringTransfer::RestoreDayPackage(const QString& path, SourceDay& day) {
  AppContext& ctx = ctx_;
  const QFileInfo info(path);
  if (!info.isFile() || !info.isReadable()) return RestoreCode::Failed;
  {
    ArchiveSettingsKept archive(ctx.backupFile1);
    // The limits must be set before the list is read, since that read is what they bound.
    archive->setReadLimits({kMaxMemberBytes, kMaxRestoredBytes, kMaxListBytes});
    QStringList lines;
    QString title;
    if (!archive->ReadArchiveInfo(path, &lines, title)) return RestoreCode::Failed;
    if (lines.isEmpty()) return RestoreCode::Empty;
    // Matches zelk0.ini to zelk6.ini, one settings file per weekday. The names are turned to lower
    // case first, so the pattern needs no case option.
    static const QRegularExpression week(QStringLiteral("^zelk[0-6]\\.ini$"));
    bool single = false;
    for (const QString& line : lines) {
      // A list line holds several parts divided by tabs. Only the file name in the first part
      // counts, so a folder in front of it makes no difference.
      const QString base = winpath::fileName(line.section(QLatin1Char('\t'), 0, 0)).toLower();
      if (base == QStringLiteral("zelk.ini")) {
        // The first settings file in the list decides. A zelk.ini ends the search, so a numbered
        // one after it is not looked at.
        single = true;
        break;
      }
      if (week.match(base).hasMatch()) return RestoreCode::Week;
    }
    if (!single) return RestoreCode::NoSettings;
  }

  // A scratch folder of its own for each file, gone when this returns.
  if (!EnsureAppFolder(ctx_.appFolder(), folders::kTemp)) return RestoreCode::Failed;
  // The X characters are replaced to give a new folder name, so two packages never unpack over
  // each other.
  QTemporaryDir stage(ctx_.appFile(folders::kTemp) + QStringLiteral("TransferXXXXXX"));
  if (!stage.isValid()) return RestoreCode::Failed;
  const Result<bool> restored = RestoreCheckedDayFile(ctx, path, stage.path());
  if (!restored) return RestoreCode::Failed;
  // A true result also stands for a package of several days, so this kind is caught even when the
  // list did not show it.
  if (restored.value()) return RestoreCode::Week;

  const QString folder = stage.path();
  // Packages differ in the case of their file names, which matters on a case-sensitive file
  // system.
  const QString ini =
      winpath::findCaseInsensitive(QDir(folder).filePath(QStringLiteral("Zelk.ini")));
  if (!QFileInfo(ini).isFile()) return RestoreCode::NoSettings;
  DayRows rows;
  if (!ReadRestoredDay(folder, QStringLiteral("Zelk"), rows, false)) return RestoreCode::NoSettings;
  // The first dish can be read only if there is one, hence the test for empty. A day without
  // dishes goes on and is refused later by planDay().
  if (!rows.dishes.empty() && textOf(rows.dishes[0], kDishName).contains(kIngredientListMark))
    return RestoreCode::IngredientList;

  // Cuts the last extension only, so a.b.Zlk gives a.b. This name becomes the day's code and the
  // first part of each link key.
  day.name = info.completeBaseName();
  day.rows = std::move(rows);
  day.energyUnit = calc::energyUnitFromName(ReadEnergyUnit(ctx_.ini, ini));
  // When the settings have no such keys, none of the three extra meals counts as shown.
  day.extraMealShown = meals::ReadExtraMealKeys(ctx_.ini, ini).value_or(std::array<bool, 3>{});
  return RestoreCode::Loaded;
}

SourceDay CateringTransfer::CurrentDay() {
  AppContext& ctx = ctx_;
  SourceDay day;
  const int t = ctx.currentTab;
  // What the grids still hold in editing belongs to the day.
  for (db::Table* table : {&dayDishes_, &dayFoods_})
    if (table->isOpen()) table->checkBrowseMode();
  // The summary tab is no saved day; a caption in place of a path is none
  // either.
  const QString& path = ctx.dayFilePaths[size_t(t)];
  // The name stays empty in the other cases, and run() then refuses the day through dayNameFits().
  if (t >= 0 && t <= 6 && !path.isEmpty() && QFileInfo(path).isAbsolute())
    day.name = stripDayExtension(QFileInfo(path).fileName());
  const QString tab = ctx.prefixOfTab(t) + QString::number(t);
  // Reads the files of the tab and not the open tables, which is why pending edits had to be
  // posted above.
  day.rows = ReadDayFiles(ctx_.appFile(folders::kWorking), tab + zelk::dayfields::kDishFile,
                          tab + zelk::dayfields::kFoodFile);
  const QString ini = WorkspaceIniPath(ctx, t);
  day.energyUnit = calc::energyUnitFromName(ReadEnergyUnit(ctx_.ini, ini));
  day.extraMealShown = meals::ReadExtraMealKeys(ctx_.ini, ini).value_or(std::array<bool, 3>{});
  return day;
}

// ---- the run ----------------------------------------------------------------

Outcome CateringTransfer::checkTargets(const QString& folder) {
  // Dropping an earlier Targets closes its tables before the same table objects are bound again.
  targets_.reset();
  targets_ = std::make_unique<Targets>(tables_);
  Targets& t = *targets_;
  bool whole = true;
  const auto& meals = MealTargetFiles();
  for (size_t m = 0; m < meals.size(); ++m) {
    // The call stands to the left of "&& whole", so each table is tried even when one before it
    // has failed.
    whole =
        openTarget(t.tables.recipes[m], folder, meals[m].recipeFile, recipeFieldsNeeded()) && whole;
    whole =
        openTarget(t.tables.recipeItems[m], folder, meals[m].itemFile, itemFieldsNeeded()) && whole;
  }
  whole = openTarget(t.menuIndex, folder, kMenuIndexFile, menuIndexFieldsNeeded()) && whole;
  whole = openTarget(t.foodNames, folder, kFoodNameFile, foodNameFieldsNeeded()) && whole;
  if (!whole) {
    // Closes the tables that did open; without this they would stay open in a folder the run has
    // turned down.
    targets_.reset();
    return Outcome::warning(kIncompleteTarget);
  }
  // Two target names that lead to one file would write each day twice.
  QSet<QString> paths;
  for (db::Table* table : t.tables.transferTables())
    paths.insert(QFileInfo(table->filePath()).canonicalFilePath());
  // The set keeps equal paths once, so a count below the number of tables means that two of them
  // are the same file. Canonical paths also see through links.
  if (paths.size() != int(t.tables.transferTables().size())) {
    targets_.reset();
    return Outcome::warning(kIncompleteTarget);
  }
  const int name = t.foodNames.fieldIndex(fields::kFoodName);
  const int shortName = t.foodNames.fieldIndex(fields::kShortName);
  const int group = t.foodNames.fieldIndex(fields::kGroup);
  const Outcome read = attempt([&] {
    db::FieldsToRead few(t.foodNames, {fields::kFoodName, fields::kShortName, fields::kGroup});
    for (int r = 0; r < t.foodNames.recordCount(); ++r) {
      const QString food = t.foodNames.valueAt(r, name).toString();
      // The first row of a name wins; a later row with the same name does not replace its short
      // name or group.
      if (!t.byName.contains(food))
        t.byName.insert(food, {t.foodNames.valueAt(r, shortName).toString(),
                               t.foodNames.valueAt(r, group).toString()});
    }
  });
  // A lookup that is only partly filled would make known foods look unknown, so the whole set is
  // given up.
  if (!read) targets_.reset();
  return read;
}

// Replaces the list of the previous run with the two header lines. Doing this before the question
// also shows whether the file can be written while nothing has been emptied yet.
Outcome CateringTransfer::startErrorList() {
  entries_.clear();
  listWriteFailed_ = false;
  if (Outcome made = EnsureAppFolder(ctx_.appFolder(), kFineDownFolder); !made) return made;
  if (!gbk::writeLines(ErrorListPath(), {kErrorListHeader, kErrorListRule}))
    return Outcome::error(QStringLiteral("错误列表无法写入：") +
                          QDir::toNativeSeparators(ErrorListPath()));
  return {};
}

void CateringTransfer::addEntry(const QString& entryIn, Outcome& out) {
  // One entry a line, whatever a name holds.
  QString entry = entryIn;
  // A CR LF pair becomes two blanks.
  entry.replace(QLatin1Char('\r'), QLatin1Char(' ')).replace(QLatin1Char('\n'), QLatin1Char(' '));
  entries_ << entry;
  // Written whole after every entry, so the file always holds the run's
  // entries however the run ends.
  if (!gbk::writeLines(ErrorListPath(), QStringList{kErrorListHeader, kErrorListRule} + entries_) &&
      !listWriteFailed_) {
    // The write is tried again for each later entry, but the user hears of a failure once per run.
    listWriteFailed_ = true;
    out.notice(FailureKind::Warning,
               QStringLiteral("错误列表无法写入：") + QDir::toNativeSeparators(ErrorListPath()));
  }
}

// The checks run from source to target to error list, and each returns at once with nothing
// changed in the target tables. After the question, problems are gathered in out instead.
Outcome CateringTransfer::run(bool batch, const QString& sourceFolder,
                              const QString& targetFolder) {
  // Stays false when a check ends the run, so it separates a run that never began from one that
  // began and failed.
  started_ = false;
  SourceDay current;
  QStringList files;
  // Whatever keeps the run from its work is found before the question, so
  // that nothing is emptied for a run that cannot go on.
  if (batch) {
    if (sourceFolder.isEmpty() || !QFileInfo(sourceFolder).isDir())
      return Outcome::warning(kNoSourceFolder);
    files = ListDayPackages(sourceFolder);
  } else {
    Result<SourceDay> day = attempt([&] { return CurrentDay(); });
    if (!day) return day.outcome();
    current = std::move(day).value();
    // Only the single day is tested here. In a batch each name is tested by transferDay(), so one
    // bad name does not stop the others.
    if (!dayNameFits(current.name))
      return Failure{FailureKind::Information, kDayNameMessage, kDayNameCaption};
  }
  if (Outcome checked = checkTargets(targetFolder); !checked) return checked;
  if (Outcome list = startErrorList(); !list) {
    targets_.reset();
    return list;
  }

  // Both answers go on. With no, the new days are added to the rows already there.
  const bool clear = prompter_.confirm(kClearQuestion);
  started_ = true;
  Outcome out;
  // Catches what the table engine throws while emptying or clearing marks, so that the tables are
  // still closed below and the failure reaches the caller.
  const Outcome ran = attempt([&] {
    Targets& t = *targets_;
    if (clear)
      for (db::Table* table : t.tables.transferTables())
        if (table != &t.foodNames) table->emptyTable();
    {
      // The old marks go whichever answer was given, so afterwards the marks tell of this run
      // alone.
      db::Batch marks(t.foodNames);
      t.foodNames.applyFilter(db::Filter::notEmpty(fields::kMark));
      // A row whose mark is cleared no longer passes the filter. The next one thus becomes the
      // first, and the loop ends when none is left; stepping with next() as well would skip rows.
      while (!t.foodNames.isEmpty()) {
        t.foodNames.first();
        t.foodNames.edit();
        t.foodNames.field(fields::kMark).clear();
        t.foodNames.post();
      }
      t.foodNames.setFiltered(false);
      marks.commit();
    }

    if (!batch) {
      const Result<DayResult> r = transferDay(current, out);
      // A name that does not fit gives a notice but no entry, hence the test that the list is not
      // empty. Other refusals are shown to the user as well as written to the file.
      if (r && r.value() == DayResult::Refused && !entries_.isEmpty())
        out.fail({FailureKind::Warning, entries_.join(QLatin1Char('\r')), {}});
    } else {
      const QString folder = QDir(sourceFolder).absolutePath();
      for (int i = 0; i < files.size(); ++i) {
        SourceDay day;
        const RestoreCode code = RestoreDayPackage(QDir(folder).filePath(files[i]), day);
        if (code == RestoreCode::Loaded) {
          const Result<DayResult> r = transferDay(day, out);
          // A refused day lets the batch go on; a failed write ends it, since the later days would
          // go to the same tables.
          if (!r) break;
        } else {
          addEntry(files[i] + RestoreCodeText(code), out);
        }
        // Also called for a package that could not be loaded or was refused, so the count reaches
        // the total.
        if (filesProgress) filesProgress(i + 1, int(files.size()));
      }
      if (out.ok()) out.noticeWithYes(FailureKind::Information, kExportDone);
    }
  });
  if (!ran) out.fail(ran.failure());
  // Closes the target tables before the result is handed back.
  targets_.reset();
  return out;
}

// ---- one day --------------------------------------------------------------

Result<CateringTransfer::DayResult> CateringTransfer::transferDay(const SourceDay& day,
                                                                  Outcome& out) {
  if (!dayNameFits(day.name)) {
    out.notice({FailureKind::Information, kDayNameMessage, kDayNameCaption});
    return DayResult::Refused;
  }
  QStringList refusals;
  // The plan comes before the duplicate test because that test compares the energy, protein and
  // fat worked out here. Planning writes nothing to the tables.
  const DayPlan plan = planDay(day, refusals);
  // A duplicate gets one entry of its own, and the refusals of the plan are then not listed.
  if (refusedAsDuplicate(day, plan, out)) return DayResult::Refused;
  // One refusal is enough to keep the whole day out. All of them are listed, so the user sees
  // every cause at once.
  if (!refusals.isEmpty()) {
    for (const QString& r : refusals) addEntry(r, out);
    return DayResult::Refused;
  }
  if (const Outcome written = attempt([&] { writeDay(plan); }); !written) {
    addEntry(day.name + QStringLiteral(" --写入目标库失败，未录入"), out);
    out.fail(written.failure());
    // Returning the failed outcome instead of a DayResult is what makes a batch stop.
    return out;
  }
  return DayResult::Transferred;
}

bool CateringTransfer::refusedAsDuplicate(const SourceDay& day, const DayPlan& plan, Outcome& out) {
  // A missing value cannot be compared, so such a day is refused before the search.
  if (!plan.energy || !plan.protein || !plan.fat) {
    addEntry(day.name + QStringLiteral(" --获取的能量、蛋白质、脂肪数值有空缺，不能录入"), out);
    return true;
  }
  db::Table& index = targets_->menuIndex;
  // A filter left on would hide rows and let a duplicate through.
  index.setFiltered(false);
  const int code = index.fieldIndex(fields::kDayCode);
  const int energy = index.fieldIndex(fields::kEnergy);
  const int protein = index.fieldIndex(QStringLiteral("蛋白质"));
  const int fat = index.fieldIndex(QStringLiteral("脂肪"));
  // The index stores energy cut to a whole number, so the day's value is cut the same way: 1850.7
  // is compared as 1850. planDay() sets the energy only when it fits an int.
  const int e = int(*plan.energy);
  for (int r = 0; r < index.recordCount(); ++r) {
    // Each row is tested for the name first, then for the three values. The first row that matches
    // either way decides which message is given.
    if (index.valueAt(r, code).toString() == day.name) {
      addEntry(day.name + QStringLiteral(" --文件名称重复，不能录入"), out);
      return true;
    }
    // Exact comparison of doubles works for rows this transfer stored, as both sides come from the
    // same kind of rounded text. All three values have to agree.
    if (index.valueAt(r, energy).toInt() == e &&
        index.valueAt(r, protein).toDouble() == *plan.protein &&
        index.valueAt(r, fat).toDouble() == *plan.fat) {
      addEntry(day.name + QStringLiteral(" --营养素含量重复，不能录入"), out);
      return true;
    }
  }
  return false;
}

// Only reads the tables and never stops at the first problem in a dish: it notes the refusal and
// goes on. A plan that comes with refusals may be incomplete and must not be written.
CateringTransfer::DayPlan CateringTransfer::planDay(const SourceDay& day, QStringList& refusals) {
  Targets& t = *targets_;
  DayPlan plan;
  const QString& name = day.name;
  // The day's rows by name, looked at many times over.
  const std::vector<QVariantMap> dayDishes = day.rows.dishes.maps(), dayFoods = day.rows.foods.maps();
  auto refuse = [&](const QString& entry) {
    // The same text is kept once. A day name too wide for the recipe table would otherwise be
    // noted again for each dish.
    if (!refusals.contains(entry)) refusals << entry;
  };
  // Text the target cannot hold whole is refused: cut, it could become
  // another dish's key.
  auto fits = [&](db::Table& table, const QString& field, const QString& text) {
    // Widths and lengths are both in GBK bytes, so a field of 20 holds ten Chinese characters.
    if (gbk::canEncode(text) && gbk::byteLength(text) <= Targets::widthOf(table, field))
      return true;
    refuse(name + QStringLiteral(" --“") + text + QStringLiteral("”超出目标库字段“") + field +
           QStringLiteral("”的宽度，不能录入"));
    return false;
  };
  auto inRange = [&](double v, const QString& field) {
    if (fitsInteger(v)) return true;
    refuse(name + QStringLiteral(" --") + field + QStringLiteral("数值超出目标库的范围，不能录入"));
    return false;
  };

  // The index row's values: the day's totals as the results page shows them.
  const bool hasDishes = !dayDishes.empty();
  if (hasDishes) {
    calc::TotalsOptions options;
    options.extraMealShown = day.extraMealShown;
    // totalsRows() has already turned the energy into kilocalories. Passing the day's own unit
    // here would treat the numbers as kilojoules or megajoules a second time.
    options.energyUnit = calc::EnergyUnit::Kcal;
    const calc::DayTotals totals = calc::calcDayTotals(true, totalsRows(day), options, {});
    for (const NutrientColumn& c : NutrientColumns()) {
      const std::optional<double> v =
          panelNumber(evaluation::intakeText(totals, c.nutrient, calc::EnergyUnit::Kcal));
      // A total without a number is left out of the row and is not stored as 0.
      if (!v) continue;
      if (c.nutrient == nutrients::Energy) {
        // Energy out of range leaves plan.energy empty, and refusedAsDuplicate() then refuses the
        // day.
        if (!inRange(*v, c.field)) continue;
        // The index row gets the whole part, while the plan keeps the decimals.
        plan.indexRow.insert(c.field, int(*v));
        plan.energy = *v;
      } else {
        plan.indexRow.insert(c.field, *v);
        if (c.nutrient == nutrients::Protein) plan.protein = *v;
        if (c.nutrient == nutrients::Fat) plan.fat = *v;
      }
    }
  }

  if (!hasDishes) {
    refuse(name + QStringLiteral("-- 源主库文件为空，不能导入"));
    return plan;
  }

  // Every dish of a main meal becomes a recipe; a link two dishes of a meal
  // share (the same dish entered twice) brings its foods once.
  QSet<QString> links;
  const int dishCount = int(dayDishes.size());
  for (int i = 0; i < dishCount; ++i) {
    if (dishesProgress) dishesProgress(i + 1, dishCount);
    const QVariantMap& dish = dayDishes[size_t(i)];
    const QString meal = textOf(dish, kMeal);
    const QString dishName = textOf(dish, kDishName);
    const QString link = textOf(dish, kLink);
    // A dish without a meal is treated like one for the whole day, since neither belongs to a
    // recipe table.
    if (meal.isEmpty() || meal == kWholeDay) {
      refuse(name + QStringLiteral("-- 源主库“") + dishName +
             QStringLiteral("” 餐别为全日，不能拷贝"));
      continue;
    }
    const MealTargets* targets = TargetsOfMeal(meal);
    // The extra meals end here: they have no tables, and one dish in such a meal refuses the day.
    if (!targets) {
      refuse(QStringLiteral("在拷贝 ") + name + QStringLiteral(" 文件时，") + meal +
             QStringLiteral("目标库打开失败"));
      continue;
    }
    // The meal is part of the key, so the same link at lunch and at supper gives two recipes. The
    // line break keeps the two parts from running together into an equal key.
    if (links.contains(meal + QLatin1Char('\n') + link)) continue;
    links.insert(meal + QLatin1Char('\n') + link);
    std::vector<const QVariantMap*> foods;
    // An empty link would match every food that has none, and so collect foods of no dish at all.
    if (!link.isEmpty())
      for (const QVariantMap& f : dayFoods)
        if (textOf(f, kLink) == link) foods.push_back(&f);
    if (foods.empty()) {
      refuse(QStringLiteral("源文件 ") + name + QStringLiteral("  --") + meal +
             QStringLiteral("辅库为空"));
      continue;
    }

    // The pointer leads into the array of MealTargetFiles(), so the distance from its start is the
    // meal's index: 1 for 午餐.
    const int m = int(targets - MealTargetFiles().data());
    db::Table& recipes = t.tables.recipes[size_t(m)];
    db::Table& items = t.tables.recipeItems[size_t(m)];
    // The day name in front keeps equal dish names of different days apart, as the index admits
    // each day name once.
    const QString key = name + dishName;
    bool ok = fits(recipes, fields::kRecipeCode, name);
    // The check stands before "&& ok" so that it runs even after another has failed and each text
    // that is too long is reported.
    ok = fits(recipes, fields::kRecipeName, dishName) && ok;
    ok = fits(recipes, fields::kLink, key) && ok;
    ok = fits(items, fields::kLink, key) && ok;

    DayPlan::Recipe recipe;
    recipe.meal = m;
    for (const QVariantMap* f : foods) {
      const QString food = textOf(*f, kName);
      QVariantMap item{
          {fields::kLink, key}, {fields::kIngredientName, food}, {fields::kUnit, kGramUnit}};
      ok = fits(items, fields::kIngredientName, food) && ok;
      // Without a readable amount the item is still written, with the field left unset.
      if (const std::optional<double> amount = numberOf(*f, kAmount))
        item.insert(fields::kAmount, *amount);
      // A food the lookup does not know gives an empty short name, and the item goes without one.
      const QString shortName = t.byName.value(food).shortName;
      if (!shortName.isEmpty()) {
        ok = fits(items, fields::kIngredientShort, shortName) && ok;
        item.insert(fields::kIngredientShort, shortName);
      }
      recipe.items.push_back(std::move(item));
    }
    recipe.row = {
        {fields::kRecipeCode, name}, {fields::kRecipeName, dishName}, {fields::kLink, key}};
    for (const NutrientColumn& c : NutrientColumns()) {
      double sum = 0;
      bool any = false;
      for (const QVariantMap* f : foods) {
        std::optional<double> v = foodValue(*f, c.nutrient, day.energyUnit);
        if (!v) continue;
        any = true;
        // Energy and magnesium are rounded food by food: 10.4 and 10.4 count as 10 + 10 = 20,
        // where rounding the sum of 20.8 would give 21.
        sum += c.sum == RecipeSum::WholePerFood ? calc::roundDecimals(1, *v) : *v;
      }
      // No food of the dish has a value: not measured is not none eaten.
      if (!any) continue;
      // The first argument is the scale: 10 keeps one decimal, so 3.46 becomes 3.5, and 100 keeps
      // two.
      if (c.sum == RecipeSum::OneDecimal) sum = calc::roundDecimals(10, sum);
      if (c.sum == RecipeSum::TwoDecimals) sum = calc::roundDecimals(100, sum);
      if (c.field == fields::kEnergy) {
        // The sum is whole already, since each food was rounded before adding, so the cast cuts
        // nothing off.
        if (inRange(sum, c.field)) recipe.row.insert(c.field, int(sum));
      } else {
        recipe.row.insert(c.field, sum);
      }
    }
    // A dish left out here has noted its refusal, so the day is not stored without it.
    if (ok) plan.recipes.push_back(std::move(recipe));
  }

  // The staple class of the last dish that has one, the usual by default.
  QString staple = kDefaultStaple;
  // Looks at all dishes of the day, breakfast too. With 米饭 and then 水饺 the class is 饺子; a dish
  // without a class leaves the earlier one standing.
  for (const QVariantMap& dish : dayDishes)
    if (const QString s = MatchStapleName(textOf(dish, kDishName)); !s.isEmpty()) staple = s;
  // The results need no test here: a text that does not fit has already been noted as a refusal.
  fits(t.menuIndex, fields::kDayCode, name);
  fits(t.menuIndex, fields::staple(1), staple);
  plan.indexRow.insert(fields::kDayCode, name);
  plan.indexRow.insert(fields::staple(1), staple);

  // Side-dish groups of the foods outside breakfast, each once a day.
  int side = 0;
  for (const QVariantMap& f : dayFoods) {
    if (textOf(f, kMeal) == dayfields::kBreakfast) continue;
    const auto found = t.byName.constFind(textOf(f, kName));
    if (found == t.byName.constEnd() || !IsSideDishGroup(found->group) ||
        found->shortName.isEmpty())
      continue;
    // What goes into the side-dish column is the food's short name. Its group only decides whether
    // the food qualifies.
    const QString& group = found->shortName;
    if (plan.markedShortNames.contains(group)) continue;
    plan.markedShortNames << group;
    // From the thirty-first name on there is no column left, but the name stays in the list and is
    // still marked.
    if (side < kSideDishCount) {
      ++side;
      if (fits(t.menuIndex, fields::sideDish(side), group))
        plan.indexRow.insert(fields::sideDish(side), group);
    }
  }
  return plan;
}

// Expects a plan without refusals. Either all tables keep the day or, should something fail, what
// was kept is taken out again.
void CateringTransfer::writeDay(const DayPlan& plan) {
  Targets& t = *targets_;
  const std::vector<db::Table*> tables = t.tables.transferTables();
  std::vector<int> before;
  for (db::Table* table : tables) {
    // The counts must cover whole tables, because the undo step deletes down to them.
    table->setFiltered(false);
    before.push_back(table->recordCount());
  }
  // The names marked by this day alone. The undo step must not touch a mark that an earlier day of
  // the run has set.
  QStringList marked;

  std::vector<std::unique_ptr<db::Batch>> batches;
  // One batch per table in the order of the table list, so index i means the same table in tables,
  // before and batches.
  for (db::Table* table : tables) batches.push_back(std::make_unique<db::Batch>(*table));
  for (const DayPlan::Recipe& r : plan.recipes) {
    // A dish's items go in before its recipe, and the index row follows after all dishes.
    for (const QVariantMap& item : r.items) appendRow(t.tables.recipeItems[size_t(r.meal)], item);
    appendRow(t.tables.recipes[size_t(r.meal)], r.row);
  }
  // A short name used today is marked on its last row, unless a row of it
  // already carries the mark.
  for (const QString& shortName : plan.markedShortNames) {
    t.foodNames.applyFilter(db::Filter::equals(fields::kShortName, shortName));
    bool carried = false;
    const int mark = t.foodNames.fieldIndex(fields::kMark);
    // Stops at the first mark found; one marked row is enough for a short name.
    for (int r = 0; r < t.foodNames.recordCount() && !carried; ++r)
      carried = t.foodNames.valueAt(r, mark).toString() == QStringLiteral("*");
    if (!carried && !t.foodNames.isEmpty()) {
      t.foodNames.last();
      t.foodNames.edit();
      t.foodNames.setValue(fields::kMark, QStringLiteral("*"));
      t.foodNames.post();
      marked << shortName;
    }
  }
  // The filter has to go before the commits, as later steps expect to see the whole table.
  t.foodNames.setFiltered(false);
  appendRow(t.menuIndex, plan.indexRow);

  // Each table file keeps its part in one transaction; should a later file
  // fail to keep its part, what the earlier ones kept of this day goes again.
  size_t committed = 0;
  auto undo = qScopeGuard([&] {
    // Ends the batches still open before the tables already kept are edited below.
    batches.clear();
    for (size_t i = 0; i < committed; ++i) {
      db::Table& table = *tables[i];
      // The failure that started this is what the user is told.
      attempted([&] {
        // No rows were added to the food names, only marks, so going by the row count would undo
        // nothing here.
        if (&table == &t.foodNames) {
          for (const QString& shortName : marked) {
            // A name is in the list only when none of its rows had a mark before. Each marked row
            // found now therefore got it from this day.
            table.applyFilter(db::Filter::equals(fields::kShortName, shortName) &&
                              db::Filter::marked(fields::kMark));
            while (!table.isEmpty()) {
              table.first();
              table.edit();
              table.field(fields::kMark).clear();
              table.post();
            }
          }
          table.setFiltered(false);
        } else {
          table.refresh();
          // New rows stand at the end, so the last one is deleted until the old count is back: 43
          // rows with 40 before means three deletions.
          while (table.recordCount() > before[i]) {
            table.last();
            table.deleteRecord();
          }
        }
      });
    }
  });
  // When a commit throws, the counter still points at that table: a failure at the third leaves it
  // at 2, and the first two tables are undone.
  for (; committed < batches.size(); ++committed) batches[committed]->commit();
  // Reached only when every table has kept its part, so the guard has nothing left to undo.
  undo.dismiss();
}

}  // namespace zelk::transfer
