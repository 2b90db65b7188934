#include "core/dayfiles/DayFiles.h"

#include "core/context/AppContext.h"
#include "core/context/FlagGuard.h"
#include "core/archive/Archive.h"
#include "core/archive/MemberList.h"
#include "core/basedata/BaseData.h"
#include "core/basedata/Folders.h"
#include "core/dayfiles/DayLimits.h"
#include "core/dayfiles/WeekSummary.h"
#include "core/datamodule/DayTableOps.h"
#include "core/datamodule/DataModule.h"
#include "core/routines/Attempt.h"
#include "core/routines/FileRoutines.h"
#include "core/routines/ShellRecords.h"
#include "core/routines/UnitsAndText.h"
#include "core/settings/IniKeys.h"
#include "core/settings/Settings.h"
#include "core/settingswindow/SettingsModel.h"
#include "core/workspace/MainWindowView.h"
#include "core/workspace/Workspace.h"
#include "core/routines/TestPoints.h"
#include "core/workspace/WorkspaceRewrite.h"
#include "core/tables/DayFields.h"
#include "platform/ini/IniFile.h"
#include "platform/os/WinPath.h"
#include "platform/registry/Registry.h"
#include "platform/table/Table.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <limits>
#include <memory>

namespace zelk {
namespace {

// A save that an engine error ends has failed, with the engine's message.
template <typename F>
SaveResult attemptSave(F&& save) {
  Result<SaveResult> r = attempt(std::forward<F>(save));
  return r ? std::move(r).value() : SaveResult(r.outcome());
}

using folders::kWorking;
using folders::kTemp;
using inikeys::kZElkOption;
const QString kSaveFailed = QStringLiteral("保存失败 Error: 0022");

QString tabName(const AppContext& ctx, int n) { return ctx.prefixOfTab(n) + QString::number(n); }
QString in(const QString& folder, const QString& file) {
  return winpath::findCaseInsensitive(QDir(folder).filePath(file));
}
bool fileExists(const QString& path) { return QFileInfo(path).isFile(); }
QString withoutExtension(const QString& path) {
  const QFileInfo fi(path);
  return fi.suffix().isEmpty() ? path : QDir(fi.path()).filePath(fi.completeBaseName());
}
QString folderOf(const QString& path) {
  return QDir::toNativeSeparators(QFileInfo(path).absolutePath()) + QDir::separator();
}
bool sameFile(const QString& a, const QString& b) {
  if (a.isEmpty() || b.isEmpty()) return false;
  return QDir::cleanPath(QFileInfo(a).absoluteFilePath())
             .compare(QDir::cleanPath(QFileInfo(b).absoluteFilePath()), Qt::CaseInsensitive) == 0;
}

// The scratch files of Temp_ are packed into a day file and thrown away: a
// file is written whole under another name and renamed over the old one,
// but not synced to the disk (the packed file is, when it is saved).
bool writeScratch(const QString& path, const QByteArray& bytes) {
  const QString part = path + QStringLiteral(".part");
  QFile f(part);
  if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate)) return false;
  bool ok = f.write(bytes) == bytes.size();
  f.close();
  ok = ok && f.error() == QFileDevice::NoError &&
       std::rename(QFile::encodeName(part).constData(), QFile::encodeName(path).constData()) == 0;
  if (!ok) QFile::remove(part);
  return ok;
}

bool copyToScratch(const QString& source, const QString& target) {
  QFile in(source);
  if (!in.open(QIODevice::ReadOnly)) return false;
  const QByteArray bytes = in.readAll();
  return in.error() == QFileDevice::NoError && writeScratch(target, bytes);
}

// A key of a scratch settings file; a key that holds the value already
// leaves the file as it is.
bool writeScratchKey(const QString& path, const QString& section, const QString& key, const QString& value) {
  ini::IniDocument doc;
  if (!doc.load(path)) return false;
  if (doc.value(section, key) == value) return true;
  return doc.setValue(section, key, value) && writeScratch(path, doc.toBytes());
}

// The archive component with the day-file settings for one run; the shared
// component gets its own settings back afterwards and its error box is kept
// quiet (the callers report with their own texts).
class ArchiveRun {
 public:
  explicit ArchiveRun(Archive& archive, qint64 maxSize = 0) : a_(archive) {
    atomic_ = a_.AtomicSave();
    maxSize_ = a_.MaxSize();
    onError_ = a_.OnError;
    a_.setAtomicSave(true);
    a_.setMaxSize(maxSize);
    a_.OnError = [](Archive&, int, const QString&) {};
  }
  ~ArchiveRun() {
    a_.setAtomicSave(atomic_);
    a_.setMaxSize(maxSize_);
    a_.OnError = onError_;
  }
  Archive* operator->() { return &a_; }

 private:
  Archive& a_;
  bool atomic_;
  qint64 maxSize_;
  Archive::ErrorEvent onError_;
};

enum class FileKind { None, Day, Week };

// Classified on the members' base names in list order, so a folder that
// happens to carry such a name in its path does not count.
FileKind classify(const AppContext& ctx, const QStringList& members) {
  const QString p = ctx.dayPrefix().toLower() + QStringLiteral(".ini");
  static const QRegularExpression week(QStringLiteral("^zelk[0-6]\\.ini$"));
  for (const QString& line : members) {
    const QString base = winpath::fileName(line.section(QLatin1Char('\t'), 0, 0)).toLower();
    if (base == p) return FileKind::Day;
    if (week.match(base).hasMatch()) return FileKind::Week;
  }
  return FileKind::None;
}

// ---- checks of a file to open ---------------------------------------------
// A file beyond the limits is refused before it is inflated.
using daylimits::kMaxListBytes;
using daylimits::kMaxSettingsBytes;
constexpr qint64 kMaxMemberBytes = daylimits::kMaxTableBytes;
constexpr qint64 kMaxRestoredBytes = daylimits::kMaxFileBytes;

const QString kInvalidFile = QStringLiteral("无效的数据文件！ Error: 0102");
const QString kDamagedFile = QStringLiteral("此文件已损坏,不能打开.（Error: 0101）");

