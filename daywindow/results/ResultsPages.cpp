/*
 * Builds the six results pages and puts the ready-made texts and bars of a results model into
 * their panels and charts. A page makes its cells once in its constructor; after that showModel
 * rewrites the texts, applyZoom sets heights and fonts, and a resize hands the free width to
 * fitToRoom. The base page supplies the title bar and the scroll box; pages with sub-pages put a
 * notebook in that box, and its grids get scroll boxes of their own. Constructors and showModel
 * share the same cell numbering, so the two must change together.
 */
#include "daywindow/results/ResultsPages.h"
#include "core/evaluation/ShownTexts.h"

#include "daywindow/ExtraMealLook.h"
#include "daywindow/results/IntakeTable.h"
#include "daywindow/results/Panels.h"
#include "daywindow/results/ResultsCaptions.h"
#include "daywindow/results/ResultsNotes.h"

#include <QButtonGroup>
#include <QApplication>
#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace results {

using namespace evaluation;
using namespace nutrients;

namespace {

QString num(int n) { return QString::number(n); }

QGridLayout* tightGrid(QWidget* owner) {
  auto* g = new QGridLayout(owner);
  g->setContentsMargins(0, 0, 0, 0);
  g->setHorizontalSpacing(0);
  g->setVerticalSpacing(0);
  // The panel is exactly as large as its cells; extra room stays outside.
  g->setSizeConstraint(QLayout::SetFixedSize);
  return g;
}

// A framed panel whose grid draws the left and top border the cells lack.
QWidget* gridPanel(const QString& name, QWidget* parent) {
  auto* w = new QWidget(parent);
  w->setObjectName(name);
  w->setAttribute(Qt::WA_StyledBackground, true);
  w->setProperty("panel", QStringLiteral("grid"));
  return w;
}

// The three numbers of a PageZoom are its top, row and font values, so {43, 33, 11} means an 11 pt
// font and a row value of 33.
PageZoom zoomOf(bool enlarged, PageZoom big, PageZoom small) { return enlarged ? big : small; }

void showMark(QLabel* label, Mark mark) {
  label->setText(markText(mark));
  setMark(label, mark);
}

// Brings the layouts below a panel up to date at once, innermost first, so
// that its size hint already has the rows of a new zoom state.
void activateLayouts(QWidget* root) {
  // findChildren lists a parent before its own children, so walking the list backwards activates a
  // child's layout before the layout that depends on its size hint. The root is not in the list
  // and comes last.
  const QList<QWidget*> children = root->findChildren<QWidget*>();
  for (auto it = children.crbegin(); it != children.crend(); ++it)
    if (QLayout* l = (*it)->layout()) l->activate();
  if (QLayout* l = root->layout()) l->activate();
}

BarChart::Series seriesOf(const std::vector<ChartBar>& bars, bool values = true) {
  BarChart::Series s;
  s.bars = bars;
  s.showValues = values;
  return s;
}

// A series the chart's legend names, with the swatch of its bars.
BarChart::Series namedSeries(const std::vector<ChartBar>& bars, const QString& name, evaluation::Rgb colour) {
  BarChart::Series s = seriesOf(bars);
  s.legend = name;
  s.legendColour = colour;
  return s;
}

}  // namespace

// ---- ResultsPage -------------------------------------------------------------

ResultsPage::ResultsPage(const QString& name, const QString& titleName, QWidget* parent) : QWidget(parent) {
  setObjectName(name);
  auto* v = new QVBoxLayout(this);
  v->setContentsMargins(4, 2, 4, 2);
  v->setSpacing(2);
  topBar_ = new QWidget(this);
  auto* bar = new QHBoxLayout(topBar_);
  bar->setContentsMargins(0, 0, 0, 0);
  title_ = makePanel(topBar_, titleName, PanelKind::Title);
  // Stretches on both sides keep the title in the middle. Whatever is added to the bar later, such
  // as sub-page buttons or colour keys, lands behind the second stretch at the right end.
  bar->addStretch(1);
  bar->addWidget(title_);
  bar->addStretch(1);
  v->addWidget(topBar_);
  scroll_ = new QScrollArea(this);
  scroll_->setFrameShape(QFrame::NoFrame);
  // The content keeps its own size and is scrolled when too large. Pages whose content should fill
  // the box switch this on before they call setContent.
  scroll_->setWidgetResizable(false);
  scroll_->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
  v->addWidget(scroll_, 1);
}

void ResultsPage::setContent(QWidget* content) {
  // A box that does not resize its content shows it at the size it has, so the content is brought
  // to its size hint first. The scroll box then owns the content.
  if (!scroll_->widgetResizable()) content->adjustSize();
  scroll_->setWidget(content);
}

// The tag is also the notebook index of the sub-page the button stands for, and the button with
// tag 0 starts pressed. The cast below relies on the top bar having the horizontal layout made in
// the constructor.
QToolButton* ResultsPage::addSubPageButton(const QString& name, const QString& caption, int tag) {
  auto* b = new QToolButton(topBar_);
  b->setObjectName(name);
  b->setText(caption);
  b->setCheckable(true);
  b->setAutoExclusive(true);
  b->setAutoRaise(true);
  b->setProperty("Tag", tag);
  b->setChecked(tag == 0);
  static_cast<QHBoxLayout*>(topBar_->layout())->addWidget(b);
  return b;
}

void ResultsPage::fitSubPage(bool chart) {
  // A chart carries the title itself.
  title_->setVisible(!chart);
}

// The outer box of a page with sub-pages stretches the notebook to fill it and therefore never
// scrolls a grid. Each grid is wrapped here instead, at its natural size.
QScrollArea* ResultsPage::scrolled(QWidget* content, QWidget* parent) {
  auto* box = new QScrollArea(parent);
  box->setFrameShape(QFrame::NoFrame);
  box->setWidgetResizable(false);
  box->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
  content->adjustSize();
  box->setWidget(content);
  return box;
}

