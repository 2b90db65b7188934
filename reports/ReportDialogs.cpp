/*
 * Sends a report to a printer the user picks or into a modal preview, returning once the user is
 * done.
 */
#include "reports/ReportDialogs.h"

#include "platform/report/Report.h"
#include "platform/report/ReportPreview.h"

#include <QPrintDialog>
#include <QPrintPreviewDialog>
#include <QPrinter>

namespace reports {

bool PrintWithDialog(report::Report& r, QWidget* parent, QString* error) {
  QPrinter printer(QPrinter::HighResolution);
  // Applied before the dialog is made, so the dialog opens with the report's own settings.
  r.setUpPrinter(printer);
  QPrintDialog dialog(&printer, parent);
  dialog.setWindowTitle(QStringLiteral("打印"));
  if (dialog.exec() != QDialog::Accepted) return true;  // the user chose not to print
  return r.print(printer, error);
}

void PreviewInWindow(report::Report& r, QWidget* parent) {
  report::ReportPreview preview(r, parent);
  preview.exec();
}

}  // namespace reports