// The base names a file of that kind may hold: the members written for a
// day (P = the mode's prefix) or for each day of a week, and the single
// table of the oldest day files (refused later with its own message).
QRegularExpression expectedMembers(const AppContext& ctx, FileKind kind) {
  const QString parts = QStringLiteral("(_m\\.(dat|idx|blb)|_s\\.(dat|idx)|\\.(ini|dat|idx))$");
  if (kind == FileKind::Week) return QRegularExpression(QStringLiteral("^zelk[0-7]") + parts);
  return QRegularExpression(QLatin1Char('^') +
                            QRegularExpression::escape(ctx.dayPrefix().toLower()) + parts);
}

// The members a file's list names, by lower-case base name, with their
// sizes; nothing when the list does not fit its kind (an unknown or repeated
// member, a size beyond the bounds, a count other than the header's).
std::optional<ListedMembers> listedMembers(const AppContext& ctx, FileKind kind,
                                           const QStringList& lines, int headerCount,
                                           bool bounded = true) {
  const QRegularExpression expected = expectedMembers(ctx, kind);
  constexpr qint64 kUnbounded = std::numeric_limits<qint64>::max() / 4;
  return ReadListedMembers(
      lines, headerCount,
      [&](const QString&, const QString& base) {
        if (!expected.match(base).hasMatch()) return MemberRule::refuse();
        if (!bounded) return MemberRule::take(kUnbounded);
        return MemberRule::take(base.endsWith(QLatin1String(".ini")) ? kMaxSettingsBytes
                                                                     : kMaxMemberBytes);
      },
      bounded ? kMaxRestoredBytes : kUnbounded);
}

// Why a list that fits its kind but not the bounds is refused: the limit
// it passes, named.
QString beyondBoundsMessage(const ListedMembers& all) {
  qint64 total = 0;
  for (auto it = all.taken.begin(); it != all.taken.end(); ++it) {
    total += it.value();
    if (it.key().endsWith(QLatin1String(".ini")) ? it.value() > kMaxSettingsBytes
                                                 : it.value() > kMaxMemberBytes)
      return daylimits::beyondLimitMessage(QStringLiteral("此文件的") + it.key(),
                                           it.key().endsWith(QLatin1String(".ini"))
                                               ? daylimits::settingsBytesLimitText()
                                               : daylimits::tableBytesLimitText());
  }
  return daylimits::beyondLimitMessage(QStringLiteral("此文件"), daylimits::fileBytesLimitText());
}

// The message of a day whose tables hold more rows than the limits allow.
QString beyondRowsMessage(const QString& what) {
  return daylimits::beyondLimitMessage(what, daylimits::rowsLimitText());
}

// The limit a set of members to pack passes, named; empty when it passes
// none. With countRows each day table is counted by its rows, too.
QString beyondLimitsOf(const QStringList& members, bool countRows, db::Session& session) {
  qint64 total = 0;
  for (const QString& m : members) {
    const qint64 size = QFileInfo(m).size();
    total += size;
    const bool settings = m.endsWith(QLatin1String(".ini"), Qt::CaseInsensitive);
    if (size > (settings ? kMaxSettingsBytes : kMaxMemberBytes))
      return daylimits::beyondLimitMessage(QStringLiteral("数据表") + QFileInfo(m).fileName(),
                                           daylimits::tableBytesLimitText());
    if (!countRows || !m.endsWith(QLatin1String(".dat"), Qt::CaseInsensitive)) continue;
    // A table that does not open fails the pack's own check.
    const bool beyondRows = attemptOr(false, [&] {
      db::Table t(QString(), &session);
      t.bind(QFileInfo(m).path(), QFileInfo(m).fileName());
      t.open();
      return t.recordCount() > daylimits::kMaxTableRows;
    });
    if (beyondRows) return beyondRowsMessage(QStringLiteral("数据表") + QFileInfo(m).fileName());
  }
  if (total > kMaxRestoredBytes)
    return daylimits::beyondLimitMessage(QStringLiteral("此文件"), daylimits::fileBytesLimitText());
  return {};
}

const QString kOldVersion = QStringLiteral(
    "这是v1.6版本的数据文件，现在的v2.73版本暂不兼容。\r若想打开此文件，可先用v2.70版本软件打开再保存数据后，才能用本版软件打开。");

}  // namespace

QString DayFileExtension(bool labelMode) {
  return labelMode ? QStringLiteral(".Ybq") : QStringLiteral(".Zlk");
}

QString DayFileFilter(bool labelMode) {
  return labelMode ? QStringLiteral("数据文件(*.Ybq)") : QStringLiteral("数据文件(*.Zlk)");
}

QString DayFileFolder(const AppContext& ctx) {
  const QString last = ReadFilePath(ctx);
  if (!last.isEmpty() && QFileInfo(winpath::toNative(last)).isDir()) return winpath::toNative(last);
  return ctx.appFile(folders::kUserFile);
}

QString RememberedFile(bool labelMode, const QString& entry) {
  // Captions ("3日汇总结果", the base caption) are no paths.
  if (entry.isEmpty() || !QFileInfo(entry).isAbsolute()) return QString();
  return withoutExtension(entry) + DayFileExtension(labelMode);
}

QString DefaultDayFileName(const AppContext& ctx, bool labelMode) {
  const QDate d = QDate::currentDate();
  return ctx.appFile(folders::kUserFile) +
         QStringLiteral("Data_%1%2%3").arg(d.year()).arg(d.month()).arg(d.day()) +
         DayFileExtension(labelMode);
}

bool RegisterDayFileType(const AppContext& ctx) {
  using reg::Root;
  const QString type = QStringLiteral("Software\\ZELKOR");
  bool ok = true;
  if (reg::readString(Root::ClassesRoot, DayFileExtension(ctx.labelMode), QString()) != type)
    ok = RegisterFileAssociation(DayFileExtension(ctx.labelMode), type, QStringLiteral("Zelkor"), 0,
                                 MainLifecycle::ProgramFile(ctx));
  const QString edition = QStringLiteral("Software\\ZELKOR\\Shell\\Edition");
  ok = reg::writeString(Root::CurrentUser, edition, QStringLiteral("Version name"), QStringLiteral("Zelkor")) && ok;
  ok = reg::writeString(Root::CurrentUser, edition, QStringLiteral("Version Text"),
                        ctx.baseCaption) &&
       ok;
  ok = reg::writeString(Root::CurrentUser, edition, QStringLiteral("Version Serial"),
                        ctx.versionText) &&
       ok;
  ok = reg::writeString(Root::CurrentUser, edition, QStringLiteral("Version ID"),
                        ctx.versionNumber) &&
       ok;
  ok = reg::writeString(Root::CurrentUser, QStringLiteral("Software\\ZELKOR\\Shell\\PathName"),
                        QStringLiteral("Path"), ctx.appFolder()) &&
       ok;
  return ok;
}