// With a notebook in the page, the box that scrolls is the one around the current sub-page. A
// chart sub-page is a plain widget, so the cast gives nullptr and callers must check for it.
QScrollArea* ResultsPage::currentScrollBox() const {
  if (auto* notebook = qobject_cast<QStackedWidget*>(scroll_->widget()))
    return qobject_cast<QScrollArea*>(notebook->currentWidget());
  return scroll_;
}

// Zero means that the width is not known, because a hidden page has no meaningful size yet. The
// width is that of the box and not of its viewport, so a scroll bar that comes or goes does not
// change the answer and set off another fit.
int ResultsPage::room() const {
  return isVisible() ? scroll_->width() - 2 * scroll_->frameWidth() : 0;
}

int ResultsPage::roomHeight() const {
  return isVisible() ? scroll_->height() - 2 * scroll_->frameWidth() : 0;
}

void ResultsPage::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  fitToRoom(room());
}

void ResultsPage::centre() {
  // The order matters: fitting may change fonts and widths, the layouts must then take these in,
  // and only after that does adjustSize give the width compared below. For example, content 900
  // wide in a viewport of 700 is scrolled back to 0.
  fitToRoom(room());
  QScrollArea* box = currentScrollBox();
  if (!box || !box->widget()) return;
  QWidget* content = box->widget();
  activateLayouts(content);
  if (!box->widgetResizable()) content->adjustSize();
  // A wider panel goes back to its left edge; a narrower one is centred by
  // the scroll box's alignment.
  if (content->width() >= box->viewport()->width()) box->horizontalScrollBar()->setValue(0);
}

// ---- page 0 ------------------------------------------------------------------

IntakeView::IntakeView(zelk::Prompter& prompter, QWidget* parent)
    : ResultsPage(QStringLiteral("Panel_FPai5"), QStringLiteral("Panel_T0"), parent) {
  table_ = new IntakeTable(prompter, this);
  // The zoom comes before setContent, which sizes the table by its hint and would otherwise use
  // the unzoomed rows.
  applyZoom(false);
  setContent(table_);
}

void IntakeView::setEnergyCaption(const QString& caption) {
  // Passing the caption through intakeRowCaption means that an empty one restores the nutrient's
  // standard caption instead of blanking the row.
  table_->setCaption(Energy, intakeRowCaption(Energy, caption));
}

void IntakeView::showModel(const ResultsModel& m) {
  title()->setText(m.pageTitles[IntakePageIndex]);
  // A nutrient without a reference value or upper level shows kNoFigure, so an empty cell is not
  // mistaken for a missing update. The table is resized afterwards because longer figures may need
  // wider columns.
  for (int k = 0; k < kCount; ++k)
    table_->setFigures(k, m.intakeTexts[k], LackingDataHint(m.intakeLacking[k]),
                       m.references.reference[k].isEmpty() ? kNoFigure : m.references.reference[k],
                       m.references.upperLevel[k].isEmpty() ? kNoFigure : m.references.upperLevel[k]);
  table_->adjustSize();
}

void IntakeView::applyZoom(bool enlarged) {
  table_->applyZoom(zoomOf(enlarged, {43, 33, 11}, {36, 25, 10}));
  table_->adjustSize();
}

void IntakeView::fitToRoom(int room) {
  // The room is handed to the table first, since its size hint may depend on it; the resize then
  // follows that hint. A room of 0 stands for a hidden page.
  table_->setRoom(room);
  table_->adjustSize();
}

// ---- page 1 ------------------------------------------------------------------

