/*
 * Ties the status bar, the help menu and the update controller of the day window to the windows
 * they open. A click on a status panel builds an option panel whose apply callback writes the
 * setting; a help item opens an information window. Applying a weight basis or a diner count also
 * yields the days it affects, which recomputeAfterPanel recalculates and shows again. Both runner
 * functions are kept as references to the caller's objects, so these must outlive this object, and
 * a runner assigned to them later takes effect.
 */
#include "daywindow/UpdateCommands.h"

#include "daywindow/DayCaptions.h"
#include "core/context/AppContext.h"
#include "core/context/FlagGuard.h"
#include "core/datamodule/DayGridView.h"
#include "core/datamodule/DataModule.h"
#include "core/optionpanels/OptionPanelSteps.h"
#include "core/settings/Settings.h"
#include "core/settingswindow/SettingsModel.h"
#include "core/workspace/MainWindowView.h"
#include "daywindow/FileCommands.h"
#include "daywindow/MainStatusBar.h"
#include "daywindow/MainToolbar.h"
#include "daywindow/MealArea.h"
#include "daywindow/ResultsController.h"
#include "daywindow/info/InfoWindows.h"
#include "daywindow/panels/OptionPanels.h"
#include "daywindow/panels/PanelProgress.h"
#include "daywindow/results/ResultsArea.h"
#include "daywindow/update/UpdateController.h"

#include <QAction>
#include <QMenu>
#include <QSpinBox>
#include <QToolButton>

UpdateCommands::UpdateCommands(zelk::AppContext& ctx, DataModule& dm,
                               const zelk::MainWindowView& views, ResultsController& results,
                               FileCommands& files, QWidget* window, MainToolbar* toolbar,
                               MainStatusBar* status, MealArea* meals, results::ResultsArea* area,
                               QTimer* updateTimer,
                               const std::function<int(OptionPanel&)>& runPanel,
                               const std::function<int(QDialog&)>& runInfo)
    : ctx_(ctx),
      dm_(dm),
      views_(views),
      results_(results),
      files_(files),
      window_(window),
      meals_(meals),
      area_(area),
      runOptionPanel_(runPanel),
      runInfoWindow_(runInfo) {
  updates_ = new UpdateController(dm_, toolbar->button(QStringLiteral("ToolButton_UpData")), updateTimer, window_);
  connect(status, &MainStatusBar::panelClicked, this, &UpdateCommands::showOptionPanel);

  helpMenu_ = new QMenu(window_);
  helpMenu_->setObjectName(QStringLiteral("PopupMenu_HehpMenu"));
  toolbar->button(QStringLiteral("PopupMenu_Hehp"))->setMenu(helpMenu_);
  struct Item {
    const char* name;
    const char* caption;
    void (UpdateCommands::*handler)();
    bool visible;
  };
  // The order here is the order in the menu. A hidden item is still created and connected, so it
  // can be found by its object name and triggered.
  static const Item items[] = {{"N21", "营养配餐服务", &UpdateCommands::showCateringService, false},
                               {"N16", "售后服务", &UpdateCommands::showAfterSales, true},
                               {"N41", "关于...", &UpdateCommands::showAbout, true},
                               {"N55", "数据版本", &UpdateCommands::showDataVersion, true}};
  for (const Item& item : items) {
    QAction* a = helpMenu_->addAction(QString::fromUtf8(item.caption));
    a->setObjectName(QString::fromLatin1(item.name));
    a->setVisible(item.visible);
    const auto handler = item.handler;
    connect(a, &QAction::triggered, this, [this, handler] { (this->*handler)(); });
  }
}

// An empty runner falls back to a modal exec(). The test is made at each call, not once in the
// constructor.
int UpdateCommands::runInfo(QDialog& window) { return runInfoWindow_ ? runInfoWindow_(window) : window.exec(); }

void UpdateCommands::showAfterSales() {
  info::AfterSalesWindow w(window_);
  runInfo(w);
}

void UpdateCommands::showCateringService() {
  info::CateringServiceWindow w(window_);
  runInfo(w);
}

void UpdateCommands::showAbout() {
  info::AboutWindow w(ctx_.versionText, window_);
  runInfo(w);
}

