/*
 * Edits foods in a working table rebuilt from the user's food library file, and saves the user's
 * own foods back to such a file. Activation rebuilds the working table and opens it with the
 * category table; from then on the filters, the search and the edits share the working table's one
 * cursor. A record goes from the entry boxes through the checks into postFood, which marks the
 * library changed, and confirmClose uses that mark to decide whether to ask about saving. Table
 * failures are caught by attempt and returned as an Outcome. Work that moves the cursor in bulk
 * raises busy_, which silences the row callback.
 */
#include "core/foods/FoodEditorModel.h"

#include "core/basedata/Folders.h"
#include "core/context/AppContext.h"
#include "core/ciphers/ScrambledNames.h"
#include "core/datamodule/DataModule.h"
#include "core/datamodule/DayGridView.h"
#include "core/datamodule/DayTableOps.h"
#include "core/foodentry/NameLists.h"
#include "core/foods/FoodCategories.h"
#include "core/foods/FoodLibraryNames.h"
#include "core/routines/Attempt.h"
#include "core/routines/FileRoutines.h"
#include "core/settings/Settings.h"
#include "platform/os/WinPath.h"
#include "platform/table/Editing.h"
#include "platform/table/TableFreeze.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <cmath>

namespace zelk {

using namespace foodlib;

namespace {

const QString kLibraryFilter = QStringLiteral("数据文件(*.Cfk)");

// The busy flag for a scope.
class Busy {
 public:
  // Restores the earlier value rather than false, so a scope nested inside other busy work does
  // not end the outer one. It serves copying_ as well as busy_.
  explicit Busy(bool& flag) : flag_(flag), old_(flag) { flag_ = true; }
  ~Busy() { flag_ = old_; }
  Busy(const Busy&) = delete;
  Busy& operator=(const Busy&) = delete;

