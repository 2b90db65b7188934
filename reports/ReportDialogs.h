#pragma once
// How a report reaches the user: the print dialog, then the printer; or the
// preview window. Shared by the day reports and the dish reports.
#include <QString>

class QWidget;

namespace report {
class Report;
}

namespace reports {

// Shows the print dialog and prints on OK; true also when the user chose not
// to print, false with the error when printing failed.
bool PrintWithDialog(report::Report& r, QWidget* parent, QString* error);
void PreviewInWindow(report::Report& r, QWidget* parent);

}  // namespace reports