DayFiles::DayFiles(AppContext& ctx, DataModule& dm, Workspace& ws, MainWindowView& view)
    : ctx_(ctx), dm_(dm), ws_(ws), view_(view), summary_(ctx, dm, ws, view) {}

void DayFiles::installHooks(LifecycleHooks& hooks) {
  hooks.saveDay = [this](int day, bool atClose) { return SaveDay(day, atClose); };
  hooks.saveWeek = [this] { return SaveWeek(); };
  if (ctx_.registersDayFileType) hooks.registerDayFileType = [this] { RegisterDayFileType(ctx_); };
}

// ---- saving ------------------------------------------------------------------

QString DayFiles::saveDialog(const QString& title, const QString& remembered) {
  const QString name = remembered.isEmpty() ? QString() : QFileInfo(remembered).fileName();
  QString file =
      dm_.prompter().saveFile(title, DayFileFolder(ctx_), DayFileFilter(ctx_.labelMode), name);
  if (!file.isEmpty() && QFileInfo(file).suffix().isEmpty())
    file += DayFileExtension(ctx_.labelMode);
  return file;
}

SaveResult DayFiles::SaveDay(int n, bool atClose) {
  return attemptSave([&]() -> SaveResult {
    AppContext& ctx = ctx_;
    const bool ask = n == 7 || FlagSet(ReadDialogFlag(ctx_, n));
    const QString remembered = RememberedFile(ctx_.labelMode, ctx.dayFilePaths[size_t(n)]);
    if (Outcome posted = attempt([&] { ws_.PostPendingEdits(); }); !posted) return posted;
    // A path taken over from a week file names the week: one day never
    // replaces it without the user choosing the name.
    const bool weekFile = sameFile(remembered, weekFile_) || sameFile(remembered, ctx.weekFilePath);
    QString file;
    if (!ask && !weekFile && fileExists(remembered))
      file = remembered;
    else
      file = saveDialog(QStringLiteral("保存当日数据"), weekFile ? QString() : remembered);
    if (file.isEmpty()) return SaveResult::Cancelled;
    Outcome written = WriteDayFile(file, kKindDay, atClose, n);
    if (written) WriteFilePath(ctx_, folderOf(file));
    return written;
  });
}

Outcome DayFiles::WriteDayFile(const QString& fileIn, const QString& kind, bool atClose, int n) {
  AppContext& ctx = ctx_;
  const QString P = ctx.prefixOfTab(n);
  const bool dayFile = kind == kKindDay;
  const QString temp = ctx_.appFile(kTemp);
  Outcome out;
  {
    dm_.day.freezeGrids();
    struct Thaw {
      DataModule& dm;
      ~Thaw() { dm.day.thawGrids(); }
    } thaw{dm_};
    FlagGuard g1(dm_.flags.refresh), g2(dm_.flags.resultsSwitch), g3(dm_.flags.bulkWrite);
    QDir().mkpath(temp);
    std::unique_ptr<MealOrderedDay> sorted;
    QString scratchFoods;
    const Result<bool> copied = attempt([&] {
      UnfilterDayTables(dm_.day);
      sorted = std::make_unique<MealOrderedDay>(
          ctx_.appFile(kWorking), tabName(ctx_, n) + dayfields::kDishFile,
          tabName(ctx_, n) + dayfields::kFoodFile, kind, ctx.labelMode, &workProgress);
      // What the file could not open again is not written.
      if (!daylimits::rowsFit(qsizetype(sorted->dishCount()), qsizetype(sorted->foodCount())))
        return false;
      ws_.CloseDayTables();
      scratchFoods =
          sorted->writeScratch(temp, P + dayfields::kDishFile, P + dayfields::kScratchFoodFile);
      return true;
    });
    if (!copied) {
      // Nothing of the day was changed: the copy failed before it.
      out.noticeOf(copied.outcome());
      out.noticeOf(ReloadCurrentTab(ws_));
      return out.fail({FailureKind::Error, kSaveFailed, {}});
    }
    if (!copied.value())
      return out.fail(
          {FailureKind::Error,
           kSaveFailed + QLatin1Char('\n') + beyondRowsMessage(QStringLiteral("此日的数据")),
           {}});
    QFile::remove(in(temp, P + QStringLiteral(".ini")));
    const QString ini = ctx_.appFile(kWorking + tabName(ctx_, n) + QStringLiteral(".ini"));
    if (fileExists(ini)) copyToScratch(ini, QDir(temp).filePath(P + QStringLiteral(".ini")));

    QString file = fileIn;
    if (!file.isEmpty() && QFileInfo(file).suffix().isEmpty())
      file += DayFileExtension(ctx_.labelMode);
    if (dayFile) {
      // The day is kept in meal order, as the file holds it.
      out.noticeOf(attempt([&] {
        // Its food table is the scratch copy's, written once.
        sorted->rewrite(scratchFoods);
      }));
      if (!atClose) out.noticeOf(ReloadCurrentTab(ws_));
    }
    HoldPointForTests("day-save", &workProgress);
    out.add(WriteArchive(kind, file));
    // A meal file is written from the scratch copy: the day itself stays
    // as it was, shown again.
    if (!dayFile && !atClose) out.noticeOf(ReloadCurrentTab(ws_));
    if (out) {
      for (const QString& f : {dayfields::kDishFile, QStringLiteral("_M.IDX"),
                               QStringLiteral("_M.BLB"), dayfields::kScratchFoodFile,
                               QStringLiteral("_S.IDX"), QStringLiteral(".ini")})
        QFile::remove(in(temp, P + f));
    }
    if (out && dayFile && !atClose) {
      // The saved file is opened again; what that open has to say does not
      // undo the save.
      out.noticeOf(OpenDataFile(file.isEmpty() ? DefaultDayFileName(ctx_, ctx_.labelMode) : file,
                                kOpenReplace, true));
      view_.results().showWholeDay(1);
      if (ctx.onSummaryTab()) {
        ctx.workMode = IngredientListMode;
        UnfilterDayTables(dm_.day);
      }
    }
  }
  // A meal file leaves the day's other meals unsaved: the day keeps its
  // change mark, and closing still asks about it.
  if (out && dayFile) WriteSaveAlterAndDialogFlag(ctx_, QStringLiteral("0"), QStringLiteral("0"), n);
  return out;
}

