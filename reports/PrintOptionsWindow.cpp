/*
 * Lays out the print options and drives them from opening to closing. Opening first asks the
 * options object whether the day can be printed, then dresses the window for printing or preview,
 * disables the day window, takes over as parent of the dialogs and shows the choices. Both output
 * buttons build the report anew from the current choice and pass it to a replaceable output
 * function. The holding_ flag ties taking and giving back together, so several closing paths can
 * overlap.
 */
#include "reports/PrintOptionsWindow.h"

#include "core/context/AppContext.h"
#include "core/datamodule/DayTables.h"
#include "core/evaluation/ResultsModel.h"
#include "prompting/Reported.h"
#include "core/settings/Settings.h"
#include "platform/dialogs/Dialogs.h"
#include "platform/os/WinPath.h"
#include "platform/report/Report.h"
#include "platform/report/ReportPreview.h"
#include "reports/ReportDialogs.h"
#include "reports/DayReports.h"

#include <QCloseEvent>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPrintDialog>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QVBoxLayout>
#include <QWindow>

namespace reports {

using zelk::printing::PrintChoice;
using zelk::printing::PrintKind;

// Builds the widgets and connections only; the window stays hidden and the day window enabled
// until openFor. The references are kept, so the context, prompter and dialogs must outlive this
// window.
PrintOptionsWindow::PrintOptionsWindow(zelk::DayTables& day, const zelk::AppContext& ctx,
                                       const zelk::MainWindowView& views, zelk::Prompter& prompter,
                                       ui::Dialogs& dialogs, QWidget* mainWindow)
    : QDialog(nullptr, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                           Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint),
      ctx_(ctx),
      prompter_(prompter),
      dialogs_(dialogs),
      options_(day, ctx, views),
      mainWindow_(mainWindow) {
  // Both functions can be replaced after construction; an empty one makes its kind of output do
  // nothing.
  printReport = reports::PrintWithDialog;
  previewReport = reports::PreviewInWindow;
  setObjectName(QStringLiteral("Form_Print"));
  setWindowTitle(QStringLiteral("打印选项"));
  setModal(false);

  auto* column = new QVBoxLayout(this);
  // Keeps the window at its layout's size hint, so it shrinks and grows as showFor and showChoice
  // hide and show parts.
  column->setSizeConstraint(QLayout::SetFixedSize);
  column->setContentsMargins(16, 14, 16, 12);
  column->setSpacing(10);

  auto* dateRow = new QHBoxLayout;
  dateLabel_ = new QLabel(QStringLiteral("用餐日期"), this);
  dateLabel_->setObjectName(QStringLiteral("Label1"));
  dateEdit_ = new QLineEdit(options_.date(), this);
  dateEdit_->setObjectName(QStringLiteral("Edit1"));
  dateEdit_->setMinimumWidth(160);
  dateNote_ = new QLabel(QStringLiteral("（打印时可修改日期）"), this);
  dateNote_->setObjectName(QStringLiteral("Label2"));
  dateNote_->setStyleSheet(QStringLiteral("color: gray;"));
  dateRow->addWidget(dateLabel_);
  dateRow->addWidget(dateEdit_);
  dateRow->addWidget(dateNote_);
  dateRow->addStretch(1);
  column->addLayout(dateRow);
  // Connected after the edit got its first text, so filling it does not write the date back. Later
  // changes reach the options whether typed or set by code.
  connect(dateEdit_, &QLineEdit::textChanged, this,
          [this](const QString& text) { options_.setDate(text); });

  group_ = new QGroupBox(QStringLiteral("打印项目"), this);
  group_->setObjectName(QStringLiteral("GroupBox1"));
  auto* choices = new QVBoxLayout(group_);
  static const char* kCaptions[4] = {"营养素摄入量", "营养素摄入量占参考摄入量的百分比",
                                     "营养素的食物来源", "食物摄入量与膳食指南建议量的比较"};
  for (int i = 0; i < 4; ++i) {
    auto* b = new QRadioButton(QString::fromUtf8(kCaptions[i]), group_);
    b->setObjectName(QStringLiteral("RadioButton%1").arg(i + 1));
    choices_[i] = b;
    choices->addWidget(b);
    // The enum counts from 1 while the array counts from 0: button 0 stands for choice 1, and
    // showChoice subtracts 1 to go back.
    const auto choice = PrintChoice(i + 1);
    // clicked is sent for the user's clicks but not for setChecked, so showChoice can check a
    // button without starting another choose.
    connect(b, &QRadioButton::clicked, this, [this, choice] { chooseClicked(choice); });
  }
  choices_[0]->setChecked(true);
  column->addWidget(group_);

  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  print_ = new QPushButton(QStringLiteral("打印"), this);
  print_->setObjectName(QStringLiteral("RxSpeedButton2"));
  preview_ = new QPushButton(QStringLiteral("预览"), this);
  preview_->setObjectName(QStringLiteral("RxSpeedButton1"));
  quit_ = new QPushButton(QStringLiteral("退出"), this);
  quit_->setObjectName(QStringLiteral("RxSpeedButton3"));
  for (QPushButton* b : {print_, preview_, quit_}) {
    // Keeps Enter in the date edit from pressing one of these buttons.
    b->setAutoDefault(false);
    b->setMinimumWidth(80);
    buttons->addWidget(b);
  }
  column->addLayout(buttons);
  connect(print_, &QPushButton::clicked, this, [this] { RxSpeedButton2Click(); });
  connect(preview_, &QPushButton::clicked, this, [this] { RxSpeedButton1Click(); });
  connect(quit_, &QPushButton::clicked, this, [this] { RxSpeedButton3Click(); });
}

PrintOptionsWindow::~PrintOptionsWindow() {
  // Only the day window and the dialogs are given back here: the window's
  // parts may be gone already.
  if (holding_) {
    // Restores the same two things as finishClose, but leaves out the call into options_.
    holding_ = false;
    if (mainWindow_) mainWindow_->setEnabled(true);
    dialogs_.setParentWindow(dialogsParent_);
  }
}

// Returns true when the options opened and the choices could be prepared. Calling it again while
// the window is shown switches it to the other kind without taking the day window a second time.
bool PrintOptionsWindow::openFor(PrintKind kind) {
  if (!prompter_.show(options_.open(kind))) {
    // A refused opening leaves a visible window as it was, but a hidden one that still holds the
    // day window must let go of it.
    if (holding_ && !isVisible()) finishClose();
    return false;
  }
  showFor(kind);
  hold();
  if (const QScreen* screen = QGuiApplication::primaryScreen()) {
    // showFor may have changed which parts are visible, so the size is settled before the centre
    // is computed from it.
    adjustSize();
    move(screen->availableGeometry().center() - rect().center());
  }
  show();
  // The native window handles are there only once the windows have been created, hence after show.
  // The transient parent keeps this window above the day window although it has no parent widget.
  if (mainWindow_ && mainWindow_->windowHandle() && windowHandle())
    windowHandle()->setTransientParent(mainWindow_->windowHandle());
  raise();
  activateWindow();
  // A false result at this point leaves the window open and holding; the message has been shown
  // and the user closes it.
  return FormActivate();
}

// Printing lets the date be edited; the preview locks it and shows the note that it can be changed
// when printing. Just one of the two output buttons is visible at a time.
void PrintOptionsWindow::showFor(PrintKind kind) {
  const bool print = kind == PrintKind::Print;
  print_->setVisible(print);
  preview_->setVisible(!print);
  group_->setTitle(print ? QStringLiteral("打印选项") : QStringLiteral("预览选项"));
  setWindowTitle(print ? QStringLiteral("打印") + zelk::printing::ReportTabCaption(ctx_) +
                             QStringLiteral("计算结果")
                       : QStringLiteral("打印预览"));
  dateEdit_->setEnabled(print);
  dateNote_->setVisible(!print);
}

void PrintOptionsWindow::hold() {
  // A second call while shown would store this window as its own predecessor in dialogsParent_,
  // and finishClose could then no longer restore the real one.
  if (holding_) return;
  holding_ = true;
  dialogsParent_ = dialogs_.parentWindow();
  // Messages asked while the day window is disabled belong to this one.
  dialogs_.setParentWindow(this);
  if (mainWindow_) mainWindow_->setEnabled(false);
}

// Activation comes first because it settles which choices are offered and which is current; the
// buttons are then set from that state.
bool PrintOptionsWindow::showChoices() {
  const bool activated = prompter_.show(options_.activate());
  if (!activated) return false;
  showChoice();
  choices_[0]->setFocus();
  return true;
}

void PrintOptionsWindow::showChoice() {
  // The last two choices are hidden together when the current tab does not offer them. The checked
  // button is taken from options_ and not from the last click.
  const bool offered = options_.sourceChoicesOffered();
  choices_[2]->setVisible(offered);
  choices_[3]->setVisible(offered);
  choices_[int(options_.choice()) - 1]->setChecked(true);
}

void PrintOptionsWindow::chooseClicked(PrintChoice choice) {
  // Qt has already checked the clicked button. Setting the buttons again from options_ undoes that
  // if the options kept another choice, and does so before the message opens over the window.
  const zelk::Outcome done = options_.choose(choice);
  showChoice();
  prompter_.show(done);
}

// Each step that can fail shows its own message and ends with null, so the caller needs no further
// message for a missing report. The preparation runs on every call, because the tab's results or
// the date may have changed since the last one.
std::unique_ptr<DayReportDocument> PrintOptionsWindow::makeSelectedReport() {
  if (!prompter_.show(options_.prepareReport())) return nullptr;
  const zelk::AppContext& ctx = ctx_;
  const PrintChoice choice = options_.choice();
  ReportHeader header;
  header.title = zelk::printing::ReportTitle(zelk::printing::ReportOf(choice), ctx);
  header.fileName = options_.titleName();
  header.date = options_.titleDate();
  header.signature = zelk::printing::ReportSignature(ctx);
  // Stands in when no results are shown, so the readers below get an empty model instead of a null
  // pointer. m may refer to it, so it has to live as long as m.
  const evaluation::ResultsModel noResults;
  const evaluation::ResultsModel& m =
      options_.shownResults() ? *options_.shownResults() : noResults;
  // The list is finished before the chart picture is loaded, so a chart file that cannot be read
  // does not stop this report.
  if (choice == PrintChoice::IntakeList) {
    IntakeListInput input;
    input.header = header;
    input.energyUnitHeader = zelk::printing::EnergyUnitHeader(
        zelk::ReadEnergyUnit(ctx.ini, zelk::WorkspaceIniPath(ctx)));
    zelk::Result<std::vector<zelk::printing::IntakeListRow>> rows = options_.intakeListRows();
    // The value may be taken only after the outcome was found good.
    if (!prompter_.show(rows.outcome())) return nullptr;
    input.rows = std::move(rows).value();
    // The summary reader is told whether the current tab is the summary tab, recognised by
    // comparing its caption; changing that caption needs a change here too.
    input.summary = zelk::printing::ReadIntakeListSummary(
        m, zelk::printing::ReportTabCaption(ctx) == QStringLiteral("汇总"));
    return MakeIntakeList(std::move(input));
  }
  const zelk::Result<QImage> chart = LoadChartPicture(ctx.appFile(zelk::printing::kChartFile));
  if (!prompter_.show(chart.outcome())) return nullptr;
  // These reports share the chart but differ in their numbers: percentages and food groups come
  // from the model, food sources are read through the context. The default branch serves the food
  // group choice.
  switch (choice) {
    case PrintChoice::ReferencePercent:
      return MakePercentReport(header, chart.value(), zelk::printing::ReferencePercentColumns(m));
    case PrintChoice::FoodSources:
      return MakeFoodSourceReport(header, chart.value(), zelk::printing::ReadFoodSourceValues(ctx));
    default: return MakeFoodGroupReport(header, chart.value(), zelk::printing::FoodGroupValues(m));
  }
}

void PrintOptionsWindow::PrintSelectedReport(PrintKind kind) {
  // The printer and the preview may fail on their way with an error of their own.
  zelk::Reported(prompter_, [&] {
    // The document owns the report, and the output functions get a reference into it, so it is
    // kept until they return.
    std::unique_ptr<DayReportDocument> doc = makeSelectedReport();
    if (!doc) return;
    if (kind == PrintKind::Print) {
      QString error;
      // An output function that gives false without a text still leads to a message, with the
      // general wording. Cancelling the print dialog counts as true and stays silent.
      if (printReport && !printReport(doc->report, this, &error))
        prompter_.show(zelk::Outcome::error(error.isEmpty() ? QStringLiteral("打印失败") : error));
    } else if (previewReport) {
      previewReport(doc->report, this);
    }
  });
}

void PrintOptionsWindow::showEvent(QShowEvent* event) { QDialog::showEvent(event); }

void PrintOptionsWindow::hideEvent(QHideEvent* event) {
  QDialog::hideEvent(event);
  // Minimising hides too (the platform's own hide); every other hide is a
  // close and gives the day window back, also of a window closed while it
  // was minimised.
  if (!event->spontaneous() || !isMinimized()) finishClose();
}

// Hiding normally reaches finishClose through hideEvent already; the call here covers a hide that
// brings no such event, and is a no-op after one that did.
void PrintOptionsWindow::setVisible(bool visible) {
  QDialog::setVisible(visible);
  if (!visible) finishClose();
}

void PrintOptionsWindow::closeEvent(QCloseEvent* event) {
  QDialog::closeEvent(event);
  // QDialog's handler ignores the event if the dialog is still visible after its reject; accepting
  // it afterwards lets the close go through.
  event->accept();
}

// The flag is cleared before anything else, so a hide or close set off by the calls below returns
// at once. The guarded pointers may have turned null meanwhile: a day window that is gone is
// skipped, and the dialogs then get a null parent.
void PrintOptionsWindow::finishClose() {
  if (!holding_) return;
  holding_ = false;
  if (mainWindow_) mainWindow_->setEnabled(true);
  dialogs_.setParentWindow(dialogsParent_);
  options_.close();
}

}  // namespace reports