PercentView::PercentView(QWidget* parent)
    : ResultsPage(QStringLiteral("Panel_FPai6"), QStringLiteral("Panel_T1"), parent) {
  auto* group = new QButtonGroup(this);
  // Tags 0, 1 and 2 go to the numbers, the chart and the details, and the notebook pages are added
  // in this same order further down. setSubPage uses a tag directly as a page index, so a button
  // and its page must move together.
  int tag = 0;
  for (const auto& [name, caption] :
       {std::pair{"FlatSpeedButton3", "数值"}, std::pair{"FlatSpeedButton4", "图示"}, std::pair{"FlatSpeedButton5", "详细"}}) {
    QToolButton* b = addSubPageButton(QString::fromLatin1(name), QString::fromUtf8(caption), tag);
    group->addButton(b, tag++);
  }
  // idClicked comes from the user's clicks only. setSubPage can therefore press a button from code
  // without the signal coming back.
  connect(group, &QButtonGroup::idClicked, this, &PercentView::subPageClicked);

  notebook_ = new QStackedWidget(this);
  notebook_->setObjectName(QStringLiteral("Notebook_Show2"));

  // Numeric sub-page: 10 columns of 4 rows.
  QWidget* numbers = gridPanel(QStringLiteral("Panel_Bfb1"), notebook_);
  numbers_ = tightGrid(numbers);
  // A group takes three grid columns: caption, percent and mark. Its second header spans the last
  // two, and header counts on through all groups to give the panels their numbers.
  int header = 1;
  for (int g = 0; g < 10; ++g) {
    numbers_->addWidget(makePanel(numbers, QStringLiteral("FPanel_T1P") + num(header++), PanelKind::Header,
                                  QStringLiteral("营养素名称")), 0, g * 3);
    QLabel* share = makePanel(numbers, QStringLiteral("FPanel_T1P") + num(header++), PanelKind::Header,
                              QStringLiteral("占参考值百分比"));
    share->setWordWrap(true);
    share->setFixedWidth(62);
    numbers_->addWidget(share, 0, g * 3 + 1, 1, 2);
  }
  // Detailed sub-page: 10 groups of columns of 4 rows, fewer groups of more
  // rows where the room is narrow (arrangeDetails).
  QWidget* details = gridPanel(QStringLiteral("Panel_Bfb2"), notebook_);
  detailsPanel_ = details;
  header = 1;
  const QStringList detailHeaders{QStringLiteral("营养素"), QStringLiteral("摄入量"), QStringLiteral("参考值"),
                                  QStringLiteral("百分比%")};
  for (int g = 0; g < 10; ++g)
    for (int h = 0; h < 4; ++h)
      detailHeaders_.push_back(
          makePanel(details, QStringLiteral("FPanel_T2P") + num(header++), PanelKind::Header, detailHeaders[h]));

  // Nutrients run down a group and then on to the next. For p = 7, g = 6 / 4 = 1 and r = 6 % 4 + 1
  // = 3, so the cells are in row 3, columns 3, 4 and 5. Row 0 holds the headers.
  for (int p = 1; p <= 40; ++p) {
    const int g = (p - 1) / 4;
    const int r = (p - 1) % 4 + 1;
    if (p > kCount - 1) {
      // Places beyond the last nutrient get empty cells, because the cells draw the inner lines of
      // the grid and a gap would leave the panel's frame open.
      for (int c = 0; c < 3; ++c) numbers_->addWidget(makePanel(numbers, QString(), PanelKind::Value), r, g * 3 + c);
      continue;
    }
    const int n = p;
    // Cell numbers are nutrient numbers. Nutrient 0 gets no labels, so cells_[0] must not be
    // written to.
    Cell& cell = cells_[n];
    numbers_->addWidget(makePanel(numbers, QStringLiteral("Pane_1YB") + num(n), PanelKind::Caption, percentRowCaption(n)),
                        r, g * 3);
    cell.percent = makePanel(numbers, QStringLiteral("Label_YB") + num(n), PanelKind::Value);
    cell.mark = makePanel(numbers, QStringLiteral("FPanel_J") + num(n), PanelKind::Value);
    cell.mark->setFixedWidth(18);
    numbers_->addWidget(cell.percent, r, g * 3 + 1);
    numbers_->addWidget(cell.mark, r, g * 3 + 2);

    QLabel* label = makePanel(details, n == Energy ? QStringLiteral("Panel_2YB1") : QStringLiteral("Pane_2YB") + num(n),
                             PanelKind::Caption, nutrients::name(n) + QLatin1Char('(') + unit(n) + QLatin1Char(')'));
    if (n == Energy) {
      // This label is kept apart because its unit can change while the program runs; the other
      // captions keep the unit they are built with.
      energyLabel_ = label;
    }
    cell.intake = makePanel(details, QStringLiteral("Label_2YB") + num(n), PanelKind::Value);
    cell.reference = makePanel(details, QStringLiteral("Label_RNI") + num(n), PanelKind::Value);
    cell.detailPercent = makePanel(details, QStringLiteral("FLabel_BFB") + num(n), PanelKind::Value);
    cell.detailMark = makePanel(details, QStringLiteral("FPane2_J") + num(n), PanelKind::Value);
    cell.intake->setMinimumWidth(40);
    cell.reference->setMinimumWidth(40);
    cell.detailPercent->setMinimumWidth(36);
    cell.detailMark->setFixedWidth(16);
    // Entry i belongs to nutrient i + 1. The labels are only collected here; arrangeDetails places
    // them, as their row and column depend on the room.
    detailRowsOf_.push_back({label, cell.intake, cell.reference, cell.detailPercent, cell.detailMark});
  }
  // Empty groups fill the last column of groups: 8 at the most, for 5
  // columns of 9 rows.
  for (int b = 0; b < 8; ++b) {
    // Rounding up to whole groups leaves at most rows - 1 empty places, so the limit of nine rows
    // in fitDetails needs eight blanks. Raising that limit means making more blanks here, or
    // arrangeDetails would read past the end of the list.
    std::array<QLabel*, 5> blank{};
    for (QLabel*& l : blank) l = makePanel(details, QString(), PanelKind::Value);
    detailBlanks_.push_back(blank);
  }
  // All headers, rows and blanks must exist by now, and details_ must be set before applyZoom fits
  // the grids.
  arrangeDetails(4);

  // Chart sub-page.
  auto* chartPage = new QWidget(notebook_);
  auto* cv = new QVBoxLayout(chartPage);
  cv->setContentsMargins(0, 0, 0, 0);
  chartTitle_ = makePanel(chartPage, QStringLiteral("Panel_DRITitle1"), PanelKind::Title);
  chart_ = new BarChart(chartPage);
  chart_->setObjectName(QStringLiteral("Chart1"));
  // The bars are percentages of the reference value, so the line at 100 marks an intake that just
  // meets it.
  chart_->setMarkLine(100);
  cv->addWidget(chartTitle_);
  cv->addWidget(chart_, 1);

  notebook_->addWidget(scrolled(numbers, notebook_));
  notebook_->addWidget(chartPage);
  notebook_->addWidget(scrolled(details, notebook_));
  applyZoom(false);
  // From here the notebook fills the page, which gives the chart all the room. It must be set
  // before setContent, which then leaves the notebook's size alone.
  scrollBox()->setWidgetResizable(true);
  setContent(notebook_);
  setSubPage(PercentNumbers);
}

int PercentView::subPage() const { return notebook_->currentIndex(); }

void PercentView::setSubPage(int tag) {
  // A tag outside 0 to 2 changes nothing. The button is pressed here as well, so a switch made
  // from code leaves the bar and the page in step.
  if (tag < 0 || tag > 2) return;
  notebook_->setCurrentIndex(tag);
  if (auto* b = findChild<QToolButton*>(tag == 0   ? QStringLiteral("FlatSpeedButton3")
                                        : tag == 1 ? QStringLiteral("FlatSpeedButton4")
                                                   : QStringLiteral("FlatSpeedButton5")))
    b->setChecked(true);
  // Only the numeric and detailed grids decide the width; the chart fills
  // the box.
  fitSubPage(tag == PercentChart);
}

