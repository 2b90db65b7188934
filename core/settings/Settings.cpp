/*
 * Reads and writes the program options and the calculation settings of the tabs, both kept as INI
 * files, and mirrors part of them in the context for the window to show. A call builds the file
 * path from the context, then goes through an INI cache with a section, a key and often a default.
 * Plain accessors just return or store a value, while ReadDishEntryMode, ReadSaveMode and
 * ReadDinersAndMealRatios also set context fields and call notifyShown(). InitWorkspaceIni fills a
 * workspace file from Options.ini, and RefreshWorkspaceStatus later reads such a file back into
 * the shown values.
 */
#include "core/settings/Settings.h"

#include "core/context/AppContext.h"
#include "core/routines/UnitsAndText.h"
#include "core/basedata/Folders.h"
#include "core/ciphers/ScrambledNames.h"
#include "core/settings/IniKeys.h"
#include "platform/ini/IniFile.h"

namespace zelk {
namespace {

using inikeys::kZElkOption;
using inikeys::kOption;
using inikeys::kName;
using inikeys::kInt;
using inikeys::kDiners;
using inikeys::kMealRatios;
using inikeys::kMethod;
using inikeys::kAgeBand;
using inikeys::kSex;
using inikeys::kActivity;
using inikeys::kPregnantBox;
using inikeys::kPregnant;
using inikeys::kLactating;
using inikeys::kWeightUnit;
using inikeys::kEnergyUnit;
using inikeys::kPage;
using inikeys::kWorks;
using inikeys::kPregnancyStage;
using inikeys::kSummaryDiners;
using inikeys::kSummaryDinersCount;
const QString& kWeightAttr = inikeys::kWeightBasis;

using inikeys::kRatioKeys;
// Breakfast, lunch and dinner, in the same order as kRatioKeys; both arrays are read with one
// index, so they have to be reordered together. The text is UTF-8 because of the wide range sign,
// hence fromUtf8 here and fromLatin1 for the keys.
const char* const kRatioDefaults[3] = {"25～30", "40", "30～35"};

QString ratioKey(int i) { return QString::fromLatin1(kRatioKeys[i]); }
QString ratioDefault(int i) { return QString::fromUtf8(kRatioDefaults[i]); }

// Starts with a space on purpose: InitWorkspaceIni cuts a shown share at its first space, which
// turns "40 ％" back into the bare "40" that the files store.
const QString kPercentSuffix = QStringLiteral(" ％");

// The spelling is part of the file format. With another spelling, folders stored under this key
// would no longer be found.
const QString kFilePath = QStringLiteral("Fielpath");
const QString kWeek = QStringLiteral("Week");
const QString kButtonMov = QStringLiteral("ButtonMov");
const QString kDefault1 = QStringLiteral("Default1");
const QString kMDbBox = QStringLiteral("MDbBox");
const QString kMDBase = QStringLiteral("MDBase");
const QString kWordDot = QStringLiteral("WordDot");
const QString kFooter = QStringLiteral("Footer");

// The number becomes part of the key: n = 3 gives "SaveAlter3" and n = 10 gives "SaveAlter10".
QString saveAlterKey(int n) { return QStringLiteral("SaveAlter") + QString::number(n); }
QString dialogKey(int n) { return QStringLiteral("Dialog") + QString::number(n); }

QString opt(const AppContext& ctx) { return ctx.appFile(QStringLiteral("Options.ini")); }

}  // namespace

QString OptionsIniPath(const AppContext& ctx) { return opt(ctx); }

// ---- Options.ini ----------------------------------------------------------------
//
// Each accessor below is written once, over the file and the INI cache it
// goes through: the run's, its context's folder and cache.

namespace {

// Pairs the cache with the file path for the length of one call. The cache is held by reference,
// so an instance must not outlive the context it came from.
struct Options {
  ini::IniCache& cache;
  QString path;
};

Options of(const AppContext& ctx) { return {ctx.ini, opt(ctx)}; }

bool writeFilePath(const Options& o, const QString& folder) {
  return o.cache.writeString(o.path, kZElkOption, kFilePath, folder);
}
QString readFilePath(const Options& o) { return o.cache.readString(o.path, kZElkOption, kFilePath); }

bool writeWeekOption(const Options& o, int value) {
  return o.cache.writeInt(o.path, kOption, kWeek, value);
}
int readWeekOption(const Options& o) { return o.cache.readInt(o.path, kOption, kWeek, 0); }

bool writeSaveAlter(const Options& o, const QString& value, int n) {
  return o.cache.writeString(o.path, kZElkOption, saveAlterKey(n), value);
}
// The write takes text and the read gives a number; 111 is returned for a key that was not
// written, which keeps it apart from a stored 0 or 1.
int readSaveAlter(const Options& o, int n) {
  return o.cache.readInt(o.path, kZElkOption, saveAlterKey(n), 111);
}

bool writeDialogFlag(const Options& o, const QString& value, int n) {
  return o.cache.writeString(o.path, kZElkOption, dialogKey(n), value);
}
int readDialogFlag(const Options& o, int n) {
  return o.cache.readInt(o.path, kZElkOption, dialogKey(n), 111);
}

// Hands both keys to the cache in one call, so the two flags of a tab go into the file together
// instead of in two separate rewrites.
bool writeSaveAlterAndDialogFlag(const Options& o, const QString& saveAlter,
                                 const QString& dialog, int n) {
  return o.cache.writeStrings(o.path, kZElkOption,
                              {{saveAlterKey(n), saveAlter}, {dialogKey(n), dialog}});
}

bool writeDishEntryMode(const Options& o, bool firstButtonDown) {
  return o.cache.writeBool(o.path, kButtonMov, kDefault1, firstButtonDown);
}

bool writeWorkMode(const Options& o, int value) {
  return o.cache.writeInt(o.path, kMDbBox, kMDBase, value);
}
int readWorkMode(const Options& o) { return o.cache.readInt(o.path, kMDbBox, kMDBase, 1); }

}  // namespace

bool WriteFilePath(const AppContext& ctx, const QString& folder) {
  return writeFilePath(of(ctx), folder);
}
QString ReadFilePath(const AppContext& ctx) { return readFilePath(of(ctx)); }

QString ReadImeName(const AppContext& ctx) {
  return ctx.ini.readString(opt(ctx), QStringLiteral("IME"), kName);
}

int ReadImeMode(const AppContext& ctx) {
  return ctx.ini.readInt(opt(ctx), QStringLiteral("IME"), QStringLiteral("Ime"), 0);
}

bool WriteWeekOption(const AppContext& ctx, int value) { return writeWeekOption(of(ctx), value); }
int ReadWeekOption(const AppContext& ctx) { return readWeekOption(of(ctx)); }

bool WriteSaveAlter(const AppContext& ctx, const QString& value, int n) {
  return writeSaveAlter(of(ctx), value, n);
}
int ReadSaveAlter(const AppContext& ctx, int n) { return readSaveAlter(of(ctx), n); }

bool WriteDialogFlag(const AppContext& ctx, const QString& value, int n) {
  return writeDialogFlag(of(ctx), value, n);
}
int ReadDialogFlag(const AppContext& ctx, int n) { return readDialogFlag(of(ctx), n); }

bool WriteSaveAlterAndDialogFlag(const AppContext& ctx, const QString& saveAlter,
                                 const QString& dialog, int n) {
  return writeSaveAlterAndDialogFlag(of(ctx), saveAlter, dialog, n);
}

bool WriteDishEntryMode(const AppContext& ctx, bool firstButtonDown) {
  return writeDishEntryMode(of(ctx), firstButtonDown);
}

// Stores the state held in the context, the one ReadDishEntryMode keeps there, so the caller need
// not pass it.
bool WriteDishEntryMode(const AppContext& ctx) {
  return WriteDishEntryMode(ctx, ctx.dishEntryFirstButtonDown);
}

// The context field is set before notifyShown(), so whoever reacts to the notice already finds the
// new value.
bool ReadDishEntryMode(AppContext& ctx) {
  const bool first = ctx.ini.readBool(opt(ctx), kButtonMov, kDefault1, true);
  ctx.dishEntryFirstButtonDown = first;
  ctx.notifyShown();
  return first;
}

bool WriteWorkMode(const AppContext& ctx, int value) { return writeWorkMode(of(ctx), value); }
int ReadWorkMode(const AppContext& ctx) { return readWorkMode(of(ctx)); }

// The value is kept in the context and returned as read, even when it is neither 0 nor 1. A stored
// 5, for example, leaves the shown save mode as it was, but MarkChanged still treats it as the
// week mode because it is not 0.
int ReadSaveMode(AppContext& ctx) {
  const int mode = ctx.ini.readInt(opt(ctx), kOption, QStringLiteral("SaveDefault"), 0);
  ctx.saveMode = mode;
  if (mode == 0 || mode == 1) {
    ctx.shown.saveMode.show(mode);
    ctx.notifyShown();
  }
  return mode;
}

bool WriteOptionString(const AppContext& ctx, const QString& section, const QString& key,
                       const QString& value) {
  return ctx.ini.writeString(opt(ctx), section, key, value);
}

QString ReadOptionString(const AppContext& ctx, const QString& section, const QString& key) {
  return ctx.ini.readString(opt(ctx), section, key);
}

bool WriteOptionInt(const AppContext& ctx, const QString& section, const QString& key, int value) {
  return ctx.ini.writeInt(opt(ctx), section, key, value);
}

int ReadOptionInt(const AppContext& ctx, const QString& section, const QString& key,
                  int defaultValue) {
  return ctx.ini.readInt(opt(ctx), section, key, defaultValue);
}

// The footer is stored enciphered, so it has to be read and written through this pair;
// ReadOptionString would return the enciphered text.
QString ReadSignature(const AppContext& ctx) {
  return scrambled::DecodeSignature(ReadOptionString(ctx, kWordDot, kFooter));
}

bool WriteSignature(const AppContext& ctx, const QString& text) {
  return WriteOptionString(ctx, kWordDot, kFooter, scrambled::EncodeSignature(text));
}

// Besides returning the diners, this overwrites both sets of shares in the context with the
// defaults of Options.ini. InitWorkspaceIni depends on that side effect for the shares it copies.
int ReadDinersAndMealRatios(AppContext& ctx) {
  const QString path = opt(ctx);
  const int diners = ctx.ini.readInt(path, kDiners, kInt, 1);
  for (int i = 0; i < 3; ++i) {
    const QString share = ctx.ini.readString(path, kMealRatios, ratioKey(i), ratioDefault(i));
    // The context holds display text, not the stored value: "40" becomes "40 ％". Code that writes
    // it back has to take the suffix off first.
    ctx.mealRatios[size_t(i)] = share + kPercentSuffix;
    ctx.recommendedShares[size_t(i)] = share + kPercentSuffix;
  }
  ctx.notifyShown();
  return diners;
}

QString ReadAgeBandName(ini::IniCache& cache, const QString& iniPath) {
  return cache.readString(iniPath, kAgeBand, kName);
}
// Gives whole numbers. Where the half-year band "0.5" matters, read the same key as text, as
// InitWorkspaceIni does.
int ReadAgeBand(ini::IniCache& cache, const QString& iniPath) {
  return cache.readInt(iniPath, kAgeBand, kInt, 111);
}
QString ReadSex(ini::IniCache& cache, const QString& iniPath) {
  return cache.readString(iniPath, kSex, kName, QStringLiteral("男"));
}
QString ReadActivityLevel(ini::IniCache& cache, const QString& iniPath) {
  return cache.readString(iniPath, kActivity, kName, QStringLiteral("轻体力"));
}
QString ReadPregnantFlag(ini::IniCache& cache, const QString& iniPath) {
  return cache.readString(iniPath, kPregnantBox, kName, QStringLiteral("False"));
}
QString ReadPregnancyStage(ini::IniCache& cache, const QString& iniPath) {
  return cache.readString(iniPath, kPregnant, kPregnancyStage, QStringLiteral("无"));
}
QString ReadLactatingFlag(ini::IniCache& cache, const QString& iniPath) {
  return cache.readString(iniPath, kLactating, kName, QStringLiteral("False"));
}
QString ReadEnergyUnit(ini::IniCache& cache, const QString& iniPath) {
  return cache.readString(iniPath, kEnergyUnit, kName);
}
int ReadEnergyUnitIndex(ini::IniCache& cache, const QString& iniPath) {
  return cache.readInt(iniPath, kEnergyUnit, kInt, 0);
}
QString ReadWeightUnit(ini::IniCache& cache, const QString& iniPath) {
  return cache.readString(iniPath, kWeightUnit, kName);
}
int ReadWeightUnitIndex(ini::IniCache& cache, const QString& iniPath) {
  return cache.readInt(iniPath, kWeightUnit, kInt, 0);
}

// Tries the present section, then the older one, then the built-in default. An empty value counts
// as absent at both steps, so a file with an empty new key still yields its older setting.
QString ReadWeightAttribute(ini::IniCache& cache, const QString& iniPath) {
  QString v = cache.readString(iniPath, kWeightAttr, kName);
  if (v.isEmpty()) v = cache.readString(iniPath, QStringLiteral("输入方式"), kName);
  return v.isEmpty() ? QStringLiteral("净重") : v;
}

int ReadIniWorks(ini::IniCache& cache, const QString& iniPath) {
  return cache.readInt(iniPath, kZElkOption, kWorks, 11);
}

// The prefix comes from the context, so the same n can name a different file after the label mode
// is switched. Set the mode before building paths.
QString WorkspaceIniPath(const AppContext& ctx, int n) {
  return ctx.appFile(folders::kWorking + ctx.prefixOfTab(n) + QString::number(n) +
                     QStringLiteral(".ini"));
}

QString WorkspaceIniPath(const AppContext& ctx) { return WorkspaceIniPath(ctx, ctx.currentTab); }

int ReadWorkspaceDiners(const AppContext& ctx, int n) {
  return ctx.ini.readInt(WorkspaceIniPath(ctx, n), kDiners, kInt, 1);
}

// Spells out the "Zelk" prefix instead of asking the context, so the answer is about the ordinary
// day file even in label mode.
int ReadWorkspaceWorks(const AppContext& ctx, int n) {
  return ReadIniWorks(ctx.ini, ctx.appFile(folders::kWorking + QStringLiteral("Zelk") +
                                           QString::number(n) + QStringLiteral(".ini")));
}

// In save mode 0 with tab 2 open this writes SaveAlter2 = 1; in another mode it writes SaveAlter10
// = 1, the flag for the whole week.
void MarkChanged(const AppContext& ctx) {
  WriteSaveAlter(ctx, QStringLiteral("1"), ctx.saveMode != 0 ? 10 : ctx.currentTab);
}

// Returns at once when a unit is stored, without a question. Otherwise one of the two callbacks
// runs, and either may be empty. An answer other than Yes takes the path of the default settings.
QString EnsureWeightUnit(Prompter& prompter, const AppContext& ctx,
                         const std::function<void()>& openSettingsFirstPage,
                         const std::function<void()>& writeDefaultSettings) {
  QString unit = ReadWeightUnit(ctx.ini, WorkspaceIniPath(ctx));
  if (!unit.isEmpty()) return unit;
  const QString text = QStringLiteral("请按如下选择 进行计算设置：\n\n"
                                      "点击[Yes]按钮打开设置窗口；点击[No]按钮沿用上次设置\n");
  const PromptAnswer r =
      prompter.message(PromptKind::Information, QString(), text, PromptButtons::YesNo);
  if (r == PromptAnswer::Yes) {
    if (openSettingsFirstPage) openSettingsFirstPage();
  } else if (writeDefaultSettings) {
    writeDefaultSettings();
  }
  // Read again because the callback may have written the file. The result can still be empty, for
  // example when the callback was not given, so callers have to expect that.
  return ReadWeightUnit(ctx.ini, WorkspaceIniPath(ctx));
}

QString UsKeyboardLayoutName() { return QStringLiteral("00000409"); }

// Primary 9 and sub 1 give 9 + 1024 = 1033, which is 409 in hexadecimal and is padded to
// "00000409", the US layout name above.
QString KeyboardLayoutName(int primary, int sub) {
  const quint32 id = quint32(primary) + quint32(sub) * 1024u;
  return QStringLiteral("%1").arg(id, 8, 16, QLatin1Char('0')).toUpper();
}

// Works through the settings one by one, taking each from Options.ini and writing it to workspace
// n. The shown values are set along the way and announced once more at the end.
void InitWorkspaceIni(AppContext& ctx, int n) {
  const QString ws = WorkspaceIniPath(ctx, n);
  const QString options = opt(ctx);
  ShownValues& shown = ctx.shown;

  ctx.ini.writeInt(ws, kZElkOption, kPage, n);
  ctx.ini.writeString(ws, kZElkOption, QStringLiteral("alter"), QStringLiteral("1"));
  ctx.ini.writeString(ws, kZElkOption, kWorks, QStringLiteral("10"));

  // Has to run before the share loop at the end: it loads ctx.mealRatios, from which that loop
  // writes the workspace's shares.
  const int diners = ReadDinersAndMealRatios(ctx);
  ctx.ini.writeInt(ws, kDiners, kInt, diners);
  shown.showDayDiners(diners);

  // The infant band is kept as "0.5": copy the number, not its integer reading.
  const QString band = ctx.ini.readString(options, kAgeBand, kInt).trimmed();
  // Checks that the text is a number without changing it: "0.5" is copied as "0.5", while an empty
  // or non-numeric text becomes "111", the mark for a band that is not set.
  bool bandIsNumber = false;
  band.toDouble(&bandIsNumber);
  ctx.ini.writeString(ws, kAgeBand, kInt, bandIsNumber ? band : QStringLiteral("111"));
  ctx.ini.writeString(ws, kAgeBand, kName, ReadAgeBandName(ctx.ini, options));
  ctx.ini.writeString(ws, kSex, kName, ReadSex(ctx.ini, options));
  ctx.ini.writeString(ws, kActivity, kName, ReadActivityLevel(ctx.ini, options));
  const QString pregnant = ReadPregnantFlag(ctx.ini, options);
  ctx.ini.writeString(ws, kPregnantBox, kName, pregnant);

  // Lactation takes precedence: if it is set, the stage is written empty, otherwise the stage is
  // copied and lactation is written as False. When the pregnancy box is not "True", the stage and
  // lactation keys of the workspace stay untouched.
  if (pregnant == QLatin1String("True")) {
    if (ReadLactatingFlag(ctx.ini, options) != QLatin1String("True")) {
      ctx.ini.writeString(ws, kPregnant, kPregnancyStage, ReadPregnancyStage(ctx.ini, options));
      ctx.ini.writeString(ws, kLactating, kName, QStringLiteral("False"));
    } else {
      ctx.ini.writeString(ws, kLactating, kName, QStringLiteral("True"));
      ctx.ini.writeString(ws, kPregnant, kPregnancyStage, QString());
    }
  }

  const QString weightUnit = ReadWeightUnit(ctx.ini, options);
  ctx.ini.writeInt(ws, kWeightUnit, kInt, ReadWeightUnitIndex(ctx.ini, options));
  ctx.ini.writeString(ws, kWeightUnit, kName, weightUnit);
  // The full unit name is shown here, whereas RefreshWorkspaceStatus shows the abbreviated form.
  shown.weightUnit = weightUnit;

  const QString energyUnit = ReadEnergyUnit(ctx.ini, options);
  ctx.ini.writeInt(ws, kEnergyUnit, kInt, ReadEnergyUnitIndex(ctx.ini, options));
  ctx.ini.writeString(ws, kEnergyUnit, kName, energyUnit);
  shown.energyUnit = energyUnit;

  const QString attribute = ReadWeightAttribute(ctx.ini, options);
  ctx.ini.writeString(ws, kWeightAttr, kName, attribute);
  shown.weightBasis.show(attribute);

  ctx.ini.writeInt(ws, kMethod, kInt, ctx.ini.readInt(options, kMethod, kInt, 2));

  for (int i = 0; i < 3; ++i)
    ctx.ini.writeString(ws, kMealRatios, ratioKey(i),
                        TextBefore(ctx.mealRatios[size_t(i)], QLatin1Char(' ')));
  ctx.notifyShown();
}

// Reads the current workspace file into the shown values. It also writes in one case: a file
// without a calculation method receives the one from Options.ini.
void RefreshWorkspaceStatus(AppContext& ctx) {
  const QString ws = WorkspaceIniPath(ctx);
  ShownValues& shown = ctx.shown;

  // The summary tab keeps its diners in a section of its own, so the flag decides which key is
  // read. Both default to 1.
  shown.summaryDiners = ctx.onSummaryTab();
  if (shown.summaryDiners)
    shown.diners.showCount(ctx.ini.readInt(ws, kSummaryDiners, kSummaryDinersCount, 1));
  else
    shown.diners.showCount(ctx.ini.readInt(ws, kDiners, kInt, 1));

  // A stored share may end in a space, as the settings window's default for dinner does. Cutting
  // at the space before adding the suffix keeps the shown text to one space.
  for (int i = 0; i < 3; ++i)
    ctx.mealRatios[size_t(i)] =
        TextBefore(ctx.ini.readString(ws, kMealRatios, ratioKey(i), ratioDefault(i)),
                   QLatin1Char(' ')) +
        kPercentSuffix;

  shown.weightUnit = WeightUnitAbbrev(ReadWeightUnit(ctx.ini, ws));
  shown.energyUnit = EnergyUnitAbbrev(ReadEnergyUnit(ctx.ini, ws));
  shown.weightBasis.show(ReadWeightAttribute(ctx.ini, ws));

  // Methods run from 1 to 4, so 0 can stand for a missing one. The fallback is the method of
  // Options.ini, or 2 when that has none either.
  if (ctx.ini.readInt(ws, kMethod, kInt, 0) == 0)
    ctx.ini.writeInt(ws, kMethod, kInt, ctx.ini.readInt(opt(ctx), kMethod, kInt, 2));
  ctx.notifyShown();
}

}  // namespace zelk
