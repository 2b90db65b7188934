/*
 * Lays out four printable reports from finished texts and pictures, placing labels, rules and
 * images on bands. The intake list is the one driven by data rows: its document owns the rows and
 * their meals, and handlers run at print time carry the last meal from row to row. The other three
 * start from a common page with title and signature, put a chart in the detail band and a table of
 * values in the summary band. That table has a fixed height and does not grow with its content.
 */
#include "reports/DayReports.h"

#include "reports/SignatureFooter.h"

#include <QImageReader>
#include <QFileInfo>
#include <QDir>

#include <algorithm>
#include <cmath>

namespace reports {

namespace {

using report::Band;
using report::BandKind;
using report::FontSpec;
using report::Label;
using report::PrintContext;
using zelk::printing::kIntakeColumns;

const QString kSong = QStringLiteral("宋体");

// The intake list's columns: the food's name, then twelve of equal width.
constexpr double kNameX = 2;
constexpr double kFirstValueX = 46;
// The distance from one column to the next; value labels are made one unit narrower, which keeps
// neighbouring numbers apart.
constexpr double kValueWidth = 19.5;
// Column 0 is the name at 2, column 1 starts at 46, and column 12 at 46 + 11 * 19.5 = 260.5; with
// a width of 18.5 that last one ends at 279.
double columnX(int c) { return c == 0 ? kNameX : kFirstValueX + (c - 1) * kValueWidth; }

void addTitle(report::Report& r, const ReportHeader& header, double fileX, double dateX,
              bool rule) {
  Band& title = r.band(BandKind::Title);
  // The rule is drawn at 9, so a title with one needs the taller band.
  title.setHeight(rule ? 11 : 9);
  title.setFont({kSong, 12, true});
  title.addLabel(QStringLiteral("QRLabel1"), 0, 1, header.title);
  title.addLabel(QStringLiteral("QRLabel_File"), fileX, 1.5, header.fileName)
      .setFont({kSong, 10.5, true});
  title.addLabel(QStringLiteral("QRLabel_Date"), dateX, 1.5, header.date)
      .setFont({kSong, 10.5, true});
  if (rule) title.addRule(QStringLiteral("QRLabel_Rule"), 0, 9, title.width());
}

// Right-aligned, so the text ends at x + width and figures below each other line up on their last
// digit. The label is returned for callers that set a font of their own.
Label& addValue(Band& band, const QString& name, double x, double y, double width,
                const QString& text) {
  Label& l = band.addLabel(name, x, y, text);
  l.setWidth(width);
  l.setAlignment(Qt::AlignRight | Qt::AlignTop);
  return l;
}

// The chart across the detail band, as large as its proportions allow.
void addChart(report::Report& r, const QString& name, const QImage& chart, double maxHeight) {
  Band& detail = r.band(BandKind::Detail);
  const double left = 8;
  // 8 are kept free on the left and 5 on the right.
  const double width = detail.width() - 13;
  // A band 273 wide gives a width of 260; a chart of 800 by 400 pixels then wants a height of 130,
  // which a maximum of 122 cuts down, and the band becomes 124 high. KeepAspect fits the picture
  // into that box without distortion. A chart without width takes the maximum and avoids a
  // division by zero.
  double height = chart.width() > 0 ? width * chart.height() / chart.width() : maxHeight;
  height = std::min(height, maxHeight);
  detail.setHeight(height + 2);
  report::ReportImage& image = detail.addImage(name, left, 1, width, height);
  image.setImage(chart);
  image.setFit(report::ReportImage::Fit::KeepAspect);
}

// The common start of the three chart reports: landscape page, title with a rule, and signature
// footer. The caller adds the detail and summary bands.
std::unique_ptr<DayReportDocument> chartDocument(const ReportHeader& header) {
  auto doc = std::make_unique<DayReportDocument>();
  report::Report& r = doc->report;
  r.setPageSetup(report::PageSetup::a4(QPageLayout::Landscape, QMarginsF(10, 10, 10, 10)));
  r.setFont({kSong, 10.5});
  r.setTitle(QStringLiteral("打印预览"));
  addTitle(r, header, 150, 215, true);
  AddSignatureFooter(r, header.signature);
  return doc;
}

}  // namespace

QString ReportCaption(zelk::printing::DayReport report) {
  using zelk::printing::DayReport;
  // Without a default branch a compiler can warn of a report added without a caption; the return
  // below serves values outside the enumeration.
  switch (report) {
    case DayReport::IntakeList: return QStringLiteral("打印报表");
    case DayReport::ReferencePercent: return QStringLiteral("营养素占参考摄入量的%");
    case DayReport::FoodSources: return QStringLiteral("打印营养素的食物来源(TX2)");
    case DayReport::FoodGroups: return QStringLiteral("打印图象");
  }
  return QString();
}

// The print handlers keep a raw pointer to the document. This holds because the document lives on
// the heap and owns the report they are attached to: passing the unique_ptr on does not move it.
std::unique_ptr<DayReportDocument> MakeIntakeList(IntakeListInput input) {
  auto doc = std::make_unique<DayReportDocument>();
  report::Report& r = doc->report;
  r.setPageSetup(report::PageSetup::a4(QPageLayout::Landscape, QMarginsF(10, 10, 5, 10)));
  r.setFont({kSong, 10.5});
  r.setTitle(input.header.title);
  addTitle(r, input.header, 160, 225, false);

  const auto& fields = zelk::printing::IntakeListFields();
  // Each print starts with breakfast remembered: a list that begins with
  // breakfast has no separator above its first row.
  r.band(BandKind::Title).setBeforePrint([d = doc.get()](Band&, const PrintContext&) {
    // Set at print time and not while building: a second print would otherwise compare its first
    // row with the last meal of the first print and draw a line above breakfast.
    d->rememberedMeal = QStringLiteral("早餐");
  });

  Band& header = r.band(BandKind::ColumnHeader);
  header.setHeight(12);
  // "碳水化合物" fits its column.
  header.setFont({kSong, 9.5});
  header.addRule(QStringLiteral("QRShape_Top"), 0, 0.5, header.width());
  header.addRule(QStringLiteral("QRShape_Bottom"), 0, 11.5, header.width());
  static const char* kCaptions[kIntakeColumns][2] = {
      {"食物名称", ""},     {"用 量", "(g)"},      {"能量", ""},          {"蛋白质", "(g)"},
      {"脂肪", "(g)"},      {"碳水化合物", "(g)"}, {"维生素A", "(μgRE)"}, {"维生素B1", "(mg)"},
      {"维生素B2", "(mg)"}, {"维生素C", "(mg)"},   {"钙", "(mg)"},        {"铁", "(mg)"},
      {"锌", "(mg)"}};
  for (int c = 0; c < kIntakeColumns; ++c) {
    const bool name = c == 0;
    // The name has no unit line and stands at mid-height, at 3.5; the other captions stand at 1.5
    // with their unit below at 6.
    Label& caption = header.addLabel(QStringLiteral("QRLabelH%1").arg(c), columnX(c),
                                     name ? 3.5 : 1.5, QString::fromUtf8(kCaptions[c][0]));
    if (!name) {
      caption.setWidth(kValueWidth - 1);
      caption.setAlignment(Qt::AlignRight | Qt::AlignTop);
    }
    // The energy unit comes from the input, which is why its entry in the table is empty. A column
    // with an empty unit gets no second label.
    const QString unit = c == 2 ? input.energyUnitHeader : QString::fromUtf8(kCaptions[c][1]);
    if (!unit.isEmpty())
      addValue(header, c == 2 ? QStringLiteral("QRLabel9") : QStringLiteral("QRLabelU%1").arg(c),
               columnX(c), 6, kValueWidth - 1, unit);
  }

  // Cells, field names and columns share one order: cell c of a row is printed in column c. A
  // change to one needs the same change to the others and to the captions.
  QStringList names(fields.begin(), fields.end());
  doc->rows.emplace(names);
  for (const auto& row : input.rows) {
    doc->rows->addRow(QStringList(row.cells.begin(), row.cells.end()));
    // Filled in step with the rows, so the row number at print time also finds the meal.
    doc->meals << row.meal;
  }
  // The report gets a pointer to rows the document owns, so the report must not be used beyond its
  // document.
  r.setData(&*doc->rows);

  Band& detail = r.band(BandKind::Detail);
  detail.setHeight(5.3);
  Label& separator = detail.addLabel(QStringLiteral("QRLabel57"), 0, 0.3);
  separator.setColor(Qt::gray);
  separator.setAutoSize(true);
  // 158 dashes across the band in a size that keeps them on the paper.
  const QString dashes(158, QLatin1Char('-'));
  double size = 10.5;
  // Tries 10.5, 10, 9.5 and so on, and stops at the first size whose dashes fit the band less 2.
  // If none fits, 5.5 remains, the last size tried.
  for (; size > 5; size -= 0.5) {
    separator.setFont({kSong, size});
    separator.setText(dashes);
    if (separator.textWidth() <= detail.width() - 2) break;
  }
  // The dashes were set for measuring; the handler below puts them back on rows that need them.
  separator.setText(QString());
  for (int c = 0; c < kIntakeColumns; ++c) {
    Label& l = c == 0 ? detail.addLabel(QStringLiteral("QRDBText0"), columnX(0), 0.5)
                      : addValue(detail, QStringLiteral("QRDBText%1").arg(c), columnX(c), 0.5,
                                 kValueWidth - 1, QString());
    // 46 - 2 - 1 = 43, so a name ends one unit before the first value column.
    if (c == 0) l.setWidth(kFirstValueX - kNameX - 1);
    l.setField(fields[size_t(c)]);
  }
  detail.setBeforePrint([d = doc.get(), dashes](Band& band, const PrintContext& context) {
    // value() gives an empty string for a row outside the list, where an index access would be
    // invalid.
    const QString meal = d->meals.value(context.row);
    const bool change = meal != d->rememberedMeal;
    // For the meals 早餐, 早餐, 午餐 the first two rows are 5.3 high without dashes; the third is 8.5
    // high, with dashes on top and its texts moved from 0.5 down to 4. Both cases set height, text
    // and position, because the same labels serve the next row and would keep the values of this
    // one.
    band.setHeight(change ? 8.5 : 5.3);
    band.label(QStringLiteral("QRLabel57"))->setText(change ? dashes : QString());
    for (const auto& item : band.items())
      if (item->name().startsWith(QLatin1String("QRDBText"))) item->setY(change ? 4 : 0.5);
    d->rememberedMeal = meal;
  });

  Band& summary = r.band(BandKind::Summary);
  summary.setHeight(24);
  summary.addRule(QStringLiteral("QRShape_Summary"), 0, 0.5, summary.width());
  summary.addLabel(QStringLiteral("QRLabel21"), kNameX, 2, input.summary.caption)
      .setFont({kSong, 10.5, true});
  // The totals begin with energy, so total 0 goes to column 2 and total 10 to column 12; name and
  // amount have none. The labels are named QRLabel30 to QRLabel40.
  for (int i = 0; i < 11; ++i)
    addValue(summary, QStringLiteral("QRLabel%1").arg(30 + i), columnX(i + 2), 2, kValueWidth - 1,
             input.summary.totals[size_t(i)]);
  summary.addRule(QStringLiteral("QRShape_Shares"), 0, 8, summary.width());
  static const char* kMacro[3] = {"蛋白质供能占能量的", "脂肪供能占能量的",
                                  "碳水化合物供能占能量的"};
  static const char* kMeal[3] = {"早餐供能占全日能量的", "午餐供能占全日能量的",
                                 "晚餐供能占全日能量的"};
  // Three pairs side by side at 2, 96 and 190: a nutrient's share of the energy above, a meal's
  // share below.
  for (int i = 0; i < 3; ++i) {
    summary.addLabel(QStringLiteral("QRLabelS%1").arg(i), kNameX + i * 94, 10,
                     QString::fromUtf8(kMacro[i]) + input.summary.macroShares[size_t(i)]);
    summary.addLabel(QStringLiteral("QRLabelM%1").arg(i), kNameX + i * 94, 16,
                     QString::fromUtf8(kMeal[i]) + input.summary.mealShares[size_t(i)]);
  }
  AddSignatureFooter(r, input.header.signature);
  return doc;
}

// A missing file and one that cannot be decoded give different warnings. The native form of the
// path is for the message; reading uses the path as given.
zelk::Result<QImage> LoadChartPicture(const QString& path) {
  const QString shown = QDir::toNativeSeparators(path);
  if (!QFileInfo(path).isFile())
    return zelk::Outcome::warning(QStringLiteral("找不到图表文件 %1，不能打印此项目。").arg(shown));
  QImageReader reader(path);
  QImage image = reader.read();
  if (image.isNull())
    return zelk::Outcome::warning(
        QStringLiteral("无法读取图表文件 %1，不能打印此项目。").arg(shown));
  return image;
}

std::unique_ptr<DayReportDocument> MakePercentReport(
    const ReportHeader& header, const QImage& chart,
    const std::array<std::vector<zelk::printing::NamedValue>, 5>& columns) {
  auto doc = chartDocument(header);
  report::Report& r = doc->report;
  addChart(r, QStringLiteral("QRImage1"), chart, 122);
  Band& summary = r.band(BandKind::Summary);
  // The height is fixed: rows 0 to 4 start at 3 to 27 and end above the rule at 35. A longer
  // column would not enlarge the band.
  summary.setHeight(37);
  summary.addRule(QStringLiteral("QRShape_Top"), 0, 1, summary.width());
  const double columnWidth = summary.width() / 5;
  for (int c = 0; c < 5; ++c) {
    const double x = 4 + c * columnWidth;
    // The columns may differ in length; an empty one leaves its fifth of the width blank. The
    // third value of the second column gets labels ending in "2_3".
    for (size_t row = 0; row < columns[size_t(c)].size(); ++row) {
      const auto& v = columns[size_t(c)][row];
      const double y = 3 + double(row) * 6;
      const QString n = QStringLiteral("%1_%2").arg(c + 1).arg(row + 1);
      summary.addLabel(QStringLiteral("QRLabelN") + n, x, y, v.name);
      addValue(summary, QStringLiteral("QRLabelV") + n, x + 22, y, 20, v.value);
      summary.addLabel(QStringLiteral("QRLabelP") + n, x + 43, y, QStringLiteral("％"));
    }
  }
  summary.addRule(QStringLiteral("QRShape_Bottom"), 0, 35, summary.width());
  return doc;
}

std::unique_ptr<DayReportDocument> MakeFoodSourceReport(
    const ReportHeader& header, const QImage& chart,
    const std::array<zelk::printing::SourceValue, 9>& values) {
  auto doc = chartDocument(header);
  report::Report& r = doc->report;
  addChart(r, QStringLiteral("QRImage2"), chart, 128);
  Band& summary = r.band(BandKind::Summary);
  summary.setHeight(29);
  summary.addRule(QStringLiteral("QRShape_Top"), 0, 1, summary.width());
  const double groupWidth = summary.width() / 3;
  for (int g = 0; g < 3; ++g) {
    const double x = 6 + g * groupWidth;
    summary.addLabel(QStringLiteral("QRLabelH%1_1").arg(g + 1), x, 3, QStringLiteral("名称"))
        .setFont({kSong, 10.5, true});
    addValue(summary, QStringLiteral("QRLabelH%1_2").arg(g + 1), x + 22, 3, 26,
             QStringLiteral("植物性(%)"))
        .setFont({kSong, 10.5, true});
    addValue(summary, QStringLiteral("QRLabelH%1_3").arg(g + 1), x + 52, 3, 26,
             QStringLiteral("动物性(%)"))
        .setFont({kSong, 10.5, true});
    for (int row = 0; row < 3; ++row) {
      // The values are ordered group by group, three to each: the last row of the second group is
      // values[1 * 3 + 2], the sixth.
      const auto& v = values[size_t(g * 3 + row)];
      const double y = 9 + row * 6;
      const QString n = QStringLiteral("%1_%2").arg(g + 1).arg(row + 1);
      summary.addLabel(QStringLiteral("QRLabelN") + n, x, y, v.name);
      addValue(summary, QStringLiteral("QRLabelZ") + n, x + 22, y, 26, v.plant);
      addValue(summary, QStringLiteral("QRLabelD") + n, x + 52, y, 26, v.animal);
    }
  }
  summary.addRule(QStringLiteral("QRShape_Bottom"), 0, 27, summary.width());
  return doc;
}

std::unique_ptr<DayReportDocument> MakeFoodGroupReport(
    const ReportHeader& header, const QImage& chart,
    const std::array<zelk::printing::GroupValue, 10>& values) {
  auto doc = chartDocument(header);
  report::Report& r = doc->report;
  addChart(r, QStringLiteral("QRImage3"), chart, 118);
  Band& summary = r.band(BandKind::Summary);
  summary.setHeight(40);
  summary.addRule(QStringLiteral("QRShape_Top"), 0, 1, summary.width());
  const double groupWidth = summary.width() / 3;
  // Half-open index ranges: the ten values fall into blocks of 4, 4 and 2. The ranges must stay
  // within the array and leave no gap, or a value would not be printed.
  static const int kGroups[3][2] = {{0, 4}, {4, 8}, {8, 10}};
  for (int g = 0; g < 3; ++g) {
    const double x = 6 + g * groupWidth;
    const FontSpec bold{kSong, 10.5, true};
    summary.addLabel(QStringLiteral("QRLabelH%1_1").arg(g + 1), x, 3, QStringLiteral("食物类别"))
        .setFont(bold);
    addValue(summary, QStringLiteral("QRLabelH%1_2").arg(g + 1), x + 20, 3, 30,
             QStringLiteral("建议平均摄入量"))
        .setFont(bold);
    // The headings take two lines, at 3 and 7.5, so the values start at 13.
    addValue(summary, QStringLiteral("QRLabelH%1_3").arg(g + 1), x + 20, 7.5, 30,
             QStringLiteral("(克)"));
    addValue(summary, QStringLiteral("QRLabelH%1_4").arg(g + 1), x + 53, 3, 30,
             QStringLiteral("实际平均摄入量"))
        .setFont(bold);
    addValue(summary, QStringLiteral("QRLabelH%1_5").arg(g + 1), x + 53, 7.5, 30,
             QStringLiteral("(克)"));
    for (int i = kGroups[g][0]; i < kGroups[g][1]; ++i) {
      const auto& v = values[size_t(i)];
      // Counted from the start of the block, so the blocks begin level: values[5] is the second of
      // its block and stands at 13 + 6 = 19. The fourth row is at 31, above the rule at 38.
      const double y = 13 + (i - kGroups[g][0]) * 6;
      summary.addLabel(QStringLiteral("QRLabelN%1").arg(i + 1), x, y, v.name);
      addValue(summary, QStringLiteral("QRLabel%1_1").arg(i + 1), x + 20, y, 30, v.recommended);
      addValue(summary, QStringLiteral("QRLabel%1_2").arg(i + 1), x + 53, y, 30, v.actual);
    }
  }
  summary.addRule(QStringLiteral("QRShape_Bottom"), 0, 38, summary.width());
  return doc;
}

}  // namespace reports
