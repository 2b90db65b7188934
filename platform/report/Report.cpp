/*
 * Paginates a report's bands onto a ReportCanvas and drives printer and PDF output through that
 * one path. render sets the band widths, then has a Layout start a page, place the details and the
 * summary, and finish the last page; y_ carries the running position from one step to the next. A
 * refused page sets failed_, which ends the pass and makes render return 0. print wraps render in
 * a QPainter, while exportPdf and printToDefaultPrinter each set up a QPrinter and hand it to
 * print.
 */
#include "platform/report/Report.h"

#include "platform/report/PainterCanvas.h"
#include "platform/report/ReportCanvas.h"

#include <QDir>
#include <QFileInfo>
#include <QPainter>
#include <QPrinter>
#include <QPrinterInfo>
#include <QTemporaryFile>
#include <algorithm>
#include <filesystem>

namespace report {

namespace {

// Runs the band's hook for one printing; false when the hook left it out.
bool prepare(Band& band, const PrintContext& context) {
  // Reset before each printing, so a hook that left the band out for one row does not leave it out
  // for the next.
  band.setWillPrint(true);
  if (band.beforePrint()) band.beforePrint()(band, context);
  return band.willPrint();
}

// One pass of the pagination: where the next band goes, and when a page
// is full.
class Layout {
 public:
  Layout(Report& report, ReportCanvas& canvas) : report_(report), canvas_(canvas) {
    const QRectF content = report.pageSetup().contentRectMm();
    left_ = content.left();
    top_ = content.top();
    bottom_ = content.bottom();
  }

  bool failed() const { return failed_; }
  int pages() const { return page_; }

  bool startPage() {
    ++page_;
    if (!canvas_.beginPage(page_)) {
      failed_ = true;
      return false;
    }
    y_ = top_;
    // The footer's room is taken off before any band is placed: with the bottom at 287 mm and a 10
    // mm footer, bands may reach down to 277 mm.
    limit_ = bottom_;
    if (Band* footer = report_.findBand(BandKind::PageFooter)) limit_ -= footer->height();
    if (page_ == 1) place(BandKind::Title);
    place(BandKind::PageHeader);
    place(BandKind::ColumnHeader);
    // Taken after the headers, so y_ > detailTop_ means that something below them is already on
    // this page.
    detailTop_ = y_;
    return true;
  }

  // The footer hangs from the bottom margin: its top is worked out from the height it has after
  // its hook has run. The row in the context is -1, as the footer belongs to no row.
  void finishPage() {
    Band* footer = report_.findBand(BandKind::PageFooter);
    if (!footer || !prepare(*footer, {page_, -1})) return;
    canvas_.drawBand(*footer, QPointF(left_, bottom_ - footer->layoutHeight()));
  }

  // A full-width band at the running position, on a new page when it does
  // not fit (unless the page holds nothing else).
  void place(BandKind kind) {
    Band* band = report_.findBand(kind);
    if (!band || !prepare(*band, {page_, -1})) return;
    const double h = band->layoutHeight();
    // startPage places these three itself, so they must not start a page in turn; that would
    // recurse.
    const bool pageBand = kind == BandKind::Title || kind == BandKind::PageHeader ||
                          kind == BandKind::ColumnHeader;
    if (!pageBand && y_ + h > limit_ + kSlack && y_ > detailTop_) {
      finishPage();
      if (!startPage()) return;
    }
    canvas_.drawBand(*band, QPointF(left_, y_));
    y_ += h;
  }

  void placeDetails(Band& detail, int rows, int columns, double spacing, ColumnOrder order) {
    const double columnWidth = detail.width();
    int column = 0;
    double rowTop = y_;      // across-then-down: the top of the current row
    double rowHeight = 0;
    double columnY = y_;     // down-then-across: the running position in the column
    double lowest = y_;
    for (int row = 0; row < rows && !failed_; ++row) {
      // The row's text goes into the labels before the hook runs, so the hook sees it and can
      // still change it. The height is taken after both.
      if (const ReportData* data = report_.data()) {
        for (const auto& item : detail.items()) {
          auto* label = dynamic_cast<Label*>(item.get());
          if (label && !label->field().isEmpty())
            label->setText(data->text(row, label->field()));
        }
      }
      // A row left out by its hook is skipped before any position moves, so it leaves no gap.
      if (!prepare(detail, {page_, report_.data() ? row : -1})) continue;
      const double h = detail.layoutHeight();
      double x = 0, y = 0;
      // With a single column both orders come to the same thing, and this branch handles it.
      if (order == ColumnOrder::DownThenAcross || columns == 1) {
        // A full column leads to the top of the next one, and only the last leads to a new page.
        // With two columns, 10 mm rows, detailTop_ 30 and limit_ 50, rows 0 and 1 go to 30 and 40,
        // rows 2 and 3 to the same heights in the second column, and row 4 opens a page.
        if (columnY + h > limit_ + kSlack && columnY > detailTop_) {
          if (++column == columns) {
            finishPage();
            if (!startPage()) return;
            column = 0;
          }
          columnY = detailTop_;
          lowest = detailTop_;
        }
        x = column * (columnWidth + spacing);
        y = columnY;
        columnY += h;
        lowest = std::max(lowest, columnY);
      } else {
        // A break is considered only at the first column, so bands side by side stay on one page.
        if (column == 0 && rowTop + h > limit_ + kSlack && rowTop > detailTop_) {
          finishPage();
          if (!startPage()) return;
          rowTop = detailTop_;
        }
        x = column * (columnWidth + spacing);
        y = rowTop;
        rowHeight = std::max(rowHeight, h);
        lowest = std::max(lowest, rowTop + rowHeight);
        // The next row starts below the tallest band of this one: heights of 8, 12 and 8 mm move
        // rowTop by 12.
        if (++column == columns) {
          column = 0;
          rowTop += rowHeight;
          rowHeight = 0;
        }
      }
      canvas_.drawBand(detail, QPointF(left_ + x, y));
    }
    y_ = lowest;
  }