 private:
  bool& flag_;
  bool old_;
};

}  // namespace

// Positions count the grid's columns: 0 is the name, 1 the edible portion, and from 2 on nutrient
// position - 2, so position 2 is nutrient 0. The entry boxes and their checks use the same
// numbering.
QString FoodGridField(int position) {
  if (position == 0) return kName;
  if (position == 1) return kEdible;
  return nutrients::foodField(position - 2);
}

namespace {

// A column setting as the boolean accessor reads it ("1" / "0"); the words
// "True" and "False" that earlier builds wrote still count as what they say.
bool readColumnSetting(const AppContext& ctx, const QString& key, bool defaultValue) {
  const QString path = OptionsIniPath(ctx);
  const QString text = ctx.ini.readString(path, kColumnSection, key).trimmed();
  if (text.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0) return true;
  if (text.compare(QLatin1String("false"), Qt::CaseInsensitive) == 0) return false;
  // Any other text, an empty one included, is left to readBool and the caller's default.
  return ctx.ini.readBool(path, kColumnSection, key, defaultValue);
}

}  // namespace

FoodGridColumns ReadFoodGridColumns(const AppContext& ctx) {
  FoodGridColumns c;
  // The name column is always shown and has no setting, which is why WriteFoodGridColumn ignores
  // position 0.
  c.shown[0] = true;
  for (int k = 1; k < kFoodGridColumns; ++k)
    c.shown[size_t(k)] = readColumnSetting(ctx, columnKey(k), true);
  c.frozen = readColumnSetting(ctx, kFrozenKey, false);
  return c;
}

void WriteFoodGridColumn(const AppContext& ctx, int position, bool shown) {
  if (position < 1 || position >= kFoodGridColumns) return;
  ctx.ini.writeBool(OptionsIniPath(ctx), kColumnSection, columnKey(position), shown);
}

void WriteFoodGridFrozen(const AppContext& ctx, bool frozen) {
  ctx.ini.writeBool(OptionsIniPath(ctx), kColumnSection, kFrozenKey, frozen);
}

// A missing value gives empty text, which keeps it apart from a stored 0. Markers are stored as
// special numbers, so they are looked for before the value is printed as a number. Fifteen digits
// keep binary rounding out of sight: 0.1 prints as 0.1.
QString FoodValueText(const std::optional<double>& value) {
  if (!value) return QString();
  const QString symbol = nutrients::markerText(*value);
  if (!symbol.isEmpty()) return symbol;
  return QString::number(*value, 'g', 15);
}

// The outer optional says whether the text could be read, the inner one whether it holds a value:
// "abc" gives nullopt, blank text gives an engaged result with nothing inside, and "12" gives 12.
// Ranges and decimals are not checked here; CheckFoodBoxText does that.
std::optional<std::optional<double>> ParseFoodValue(const QString& text) {
  const QString t = text.trimmed();
  if (t.isEmpty()) return std::optional<double>();
  const nutrients::Marker m = nutrients::markerFromText(t);
  if (m != nutrients::Marker::None) return std::optional<double>(nutrients::markerValue(m));
  bool ok = false;
  const double v = t.toDouble(&ok);
  if (!ok) return std::nullopt;
  return std::optional<double>(v);
}

// Positions start at 1 here: the name's position 0 would ask for the limit of nutrient -2.
double FoodBoxMax(int position) {
  return position == 1 ? 100.0 : nutrients::maxValue(position - 2, nutrients::Basis::Per100g);
}

int FoodBoxDecimals(int position) { return position == 1 ? 1 : 2; }

namespace {

QString boxName(int position) {
  return position == 1 ? QStringLiteral("食部") : nutrients::name(position - 2);
}

Outcome refusedBox(int position, const QString& text) {
  const double max = FoodBoxMax(position);
  return Outcome::warning(
      QStringLiteral("“%1”的数值“%2”无效。\r\r请输入0～%3之间的数字，最多%4位小数；"
                     "不填表示没有此项数据。")
          .arg(boxName(position), text, QString::number(max, 'f', 0))
          .arg(FoodBoxDecimals(position)));
}

// Counts the digits as typed, trailing zeros included: "12" and "12." give 0, "12.50" gives 2, and
// "1.000" gives 3, which is one too many for a nutrient box.
int decimalsOf(const QString& number) {
  const qsizetype point = number.indexOf(QLatin1Char('.'));
  return point < 0 ? 0 : int(number.size() - point - 1);
}

}  // namespace

// Succeeds with an empty value for blank text, so callers must tell "no value" from a refusal by
// testing the Result before looking at the optional. Position 0 is cancelled without a message
// because the name is no number.
Result<std::optional<double>> CheckFoodBoxText(int position, const QString& text) {
  if (position < 1 || position >= kFoodGridColumns) return Outcome::cancelled();
  const QString t = text.trimmed();
  if (t.isEmpty()) return std::optional<double>();
  // Markers belong to nutrients alone; in the edible box the same text falls through to the digit
  // test.
  if (position >= 2) {
    const nutrients::Marker m = nutrients::markerFromText(t);
    if (m != nutrients::Marker::None) return std::optional<double>(nutrients::markerValue(m));
  }
  // Plain decimal digits only: no sign, exponent, comma, "inf" or "nan".
  static const QRegularExpression plain(QStringLiteral("^[0-9]+(\\.[0-9]*)?$|^\\.[0-9]+$"));
  bool ok = false;
  const double v = t.toDouble(&ok);
  // The edible box has a length limit besides its range: "99.5" is 4 bytes and passes, while
  // "100.0" is in range with one decimal but takes 5 bytes and is refused.
  if (!plain.match(t).hasMatch() || !ok || !std::isfinite(v) || v < 0.0 ||
      v > FoodBoxMax(position) || decimalsOf(t) > FoodBoxDecimals(position) ||
      (position == 1 && t.toUtf8().size() > 4))
    return refusedBox(position, t);
  return std::optional<double>(v);
}

// The edible portion is still text and goes through the box check, while the nutrients are already
// numbers and need only the range check. Missing values and markers pass, since a marker's stored
// number is not an amount to be measured against the limit.
Outcome CheckFoodRecord(const FoodRecord& record) {
  if (!record.edible.trimmed().isEmpty()) {
    const auto edible = CheckFoodBoxText(1, record.edible);
    if (!edible) return edible.outcome();
  }
  for (int k = 0; k < nutrients::kCount; ++k) {
    const auto& v = record.values[size_t(k)];
    if (!v || nutrients::markerOf(*v) != nutrients::Marker::None) continue;
    if (!nutrients::valueFits(k, *v, nutrients::Basis::Per100g))
      return refusedBox(k + 2, QString::number(*v, 'g', 15));
  }
  return {};
}

// A nutrient box whose text is refused leaves its value empty, just like a blank box, so only
// FirstRefusedBox can tell the two apart. The edible text is copied unchecked and is tested later
// by CheckFoodRecord.
FoodRecord FoodRecordOf(const FoodEntry& entry) {
  FoodRecord r;
  r.name = entry.name;
  r.mainCategory = entry.mainCategory;
  r.subCategory = entry.subCategory;
  r.pagodaCategory = entry.pagodaCategory;
  r.edible = entry.boxes[1].trimmed();
  for (int k = 0; k < nutrients::kCount; ++k) {
    const auto v = CheckFoodBoxText(k + 2, entry.boxes[size_t(k + 2)]);
    if (v) r.values[size_t(k)] = v.value();
  }
  return r;
}

// Stops at the lowest refused position and keeps its message, so the caller can point at one box.
// The name at position 0 has no check.
std::optional<RefusedBox> FirstRefusedBox(const FoodEntry& entry) {
  for (int position = 1; position < kFoodGridColumns; ++position) {
    const auto checked = CheckFoodBoxText(position, entry.boxes[size_t(position)]);
    if (!checked) return RefusedBox{position, checked.outcome()};
  }
  return std::nullopt;
}

// The order is name, main category, sub-category, pagoda, then the boxes of the page being shown.
// The last box of either page leads back to the name rather than on to the other page. A field
// outside this order gives 0.
int NextFoodEntryField(int from, int page) {
  switch (from) {
    case kNameField: return kMainCategoryField;
    case kMainCategoryField: return kSubCategoryField;
    case kSubCategoryField: return kPagodaField;
    case kPagodaField: return page == 0 ? 1 : kFoodFirstPageLast + 1;
    default: break;
  }
  if (from < 1 || from >= kFoodGridColumns) return 0;
  const bool lastOfPage = from == kFoodFirstPageLast || from == kFoodGridColumns - 1;
  return lastOfPage ? int(kNameField) : from + 1;
}

const AppContext& FoodEditorModel::context() const { return dm_.context(); }

// Both tables work under the context's session. The handlers capture this, so the tables must not
// outlive the model; row moves are reported only while busy_ is down.
FoodEditorModel::FoodEditorModel(DataModule& dm) : dm_(dm) {
  workingFoods_.setSession(&dm_.context().tableSession);
  categoryTable_.setSession(&dm_.context().tableSession);
  workingFoods_.onNewRecord = [this](db::Table& t) { newRecordDefaults(t); };
  workingFoods_.afterScroll = [this](db::Table&) {
    if (!busy_ && rowMoved_) rowMoved_();
  };
}

FoodEditorModel::~FoodEditorModel() {
  // Cleared before the closing so that no row move can call back into a model being destroyed.
  workingFoods_.afterScroll = nullptr;
  workingFoods_.close();
  categoryTable_.close();
}

// ---- opening and views -------------------------------------------------------

Outcome FoodEditorModel::activate() {
  // Busy from the window's creation until its first build is done.
  struct Done {
    // Lowers the flag outright; a Busy here would put back a true that was set before this call.
    bool& flag;
    ~Done() { flag = false; }
  } done{busy_};
  busy_ = true;
  // The tables are closed before the rebuild and opened again by openTables, so the model holds
  // none of them open across it.
  workingFoods_.close();
  categoryTable_.close();
  dm_.dishLibrary.appendedTexts.close();
  currentLibraryFile_ = ReadUserFoodLibraryPath(dm_.context());
  const QString defaultFile = DefaultUserFoodLibrary(dm_.context());
  // A default library left by an earlier run is used again, never written
  // over with an empty one.
  if (currentLibraryFile_.isEmpty() && QFileInfo(defaultFile).isFile()) {
    currentLibraryFile_ = defaultFile;
    WriteUserFoodLibraryPath(dm_.context(), defaultFile);
  }
  // A failure caught by attempt ends the activation at once. One returned inside built is held
  // back until the tables are open, so the working table can still be shown when the import has
  // something to report.
  std::optional<Result<LibraryImport>> built;
  if (Outcome ran =
          attempt([&] { built.emplace(RebuildWorkingFoodTable(dm_, currentLibraryFile_)); });
      !ran)
    return ran;
  dm_.foods.composition.close();
  // The path is empty here only if none was stored and no default file exists. An empty default
  // library is then written, and its path is stored only if that worked.
  if (currentLibraryFile_.isEmpty()) {
    currentLibraryFile_ = defaultFile;
    if (WriteEmptyUserFoodLibrary(dm_.context().appFolder(), dm_.context().backupFile1,
                                  defaultFile))
      WriteUserFoodLibraryPath(dm_.context(), defaultFile);
    else
      currentLibraryFile_.clear();
  } else if (!QFileInfo(currentLibraryFile_).isFile()) {
    // A recorded library whose file is gone is forgotten for this window, so save() asks for a
    // file name instead of writing to the old path.
    currentLibraryFile_.clear();
  }
  // A failure to open the tables takes precedence over the import's own outcome.
  const Outcome opened = openTables();
  libraryChanged_ = false;
  if (!opened) return opened;
  return built->outcome();
}

Outcome FoodEditorModel::openTables() {
  const QString working =
      dm_.context().appFile(dm_.context().foodTableFile.isEmpty() ? scrambled::FoodTableFile()
                                                                  : dm_.context().foodTableFile);
  Outcome result;
  // Reports through result but keeps only the first failure, so a later one does not replace the
  // message. The category table is therefore tried even when the working table could not be
  // opened.
  auto openOne = [&](db::Table& t, const QString& path) {
    if (!QFileInfo(path).isFile()) {
      if (result) result = Outcome::error(QStringLiteral("丢失文件！"));
      return false;
    }
    const bool opened = attempted([&] {
      t.close();
      t.bind(QFileInfo(path).path(), QFileInfo(path).fileName());
      t.open();
    });
    if (opened) return true;
    // Closes again whatever a failed open left behind, so isOpen() can be relied on by the other
    // methods.
    t.close();
    if (result) result = Outcome::warning(QStringLiteral("食物成分库打开错误"));
    return false;
  };
  if (openOne(workingFoods_, working)) {
    // The names are listed before showFirstCategory sets its filter on the same table.
    if (Outcome listed = attempt([&] { knownFoodNames_ = ListFoodNames(workingFoods_); }); !listed)
      return listed;
    if (Outcome shown = showFirstCategory(); !shown) return shown;
  }
  openOne(categoryTable_, dm_.context().appFile(folders::kSdbFile + kCategoryTable));
  return result;
}

// Selects the first main category in the tree and prepares its filter, but leaves the filter off,
// so every food is shown at first. The selection still matters, because newRecordDefaults takes a
// new food's category from it.
Outcome FoodEditorModel::showFirstCategory() {
  selectedMain_ = foodcategories::Tree().front().name;
  selectedSub_.clear();
  if (!workingFoods_.isOpen()) return {};
  return attempt([&] {
    workingFoods_.checkBrowseMode();
    workingFoods_.setFilter(db::Filter::equals(kMainCategory, selectedMain_));
    workingFoods_.setFiltered(false);
    workingFoods_.first();
  });
}

Outcome FoodEditorModel::filterMainCategory(const QString& mainCategory) {
  setTreeSelection(mainCategory, QString());
  if (!workingFoods_.isOpen()) return {};
  return attempt([&] {
    workingFoods_.checkBrowseMode();
    workingFoods_.applyFilter(db::Filter::equals(kMainCategory, mainCategory));
  });
}

// Choosing a sub-category empties the selected main category; setTreeSelection keeps the previous
// one in lastMainCategory_, from which a new food then takes its main category.
Outcome FoodEditorModel::filterSubCategory(const QString& subCategory) {
  setTreeSelection(QString(), subCategory);
  if (!workingFoods_.isOpen()) return {};
  return attempt([&] {
    workingFoods_.checkBrowseMode();
    workingFoods_.applyFilter(db::Filter::equals(kSubCategory, subCategory));
  });
}

void FoodEditorModel::setTreeSelection(const QString& mainCategory, const QString& subCategory) {
  selectedMain_ = mainCategory;
  selectedSub_ = subCategory;
  if (!mainCategory.isEmpty()) lastMainCategory_ = mainCategory;
}

// An empty text is refused, while a closed table counts as success with nothing done. The busy
// scope covers the whole search, so the row callback stays quiet until it is over.
Outcome FoodEditorModel::search(const QString& text, ProgressView* progress) {
  if (text.isEmpty()) return Outcome::warning(QStringLiteral("请输入要查找的食物名"));
  if (!workingFoods_.isOpen()) return {};
  Busy busy(busy_);
  return attempt([&] { return searchNames(text, progress); });
}

Outcome FoodEditorModel::searchNames(const QString& text, ProgressView* progress) {
  db::Table& t = workingFoods_;
  t.checkBrowseMode();
  // The bar is hidden again on every way out.
  struct Bar {
    ProgressView* view;
    ~Bar() {
      if (view) view->finish();
    }
  } bar{progress};
  // Every food is looked at, whatever view was shown.
  t.setFiltered(false);
  const int rows = t.recordCount();
  if (progress) progress->start(rows);
  int matches = 0;  // names with the text, empty names skipped
  {
    // Without a name column the index is negative, each name reads as empty and the search ends
    // with no matches.
    const int column = t.fieldIndex(kName);
    // Limits the loop to reading names; the block ends this before the filter is applied and whole
    // rows are needed again.
    db::FieldsToRead onlyNames(t, {kName});
    for (int row = 0; row < rows; ++row) {
      const QString name = column < 0 ? QString() : t.valueAt(row, column).toString();
      if (!name.isEmpty() && name.contains(text)) ++matches;
      if (progress) progress->step();
    }
  }
  // The filter stays applied when nothing was found, so the message comes with the searched view
  // and not the earlier one.
  t.applyFilter(db::Filter::contains(kName, text));
  if (matches == 0 || t.isEmpty()) return Outcome::information(QStringLiteral("没有此食物"));
  return {};
}

QString FoodEditorModel::rowPosition() const {
  const db::Table& t = workingFoods_;
  return QStringLiteral("%1/%2")
      .arg(t.isOpen() ? t.recNo() : 0)
      .arg(t.isOpen() ? t.recordCount() : 0);
}

Outcome FoodEditorModel::moveToRow(int recNo) {
  db::Table& t = workingFoods_;
  // Rows outside the table and the current row are ignored as success. The return comes before
  // checkBrowseMode, so asking for the current row leaves a pending edit untouched.
  if (!t.isOpen() || recNo < 1 || recNo > t.recordCount() || recNo == t.recNo()) return {};
  return attempt([&] {
    t.checkBrowseMode();
    t.setRecNo(recNo);
  });
}

// Only the sign of step counts: 5 moves one row down. At the first row a step of -1 asks for row
// 0, which moveToRow ignores.
Outcome FoodEditorModel::stepRow(int step) {
  if (!workingFoods_.isOpen() || workingFoods_.isEmpty() || step == 0) return {};
  return moveToRow(workingFoods_.recNo() + (step > 0 ? 1 : -1));
}

// ---- the current food ------------------------------------------------------------

bool FoodEditorModel::isUserFoodCode(const QString& code) {
  // A food without a code counts as the user's own. postFood fills the code in when it saves such
  // a row, and clearUserFoods deletes both kinds.
  return code.isEmpty() || code == kUserFoodCode;
}

bool FoodEditorModel::userFoodCurrent() {
  if (!workingFoods_.isOpen()) return false;
  // In an empty table there is no row to judge, except while a new one is being inserted.
  if (workingFoods_.isEmpty() && workingFoods_.state() != db::State::Insert) return false;
  return isUserFoodCode(workingFoods_.field(kCode).asString());
}

// For callers outside an attempt; code already inside one calls userFoodCurrent directly, so that
// its failure reaches the outer attempt.
Result<bool> FoodEditorModel::currentIsUserFood() {
  return attempt([&] { return userFoodCurrent(); });
}

Result<FoodRecord> FoodEditorModel::currentRecord() {
  return attempt([&] { return recordOfRow(); });
}

FoodRecord FoodEditorModel::recordOfRow() {
  FoodRecord r;
  if (!workingFoods_.isOpen()) return r;
  db::Table& t = workingFoods_;
  r.name = t.field(kName).asString();
  r.mainCategory = t.field(kMainCategory).asString();
  r.subCategory = t.field(kSubCategory).asString();
  r.pagodaCategory = t.field(kPagodaCategory).asString();
  r.edible = t.field(kEdible).asString();
  for (int k = 0; k < nutrients::kCount; ++k) {
    // A null field leaves the value empty instead of turning into 0, so a missing amount survives
    // copying and saving.
    const QVariant v = t.value(nutrients::foodField(k));
    if (!v.isNull()) r.values[size_t(k)] = v.toDouble();
  }
  return r;
}

// Leaves the category table filtered on this main category, so other readers must set their own
// filter. The list keeps table order without empty names, and it is empty, not a failure, when the
// table is closed.
Result<QStringList> FoodEditorModel::subCategoriesOf(const QString& mainCategory) {
  if (mainCategory.isEmpty() || !categoryTable_.isOpen()) return QStringList();
  return attempt([&] {
    QStringList out;
    categoryTable_.applyFilter(db::Filter::equals(kMainCategory, mainCategory));
    const int column = categoryTable_.fieldIndex(kSubCategory);
    if (column < 0) return out;
    for (int r = 0; r < categoryTable_.recordCount(); ++r) {
      const QString s = categoryTable_.valueAt(r, column).toString();
      if (!s.isEmpty()) out << s;
    }
    return out;
  });
}

Result<std::optional<CategoryChoice>> FoodEditorModel::categoryChoiceOf(
    const QString& mainCategory) {
  // A main category without defaults gives an empty choice, which is not an error. The list of
  // sub-categories comes from the category table, the defaults from the fixed rows of DefaultsOf.
  const auto d = foodcategories::DefaultsOf(mainCategory);
  if (!d) return std::optional<CategoryChoice>();
  const Result<QStringList> subCategories = subCategoriesOf(mainCategory);
  if (!subCategories) return subCategories.outcome();
  return std::optional<CategoryChoice>(
      CategoryChoice{subCategories.value(), d->subCategory, d->pagodaCategory});
}

// ---- editing ---------------------------------------------------------------------

void FoodEditorModel::newRecordDefaults(db::Table& t) {
  // copyAddFood fills the row itself; the zeros set below would otherwise appear where the copied
  // food has no value.
  if (copying_) return;
  t.setValue(kCode, kUserFoodCode);
  t.setValue(kEdible, QStringLiteral("100"));
  QString main = lastMainCategory_;
  QString sub = selectedSub_;
  // With no main category selected, the last one chosen is used. DefaultsOf then has the final
  // word on the sub-category: for 油脂类 the tree first gives 动物油脂, and the defaults replace it with
  // 植物油.
  if (!selectedMain_.isEmpty()) {
    main = selectedMain_;
    for (const auto& c : foodcategories::Tree())
      if (c.name == selectedMain_ && !c.subCategories.isEmpty()) sub = c.subCategories.front();
  }
  QString pagoda;
  if (const auto d = foodcategories::DefaultsOf(main)) {
    sub = d->subCategory;
    pagoda = d->pagodaCategory;
  }
  t.setValue(kMainCategory, main);
  t.setValue(kSubCategory, sub);
  t.setValue(kPagodaCategory, pagoda);
  for (int k = 0; k < nutrients::kCount; ++k) t.setValue(nutrients::foodField(k), 0.0);
}

Outcome FoodEditorModel::addFood() {
  if (!workingFoods_.isOpen()) return {};
  db::Table& t = workingFoods_;
  const Outcome added = attempt([&] {
    t.checkBrowseMode();
    t.last();
    // A user food without a name in the last row is edited again instead of adding another, so
    // repeated calls do not pile up blank rows. The row stays open for postFood or cancelEdit.
    if (!t.isEmpty() && t.field(kName).asString().isEmpty() && userFoodCurrent())
      t.edit();
    else
      t.append();
  });
  if (!added) return added;
  markChanged();
  return {};
}

Outcome FoodEditorModel::copyAddFood() {
  if (!workingFoods_.isOpen() || workingFoods_.isEmpty()) return Outcome::cancelled();
  db::Table& t = workingFoods_;
  // The source is read into a record first, because append moves the cursor away from it.
  const Result<FoodRecord> read = attempt([&] {
    t.checkBrowseMode();
    return recordOfRow();
  });
  if (!read) return read.outcome();
  const FoodRecord& from = read.value();
  Outcome added = attempt([&] {
    Busy copying(copying_);
    t.append();
    t.setValue(kCode, kUserFoodCode);
    // The field cuts the name to its width on a character boundary.
    t.setValue(kName, QStringLiteral("*") + from.name);
    t.setValue(kEdible, from.edible);
    // Missing nutrients are skipped and so stay unset in the copy, and markers are carried over as
    // their stored numbers.
    for (int k = 0; k < nutrients::kCount; ++k)
      if (from.values[size_t(k)]) t.setValue(nutrients::foodField(k), *from.values[size_t(k)]);
    t.setValue(kMainCategory, from.mainCategory);
    t.setValue(kSubCategory, from.subCategory);
    t.setValue(kPagodaCategory, from.pagodaCategory);
    t.post();
  });
  if (!added) {
    // Drops the half-filled row, so a failed copy leaves no open insert behind.
    t.cancel();
    return added;
  }
  markChanged();
  return {};
}

bool FoodEditorModel::nameTaken(const QString& name) {
  const QString key = FoldedFoodName(name);
  // The table as stored, whatever the view shows; the row being edited
  // keeps its own name.
  db::Table all(QString(), workingFoods_.session());
  all.bind(workingFoods_.databaseName(), workingFoods_.tableName());
  all.open();
  // Counts the foods whose folded name equals the key and, during an edit, takes off the edited
  // row's own. Changing a name to a variant with the same folded form counts 1 - 1 = 0 and is
  // allowed; a new food has no stored row, so one match is enough to refuse it.
  int count = 0;
  const int column = all.fieldIndex(kName);
  db::FieldsToRead only(all, {kName});
  for (int r = 0; r < all.recordCount(); ++r)
    if (FoldedFoodName(all.valueAt(r, column).toString()) == key) ++count;
  if (workingFoods_.state() == db::State::Edit) {
    // The stored name of the row being edited.
    const int row = workingFoods_.recNo() - 1;
    const db::Table& t = workingFoods_;
    // recNo counts from 1 and valueAt from 0.
    if (row >= 0 && FoldedFoodName(t.valueAt(row, t.fieldIndex(kName)).toString()) == key) --count;
  }
  return count > 0;
}

Outcome FoodEditorModel::postFood(const FoodRecord& record) {
  if (!workingFoods_.isOpen()) return Outcome::cancelled();
  db::Table& t = workingFoods_;
  const Result<bool> user = currentIsUserFood();
  if (!user) return user.outcome();
  // A food that came with the system cannot be changed, so an edit begun on it is dropped.
  if (!user.value()) {
    t.cancel();
    return Outcome::cancelled();
  }
  // A refused value returns with the edit still open, so the entry can be corrected; a name
  // already taken cancels the edit below.
  if (Outcome fits = CheckFoodRecord(record); !fits) return fits;
  // Carries the taken name out of the lambda, whose plain return would otherwise look like a
  // finished post.
  bool taken = false;
  Outcome posted = attempt([&] {
    if (!db::editing(t)) t.edit();
    // A food keeps its own name without a check: only a new or changed name
    // can clash with another food's.
    const bool renamed = record.name != t.field(kName).asString();
    if (renamed && !record.name.isEmpty() && nameTaken(record.name)) {
      QuestionDialog& dlg = dm_.UserDlg3;
      dlg.title = QStringLiteral("操作提示");
      dlg.lines = {QString(),
                   QStringLiteral("  “") + record.name + QStringLiteral("”已存在，不能重复录入")};
      dlg.buttons = {QStringLiteral("确定")};
      dlg.defaultButton = 0;
      dlg.show();
      t.cancel();
      taken = true;
      return;
    }
    if (t.field(kCode).asString().isEmpty()) t.setValue(kCode, kUserFoodCode);
    t.setValue(kName, record.name);
    t.setValue(kMainCategory, record.mainCategory);
    t.setValue(kSubCategory, record.subCategory);
    t.setValue(kPagodaCategory, record.pagodaCategory);
    t.setValue(kEdible, record.edible);
    for (int k = 0; k < nutrients::kCount; ++k) {
      const auto& v = record.values[size_t(k)];
      // A missing value is written as null, which also clears an amount stored before.
      t.setValue(nutrients::foodField(k), v ? QVariant(*v) : QVariant());
    }
    t.post();
  });
  if (!posted) {
    t.cancel();
    return posted;
  }
  if (taken) return Outcome::cancelled();
  markChanged();
  return {};
}

void FoodEditorModel::cancelEdit() {
  if (workingFoods_.isOpen() && db::editing(workingFoods_)) workingFoods_.cancel();
}

// Only raises the model's own flag and leaves the table in its present state; postFood puts it
// into edit when needed. editPending looks at both, so an entry started here already counts as
// pending.
Outcome FoodEditorModel::startEditing() {
  const Result<bool> user = currentIsUserFood();
  if (!user) return user.outcome();
  if (!user.value()) return Outcome::cancelled();
  editing_ = true;
  return {};
}

void FoodEditorModel::endEditingInBrowse() {
  // The flag stays up while the table is still editing or inserting.
  if (workingFoods_.state() == db::State::Browse) editing_ = false;
}

bool FoodEditorModel::editPending() const {
  const db::State s = workingFoods_.state();
  return s == db::State::Edit || s == db::State::Insert || editing_;
}

Outcome FoodEditorModel::setMarker(int k, nutrients::Marker marker) {
  if (k < 0 || k >= nutrients::kCount) return Outcome::cancelled();
  const Result<bool> user = currentIsUserFood();
  if (!user) return user.outcome();
  if (!user.value()) return Outcome::cancelled();
  db::Table& t = workingFoods_;
  Outcome set = attempt([&] {
    // A marker set during a pending edit becomes part of it and is posted with it; otherwise it is
    // posted at once.
    const bool wasPending = db::editing(t);
    if (!wasPending) t.edit();
    t.setValue(nutrients::foodField(k), nutrients::markerValue(marker));
    if (!wasPending) t.post();
  });
  if (!set) {
    t.cancel();
    return set;
  }
  markChanged();
  return {};
}

Outcome FoodEditorModel::deleteCurrent(bool ask) {
  markChanged();
  db::Table& t = workingFoods_;
  return attempt([&] {
    if (!userFoodCurrent()) return Outcome::cancelled();
    // A row not yet posted has nothing stored to delete, so it is dropped without a question.
    if (t.state() == db::State::Insert) {
      t.cancel();
      return Outcome();
    }
    if (ask && !dm_.prompter().confirm(QStringLiteral("要删除“") + t.field(kName).asString() +
                                       QStringLiteral("”吗？")))
      return Outcome::cancelled();
    t.checkBrowseMode();
    t.deleteRecord();
    return Outcome();
  });
}

Outcome FoodEditorModel::clearUserFoods() {
  if (!dm_.prompter().confirm(QStringLiteral(
          "  此操作会清除用户自己输入的全部食\r  物，但系统自带的食物不会被删除。\r\r  继续进行吗？（按 No 按钮不清除）")))
    return Outcome::cancelled();
  if (!workingFoods_.isOpen()) return Outcome::cancelled();
  db::Table& t = workingFoods_;
  const Outcome cleared = attempt([&] {
    Busy busy(busy_);
    t.checkBrowseMode();
    db::TableFreeze quiet(t);
    // The same two cases as isUserFoodCode. Both must stay in step, or foods treated as the user's
    // own would be left behind.
    t.applyFilter(db::Filter::equals(kCode, kUserFoodCode) || db::Filter::isEmpty(kCode));
    db::Batch batch(t);
    // Each deletion takes the row out of the filtered view, so deleting the first row until none
    // is left reaches them all without keeping an index.
    while (!t.isEmpty()) {
      t.first();
      t.deleteRecord();
    }
    batch.commit();
  });
  // Runs even after a failed clearing, because the filter on user foods would otherwise remain on
  // the view.
  if (Outcome shown = showFirstCategory(); !shown) return shown;
  if (!cleared) return cleared;
  markChanged();
  return {};
}

// ---- files -----------------------------------------------------------------------

Outcome FoodEditorModel::save() {
  if (currentLibraryFile_.isEmpty()) return saveAs();
  return saveTo(currentLibraryFile_);
}

Outcome FoodEditorModel::saveAs() {
  QString file =
      dm_.prompter().saveFile(QStringLiteral("保存食物成分数据"),
                              dm_.context().appFile(folders::kUserFile), kLibraryFilter, QString());
  if (file.isEmpty()) return Outcome::cancelled();
  // The extension is added before the existence test, so the question about replacing concerns the
  // file that will really be written.
  if (QFileInfo(file).suffix().isEmpty()) file += QStringLiteral(".") + kExtension;
  if (QFileInfo::exists(file) &&
      !dm_.prompter().confirm(QStringLiteral("文件已存在，要替换它吗？")))
    return Outcome::cancelled();
  return saveTo(file);
}

Outcome FoodEditorModel::saveTo(const QString& file) {
  if (!workingFoods_.isOpen()) return Outcome::error(QStringLiteral("丢失文件！"));
  Busy busy(busy_);
  // SaveUserFoods is given the table's file path, so a pending edit has to be settled first. If
  // that fails, the edit is cancelled and nothing is saved.
  if (Outcome browsing = attempt([&] { workingFoods_.checkBrowseMode(); }); !browsing) {
    workingFoods_.cancel();
    return browsing;
  }
  const Outcome saved = SaveUserFoods(dm_.context().appFolder(), dm_.context().backupFile1,
                                      workingFoods_.filePath(), file, &dm_.context().tableSession);
  if (!saved) return saved;
  // The new file becomes the current library only after it has been saved; a failed save keeps the
  // old one.
  currentLibraryFile_ = file;
  WriteUserFoodLibraryPath(dm_.context(), file);
  const Outcome listed = attempt([&] {
    // A second table on the same file lists all the names, since the working table may be
    // filtered.
    db::Table all(QString(), workingFoods_.session());
    all.bind(workingFoods_.databaseName(), workingFoods_.tableName());
    all.open();
    knownFoodNames_ = ListFoodNames(all);
  });
  if (!listed) return listed;
  libraryChanged_ = false;
  return {};
}

Result<LibraryImport> FoodEditorModel::openFile(LibraryMode mode) {
  const QString file = dm_.prompter().openFile(
      QStringLiteral("打开数据文件"), dm_.context().appFile(folders::kUserFile), kLibraryFilter);
  if (file.isEmpty()) return Outcome::cancelled();
  return openLibrary(file, mode);
}

Result<LibraryImport> FoodEditorModel::openLibrary(const QString& file, LibraryMode mode) {
  if (!QFileInfo(file).isFile()) return Outcome::error(QStringLiteral("文件不存在。"));
  Busy busy(busy_);
  // An unposted entry is discarded before the tables close for the import.
  cancelEdit();
  workingFoods_.close();
  dm_.foods.composition.close();
  dm_.dishLibrary.appendedTexts.close();
  std::optional<Result<LibraryImport>> r;
  if (Outcome ran = attempt([&] { r.emplace(OpenUserFoodLibrary(dm_, file, mode)); }); !ran)
    return ran;
  dm_.foods.composition.close();
  // The file becomes the current one only once its foods are in.
  if (*r && mode == LibraryMode::Open) currentLibraryFile_ = file;
  // The tables were closed above, so they are opened again even when the import failed. This also
  // refreshes the known names and goes back to the first category.
  const Outcome opened = openTables();
  if (*r) markChanged();
  if (!opened) return opened;
  return std::move(*r);
}

// ---- closing ---------------------------------------------------------------------

Outcome FoodEditorModel::confirmClose(const std::optional<FoodRecord>& pendingRecord) {
  if (!libraryChanged_) {
    cancelEdit();
    return {};
  }
  // Declining discards the pending entry and returns success, so the window may close.
  if (!dm_.prompter().confirm(QStringLiteral("食物数据有变动，要保存吗？"))) {
    cancelEdit();
    return {};
  }
  if (pendingRecord && workingFoods_.isOpen() && db::editing(workingFoods_)) {
    const Outcome posted = postFood(*pendingRecord);
    // Only a failure with a text stops the closing; a cancelled post without one goes on to save
    // what is already in the table.
    if (!posted && !posted.failure().text.isEmpty()) return posted;
  }
  return save();
}

void FoodEditorModel::release() {
  // Dropped on each call, before the early return, so no row move reaches the window afterwards.
  // The rest runs once.
  rowMoved_ = nullptr;
  if (released_) return;
  released_ = true;
  cancelEdit();
  workingFoods_.close();
  categoryTable_.close();
  AppContext& ctx = dm_.context();
  // On the way out a name list that cannot be read stays as it was.
  (void)attempted([&] {
    // Reads the food names again so that the lookups know the edited foods. It comes after the
    // model's own tables are closed.
    LoadFoodNames(dm_.foods,
                  ctx.foodTableFile.isEmpty() ? scrambled::FoodTableFile() : ctx.foodTableFile);
  });
  dm_.dishLibrary.appendedTexts.close();
  // Only the scratch tables go; the working table is the day side's.
  for (const QString& ext : {QStringLiteral(".dat"), QStringLiteral(".idx")}) {
    const QString scratch = dm_.context().appFile(folders::kTemp + kMemberTable + ext);
    // A scratch file that is still in use is left in place.
    if (QFileInfo(scratch).isFile() && !db::Table::fileInUse(scratch)) QFile::remove(scratch);
  }
  DeleteFolder(dm_.context().appFolder(), kAppendFolder);
}

}  // namespace zelk