void UpdateCommands::showDataVersion() {
  info::DataVersionWindow w(window_);
  runInfo(w);
}

// ---- the option panels -----------------------------------------------------------

int UpdateCommands::runPanel(OptionPanel& panel) { return runOptionPanel_ ? runOptionPanel_(panel) : panel.exec(); }

// No affected days means nothing to redo, and a recalculation for which show() returns false ends
// here, before the refresh and the change mark. The refresh presses "all foods", which drops the
// pressed meal, so the meal is pressed and selected again only after it; an empty name leaves all
// foods showing.
void UpdateCommands::recomputeAfterPanel(const QList<int>& days, const QString& meal, zelk::ProgressView* bar) {
  if (days.isEmpty()) return;
  if (!dm_.prompter().show(zelk::SettingsModel::recalcDays(dm_, days, bar))) return;
  area_->RefreshResults(results_.days(), 0);
  meals_->pressAllFoods();
  results_.showWholeDay(0);
  if (!meal.isEmpty()) {
    meals_->pressMeal(meal);
    views_.meals().selectMeal(meal);
  }
  zelk::MarkChanged(ctx_);
}

// The pressed meal is read before a panel opens, because a recalculation started from the panel
// changes which button is pressed.
void UpdateCommands::showOptionPanel(int panel) {
  const QString meal = meals_->pressedMeal();
  switch (panel) {
    case 0: changeWeightBasis(meal); break;
    case 1: changeDiners(meal); break;
    case 2: changeSaveMode(); break;
    case 3: changeAutoUpdate(); break;
    default:
      break;
  }
}

void UpdateCommands::changeWeightBasis(const QString& meal) {
  const QString shown = zelk::panels::WeightBasisShown(ctx_);
  WeightBasisPanel w(window_, shown);
  // The callback captures the panel and the locals by reference. It may run only while runPanel is
  // active, so a scripted runner must not keep it for later.
  w.apply = [&] {
    PanelProgress bar(w.progress);
    // The last argument is true only when the user touched the choice and it ends up different
    // from the one shown: switching away and back again passes false.
    const QList<int> days =
        zelk::panels::ApplyWeightBasis(ctx_, &dm_, w.basis(), w.changed() && w.basis() != shown);
    // Runs even when no day is affected, unlike the steps inside recomputeAfterPanel.
    area_->ShowReferenceValues();
    recomputeAfterPanel(days, meal, &bar);
  };
  runPanel(w);
}

void UpdateCommands::changeDiners(const QString& meal) {
  const int shown = zelk::panels::DinersShown(ctx_);
  DinersPanel w(window_, shown);
  w.apply = [&] {
    const int diners = w.spinEdit->value();
    // An unchanged count leaves before the progress bar is set up and before anything is written,
    // which is why ApplyDiners can be passed a constant true.
    if (diners == shown) return;
    PanelProgress bar(w.progress);
    const QList<int> days = zelk::panels::ApplyDiners(ctx_, &dm_, diners, true);
    area_->ShowReferenceValues();
    recomputeAfterPanel(days, meal, &bar);
  };
  runPanel(w);
}

void UpdateCommands::changeSaveMode() {
  SaveModePanel w(window_, zelk::panels::SaveModeShown(ctx_));
  w.apply = [&] {
    zelk::panels::ApplySaveMode(ctx_, &dm_, w.mode());
    // Looked up after the mode has been applied, so the menu caption reflects the state that
    // follows the change.
    files_.setOtherModeSaveCaption(DayCaptions::of(ctx_.shown).otherModeSaveItem);
  };
  runPanel(w);
}

void UpdateCommands::changeAutoUpdate() {
  const zelk::panels::AutoUpdateChoice shown = zelk::panels::AutoUpdateShown(ctx_);
  AutoUpdatePanel w(window_, shown.on, shown.server);
  w.apply = [&] {
    zelk::panels::ApplyAutoUpdate(ctx_, {w.on(), w.server()});
    // The stored setting and the running controller are separate; without this call the controller
    // would not hear of the new choice.
    updates_->setAutoUpdate(w.on());
  };
  runPanel(w);
}