 private:
  // Rounding of millimetre sums must not push a band that fits exactly
  // onto the next page.
  static constexpr double kSlack = 1e-6;

  Report& report_;
  ReportCanvas& canvas_;
  double left_ = 0, top_ = 0, bottom_ = 0;
  double y_ = 0, limit_ = 0, detailTop_ = 0;
  int page_ = 0;
  bool failed_ = false;
};

}  // namespace

Report::Report() = default;
Report::~Report() = default;

Band& Report::band(BandKind kind) {
  auto& slot = bands_[size_t(kind)];
  if (!slot) {
    slot = std::make_unique<Band>(kind, this);
    slot->setWidth(bandWidth(kind));
  }
  return *slot;
}

Band* Report::findBand(BandKind kind) const { return bands_[size_t(kind)].get(); }

void Report::setColumns(int count, double spacingMm, ColumnOrder order) {
  // At least one column, since bandWidth divides by the count.
  columns_ = std::max(1, count);
  columnSpacing_ = std::max(0.0, spacingMm);
  columnOrder_ = order;
}

double Report::bandWidth(BandKind kind) const {
  const double content = page_.contentRectMm().width();
  if (kind != BandKind::Detail || columns_ == 1) return content;
  // The gaps lie only between columns: 190 mm of content in 3 columns with 5 mm spacing gives (190
  // - 10) / 3 = 60 mm each.
  return (content - columnSpacing_ * (columns_ - 1)) / columns_;
}

int Report::render(ReportCanvas& canvas) {
  // The page set-up or the columns may have changed since band() gave a band its width, so all are
  // set again.
  for (size_t k = 0; k < bands_.size(); ++k)
    if (bands_[k]) bands_[k]->setWidth(bandWidth(BandKind(k)));
  Layout layout(*this, canvas);
  if (!layout.startPage()) return 0;
  if (Band* detail = findBand(BandKind::Detail)) {
    // Data with no rows prints no detail band, but the title, headers, summary and footer still
    // get their turn.
    const int rows = data_ ? data_->rowCount() : 1;
    layout.placeDetails(*detail, rows, columns_, columnSpacing_, columnOrder_);
  }
  if (!layout.failed()) layout.place(BandKind::Summary);
  // Asked again because placing the summary may itself have started a page that was refused.
  if (layout.failed()) return 0;
  layout.finishPage();
  return layout.pages();
}

void Report::setUpPrinter(QPrinter& printer) const {
  printer.setFullPage(true);
  printer.setPageLayout(page_.pageLayout());
  printer.setDocName(title_);
  printer.setCopyCount(1);
}

bool Report::print(QPrinter& printer, QString* error) {
  QPainter painter;
  if (!painter.begin(&printer)) {
    // An output file name means the printer writes to a file, so the message names that file.
    if (error) {
      *error = printer.outputFileName().isEmpty()
                   ? QStringLiteral("无法开始打印")
                   : QStringLiteral("无法写入文件 %1").arg(printer.outputFileName());
    }
    return false;
  }
  PainterCanvas canvas(painter, printer);
  const int pages = render(canvas);
  // Ended even when render failed, and before the printer's state is read, because closing the job
  // can fail too.
  const bool ended = painter.end();
  if (pages == 0 || !ended || printer.printerState() == QPrinter::Error) {
    if (error) *error = QStringLiteral("打印失败");
    return false;
  }
  return true;
}

bool Report::exportPdf(const QString& path, QString* error) {
  const QFileInfo target(path);
  const auto fail = [&] {
    if (error) *error = QStringLiteral("无法写入文件 %1").arg(QDir::toNativeSeparators(path));
    return false;
  };
  if (!target.absoluteDir().exists()) return fail();
  // In the target's own directory, so the rename stays within one file system and replaces an old
  // file in one step.
  QTemporaryFile temporary(target.absoluteDir().filePath(QStringLiteral(".%1.XXXXXX").arg(target.fileName())));
  if (!temporary.open()) return fail();
  temporary.close();
  // QTemporaryFile creates its file for the owner alone; the finished PDF should be readable by
  // others as well.
  temporary.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                           QFileDevice::ReadGroup | QFileDevice::ReadOther);

  QPrinter printer(QPrinter::HighResolution);
  printer.setResolution(kMeasureDpi);
  printer.setOutputFormat(QPrinter::PdfFormat);
  printer.setOutputFileName(temporary.fileName());
  setUpPrinter(printer);
  // print's message would name the temporary file, so it is dropped and fail names the target.
  QString ignored;
  if (!print(printer, &ignored) || QFileInfo(temporary.fileName()).size() == 0) return fail();
  std::error_code code;
  std::filesystem::rename(QFile::encodeName(temporary.fileName()).toStdString(),
                          QFile::encodeName(target.absoluteFilePath()).toStdString(), code);
  if (code) return fail();
  // After the rename the temporary name is gone. On every earlier return the destructor still
  // removes the file.
  temporary.setAutoRemove(false);
  return true;
}

bool Report::printToDefaultPrinter(QString* error) {
  // A missing default printer is no obstacle as long as some printer is listed.
  if (QPrinterInfo::defaultPrinter().isNull() && QPrinterInfo::availablePrinterNames().isEmpty()) {
    if (error) *error = QStringLiteral("没有可用的打印机");
    return false;
  }
  QPrinter printer(QPrinter::HighResolution);
  setUpPrinter(printer);
  return print(printer, error);
}

}  // namespace report