void PercentView::setEnergyCaption(const QString& caption) { energyLabel_->setText(caption); }

void PercentView::showModel(const ResultsModel& m) {
  title()->setText(m.pageTitles[PercentPageIndex]);
  chartTitle_->setText(m.pageTitles[PercentPageIndex]);
  // Without a unit in the model the energy row keeps its present caption, which may have come from
  // setEnergyCaption.
  if (m.percentEnergyUnit) energyLabel_->setText(evaluation::PercentEnergyCaption(*m.percentEnergyUnit));
  // kFirstTarget must not be below 1, as the constructor makes labels from nutrient 1 on. The
  // numeric and the detailed cells are both filled here, whichever sub-page is showing, so
  // switching between them needs no refresh.
  for (int n = kFirstTarget; n < kCount; ++n) {
    const NutrientPercent& p = m.percents.nutrients[n];
    Cell& c = cells_[n];
    c.percent->setText(p.percentText);
    showMark(c.mark, p.mark);
    c.intake->setText(p.intakeText);
    c.reference->setText(p.referenceText);
    c.detailPercent->setText(p.percentText);
    showMark(c.detailMark, p.mark);
    // A sum that some foods give no value for says so.
    for (QLabel* l : {c.percent, c.intake, c.detailPercent})
      l->setToolTip(LackingDataHint(p.lackingFoods));
  }
  // An empty model clears the chart, so the bars of an earlier day do not stay behind.
  if (m.percentBars.empty()) chart_->clear();
  else chart_->setSeries({seriesOf(m.percentBars)});
  // Wider figures may not fit the room of the grids as they were.
  if (room_ > 0) fitGrids();
}

void PercentView::applyZoom(bool enlarged) {
  // The state is stored because later resizes and refreshes fit the grids again without being told
  // the zoom.
  enlarged_ = enlarged;
  fitGrids();
  setSubPage(subPage());
}

void PercentView::fitToRoom(int room) {
  // The detailed grid's rows depend on the height too.
  if (room == room_ && roomHeight() == roomHeight_) return;
  // Both sizes are stored before fitting, since fitGrids and fitDetails read them from the
  // members. A page that is hidden has 0 for both, which turns the limits off.
  room_ = room;
  roomHeight_ = roomHeight();
  fitGrids();
}

void PercentView::fitGrids() {
  // The numeric grid keeps its four rows and adapts only its measures to the room; the detailed
  // grid can also change its number of rows.
  fitGrid(numbers_, zoomOf(enlarged_, {43, 35, 11}, {37, 25, 9}), 1, 7, room_);
  fitDetails();
  for (QGridLayout* g : {numbers_, details_}) g->parentWidget()->adjustSize();
}

void PercentView::arrangeDetails(int rows) {
  // Moving some two hundred labels is costly, so an arrangement that already has this many rows is
  // left as it is.
  if (rows == detailRows_) return;
  detailRows_ = rows;
  const int count = int(detailRowsOf_.size());
  // The division rounds up so that a last, partly filled group is counted. With 30 nutrients and 7
  // rows it would be (30 + 6) / 7 = 5 groups, giving 35 places of which 5 are filled with blanks.
  const int groups = (count + rows - 1) / rows;
  // A new grid, so that no row or column of the last arrangement is left.
  delete details_;
  // A widget can have only one layout, so the old one had to go first. Deleting a layout does not
  // delete its labels; they belong to the panel and are placed again below.
  details_ = tightGrid(detailsPanel_);
  for (int h = 0; h < int(detailHeaders_.size()); ++h) {
    QLabel* l = detailHeaders_[h];
    const int g = h / 4;
    // Headers were made for ten groups, four to a group. Those of groups no longer needed are
    // hidden, since a label outside the layout would otherwise stay visible at its old place.
    l->setVisible(g < groups);
    // The fourth header spans two columns, because the percentage and its mark are separate cells.
    // That makes five columns to a group.
    if (g < groups) details_->addWidget(l, 0, g * 5 + h % 4, 1, h % 4 == 3 ? 2 : 1);
  }
  // The loop runs past the last place in use so that leftover blanks are reached and hidden.
  // Nutrient rows are always within the places in use, as groups * rows is never less than count.
  for (int i = 0; i < groups * rows || i < count + int(detailBlanks_.size()); ++i) {
    const bool used = i < groups * rows;
    const std::array<QLabel*, 5>& panels = i < count ? detailRowsOf_[i] : detailBlanks_[i - count];
    for (int c = 0; c < 5; ++c) {
      panels[c]->setVisible(used);
      // Places are counted down each group. With five rows, i = 12 gives row 12 % 5 + 1 = 3 and
      // group 12 / 5 = 2, so its cells go into columns 10 to 14.
      if (used) details_->addWidget(panels[c], i % rows + 1, i / rows * 5 + c);
    }
  }
}