Outcome DayFiles::WriteArchive(const QString& kind, const QString& fileIn) {
  AppContext& ctx = ctx_;
  // A day that does not open is left out of the file and told with the
  // save's messages.
  Outcome out;
  QStringList members;
  static const QStringList kParts{QStringLiteral("_M.Dat"), QStringLiteral("_M.Idx"),
                                  QStringLiteral("_M.BLB"), QStringLiteral("_s.Dat"),
                                  QStringLiteral("_s.Idx"), QStringLiteral(".ini")};
  if (kind == kKindWeek) {
    for (int n = 0; n <= 7; ++n) {
      const QString name = tabName(ctx_, n);
      if (!ctx_.appFileExists(kWorking + name + QStringLiteral(".ini")) &&
          !ctx_.appFileExists(kWorking + name + QStringLiteral("_M.Dat")))
        continue;
      const Result<bool> has = ws_.DayHasData(n);
      out.noticeOf(has.outcome());
      if (!has.value()) continue;
      for (const QString& part : kParts) members << ctx_.appFile(kWorking + name + part);
    }
    ws_.CloseDayTables();
  } else {
    const QString P = ctx.dayPrefix();
    const QString ini = ctx_.appFile(kTemp + P + QStringLiteral(".ini"));
    if (fileExists(ini))
      writeScratchKey(ini, kZElkOption, QStringLiteral("Page"), QString::number(ctx.currentTab));
    for (const QString& part : {QStringLiteral("_M.Dat"), QStringLiteral("_M.Idx"),
                                QStringLiteral("_M.BLB"), QStringLiteral("_S.Dat"),
                                QStringLiteral("_S.Idx"), QStringLiteral(".ini")})
      members << ctx_.appFile(kTemp + P + part);
  }
  QStringList present;
  for (const QString& m : members)
    if (fileExists(m)) present << m;
  // A file that opening would refuse is not written.
  if (const QString beyond = beyondLimitsOf(present, kind == kKindWeek, ctx.tableSession);
      !beyond.isEmpty()) {
    if (kind == kKindWeek) out.noticeOf(ws_.DayHasData(ctx.currentTab).outcome());
    return out.fail({FailureKind::Error, kSaveFailed + QLatin1Char('\n') + beyond, {}});
  }

  QString file = fileIn;
  if (file.isEmpty()) {
    file = DefaultDayFileName(ctx_, ctx_.labelMode);
    QDir().mkpath(QFileInfo(file).path());
  }
  const bool floppy = file.startsWith(QLatin1String("A:"), Qt::CaseInsensitive);
  bool ok;
  {
    ArchiveRun run(ctx_.backupFile1, floppy ? 1430000 : 0);
    ok = run->pack(present, floppy ? winpath::toNative(file) : file) && run->ErrorCode() == beNone;
  }
  if (kind == kKindWeek) out.noticeOf(ws_.DayHasData(ctx.currentTab).outcome());
  view_.entryWindows().closeEntryWindows();
  if (!ok) return out.fail({FailureKind::Error, kSaveFailed, {}});
  return out;
}

SaveResult DayFiles::SaveWeek() {
  return attemptSave([&]() -> SaveResult {
    AppContext& ctx = ctx_;
    attempted([&] { UnfilterDayTables(dm_.day); });
    view_.meals().pressWholeDayButton();
    ctx.meal = kWholeDay;
    ctx.notifyShown();
    if (!FlagSet(ReadDialogFlag(ctx_, 10)) && !ctx.weekFilePath.isEmpty()) {
      Outcome written = WriteArchive(kKindWeek, ctx.weekFilePath);
      if (!written) return written;
      weekFile_ = ctx.weekFilePath;
      WriteSaveAlter(ctx_, QStringLiteral("0"), 10);
      return written;  // saved, with what it had to say
    }
    const QString name = saveDialog(QStringLiteral("保存一周计算数据"),
                                    RememberedFile(ctx_.labelMode, ctx.weekFilePath));
    if (name.isEmpty()) return SaveResult::Cancelled;
    ctx.weekFilePath = name;
    assignDayPaths(name);
    ctx.shown.title = QFileInfo(name).completeBaseName() + QStringLiteral(" -- ") + ctx.baseCaption;
    ctx.notifyShown();
    WriteFilePath(ctx_, folderOf(name));
    Outcome written = WriteArchive(kKindWeek, name);
    if (!written) return written;
    weekFile_ = name;
    WriteDialogFlag(ctx_, QStringLiteral("0"), 10);
    WriteSaveAlter(ctx_, QStringLiteral("0"), 10);
    return written;  // saved, with what it had to say
  });
}

Outcome DayFiles::save() {
  return attempt([&]() -> Outcome {
    AppContext& ctx = ctx_;
    SaveResult r = SaveResult::Saved;
    if (ReadSaveMode(ctx_) != 0) {
      r = SaveWeek();
      if (r == SaveResult::Saved) WriteSaveAlter(ctx_, QStringLiteral("0"), 10);
    } else {
      ctx.weekFilePath.clear();
      r = SaveDay(ctx.currentTab, false);
    }
    WriteWeekOption(ctx_, 0);
    return r.outcome();
  });
}

SaveResult DayFiles::SaveDayAs(int n, const QString& kind) {
  return attemptSave([&]() -> SaveResult {
    if (kind == kKindWeek) {
      WriteDialogFlag(ctx_, QStringLiteral("1"), 10);
      const SaveResult r = SaveWeek();
      if (r == SaveResult::Saved) {
        WriteSaveAlter(ctx_, QStringLiteral("0"), 10);
        for (int i = 0; i <= 7; ++i) {
          WriteSaveAlter(ctx_, QStringLiteral("0"), i);
          WriteDialogFlag(ctx_, QStringLiteral("1"), i);
        }
      }
      return r;
    }
    const QString name = saveDialog(kind + QStringLiteral("数据另存为..."),
                                    RememberedFile(ctx_.labelMode, ctx_.dayFilePaths[size_t(n)]));
    if (name.isEmpty()) return SaveResult::Cancelled;
    Outcome written = WriteDayFile(name, kind, false, n);
    if (written) WriteFilePath(ctx_, folderOf(name));
    return written;
  });
}

