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
#include "platform/ini/IniFile.h"

#include <QString>
#include <functional>

namespace zelk {

struct AppContext;

// Application folder + "Options.ini", found regardless of case.
QString OptionsIniPath(const AppContext& ctx);  // in the context's folder

// The accessors of Options.ini read and write through the context's INI
// cache, in its application folder.

// [ZElkOption] Fielpath: folder of the last opened or saved day or week file.
bool WriteFilePath(const AppContext& ctx, const QString& folder);
QString ReadFilePath(const AppContext& ctx);

QString ReadImeName(const AppContext& ctx);  // [IME] Name, default empty
int ReadImeMode(const AppContext& ctx);      // [IME] Ime, default 0

bool WriteWeekOption(const AppContext& ctx, int value);  // [Option] Week
int ReadWeekOption(const AppContext& ctx);               // default 0

// [ZElkOption] SaveAlter<n> / Dialog<n>; n = 10 stands for the whole week.
// Never-written keys read 111, which callers treat like 1.
bool WriteSaveAlter(const AppContext& ctx, const QString& value, int n);
int ReadSaveAlter(const AppContext& ctx, int n);
bool WriteDialogFlag(const AppContext& ctx, const QString& value, int n);
int ReadDialogFlag(const AppContext& ctx, int n);
// Both in one write of Options.ini.
bool WriteSaveAlterAndDialogFlag(const AppContext& ctx, const QString& saveAlter,
                                 const QString& dialog, int n);

// [ButtonMov] Default1: the dish entry method (true: first button down).
bool WriteDishEntryMode(const AppContext& ctx, bool firstButtonDown);
bool WriteDishEntryMode(const AppContext& ctx);  // the state the main window shows now
// Also sets the checks the main window shows; gives the value (default true).
bool ReadDishEntryMode(AppContext& ctx);

bool WriteWorkMode(const AppContext& ctx, int value);  // [MDbBox] MDBase
int ReadWorkMode(const AppContext& ctx);               // default 1

// [Option] SaveDefault (default 0). Also keeps it as ctx.saveMode and
// shows it in status panel 2 ("保存模式: 当日数据" / "保存模式: 一周数据").
int ReadSaveMode(AppContext& ctx);

bool WriteOptionString(const AppContext& ctx, const QString& section, const QString& key,
                       const QString& value);
QString ReadOptionString(const AppContext& ctx, const QString& section, const QString& key);
bool WriteOptionInt(const AppContext& ctx, const QString& section, const QString& key, int value);
int ReadOptionInt(const AppContext& ctx, const QString& section, const QString& key,
                  int defaultValue);

// [WordDot] Footer: the user's signature, stored enciphered
// (scrambled::EncodeSignature); empty when none is stored or it does not
// decode.
QString ReadSignature(const AppContext& ctx);
bool WriteSignature(const AppContext& ctx, const QString& text);

// Diners of Options.ini ([就餐人数] Int, default 1); shows the default meal
// energy shares in the ratio panels and the recommended-share panels.
int ReadDinersAndMealRatios(AppContext& ctx);

// Readers of one INI file by full path (Options.ini or a workspace file),
// through the cache given; the section, key and default of each:
// [年龄段] Name, ""; [年龄段] Int, 111 (not set); [性别] Name, "男";
// [劳动强度] Name, "轻体力"; [孕妇Box] Name, "False"; [孕妇] YQ, "无";
// [乳母] Name, "False"; [能量单位] Name, "" and Int, 0; [重量单位] Name, ""
// and Int, 0; [ZElkOption] Works, 11.
QString ReadAgeBandName(ini::IniCache& cache, const QString& iniPath);
int ReadAgeBand(ini::IniCache& cache, const QString& iniPath);
QString ReadSex(ini::IniCache& cache, const QString& iniPath);
QString ReadActivityLevel(ini::IniCache& cache, const QString& iniPath);
QString ReadPregnantFlag(ini::IniCache& cache, const QString& iniPath);
QString ReadPregnancyStage(ini::IniCache& cache, const QString& iniPath);
QString ReadLactatingFlag(ini::IniCache& cache, const QString& iniPath);
QString ReadEnergyUnit(ini::IniCache& cache, const QString& iniPath);
int ReadEnergyUnitIndex(ini::IniCache& cache, const QString& iniPath);
QString ReadWeightUnit(ini::IniCache& cache, const QString& iniPath);
int ReadWeightUnitIndex(ini::IniCache& cache, const QString& iniPath);
int ReadIniWorks(ini::IniCache& cache, const QString& iniPath);
// [重量属性] Name; older files keep it as [输入方式] Name; default "净重".
QString ReadWeightAttribute(ini::IniCache& cache, const QString& iniPath);

// Working\ + prefix + tab + ".ini" of workspace n (the current tab when
// omitted): prefix "Yybq" in label mode, "Zelk" otherwise and always for the
// summary tab 7.
QString WorkspaceIniPath(const AppContext& ctx);
QString WorkspaceIniPath(const AppContext& ctx, int n);

int ReadWorkspaceDiners(const AppContext& ctx, int n);  // [就餐人数] Int of workspace n, default 1
// [ZElkOption] Works of Working\Zelk<n>.ini, default 11.
int ReadWorkspaceWorks(const AppContext& ctx, int n);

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