void PercentView::fitDetails() {
  const PageZoom z = zoomOf(enlarged_, {43, 35, 11}, {37, 25, 10});
  constexpr int kHeaderGap = 8;
  // The width result comes from fitGrid, and the height is read from the panel's hint after that
  // fit. With no known height only the width counts.
  auto fits = [&](bool wide) {
    return wide && (roomHeight_ <= 0 || detailsPanel_->sizeHint().height() <= roomHeight_);
  };
  // The same zoom and room keep their rows while the figures still fit them.
  const QString key = QStringLiteral("%1/%2/%3/%4/%5").arg(z.top).arg(z.row).arg(z.font).arg(room_).arg(roomHeight_);
  // On a plain refresh the present arrangement is tried first, with the smallest font it was
  // chosen under. This keeps the rows from jumping when only figures change; if wider figures no
  // longer fit, the full search below runs.
  if (key == detailsKey_ && detailRows_ > 0 &&
      fits(fitGrid(details_, z, 1, kHeaderGap, room_, detailsPanel_->property("fitSmallest").toInt())))
    return;
  detailsKey_ = key;
  // Ten groups of four rows as long as they fit; else more rows of fewer
  // groups, as few as fit the room at 9 pt, else at 8 pt, else at the
  // smallest font, as long as the rows fit the height.
  if (room_ > 0) {
    // The font is the outer loop, so legibility goes before shape: all row counts are tried at 9
    // pt before 8 pt is allowed. Within a font the search starts at four rows and stops at the
    // first that fits.
    for (int smallest : {9, 8, kSmallestFitFont}) {
      for (int rows = 4; rows <= 9; ++rows) {
        arrangeDetails(rows);
        // Each trial drops the fitKey left by the one before, because the rows or the smallest
        // font have changed since.
        detailsPanel_->setProperty("fitKey", QVariant());
        const bool wide = fitGrid(details_, z, 1, kHeaderGap, room_, smallest);
        if (fits(wide)) {
          // The limit is remembered on the panel, so that a later refresh with the same key fits
          // under the same conditions.
          detailsPanel_->setProperty("fitSmallest", smallest);
          return;
        }
        // Further rows only add height, so once the panel is too tall the search goes on with the
        // next smaller font.
        if (roomHeight_ > 0 && detailsPanel_->sizeHint().height() > roomHeight_) break;
      }
    }
  }
  // No room known, or none that fits: the ten groups as narrow as they go.
  arrangeDetails(4);
  detailsPanel_->setProperty("fitKey", QVariant());
  detailsPanel_->setProperty("fitSmallest", kSmallestFitFont);
  fitGrid(details_, z, 1, kHeaderGap, room_);
}

// ---- page 2 ------------------------------------------------------------------

MealEnergyView::MealEnergyView(QWidget* parent)
    : ResultsPage(QStringLiteral("Panel_FPai1"), QStringLiteral("Panel_T2"), parent) {
  content_ = new QWidget(this);
  content_->setObjectName(QStringLiteral("Panel8"));
  auto* v = new QVBoxLayout(content_);
  v->setContentsMargins(0, 2, 0, 2);
  auto* meals = new QHBoxLayout;
  meals->setSpacing(8);
  v->addLayout(meals);

  static const char* kPanelNames[3] = {"Panel_ShowBF", "Panel_ShowLC", "Panel_ShowSP"};
  static const char* kMealNames[6] = {"早餐", "早加餐", "午餐", "午加餐", "晚餐", "晚加餐"};
  static const int kSlots[6] = {calc::Breakfast, calc::EarlyExtra, calc::Lunch, calc::MiddayExtra, calc::Supper,
                                calc::LateExtra};
  for (int i = 0; i < 3; ++i) {
    auto* panel = new QWidget(content_);
    panel->setObjectName(QString::fromLatin1(kPanelNames[i]));
    auto* h = new QHBoxLayout(panel);
    h->setContentsMargins(0, 0, 0, 0);
    h->setSpacing(6);
    mealPanels_[size_t(i)] = panel;
    for (int e = 0; e < 2; ++e) {
      // Groups 0, 2 and 4 are the main meals and 1, 3 and 5 the extra meals after them, so e tells
      // the two kinds apart. kMealNames and kSlots are in this order too.
      const int group = i * 2 + e;  // 0 breakfast, 1 breakfast extra, ...
      QWidget* box = gridPanel(QStringLiteral("Panel_NG") + num(group + 1), panel);
      QGridLayout* g = tightGrid(box);
      grids_[size_t(group)] = g;
      const QString meal = QString::fromUtf8(kMealNames[group]);
      g->addWidget(makePanel(box, QStringLiteral("FPanel_NT") + num(group + 1), PanelKind::Header,
                             mealTitle(kSlots[group])), 0, 0, 1, 2);
      const QStringList captions{meal + QStringLiteral("能量"), meal + QStringLiteral("供能％"),
                                 e == 0 ? QStringLiteral("推荐比例") : QString()};
      for (int r = 0; r < 3; ++r) {
        // Cells are numbered from 1, three to a group: energy, share and recommended share.
        // Supper, for example, is group 4 and has cells 13 to 15. showModel works out the same
        // numbers.
        const int n = group * 3 + r + 1;
        QLabel* caption = makePanel(box, QStringLiteral("FPanel_NB") + num(n), PanelKind::Caption, captions[r]);
        captions_[size_t(n)] = caption;
        values_[size_t(n)] = makePanel(box, QStringLiteral("FPanel_YNB") + num(n), PanelKind::Value);
        g->addWidget(caption, r + 1, 0);
        g->addWidget(values_[size_t(n)], r + 1, 1);
      }
      h->addWidget(box);
      // The extra meal's box is remembered so that layoutMealPanels can show or hide it without
      // touching the main meal beside it.
      if (e == 1) extraGroups_[size_t(i)] = box;
    }
    // The stretch takes up spare width, so the boxes stay at the left of the panel next to each
    // other.
    h->addStretch(1);
    meals->addWidget(panel);
  }
  auto* basis = new QHBoxLayout;
  basisCaption_ = makePanel(content_, QStringLiteral("FLabel3"), PanelKind::Note);
  basisText_ = makePanel(content_, QStringLiteral("FLabel_QRZNL1"), PanelKind::Note);
  basis->addStretch(1);
  basis->addWidget(basisCaption_);
  basis->addWidget(basisText_);
  basis->addStretch(1);
  v->addLayout(basis);
  // This needs all captions and values in place, as it sets the width of each one.
  layoutMealPanels({false, false, false});
  applyZoom(false);
  setContent(content_);
}

