/*
 * Exports the current tab to a workbook and appends a workbook's day to the current tab. The two
 * commands with dialogs choose a path and pass it to exportTo() or importFrom(), which do the work
 * and return an outcome for the prompter. Window state is reached through the host, food rows and
 * settings through the data module. An import changes the window and the day after parsing has
 * succeeded, so an unreadable workbook leaves both as they were.
 */
#include "reports/DayExcelCommands.h"

#include "core/basedata/Folders.h"
#include "core/context/AppContext.h"
#include "core/datamodule/DataModule.h"
#include "core/dayexport/DayExportSource.h"
#include "core/dayexport/DayImport.h"
#include "core/dayfiles/DayLimits.h"
#include "core/routines/Attempt.h"
#include "core/routines/WorkProgress.h"
#include "core/settings/Settings.h"
#include "platform/os/WinPath.h"
#include "platform/table/Table.h"
#include "platform/workbook/WorkbookReader.h"
#include "reports/DayWorkbook.h"

#include <QDir>
#include <QFileInfo>

namespace reports {

namespace {

QString userFolder(const zelk::AppContext& ctx) {
  const QString folder = ctx.appFile(zelk::folders::kUserFile);
  // Creates the folder with its missing parents, so that the file dialogs have a place to start
  // in; an existing folder is no failure for mkpath.
  QDir().mkpath(folder);
  return folder;
}

// The grids stay as they are while the rows are read.
struct FrozenGrids {
  DataModule& dm;
  explicit FrozenGrids(DataModule& d) : dm(d) { dm.day.freezeGrids(); }
  // Runs on an exception as well, so a failed read cannot leave the grids frozen.
  ~FrozenGrids() { dm.day.thawGrids(); }
};

}  // namespace

std::vector<dayexport::DaySheet> DayExcelCommands::buildSheets() {
  const zelk::AppContext& ctx = dm_.context();
  host_.showWholeDay();
  dayexport::DayLayoutInput in;
  in.summaryTab = ctx.onSummaryTab();
  in.tabCaption = host_.tabCaption();
  in.weightUnitName = zelk::ReadWeightUnit(ctx.ini, zelk::WorkspaceIniPath(ctx));
  in.dishNameTitle = host_.dishNameTitle();
  in.foodColumnTitles = host_.foodColumnTitles();
  const std::array<bool, 3> extras = host_.extraMealsShown();
  // A day tab counts as one day; the summary takes its number from the workspace. The evaluation
  // is collected with this count.
  const int days = ctx.onSummaryTab() ? zelk::ReadWorkspaceWorks(ctx, 7) : 1;

  std::vector<dayexport::DaySheet> sheets;
  {
    // The inner scope ends before showFirstResultsPage(), so the grids are thawed by the time the
    // host changes its page.
    FrozenGrids frozen(dm_);
    evaluation::ResultsModel& m = host_.resultsModel();
    in.evaluation = dayexport::CollectEvaluation(m, days, host_.resultsContext());
    if (ctx.recipeMode()) {
      sheets = dayexport::RecipeSheets(in, dayexport::ReadRecipeMeals(dm_, extras));
    } else {
      // The totals go into the ingredient list alone, which is a single sheet; recipe mode builds
      // its sheets from the meals.
      std::array<double, nutrients::kCount> totals{};
      for (int k = 0; k < nutrients::kCount; ++k) totals[size_t(k)] = m.totals.totals[size_t(k)];
      sheets.push_back(
          dayexport::IngredientListSheet(in, dayexport::ReadListFoods(dm_, extras), totals));
    }
  }
  host_.showFirstResultsPage();
  return sheets;
}

zelk::Outcome DayExcelCommands::exportTo(const QString& path) {
  // Asked here too, because exportTo() can be called without exportDay().
  if (dm_.day.currentFoods().isEmpty())
    return zelk::Failure{zelk::FailureKind::Information, kNothingToExportMessage,
                         QStringLiteral("提示")};
  return zelk::attempt([&] { return SaveDayWorkbook(buildSheets(), path); });
}

void DayExcelCommands::exportDay() {
  // Checked before the dialog opens, so nobody picks a file name for an empty day.
  if (dm_.day.currentFoods().isEmpty()) {
    dm_.prompter().show(zelk::Failure{zelk::FailureKind::Information, kNothingToExportMessage,
                                      QStringLiteral("提示")});
    return;
  }
  // The tab caption may carry a leading blank: " 周日" suggests "周日.xlsx".
  const QString name = host_.tabCaption().trimmed() + QStringLiteral(".xlsx");
  QString path = dm_.prompter().saveFile(kExportDialogTitle, userFolder(dm_.context()),
                                         kExportDialogFilter, name);
  if (path.isEmpty()) return;
  // "day.XLSX" stays as it is, while "day" becomes "day.xlsx" and "day.v2" becomes "day.v2.xlsx".
  if (QFileInfo(path).suffix().compare(QStringLiteral("xlsx"), Qt::CaseInsensitive) != 0)
    path += QStringLiteral(".xlsx");
  if (!dm_.prompter().show(exportTo(path))) return;
  host_.openWithDesktop(path);
  host_.showCompletion();
  host_.minimise();
}

zelk::Outcome DayExcelCommands::importFrom(const QString& path) {
  zelk::WorkProgress* progress = host_.workProgress();
  workbook::WorkbookReader reader;
  // Each part inflated is a stage, its kilobytes the steps.
  reader.progress = [progress, stageTotal = qint64(-1), last = qint64(0)](qint64 done, qint64 total) mutable {
    // A new total or a step backwards marks the next part; the second test separates two parts of
    // equal size. For 4096 bytes the first call opens a stage of 4 steps, 2048 done reaches step
    // 2, and a following 0 of 4096 opens a new stage.
    if (total != stageTotal || done < last) {
      zelk::Stage(progress, total / 1024);
      stageTotal = total;
    } else if (progress) {
      progress->reach(done / 1024);
    }
    last = done;
  };
  workbook::SheetLimits limits;
  limits.rows = zelk::daylimits::kMaxTableRows + kImportSheetFrameRows;
  std::optional<workbook::SheetCells> sheet;
  // A failed open and a failed read both leave `sheet` empty; the reader's error tells them apart
  // below.
  if (reader.open(path)) sheet = reader.readActiveSheet(limits);
  if (!sheet) {
    if (reader.error() == workbook::WorkbookReader::Error::LegacyXls)
      return zelk::Outcome::error(reader.errorString());
    // Refused as the day would be after it (AppendDayToCurrentTab).
    if (reader.error() == workbook::WorkbookReader::Error::TooManyRows)
      return zelk::Outcome::error(dayexport::kImportFailedMessage + QStringLiteral("\r") +
                                  zelk::daylimits::beyondLimitMessage(QStringLiteral("导入后的当日数据"),
                                                                      zelk::daylimits::rowsLimitText()));
    return zelk::Outcome::error(dayexport::kImportFailedMessage + QStringLiteral("\r") +
                                reader.errorString());
  }
  const auto day = dayexport::ParseDaySheet(
      [&sheet](int row, int column) { return sheet->text(row, column); }, sheet->lastRow());
  if (!day) return day.outcome();
  host_.clearResultPanels();
  // The rows go to whichever tab is current, so the switch to a day must come before the append.
  if (dm_.context().onSummaryTab()) host_.showDayTab(0);
  return dayexport::AppendDayToCurrentTab(dm_.foods, ws_, day.value(), progress);
}

void DayExcelCommands::importDay() {
  const QString path =
      dm_.prompter().openFile(kImportDialogTitle, userFolder(dm_.context()), kImportDialogFilter);
  if (path.isEmpty()) return;
  dm_.prompter().show(importFrom(path));
}

}  // namespace reports
