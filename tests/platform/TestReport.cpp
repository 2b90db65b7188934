// The report layer: pagination (recorded on a canvas that notes where each
// band went), the measured widths the reports centre with, and real output:
// PDFs read back with poppler's pdftotext, pdfinfo and pdffonts, and the
// print preview opened and closed.
#include "platform/report/Report.h"
#include "platform/report/ReportCanvas.h"
#include "platform/report/ReportPreview.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QPrintPreviewDialog>
#include <QPrintPreviewWidget>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cmath>

namespace {

using report::Band;
using report::BandKind;
using report::ColumnOrder;
using report::PageSetup;
using report::PrintContext;
using report::Report;
using report::RowsData;

// Positions are millimetres from the corner of the sheet, margins included: a band at the top of a
// page with 10 mm margins has y = 10.
struct Placement {
  int page;
  BandKind kind;
  double x, y, height;
  QString text;  // the band's first label
};

// Stores copies of what it is told to draw. The report reuses one Band object for all rows and
// changes its text and height between them, so a kept reference would show the last row in every
// placement.
class RecordingCanvas : public report::ReportCanvas {
 public:
  bool beginPage(int page) override {
    pages = page;
    return true;
  }
  void drawBand(const Band& band, QPointF at) override {
    // first is assigned afresh for each item, so it ends as null when the band holds no label, and
    // the placement gets an empty text.
    const report::Label* first = nullptr;
    for (const auto& item : band.items())
      if ((first = dynamic_cast<const report::Label*>(item.get()))) break;
    placed.push_back({pages, band.kind(), at.x(), at.y(), band.layoutHeight(),
                      first ? first->text() : QString()});
  }
  std::vector<Placement> of(BandKind kind) const {
    std::vector<Placement> out;
    for (const auto& p : placed)
      if (p.kind == kind) out.push_back(p);
    return out;
  }
  int pages = 0;
  std::vector<Placement> placed;
};

// Indexes count from 0 but the texts from 1: the row at index 23 reads 行24. With n = 0 there is a
// column but no row.
RowsData numberedRows(int n) {
  RowsData rows({QStringLiteral("Name")});
  for (int i = 0; i < n; ++i) rows.addRow({QStringLiteral("行%1").arg(i + 1)});
  return rows;
}

// A4 portrait with 10 mm margins: 277 mm of content height.
void layOut(Report& r, double title, double header, double detail, double summary, double footer) {
  r.setPageSetup(PageSetup::a4(QPageLayout::Portrait, QMarginsF(10, 10, 10, 10)));
  // A height of 0 leaves that band untouched, so the report goes without it. The detail band is
  // set up in any case, with a label that takes its text from the Name column.
  if (title > 0) r.band(BandKind::Title).setHeight(title);
  if (header > 0) r.band(BandKind::ColumnHeader).setHeight(header);
  r.band(BandKind::Detail).setHeight(detail);
  r.band(BandKind::Detail).addLabel(QStringLiteral("name"), 0, 0).setField(QStringLiteral("Name"));
  if (summary > 0) r.band(BandKind::Summary).setHeight(summary);
  if (footer > 0) r.band(BandKind::PageFooter).setHeight(footer);
}

// After 24 and 26 rows, page 3 takes the last 10 (100 mm) and has 160 mm left for the 30 mm
// summary, so the summary adds no page.
TEST(Report, PaginatesWithTheTitleOnceTheHeaderAndFooterOnEveryPage) {
  Report r;
  layOut(r, 20, 10, 10, 30, 7);
  const RowsData rows = numberedRows(60);
  r.setData(&rows);
  RecordingCanvas canvas;
  // Page 1: 277 - 7 - 20 - 10 = 240 mm of rows (24); later pages 260 mm (26).
  ASSERT_EQ(r.render(canvas), 3);
  EXPECT_EQ(canvas.of(BandKind::Title).size(), 1u);
  EXPECT_EQ(canvas.of(BandKind::Title)[0].page, 1);
  const auto headers = canvas.of(BandKind::ColumnHeader);
  const auto footers = canvas.of(BandKind::PageFooter);
  ASSERT_EQ(headers.size(), 3u);
  ASSERT_EQ(footers.size(), 3u);
  for (int p = 0; p < 3; ++p) {
    EXPECT_EQ(headers[p].page, p + 1);
    EXPECT_EQ(footers[p].page, p + 1);
    EXPECT_DOUBLE_EQ(footers[p].y, 297 - 10 - 7);
  }
  const auto details = canvas.of(BandKind::Detail);
  ASSERT_EQ(details.size(), 60u);
  for (int i = 0; i < 60; ++i) {
    EXPECT_EQ(details[i].text, QStringLiteral("行%1").arg(i + 1));
    // Row 24 ends exactly at the footer, 280 mm down; the small tolerance allows for rounding in
    // the summed positions.
    EXPECT_LE(details[i].y + details[i].height, 297 - 10 - 7 + 1e-9) << i;
  }
  EXPECT_EQ(details[23].page, 1);
  EXPECT_EQ(details[24].page, 2);
  EXPECT_DOUBLE_EQ(details[24].y, 10 + 10);  // right below the column header
  EXPECT_EQ(details[49].page, 2);
  EXPECT_EQ(details[50].page, 3);
  const auto summary = canvas.of(BandKind::Summary);
  ASSERT_EQ(summary.size(), 1u);
  EXPECT_EQ(summary[0].page, 3);
  EXPECT_DOUBLE_EQ(summary[0].y, details[59].y + 10);
}

TEST(Report, TheDetailHookChangesHeightAndPositionsAndCanLeaveARowOut) {
  Report r;
  layOut(r, 0, 0, 20, 0, 0);
  Band& detail = r.band(BandKind::Detail);
  report::Label& separator = detail.addLabel(QStringLiteral("separator"), 0, 0);
  RowsData rows({QStringLiteral("Name"), QStringLiteral("Meal")});
  const QStringList meals{QStringLiteral("早餐"), QStringLiteral("早餐"), QStringLiteral("午餐"),
                          QStringLiteral("午餐"), QStringLiteral("跳过"), QStringLiteral("晚餐")};
  for (int i = 0; i < meals.size(); ++i) rows.addRow({QString::number(i), meals[i]});
  r.setData(&rows);
  QString remembered = QStringLiteral("早餐");
  std::vector<int> hookRows;
  // Runs once for each row and carries state from row to row. A second call for the same row would
  // find remembered already updated: row 2 would shrink from 32 back to 20 mm and lose its
  // separator. The hookRows check guards this.
  detail.setBeforePrint([&](Band& band, const PrintContext& context) {
    hookRows.push_back(context.row);
    const QString meal = rows.text(context.row, QStringLiteral("Meal"));
    if (meal == QStringLiteral("跳过")) {
      // Nothing here sets the flag back to true, yet row 5 prints, so the report has to reset it
      // before each row. remembered is left alone, so a row left out does not count as a change of
      // meal.
      band.setWillPrint(false);
      return;
    }
    const bool change = meal != remembered;
    band.setHeight(change ? 32 : 20);
    separator.setText(change ? QString(10, QLatin1Char('-')) : QString());
    band.label(QStringLiteral("name"))->setY(change ? 15 : 2);
    remembered = meal;
  });
  RecordingCanvas canvas;
  ASSERT_EQ(r.render(canvas), 1);
  EXPECT_EQ(hookRows, (std::vector<int>{0, 1, 2, 3, 4, 5}));
  const auto details = canvas.of(BandKind::Detail);
  ASSERT_EQ(details.size(), 5u);
  const double heights[] = {20, 20, 32, 20, 32};
  double y = 10;
  // y grows by the printed heights alone, so row 4 must leave no gap: the fifth placement is row
  // 5, at 10 + 20 + 20 + 32 + 20 = 102 mm.
  for (int i = 0; i < 5; ++i) {
    EXPECT_DOUBLE_EQ(details[i].height, heights[i]) << i;
    EXPECT_DOUBLE_EQ(details[i].y, y) << i;
    y += heights[i];
  }
}

TEST(Report, MultiColumnDetailFillsTheColumnsInTheChosenOrder) {
  // With three rows to a page, the fourth label tells the orders apart: going down first it opens
  // column 1 at the top, going across first it is the right-hand card of the second row.
  struct Case {
    ColumnOrder order;
    // column (0 or 1) and row-on-page of the first four bands
    int columns[4];
    int rowsOnPage[4];
  };
  const Case cases[] = {
      {ColumnOrder::DownThenAcross, {0, 0, 0, 1}, {0, 1, 2, 0}},
      {ColumnOrder::AcrossThenDown, {0, 1, 0, 1}, {0, 0, 1, 1}},
  };
  for (const Case& c : cases) {
    Report r;
    // The label sheet: A4 landscape, two columns of 122.5 mm, three rows of
    // 65.1 mm, six labels a page.
    r.setPageSetup(PageSetup::a4(QPageLayout::Landscape, QMarginsF(26, 6, 26, 6)));
    r.setColumns(2, 0, c.order);
    r.band(BandKind::Detail).setHeight(65.1);
    r.band(BandKind::Detail).addLabel(QStringLiteral("name"), 0, 0).setField(QStringLiteral("Name"));
    const RowsData rows = numberedRows(8);
    r.setData(&rows);
    EXPECT_DOUBLE_EQ(r.bandWidth(BandKind::Detail), 122.5);
    RecordingCanvas canvas;
    ASSERT_EQ(r.render(canvas), 2);
    const auto details = canvas.of(BandKind::Detail);
    ASSERT_EQ(details.size(), 8u);
    for (int i = 0; i < 4; ++i) {
      EXPECT_DOUBLE_EQ(details[i].x, 26 + 122.5 * c.columns[i]) << i;
      EXPECT_NEAR(details[i].y, 6 + 65.1 * c.rowsOnPage[i], 1e-9) << i;
    }
    for (int i = 0; i < 8; ++i) EXPECT_EQ(details[i].page, i < 6 ? 1 : 2) << i;
  }
}

// Between header and footer 257 mm are free, so a 400 mm row fits on no page. Turning the page
// until it fits would go on for ever, so the band has to print anyway on a fresh page. Two pages
// for two rows also means no blank page comes first.
TEST(Report, ABandTallerThanAPagePrintsOnceOnItsOwnPage) {
  Report r;
  layOut(r, 0, 10, 400, 0, 10);
  const RowsData rows = numberedRows(2);
  r.setData(&rows);
  RecordingCanvas canvas;
  EXPECT_EQ(r.render(canvas), 2);
  EXPECT_EQ(canvas.of(BandKind::Detail).size(), 2u);
  EXPECT_EQ(canvas.of(BandKind::PageFooter).size(), 2u);
}

TEST(Report, WithoutDataTheDetailPrintsOnceAndEmptyDataPrintsTheOtherBands) {
  Report once;
  layOut(once, 10, 0, 10, 10, 10);
  RecordingCanvas a;
  EXPECT_EQ(once.render(a), 1);
  EXPECT_EQ(a.of(BandKind::Detail).size(), 1u);

  Report empty;
  layOut(empty, 10, 0, 10, 10, 10);
  const RowsData none = numberedRows(0);
  empty.setData(&none);
  RecordingCanvas b;
  EXPECT_EQ(empty.render(b), 1);
  EXPECT_EQ(b.of(BandKind::Detail).size(), 0u);
  EXPECT_EQ(b.of(BandKind::Title).size(), 1u);
  EXPECT_EQ(b.of(BandKind::Summary).size(), 1u);
  EXPECT_EQ(b.of(BandKind::PageFooter).size(), 1u);
}

TEST(Report, LabelsMeasureTheirTextSoAHookCanCentreThem) {
  Report r;
  r.setPageSetup(PageSetup::a4(QPageLayout::Landscape, QMarginsF(10, 10, 10, 10)));
  Band& footer = r.band(BandKind::PageFooter);
  footer.setHeight(8);
  report::Label& signature = footer.addLabel(QStringLiteral("QRLabel_QM"), 0, 0);
  signature.setAutoSize(true);
  signature.setText(QStringLiteral("营养"));
  const double shortWidth = signature.width();
  signature.setText(QStringLiteral("营养配餐软件签名"));
  const double longWidth = signature.width();
  EXPECT_GT(shortWidth, 0);
  // Two characters against eight of the same full width: a ratio of 4, with 5 percent allowed for
  // rounding in the measuring.
  EXPECT_NEAR(longWidth, 4 * shortWidth, 0.05 * longWidth);
  // Bold and larger text is wider.
  signature.setFont({QStringLiteral("宋体"), 21, true});
  EXPECT_GT(signature.width(), 1.9 * longWidth);

  // Centres when the footer prints, with the width the label has by then. The x is rounded to
  // whole millimetres, and the check below repeats the same sum on the values the hook left
  // behind.
  footer.setBeforePrint([](Band& band, const PrintContext&) {
    report::Label* label = band.label(QStringLiteral("QRLabel_QM"));
    label->setX(std::round(band.width() / 2 - label->width() / 2));
  });
  RecordingCanvas canvas;
  r.render(canvas);
  EXPECT_DOUBLE_EQ(footer.width(), 277);
  EXPECT_DOUBLE_EQ(signature.x(), std::round(277 / 2.0 - signature.width() / 2));
}

TEST(Report, AWrappedStretchingLabelGrowsItsBand) {
  Report r;
  Band& band = r.band(BandKind::Detail);
  band.setHeight(10);
  report::Label& text = band.addLabel(QStringLiteral("t"), 0, 2, QString(60, QChar(u'菜')));
  text.setWidth(40);
  text.setHeight(5);
  // Without stretching the label ends at 2 + 5 = 7 mm, inside the set 10 mm, so the band's own
  // height counts. Once the label stretches, its lower edge passes 10 mm and decides the height.
  EXPECT_DOUBLE_EQ(band.layoutHeight(), 10);
  text.setWordWrap(true);
  text.setAutoStretch(true);
  EXPECT_GT(text.height(), 5 * 4);
  EXPECT_DOUBLE_EQ(band.layoutHeight(), 2 + text.height());
}

// Families are tried in the order of the list, so the fallback must come last or it would win over
// the face asked for. An empty name leaves the fallback alone.
TEST(Report, FontNamesMapToTheArPlFacesWithTheFallbackLast) {
  EXPECT_EQ(report::fontFamilies(QStringLiteral("宋体")),
            (QStringList{QStringLiteral("AR PL UMing CN"), QStringLiteral("WenQuanYi Micro Hei")}));
  EXPECT_EQ(report::fontFamilies(QStringLiteral("楷体")),
            (QStringList{QStringLiteral("AR PL UKai CN"), QStringLiteral("WenQuanYi Micro Hei")}));
  EXPECT_EQ(report::fontFamilies(QStringLiteral("Arial")).last(), QStringLiteral("WenQuanYi Micro Hei"));
  EXPECT_EQ(report::fontFamilies(QString()), QStringList{QStringLiteral("WenQuanYi Micro Hei")});
}

TEST(Report, AMissingOrBrokenPictureIsAnErrorNamingTheFile) {
  QTemporaryDir dir;
  report::ReportImage image(QStringLiteral("chart"));
  QString error;
  EXPECT_FALSE(image.load(dir.filePath(QStringLiteral("Chart.bmp")), &error));
  EXPECT_TRUE(error.contains(QStringLiteral("Chart.bmp"))) << error.toStdString();
  QFile broken(dir.filePath(QStringLiteral("Broken.bmp")));
  ASSERT_TRUE(broken.open(QIODevice::WriteOnly));
  // The text begins with BM as a bitmap does, so a look at the first two bytes is not enough to
  // turn it down. Closing the file flushes the bytes before load reads them.
  broken.write("BM not a picture");
  broken.close();
  EXPECT_FALSE(image.load(broken.fileName(), &error));
  EXPECT_TRUE(error.contains(QStringLiteral("Broken.bmp")));
  EXPECT_TRUE(image.image().isNull());
}

// ---- real output -------------------------------------------------------

QString run(const QString& program, const QStringList& arguments) {
  // A tool that is missing, takes over a minute or exits with an error records a test failure and
  // gives an empty text. ADD_FAILURE is used because the ASSERT macros return without a value and
  // would not compile here.
  QProcess p;
  p.start(program, arguments);
  if (!p.waitForFinished(60000) || p.exitCode() != 0) {
    ADD_FAILURE() << program.toStdString() << " failed: " << p.readAllStandardError().toStdString();
    return QString();
  }
  return QString::fromUtf8(p.readAllStandardOutput());
}

const QStringList kColumns{QStringLiteral("食物名称"), QStringLiteral("用量"), QStringLiteral("能量"),
                           QStringLiteral("蛋白质")};

// An intake-list-like report: title, column header, 60 rows, summary and a
// signature footer with the page number.
void buildIntakeList(Report& r, const RowsData& rows) {
  // Comes first because band widths follow from the page: header.width() below is read at once and
  // gives 297 - 10 - 5 = 282 mm. The rows are handed over by address, and both callers keep them
  // alive as long as the report.
  r.setPageSetup(PageSetup::a4(QPageLayout::Landscape, QMarginsF(10, 10, 5, 10)));
  r.setTitle(QStringLiteral("打印报表"));
  Band& title = r.band(BandKind::Title);
  title.setHeight(12);
  title.setFont({QStringLiteral("宋体"), 14, true});
  title.addLabel(QStringLiteral("QRLabel1"), 0, 2, QStringLiteral("周日营养素摄入量"));
  Band& header = r.band(BandKind::ColumnHeader);
  header.setHeight(10);
  for (int c = 0; c < kColumns.size(); ++c) {
    report::Label& l = header.addLabel(QStringLiteral("h%1").arg(c), 5 + 50 * c, 2, kColumns[c]);
    l.setWidth(45);
    if (c > 0) l.setAlignment(Qt::AlignRight | Qt::AlignTop);
  }
  header.addRule(QStringLiteral("rule"), 0, 9, header.width());
  Band& detail = r.band(BandKind::Detail);
  detail.setHeight(7);
  // The data columns, in the order of kColumns. Header and detail labels share the left edge 5 +
  // 50 * c and the width 45, so each value stands under its heading.
  const QStringList fields{QStringLiteral("Name"), QStringLiteral("用量"), QStringLiteral("y02"),
                           QStringLiteral("y03")};
  for (int c = 0; c < fields.size(); ++c) {
    report::Label& l = detail.addLabel(fields[c], 5 + 50 * c, 1);
    l.setField(fields[c]);
    l.setWidth(45);
    if (c > 0) l.setAlignment(Qt::AlignRight | Qt::AlignTop);
  }
  Band& summary = r.band(BandKind::Summary);
  summary.setHeight(12);
  summary.addLabel(QStringLiteral("QRLabel21"), 5, 2, QStringLiteral("营养素汇总"))
      .setFont({QStringLiteral("楷体"), 12, true});
  summary.addFrame(QStringLiteral("frame"), 0, 0, 200, 12);
  Band& footer = r.band(BandKind::PageFooter);
  footer.setHeight(8);
  report::Label& signature = footer.addLabel(QStringLiteral("QRLabel_QM"), 0, 1);
  signature.setAutoSize(true);
  // The text has to be set before the width is read: the page number is part of it, and the label
  // is centred by its measured width.
  footer.setBeforePrint([](Band& band, const PrintContext& context) {
    report::Label* label = band.label(QStringLiteral("QRLabel_QM"));
    label->setText(QStringLiteral("营养配餐中心 第%1页").arg(context.page));
    label->setX(std::round(band.width() / 2 - label->width() / 2));
  });
  r.setData(&rows);
}

RowsData sixtyFoods() {
  RowsData rows({QStringLiteral("Name"), QStringLiteral("用量"), QStringLiteral("y02"),
                 QStringLiteral("y03")});
  for (int i = 0; i < 60; ++i)
    rows.addRow({QStringLiteral("食物%1号").arg(i + 1), QString::number(100 + i),
                 QString::number(200.5 + i), QString::number(i % 7 + 0.25)});
  return rows;
}

// The sheet leaves 190 mm, less 8 for the footer. Title and header take 22 on page 1, so 22 rows
// of 7 mm fit; later pages hold 24. The last 14 rows need 98 mm and leave room for the summary:
// three pages.
TEST(ReportPdf, AMultiPageReportReadsBackWithItsPagesFooterAndColumns) {
  QTemporaryDir dir;
  const QString pdf = dir.filePath(QStringLiteral("intake.pdf"));
  const RowsData rows = sixtyFoods();
  Report r;
  buildIntakeList(r, rows);
  QString error;
  ASSERT_TRUE(r.exportPdf(pdf, &error)) << error.toStdString();

  const QString info = run(QStringLiteral("pdfinfo"), {pdf});
  EXPECT_TRUE(info.contains(QRegularExpression(QStringLiteral("Pages:\\s+3\\n")))) << info.toStdString();
  EXPECT_TRUE(info.contains(QRegularExpression(QStringLiteral("Page size:\\s+842 x 595 pts"))))
      << info.toStdString();
  EXPECT_TRUE(info.contains(QStringLiteral("Title:           打印报表"))) << info.toStdString();

  const QString text = run(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
  QStringList pages = text.split(QLatin1Char('\f'));
  // pdftotext ends each page with a form feed, so splitting leaves an empty piece after the last
  // page that would count as a fourth.
  if (!pages.isEmpty() && pages.last().trimmed().isEmpty()) pages.removeLast();
  ASSERT_EQ(pages.size(), 3) << text.toStdString();
  for (int p = 0; p < 3; ++p) {
    EXPECT_TRUE(pages[p].contains(QStringLiteral("营养配餐中心 第%1页").arg(p + 1))) << p;
    // The column header on every page, its columns in order on one line.
    const QRegularExpression headerLine(kColumns.join(QStringLiteral("\\s+")));
    EXPECT_TRUE(pages[p].contains(headerLine)) << p;
  }
  EXPECT_TRUE(pages[0].contains(QStringLiteral("周日营养素摄入量")));
  EXPECT_FALSE(pages[1].contains(QStringLiteral("周日营养素摄入量")));
  EXPECT_TRUE(pages[2].contains(QStringLiteral("营养素汇总")));
  // Every row once, in order, each with its values on its line.
  qsizetype from = 0;
  for (int i = 0; i < 60; ++i) {
    const QRegularExpression line(QStringLiteral("食物%1号\\s+%2\\s+%3\\s")
                                      .arg(i + 1).arg(100 + i).arg(200.5 + i));
    // Searching on from the end of the last match fails for a row that is out of order. The check
    // below has to stop the test: after a failed match capturedEnd() is -1, and the next search
    // would start from a wrong place.
    const auto m = line.match(text, from);
    ASSERT_TRUE(m.hasMatch()) << i;
    from = m.capturedEnd();
  }

  // Song and Kai, embedded.
  const QString fonts = run(QStringLiteral("pdffonts"), {pdf});
  for (const QString& face : {QStringLiteral("UMingCN"), QStringLiteral("UKaiCN")}) {
    // The first yes after the encoding is the emb column of pdffonts. The face name is not
    // anchored at the start, since an embedded subset carries a prefix before it.
    const QRegularExpression embedded(face + QStringLiteral("\\s+CID TrueType\\s+Identity-H\\s+yes\\s"));
    EXPECT_TRUE(fonts.contains(embedded)) << face.toStdString() << "\n" << fonts.toStdString();
  }
  if (qEnvironmentVariableIsSet("ZELK_KEEP_PDF")) QFile::copy(pdf, qEnvironmentVariable("ZELK_KEEP_PDF"));
}

// The dish-label sheet: two columns of framed cards on A4 landscape, the
// dish name in Kai at 36 points wrapping inside its card, a chart picture.
TEST(ReportPdf, LabelCardsPrintInTwoColumnsAcrossWithTheirPictures) {
  QTemporaryDir dir;
  // 400 x 200 pixels is the size looked for in the pdfimages list at the end, and has the same 2:1
  // shape as the 36 x 18 mm picture box.
  QImage chart(400, 200, QImage::Format_RGB32);
  chart.fill(QColor(70, 130, 180));
  const QString bmp = dir.filePath(QStringLiteral("Chart.bmp"));
  ASSERT_TRUE(chart.save(bmp));

  Report r;
  r.setPageSetup(PageSetup::a4(QPageLayout::Landscape, QMarginsF(26, 6, 26, 6)));
  r.setColumns(2, 0, ColumnOrder::AcrossThenDown);
  Band& card = r.band(BandKind::Detail);
  card.setHeight(65.1);
  card.addFrame(QStringLiteral("frame"), 0, 0, card.width(), 65.1).setPenWidth(2);
  report::Label& name = card.addLabel(QStringLiteral("name"), 4, 3);
  name.setField(QStringLiteral("Name"));
  name.setFont({QStringLiteral("楷体"), 36, true});
  name.setWordWrap(true);
  // Starting at x = 4, a width of 122.5 - 8 leaves 4 mm on either side. The 32 mm of height end at
  // 35 mm, above the taste line at 40.
  name.setSize(card.width() - 8, 32);
  name.setAlignment(Qt::AlignHCenter | Qt::AlignTop);
  card.addLabel(QStringLiteral("taste"), 4, 40).setField(QStringLiteral("口味"));
  report::ReportImage& picture = card.addImage(QStringLiteral("chart"), 80, 40, 36, 18);
  QString error;
  ASSERT_TRUE(picture.load(bmp, &error)) << error.toStdString();
  picture.setFit(report::ReportImage::Fit::KeepAspect);
  RowsData rows({QStringLiteral("Name"), QStringLiteral("口味")});
  for (int i = 1; i <= 8; ++i)
    rows.addRow({i == 3 ? QStringLiteral("番茄炒蛋配什锦蔬菜丁") : QStringLiteral("菜%1").arg(i),
                 QStringLiteral("口味：咸鲜%1").arg(i)});
  r.setData(&rows);
  const QString pdf = dir.filePath(QStringLiteral("labels.pdf"));
  ASSERT_TRUE(r.exportPdf(pdf, &error)) << error.toStdString();

  const QString text = run(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
  QStringList pages = text.split(QLatin1Char('\f'));
  ASSERT_GE(pages.size(), 2);
  // Across, then down: cards 1 and 2 side by side, then 3 and 4.
  EXPECT_TRUE(pages[0].contains(QRegularExpression(QStringLiteral("咸鲜1\\s+口味：咸鲜2\\n"))));
  EXPECT_TRUE(pages[0].contains(QRegularExpression(QStringLiteral("咸鲜5\\s+口味：咸鲜6\\n"))));
  EXPECT_TRUE(pages[1].contains(QRegularExpression(QStringLiteral("咸鲜7\\s+口味：咸鲜8\\n"))));
  // The long name wraps inside its card: both halves are there.
  EXPECT_TRUE(pages[0].contains(QStringLiteral("番茄炒蛋"))) << pages[0].toStdString();
  const QString images = run(QStringLiteral("pdfimages"), {QStringLiteral("-list"), pdf});
  // The first column of the list is the page, so 6 counts the pictures of page 1, one for each
  // card, still with their full 400 x 200 pixels.
  EXPECT_EQ(images.count(QRegularExpression(QStringLiteral("\\n\\s+1\\s+\\d+\\s+image\\s+400\\s+200"))), 6)
      << images.toStdString();
  if (qEnvironmentVariableIsSet("ZELK_KEEP_LABELS_PDF"))
    QFile::copy(pdf, qEnvironmentVariable("ZELK_KEEP_LABELS_PDF"));
}

TEST(ReportPdf, PageSizesArePrintedInPoints) {
  struct Case {
    PageSetup page;
    const char* size;
  };
  // A point is 1/72 inch: 210 mm give 595.3 and 297 mm give 841.9. The B5 size is the JIS sheet of
  // 182 x 257 mm; the ISO one, 176 x 250 mm, would be 499 x 709.
  const Case cases[] = {
      {PageSetup::a4(QPageLayout::Portrait), "595 x 842 pts"},
      {PageSetup::a4(QPageLayout::Landscape), "842 x 595 pts"},
      {PageSetup::b5(QPageLayout::Portrait), "516 x 729 pts"},
  };
  QTemporaryDir dir;
  for (const Case& c : cases) {
    Report r;
    r.setPageSetup(c.page);
    r.band(BandKind::Detail).setHeight(10);
    r.band(BandKind::Detail).addLabel(QStringLiteral("x"), 0, 0, QStringLiteral("页面"));
    // The name is the same each time, so from the second case on the export has to replace an
    // existing file; an old one left in place would show the wrong page size.
    const QString pdf = dir.filePath(QStringLiteral("page.pdf"));
    ASSERT_TRUE(r.exportPdf(pdf));
    const QString info = run(QStringLiteral("pdfinfo"), {pdf});
    EXPECT_TRUE(info.contains(QRegularExpression(QStringLiteral("Page size:\\s+") + QLatin1String(c.size))))
        << info.toStdString();
  }
}

TEST(ReportPdf, AnUnwritableTargetIsAnErrorNamingItAndKeepsTheOldFile) {
  QTemporaryDir dir;
  Report r;
  r.band(BandKind::Detail).setHeight(10);
  QString error;
  const QString missing = dir.filePath(QStringLiteral("missing/out.pdf"));
  EXPECT_FALSE(r.exportPdf(missing, &error));
  EXPECT_TRUE(error.contains(QStringLiteral("out.pdf"))) << error.toStdString();

  // A folder in the way of the file stays a folder.
  const QString folder = dir.filePath(QStringLiteral("taken.pdf"));
  ASSERT_TRUE(QDir().mkdir(folder));
  EXPECT_FALSE(r.exportPdf(folder, &error));
  EXPECT_TRUE(error.contains(QStringLiteral("taken.pdf")));
  EXPECT_TRUE(QFileInfo(folder).isDir());
  // Hidden files are listed too, so a partly written file left in this folder by either failed
  // export would show. Folders are not in the filter, so taken.pdf does not count.
  EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList());
}

TEST(ReportPreview, OpensTitledWithTheReportsPagesAndCloses) {
  const RowsData rows = sixtyFoods();
  Report r;
  buildIntakeList(r, rows);
  report::ReportPreview preview(r);
  QPrintPreviewDialog* dialog = preview.dialog();
  ASSERT_NE(dialog, nullptr);
  EXPECT_EQ(dialog->windowTitle(), QStringLiteral("打印预览"));
  dialog->show();
  QApplication::processEvents();
  auto* widget = dialog->findChild<QPrintPreviewWidget*>();
  ASSERT_NE(widget, nullptr);
  // Lays the pages out anew at once, so pageCount() does not depend on how far the first showing
  // has come.
  widget->updatePreview();
  QApplication::processEvents();
  EXPECT_EQ(widget->pageCount(), 3);
  if (qEnvironmentVariableIsSet("ZELK_PREVIEW_SHOT")) {
    dialog->resize(1200, 800);
    widget->fitToWidth();
    QApplication::processEvents();
    dialog->grab().save(qEnvironmentVariable("ZELK_PREVIEW_SHOT"));
  }
  dialog->close();
  QApplication::processEvents();
  // The dialog is still read after closing, so closing must hide it and not delete it.
  EXPECT_FALSE(dialog->isVisible());
}

}  // namespace