void MealEnergyView::layoutMealPanels(const std::array<bool, 3>& extraMealShown) {
  // The choice is stored so that a resize can lay the panels out again for the same meals.
  extraShown_ = extraMealShown;
  int widths[3];
  int needed = 2 * 8;  // the gaps between the panels
  for (int i = 0; i < 3; ++i) {
    widths[i] = daywindow::MealPanelWidth(i + 1, extraMealShown[size_t(i)]);
    needed += widths[i];
  }
  // A shown box too narrow for the panels narrows all of them alike (to no
  // less than four fifths), so the last meal is not cut off at the right.
  const int room = isVisible() ? scrollBox()->width() - 2 * scrollBox()->frameWidth() : 0;
  // A room of 900 for panels needing 1000 gives 0.9. A room of 700 would give 0.7 but stops at
  // 0.8, and the rest has to be scrolled. An unknown room leaves the full width.
  const double f = room > 0 && room < needed ? std::max(0.8, double(room) / needed) : 1.0;
  for (int i = 0; i < 3; ++i) {
    extraGroups_[size_t(i)]->setVisible(extraMealShown[size_t(i)]);
    mealPanels_[size_t(i)]->setFixedWidth(int(widths[i] * f));
  }
  // Two meals share a wide panel: their cells fit in half of it, less the
  // gap and the frames, captions and values as 116 to 121.
  const int box = int((470 * f - 6) / 2) - 2;
  const int caption = box * 116 / 237;
  // Counting starts at 1 because entry 0 of both arrays has no label.
  for (size_t n = 1; n < captions_.size(); ++n) {
    captions_[n]->setFixedWidth(caption);
    values_[n]->setFixedWidth(box - caption);
  }
  content_->adjustSize();
}

void MealEnergyView::resizeEvent(QResizeEvent* event) {
  ResultsPage::resizeEvent(event);
  // The panel widths depend on the new room, so they are set after the base class has handled the
  // event. Centring comes last because it needs the final width.
  layoutMealPanels(extraShown_);
  centre();
}

void MealEnergyView::showModel(const ResultsModel& m) {
  title()->setText(m.pageTitles[MealEnergyPageIndex]);
  static const int kSlots[6] = {calc::Breakfast, calc::EarlyExtra, calc::Lunch, calc::MiddayExtra, calc::Supper,
                                calc::LateExtra};
  for (int group = 0; group < 6; ++group) {
    // The model is indexed by meal slot and the cells by group. Going through kSlots keeps the two
    // numberings independent of each other.
    const MealShare& s = m.mealEnergy.meals[size_t(kSlots[group])];
    values_[size_t(group * 3 + 1)]->setText(s.energyText);
    values_[size_t(group * 3 + 2)]->setText(s.shareText);
  }
  // The recommended shares are the workspace's, shown whatever the day.
  const auto& shares = recommendedShares_;
  for (int i = 0; i < 3; ++i) {
    QString text = m.mealEnergy.recommendedTexts[size_t(i)];
    // A recommended share missing from the model is taken from recommendedShares_. The cells are
    // 3, 9 and 15, the third row of each main meal; the same row of the extra meals stays empty.
    if (text.isEmpty()) text = shares[size_t(i)];
    values_[size_t(i * 6 + 3)]->setText(text);
  }
  basisCaption_->setText(evaluation::EnergyBasisCaption(m.mealEnergy.basis));
  basisText_->setText(m.mealEnergy.basisText);
  content_->adjustSize();
}

void MealEnergyView::applyZoom(bool enlarged) {
  // The namespace must be named here, because inside the class applyZoom means the member, which
  // would hide the free function.
  for (QGridLayout* g : grids_) results::applyZoom(g, zoomOf(enlarged, {72, 41, 11}, {68, 29, 10}), 1, 32);
  QFont f = basisCaption_->font();
  f.setPointSize(enlarged ? 11 : 10);
  basisCaption_->setFont(f);
  basisText_->setFont(f);
  content_->adjustSize();
}

// ---- page 3 ------------------------------------------------------------------

MacroEnergyView::MacroEnergyView(zelk::Prompter& prompter, QWidget* parent)
    : ResultsPage(QStringLiteral("Panel_FPai2"), QStringLiteral("Panel_T3"), parent),
      prompter_(prompter) {
  auto* content = new QWidget(this);
  content->setObjectName(QStringLiteral("Panel2"));
  auto* v = new QVBoxLayout(content);
  v->setContentsMargins(0, 2, 0, 2);
  auto* columns = new QHBoxLayout;
  columns->setSpacing(12);
  v->addLayout(columns);
  const QStringList titles{QStringLiteral("蛋白质供能百分比"), QStringLiteral("脂肪供能百分比"),
                           QStringLiteral("碳水化合物供能百分比")};
  const QStringList names{QStringLiteral("蛋白质"), QStringLiteral("脂肪"), QStringLiteral("碳水化合物")};
  for (int c = 0; c < 3; ++c) {
    QWidget* box = gridPanel(QStringLiteral("Panel_SG") + num(c + 1), content);
    QGridLayout* g = tightGrid(box);
    grids_[size_t(c)] = g;
    QLabel* t = makePanel(box, QStringLiteral("FPanel_YT") + num(c + 1), PanelKind::Header, titles[c]);
    g->addWidget(t, 0, 0, 1, 2);
    if (c == 2) {
      // The carbohydrate title carries the hint that its share is what protein and fat leave of
      // 100 %, not a figure of its own.
      carbTitle_ = t;
      t->setToolTip(kCarbShareHint);
    }
    const QStringList captions{names[c] + QStringLiteral("总量"), names[c] + QStringLiteral("供能％"),
                               QStringLiteral("推荐比例")};
    for (int r = 0; r < 3; ++r) {
      // Three cells to a column, numbered from 1: amount, share and recommended range. Protein has
      // 1 to 3, fat 4 to 6 and carbohydrate 7 to 9.
      const int n = c * 3 + r + 1;
      QLabel* caption = makePanel(box, QStringLiteral("FPanel_SB") + num(n), PanelKind::Caption, captions[r]);
      caption->setMinimumWidth(120);
      values_[size_t(n)] = makePanel(box, QStringLiteral("FPanel_YSB") + num(n), PanelKind::Value);
      values_[size_t(n)]->setMinimumWidth(110);
      g->addWidget(caption, r + 1, 0);
      g->addWidget(values_[size_t(n)], r + 1, 1);
    }
    columns->addWidget(box);
  }
  // The ranges for protein and fat are constants and are written once. The carbohydrate range
  // comes with the model, so showModel fills cell 9.
  values_[3]->setText(kProteinRange);
  values_[6]->setText(kFatRange);
  // The remark beside the carbohydrate share.
  note_ = new QLabel(evaluation::kCarbNoteMark, values_[8]);
  // The mark is a child of the share's cell but in no layout, so it has to be placed by hand
  // whenever that cell's width may have changed.
  note_->setObjectName(QStringLiteral("Label15"));
  // The mark is in the program's font, bold, whatever the zoom makes of the
  // cell's.
  QFont bold = QApplication::font();
  bold.setBold(true);
  note_->setFont(bold);
  note_->setCursor(Qt::PointingHandCursor);
  // A plain label has no click signal, so the page watches the mark's events and opens the remark
  // from eventFilter.
  note_->installEventFilter(this);
  // It stays hidden until a model says that the remark applies.
  note_->hide();

  auto* total = new QHBoxLayout;
  totalCaption_ = makePanel(content, QStringLiteral("FLabel4"), PanelKind::Note);
  totalText_ = makePanel(content, QStringLiteral("FPanel_QRZNL2"), PanelKind::Note);
  total->addStretch(1);
  total->addWidget(totalCaption_);
  total->addWidget(totalText_);
  total->addStretch(1);
  v->addLayout(total);
  applyZoom(false);
  setContent(content);
}

