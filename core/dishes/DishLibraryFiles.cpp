#include "core/dishes/DishLibraryFiles.h"

#include "core/archive/Archive.h"
#include "core/archive/ArchiveSettingsKept.h"
#include "core/archive/MemberList.h"
#include "core/basedata/Folders.h"
#include "core/context/AppContext.h"
#include "core/context/FlagGuard.h"
#include "core/datamodule/DataModule.h"
#include "core/datamodule/DayTableOps.h"
#include "core/dishes/CategoryFile.h"
#include "core/dishes/DishSets.h"
#include "core/dishes/DishTables.h"
#include "core/routines/Attempt.h"
#include "core/routines/FileRoutines.h"
#include "core/settings/Settings.h"
#include "core/tables/DayFields.h"
#include "core/tables/Nutrients.h"
#include "core/tables/TableLayouts.h"
#include "platform/ini/IniFile.h"
#include "platform/os/WinPath.h"
#include "platform/table/Editing.h"
#include "platform/table/Table.h"
#include "platform/table/TableCopy.h"
#include "platform/table/TableFreeze.h"
#include "platform/table/TablePages.h"
#include "platform/text/Gbk.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QSet>
#include <QTemporaryDir>

#include <filesystem>
#include <map>
#include <optional>

namespace zelk {
namespace {

using dishes::TableKind;
using dishes::TableLayoutKind;
using folders::kTemp;
using folders::kUserFile;
using folders::kWorking;

const QString kC0024 = QStringLiteral("程序运行异常，重新运行软件或可恢复正常。Error: C0024");
const QString kSaveFailed = QStringLiteral("保存失败 Erroe: 1013");
const QString kDiskError = QStringLiteral("磁盘错误！");
const QString kBadFile = QStringLiteral(
    "打开的数据文件有错误，或打开的是一个旧版数据，\n这将会导致软件运行异常，解决方法请咨询客服。");
const QString kV25 = QStringLiteral(
    "此菜肴数据版本是v2.5系列的，已经不提供兼容了。\r建议先用v2.65版本的软件打开后再保存，方可用新版本打开此数据。");
const QString kCategoryFile = QStringLiteral("CyButton.lbs");
const QString kOldCategoryFile = QStringLiteral("CyLBID.lbs");

// The members of a library file, in the order they are written. The engine
// keeps a table in one file, so the index and blob companions of older
// engines are never there; they are still named so that a file that has
// them is written and read in the same order.
const QStringList& memberOrder() {
  static const QStringList names = {QStringLiteral("CYBaseM.dat"),
                                    QStringLiteral("CYBaseM.idx"),
                                    QStringLiteral("CYBaseS.dat"),
                                    QStringLiteral("CYBaseS.idx"),
                                    QStringLiteral("CYBaseT.dat"),
                                    QStringLiteral("CYBaseT.idx"),
                                    QStringLiteral("CYBaseT.BLB"),
                                    kOldCategoryFile,
                                    kCategoryFile};
  return names;
}

// Bounds for a library file from outside.
constexpr qint64 kMaxTableBytes = 128 * 1024 * 1024;
constexpr qint64 kMaxCategoryBytes = 64 * 1024;
constexpr qint64 kMaxRestoredBytes = 256 * 1024 * 1024;
constexpr qint64 kMaxListBytes = 64 * 1024;

bool isFile(const QString& path) { return QFileInfo(path).isFile(); }

// A path chosen by the user, native; a Windows drive is dropped.
QString nativeFile(const QString& path) {
  if (path.size() >= 2 && path[1] == QLatin1Char(':')) return winpath::toNative(path);
  return path;
}

bool onFloppy(const QString& path) {
  return path.startsWith(QLatin1String("A:")) || path.startsWith(QLatin1String("a:"));
}

bool ensureFolder(const AppContext& ctx, const QString& relative) {
  return QDir().mkpath(ctx.appFile(relative));
}

// Renames over the target, which is replaced in one step.
bool replaceFile(const QString& from, const QString& to) {
  std::error_code ec;
  std::filesystem::rename(from.toStdString(), to.toStdString(), ec);
  if (!ec) return true;
  return CopyFileByStream(from, to) && QFile::remove(from);
}

// The archive component with the library file's settings for one run; the
// shared component gets its own back afterwards.
class LibraryArchiveRun : public ArchiveSettingsKept {
 public:
  LibraryArchiveRun(Archive& a, qint64 maxSize) : ArchiveSettingsKept(a) {
    a.setBackupTitle(dishlib::kArchiveTitle);
    a.setBackupMode(bmAll);
    a.setCompressionLevel(clFastest);
    a.setRestoreMode(rmAll);
    a.setMaxSize(maxSize);
    a.setRestoreFullPath(false);
    a.setSaveFileID(true);
    a.setAtomicSave(true);
  }
};

// The members a library file's list names that are taken (by lower-case base
// name, with their sizes) and those skipped; nothing when the list holds any
// other member, a member twice, or sizes beyond the bounds.
std::optional<ListedMembers> listedMembers(const QStringList& lines, int headerCount) {
  if (lines.isEmpty()) return std::nullopt;
  static const QSet<QString> tables = {QStringLiteral("cybasem.dat"), QStringLiteral("cybases.dat"),
                                       QStringLiteral("cybaset.dat")};
  static const QSet<QString> categories = {QStringLiteral("cylbid.lbs"),
                                           QStringLiteral("cybutton.lbs")};
  static const QSet<QString> companions = {
      QStringLiteral("cybasem.idx"), QStringLiteral("cybases.idx"), QStringLiteral("cybaset.idx"),
      QStringLiteral("cybaset.blb")};
  return ReadListedMembers(
      lines, headerCount,
      [](const QString&, const QString& base) {
        if (companions.contains(base)) return MemberRule::skip();
        if (tables.contains(base)) return MemberRule::take(kMaxTableBytes);
        if (categories.contains(base)) return MemberRule::take(kMaxCategoryBytes);
        return MemberRule::refuse();
      },
      kMaxRestoredBytes);
}

db::FieldDefs freshLayout(TableKind kind) {
  switch (kind) {
    case TableKind::Master: return layouts::dishMasterFields();
    case TableKind::Ingredients: return layouts::dishIngredientFields();
    case TableKind::Texts: return layouts::dishTextFields();
  }
  return {};
}

// Every row of the table whose 关联 is `from` gets `to`, and `also` for its
// other fields.
template <typename F>
void relinkAll(db::Table& t, const QString& from, const QString& to, F&& also) {
  if (from == to) return;
  t.applyFilter(db::Filter::equals(dayfields::kLink, from));
  while (!t.isEmpty()) {
    const int before = t.recordCount();
    t.first();
    t.edit();
    t.setValue(dayfields::kLink, to);
    also(t);
    t.post();
    if (t.recordCount() >= before) break;
  }
  t.setFiltered(false);
}

// Dish names that do not fit are cut at a character boundary, with their
// ingredient and text rows relinked; each is named in the notices.
void fitDishNames(db::Table& master, db::Table& ingredients, db::Table& texts,
                  QStringList& notices) {
  struct Cut {
    QString oldLink, newLink, oldName, newName;
  };
  std::vector<Cut> cuts;
  {
    // Most libraries have no name to cut: the names alone are read first.
    const QString nameField = QStringLiteral("Name");
    db::FieldsToRead names(master, {nameField});
    const int column = master.fieldIndex(nameField);
    bool anyLong = false;
    for (int r = 0; r < master.recordCount() && !anyLong; ++r)
      anyLong = gbk::byteLength(master.valueAt(r, column).toString()) > dishlib::kMaxNameBytes;
    if (!anyLong) return;
  }
  for (master.first(); !master.eof(); master.next()) {
    const QString name = master.field(QStringLiteral("Name")).asString();
    if (gbk::byteLength(name) <= dishlib::kMaxNameBytes) continue;
    const QString fitted = FitDishName(name);
    const QString category = master.field(QStringLiteral("类别")).asString();
    cuts.push_back({master.field(dayfields::kLink).asString(), category + fitted, name, fitted});
    master.edit();
    master.setValue(QStringLiteral("Name"), fitted);
    master.setValue(dayfields::kLink, category + fitted);
    master.post();
  }
  ingredients.open();
  texts.open();
  for (const Cut& c : cuts) {
    relinkAll(ingredients, c.oldLink, c.newLink, [](db::Table&) {});
    relinkAll(texts, c.oldLink, c.newLink, [](db::Table&) {});
    notices << QStringLiteral("菜肴名称“%1”超过20个字节，已截为“%2”。").arg(c.oldName, c.newName);
  }
}

// A library of the old layout without its category list kept the captions
// in 类别: the dishes whose caption is on the list get
// its number (any of the sixteen), and their rows follow.
void renumberOldCategories(const QStringList& oldList, db::Table& master, db::Table* ingredients,
                           db::Table* texts) {
  for (master.first(); !master.eof(); master.next()) {
    const QString caption = master.field(QStringLiteral("类别")).asString();
    const int n = oldList.indexOf(caption);
    if (caption.isEmpty() || n < 0 || n > 15) continue;
    const QString name = master.field(QStringLiteral("Name")).asString();
    const QString number = QString::number(n);
    const QString oldLink = master.field(dayfields::kLink).asString();
    master.edit();
    master.setValue(QStringLiteral("类别"), number);
    master.setValue(dayfields::kLink, number + name);
    master.post();
    if (ingredients)
      relinkAll(*ingredients, oldLink, number + name,
                [&](db::Table& t) { t.setValue(QStringLiteral("类别"), number); });
    if (texts) relinkAll(*texts, oldLink, number + name, [](db::Table&) {});
  }
}

void cancelEdit(db::Table& t) {
  if (t.isOpen() && db::editing(t)) t.cancel();
}

void postEdit(db::Table& t) {
  if (t.isOpen()) t.checkBrowseMode();
}

// Every nutrient value and amount of a dish or ingredient table (current
// layout) passes the nutrient value check: a value for the row's amount.
// The fresh tables hold numbers or nothing in these fields, so one look for
// a number outside its range covers every row.
// The same ranges by the position `position` gives a field's name (-1 for
// none).
template <typename Position>
std::vector<db::FieldRange> valueRanges(Position&& position) {
  std::vector<db::FieldRange> ranges;
  for (int k = 0; k < nutrients::kCount; ++k)
    if (const int c = position(nutrients::dayField(k)); c >= 0)
      ranges.push_back({c, 0.0, nutrients::maxValue(k, nutrients::Basis::Amount)});
  for (const QString& f : {QStringLiteral("用量"), QStringLiteral("总量")})
    if (const int c = position(f); c >= 0) ranges.push_back({c, 0.0, nutrients::kMaxAmount});
  return ranges;
}

std::vector<db::FieldRange> dishValueRanges(const db::Table& t) {
  return valueRanges([&](const QString& name) { return t.fieldIndex(name); });
}

// The rows of a restored table of the program's own layout, field for
// field, counted, when its pages show it whole and every row one the copy
// takes as it is, with its values within the ranges the number scan looks
// at; nothing when they do not show it (the checked path then finds what is
// wrong, if anything).
std::optional<long long> rowsCheckedByPages(TableKind kind, const QString& file, db::PagesSeen* seen) {
  db::StoredRowRules rules;
  rules.target = freshLayout(kind);
  auto position = [&](const QString& name) {
    for (size_t i = 0; i < rules.target.size(); ++i)
      if (rules.target[i].name == name) return int(i);
    return -1;
  };
  if (kind != TableKind::Texts) rules.ranges = valueRanges(position);
  if (kind == TableKind::Master) {
    // A dish without a name is left out, and the search mark never taken.
    rules.keep = {position(QStringLiteral("Name"))};
    rules.empty.push_back(position(QStringLiteral("CxBJ")));
    // The longest name tells whether any needs cutting.
    rules.measured = position(QStringLiteral("Name"));
  }
  return db::pagesHoldRowsAsStored(file, rules, seen);
}

bool dishValuesFit(db::Table& t) {
  if (!t.isOpen()) return true;
  const std::optional<bool> outside = db::anyNumberOutside(t, dishValueRanges(t));
  return outside && !*outside;
}

// Captions of a category file that came from outside: text the file's GBK
// could not hold (invalid bytes read as replacement characters) makes the
// file a bad one.
bool captionsAreGbk(const std::array<QString, 16>& captions) {
  for (const QString& c : captions)
    if (!gbk::canEncode(c)) return false;
  return true;
}

bool linesAreGbk(const QStringList& lines) {
  for (const QString& l : lines)
    if (!gbk::canEncode(l)) return false;
  return true;
}

Outcome engineFailure(const QString& what, const Outcome& failed) {
  return Outcome::error(what + QLatin1Char('\n') + failed.failure().text);
}

}  // namespace

// ---- names ----------------------------------------------------------------------

Outcome CheckDishName(const QString& name) {
  if (!gbk::canEncode(name))
    return Outcome::information(QStringLiteral("菜肴名称中有不能保存的字符。"));
  if (gbk::byteLength(name) > dishlib::kMaxNameBytes)
    return Outcome::information(
        QStringLiteral("菜肴名称最多20个字节（10个汉字），“%1”太长了。").arg(name));
  return {};
}

QString FitDishName(const QString& name) { return gbk::truncate(name, dishlib::kMaxNameBytes); }

// ---- the working copy -------------------------------------------------------------

DishLibraryFiles::DishLibraryFiles(AppContext& ctx, DataModule& dm) : ctx_(ctx), dm_(dm) {}

QString DishLibraryFiles::RememberedLibraryFile() const {
  const QString remembered = ReadOptionString(ctx_, dishlib::kSection, dishlib::kFileKey);
  if (!remembered.isEmpty() && isFile(nativeFile(remembered))) return nativeFile(remembered);
  return ctx_.appFile(kUserFile) + dishlib::kDefaultFile;
}

QString DishLibraryFiles::categoryFolder() { return kWorking; }

Outcome DishLibraryFiles::start() {
  if (!isFile(ctx_.appFile(dishlib::kCYLib + kCategoryFile))) {
    ensureFolder(ctx_, dishlib::kCYLib);
    WriteDefaultCategoryFile(ctx_.appFolder(), dishlib::kCYLib);
  }
  state = DishLibraryState::Clean;
  saveAsPending = false;
  libraryFile = RememberedLibraryFile();
  return CopyDishLibraryToWorking();
}

Outcome DishLibraryFiles::CopyDishLibraryToWorking() {
  if (!ensureFolder(ctx_, kWorking)) return Outcome::error(kC0024);
  closeTables();
  QStringList missing;
  for (TableKind kind : {TableKind::Master, TableKind::Ingredients, TableKind::Texts}) {
    const QString name = dishes::TableFileName(kind);
    const QString stored = ctx_.appFile(dishlib::kCYLib + name);
    const QString working = ctx_.appFile(kWorking + name);
    if (isFile(stored)) {
      if (!CopyFileByStream(stored, working)) return Outcome::error(kC0024);
      continue;
    }
    // The window still opens on an empty table in place of a lost one.
    missing << name;
    db::Table t(QString(), &ctx_.tableSession);
    t.bind(kWorking, name);
    if (Outcome created = attempt([&] { t.createTable(freshLayout(kind)); }); !created)
      return engineFailure(kC0024, created);
  }
  for (const QString& name : {kCategoryFile, kOldCategoryFile}) {
    const QString stored = ctx_.appFile(dishlib::kCYLib + name);
    if (isFile(stored))
      CopyFileByStream(stored, ctx_.appFile(kWorking + name));
    else
      QFile::remove(ctx_.appFile(kWorking + name));
  }
  Outcome opened = OpenWorkingDishLibrary();
  if (!opened) return opened;
  if (!missing.isEmpty())
    return Outcome::warning(QStringLiteral("菜肴库文件丢失：") +
                            missing.join(QStringLiteral("、")) + QStringLiteral("，已换成空表。"));
  return {};
}

void DishLibraryFiles::closeTables() {
  for (db::Table* t : {&dm_.dishLibrary.ingredients, &dm_.dishLibrary.texts,
                       &dm_.dishLibrary.dishes, &dm_.dishLibrary.appendedDishes,
                       &dm_.dishLibrary.appendedIngredients, &dm_.dishLibrary.appendedTexts})
    t->close();
}

namespace {

// The dishes of category n (16: every dish): applied at once to an open
// table, kept for its open by a closed one.
void filterByCategory(db::Table& dishes, int n) {
  if (n >= 0 && n < 16)
    dishes.applyFilter(db::Filter::equals(QStringLiteral("类别"), QString::number(n)));
  else
    dishes.setFiltered(false);
}

// The ingredient and text rows of the current dish. A dish without link key
// shows no rows (not the rows of every other nameless dish).
// A table just opened reads the link alone, not every field of the rows
// around it (which the grid reads when it shows them).
db::Filter rowsOfCurrentDish(db::Table& dishes, bool justOpened = false) {
  QString link;
  if (!dishes.isEmpty()) {
    std::optional<db::FieldsToRead> linkOnly;
    if (justOpened) linkOnly.emplace(dishes, QStringList{dayfields::kLink});
    link = dishes.field(dayfields::kLink).asString();
  }
  return link.isEmpty() ? db::Filter::nothing() : db::Filter::equals(dayfields::kLink, link);
}

}  // namespace

Outcome DishLibraryFiles::OpenWorkingDishLibrary(const QString& prefix) {
  FlagGuard rewriting(dm_.flags.dishRewrite);
  closeTables();
  const QString base = prefix + QStringLiteral("CYBase");
  Outcome opened = attempt([&] {
    dm_.dishLibrary.ingredients.bind(kWorking, base + QStringLiteral("S.dat"));
    dm_.dishLibrary.texts.bind(kWorking, base + QStringLiteral("T.dat"));
    dm_.dishLibrary.dishes.bind(kWorking, base + QStringLiteral("M.dat"));
    if (!dm_.dishLibrary.texts.exists())
      dm_.dishLibrary.texts.createTable(layouts::dishTextFields());
    // Each table opens under the filter it is shown with, so each view is
    // built once: the dishes of the category, then the rows of the first.
    filterByCategory(dm_.dishLibrary.dishes, dishCategory);
    dm_.dishLibrary.dishes.open();
    const db::Filter details = rowsOfCurrentDish(dm_.dishLibrary.dishes, true);
    for (db::Table* t : {&dm_.dishLibrary.ingredients, &dm_.dishLibrary.texts}) {
      t->applyFilter(details);
      t->open();
    }
  });
  if (!opened) {
    closeTables();
    return engineFailure(QStringLiteral("菜肴库打开失败"), opened);
  }
  return {};
}

void DishLibraryFiles::FilterDishCategory(int n) {
  if (dm_.dishLibrary.dishes.isOpen()) filterByCategory(dm_.dishLibrary.dishes, n);
}

void DishLibraryFiles::filterDetails() {
  if (!dm_.dishLibrary.dishes.isOpen()) return;
  const db::Filter f = rowsOfCurrentDish(dm_.dishLibrary.dishes);
  if (dm_.dishLibrary.ingredients.isOpen()) dm_.dishLibrary.ingredients.applyFilter(f);
  if (dm_.dishLibrary.texts.isOpen()) dm_.dishLibrary.texts.applyFilter(f);
}

// ---- saving -------------------------------------------------------------------------

Outcome DishLibraryFiles::rebuildStoredMaster() {
  const QString storedMaster = ctx_.appFile(dishlib::kCYLib + QStringLiteral("CYBaseM.dat"));
  if (!isFile(storedMaster)) return {};
  const QString indexFile = ctx_.appFile(folders::kSdbFile + QStringLiteral("UserCYName.dat"));
  const QString newMaster = ctx_.appFile(dishlib::kCYLib + QStringLiteral("CYBaseM.rebuild"));
  const QString newIndex = ctx_.appFile(folders::kSdbFile + QStringLiteral("UserCYName.rebuild"));
  Outcome rebuilt = attempt([&] {
    db::FieldDefs indexLayout = layouts::userDishNameFields();
    if (isFile(indexFile)) {
      db::Table old(QString(), &ctx_.tableSession);
      old.bind(folders::kSdbFile, QStringLiteral("UserCYName.dat"));
      // A damaged index is simply rebuilt in the program's layout.
      attempted([&] {
        old.open();
        if (old.hasField(QStringLiteral("Name")) && old.hasField(QStringLiteral("类别")) &&
            old.hasField(QStringLiteral("总量")))
          indexLayout = old.fieldDefs();
      });
    }
    {
      db::Table source(QString(), &ctx_.tableSession);
      db::Table master(QString(), &ctx_.tableSession);
      db::Table index(QString(), &ctx_.tableSession);
      source.bind(kWorking, QStringLiteral("CYBaseM.dat"));
      source.open();
      master.bind(dishlib::kCYLib, QStringLiteral("CYBaseM.rebuild"));
      master.createTable(layouts::dishMasterFields());
      master.open();
      ensureFolder(ctx_, folders::kSdbFile);
      index.bind(folders::kSdbFile, QStringLiteral("UserCYName.rebuild"));
      index.createTable(indexLayout);
      index.open();
      db::Batch masterBatch(master);
      db::Batch indexBatch(index);
      const int nameCol = source.fieldIndex(QStringLiteral("Name"));
      const int linkCol = source.fieldIndex(dayfields::kLink);
      std::vector<std::pair<int, int>> columns;
      for (int i = 0; i < master.fieldCount(); ++i) {
        const int from = source.fieldIndex(master.field(i).name());
        if (from >= 0) columns.emplace_back(from, i);
      }
      for (source.first(); !source.eof(); source.next()) {
        if (source.field(nameCol).isNull() || source.field(linkCol).isNull()) continue;
        master.append();
        for (const auto& [from, to] : columns)
          master.field(to).setValue(source.field(from).value());
        master.post();
        index.append();
        for (const char* name : {"Name", "类别", "总量"})
          index.setValue(QString::fromUtf8(name), source.value(QString::fromUtf8(name)));
        index.post();
      }
      masterBatch.commit();
      indexBatch.commit();
    }
  });
  if (!rebuilt) {
    QFile::remove(newMaster);
    QFile::remove(newIndex);
    return engineFailure(kSaveFailed, rebuilt);
  }
  // Nobody may read the old files while they are replaced.
  const bool indexWasOpen = dm_.foods.userDishNames.isOpen();
  dm_.foods.userDishNames.close();
  if (db::Table::fileInUse(storedMaster) ||
      (isFile(indexFile) && db::Table::fileInUse(indexFile))) {
    QFile::remove(newMaster);
    QFile::remove(newIndex);
    return Outcome::error(kSaveFailed + QStringLiteral("\n菜肴库正在使用。"));
  }
  const bool replaced = replaceFile(newMaster, storedMaster) && replaceFile(newIndex, indexFile);
  QFile::remove(newMaster);
  QFile::remove(newIndex);
  if (indexWasOpen) OpenDishNameIndex(dm_.foods);
  if (!replaced) return Outcome::error(kSaveFailed);
  return {};
}

Outcome DishLibraryFiles::copyTablesToStored() {
  bool ok = true;
  for (const QString& name :
       {dishes::TableFileName(TableKind::Ingredients), dishes::TableFileName(TableKind::Texts),
        kOldCategoryFile, kCategoryFile}) {
    const QString working = ctx_.appFile(kWorking + name);
    if (!isFile(working)) continue;
    const QString stored = ctx_.appFile(dishlib::kCYLib + name);
    if (db::Table::fileInUse(stored) || !CopyFileByStream(working, stored)) ok = false;
  }
  return ok ? Outcome() : Outcome::error(kSaveFailed);
}

Outcome DishLibraryFiles::ArchiveDishLibrary(const QString& path) {
  QStringList specs;
  for (const QString& name : memberOrder()) {
    const QString file = ctx_.appFile(kWorking + name);
    if (isFile(file)) specs << file;
  }
  const QString target = nativeFile(path);
  if (!QFileInfo(target).absoluteDir().exists()) QDir().mkpath(QFileInfo(target).absolutePath());
  try {
    LibraryArchiveRun run(ctx_.backupFile1, onFloppy(path) ? dishlib::kFloppyVolumeBytes : 0);
    if (run->pack(specs, target) && run->ErrorCode() == beNone) return {};
  } catch (const std::exception&) {
    return Outcome::error(kDiskError + QLatin1Char('\n') + kSaveFailed);
  }
  return Outcome::error(kSaveFailed);
}

Outcome DishLibraryFiles::SaveDishLibrary(const QString& path) {
  FlagGuard loading(dm_.flags.libraryLoading);
  db::Table& m = dm_.dishLibrary.dishes;
  int recNo = 0;
  Outcome result;
  {
    FlagGuard rewriting(dm_.flags.dishRewrite);
    Outcome posted = attempt([&] {
      postEdit(dm_.dishLibrary.texts);
      postEdit(dm_.dishLibrary.ingredients);
      postEdit(m);
    });
    if (!posted) return engineFailure(kSaveFailed, posted);
    recNo = m.isOpen() ? m.recNo() : 0;
    closeTables();
    result = rebuildStoredMaster();
    Outcome copied = copyTablesToStored();
    if (result && !copied) result = copied;
    Outcome archived = ArchiveDishLibrary(path);
    if (result && !archived) result = archived;
  }
  Outcome reopened = OpenWorkingDishLibrary();
  if (result && !reopened) result = reopened;
  if (m.isOpen() && recNo > 0) {
    Outcome returned = attempt([&] {
      FlagGuard rewriting(dm_.flags.dishRewrite);
      m.setRecNo(recNo);
      filterDetails();
    });
    if (!returned) return returned;
  }
  WriteOptionString(ctx_, dishlib::kSection, dishlib::kFileKey, path);
  return result;
}

// ---- opening ------------------------------------------------------------------------

Result<DishOpenReport> DishLibraryFiles::OpenDishLibraryFile(const QString& path,
                                                             DishOpenMode mode) {
  const QString file = nativeFile(path);
  const QFileInfo info(file);
  if (!info.exists()) return Outcome::warning(QStringLiteral("此文件不存在"));
  if (!info.isFile() || !info.isReadable()) return Outcome::error(kBadFile);
  if (!ensureFolder(ctx_, kTemp)) return Outcome::error(kC0024);
  // A staging folder of its own: nothing of an earlier open mixes in.
  QTemporaryDir stage(ctx_.appFile(kTemp) + QStringLiteral("CysXXXXXX"));
  if (!stage.isValid()) return Outcome::error(kC0024);
  staging_ = stage.path();
  const QString restored = QDir(stage.path()).filePath(QStringLiteral("in"));
  const QString fresh = QDir(stage.path()).filePath(QStringLiteral("out"));
  QDir().mkpath(restored);
  QDir().mkpath(fresh);

  // ---- restore only what a library holds
  {
    LibraryArchiveRun run(ctx_.backupFile1, 0);
    QStringList lines;
    QString title;
    if (!run->ReadArchiveInfo(file, &lines, title)) return Outcome::error(kBadFile);
    const std::optional<ListedMembers> listed = listedMembers(lines, run->FileCount());
    if (!listed || !listed->taken.contains(QStringLiteral("cybasem.dat")))
      return Outcome::error(kBadFile);
    run->setReadLimits({kMaxTableBytes, kMaxRestoredBytes, kMaxListBytes});
    RestoreListedOnly(*run.operator->(), *listed, kMaxRestoredBytes, kMaxListBytes);
    if (!run->unpack(file, restored) || run->ErrorCode() != beNone ||
        !RestoredAsListed(restored, listed->taken))
      return Outcome::error(kBadFile);
  }

  // ---- check every table and copy it into a fresh one
  DishOpenReport report;
  bool oldLayout = false;
  // The same folders as the category routines name them: below the
  // application folder.
  const QString stageRel = kTemp + QFileInfo(stage.path()).fileName() + QLatin1Char('\\');
  const QString restoredRel = stageRel + QStringLiteral("in\\");
  const QString freshRel = stageRel + QStringLiteral("out\\");
  const auto oldList = ReadOldCategoryList(QDir(restored).filePath(QStringLiteral("cylbid.lbs")));
  const auto captions =
      ReadCategoryCaptions(QDir(restored).filePath(QStringLiteral("cybutton.lbs")));
  if ((captions && !captionsAreGbk(*captions)) || (oldList && !linesAreGbk(*oldList)))
    return Outcome::error(kBadFile);
  Outcome checked = attempt(kBadFile, [&]() -> Outcome {
    // Every restored table is checked before any row is read.
    db::Table in[3] = {db::Table(QString(), &ctx_.tableSession), db::Table(QString(), &ctx_.tableSession),
                       db::Table(QString(), &ctx_.tableSession)};
    TableLayoutKind layout[3] = {TableLayoutKind::Current, TableLayoutKind::Current,
                                 TableLayoutKind::Current};
    const TableKind kinds[3] = {TableKind::Master, TableKind::Ingredients, TableKind::Texts};
    // Whether the values of a table in the current layout pass the value
    // check: found by the same pass that looks at the number fields, and
    // true of the fresh table wherever that took every row as it was.
    bool restoredFit[3] = {true, true, true};
    // The rows of a table whose pages showed it whole and every row as the
    // copy takes it: that look stands for the integrity check and the number
    // scan, and the rows go over record by record.
    std::optional<long long> pageChecked[3];
    // Of those, the files that hold just what their fresh table would hold
    // once it took the rows: they become the fresh tables themselves.
    db::PagesSeen seen[3];
    QString sources[3];
    for (int i = 0; i < 3; ++i) {
      const QString source =
          winpath::findCaseInsensitive(QDir(restored).filePath(dishes::TableFileName(kinds[i])));
      sources[i] = source;
      if (!isFile(source)) continue;
      in[i].bind(restoredRel, QFileInfo(source).fileName());
      pageChecked[i] = rowsCheckedByPages(kinds[i], source, &seen[i]);
      if (pageChecked[i]) continue;
      if (!db::Table::verifyFile(source)) return Outcome::error(kBadFile);
      in[i].open();
      layout[i] = dishes::ClassifyDishTable(kinds[i], in[i].fieldDefs());
      if (layout[i] == TableLayoutKind::V25) return Outcome::information(kV25);
      if (layout[i] == TableLayoutKind::Unknown) return Outcome::error(kBadFile);
      const bool ranged = layout[i] == TableLayoutKind::Current && kinds[i] != TableKind::Texts;
      const db::NumberScan numbers =
          db::scanNumbers(in[i], ranged ? dishValueRanges(in[i]) : std::vector<db::FieldRange>());
      if (!numbers.numbersHeld) return Outcome::error(kBadFile);
      restoredFit[i] = numbers.withinRanges;
      if (layout[i] != TableLayoutKind::Current) oldLayout = true;
    }
    // An old library without its list kept captions in 类别; they become
    // numbers on the restored rows, before the copy cuts 类别 to its width.
    if (oldLayout && !captions && !oldList) {
      for (int i = 0; i < 3; ++i) {
        if (!pageChecked[i]) continue;
        pageChecked[i].reset();
        in[i].open();
      }
      QStringList defaults;
      DefaultCategoryNames(defaults);
      renumberOldCategories(defaults, in[0], in[1].isOpen() ? &in[1] : nullptr,
                            in[2].isOpen() ? &in[2] : nullptr);
    }
    db::Table master(QString(), &ctx_.tableSession);
    db::Table ingredients(QString(), &ctx_.tableSession);
    db::Table texts(QString(), &ctx_.tableSession);
    bool fits = true;
    for (int i = 0; i < 3; ++i) {
      db::Table& out = i == 0 ? master : i == 1 ? ingredients : texts;
      out.bind(freshRel, dishes::TableFileName(kinds[i]));
      // A member that holds just what its fresh table would hold once it
      // took the rows is moved into place as that table.
      if (pageChecked[i] && seen[i].asAppended &&
          QFile::rename(sources[i], QDir(fresh).filePath(dishes::TableFileName(kinds[i])))) {
        in[i].close();
        if (kinds[i] != TableKind::Texts) fits = fits && restoredFit[i];
        continue;
      }
      out.createTable(freshLayout(kinds[i]));
      // A table whose pages were read is filled while closed: the rows of
      // its view are read once, if it is opened at all.
      if (!pageChecked[i]) out.open();
      bool asStored = false;
      if (pageChecked[i] && !db::appendRowsOfCheckedFile(sources[i], out, *pageChecked[i])) {
        out.open();
        // Not what the pages said: the table takes the checked path after all.
        if (!db::Table::verifyFile(sources[i])) return Outcome::error(kBadFile);
        in[i].open();
        pageChecked[i].reset();
        const db::NumberScan numbers = db::scanNumbers(
            in[i], kinds[i] != TableKind::Texts ? dishValueRanges(in[i]) : std::vector<db::FieldRange>());
        if (!numbers.numbersHeld) return Outcome::error(kBadFile);
        restoredFit[i] = numbers.withinRanges;
      }
      if (pageChecked[i])
        asStored = true;
      else if (in[i].isOpen())
        asStored = dishes::CopyDishRows(kinds[i], layout[i], in[i], out) &&
                   layout[i] == TableLayoutKind::Current;
      in[i].close();
      if (kinds[i] != TableKind::Texts) fits = fits && (asStored ? restoredFit[i] : dishValuesFit(out));
    }
    if (!fits) return Outcome::error(kBadFile);
    // Names whose pages were read and no longer than a name may be as
    // stored (UTF-8 takes at least the bytes GBK does) need no cut.
    const bool namesFit = pageChecked[0] && seen[0].longestMeasured >= 0 &&
                          seen[0].longestMeasured <= dishlib::kMaxNameBytes;
    if (!namesFit) {
      master.open();
      fitDishNames(master, ingredients, texts, report.notices);
    }

    // ---- categories: the captions are written anew, never the file as it came
    if (captions) {
      // The sixteen captions written into the new file in one go.
      if (!WriteStagedCategoryFile(ctx_.appFolder(), freshRel, *captions)) return Outcome::error(kC0024);
    } else if (oldList) {
      if (!ConvertCategoryList(*oldList, ctx_.appFolder(), freshRel)) return Outcome::error(kC0024);
    } else if (!WriteDefaultCategoryFile(ctx_.appFolder(), freshRel)) {
      return Outcome::error(kC0024);
    }
    if (oldList && !gbk::writeLines(QDir(fresh).filePath(kOldCategoryFile), *oldList))
      return Outcome::error(kC0024);
    return {};
  });
  if (!checked) return checked;
  report.converted = oldLayout;

  // ---- replace the working copy (or the appended library) in one go
  const bool append = mode == DishOpenMode::Append;
  const QString prefix = append ? QStringLiteral("Temp") : QString();
  if (!ensureFolder(ctx_, kWorking)) return Outcome::error(kC0024);
  {
    FlagGuard loading(dm_.flags.libraryLoading);
    closeTables();
    std::vector<std::pair<QString, QString>> moves;
    for (TableKind kind : {TableKind::Master, TableKind::Ingredients, TableKind::Texts})
      moves.emplace_back(QDir(fresh).filePath(dishes::TableFileName(kind)),
                         ctx_.appFile(kWorking + prefix + dishes::TableFileName(kind)));
    moves.emplace_back(QDir(fresh).filePath(kCategoryFile),
                       ctx_.appFile(kWorking + prefix + kCategoryFile));
    if (!append) {
      const QString oldTarget = ctx_.appFile(kWorking + kOldCategoryFile);
      const QString oldFresh = QDir(fresh).filePath(kOldCategoryFile);
      if (isFile(oldFresh))
        moves.emplace_back(oldFresh, oldTarget);
      else
        QFile::remove(oldTarget);
    }
    for (const auto& [from, to] : moves) {
      if (db::Table::fileInUse(to) || !replaceFile(from, to)) {
        (void)OpenWorkingDishLibrary();  // the failure below is the one to report
        return Outcome::error(kC0024);
      }
    }
  }
  if (!append) {
    dishCategory = 0;
    Outcome opened = OpenWorkingDishLibrary();
    if (!opened) return opened;
    libraryFile = file;
    saveAsPending = false;
    state = DishLibraryState::Changed;
    // A refresh of the earlier library does not resume in this one.
    dm_.dishLibrary.recalcResumeRecNo = 1;
  } else {
    const int shown = dishCategory;
    dishCategory = 0;
    Outcome opened = OpenWorkingDishLibrary(prefix);
    dishCategory = shown;
    if (!opened) return opened;
  }
  return report;
}

// ---- new --------------------------------------------------------------------------------

Outcome DishLibraryFiles::NewDishLibrary() {
  FlagGuard loading(dm_.flags.libraryLoading);
  closeTables();
  Outcome cleared = attempt([&] {
    for (TableKind kind : {TableKind::Master, TableKind::Ingredients, TableKind::Texts}) {
      db::Table t(QString(), &ctx_.tableSession);
      t.bind(kWorking, dishes::TableFileName(kind));
      if (t.exists())
        t.emptyTable();
      else
        t.createTable(freshLayout(kind));
    }
  });
  if (!cleared) {
    (void)OpenWorkingDishLibrary();  // the failure below is the one to report
    return engineFailure(QStringLiteral("菜肴库清除失败"), cleared);
  }
  QFile::remove(ctx_.appFile(kWorking + kOldCategoryFile));
  if (!WriteDefaultCategoryFile(ctx_.appFolder(), kWorking)) return Outcome::error(kC0024);
  saveAsPending = true;
  dishCategory = 0;
  dm_.dishLibrary.recalcResumeRecNo = 1;
  libraryFile = ctx_.appFile(kUserFile) + dishlib::kNewFile;
  state = DishLibraryState::Changed;
  return OpenWorkingDishLibrary();
}

// ---- commands ---------------------------------------------------------------------------

QString DishLibraryFiles::saveDialog() {
  ensureFolder(ctx_, kUserFile);
  QString chosen = dm_.prompter().saveFile(QStringLiteral("保存菜肴文件"), ctx_.appFile(kUserFile),
                                           dishlib::kFileFilter, QFileInfo(libraryFile).fileName());
  if (!chosen.isEmpty() && QFileInfo(chosen).suffix().isEmpty()) chosen += QStringLiteral(".Cys");
  return chosen;
}

Outcome DishLibraryFiles::saveAsCommand() {
  const QString chosen = saveDialog();
  if (chosen.isEmpty()) {
    cancelEdit(dm_.dishLibrary.dishes);
    cancelEdit(dm_.dishLibrary.ingredients);
    cancelEdit(dm_.dishLibrary.texts);
    return Outcome::cancelled();
  }
  if (!ensureFolder(ctx_, kTemp)) return Outcome::error(kC0024);
  libraryFile = chosen;
  return SaveDishLibrary(chosen);
}

Outcome DishLibraryFiles::saveCommand() {
  Outcome saved = saveAsPending ? saveAsCommand() : SaveDishLibrary(libraryFile);
  if (saved) {
    state = DishLibraryState::Clean;
    saveAsPending = false;
  }
  return saved;
}

Outcome DishLibraryFiles::askToSave(const QString& text) {
  if (state == DishLibraryState::Clean) return {};
  const int answer = dm_.prompter().question(
      QString(), {QString(), text},
      {QStringLiteral("保存"), QStringLiteral("不保存"), QStringLiteral("取消")}, 0);
  if (answer == 0) return saveCommand();
  if (answer == 1) {
    cancelEdit(dm_.dishLibrary.dishes);
    cancelEdit(dm_.dishLibrary.ingredients);
    cancelEdit(dm_.dishLibrary.texts);
    return {};
  }
  return Outcome::cancelled();
}

Result<DishOpenReport> DishLibraryFiles::openCommand(DishOpenMode mode) {
  if (mode == DishOpenMode::Open) {
    Outcome asked = askToSave(QStringLiteral("  记录有更改，要先保存吗？"));
    if (!asked) return asked;
  }
  const QString remembered = nativeFile(ReadOptionString(ctx_, dishlib::kSection, dishlib::kFileKey));
  const QString rememberedFolder =
      remembered.isEmpty() ? QString() : QFileInfo(remembered).absolutePath();
  const QString folder = !rememberedFolder.isEmpty() && QFileInfo(rememberedFolder).isDir()
                             ? rememberedFolder
                             : ctx_.appFile(kUserFile);
  const QString title =
      (mode == DishOpenMode::Open ? QStringLiteral("打开") : QStringLiteral("追加打开")) +
      QStringLiteral("菜肴库文件");
  const QString chosen = dm_.prompter().openFile(title, folder, dishlib::kFileFilter);
  if (chosen.isEmpty()) return Outcome::cancelled();
  return OpenDishLibraryFile(chosen, mode);
}

Outcome DishLibraryFiles::newCommand() {
  Outcome asked = askToSave(QStringLiteral("  记录有更改，要先保存吗？"));
  if (!asked) return asked;
  const Result<bool> cleared = ConfirmClearLibrary(
      *this, dm_.dishLibrary, QStringLiteral("在新建菜肴库前，先要删除现有的全部食物"));
  if (!cleared) return cleared.outcome();
  if (!cleared.value()) return Outcome::cancelled();
  return NewDishLibrary();
}

Outcome DishLibraryFiles::closeCommand() {
  switch (state) {
    case DishLibraryState::Clean: return {};
    case DishLibraryState::NameAccepted: break;
    case DishLibraryState::Changed: {
      const int answer = dm_.prompter().question(
          QString(), {QString(), QStringLiteral("  记录有更改，要保存后退出吗？")},
          {QStringLiteral("保存"), QStringLiteral("不保存"), QStringLiteral("取消")}, 0);
      if (answer == 1) {
        cancelEdit(dm_.dishLibrary.dishes);
        cancelEdit(dm_.dishLibrary.ingredients);
        cancelEdit(dm_.dishLibrary.texts);
        state = DishLibraryState::Clean;
        return {};
      }
      if (answer != 0) return Outcome::cancelled();
      break;
    }
  }
  Outcome saved = SaveDishLibrary(libraryFile);
  if (saved) state = DishLibraryState::Clean;
  return saved;
}

}  // namespace zelk
