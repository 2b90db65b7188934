#pragma once
// A banded report: page set-up, bands, the rows of its detail band, and
// the pagination that lays them out on pages. It prints through QPrinter,
// to a printer or to a PDF file, and shows in the print preview. Without
// data the detail band prints once; with data once per row, in one or more
// columns. The room kept for the page footer is its height when the page
// begins; its hook runs when the page is finished.
#include "platform/report/Band.h"
#include "platform/report/PageSetup.h"
#include "platform/report/ReportData.h"
#include "platform/report/ReportFonts.h"

#include <array>
#include <memory>

class QPrinter;

namespace report {

class ReportCanvas;

enum class ColumnOrder { DownThenAcross, AcrossThenDown };

class Report {
 public:
  Report();
  ~Report();
  Report(const Report&) = delete;
  Report& operator=(const Report&) = delete;

  const PageSetup& pageSetup() const { return page_; }
  void setPageSetup(const PageSetup& page) { page_ = page; }
  // The print job's name (the PDF's title).
  const QString& title() const { return title_; }
  void setTitle(const QString& t) { title_ = t; }
  const FontSpec& font() const { return font_; }
  void setFont(const FontSpec& f) { font_ = f; }

  // The band of the kind, made on first use.
  Band& band(BandKind kind);
  Band* findBand(BandKind kind) const;

  void setData(const ReportData* data) { data_ = data; }
  const ReportData* data() const { return data_; }

  void setColumns(int count, double spacingMm = 0, ColumnOrder order = ColumnOrder::DownThenAcross);
  int columns() const { return columns_; }
  // Width of a band of the kind: the content width, or one column's.
  double bandWidth(BandKind kind) const;

  // Lays the report out on the canvas; gives the number of pages, 0 when
  // the canvas refused a page.
  int render(ReportCanvas& canvas);

  // Gives the printer this report's paper, orientation and job name.
  void setUpPrinter(QPrinter& printer) const;
  // Prints on a printer that is set up and ready (also the preview's).
  bool print(QPrinter& printer, QString* error = nullptr);
  // Writes the report as a PDF with its fonts embedded, through a
  // temporary file beside the target; false with a message naming the
  // file when it cannot be written, and an old file then stays.
  bool exportPdf(const QString& path, QString* error = nullptr);
  bool printToDefaultPrinter(QString* error = nullptr);

 private:
  PageSetup page_;
  QString title_;
  FontSpec font_;
  std::array<std::unique_ptr<Band>, 6> bands_;
  const ReportData* data_ = nullptr;
  int columns_ = 1;
  double columnSpacing_ = 0;
  ColumnOrder columnOrder_ = ColumnOrder::DownThenAcross;
};

}  // namespace report
