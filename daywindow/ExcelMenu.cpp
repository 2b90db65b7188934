/*
 * Adds the export item to the file menu, connects the import item found there, and passes both
 * clicks to a command object that does the workbook work. That object receives this class as its
 * host and calls back through it for titles, results and view changes. The callbacks keep no
 * copies: they read the shared context or forward to the window's parts when called, so they
 * answer for the tab and mode of that moment.
 */
#include "daywindow/ExcelMenu.h"

#include "core/context/AppContext.h"
#include "core/datamodule/DataModule.h"
#include "core/dayfiles/DayFiles.h"
#include "core/tables/Nutrients.h"
#include "core/workspace/Workspace.h"
#include "daywindow/DayCaptions.h"
#include "daywindow/DayGrids.h"
#include "daywindow/DayWindowParts.h"
#include "daywindow/ResultsController.h"
#include "daywindow/MealArea.h"
#include "daywindow/WorkModeLook.h"
#include "daywindow/results/ResultsArea.h"
#include "platform/os/ShellOpen.h"
#include "reports/ExcelShowWindow.h"

#include <QAction>
#include <QMainWindow>
#include <QMenu>
#include <QTableView>

// commands_ receives *this before construction has ended. It is declared last, so window_ and dm_
// are already set by then, but openFile and completion get their defaults only in the body.
ExcelMenu::ExcelMenu(DayWindowParts* window, DataModule& dm)
    : QObject(window->frame()),
      window_(window),
      dm_(dm),
      commands_(dm, window->workspace(), *this) {
  openFile = [](const QString& path) { return winpath::ShellOpen(path); };
  completion = [this] { ExcelShowWindow::showDone(window_->frame()); };

  QMenu* menu = window_->fileMenu();
  auto* exportItem = new QAction(QStringLiteral("数据导出至 Excel "), menu);
  exportItem->setObjectName(QStringLiteral("Excel1"));
  // Above the import item, which the meal controller put there.
  QAction* importItem = menu->findChild<QAction*>(QStringLiteral("Excel2"));
  // Without an import item the export item is simply appended, and the import click stays
  // unconnected.
  menu->insertAction(importItem, exportItem);
  connect(exportItem, &QAction::triggered, this, &ExcelMenu::Excel1Click);
  if (importItem) connect(importItem, &QAction::triggered, this, &ExcelMenu::Excel2Click);
  connect(menu, &QMenu::aboutToShow, this,
          [this, exportItem] { exportItem->setVisible(!dm_.context().labelMode); });
}

// The export gives its table work's failures as outcomes and shows them.
void ExcelMenu::Excel1Click() { commands_.exportDay(); }

// A long import shows its progress in the window's work panel, as a long
// open or save does.
void ExcelMenu::Excel2Click() {
  window_->runLongCommand([&] { commands_.importDay(); });
}

// The order is fixed: food name, amount, energy, the nutrients from Protein to SoyIsoflavones,
// then water. Each nutrient reads as name(unit), and the first title depends on the work mode.
QStringList ExcelMenu::foodColumnTitles() const {
  const DayCaptions c = DayCaptions::of(dm_.context().shown);
  QStringList titles{LookOf(dm_.context().recipeMode()).foodColumnTitle, c.amountColumnTitle,
                     c.energyColumnTitle};
  for (int k = nutrients::Protein; k <= nutrients::SoyIsoflavones; ++k)
    titles << nutrients::name(k) + QStringLiteral("(") + nutrients::unit(k) + QStringLiteral(")");
  titles << nutrients::name(nutrients::Water) + QStringLiteral("(") +
                nutrients::unit(nutrients::Water) + QStringLiteral(")");
  return titles;
}

// Takes the title the grid shows now; a grid without a model or with an empty header falls back to
// the fixed text.
QString ExcelMenu::dishNameTitle() const {
  const QAbstractItemModel* m = window_->grids()->dishGrid()->model();
  const QString title = m ? m->headerData(0, Qt::Horizontal).toString() : QString();
  return title.isEmpty() ? QStringLiteral("菜肴名称") : title;
}

QString ExcelMenu::tabCaption() const {
  const zelk::AppContext& ctx = dm_.context();
  return zelk::TabCaption(ctx.labelMode, ctx.currentTab);
}

std::array<bool, 3> ExcelMenu::extraMealsShown() const {
  return window_->resultsController().extraMealsShown();
}

void ExcelMenu::showWholeDay() {
  // Taking the focus away makes an open cell editor of Qt's standard delegates commit its text, so
  // a value still being typed is in the table before the view changes.
  if (QWidget* focused = window_->frame()->focusWidget()) focused->clearFocus();
  window_->FlatButton_0Click();
}

evaluation::ResultsContext ExcelMenu::resultsContext() {
  ResultsController& results = window_->resultsController();
  evaluation::ResultsContext cx;
  cx.dm = &dm_;
  cx.optionsPageShown = dm_.view().optionsPageShown();
  cx.allFoodsPressed = results.allFoodsPressed();
  cx.extraMealShown = results.extraMealsShown();
  // The other fields are a snapshot, but the days are counted when this is called, so the results
  // controller must outlive the context.
  cx.countDaysWithData = [&results] { return results.countDaysWithData(); };
  return cx;
}

evaluation::ResultsModel& ExcelMenu::resultsModel() { return window_->results()->model(); }

void ExcelMenu::showFirstResultsPage() {
  window_->results()->ShowResultsTab(evaluation::IntakePageIndex);
}

void ExcelMenu::showDayTab(int tab) {
  window_->grids()->selectTab(tab);
  window_->showDayTab(tab);
}

void ExcelMenu::clearResultPanels() { window_->resultsController().clearResultPanels(); }

void ExcelMenu::minimise() { window_->frame()->showMinimized(); }

zelk::WorkProgress* ExcelMenu::workProgress() { return &window_->dayFiles().workProgress; }
