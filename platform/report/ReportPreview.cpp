/*
 * Shows a report in a preview dialog, having the report print itself again at each paint request.
 */
#include "platform/report/ReportPreview.h"

#include "platform/report/Report.h"

#include <QPrintPreviewDialog>
#include <QPrinter>

namespace report {

ReportPreview::ReportPreview(Report& report, QWidget* parent)
    : printer_(std::make_unique<QPrinter>(QPrinter::HighResolution)) {
  report.setUpPrinter(*printer_);
  dialog_ = new QPrintPreviewDialog(printer_.get(), parent);
  dialog_->setWindowTitle(QStringLiteral("打印预览"));
  QObject::connect(dialog_, &QPrintPreviewDialog::paintRequested, dialog_,
                   [&report](QPrinter* printer) { report.print(*printer); });
}

// The dialog uses printer_, so it must go before the members do. If its parent has already deleted
// it, the pointer is null and nothing happens.
ReportPreview::~ReportPreview() { delete dialog_.data(); }

void ReportPreview::exec() {
  if (dialog_) dialog_->exec();
}

}  // namespace report
