#include "daywindow/SettingsHost.h"

#include "daywindow/DayCaptions.h"
#include "core/context/AppContext.h"
#include "core/context/FlagGuard.h"
#include "core/datamodule/DataModule.h"
#include "core/settings/Settings.h"
#include "core/settingswindow/SettingsWindowHooks.h"
#include "core/workspace/MainLifecycle.h"
#include "core/workspace/MainWindowView.h"
#include "core/workspace/Workspace.h"
#include "daywindow/DayGrids.h"
#include "daywindow/FileCommands.h"
#include "daywindow/MainToolbar.h"
#include "daywindow/MealArea.h"
#include "daywindow/MealsController.h"
#include "daywindow/ResultsController.h"
#include "daywindow/results/ResultsArea.h"
#include "daywindow/settings/SettingsDialog.h"
#include "daywindow/update/UpdateController.h"
#include "platform/table/Table.h"

#include <QAction>
#include <QMenu>
#include <QSignalBlocker>
#include <QTabBar>
#include <QToolButton>

#include <exception>

namespace {

// The weight basis panel shows a value once the current day has settings.
bool workspaceHasNoSettings(const zelk::AppContext& ctx) { return !ctx.shown.weightBasisKnown(); }

}  // namespace

SettingsHost::SettingsHost(zelk::AppContext& ctx, DataModule& dm, zelk::MainLifecycle& lifecycle,
                           const zelk::MainWindowView& views, MealsController& meals,
                           ResultsController& results, FileCommands& files,
                           UpdateController* updates, QWidget* window, MainToolbar* toolbar,
                           DayGrids* grids, MealArea* mealArea, results::ResultsArea* area)
    : ctx_(ctx),
      dm_(dm),
      lifecycle_(lifecycle),
      views_(views),
      meals_(meals),
      results_(results),
      files_(files),
      updates_(updates),
      window_(window),
      grids_(grids),
      mealArea_(mealArea),
      area_(area) {
  settingsMenu_ = new QMenu(window_);
  settingsMenu_->setObjectName(QStringLiteral("PopupMenu_szMenu"));
  toolbar->button(QStringLiteral("PopupMenu_sz"))->setMenu(settingsMenu_);
  struct Item {
    const char* name;
    const char* caption;
    int tag;
  };
  static const Item items[] = {{"N_JSSZ", "计算设置", 1},
                               {"N_RYZK", "人员状况", 2},
                               {"N_RNISZ", "参考摄入量", 3},
                               {"N_YYCF", "数值修正", 4},
                               {"N_XTSZ", "系统设置", 5}};
  for (const Item& item : items) {
    QAction* a = settingsMenu_->addAction(QString::fromUtf8(item.caption));
    a->setObjectName(QString::fromLatin1(item.name));
    const int tag = item.tag;
    connect(a, &QAction::triggered, this, [this, tag] { openSettings(tag); });
  }
  settingsMenu_->addSeparator();
  settingsMenu_->addMenu(meals_.workModeMenu());
  connect(settingsMenu_, &QMenu::aboutToShow, this, &SettingsHost::PopupMenu_szPopup);
}

void SettingsHost::PopupMenu_szPopup() {
  // The label method has no person to describe.
  if (QAction* person = settingsMenu_->findChild<QAction*>(QStringLiteral("N_RYZK")))
    person->setVisible(!ctx_.labelMode);
}

void SettingsHost::openSettings(int tag) {
  settingsMenuTag_ = tag;
  OpenSettingsWindow(tag);
}

void SettingsHost::connectSettingsWindow(Runner run) {
  runSettings_ = std::move(run);
  lifecycle_.hooks.openSettingsWindow = [this](int page) { openSettingsForWorkspace(page); };
}

void SettingsHost::openSettingsForWorkspace(int page) {
  // Closing the modal window activates this one again: no second window.
  if (settingsOpen_) return;
  const bool accepted = OpenSettingsWindow(page);
  // A window cancelled over a day without settings would come back with
  // every activation, the one its own closing brings first: the day takes
  // the default settings instead, as when the window is not to open.
  if (!accepted && !ctx_.onSummaryTab() && workspaceHasNoSettings(ctx_) && dm_.writeDefaultSettings)
    dm_.writeDefaultSettings();
}

bool SettingsHost::OpenSettingsWindow(int menuTag) {
  if (ctx_.onSummaryTab()) {
    dm_.prompter().message(zelk::PromptKind::Warning, QString(),
                           QStringLiteral("在汇总时不能进行计算设置"), zelk::PromptButtons::Yes);
    return false;
  }
  settingsMenuTag_ = menuTag;
  settingsOpen_ = true;
  struct Closed {
    bool& open;
    ~Closed() { open = false; }
  } closed{settingsOpen_};
  SettingsDialog form(ctx_, &dm_, settingsWindowHooks(), menuTag, window_);
  const int result = runSettings_ ? runSettings_(form) : form.exec();
  return result == QDialog::Accepted;
}

zelk::SettingsWindowHooks SettingsHost::settingsWindowHooks() {
  zelk::SettingsWindowHooks h;

  h.applyDayTabs = [this](const zelk::DayTabsLayout& layout) {
    const bool changed = layout.labelMode != (grids_->tabs()->count() == 1);
    grids_->setTabCaptions(layout.labelMode);
    mealArea_->setVisible(layout.leftPagesVisible);
    area_->setLabelMode(layout.labelMode);
    if (!layout.resultsTabSelection.isEmpty()) results_.showResultsPage(layout.resultsTabSelection.last());
    if (!changed) return;
    // The other mode keeps its days in files of its own prefix: the one
    // product tab, or the first day, is shown from those.
    zelk::AppContext& ctx = ctx_;
    if (layout.labelMode) ctx.currentTab = 0;
    grids_->selectTab(ctx.currentTab);
    dm_.prompter().show(lifecycle_.workspace().ShowDayTab(0));
  };
  h.showReferenceValues = [this] { area_->ShowReferenceValues(); };
  // The recomputation of the days stays with the settings window, which
  // shows its progress in its own bar.
  h.refreshWholeDay = [this] { results_.showWholeDay(0); };
  h.switchWorkMode = [this] { meals_.SwitchWorkMode(); };
  h.setSaveItemMode = [this](int saveMode) {
    ctx_.shown.otherModeSaveItemFor = saveMode;
    files_.setOtherModeSaveCaption(DayCaptions::otherModeSaveItemFor(saveMode));
  };
  // The switch's look and the marks of the meal's food rows in one step,
  // as a click on the switch does.
  h.setExtraMeal = [this](const zelk::ExtraMealSwitch& e) { meals_.SetExtraMeal(e.meal, e.shown); };
  h.layoutExtraMeals = [this] {
    meals_.layoutExtraMealButtons();
    meals_.LayoutMealEnergyPanels();
    meals_.CenterResultsPage();
  };
  h.setAutoUpdate = [this](bool on) { updates_->setAutoUpdate(on); };
  h.focusEntryColumn = [this](const QString&, int) { views_.grids().focusEntryGrid(); };
  h.restoreMeal = [this](const QString& meal) {
    // The label mode shows its one product whole.
    const QString m = ctx_.labelMode ? QStringLiteral("全日") : meal;
    mealArea_->pressMeal(m);
    meals_.selectMeal(m);
  };
  h.closed = [this] { settingsMenuTag_ = 0; };
  return h;
}
