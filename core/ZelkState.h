#pragma once
// The shared state of the running program: what the main window holds for
// every other window (folders, tabs, modes, file paths, totals), the busy
// flags that keep table handlers quiet during bulk work, and the captions of
// main-window panels that other code sets and reads. Windows show these
// values; code never reads them back from widgets.
#include <QString>
#include <QStringList>
#include <array>
#include <atomic>
#include <functional>

namespace zelk {

// Busy and mode flags, 0 at rest (but updatePromptIdle). Named after the
// controls that carried them in the original window layout.
struct BusyFlags {
  int refresh = 0;            // Panel84: a results refresh or bulk change runs
  int resultsSwitch = 0;      // tTabSet_Show: amount changes are not recalculated; a picker is open
  int bulkWrite = 0;          // Panel_T55: amount changes are not recalculated
  int ignoreNextGridKey = 0;  // Panel7
  int calculatorToAmount = 0; // Panel5
  int bulkRecompute = 0;      // FPanel_T0P12: no per-row refresh
  int summaryBuild = 0;       // FPanel_T0P13
  int categoryFill = 0;       // FlatButton0
  int dishRewrite = 1;        // Panel15
  int pickerTarget = 0;       // fcImageBtn1: 0 day food, 1 quick lists, 2 library ingredient, 3 menu print
  int pickListTarget = 0;     // FPanel_BTJ7: 0 day food, 1 library ingredient, 2 whole library dish
  int entryState = 0;         // FPanel_YU20
  int updatePromptIdle = 1;   // Panel9: 1 nothing pending, 0 a newer version is known
  int amountProcessed = 0;    // the grid ignores the Enter key that committed an amount
  int entryMovedOn = 0;       // the entry box moved on after an amount
  int libraryLoading = 0;     // the dish library window is loading
  int textRewrite = 0;        // the dish text table is being rewritten
};

// Captions of main-window panels and grid columns that non-window code sets.
struct Captions {
  // 0 weight basis, 1 diners, 2 save mode, 3 automatic update, 4 file path.
  std::array<QString, 5> statusPanels;
  QString windowCaption;         // the main window's title
  // The save items of the other save mode: "保存当日数据" in week save mode,
  // "保存一周数据" in day save mode.
  QString otherModeSaveItem;
  std::array<QString, 3> mealRatioPanels;       // "25～30 ％", "40 ％", "30～35 ％"
  std::array<QString, 3> recommendedMealShares; // FPanel_YNB3, FPanel_YNB9, FPanel_YNB15
  QString amountColumnTitle = QStringLiteral("用量(g)");
  QString energyColumnTitle = QStringLiteral("能量(Kj)");
  QString energyResultCaption1;  // "能 量 (" + unit + ")"
  QString energyResultCaption2;  // "能 量(" + unit + ")"
  QString mealCaption;           // Panel_CB: the selected meal, "全日" for the whole day
  QString linkCaption;           // meal + dish name of the dish being entered
  bool dishEntryFirstButtonDown = true;  // N_Mov1_1 / N_Mov2_1 checked
};

// A flag written on one thread and read on another; copies take its value,
// so the state object stays assignable.
struct AtomicFlag {
  std::atomic<bool> value{false};
  AtomicFlag() = default;
  AtomicFlag(const AtomicFlag& other) : value(other.value.load()) {}
  AtomicFlag& operator=(const AtomicFlag& other) {
    value = other.value.load();
    return *this;
  }
  AtomicFlag& operator=(bool on) {
    value = on;
    return *this;
  }
  operator bool() const { return value.load(); }
};

enum WorkModeImage { RecipeMode = 8, IngredientListMode = 9 };

struct ZelkState {
  QString appDir;           // with trailing separator
  QString versionText;      // "a.b.c.d"
  QString versionNumber;    // "0a0b0c0d"
  QString baseCaption;      // "Zelkor " + versionText
  QString restartFlag;      // [Option] Reset; "88" restarts at close
  bool labelMode = false;   // reference-intake method 4
  int workMode = RecipeMode;
  std::array<QString, 8> dayFilePaths;  // per tab; may hold a caption instead of a path
  QString weekFilePath;
  int weekGroupLoaded = 0;
  AtomicFlag updateCheckRunning;  // the update check talks to its server
  int dishCategory = 16;
  int dishRecNo = 0;
  int foodRecNo = 0;
  int dishLibraryState = 2;
  QStringList foodNames;
  QStringList dishNames;
  QString foodTableFile;
  std::array<double, 40> intakeTotals{};
  std::array<double, 38> referencePercents{};
  std::array<QString, 17> dayCategories;
  int lastResultsTab = 0;

  int currentTab = 0;       // 0..6 days, 7 summary
  int saveMode = 0;         // [Option] SaveDefault: 0 day, 1 week
  BusyFlags flags;
  Captions captions;

  // Called after captions changed, so a shown window can refresh them.
  std::function<void()> captionsChanged;

  bool onSummaryTab() const { return currentTab == 7; }
  bool recipeMode() const { return workMode == RecipeMode; }
  // Workspace prefix of the day tabs: "Yybq" in label mode; the summary
  // always uses "Zelk".
  QString dayPrefix() const { return labelMode ? QStringLiteral("Yybq") : QStringLiteral("Zelk"); }
  QString prefixOfTab(int tab) const { return tab == 7 ? QStringLiteral("Zelk") : dayPrefix(); }
  void notifyCaptions() const { if (captionsChanged) captionsChanged(); }
};

// The program's one state object.
ZelkState& state();

// Sets a flag to 1 for the lifetime of the guard and back to 0 on every
// exit path.
class FlagGuard {
 public:
  explicit FlagGuard(int& flag) : flag_(flag) { flag_ = 1; }
  ~FlagGuard() { flag_ = 0; }
  FlagGuard(const FlagGuard&) = delete;
  FlagGuard& operator=(const FlagGuard&) = delete;

 private:
  int& flag_;
};

}  // namespace zelk