namespace {
bool currentDayHasDishes(DataModule& dm) {
  db::Table& t = dm.day.currentDishes();
  return t.isOpen() && !t.isEmpty();
}
}  // namespace

void DayFiles::showWholeDay() {
  UnfilterDayTables(dm_.day);
  view_.meals().pressWholeDayButton();
  ctx_.meal = kWholeDay;
  ctx_.notifyShown();
}

Outcome DayFiles::saveCurrentDayAs(const QString& kind) {
  if (!currentDayHasDishes(dm_)) return {};
  ws_.PostPendingEdits();
  return SaveDayAs(ctx_.currentTab, kind).outcome();
}

Outcome DayFiles::saveAs() {
  return attempt([&]() -> Outcome {
    const QString kind = ReadSaveMode(ctx_) != 0 ? kKindWeek : kKindDay;
    showWholeDay();
    return saveCurrentDayAs(kind);
  });
}

Outcome DayFiles::saveOtherModeOrMeal(bool otherMode, const QString& meal) {
  return attempt([&]() -> Outcome {
    QString kind = meal;
    if (otherMode) {
      const bool weekMode = ReadSaveMode(ctx_) != 0;
      kind = weekMode ? kKindDay : kKindWeek;
      showWholeDay();
      // In week save mode the week's change mark stays until the week is
      // saved: a cancelled or failed day save must not hide it.
      if (!weekMode) {
        WriteWeekOption(ctx_, 0);
        WriteSaveAlter(ctx_, QStringLiteral("1"), ctx_.currentTab);
      }
    }
    return saveCurrentDayAs(kind);
  });
}

// ---- opening -----------------------------------------------------------------

Outcome DayFiles::askToSaveBeforeReplacing() {
  AppContext& ctx = ctx_;
  // The summary tab takes no file and an appended file keeps the day's rows.
  if (ctx.onSummaryTab()) return {};
  if (Outcome posted = attempt([&] { ws_.PostPendingEdits(); }); !posted) return posted;
  const bool week = ReadSaveMode(ctx_) != 0;
  const int t = ctx.currentTab;
  if (!FlagSet(ReadSaveAlter(ctx_, week ? 10 : t))) return {};
  QuestionDialog& dlg = dm_.UserDlg1;
  dlg.title = QStringLiteral("操作提示");
  dlg.lines = {QString(), week ? QStringLiteral("  数据文件组有更改，是否保存？")
                               : QStringLiteral("  周") + WeekdayName(t) +
                                     QStringLiteral("数据已更改，是否保存？")};
  dlg.buttons = {QStringLiteral("保存"), QStringLiteral("不保存"), QStringLiteral("取消")};
  dlg.defaultButton = 0;
  switch (dlg.show()) {
    case 0:
      return (week ? SaveWeek() : SaveDay(t, false)).outcome();
    case 1:
      return {};
    default:
      return Outcome::cancelled();
  }
}

Outcome DayFiles::open(bool append) {
  return attempt([&]() -> Outcome {
    Outcome out;
    if (!append) {
      out = askToSaveBeforeReplacing();
      if (!out) return out;
    }
    const QString path = dm_.prompter().openFile(QStringLiteral("打开数据文件"), DayFileFolder(ctx_),
                                                 DayFileFilter(ctx_.labelMode));
    if (path.isEmpty()) return Outcome::cancelled();
    view_.grids().setFoodNameColumnsEditable(true);
    // Something there that is no readable file gets the open's own refusal.
    if (!QFileInfo::exists(path))
      return Outcome::error(QStringLiteral("文件不存在！请正确选择文件名后再打开。"));
    ws_.CloseDayTables();
    return out.add(OpenDataFile(path, append ? kOpenAppend : kOpenReplace, !append));
  });
}

Outcome DayFiles::OpenDataFile(const QString& path, const QString& name, bool addRecent) {
  AppContext& ctx = ctx_;
  view_.results().resetResultsPages();
  view_.saveMenus().enableSaveMenus(true);
  // The summary tab takes no file; a file that is not loaded leaves the
  // tab as it was, with its tables open again.
  Outcome out = ctx.onSummaryTab() ? Outcome::cancelled() : LoadDataFile(path, name);
  if (!out) {
    out.noticeOf(reopenCurrentTab());
    return out;
  }
  view_.results().zoomResults(view_.results().resultsEnlarged());
  WriteFilePath(ctx_, folderOf(path));
  if (addRecent) UpdateRecentFiles(ctx_.labelMode, QFileInfo(path).absoluteFilePath());
  view_.meals().restoreExtraMealButtons();
  if (ReadSaveMode(ctx_) == 0)
    WriteDialogFlag(ctx_, QStringLiteral("0"), ctx.currentTab);
  else
    WriteDialogFlag(ctx_, ctx.weekGroupLoaded == 1 ? QStringLiteral("0") : QStringLiteral("1"), 10);
  return out;
}

Outcome DayFiles::OpenCommandLineFile(const QString& pathIn) {
  return attempt([&]() -> Outcome {
    // A copy: the caller may pass the remembered week path itself.
    const QString path = pathIn;
    if (path.isEmpty()) return {};
    AppContext& ctx = ctx_;
    const int weekLoaded = ctx.weekGroupLoaded;
    view_.grids().setFoodNameColumnsEditable(true);
    ctx.weekFilePath.clear();
    // Only a week file stays the week's file: a week save must never go
    // without a question into the day file named on the command line.
    Outcome out = LoadDataFile(path, QString());
    if (ctx.weekGroupLoaded != 1) {
      ctx.weekFilePath.clear();
      weekFile_.clear();
    }
    // The command line's file does not change the recent list, Fielpath or
    // whether a week group counts as loaded.
    ctx.weekGroupLoaded = weekLoaded;
    return out;
  });
}

