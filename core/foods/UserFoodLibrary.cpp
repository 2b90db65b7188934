#include "core/foods/UserFoodLibrary.h"

#include "core/archive/Archive.h"
#include "core/archive/ArchiveSettingsKept.h"
#include "core/archive/MemberList.h"
#include "core/basedata/Folders.h"
#include "core/ciphers/ScrambledNames.h"
#include "core/context/AppContext.h"
#include "core/datamodule/DataModule.h"
#include "core/datamodule/DayTableOps.h"
#include "core/datamodule/QuestionDialog.h"
#include "core/foods/FoodLibraryNames.h"
#include "core/routines/Attempt.h"
#include "core/routines/FileRoutines.h"
#include "core/settings/Settings.h"
#include "core/tables/Nutrients.h"
#include "core/tables/TableLayouts.h"
#include "core/foods/WorkingFoodTable.h"
#include "core/routines/TestPoints.h"
#include "platform/os/WinPath.h"
#include "platform/table/Table.h"
#include "platform/table/TableCopy.h"
#include "platform/table/TableFreeze.h"

#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QTemporaryDir>

#include <algorithm>
#include <array>
#include <memory>
#include <optional>
#include <vector>

namespace zelk {

using namespace foodlib;

namespace {

const QString kDataError = QStringLiteral("数据错误，打开文件失败. ");
const QString kIncompatible = QStringLiteral("此版本数据不兼容，请与客服联系解决。");
const QString kDiskError = QStringLiteral("磁盘错误！");

// A user library holds some hundred foods of a few hundred bytes each; a
// file beyond these bounds is refused before it is inflated.
constexpr qint64 kMaxMemberBytes = 32 * 1024 * 1024;
constexpr qint64 kMaxRestoredBytes = 64 * 1024 * 1024;
constexpr qint64 kMaxListBytes = 64 * 1024;
constexpr qint64 kFloppyVolumeBytes = 1430000;

bool expectedMember(const QString& base) {
  static const QSet<QString> names{kMemberTable.toLower() + QStringLiteral(".dat"),
                                   kMemberTable.toLower() + QStringLiteral(".idx"),
                                   kOldMemberTable + QStringLiteral(".dat"),
                                   kOldMemberTable + QStringLiteral(".idx")};
  return names.contains(base);
}

// The members the file's list names, by lower-case base name, with their
// sizes; nothing when the list holds anything else, a name twice, a name
// that climbs, a size beyond the bounds, or a count other than the header's.
std::optional<ListedMembers> listedMembers(const QStringList& lines, int headerCount) {
  if (lines.isEmpty()) return std::nullopt;
  return ReadListedMembers(
      lines, headerCount,
      [](const QString& stored, const QString& base) {
        return expectedMember(base) && !stored.contains(QLatin1String(".."))
                   ? MemberRule::take(kMaxMemberBytes)
                   : MemberRule::refuse();
      },
      kMaxRestoredBytes);
}

// Restores the library file into the (fresh, empty) folder. Gives the base
// name of the member table to read ("tempfoodb.dat" or "userfdb.dat").
Result<QString> restoreLibrary(Archive& archive, const QString& file, const QString& folder) {
  const QFileInfo info(file);
  if (!info.isFile() || !info.isReadable()) return Outcome::error(QStringLiteral("文件不存在。"));
  const ArchiveSettingsKept keep(archive);
  archive.setRestoreFullPath(false);
  archive.setReadLimits({kMaxMemberBytes, kMaxRestoredBytes, kMaxListBytes});
  QStringList lines;
  QString title;
  if (!archive.ReadArchiveInfo(file, &lines, title)) return Outcome::error(kDataError);
  const std::optional<ListedMembers> listed = listedMembers(lines, archive.FileCount());
  if (!listed) return Outcome::error(kDataError);
  RestoreListedOnly(archive, *listed, kMaxRestoredBytes, kMaxListBytes);
  if (!archive.unpack(file, folder) || archive.ErrorCode() != beNone ||
      !RestoredAsListed(folder, listed->taken))
    return Outcome::error(kDataError);
  // The member of this version first: a file that somehow holds both is
  // read as this version wrote it.
  const QString current = kMemberTable.toLower() + QStringLiteral(".dat");
  if (listed->taken.contains(current)) return current;
  const QString old = kOldMemberTable + QStringLiteral(".dat");
  if (listed->taken.contains(old)) return old;
  return Outcome::error(kDataError);
}

// How the values of a member table are laid out.
enum class ValueLayout { Current, OldWithTaste, OldPlain, Incompatible };

bool numeric(const db::FieldDef& f) {
  return f.type == db::FieldType::Float || f.type == db::FieldType::Integer;
}

bool isText(const db::FieldDef& f) { return f.type == db::FieldType::String; }

// Source field of the older layouts for each current field they fill by
// name: the old numbering written into the current fields.
struct Remap {
  const char* source;
  const char* target;
};
constexpr Remap kOldFieldRemap[] = {
    {"Y37", "Y40"}, {"Y38", "Y41"}, {"Y39", "Y42"}, {"Y40", "Y43"}, {"Y41", "Y46"},
    {"Y42", "Y47"}, {"Y43", "Y44"}, {"Y44", "Y38"}, {"Y45", "Y48"}, {"Y46", "Y49"},
    {"Y47", "Y50"}, {"Y48", "Y51"}, {"Y49", "Y52"}, {"Y50", "Y54"}, {"Y51", "Y56"},
    {"Y52", "Y57"}, {"Y53", "Y58"}, {"Y54", "Y61"}, {"Y55", "Y55"},
};
// The layout with 性味 keeps these values under their own names.
constexpr Remap kTasteLayoutNamed[] = {
    {"Y56", "Y37"},    {"维生素K", "Y39"},  {"泛酸", "Y45"},
    {"生物素", "Y65"}, {"食物胆碱", "Y64"}, {"大豆异黄酮", "Y66"},
};

// The checked shape of a member table: which layout its values follow, and
// whether every field the import reads is there with a fitting type.
std::optional<ValueLayout> checkLayout(const db::Table& t) {
  const db::FieldDefs defs = t.fieldDefs();
  auto def = [&](const QString& name) -> const db::FieldDef* {
    for (const db::FieldDef& d : defs)
      if (d.name.compare(name, Qt::CaseInsensitive) == 0) return &d;
    return nullptr;
  };
  for (const QString& name :
       {kCode, kName, kEdible, kMainCategory, kSubCategory, kPagodaCategory}) {
    const db::FieldDef* d = def(name);
    if (!d || !isText(*d)) return std::nullopt;
  }
  auto numericFields = [&](const auto& names) {
    for (const auto& n : names) {
      const db::FieldDef* d = def(QString::fromUtf8(n.source));
      if (!d || !numeric(*d)) return false;
    }
    return true;
  };
  if (!def(QStringLiteral("y01"))) {
    for (int k = 0; k < nutrients::kCount; ++k) {
      const db::FieldDef* d = def(nutrients::foodField(k));
      if (!d || !numeric(*d)) return std::nullopt;
    }
    return ValueLayout::Current;
  }
  const bool taste = def(QStringLiteral("性味")) != nullptr;
  if (!taste && def(QStringLiteral("Y56"))) return ValueLayout::Incompatible;
  // The first eight values by position (1-based fields 27..34 or 26..33).
  const int first = taste ? 26 : 25;
  if (int(defs.size()) < first + 8) return std::nullopt;
  for (int i = first; i < first + 8; ++i)
    if (!numeric(defs[size_t(i)])) return std::nullopt;
  if (!numericFields(kOldFieldRemap)) return std::nullopt;
  if (taste && !numericFields(kTasteLayoutNamed)) return std::nullopt;
  return taste ? ValueLayout::OldWithTaste : ValueLayout::OldPlain;
}

// The source columns an import reads nutrient values from, each with the
// position it fills.
std::vector<std::pair<int, int>> valueColumns(const db::Table& source, ValueLayout layout) {
  std::vector<std::pair<int, int>> out;
  // "Y29".."Y66" of the current fields are positions 0..37.
  auto positionOf = [](const char* foodField) { return QString::fromUtf8(foodField + 1).toInt() - 29; };
  auto byName = [&](const QString& name, int k) {
    if (const int c = source.fieldIndex(name); c >= 0) out.emplace_back(c, k);
  };
  if (layout == ValueLayout::Current) {
    for (int k = 0; k < nutrients::kCount; ++k) byName(nutrients::foodField(k), k);
    return out;
  }
  const int first = layout == ValueLayout::OldWithTaste ? 26 : 25;
  for (int i = 0; i < 8; ++i) out.emplace_back(first + i, i);
  for (const Remap& r : kOldFieldRemap) byName(QString::fromUtf8(r.source), positionOf(r.target));
  if (layout == ValueLayout::OldWithTaste)
    for (const Remap& r : kTasteLayoutNamed) byName(QString::fromUtf8(r.source), positionOf(r.target));
  return out;
}

// The checks of the values an import reads: each float value field with its
// range, looked at in one read of the file, and any other value field, read
// in place.
struct ValueChecks {
  std::vector<db::FieldRange> ranges;
  std::vector<std::pair<int, int>> floats, read;  // (column, position)
};

ValueChecks valueChecks(const db::Table& source, ValueLayout layout) {
  ValueChecks checks;
  const db::FieldDefs defs = source.fieldDefs();
  for (const auto& [c, k] : valueColumns(source, layout)) {
    if (defs[size_t(c)].type == db::FieldType::Float) {
      checks.ranges.push_back({c, 0.0, nutrients::maxValue(k, nutrients::Basis::Per100g)});
      checks.floats.emplace_back(c, k);
    } else {
      checks.read.emplace_back(c, k);
    }
  }
  return checks;
}

// The rows an import takes: the rows of the source's view with a name.
db::RowsTaken rowsTaken(const db::Table& source) {
  db::RowsTaken rows;
  rows.keep = source.fieldIndex(kName);
  rows.match = source.fieldIndex(kCode);
  rows.matchText = kUserFoodCode;
  return rows;
}

// Every row the import takes (the source's filter applies) passes the
// nutrient value check: each value per 100 g edible portion, and the edible
// portion a percent. `scan` is the read of the file made with the checks'
// ranges; `names` gets the name of every row of the view.
bool rowsFit(db::Table& source, const ValueChecks& checks, const db::NumberScan& scan,
             std::vector<QString>& names) {
  const db::FieldDefs defs = source.fieldDefs();
  const int edible = source.fieldIndex(kEdible);
  const int name = source.fieldIndex(kName);
  auto fits = [](int k, const QVariant& v) {
    return v.isNull() || nutrients::valueFits(k, v.toDouble(), nutrients::Basis::Per100g);
  };
  int taken = 0;
  names.clear();
  {
    QStringList fields{kName, kEdible};
    for (const auto& [c, k] : checks.read) fields << defs[size_t(c)].name;
    db::FieldsToRead only(source, fields);
    const int rows = source.recordCount();
    names.reserve(size_t(rows));
    // A library holds few different edible portions; each is checked once.
    QHash<QString, bool> edibleFits;
    for (int r = 0; r < rows; ++r) {
      names.push_back(source.valueAt(r, name).toString());
      if (names.back().isEmpty()) continue;
      ++taken;
      if (edible >= 0) {
        const QString text = source.valueAt(r, edible).toString();
        auto known = edibleFits.constFind(text);
        if (known == edibleFits.constEnd())
          known = edibleFits.insert(text, nutrients::ediblePortionFits(text));
        if (!known.value()) return false;
      }
      for (const auto& [c, k] : checks.read)
        if (!fits(k, source.valueAt(r, c))) return false;
    }
  }
  if (checks.ranges.empty()) return true;
  if (source.filtered() && source.filter() == db::Filter::equals(kCode, kUserFoodCode) &&
      scan.taken == taken)
    return scan.withinRanges;
  const int rows = source.recordCount();
  for (int r = 0; r < rows; ++r) {
    if (names[size_t(r)].isEmpty()) continue;
    for (const auto& [c, k] : checks.floats)
      if (!fits(k, source.valueAt(r, c))) return false;
  }
  return true;
}

// The value fields a row is copied by, by position in the source and the
// target, found once for a whole import.
class ValueCopy {
 public:
  ValueCopy(db::Table& source, db::Table& target, ValueLayout layout) {
    auto add = [&](int from, const QString& to, bool zeroWhenEmpty) {
      const int at = target.fieldIndex(to);
      if (from < 0 || from >= source.fieldCount() || at < 0)
        throw db::Error(QStringLiteral("Field '%1' not found").arg(to));
      moves_.push_back({from, at, zeroWhenEmpty});
    };
    if (layout == ValueLayout::Current) {
      for (int k = 0; k < nutrients::kCount; ++k)
        add(source.fieldIndex(nutrients::foodField(k)), nutrients::foodField(k), false);
      return;
    }
    const int first = layout == ValueLayout::OldWithTaste ? 26 : 25;
    for (int i = 0; i < 8; ++i) add(first + i, nutrients::foodField(i), false);
    for (const Remap& r : kOldFieldRemap)
      add(source.fieldIndex(QString::fromUtf8(r.source)), QString::fromUtf8(r.target), true);
    if (layout == ValueLayout::OldWithTaste)
      for (const Remap& r : kTasteLayoutNamed)
        add(source.fieldIndex(QString::fromUtf8(r.source)), QString::fromUtf8(r.target), false);
  }