bool MacroEnergyView::eventFilter(QObject* watched, QEvent* event) {
  // The remark opens when the button is released, and returning true ends the event there. Other
  // events give false and reach the label as usual.
  if (watched == note_ && event->type() == QEvent::MouseButtonRelease) {
    prompter_.message(zelk::PromptKind::Information, QString(), kCarbShareNote,
                      zelk::PromptButtons::Ok);
    return true;
  }
  return false;
}

void MacroEnergyView::showModel(const ResultsModel& m) {
  title()->setText(m.pageTitles[MacroEnergyPageIndex]);
  const evaluation::MacroEnergyPage& p = m.macroEnergy;
  values_[1]->setText(p.proteinAmountText);
  values_[2]->setText(p.proteinShareText);
  values_[4]->setText(p.fatAmountText);
  values_[5]->setText(p.fatShareText);
  values_[7]->setText(p.carbAmountText);
  values_[8]->setText(p.carbShareText);
  values_[9]->setText(p.carbRangeText);
  note_->setVisible(p.carbNoteShown);
  // The mark sits 16 pixels from the right edge of the cell: in a cell 110 wide its left edge is
  // at 94.
  note_->move(values_[8]->width() - 16, 1);
  // The total and its caption come from the meal energy part of the model, so this page and the
  // meal page agree on the basis.
  totalCaption_->setText(evaluation::TotalEnergyCaption(m.mealEnergy.basis));
  totalText_->setText(m.mealEnergy.totalText);
}

void MacroEnergyView::applyZoom(bool enlarged) {
  const PageZoom z = zoomOf(enlarged, {61, 41, 11}, {57, 29, 10});
  for (QGridLayout* g : grids_) {
    results::applyZoom(g, z, 1, 20);
    // The middle row keeps its height and is followed by a gap.
    g->setRowMinimumHeight(2, z.row);
  }
  QFont f = totalCaption_->font();
  f.setPointSize(z.font);
  totalCaption_->setFont(f);
  totalText_->setFont(f);
  // The constructor zooms before it calls setContent, so the scroll box may still be empty here.
  if (scrollBox()->widget()) scrollBox()->widget()->adjustSize();
  // The cell may have a new width after the resize above, so the mark is moved again to stay at
  // its right edge.
  note_->move(values_[8]->width() - 16, 1);
}

// ---- page 4 ------------------------------------------------------------------

FoodSourceView::FoodSourceView(QWidget* parent)
    : ResultsPage(QStringLiteral("Panel_FPai0"), QStringLiteral("Panel_T4"), parent) {
  // The colour keys sit at the right of the title bar.
  auto* bar = static_cast<QHBoxLayout*>(topBar()->layout());
  // The swatches take their colours (plant green, animal red) from the
  // results style sheet by name.
  auto key = [&](const QString& swatchName, const QString& labelName, const QString& text) {
    // Each call adds a swatch and its label behind the title's second stretch, so the keys line up
    // at the right in the order of the calls.
    auto* swatch = new QLabel(topBar());
    swatch->setObjectName(swatchName);
    swatch->setFixedSize(14, 12);
    swatch->setProperty("panel", QStringLiteral("swatch"));
    bar->addWidget(swatch);
    bar->addWidget(makePanel(topBar(), labelName, PanelKind::Note, text));
  };
  key(QStringLiteral("Panel19"), QStringLiteral("Label7"), QStringLiteral("植物性食物(%)"));
  key(QStringLiteral("Panel20"), QStringLiteral("Label12"), QStringLiteral("动物性食物(%)"));
  chart_ = new BarChart(this);
  chart_->setObjectName(QStringLiteral("Chart2"));
  // Both series are percentages, so a fixed top of 100 keeps the scale the same from one day to
  // the next.
  chart_->setAxisMaximum(100);
  // The chart is the whole content and has no natural size to keep, so it grows and shrinks with
  // the page.
  scrollBox()->setWidgetResizable(true);
  setContent(chart_);
}