QStringList DayFiles::RecentFileCaptions() const {
  QStringList out;
  for (const QString& p : ReadRecentFiles(ctx_.labelMode))
    if (!p.isEmpty()) out << QString::number(out.size()) + QStringLiteral("& ") + p;
  return out;
}

Outcome DayFiles::reopen(const QString& caption) {
  return attempt([&]() -> Outcome {
    const int blank = caption.indexOf(QLatin1Char(' '));
    if (blank < 0) return {};
    Outcome out = askToSaveBeforeReplacing();
    if (!out) return out;
    return out.add(OpenDataFile(caption.mid(blank + 1), kOpenReplace, false));
  });
}

void DayFiles::assignDayPaths(const QString& path) {
  AppContext& ctx = ctx_;
  for (int n = 0; n <= 7; ++n)
    ctx.dayFilePaths[size_t(n)] = ctx_.appFileExists(kWorking + QStringLiteral("Zelk") +
                                                     QString::number(n) + QStringLiteral(".ini"))
                                      ? withoutExtension(path)
                                      : ctx.baseCaption;
}

namespace {

// The archive component's read limits and member check for one open.
class CheckedRestore {
 public:
  explicit CheckedRestore(Archive& a)
      : a_(a), limits_(a.ReadLimits()), onRestore_(a.OnRestoreFile), onProgress_(a.OnProgress) {
    a_.setReadLimits({kMaxMemberBytes, kMaxRestoredBytes, kMaxListBytes});
  }
  ~CheckedRestore() {
    a_.setReadLimits(limits_);
    a_.OnRestoreFile = onRestore_;
    a_.OnProgress = onProgress_;
  }
  CheckedRestore(const CheckedRestore&) = delete;
  CheckedRestore& operator=(const CheckedRestore&) = delete;
  // The progress handler the component had before (it still hears of the
  // run).
  const Archive::ProgressEvent& outerProgress() const { return onProgress_; }

 private:
  Archive& a_;
  Archive::Limits limits_;
  Archive::RestoreFileEvent onRestore_;
  Archive::ProgressEvent onProgress_;
};

// Restores a day or week file into the staging folder once it has passed
// the checks: its member list must fit the file's kind before anything is
// inflated, and the restore takes only the listed members, each within the
// bounds, at their listed sizes. The file's message when it is refused. A
// long restore reports its progress.
Result<FileKind> restoreChecked(AppContext& ctx, const QString& path, const QString& folder,
                                const std::function<void(int)>& progress) {
  const QFileInfo info(path);
  if (!info.exists()) return Outcome::warning(QStringLiteral("此文件不存在"));
  // A folder, a pipe or a device is never opened (a pipe would wait for a
  // writer); neither is a file that cannot be read.
  if (!info.isFile() || !info.isReadable()) return Outcome::error(kInvalidFile);
  ArchiveRun run(ctx.backupFile1);
  CheckedRestore checked(*run.operator->());
  QStringList lines;
  QString title;
  if (!run->ReadArchiveInfo(path, &lines, title)) return Outcome::error(kInvalidFile);
  const FileKind kind = classify(ctx, lines);
  const std::optional<ListedMembers> listed =
      kind == FileKind::None ? std::nullopt : listedMembers(ctx, kind, lines, run->FileCount());
  if (!listed && kind != FileKind::None) {
    // A list that fits but for its sizes is told by the limit it passes.
    if (const auto all = listedMembers(ctx, kind, lines, run->FileCount(), false); all)
      return Outcome::warning(beyondBoundsMessage(*all));
  }
  if (!listed || listed->taken.isEmpty()) return Outcome::warning(kDamagedFile);
  RestoreListedOnly(*run.operator->(), *listed, kMaxRestoredBytes, kMaxListBytes);
  qint64 total = 0;
  for (const qint64 size : listed->taken) total += size;
  const bool showProgress = progress && total >= DayFiles::kLongRestoreBytes;
  if (showProgress) {
    run->OnProgress = [&](Archive& a, const QString& file, int percent, bool& goOn) {
      if (!file.isEmpty()) progress(std::clamp(percent, 0, 100));
      const Archive::ProgressEvent& outer = checked.outerProgress();
      if (outer) outer(a, file, percent, goOn);
    };
  }
  const bool restored = run->unpack(path, folder) && run->ErrorCode() == beNone;
  if (showProgress) progress(-1);
  if (!restored || !RestoredAsListed(folder, listed->taken)) return Outcome::error(kInvalidFile);
  return kind;
}

}  // namespace

Outcome DayFiles::readRestoredDay(const QString& folder, const QString& name, RestoredDay& day,
                                  bool week) {
  return ReadRestoredDay(folder, name, day, week, &workProgress);
}

Result<bool> RestoreCheckedDayFile(AppContext& ctx, const QString& path, const QString& folder) {
  const Result<FileKind> restored = restoreChecked(ctx, path, folder, {});
  if (!restored) return restored.outcome();
  return restored.value() == FileKind::Week;
}

namespace {

// Tables of another engine (the files of the original program), a damaged
// member or values no food row holds: nothing is taken from the file.
QString restoredTableError(const QString& name, bool week) {
  return week ? QStringLiteral("文件打开错误(Error 011)\r") + name + QStringLiteral("_s.Dat")
              : QStringLiteral("文件打开错误(该文件可能不存在或损坏) Error: 02101");
}

}  // namespace

Outcome ReadRestoredDay(const QString& folder, const QString& name, RestoredDay& day, bool week,
                        WorkProgress* progress) {
  const QString tableError = restoredTableError(name, week);
  const QString beyondRows = beyondRowsMessage(QStringLiteral("此文件的一日数据"));
  db::Table dishes, foods;
  dishes.bind(folder, name + QStringLiteral("_M.Dat"));
  foods.bind(folder, name + QStringLiteral("_S.Dat"));
  // A pair whose pages show it as the read would keep it is not read here.
  if (dishes.exists() && foods.exists()) {
    if (std::optional<RestoredDay> paged = RestoredDay::ofPages(dishes.filePath(), foods.filePath())) {
      if (paged->dishCount() > size_t(daylimits::kMaxTableRows) || paged->foodCount() > size_t(daylimits::kMaxTableRows))
        return Outcome::warning(beyondRows);
      day = std::move(*paged);
      return {};
    }
  }
  const Outcome dishesOpened = attempt(tableError, [&] {
    if (!dishes.exists()) throw db::Error(name);
    dishes.open();
  });
  if (!dishesOpened) return dishesOpened;
  // A day without its food table would load its dishes alone.
  const Outcome foodsOpened = attempt(QStringLiteral("文件打开错误(Error 013)"), [&] {
    if (!foods.exists()) throw db::Error(name);
    foods.open();
  });
  if (!foodsOpened) return foodsOpened;
  if (dishes.recordCount() > daylimits::kMaxTableRows || foods.recordCount() > daylimits::kMaxTableRows)
    return Outcome::warning(beyondRows);
  return attempt(tableError, [&] { day = RestoredDay(ReadCheckedDayRows(dishes, foods, progress)); });
}