  // Copies the values of the source's current row into the target's new row.
  void copy(db::Table& source, db::Table& target) const {
    for (const Move& m : moves_) {
      const QVariant v = source.field(m.from).value();
      if (!v.isNull()) target.field(m.to).setValue(v.toDouble());
      else if (m.zeroWhenEmpty) target.field(m.to).setValue(0.0);
    }
  }

 private:
  struct Move {
    int from;
    int to;
    bool zeroWhenEmpty;
  };
  std::vector<Move> moves_;
};

enum class Duplicate { Import, Skip, Stop };

// What to do with a row whose name is already in the working table.
class DuplicateQuestions {
 public:
  DuplicateQuestions(QuestionDialog& dialog, LibraryMode mode) : dialog_(dialog), mode_(mode) {}

  Duplicate ask(const QString& name) {
    if (mode_ == LibraryMode::Append) {
      if (quiet_) return Duplicate::Skip;
      const QString modeText = QStringLiteral("追加");
      dialog_.title = QStringLiteral("操作提示");
      dialog_.lines = {QString(), QStringLiteral("  食物“") + name +
                                      QStringLiteral("”已存在，点击下面按钮选择操作：")};
      dialog_.buttons = {QStringLiteral("不") + modeText, QStringLiteral("全不") + modeText,
                         QStringLiteral("取消提示")};
      dialog_.defaultButton = 0;
      const int answer = dialog_.show();
      if (answer == 1) quiet_ = true;
      if (answer == 2) return Duplicate::Stop;
      return Duplicate::Skip;
    }
    if (!quiet_) {
      dialog_.title = QStringLiteral("数据重复");
      dialog_.lines = {QString(), QStringLiteral("发现在食物成分库中“") + name +
                                      QStringLiteral("”重复存在，请及时修正此食物名称。")};
      dialog_.buttons = {QStringLiteral("确定"), QStringLiteral("取消提示")};
      dialog_.defaultButton = 0;
      if (dialog_.show() == 1) quiet_ = true;
    }
    return Duplicate::Import;
  }

