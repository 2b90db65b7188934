#pragma once
// What belongs to one run of the program: the application folder and
// version, the modes read at start, the current tab with its day and week
// file paths, and the meal and dish the entry works on. The program makes
// one in main() (a test makes its own) and hands it by reference to the
// data module, the workspace, the day files and the windows; nothing reaches
// it through a global. It is not copied.
#include "core/archive/BackupFile.h"
#include "core/basedata/CarriedImage.h"
#include "core/context/ShownValues.h"
#include "platform/ini/IniFile.h"
#include "platform/os/WinPath.h"
#include "platform/table/Table.h"

#include <QFileInfo>
#include <QString>
#include <array>
#include <atomic>
#include <utility>
#include <functional>
#include <optional>

namespace zelk {

// A flag written on one thread and read on another.
struct AtomicFlag {
  std::atomic<bool> value{false};
  AtomicFlag& operator=(bool on) {
    value = on;
    return *this;
  }
  operator bool() const { return value.load(); }
};

enum WorkModeImage { RecipeMode = 8, IngredientListMode = 9 };

struct AppContext {
  // The run's tables take their relative folders from its application folder.
  AppContext() {
    tableSession.folder = [this] { return appFolder(); };
  }
  // A run in the given application folder (native, with a trailing '/').
  explicit AppContext(QString folder) : AppContext() { appDir = std::move(folder); }
  AppContext(const AppContext&) = delete;
  AppContext& operator=(const AppContext&) = delete;

  // The application folder with a trailing separator. The program's start
  // sets it; while it is empty the run works in the running program's own
  // folder (winpath::programDir()).
  QString appDir;
  QString versionText;     // "a.b.c.d"
  QString versionNumber;   // "0a0b0c0d"
  QString baseCaption;     // "Zelkor " + versionText
  QString restartFlag;     // [Option] Reset; "88" restarts at close
  bool labelMode = false;  // reference-intake method 4
  int workMode = RecipeMode;
  int saveMode = 0;                     // [Option] SaveDefault: 0 day, 1 week
  int currentTab = 0;                   // 0..6 days, 7 summary
  std::array<QString, 8> dayFilePaths;  // per tab; may hold a caption instead of a path
  // Days of the summary built on the summary tab; 0 for none. It names the
  // tab while the tab has no file of its own.
  int summaryDays = 0;
  QString weekFilePath;
  int weekGroupLoaded = 0;        // the seven days came from one week file
  AtomicFlag updateCheckRunning;  // the update check talks to its server
  QString foodTableFile;          // the working food composition table's file
  // The window's start registers the day-file type (RegisterDayFileType):
  // the program's does; windows made by tests leave the user's desktop
  // records alone.
  bool registersDayFileType = false;
  // The archive component of the day files and the carried data.
  BackupFile backupFile1;
  // What the run's first restore of the carried data wrote.
  KeptCarriedImage carriedImage;
  // The table engine session the run's tables open under: a protected
  // table opens once its password is here. The data module supplies the
  // passwords when a table asks, so a look at a table through a const
  // context may still teach it one.
  mutable db::Session tableSession;
  // The run's parsed INI files (the options, the workspace's day settings):
  // a read or write of the run goes through it, so a look through a const
  // context may still fill it.
  mutable ini::IniCache ini;

  // The dish library's category of new dishes (16: none chosen yet).
  int dishCategory = 16;
  // The day rows the entry left, put back after a pick list.
  int dishRecNo = 0;
  int foodRecNo = 0;

  // The meal the entry and the results work on: "全日" for the whole day.
  QString meal;
  // Meal + dish name of the dish being entered.
  QString dishLink;
  // [ButtonMov] Default1: the dish entry method (true: first button down).
  bool dishEntryFirstButtonDown = true;
  // The meal energy ratios of the settings ("25～30 ％", "40 ％", "30～35 ％")
  // and the recommended shares the meal energy page shows.
  std::array<QString, 3> mealRatios;
  std::array<QString, 3> recommendedShares;

  ShownValues shown;
  // Called after shown values changed, so a shown window can refresh them.
  std::function<void()> shownChanged;

  // The application folder this run works in, with a trailing separator.
  QString appFolder() const { return appDir.isEmpty() ? winpath::programDir() : appDir; }
  // A file or folder of the application folder named by a Windows relative
  // path, resolved regardless of case.
  QString appFile(const QString& relativeWindowsPath) const {
    return winpath::resolveIn(appFolder(), relativeWindowsPath);
  }
  bool appFileExists(const QString& relativeWindowsPath) const {
    return QFileInfo::exists(appFile(relativeWindowsPath));
  }

  bool onSummaryTab() const { return currentTab == 7; }
  // The days of the built summary the summary tab shows, if it shows one.
  std::optional<int> builtSummaryDays() const {
    if (summaryDays > 0 && dayFilePaths[7].isEmpty()) return summaryDays;
    return std::nullopt;
  }
  bool recipeMode() const { return workMode == RecipeMode; }
  // Workspace prefix of the day tabs: "Yybq" in label mode; the summary
  // always uses "Zelk".
  QString dayPrefix() const { return labelMode ? QStringLiteral("Yybq") : QStringLiteral("Zelk"); }
  QString prefixOfTab(int tab) const { return tab == 7 ? QStringLiteral("Zelk") : dayPrefix(); }
  void notifyShown() const {
    if (shownChanged) shownChanged();
  }
};

}  // namespace zelk
