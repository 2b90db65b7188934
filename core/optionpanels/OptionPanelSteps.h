#pragma once
// What the four status-bar option panels read when they open and write when
// "确定" is pressed: the weight basis and the diners of the day settings
// files (all seven days in week save mode, else the current tab's; the
// label-mode files in label mode) and then Options.ini, the save mode and
// the automatic update switch. The shown status values follow each write. The
// recomputation that a changed basis or diner count asks for is the
// caller's (it needs the window); the days to recompute are given back.
#include <QList>
#include <QString>

class DataModule;

namespace zelk {
struct AppContext;
}

namespace zelk::panels {

// Weight basis of the current day: "净重" or "毛重" (anything but "净重"
// shows as "毛重").
QString WeightBasisShown(const AppContext& ctx);
// Writes the basis; gives the day tabs with food rows to recompute when the
// basis changed and the current day has food rows (none otherwise).
QList<int> ApplyWeightBasis(AppContext& ctx, DataModule* dm, const QString& basis, bool changed);

int DinersShown(const AppContext& ctx);  // [就餐人数] Int of the current day, default 1
// Writes the number when it changed; gives the days to recompute as above.
QList<int> ApplyDiners(AppContext& ctx, DataModule* dm, int diners, bool changed);

int SaveModeShown(const AppContext& ctx);  // [Option] SaveDefault: 0 day, 1 week
void ApplySaveMode(AppContext& ctx, DataModule* dm, int mode);

struct AutoUpdateChoice {
  bool on = false;
  int server = 1;  // 1..3
};
AutoUpdateChoice AutoUpdateShown(const AppContext& ctx);
// Writes UpData and DataServer and the status caption; starting the timer
// or ending a running check is the caller's.
void ApplyAutoUpdate(AppContext& ctx, const AutoUpdateChoice& choice);

// The days of the settings a panel writes: 0..6 in week save mode, else the
// current tab.
QList<int> PanelDays(const AppContext& ctx);
// Of these, the days with food rows, the current day first; empty when the
// current day has none.
QList<int> DaysToRecompute(const AppContext& ctx);

}  // namespace zelk::panels