 private:
  QuestionDialog& dialog_;
  LibraryMode mode_;
  bool quiet_ = false;
};

// The value and text fields of a library table of the current layout that
// an import copies as they are, by position in the source and the target.
std::vector<std::pair<int, int>> storedFields(const db::Table& source, const db::Table& target) {
  std::vector<std::pair<int, int>> fields;
  QStringList names{kCode, kName, kEdible};
  for (int k = 0; k < nutrients::kCount; ++k) names << nutrients::foodField(k);
  names << kMainCategory << kSubCategory << kPagodaCategory;
  for (const QString& n : names) {
    const int from = source.fieldIndex(n);
    const int to = target.fieldIndex(n);
    if (from < 0 || to < 0) return {};
    fields.emplace_back(from, to);
  }
  return fields;
}

// `names` holds the name of every row of the source's view; `target` is
// open on the working table.
Result<LibraryImport> importRows(db::Table& source, ValueLayout layout, const std::vector<QString>& names,
                                 db::Table& target, LibraryMode mode, QuestionDialog& dialog) {
  QSet<QString> known;
  // Every name the table holds before the import, whatever its filter: read
  // as stored, in one statement, where the view would make a value of every
  // one. The list is taken once: a row is a duplicate of a food the table
  // had, never of another row of the same import.
  if (const int nameField = target.fieldIndex(kName); nameField >= 0) {
    const std::vector<QString> held = db::storedTexts(target, nameField);
    known.reserve(qsizetype(held.size()));
    for (const QString& n : held) known.insert(FoldedFoodName(n));
  }
  DuplicateQuestions duplicates(dialog, mode);
  LibraryImport done;
  db::TableFreeze quietSource(source);
  db::TableFreeze quietTarget(target);
  // The rows to import, in order, each asked about as it comes when its
  // name is taken already.
  std::vector<int> rows;
  for (int r = 0; r < int(names.size()); ++r) {
    const QString& name = names[size_t(r)];
    if (name.isEmpty()) continue;
    const bool isNew = !known.contains(FoldedFoodName(name));
    if (!isNew) {
      const Duplicate d = duplicates.ask(name);
      if (d == Duplicate::Stop) {
        done.stoppedByUser = true;
        break;
      }
      if (d == Duplicate::Skip) continue;
    }
    rows.push_back(r);
    ++done.appended;
    if (isNew) ++done.newNames;
  }
  if (rows.empty()) return done;
  // Every user food of a library this version wrote, none left out: the
  // rows go over in one statement.
  const bool everyRow = !done.stoppedByUser && source.filtered() &&
                        source.filter() == db::Filter::equals(kCode, kUserFoodCode);
  if (layout == ValueLayout::Current && everyRow) {
    const std::vector<std::pair<int, int>> fields = storedFields(source, target);
    db::RowsTaken taken = rowsTaken(source);
    taken.count = int(rows.size());
    taken.numbersHeld = true;  // checked when the library was staged
    if (!fields.empty() && db::appendRowsAsStored(source, target, fields, taken)) return done;
  }
  const int code = source.fieldIndex(kCode);
  const int name = source.fieldIndex(kName);
  const int edible = source.fieldIndex(kEdible);
  const int categories[] = {source.fieldIndex(kMainCategory), source.fieldIndex(kSubCategory),
                            source.fieldIndex(kPagodaCategory)};
  const int codeTo = target.fieldIndex(kCode);
  const int nameTo = target.fieldIndex(kName);
  const int edibleTo = target.fieldIndex(kEdible);
  const int categoriesTo[] = {target.fieldIndex(kMainCategory), target.fieldIndex(kSubCategory),
                              target.fieldIndex(kPagodaCategory)};
  db::Batch batch(target);
  const ValueCopy values(source, target, layout);
  for (const int r : rows) {
    source.setRecNo(r + 1);
    target.append();
    target.field(codeTo).setValue(source.field(code).asString());
    target.field(nameTo).setValue(source.field(name).asString());
    target.field(edibleTo).setValue(source.field(edible).asString());
    values.copy(source, target);
    for (int i = 0; i < 3; ++i)
      target.field(categoriesTo[i]).setValue(source.field(categories[i]).asString());
    target.post();
  }
  batch.commit();
  return done;
}

}  // namespace

QString FoldedFoodName(const QString& name) {
  const auto upper = [](QChar c) { return c.unicode() >= u'A' && c.unicode() <= u'Z'; };
  // Most names have no capital letter at all: they are shared, not copied.
  if (std::none_of(name.begin(), name.end(), upper)) return name;
  QString out = name;
  for (QChar& c : out)
    if (upper(c)) c = QChar(char16_t(c.unicode() + (u'a' - u'A')));
  return out;
}

QStringList ListFoodNames(db::Table& table) {
  QStringList out;
  table.setFiltered(false);
  const int column = table.fieldIndex(kName);
  if (column < 0) return out;
  db::FieldsToRead only(table, {kName});
  const int n = table.recordCount();
  out.reserve(n);
  for (int r = 0; r < n; ++r) out << table.valueAt(r, column).toString();
  return out;
}

namespace {

// A library file restored into a staging folder of its own and checked:
// nothing of an earlier open can be read as a member of this one.
struct StagedLibrary {
  std::unique_ptr<QTemporaryDir> folder;
  std::unique_ptr<db::Table> source;
  ValueLayout layout = ValueLayout::Current;
  std::vector<QString> names;  // of every row of the source's view
};

Result<std::shared_ptr<StagedLibrary>> stageLibrary(const QString& appFolder, Archive& archive,
                                                    const QString& libraryFile,
                                                    const QString& scratch) {
  if (!QFileInfo(libraryFile).isFile()) return Outcome::error(QStringLiteral("文件不存在。"));
  if (Outcome made = EnsureAppFolder(appFolder, scratch); !made)
    return Outcome().noticeOf(made).fail({FailureKind::Error, QStringLiteral("未能创建Temps文件夹"), {}});
  auto staged = std::make_shared<StagedLibrary>();
  staged->folder = std::make_unique<QTemporaryDir>(winpath::resolveIn(appFolder, scratch) +
                                                   QStringLiteral("CfkXXXXXX"));
  if (!staged->folder->isValid()) return Outcome::error(kDataError);
  const Result<QString> member = restoreLibrary(archive, libraryFile, staged->folder->path());
  if (!member) return member.outcome();
  Outcome checked = attempt(kDataError, [&]() -> Outcome {
    staged->source = std::make_unique<db::Table>(kMemberTableComponent);
    db::Table& source = *staged->source;
    source.bind(staged->folder->path(), member.value());
    // Opened before the whole file is checked, so that the check reads the
    // file through the table's own connection; a file that is not one of
    // our tables is refused by either.
    source.open();
    if (!db::Table::verifyFile(source.filePath())) return Outcome::error(kDataError);
    // The file is read once for its number fields and the ranges of the
    // values the layout has; the verdicts are given in the order of the
    // checks.
    const std::optional<ValueLayout> layout = checkLayout(source);
    const bool readable = layout && *layout != ValueLayout::Incompatible;
    const ValueChecks checks = readable ? valueChecks(source, *layout) : ValueChecks{};
    const db::NumberScan scan = db::scanNumbers(source, checks.ranges, rowsTaken(source));
    if (!scan.numbersHeld) return Outcome::error(kDataError);
    if (!layout) return Outcome::error(kDataError);
    if (*layout == ValueLayout::Incompatible) return Outcome::warning(kIncompatible);
    staged->layout = *layout;
    source.applyFilter(db::Filter::equals(kCode, kUserFoodCode));
    if (!rowsFit(source, checks, scan, staged->names)) return Outcome::error(kDataError);
    return {};
  });
  if (!checked) return checked;
  return staged;
}

Result<LibraryImport> importStaged(StagedLibrary& staged, const QString& workingTable,
                                   LibraryMode mode, QuestionDialog& dialog, db::Session* session) {
  return attempt(kDataError, [&] {
    db::Table target(kWorkingTableComponent, session);
    target.bind(QFileInfo(workingTable).path(), QFileInfo(workingTable).fileName());
    target.open();
    return importRows(*staged.source, staged.layout, staged.names, target, mode, dialog);
  });
}

// The same into a table already open on the working table.
Result<LibraryImport> importStagedInto(StagedLibrary& staged, db::Table& target, LibraryMode mode,
                                       QuestionDialog& dialog) {
  return attempt(kDataError,
                 [&] { return importRows(*staged.source, staged.layout, staged.names, target, mode, dialog); });
}

QString workingTablePath(const AppContext& ctx) {
  return ctx.appFile(ctx.foodTableFile.isEmpty() ? scrambled::FoodTableFile() : ctx.foodTableFile);
}

// Opens DBTable_SWCF on the working table again after an import.
void reopenWorkingTable(FoodTables& foods, const QString& folder, const QString& name) {
  if (!attempted([&] { OpenTableFile(foods.composition, folder, name, false); }))
    foods.composition.close();
}

}  // namespace

Result<LibraryImport> ImportUserFoodLibrary(const QString& appFolder, Archive& archive,
                                            const QString& workingTable, const QString& libraryFile,
                                            LibraryMode mode, QuestionDialog& dialog,
                                            db::Session* session) {
  const QString scratch = mode == LibraryMode::Append ? kAppendFolder : folders::kTemp;
  auto staged = stageLibrary(appFolder, archive, libraryFile, scratch);
  if (!staged) return staged.outcome();
  return importStaged(*staged.value(), workingTable, mode, dialog, session);
}

namespace {

// Builds the working table from the built-in foods and imports the staged
// library (none: the built-in foods alone).
Result<LibraryImport> buildWithLibrary(DataModule& dm, StagedLibrary* staged) {
  dm.foods.composition.close();
  BuildWorkingFoodTable(dm.context(), dm.foods);
  if (!dm.foods.composition.isOpen()) return Outcome::error(QStringLiteral("丢失文件！"));
  if (!staged) return LibraryImport{};
  const QString working = dm.foods.composition.filePath();
  const QString folder = dm.foods.composition.databaseName();
  const QString name = dm.foods.composition.tableName();
  // The file stays open under a table of its own while DBTable_SWCF is
  // closed, so that neither the import nor the reopening loads it anew.
  // Bound to the file as it was found, so that no use of it looks the name
  // up again regardless of case.
  db::Table held(kWorkingTableComponent);
  const bool heldOpen = attempted([&] {
    held.bind(QFileInfo(working).path(), QFileInfo(working).fileName());
    held.open();
  });
  if (!heldOpen) held.close();
  dm.foods.composition.close();
  // The import goes into the table that holds the file open; one that could
  // not open it (a protected table) opens it under the run's session.
  Result<LibraryImport> r =
      heldOpen ? importStagedInto(*staged, held, LibraryMode::Open, dm.UserDlg3)
               : importStaged(*staged, working, LibraryMode::Open, dm.UserDlg3, &dm.context().tableSession);
  reopenWorkingTable(dm.foods, folder, name);
  return r;
}

}  // namespace

Result<LibraryImport> OpenUserFoodLibrary(DataModule& dm, const QString& libraryFile,
                                          LibraryMode mode) {
  AppContext& ctx = dm.context();
  const bool append = mode == LibraryMode::Append;
  // The file is checked before the working table is touched: a refused
  // file leaves it as it was.
  auto staged = stageLibrary(ctx.appFolder(), ctx.backupFile1, libraryFile,
                             append ? kAppendFolder : folders::kTemp);
  if (!staged) return staged.outcome();
  if (!append) return buildWithLibrary(dm, staged.value().get());
  const bool wasOpen = dm.foods.composition.isOpen();
  const QString folder = dm.foods.composition.databaseName();
  const QString name = dm.foods.composition.tableName();
  dm.foods.composition.close();
  Result<LibraryImport> r =
      importStaged(*staged.value(), workingTablePath(ctx), mode, dm.UserDlg3, &ctx.tableSession);
  if (wasOpen) reopenWorkingTable(dm.foods, folder, name);
  return r;
}

Result<LibraryImport> RebuildWorkingFoodTable(DataModule& dm, const QString& libraryFile) {
  if (libraryFile.isEmpty() || !QFileInfo(libraryFile).isFile())
    return buildWithLibrary(dm, nullptr);
  auto staged =
      stageLibrary(dm.context().appFolder(), dm.context().backupFile1, libraryFile, folders::kTemp);
  if (!staged) {
    // The built-in foods alone; the refusal still goes to the caller.
    (void)buildWithLibrary(dm, nullptr);
    return staged.outcome();
  }
  return buildWithLibrary(dm, staged.value().get());
}

Outcome SaveUserFoods(const QString& appFolder, Archive& archive, const QString& workingTable,
                      const QString& libraryFile, db::Session* session) {
  if (Outcome made = EnsureAppFolder(appFolder, folders::kTemp); !made)
    return Outcome().noticeOf(made).fail({FailureKind::Error, kDiskError, {}});
  QTemporaryDir stage(winpath::resolveIn(appFolder, folders::kTemp) + QStringLiteral("SaveXXXXXX"));
  if (!stage.isValid()) return Outcome::error(kDiskError);
  const QString memberName = kMemberTable + QStringLiteral(".dat");
  const bool written = attempted([&] {
    db::Table out(kMemberTableComponent);
    out.bind(stage.path(), memberName);
    out.createTable(layouts::userFoodFields());
    out.open();
    if (!workingTable.isEmpty()) {
      db::Table working(kWorkingTableComponent, session);
      working.bind(QFileInfo(workingTable).path(), QFileInfo(workingTable).fileName());
      working.open();
      working.applyFilter(db::Filter::equals(kCode, kUserFoodCode));
      db::TableFreeze quiet(working);
      db::Batch batch(out);
      for (working.first(); !working.eof(); working.next()) {
        out.append();
        for (const QString& f : {kCode, kName, kEdible})
          out.setValue(f, working.field(f).asString());
        for (int k = 0; k < nutrients::kCount; ++k) {
          const QVariant v = working.value(nutrients::foodField(k));
          if (!v.isNull()) out.setValue(nutrients::foodField(k), v.toDouble());
        }
        for (const QString& f : {kMainCategory, kSubCategory, kPagodaCategory})
          out.setValue(f, working.field(f).asString());
        out.post();
      }
      batch.commit();
    }
    out.close();
  });
  if (!written) return Outcome::error(kDiskError);
  const ArchiveSettingsKept keep(archive);
  archive.setBackupTitle(kArchiveTitle);
  archive.setAtomicSave(true);
  const bool floppy = libraryFile.startsWith(QLatin1String("A:"), Qt::CaseInsensitive);
  archive.setMaxSize(floppy ? kFloppyVolumeBytes : 0);
  const QString target = floppy ? winpath::toNative(libraryFile) : libraryFile;
  QDir().mkpath(QFileInfo(target).path());
  const bool ok = archive.pack({QDir(stage.path()).filePath(memberName)}, target) &&
                  archive.ErrorCode() == beNone;
  if (!ok) return Outcome::error(kDiskError);
  // The new file has replaced the old one: a kill from here on leaves it.
  AbortPointForTests("userfoods-renamed");
  return {};
}

Outcome WriteEmptyUserFoodLibrary(const QString& appFolder, Archive& archive,
                                  const QString& libraryFile) {
  return SaveUserFoods(appFolder, archive, QString(), libraryFile);
}

QString DefaultUserFoodLibrary(const AppContext& ctx) { return ctx.appFile(kDefaultLibraryFile); }

QString ReadUserFoodLibraryPath(const AppContext& ctx) {
  return ReadOptionString(ctx, kPathSection, kPathKey);
}

bool WriteUserFoodLibraryPath(const AppContext& ctx, const QString& file) {
  return WriteOptionString(ctx, kPathSection, kPathKey, file);
}

}  // namespace zelk