Outcome ReadRestoredDay(const QString& folder, const QString& name, DayRows& rows, bool week,
                        WorkProgress* progress) {
  RestoredDay day;
  if (Outcome read = ReadRestoredDay(folder, name, day, week, progress); !read) return read;
  return attempt(restoredTableError(name, week), [&] { rows = day.rows(); });
}

Outcome DayFiles::LoadDataFile(const QString& path, const QString& name) {
  AppContext& ctx = ctx_;
  const int t = ctx.currentTab;
  const bool append = name == kOpenAppend;
  const QString p = ctx.dayPrefix().toLower();
  const QString P = ctx.dayPrefix();
  FlagGuard busy(dm_.flags.resultsSwitch);

  // A staging folder of its own: nothing of an earlier load or save mixes
  // in, and it goes with every way out of this routine.
  if (Outcome made = EnsureAppFolder(ctx_.appFolder(), kTemp); !made) return made;
  QTemporaryDir stage(ctx_.appFile(kTemp) + QStringLiteral("RestoreXXXXXX"));
  if (!stage.isValid()) return Outcome::error(QStringLiteral("无效的数据文件！ Error: 0102"));
  staging_ = stage.path();
  const Result<FileKind> restored = restoreChecked(ctx_, path, stage.path(), restoreProgress);
  if (!restored) return restored.outcome();
  const FileKind kind = restored.value();
  const QString folder = stage.path();
  Outcome out;
  auto dropSettings = [&] {
    if (ctx.weekGroupLoaded == 1)
      out.noticeOf(DeleteFolderFiles(ctx_.appFolder(), kWorking, QStringLiteral("ini")));
    else
      QFile::remove(ctx_.appFile(kWorking + tabName(ctx_, t) + QStringLiteral(".ini")));
  };
  auto markLoaded = [&](int n) {
    if (append)
      MarkChanged(ctx_);
    else
      WriteSaveAlter(ctx_, QStringLiteral("0"), ReadSaveMode(ctx_) != 0 ? 10 : n);
  };

  if (kind == FileKind::Day) {
    const QString ini = in(folder, p + QStringLiteral(".ini"));
    if (fileExists(in(folder, P + QStringLiteral(".Dat"))))
      return Outcome::information(kOldVersion);
    RestoredDay day;
    if (Outcome read = readRestoredDay(folder, P, day, false); !read) return read;
    const int works = fileExists(ini) ? ReadIniWorks(ctx_.ini, ini) : 11;
    if (append) {
      // The day the file joins stays within what a file can hold.
      qsizetype dishes = 0, foods = 0;
      // A day that does not read fails the append's own read below.
      attempted([&] {
        db::Table d, f;
        d.bind(ctx_.appFile(kWorking), tabName(ctx_, t) + dayfields::kDishFile);
        f.bind(ctx_.appFile(kWorking), tabName(ctx_, t) + dayfields::kFoodFile);
        if (d.exists()) dishes = (d.open(), d.recordCount());
        if (f.exists()) foods = (f.open(), f.recordCount());
      });
      if (!daylimits::rowsFit(dishes + qsizetype(day.dishCount()), foods + qsizetype(day.foodCount())))
        return Outcome::warning(beyondRowsMessage(QStringLiteral("追加后的当日数据")));
    }

    dropSettings();
    markLoaded(t);
    WriteDialogFlag(ctx_, QStringLiteral("0"), t);
    int n = t;
    if (works > 9 || ctx.labelMode) {
      summary_.EndWeekSummary(0);
      ctx.currentTab = t;
      view_.grids().selectTab(t);
    } else {
      summary_.ShowSummaryFile(path);
      n = 7;
    }
    out.noticeOf(attempt([&] {
      ws_.CloseDayTables();
      const QString dish = tabName(ctx_, n) + dayfields::kDishFile;
      const QString food = tabName(ctx_, n) + dayfields::kFoodFile;
      if (append) {
        DayRows all = ReadDayFiles(ctx_.appFile(kWorking), dish, food, &workProgress);
        all.dishes.append(day.rows().dishes);
        all.foods.append(day.rows().foods);
        day = RestoredDay(std::move(all));
      }
      QDir().mkpath(ctx_.appFile(kWorking));
      day.write(ctx_.appFile(kWorking), dish, food, &workProgress);
    }));
    if (fileExists(ini))
      CopyFileByStream(ini, ctx_.appFile(kWorking) + tabName(ctx_, n) + QStringLiteral(".ini"));
    if (!append) ctx.dayFilePaths[size_t(n)] = withoutExtension(path);
    ctx.weekGroupLoaded = 0;
  } else {
    if (ctx.labelMode)
      return Outcome::information(
          QStringLiteral("这是一个包含多日的营养计算文件，不能在营养标签功能下打开。"));
    std::array<std::optional<RestoredDay>, 8> days;
    for (int n = 0; n <= 7; ++n) {
      const QString name = QStringLiteral("Zelk") + QString::number(n);
      if (!fileExists(in(folder, name + QStringLiteral(".ini"))) ||
          !fileExists(in(folder, name + QStringLiteral("_M.Dat"))))
        continue;
      if (fileExists(in(folder, name + QStringLiteral(".Dat"))))
        return Outcome::information(kOldVersion);
      RestoredDay day;
      if (Outcome read = readRestoredDay(folder, name, day, true); !read) return read;
      days[size_t(n)] = std::move(day);
    }
    // A list that names a week over members of no day would empty every
    // workspace.
    if (std::none_of(days.begin(), days.end(), [](const auto& d) { return d.has_value(); }))
      return Outcome::warning(kDamagedFile);
    // The days that did not open are told before the question.
    const Result<int> counted = ws_.CountDaysWithData();
    dm_.prompter().show(counted.outcome());
    if (counted.value() > 0 &&
        !dm_.prompter().confirm(QStringLiteral(
            "  将要打开一周的计算文件，若继续进行，将会覆盖其它\r  工作区中已存在的食物数据。\r\r  要继续吗？")))
      return Outcome::cancelled();

    dropSettings();
    markLoaded(t);
    if (days[7])
      summary_.ShowSummaryTab(true);
    else
      summary_.EndWeekSummary(0);
    out.noticeOf(attempt([&] {
      ws_.CloseDayTables();
      QDir().mkpath(ctx_.appFile(kWorking));
      for (int n = 0; n <= 7; ++n) {
        const QString name = QStringLiteral("Zelk") + QString::number(n);
        if (days[size_t(n)] || ctx_.appFileExists(kWorking + name + dayfields::kDishFile))
          days[size_t(n)].value_or(RestoredDay()).write(ctx_.appFile(kWorking), name + dayfields::kDishFile,
                                                         name + dayfields::kFoodFile, &workProgress);
      }
    }));
    for (int n = 0; n <= 7; ++n) {
      const QString ini = in(folder, QStringLiteral("zelk") + QString::number(n) + QStringLiteral(".ini"));
      if (fileExists(ini))
        CopyFileByStream(ini, ctx_.appFile(kWorking) + QStringLiteral("Zelk") + QString::number(n) +
                                  QStringLiteral(".ini"));
    }
    assignDayPaths(path);
    ctx.weekFilePath = path;
    weekFile_ = path;
    ctx.weekGroupLoaded = 1;
  }
  out.noticeOf(adoptLoadedPerson());
  return out.noticeOf(finishLoad());
}

