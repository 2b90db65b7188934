// The day record window's side of the update check, the status-bar option
// panels and the information windows of the help menu.
#include "daywindow/DayWindow.h"

#include "core/ZelkState.h"
#include "core/datamodule/DayGridView.h"
#include "core/datamodule/DataModule.h"
#include "core/optionpanels/OptionPanelSteps.h"
#include "core/routines/Reported.h"
#include "core/settings/Settings.h"
#include "core/settingswindow/SettingsModel.h"
#include "daywindow/MainStatusBar.h"
#include "daywindow/MainToolbar.h"
#include "daywindow/MealArea.h"
#include "daywindow/info/InfoWindows.h"
#include "daywindow/panels/OptionPanels.h"
#include "daywindow/update/UpdateController.h"

#include <QAction>
#include <QMenu>
#include <QProgressBar>
#include <QSpinBox>
#include <QToolButton>

namespace {

// A panel's progress bar around the recomputation of the days.
class BarProgress : public zelk::ProgressView {
 public:
  explicit BarProgress(QProgressBar* bar) : bar_(bar) {}
  void start(int maximum) override {
    // A maximum of 0 would give the range 0 to 0, which Qt draws as a busy bar without end. With
    // at least 1, finish can still fill the bar.
    bar_->setRange(0, std::max(1, maximum));
    bar_->setValue(0);
  }
  // Capped because QProgressBar ignores values outside its range; extra steps leave the bar full.
  void step() override { bar_->setValue(std::min(bar_->value() + 1, bar_->maximum())); }
  void finish() override { bar_->setValue(bar_->maximum()); }

 private:
  QProgressBar* bar_;
};

}  // namespace

// Needs toolbar_, status_ and timerFtp_ in place, as they are used or handed on at once.
void DayWindow::buildUpdateAndHelp() {
  updates_ = new UpdateController(dm_, toolbar_->button(QStringLiteral("ToolButton_UpData")), timerFtp_, this);
  connect(status_, &MainStatusBar::panelClicked, this, &DayWindow::StatusBarPro1PanelClick);

  helpMenu_ = new QMenu(this);
  helpMenu_->setObjectName(QStringLiteral("PopupMenu_HehpMenu"));
  toolbar_->button(QStringLiteral("PopupMenu_Hehp"))->setMenu(helpMenu_);
  struct Item {
    const char* name;
    const char* caption;
    void (DayWindow::*handler)();
    bool visible;
  };
  static const Item items[] = {{"N21", "营养配餐服务", &DayWindow::N21Click, false},
                               {"N16", "售后服务", &DayWindow::N16Click, true},
                               {"N41", "关于...", &DayWindow::N41Click, true},
                               {"N55", "数据版本", &DayWindow::N55Click, true}};
  for (const Item& item : items) {
    QAction* a = helpMenu_->addAction(QString::fromUtf8(item.caption));
    a->setObjectName(QString::fromLatin1(item.name));
    // A hidden item is still created and connected, so it can be found by name and triggered.
    a->setVisible(item.visible);
    const auto handler = item.handler;
    connect(a, &QAction::triggered, this, [this, handler] { (this->*handler)(); });
  }
}

// Callers pass a window on their stack, so a replacement set in runInfoWindow must be done with it
// before it returns.
int DayWindow::runInfo(QDialog& window) { return runInfoWindow ? runInfoWindow(window) : window.exec(); }

void DayWindow::N16Click() {
  info::AfterSalesWindow w(this);
  runInfo(w);
}

void DayWindow::N21Click() {
  info::CateringServiceWindow w(this);
  runInfo(w);
}

void DayWindow::N41Click() {
  info::AboutWindow w(this);
  runInfo(w);
}

void DayWindow::N55Click() {
  info::DataVersionWindow w(this);
  runInfo(w);
}

// ---- the option panels -----------------------------------------------------------

int DayWindow::runPanel(OptionPanel& panel) { return runOptionPanel ? runOptionPanel(panel) : panel.exec(); }

// Brings the window up to date after the given days are recomputed. The figures come first, then
// the whole-day view, and last the meal the user had open, since showing the whole day would
// otherwise replace it. An empty list means nothing was recomputed and leaves view and change mark
// alone.
void DayWindow::recomputeAfterPanel(const QList<int>& days, const QString& meal, zelk::ProgressView* bar) {
  if (days.isEmpty()) return;
  zelk::Reported([&] {
    zelk::SettingsModel::recalcDays(dm_, days, bar);
    results_->RefreshResults(resultsDays(), 0);
    meals_->pressAllFoods();
    showWholeDay(0);
    if (!meal.isEmpty()) {
      meals_->pressMeal(meal);
      selectMeal(meal);
    }
    zelk::MarkChanged();
  });
}

void DayWindow::StatusBarPro1PanelClick(int panel) {
  namespace p = zelk::panels;
  // Read before any panel runs, because recomputeAfterPanel presses other buttons and needs the
  // old one to return to.
  const QString meal = meals_->pressedMeal();
  switch (panel) {
    case 0: {
      const QString shown = p::WeightBasisShown();
      WeightBasisPanel w(this, shown);
      // The apply handlers capture locals by reference. That holds because runPanel returns before
      // the case ends, and the panel dies with the case.
      w.apply = [&] {
        BarProgress bar(w.progress);
        // The last argument is true only if the panel reports a change and the basis also differs
        // from the one shown at opening; choosing another basis and going back gives false.
        const QList<int> days = p::ApplyWeightBasis(&dm_, w.basis(), w.changed() && w.basis() != shown);
        results_->ShowReferenceValues();
        recomputeAfterPanel(days, meal, &bar);
      };
      runPanel(w);
      break;
    }
    case 1: {
      const int shown = p::DinersShown();
      DinersPanel w(this, shown);
      w.apply = [&] {
        const int diners = w.spinEdit->value();
        // An unchanged number ends here, with no recomputation and no change mark. Otherwise the
        // reference values are renewed even if no day comes back for recomputing.
        if (diners == shown) return;
        BarProgress bar(w.progress);
        const QList<int> days = p::ApplyDiners(&dm_, diners, true);
        results_->ShowReferenceValues();
        recomputeAfterPanel(days, meal, &bar);
      };
      runPanel(w);
      break;
    }
    case 2: {
      SaveModePanel w(this, p::SaveModeShown());
      w.apply = [&] {
        p::ApplySaveMode(&dm_, w.mode());
        // The other save item's text depends on the mode just applied, so it is read from the
        // captions only after ApplySaveMode.
        if (QAction* other = fileMenu_->findChild<QAction*>(QStringLiteral("N_LSave1")))
          other->setText(zelk::state().captions.otherModeSaveItem);
      };
      runPanel(w);
      break;
    }
    case 3: {
      const p::AutoUpdateChoice shown = p::AutoUpdateShown();
      AutoUpdatePanel w(this, shown.on, shown.server);
      w.apply = [&] {
        p::ApplyAutoUpdate({w.on(), w.server()});
        updates_->setAutoUpdate(w.on());
      };
      runPanel(w);
      break;
    }
    default:
      break;
  }
}
