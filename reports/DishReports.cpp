/*
 * Lays out three dish reports in millimetres on title, header, detail and summary bands, and sends
 * a finished report to the printer or the preview. Each maker allocates a document on the heap,
 * sets page and font first because band widths and text measures depend on them, then fills the
 * bands. The report keeps a pointer to the rows inside the same document, so the document has to
 * stay in place and alive until output is over. Ingredients and menu dishes reach the detail band
 * through named fields, whereas the labels are written by a callback just before each one is
 * printed.
 */
#include "reports/DishReports.h"

#include "core/tables/DayFields.h"
#include "platform/report/ReportPreview.h"
#include "reports/ReportDialogs.h"
#include "reports/SignatureFooter.h"

#include <QPrintDialog>
#include <QPrintPreviewDialog>
#include <QPrinter>

#include <cmath>

namespace reports {

namespace {

using report::Band;
using report::BandKind;
using report::FontSpec;
using report::Label;
using report::PrintContext;
using zelk::printing::DishLabel;

const QString kSong = QStringLiteral("宋体");

// Half to even, as the layouts always rounded.
double centredX(double room, double width) { return std::nearbyint(room / 2 - width / 2); }

// A rule drawn as a line of "—" across the band, in the band's font.
Label& addDashRule(Band& band, const QString& name, double y) {
  // The label starts with a single dash so that its width can be measured, and is then filled with
  // as many as fit. With a dash of 3.7 mm a band of 190 mm takes int(51.35) = 51. A width of zero,
  // or a band narrower than one dash, still gives one.
  Label& l = band.addLabel(name, 0, y, QStringLiteral("—"));
  const double dash = l.textWidth();
  const int n = dash > 0 ? int(band.width() / dash) : 0;
  l.setText(QString(std::max(n, 1), QChar(0x2014)));
  return l;
}

// The text is right-aligned in a box that starts at x, so figures in a column line up at x +
// width. The label is returned for the caller to add a font or a field.
Label& addValue(Band& band, const QString& name, double x, double y, double width,
                const QString& text = QString()) {
  Label& l = band.addLabel(name, x, y, text);
  l.setWidth(width);
  l.setAlignment(Qt::AlignRight | Qt::AlignTop);
  return l;
}

// ---- one dish ---------------------------------------------------------------------------

constexpr double kPartX = 10, kAmountX = 95, kPriceX = 140, kColumnWidth = 30;

// Entry i is the caption of dish.nutrients[i], so both must keep the same order. The first seven
// entries form the left half of the table.
const char* const kOneDishCaptions[zelk::printing::kOneDishNutrients] = {
    "能量(kcal)",     "蛋白质(g)",     "脂肪(g)",      "碳水化合物(g)", "膳食纤维(g)",
    "维生素A(μgRE)",  "维生素B1(mg)",  "维生素B2(mg)", "维生素C(mg)",   "维生素E(mg)",
    "叶酸(μg)",       "钙(mg)",        "铁(mg)",       "锌(mg)"};

// ---- labels -------------------------------------------------------------------------------

constexpr double kLabelWidth = 122.5;
// Sized to fill A4 landscape within the margins set in MakeDishLabels: 297 - 2 × 26 = 245 mm takes
// two labels of 122.5, and 210 - 2 × 6 = 198 mm takes three of 65.1, which is 195.3. A larger
// label or margin would break the six to a page.
constexpr double kLabelHeight = 65.1;
// Kept free on the left and right of the text, which leaves 122.5 - 10 = 112.5 mm for the dish
// name.
constexpr double kLabelInset = 5;

// ---- the menu -----------------------------------------------------------------------------

const char* const kMenuCaptions[6][2] = {{"用 量", "(g)"},  {"能量", "(Kcal)"},
                                         {"蛋白质", "(g)"}, {"脂肪", "(g)"},
                                         {"碳水化合物", "(g)"}, {"", "(mg)"}};

// Shares a band between the name and six equal columns, so that captions, dishes and extra foods
// line up. The name gets 48 mm or 30 % of the band, whichever is less. On JIS B5 with 10 mm side
// margins the band is 162 mm: 30 % would be 48.6, so firstX is 48, each column is 19 wide and x(5)
// is 143. Wide margins shrink all the columns together.
struct MenuColumns {
  double nameX = 1;
  double firstX = 0;
  double width = 0;
  explicit MenuColumns(double bandWidth) {
    firstX = std::min(48.0, bandWidth * 0.3);
    width = (bandWidth - firstX) / 6;
  }
  double x(int c) const { return firstX + c * width; }
};

// Two caption lines per column: the name, then its unit.
void addMenuCaptions(Band& band, const QString& prefix, double y, const QString& fifth) {
  // The prefix keeps item names apart, as the summary band may hold captions and several food
  // rows. The name heading sits at y + 2.5, between the two caption lines.
  const MenuColumns cols(band.width());
  band.addLabel(prefix + QStringLiteral("N"), cols.nameX, y + 2.5, QStringLiteral("食物名称"));
  for (int c = 0; c < 6; ++c) {
    // The last column has no fixed heading, since its nutrient is chosen by the user; its unit
    // still comes from the table.
    const QString name = c == 5 ? fifth : QString::fromUtf8(kMenuCaptions[c][0]);
    addValue(band, prefix + QStringLiteral("C%1").arg(c), cols.x(c), y, cols.width - 1, name);
    addValue(band, prefix + QStringLiteral("U%1").arg(c), cols.x(c), y + 4.6, cols.width - 1,
             QString::fromUtf8(kMenuCaptions[c][1]));
  }
}

// The amount takes column 0 and the five values columns 1 to 5, under the captions of
// addMenuCaptions.
void addMenuRow(Band& band, const QString& prefix, double y, const zelk::printing::MenuRow& row) {
  const MenuColumns cols(band.width());
  band.addLabel(prefix + QStringLiteral("N"), cols.nameX, y, row.name).setWidth(cols.firstX - 2);
  addValue(band, prefix + QStringLiteral("A"), cols.x(0), y, cols.width - 1, row.amount);
  for (int i = 0; i < 5; ++i)
    addValue(band, prefix + QStringLiteral("V%1").arg(i), cols.x(i + 1), y, cols.width - 1,
             row.values[size_t(i)]);
}

}  // namespace

// The title is followed by one detail line per ingredient, then a summary with price, margin,
// total and a framed table of nutrients, and last the signature footer.
std::unique_ptr<DishReportDocument> MakeOneDishReport(const zelk::printing::OneDishFacts& dish,
                                                      const QString& signature) {
  auto doc = std::make_unique<DishReportDocument>();
  report::Report& r = doc->report;
  r.setPageSetup(report::PageSetup::a4(QPageLayout::Portrait, QMarginsF(10, 10, 10, 10)));
  // Set before any band is filled, because the dash rules and centred texts are measured in this
  // font.
  r.setFont({kSong, 10.5});
  r.setTitle(QStringLiteral("打印当前菜肴"));

  Band& title = r.band(BandKind::Title);
  title.setHeight(12);
  title.addLabel(QStringLiteral("QRLabel_CM"), kPartX, 2, QStringLiteral("菜名：") + dish.name)
      .setFont({kSong, 16, true});

  Band& header = r.band(BandKind::ColumnHeader);
  header.setHeight(14);
  addDashRule(header, QStringLiteral("QRLabel_Rule1"), 0);
  header.addLabel(QStringLiteral("QRLabel_PL"), kPartX, 4.5, QStringLiteral("配料名称"))
      .setFont({kSong, 10.5, true});
  addValue(header, QStringLiteral("QRLabel_YL"), kAmountX, 4.5, kColumnWidth, QStringLiteral("用量"))
      .setFont({kSong, 10.5, true});
  addValue(header, QStringLiteral("QRLabel_DJ"), kPriceX, 4.5, kColumnWidth, QStringLiteral("单价"))
      .setFont({kSong, 10.5, true});
  addDashRule(header, QStringLiteral("QRLabel_Rule2"), 9);

  // These names are what the detail labels ask for with setField, so a name changed here must be
  // changed there too. The cells of addRow follow the same order.
  doc->rows.emplace(QStringList{zelk::dayfields::kIngredientName, QStringLiteral("用量"),
                                QStringLiteral("单价")});
  for (const auto& part : dish.ingredients) doc->rows->addRow({part.name, part.amount, part.price});
  // The report gets the address of the rows inside the document. Returning the unique_ptr leaves
  // that address valid, but moving the document's contents elsewhere would not.
  r.setData(&*doc->rows);
  Band& detail = r.band(BandKind::Detail);
  detail.setHeight(5);
  Label& name = detail.addLabel(QStringLiteral("QRDBText1"), kPartX, 0.5);
  name.setWidth(kAmountX - kPartX);
  name.setField(zelk::dayfields::kIngredientName);
  addValue(detail, QStringLiteral("QRDBText2"), kAmountX, 0.5, kColumnWidth).setField(QStringLiteral("用量"));
  addValue(detail, QStringLiteral("QRDBText3"), kPriceX, 0.5, kColumnWidth).setField(QStringLiteral("单价"));
  // With no ingredient row the report still prints, without a detail line.
  if (dish.ingredients.empty())
    detail.setBeforePrint([](Band& band, const PrintContext&) { band.setWillPrint(false); });

  Band& summary = r.band(BandKind::Summary);
  summary.setHeight(56);
  addDashRule(summary, QStringLiteral("QRLabel_Rule3"), 0);
  summary.addLabel(QStringLiteral("QRLabel_MLL"), kPartX, 4,
                   QStringLiteral("毛利率：") + dish.margin + QStringLiteral("(％)"));
  summary.addLabel(QStringLiteral("QRLabel_SJ"), 70, 4,
                   QStringLiteral("菜肴售价:") + dish.price + QStringLiteral("(元)"));
  summary.addLabel(QStringLiteral("QRLabel_ZL"), 130, 4,
                   QStringLiteral("菜肴总量：") + dish.total + QStringLiteral("(克)"));
  // The frame reaches from 10 to 51 mm, just above the closing rule at 52.
  summary.addFrame(QStringLiteral("QRShape_YY"), kPartX, 10, summary.width() - 2 * kPartX, 41);
  Label& tableTitle =
      summary.addLabel(QStringLiteral("QRLabel_YYB"), 0, 12, QStringLiteral("主要营养素含量表"));
  tableTitle.setFont({kSong, 12, true});
  tableTitle.setAutoSize(true);
  // Font and auto size come first, since the centring uses the width they produce.
  tableTitle.setX(centredX(summary.width(), tableTitle.width()));
  const double half = (summary.width() - 2 * kPartX) / 2;
  for (int i = 0; i < zelk::printing::kOneDishNutrients; ++i) {
    // Integer division picks the half and the remainder the line. On the 190 mm band each half is
    // 85 wide, so i = 9 gives x = 10 + 85 = 95 and y = 19 + 2 × 4.5 = 28. The seventh line starts
    // at 46, still inside the frame.
    const double x = kPartX + (i / 7) * half;
    const double y = 19 + (i % 7) * 4.5;
    summary.addLabel(QStringLiteral("QRLabel_N%1").arg(i + 1), x + 8, y,
                     QString::fromUtf8(kOneDishCaptions[i]));
    addValue(summary, QStringLiteral("QRLabel_V%1").arg(i + 1), x + 45, y, 30,
             dish.nutrients[size_t(i)]);
  }
  addDashRule(summary, QStringLiteral("QRLabel_Rule4"), 52);
  AddSignatureFooter(r, signature);
  return doc;
}

// The labels are moved into the document because the print callback reads them long after this
// function has returned.
std::unique_ptr<DishReportDocument> MakeDishLabels(std::vector<DishLabel> labels,
                                                   const zelk::printing::LabelSettings& settings,
                                                   const QString& signature) {
  auto doc = std::make_unique<DishReportDocument>();
  doc->labels = std::move(labels);
  report::Report& r = doc->report;
  r.setPageSetup(report::PageSetup::a4(QPageLayout::Landscape, QMarginsF(26, 6, 26, 6)));
  r.setColumns(2, 0);
  r.setTitle(signature);
  const FontSpec other{settings.otherFont, 12};
  r.setFont(other);
  // The rows only make the detail band repeat once per dish; the texts come from doc->labels, in
  // the same order.
  doc->rows.emplace(QStringList{QStringLiteral("Name")});
  for (const DishLabel& l : doc->labels) doc->rows->addRow({l.name});
  r.setData(&*doc->rows);

  Band& d = r.band(BandKind::Detail);
  d.setHeight(kLabelHeight);
  d.addFrame(QStringLiteral("QRShape1"), 0, 0, kLabelWidth, kLabelHeight).setPenWidth(2);
  Label& name = d.addLabel(QStringLiteral("QRDBText_Name"), 0, 3);
  name.setFont({settings.nameFont, double(settings.nameSize), true});
  const double x0 = kLabelInset;
  const double x1 = 64;
  auto line = [&](const QString& id, double x, double y, const QString& text = QString()) -> Label& {
    return d.addLabel(id, x, y, text);
  };
  // Lines start at 22, 29.2, 36.4 and 43.6 mm, and the bottom line at 22 + 28.8 + 1.5 = 52.3.
  const double y2 = 22, pitch = 7.2;
  line(QStringLiteral("QRLabel_ZL"), x0, y2, QStringLiteral("主料："));
  line(QStringLiteral("QRDBText_ZL"), x0 + 13, y2).setWidth(x1 - x0 - 14);
  line(QStringLiteral("QRLabel_KW"), x1, y2, QStringLiteral("口味："));
  line(QStringLiteral("QRDBText_KW"), x1 + 13, y2).setWidth(kLabelWidth - x1 - 14 - kLabelInset);
  line(QStringLiteral("QRLabel_FL"), x0, y2 + pitch, QStringLiteral("配料："));
  line(QStringLiteral("QRDBText_FL"), x0 + 13, y2 + pitch).setWidth(kLabelWidth - x0 - 13 - kLabelInset);
  line(QStringLiteral("QRLabel_YY"), x0, y2 + 2 * pitch, QStringLiteral("营养成分："));
  const double capX[2] = {x0 + 23, x1 + 10};
  const char* const caps[4] = {"能量(kcal)", "蛋白质(g)", "脂肪(g)", "碳水化合物(g)"};
  for (int k = 0; k < 4; ++k) {
    // Two nutrients to a line, beginning on the third line: k = 2 goes to x = 28, y = 43.6.
    const double y = y2 + (2 + k / 2) * pitch;
    const double x = capX[k % 2];
    line(QStringLiteral("QRLabel_Y%1").arg(k + 1), x, y, QString::fromUtf8(caps[k]));
    line(QStringLiteral("QRDBText_Y%1").arg(k + 1), x + 29, y).setWidth(20);
  }
  const double yBottom = y2 + 4 * pitch + 1.5;
  line(QStringLiteral("QRLabel_TS"), x0, yBottom, QStringLiteral("菜肴特色："));
  line(QStringLiteral("QRDBText_TS"), x0 + 23, yBottom).setWidth(kLabelWidth - x0 - 23 - kLabelInset);
  d.addRule(QStringLiteral("QRShape_Bottom"), 2, yBottom - 1, kLabelWidth - 4);
  Label& sign = line(QStringLiteral("QRLabel_QM"), 0, yBottom, signature);
  sign.setAutoSize(true);
  sign.setX(centredX(kLabelWidth, sign.width()));
  // The dish feature and the signature share the bottom line. Both are laid out and one is hidden:
  // mode 1 shows the feature, any other value the signature with the rule above it.
  const bool feature = settings.bottomMode == 1;
  for (const char* id : {"QRLabel_TS", "QRDBText_TS"}) d.item(QString::fromLatin1(id))->setVisible(feature);
  d.item(QStringLiteral("QRShape_Bottom"))->setVisible(!feature);
  sign.setVisible(!feature);

  // A plain pointer is enough, because the callback is held by the report inside the very document
  // it points to.
  d.setBeforePrint([dp = doc.get()](Band& band, const PrintContext& context) {
    const size_t row = size_t(std::max(context.row, 0));
    // Guards the index below and suppresses the band when there is no label for the row. With no
    // labels at all, row 0 already ends here.
    if (row >= dp->labels.size()) {
      band.setWillPrint(false);
      return;
    }
    const DishLabel& l = dp->labels[row];
    Label* name = band.label(QStringLiteral("QRDBText_Name"));
    name->setText(l.name);
    const double room = kLabelWidth - 2 * kLabelInset;
    const double w = name->textWidth();
    // One Label object serves all the dishes and keeps what the previous one set, so both branches
    // set wrapping, auto size and position again. A name 60 mm wide is centred at nearbyint(61.25
    // - 30) = 31; one wider than 112.5 mm wraps within the insets.
    if (w <= room) {
      name->setWordWrap(false);
      name->setAutoSize(true);
      name->setX(centredX(kLabelWidth, w));
    } else {
      name->setAutoSize(false);
      name->setWordWrap(true);
      name->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
      name->setWidth(room);
      name->setX(kLabelInset);
    }
    band.label(QStringLiteral("QRDBText_ZL"))->setText(l.mainIngredient);
    band.label(QStringLiteral("QRDBText_KW"))->setText(l.taste);
    band.label(QStringLiteral("QRDBText_FL"))->setText(l.auxiliary);
    band.label(QStringLiteral("QRDBText_TS"))->setText(l.feature);
    for (int k = 0; k < 4; ++k)
      band.label(QStringLiteral("QRDBText_Y%1").arg(k + 1))->setText(l.values[size_t(k)]);
  });
  return doc;
}

// Only the title, header and dish rows are fixed parts. The extra foods and the text go into the
// summary band, whose height is known once they have been placed.
std::unique_ptr<DishReportDocument> MakeDishMenu(const DishMenuInput& in) {
  auto doc = std::make_unique<DishReportDocument>();
  report::Report& r = doc->report;
  // QMarginsF takes left, top, right, bottom, which is not the order of the fields in
  // DishMenuInput.
  r.setPageSetup(report::PageSetup::b5(QPageLayout::Portrait,
                                       QMarginsF(in.left, in.top, in.right, in.bottom)));
  r.setFont({kSong, 10.5});
  r.setTitle(QStringLiteral("打印报表"));

  Band& title = r.band(BandKind::Title);
  title.setHeight(20);
  Label& t = title.addLabel(QStringLiteral("QRLabel_Title"), 0, 2, in.title);
  t.setFont({kSong, 15, true});
  t.setAutoSize(true);
  // A title wider than the band would get a negative x, for example 81 - 90 = -9 for 180 mm on
  // 162, so it starts at the left edge instead.
  t.setX(std::max(0.0, centredX(title.width(), t.width())));
  Label& date = title.addLabel(QStringLiteral("QRLabel_Date"), 0, 13, QStringLiteral("日期：") + in.date);
  date.setAutoSize(true);
  date.setX(std::max(0.0, title.width() - date.width() - 1));

  Band& header = r.band(BandKind::ColumnHeader);
  header.setHeight(11.5);
  header.addRule(QStringLiteral("QRShape_Top"), 0, 0.3, header.width());
  addMenuCaptions(header, QStringLiteral("QRLabelH"), 1.3, in.fifthNutrient);
  header.addRule(QStringLiteral("QRShape_Bottom"), 0, 11, header.width());

  // The name comes first and the rest follow dish.values[0] to [4], so fields[i + 1] belongs to
  // value i. Y5th holds whichever nutrient was chosen. There is no amount field, and column 0
  // stays blank in the dish rows.
  const QStringList fields{QStringLiteral("Name"), QStringLiteral("Y02"), QStringLiteral("Y03"),
                           QStringLiteral("Y04"), QStringLiteral("Y05"), QStringLiteral("Y5th")};
  doc->rows.emplace(fields);
  for (const auto& dish : in.dishes)
    doc->rows->addRow({dish.name, dish.values[0], dish.values[1], dish.values[2], dish.values[3],
                       dish.values[4]});
  r.setData(&*doc->rows);
  Band& detail = r.band(BandKind::Detail);
  detail.setHeight(6);
  {
    const MenuColumns cols(detail.width());
    Label& n = detail.addLabel(QStringLiteral("QRDBText_Name"), cols.nameX, 1);
    n.setWidth(cols.firstX - 2);
    n.setField(fields[0]);
    for (int i = 0; i < 5; ++i)
      addValue(detail, QStringLiteral("QRDBText_V%1").arg(i + 1), cols.x(i + 1), 1, cols.width - 1)
          .setField(fields[i + 1]);
  }
  if (in.dishes.empty())
    detail.setBeforePrint([](Band& band, const PrintContext&) { band.setWillPrint(false); });

  Band& summary = r.band(BandKind::Summary);
  // Running position from the top of the band, which finally becomes its height. With two extra
  // foods it goes 2, 10, 21, 22, 34 and 37; with neither block it stays at 2.
  double y = 0;
  summary.addRule(QStringLiteral("QRShape_Summary"), 0, 0.5, summary.width());
  y = 2;
  if (in.extraFoods) {
    Label& et = summary.addLabel(QStringLiteral("QRLabel_FJTitle"), 1, y + 1, in.extraTitle);
    et.setFont({kSong, 12, true});
    y += 8;
    summary.addRule(QStringLiteral("QRShape_FJTop"), 0, y, summary.width());
    addMenuCaptions(summary, QStringLiteral("QRLabelF"), y + 1, in.fifthNutrient);
    y += 11;
    summary.addRule(QStringLiteral("QRShape_FJBottom"), 0, y, summary.width());
    y += 1;
    int n = 0;
    for (const auto& food : in.foods) {
      // The counter gives each food its own item names, such as QRDBText_F1A and QRDBText_F2A.
      addMenuRow(summary, QStringLiteral("QRDBText_F%1").arg(++n), y, food);
      y += 6;
    }
    y += 3;
  }
  if (in.textBlock) {
    Label& tt = summary.addLabel(QStringLiteral("QRLabel_SMTitle"), 1, y + 1, in.textTitle);
    tt.setFont({kSong, 12, true});
    y += 8;
    Label& memo = summary.addLabel(QStringLiteral("QRMemo1"), 1, y, in.text);
    memo.setWidth(summary.width() - 2);
    memo.setWordWrap(true);
    memo.setAutoStretch(true);
    // The height is read only after width, wrapping and stretching are set, since it depends on
    // them. An empty or short text still takes 6 mm.
    y += std::max(6.0, memo.height()) + 2;
  }
  // Has to come last, when y has passed everything placed in the band.
  summary.setHeight(y);
  return doc;
}

// The dialog and the preview window are only the defaults; both members can be replaced after
// construction.
ReportOutput::ReportOutput() : print(reports::PrintWithDialog), preview(reports::PreviewInWindow) {}

// An empty function is skipped and counts as success. The preview reports no result, so only
// printing can fail here; a failure without a message of its own gets the general one.
zelk::Outcome ReportOutput::send(report::Report& r, bool previewIt, QWidget* parent) const {
  if (previewIt) {
    if (preview) preview(r, parent);
    return {};
  }
  QString error;
  if (print && !print(r, parent, &error))
    return zelk::Outcome::error(error.isEmpty() ? QStringLiteral("打印失败") : error);
  return {};
}

}  // namespace reports