Outcome DayFiles::adoptLoadedPerson() {
  // The day is compared with the person of its own settings, not with the
  // one set last for another day.
  SettingsModel person(ctx_, dm_.prompter(), &dm_);
  const Outcome out = person.adoptDayPerson();
  view_.results().showReferenceValues();
  return out;
}

Outcome DayFiles::reopenCurrentTab() {
  AppContext& ctx = ctx_;
  if (ctx.onSummaryTab()) {
    if (dm_.prompter().show(ws_.OpenSummaryTables(kWorking, QStringLiteral("Zelk7"))))
      view_.grids().bindGridsToSummary();
    return {};
  }
  if (!dm_.prompter().show(ws_.OpenDayTables(kWorking, tabName(ctx_, ctx.currentTab)))) return {};
  view_.grids().bindGridsToDay();
  return Outcome().noticeOf(attempt([&] {
    if (ctx.recipeMode()) RefilterDayTables(dm_.day, 0, 0);
  }));
}

Outcome DayFiles::finishLoad() {
  AppContext& ctx = ctx_;
  Outcome out = ws_.ShowDayTab(1);
  out.noticeOf(attempt([&] {
    if (!ctx.recipeMode())
      UnfilterDayTables(dm_.day);
    else if (!ctx.onSummaryTab())
      RefilterDayTables(dm_.day, 0, 0);
  }));
  return out;
}

// ---- new ---------------------------------------------------------------------

Outcome DayFiles::clearAll() {
  return attempt([&]() -> Outcome {
    AppContext& ctx = ctx_;
    Outcome out;
    if (ws_.AnyDayChanged() && dm_.prompter().message(PromptKind::Warning, QStringLiteral("操作提示"),
                                                      QStringLiteral("数据已更改，是否保存？"),
                                                      PromptButtons::YesNo) == PromptAnswer::Yes) {
      // Whatever was not saved stays: New empties nothing then.
      if (ReadSaveMode(ctx_) != 0) {
        const SaveResult saved = SaveWeek();
        out.add(saved.outcome());
        if (saved != SaveResult::Saved) return out;
        WriteDialogFlag(ctx_, QStringLiteral("1"), 10);
        WriteSaveAlter(ctx_, QStringLiteral("0"), 10);
      } else {
        ctx.weekFilePath.clear();
        const SaveResult saved = SaveDay(ctx.currentTab, false);
        out.add(saved.outcome());
        if (saved != SaveResult::Saved) return out;
        WriteDialogFlag(ctx_, QStringLiteral("0"), ctx.currentTab);
        WriteSaveAlter(ctx_, QStringLiteral("0"), ctx.currentTab);
      }
    }
    if (summary_.active()) {
      view_.meals().showEntryControls(true);
      summary_.EndWeekSummary(0);
    }
    for (int i : {0, 1, 2, 3, 4, 5, 6, 7, 10}) {
      WriteDialogFlag(ctx_, QStringLiteral("1"), i);
      WriteSaveAlter(ctx_, QStringLiteral("0"), i);
    }
    ws_.CloseDayTables();
    DeleteFolder(ctx_.appFolder(), kWorking);
    ctx.currentTab = 0;
    if (Outcome opened = ws_.OpenDayTables(kWorking, ctx.dayPrefix() + QStringLiteral("0")); !opened)
      return out.add(opened);
    for (QString& p : ctx.dayFilePaths) p.clear();
    ctx.weekFilePath.clear();
    weekFile_.clear();
    ctx.weekGroupLoaded = 0;
    view_.results().clearResultPanels();
    ResetStatusCaptions(ctx_);
    view_.saveMenus().enableSaveMenus(false);
    view_.results().resetResultsPages();
    view_.grids().bindGridsToDay();
    view_.grids().selectTab(0);
    if (ctx.labelMode) {
      view_.meals().pressWholeDayButton();
      view_.meals().selectMeal(kWholeDay);
    } else {
      view_.meals().selectMeal(QStringLiteral("早餐"));
    }
    view_.grids().focusEntryGrid();
    view_.entryWindows().closeEntryWindows();
    view_.results().zoomResults(view_.results().resultsEnlarged());
    ctx.shown.title = ctx.baseCaption;
    ctx.notifyShown();
    if (ctx_.appFileExists(kWorking + tabName(ctx_, 0) + QStringLiteral(".ini")))
      RefreshWorkspaceStatus(ctx_);
    else if (settingsForNewWorkspace)
      settingsForNewWorkspace();
    return out;
  });
}

}  // namespace zelk
