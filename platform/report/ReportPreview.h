#pragma once
// The print preview of a report, titled "打印预览": the preview dialog with
// a printer set up for the report, which it paints on every refresh. The
// report must outlive it.
#include <QPointer>
#include <memory>

class QPrinter;
class QPrintPreviewDialog;
class QWidget;

namespace report {

class Report;

class ReportPreview {
 public:
  ReportPreview(Report& report, QWidget* parent = nullptr);
  ~ReportPreview();
  ReportPreview(const ReportPreview&) = delete;
  ReportPreview& operator=(const ReportPreview&) = delete;

  // Null once its parent has deleted it.
  QPrintPreviewDialog* dialog() const { return dialog_; }
  // Shows it modally until the user closes it.
  void exec();

 private:
  std::unique_ptr<QPrinter> printer_;
  QPointer<QPrintPreviewDialog> dialog_;
};

}  // namespace report