void FoodSourceView::showModel(const ResultsModel& m) {
  title()->setText(m.pageTitles[FoodSourcePageIndex]);
  // Plant bars alone decide whether there is anything to draw; the model is expected to fill both
  // series together. The bars carry their own colours, and those given here are for the legend.
  if (m.foodSources.plantBars.empty()) chart_->clear();
  else
    chart_->setSeries({namedSeries(m.foodSources.plantBars, QStringLiteral("植物性食物"), {0, 255, 0}),
                       namedSeries(m.foodSources.animalBars, QStringLiteral("动物性食物"), {243, 90, 73})});
}

// ---- page 5 ------------------------------------------------------------------

PagodaView::PagodaView(QWidget* parent)
    : ResultsPage(QStringLiteral("Panel_FPai7"), QStringLiteral("Panel_T5"), parent) {
  auto* group = new QButtonGroup(this);
  // Tags 0 and 1 are the notebook indexes of the numbers and the chart, which are added in that
  // order below.
  group->addButton(addSubPageButton(QStringLiteral("FlatSpeedButton1"), QStringLiteral("数值"), 0), 0);
  group->addButton(addSubPageButton(QStringLiteral("FlatSpeedButton2"), QStringLiteral("图示"), 1), 1);
  connect(group, &QButtonGroup::idClicked, this, &PagodaView::subPageClicked);

  notebook_ = new QStackedWidget(this);
  notebook_->setObjectName(QStringLiteral("Notebook_SCBT"));
  QWidget* numbers = gridPanel(QStringLiteral("Panel84"), notebook_);
  grid_ = tightGrid(numbers);
  grid_->addWidget(makePanel(numbers, QStringLiteral("FPanel_BT0"), PanelKind::Header, QStringLiteral("食物类别")), 0, 0);
  grid_->addWidget(makePanel(numbers, QStringLiteral("FPanel_BTL0"), PanelKind::Caption, QStringLiteral("实际摄入量(g)")), 1, 0);
  grid_->addWidget(makePanel(numbers, QStringLiteral("FPanel_BTJ0"), PanelKind::Caption, QStringLiteral("宝塔建议量(g)")), 2, 0);
  // Food groups count from 1, which leaves column 0 for the row captions and entry 0 of amounts_
  // unused. Names and recommended amounts are fixed here; a refresh changes only the middle row.
  for (int g = 1; g <= kFoodGroupCount; ++g) {
    QLabel* name = makePanel(numbers, QStringLiteral("FPanel_BT") + num(g), PanelKind::Header, foodGroupName(g));
    name->setWordWrap(true);
    name->setMinimumWidth(66);
    grid_->addWidget(name, 0, g);
    amounts_[size_t(g)] = makePanel(numbers, QStringLiteral("FPanel_BTL") + num(g), PanelKind::Value);
    grid_->addWidget(amounts_[size_t(g)], 1, g);
    grid_->addWidget(makePanel(numbers, QStringLiteral("FPanel_BTJ") + num(g), PanelKind::Value, foodGroupGuide(g)), 2, g);
  }
  auto* chartPage = new QWidget(notebook_);
  auto* cv = new QVBoxLayout(chartPage);
  cv->setContentsMargins(0, 0, 0, 0);
  chartTitle_ = makePanel(chartPage, QStringLiteral("Panel_T55"), PanelKind::Title);
  chart_ = new BarChart(chartPage);
  chart_->setObjectName(QStringLiteral("Chart3"));
  cv->addWidget(chartTitle_);
  cv->addWidget(chart_, 1);
  notebook_->addWidget(scrolled(numbers, notebook_));
  notebook_->addWidget(chartPage);
  // The grid and both notebook pages must exist before this call, which sizes the grid and then
  // selects the current sub-page again.
  applyZoom(false);
  scrollBox()->setWidgetResizable(true);
  setContent(notebook_);
  setSubPage(PagodaNumbers);
}

int PagodaView::subPage() const { return notebook_->currentIndex(); }

void PagodaView::setSubPage(int tag) {
  // Other tags are ignored, so the page and the pressed button stay as they were.
  if (tag < 0 || tag > 1) return;
  notebook_->setCurrentIndex(tag);
  if (auto* b = findChild<QToolButton*>(tag == 0 ? QStringLiteral("FlatSpeedButton1") : QStringLiteral("FlatSpeedButton2")))
    b->setChecked(true);
  fitSubPage(tag == PagodaChart);
}

void PagodaView::showModel(const ResultsModel& m) {
  title()->setText(m.pageTitles[PagodaPageIndex]);
  chartTitle_->setText(m.pageTitles[PagodaPageIndex]);
  // The labels count from 1 and the model's texts from 0, hence g - 1: group 1 takes text 0.
  for (int g = 1; g <= kFoodGroupCount; ++g) amounts_[size_t(g)]->setText(m.pagoda.amountTexts[size_t(g - 1)]);
  // The actual amounts decide whether the chart is drawn. Without them the recommended amounts are
  // not shown on their own either.
  if (m.pagoda.actualBars.empty()) chart_->clear();
  else
    chart_->setSeries({namedSeries(m.pagoda.actualBars, QStringLiteral("实际平均摄入量"), {0, 255, 0}),
                       namedSeries(m.pagoda.guideBars, QStringLiteral("建议平均摄入量"), {241, 175, 109})});
}

void PagodaView::applyZoom(bool enlarged) {
  const PageZoom z = zoomOf(enlarged, {55, 55, 11}, {51, 42, 10});
  // The measures follow the zoom alone and not the width of the page, so a grid too wide for it is
  // scrolled in its own box.
  results::applyZoom(grid_, z, 1, 8);
  // Selecting the current sub-page again keeps the page title hidden while the chart, which has
  // its own, is showing.
  setSubPage(subPage());
}

}  // namespace results
