#pragma once
#include "core/routines/Prompter.h"
// The settings accessors: Options.ini of the application folder (program-wide
// settings and the defaults of new workspaces) and the workspace files
// Working\Zelk<n>.ini (Working\Yybq<n>.ini in nutrition-label mode) with the
// calculation settings of each tab. Every call opens the file, does one read
// or one write and releases it, so a write is on disk when the call returns.
// Accessors that the main window shows set the values it shows (the context's
// shown values) and announce the change; none touches a widget. No accessor
// reports an error.
#include <QString>
#include <functional>

namespace zelk {

struct AppContext;

// Application folder + "Options.ini", found regardless of case.
QString OptionsIniPath();
QString OptionsIniPath(const AppContext& ctx);  // in the context's folder

// [ZElkOption] Fielpath: folder of the last opened or saved day or week file.
bool WriteFilePath(const QString& folder);
QString ReadFilePath();

QString ReadImeName();  // [IME] Name, default empty
int ReadImeMode();      // [IME] Ime, default 0

bool WriteWeekOption(int value);  // [Option] Week
int ReadWeekOption();             // default 0

// [ZElkOption] SaveAlter<n> / Dialog<n>; n = 10 stands for the whole week.
// Never-written keys read 111, which callers treat like 1.
bool WriteSaveAlter(const QString& value, int n);
int ReadSaveAlter(int n);
bool WriteDialogFlag(const QString& value, int n);
int ReadDialogFlag(int n);
// Both in one write of Options.ini.
bool WriteSaveAlterAndDialogFlag(const QString& saveAlter, const QString& dialog, int n);

// [ButtonMov] Default1: the dish entry method (true: first button down).
bool WriteDishEntryMode(bool firstButtonDown);
bool WriteDishEntryMode(const AppContext& ctx);  // the state the main window shows now
// Also sets the checks the main window shows; gives the value (default true).
bool ReadDishEntryMode(AppContext& ctx);

bool WriteWorkMode(int value);  // [MDbBox] MDBase
int ReadWorkMode();             // default 1

// [Option] SaveDefault (default 0). Also keeps it as ctx.saveMode and
// shows it in status panel 2 ("保存模式: 当日数据" / "保存模式: 一周数据").
int ReadSaveMode(AppContext& ctx);

bool WriteOptionString(const QString& section, const QString& key, const QString& value);
QString ReadOptionString(const QString& section, const QString& key);
bool WriteOptionInt(const QString& section, const QString& key, int value);
int ReadOptionInt(const QString& section, const QString& key, int defaultValue);

// Diners of Options.ini ([就餐人数] Int, default 1); shows the default meal
// energy shares in the ratio panels and the recommended-share panels.
int ReadDinersAndMealRatios(AppContext& ctx);

// Readers of one INI file by full path (Options.ini or a workspace file).
QString ReadAgeBandName(const QString& iniPath);     // [年龄段] Name, ""
int ReadAgeBand(const QString& iniPath);             // [年龄段] Int, 111 (not set)
QString ReadSex(const QString& iniPath);             // [性别] Name, "男"
QString ReadActivityLevel(const QString& iniPath);   // [劳动强度] Name, "轻体力"
QString ReadPregnantFlag(const QString& iniPath);    // [孕妇Box] Name, "False"
QString ReadPregnancyStage(const QString& iniPath);  // [孕妇] YQ, "无"
QString ReadLactatingFlag(const QString& iniPath);   // [乳母] Name, "False"
QString ReadEnergyUnit(const QString& iniPath);      // [能量单位] Name, ""
int ReadEnergyUnitIndex(const QString& iniPath);     // [能量单位] Int, 0
QString ReadWeightUnit(const QString& iniPath);      // [重量单位] Name, ""
int ReadWeightUnitIndex(const QString& iniPath);     // [重量单位] Int, 0
// [重量属性] Name; older files keep it as [输入方式] Name; default "净重".
QString ReadWeightAttribute(const QString& iniPath);
int ReadIniWorks(const QString& iniPath);            // [ZElkOption] Works, 11

// Working\ + prefix + tab + ".ini" of workspace n (the current tab when
// omitted): prefix "Yybq" in label mode, "Zelk" otherwise and always for the
// summary tab 7.
QString WorkspaceIniPath(const AppContext& ctx);
QString WorkspaceIniPath(const AppContext& ctx, int n);

int ReadWorkspaceDiners(const AppContext& ctx, int n);  // [就餐人数] Int of workspace n, default 1
int ReadWorkspaceWorks(int n);   // [ZElkOption] Works of Working\Zelk<n>.ini, default 11

// Marks the week (week save mode) or the current tab changed.
void MarkChanged(const AppContext& ctx);

// The weight unit of the current workspace file. When it has none, asks
// whether to open the settings window (Yes) or to keep the last settings
// (No: the default calculation settings are written), then reads it again.
QString EnsureWeightUnit(Prompter& prompter, const AppContext& ctx,
                         const std::function<void()>& openSettingsFirstPage,
                         const std::function<void()>& writeDefaultSettings);

// Keyboard layout names as the input-language switch names them.
QString UsKeyboardLayoutName();                          // "00000409"
QString KeyboardLayoutName(int primary, int sub);        // hex of primary + sub * 1024

// Copies the calculation settings of Options.ini into workspace file n and
// refreshes the values the window shows of them.
void InitWorkspaceIni(AppContext& ctx, int n);
// Shows the settings of the current workspace file in the window's values.
void RefreshWorkspaceStatus(AppContext& ctx);

}  // namespace zelk
