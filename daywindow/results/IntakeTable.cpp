/*
 * Paints a grid of nutrient figures from one flat list of cells and finds cells by name or mouse
 * position. Changes of text, zoom, font or room only mark the layout dirty; the next size hint,
 * lookup or paint runs layoutCells, which tries the normal layout first and then compact ones in
 * shrinking fonts. Text widths and prepared texts are cached for the current cell font, so a
 * change of that font has to go through forgetTexts. Mouse and tooltip events use cellAt to reach
 * a cell's hint or note.
 */
#include "daywindow/results/IntakeTable.h"

#include "core/evaluation/ShownTexts.h"
#include "core/tables/Nutrients.h"
#include "daywindow/results/ResultsCaptions.h"
#include "daywindow/results/ResultsNotes.h"

#include <QEvent>
#include <QFontMetrics>
#include <QHelpEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QTextOption>
#include <QToolTip>

#include <algorithm>

namespace results {

using namespace nutrients;

namespace {

constexpr int kGroups = 8;
constexpr int kColumns = kGroups * 4;
constexpr int kRows = 6;  // the header row and five nutrient rows
constexpr int kHeaderGap = 7;

// The looks of the panels of the other pages (resultsStyleSheet()).
const QColor kLine(0x9f, 0xb0, 0xc8);
const QColor kHeaderBack(0xdf, 0xe8, 0xf5);
const QColor kHeaderText(0x1d, 0x3f, 0x75);
const QColor kCaptionBack(0xf1, 0xf5, 0xfb);
const QColor kValueBack(Qt::white);

// A caption's text stands in from its padding by half an "x", as a framed
// label's does; a narrowed table's does not.
constexpr int kCaptionIndent = 4;

// The narrowest a wrapped header starts from in a narrowed table.
constexpr int kNarrowHeader = 16;

QString num(int n) { return QString::number(n); }

}  // namespace

// Room a cell's padding, indent and right border take from its text.
int IntakeTable::padding(PanelKind kind) const {
  // Twice the side padding plus one pixel of border: 3 when compact, otherwise 5 for a header, 15
  // for a caption and 7 for a value. paintEvent insets its text by the same paddings, so the two
  // must change together.
  if (compact_) return 2 * 1 + 1;
  switch (kind) {
    case PanelKind::Header: return 2 * 2 + 1;
    case PanelKind::Caption: return 2 * 3 + 2 * kCaptionIndent + 1;
    default: return 2 * 3 + 1;
  }
}

IntakeTable::IntakeTable(zelk::Prompter& prompter, QWidget* parent)
    : QWidget(parent), prompter_(prompter), rows_(size_t(kCount)) {
  setObjectName(QStringLiteral("Panel_YY"));
  // Without tracking, move events arrive only while a button is held, and the cursor would not
  // change on hovering.
  setMouseTracking(true);
  setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
  cellFont_ = font();
  cells_.reserve(kColumns * kRows);
  const QString headers[4] = {QStringLiteral("营养素名称"), QStringLiteral("实际摄入量"), QStringLiteral("参考摄入量"),
                              QStringLiteral("最高耐受量(UL)")};
  // The headers must be added before all other cells: measureCells takes cells_[0] to cells_[3] as
  // the headers of the first group.
  int header = 1;
  for (int g = 0; g < kGroups; ++g)
    for (int h = 0; h < 4; ++h)
      addCell(QStringLiteral("FPanel_T0P") + num(header++), PanelKind::Header, 0, g * 4 + h, headers[h]);
  // Rows 1 to 37 are energy .. soy isoflavones, row 38 water; two rows stay
  // empty in the last column.
  for (int p = 1; p <= 40; ++p) {
    // Five rows fill a group before the next begins: p = 38 gives group 7, row 3, which leaves
    // rows 4 and 5 of that group for p = 39 and 40.
    const int g = (p - 1) / 5;
    const int r = (p - 1) % 5 + 1;
    if (p > 38) {
      // The blank cells exist so that their background and grid lines are painted; having no name,
      // they cannot be looked up.
      for (int c = 0; c < 4; ++c)
        addCell(QString(), c == 0 ? PanelKind::Caption : PanelKind::Value, r, g * 4 + c, QString());
      continue;
    }
    // Component numbers are one above the nutrient index, so index 1 is found as Label_Y2 and
    // FPanel_Y2.
    const int k = p == 38 ? Water : p;
    RowCells& row = rows_[size_t(k)];
    row.name = addCell(QStringLiteral("Label_Y") + num(k + 1), PanelKind::Caption, r, g * 4,
                       intakeRowCaption(k, QString()));
    row.intake = addCell(QStringLiteral("FPanel_Y") + num(k + 1), PanelKind::Value, r, g * 4 + 1, QString());
    row.reference =
        addCell(QStringLiteral("FPanel_YC") + num(k + 1), PanelKind::Value, r, g * 4 + 2, evaluation::kNoFigure);
    row.upperLevel =
        addCell(QStringLiteral("FPanel_YU") + num(k + 1), PanelKind::Value, r, g * 4 + 3, evaluation::kNoFigure);
  }
  // The notes of the rows whose values are mostly missing, and the units.
  for (int k : {Cholesterol, VitaminK, VitaminB6, VitaminB12, Folate, Iodine}) {
    Cell& c = cells_[size_t(rows_[size_t(k)].name)];
    c.toolTip = kGapHint;
    c.note = Note::Gap;
  }
  cells_[size_t(rows_[VitaminD].name)].toolTip = kGapHint;
  cells_[size_t(rows_[VitaminD].name)].note = Note::VitaminD;
  cells_[size_t(rows_[VitaminE].name)].toolTip = kVitaminEHint;
  cells_[size_t(rows_[VitaminE].name)].note = Note::VitaminE;
  // Vitamin A gets a hint but no note, so a click on its caption shows nothing.
  cells_[size_t(rows_[VitaminA].name)].toolTip = kVitaminAHint;
}

// The returned index is what rows_ and byName_ keep, so cells must not be removed or reordered
// afterwards.
int IntakeTable::addCell(const QString& name, PanelKind kind, int row, int column, const QString& text) {
  Cell c;
  c.name = name;
  c.kind = kind;
  c.row = row;
  c.column = column;
  c.text = text;
  cells_.push_back(std::move(c));
  const int index = int(cells_.size()) - 1;
  if (!name.isEmpty()) byName_.insert(name, index);
  return index;
}

void IntakeTable::setCellText(int cell, const QString& text) {
  Cell& c = cells_[size_t(cell)];
  // Unchanged text costs no new layout, which matters when all figures are set again.
  if (c.text == text) return;
  c.text = text;
  // Only this cell is measured again; the others keep their widths.
  c.width = -1;
  layoutDirty_ = true;
  updateGeometry();
  update();
}

void IntakeTable::setCaption(int k, const QString& text) {
  if (k >= 0 && k < kCount) setCellText(rows_[size_t(k)].name, text);
}

void IntakeTable::setFigures(int k, const QString& intake, const QString& intakeHint, const QString& reference,
                             const QString& upperLevel) {
  if (k < 0 || k >= kCount) return;
  const RowCells& row = rows_[size_t(k)];
  setCellText(row.intake, intake);
  // A hint takes no part in the layout, so it is replaced without marking anything dirty.
  cells_[size_t(row.intake)].toolTip = intakeHint;
  setCellText(row.reference, reference);
  setCellText(row.upperLevel, upperLevel);
}

void IntakeTable::applyZoom(const PageZoom& z) {
  zoom_ = z;
  QFont f = font();
  f.setPointSize(z.font);
  setFont(f);  // lays the cells out again (changeEvent)
  // Qt sends no font change when the size stays the same, yet the row heights of the zoom may
  // differ, so the layout is marked dirty here as well.
  layoutDirty_ = true;
  updateGeometry();
  update();
}

void IntakeTable::setRoom(int width) {
  if (room_ == width) return;
  room_ = width;
  layoutDirty_ = true;
  updateGeometry();
  update();
}

void IntakeTable::changeEvent(QEvent* event) {
  if (event->type() == QEvent::FontChange) {
    cellFont_ = font();
    // Back to the normal look; layoutCells decides anew whether the table must be narrowed.
    compact_ = false;
    forgetTexts();
    layoutDirty_ = true;
    updateGeometry();
  }
  QWidget::changeEvent(event);
}

// Neither cache has the font in its key, so entries measured with the old font would be taken for
// current ones.
void IntakeTable::forgetTexts() {
  for (Cell& c : cells_) c.width = -1;
  widths_.clear();
  texts_.clear();
}

int IntakeTable::textWidth(const QString& text) const {
  auto it = widths_.constFind(text);
  if (it == widths_.constEnd()) it = widths_.insert(text, QFontMetrics(cellFont_).horizontalAdvance(text));
  return *it;
}

// The reference points into texts_, and a later insertion may move the entry, so it has to be used
// before the next call.
const QStaticText& IntakeTable::prepared(const QString& text, int wrap) const {
  // The wrap width and a line break go in front, so the same text wrapped at 60, wrapped at 80 and
  // unwrapped has three entries.
  const QString key = wrap > 0 ? QString::number(wrap) + QLatin1Char('\n') + text : text;
  auto it = texts_.find(key);
  if (it == texts_.end()) {
    QStaticText t(text);
    // Keeps Qt from guessing that a text with angle brackets is rich text.
    t.setTextFormat(Qt::PlainText);
    if (wrap > 0) {
      QTextOption o(Qt::AlignHCenter);
      o.setWrapMode(QTextOption::WordWrap);
      t.setTextOption(o);
      t.setTextWidth(wrap);
    }
    t.prepare(QTransform(), cellFont_);
    it = texts_.insert(key, t);
  }
  return *it;
}

// An unknown name gives the same empty string as a blank cell; hasCell tells them apart.
QString IntakeTable::text(const QString& component) const {
  const int i = byName_.value(component, -1);
  return i < 0 ? QString() : cells_[size_t(i)].text;
}

QString IntakeTable::toolTipOf(const QString& component) const {
  const int i = byName_.value(component, -1);
  return i < 0 ? QString() : cells_[size_t(i)].toolTip;
}

QRect IntakeTable::cellRect(const QString& component) const {
  const int i = byName_.value(component, -1);
  if (i < 0) return {};
  // The layout is computed lazily, so even a const query may have to bring it up to date before
  // reading positions.
  const_cast<IntakeTable*>(this)->layoutCells();
  return rectOf(cells_[size_t(i)]);
}

QStringList IntakeTable::linesOf(const QString& component) const {
  const int i = byName_.value(component, -1);
  if (i < 0) return {};
  const_cast<IntakeTable*>(this)->layoutCells();
  const Cell& c = cells_[size_t(i)];
  return c.kind == PanelKind::Caption ? captionLines(c.text) : QStringList{c.text};
}

int IntakeTable::headerWidth(const Cell& header, int base) const {
  // A header of fixed width grows until its text fits the height at the
  // font of the zoom, so a larger font never cuts off a line.
  const int frame = compact_ ? 2 * 1 + 1 : 8;
  const QFontMetrics fm(cellFont_);
  const int height = std::max(16, zoom_.top - kHeaderGap);
  const auto lines = [&](int w) {
    const int h =
        fm.boundingRect(QRect(0, 0, w - frame, 10000), Qt::TextWordWrap | Qt::AlignCenter, header.text).height();
    return qRound(double(h) / fm.lineSpacing());
  };
  // With zoom_.top at 42 and a line spacing of 15, the height is 35 and two lines are allowed.
  int allowed = std::max(1, qRound(double(height) / fm.lineSpacing()));
  // A narrowed table's headers take two lines at most.
  if (compact_) allowed = std::min(allowed, 2);
  // Ends the widening below even if the line count never drops far enough; the limit is at least
  // the width of the whole text on one line.
  const int limit = std::max(4 * base, textWidth(header.text) + frame);
  int width = base;
  while (lines(width) > allowed && width < limit) width += 2;
  return width;
}

QStringList IntakeTable::captionLines(const QString& text) const {
  const int open = int(text.lastIndexOf(QLatin1Char('(')));
  // Splits before the last bracket, so "Name (mg)" becomes "Name" over "(mg)". A text without a
  // bracket, or with its only one at the start, stays whole, as does every text when two lines
  // exceed the row less its border.
  if (!compact_ || open <= 0 || 2 * QFontMetrics(cellFont_).lineSpacing() > zoom_.row - 1) return {text};
  return {text.left(open).trimmed(), text.mid(open)};
}

void IntakeTable::useFont(bool compact, int pointSize) {
  // Returning early keeps the measured widths when a new layout ends up with the same font and
  // narrowness.
  if (compact_ == compact && cellFont_.pointSize() == pointSize) return;
  compact_ = compact;
  cellFont_ = font();
  cellFont_.setPointSize(pointSize);
  forgetTexts();
}

void IntakeTable::layoutCells() {
  if (!layoutDirty_) return;
  layoutDirty_ = false;
  // Today's layout where it fits the room, else the narrowed one at the
  // zoom's font and then at smaller ones.
  useFont(false, zoom_.font);
  measureCells();
  // A room of 0 or less accepts any width.
  if (room_ <= 0 || columnX_.back() <= room_) return;
  // The first pass keeps the zoom's size and only narrows the table; each further pass takes one
  // point off. At kSmallestFitFont the result is accepted even if it is still too wide.
  for (int size = zoom_.font;; --size) {
    useFont(true, size);
    measureCells();
    if (size <= kSmallestFitFont || columnX_.back() <= room_) return;
  }
}

// Fills in the missing cell widths, then turns the widest cell of each column and the row heights
// into running edges.
void IntakeTable::measureCells() {
  std::vector<int> widths(kColumns, 0);
  for (Cell& c : cells_) {
    if (c.width < 0) {
      const int h = c.column % 4;
      // Unless the table is compact, the first header of each group goes to the last branch and
      // asks for its whole text on one line; the other three may wrap.
      if (c.kind == PanelKind::Header && (h > 0 || compact_)) {
        // The groups repeat the same headers.
        const Cell& first = cells_[size_t(h)];
        c.width = &first != &c && first.width >= 0 && first.text == c.text
                      ? first.width
                      : headerWidth(c, compact_ ? kNarrowHeader : h == 3 ? 62 : 50);
      }
      else if (c.kind == PanelKind::Caption) {
        c.width = 0;
        for (const QString& line : captionLines(c.text)) c.width = std::max(c.width, line.isEmpty() ? 0 : textWidth(line));
        c.width += padding(c.kind);
      } else
        c.width = (c.text.isEmpty() ? 0 : textWidth(c.text)) + padding(c.kind);
    }
    // Cells already measured still take part, since the column maxima start from zero on each run.
    widths[size_t(c.column)] = std::max(widths[size_t(c.column)], c.width);
  }
  // The grid's own left and top line come first.
  columnX_.assign(kColumns + 1, 1);
  // Widths of 80 and 60 give the edges 1, 81 and 141.
  for (int c = 0; c < kColumns; ++c) columnX_[size_t(c + 1)] = columnX_[size_t(c)] + widths[size_t(c)];
  rowY_.assign(kRows + 1, 1);
  for (int r = 0; r < kRows; ++r)
    rowY_[size_t(r + 1)] = rowY_[size_t(r)] + (r == 0 ? std::max(16, zoom_.top - kHeaderGap) : zoom_.row);
}

// Needs a finished layout, as the edge lists are empty before the first one. A QRect built from
// two corners includes both, hence the -1; the cell's right and bottom grid lines lie inside it.
QRect IntakeTable::rectOf(const Cell& c) const {
  return QRect(QPoint(columnX_[size_t(c.column)], rowY_[size_t(c.row)]),
               QPoint(columnX_[size_t(c.column + 1)] - 1, rowY_[size_t(c.row + 1)] - 1));
}

QSize IntakeTable::sizeHint() const {
  const_cast<IntakeTable*>(this)->layoutCells();
  return {columnX_.back(), rowY_.back()};
}

int IntakeTable::cellAt(const QPoint& pos) const {
  const_cast<IntakeTable*>(this)->layoutCells();
  // Finds the last edge at or before the position: with edges 1, 81 and 141, x = 81 falls in
  // column 1. The outer line at x = 0 gives -1 and so no cell.
  const auto column = std::upper_bound(columnX_.begin(), columnX_.end(), pos.x()) - columnX_.begin() - 1;
  const auto row = std::upper_bound(rowY_.begin(), rowY_.end(), pos.y()) - rowY_.begin() - 1;
  if (column < 0 || column >= kColumns || row < 0 || row >= kRows) return -1;
  for (size_t i = 0; i < cells_.size(); ++i)
    if (cells_[i].row == row && cells_[i].column == column) return int(i);
  return -1;
}

void IntakeTable::paintEvent(QPaintEvent*) {
  // Has to come before the font is set, because the layout chooses cellFont_.
  layoutCells();
  QPainter p(this);
  p.setFont(cellFont_);
  p.setPen(kLine);
  // Each cell draws just its right and bottom line, so the outer left and top lines are drawn once
  // here.
  p.drawLine(0, 0, columnX_.back() - 1, 0);
  p.drawLine(0, 0, 0, rowY_.back() - 1);
  for (const Cell& c : cells_) {
    const QRect r = rectOf(c);
    QColor back = kValueBack, text = palette().color(QPalette::WindowText);
    if (c.kind == PanelKind::Header) {
      back = kHeaderBack;
      text = kHeaderText;
    } else if (c.kind == PanelKind::Caption) {
      back = kCaptionBack;
    }
    p.fillRect(r.adjusted(0, 0, -1, -1), back);
    p.setPen(kLine);
    p.drawLine(r.topRight(), r.bottomRight());
    p.drawLine(r.bottomLeft(), r.bottomRight());
    if (c.text.isEmpty()) continue;
    p.setPen(text);
    const int pad = compact_ ? 1 : c.kind == PanelKind::Header ? 2 : 3;
    const QRect inner = r.adjusted(pad, 0, -pad - 1, -1);
    if (c.kind == PanelKind::Caption) {
      // One line, or the name over the unit.
      const QStringList lines = captionLines(c.text);
      const double step = QFontMetrics(cellFont_).lineSpacing();
      // Centres the block of lines in the cell: two lines of 12 in a height of 29 start 2.5 pixels
      // down.
      double y = inner.top() + (inner.height() - step * double(lines.size())) / 2;
      for (const QString& line : lines) {
        const QStaticText& t = prepared(line, 0);
        p.drawStaticText(QPointF(inner.left() + (compact_ ? 0 : kCaptionIndent), y + (step - t.size().height()) / 2), t);
        y += step;
      }
      continue;
    }
    // Headers wrap at the width left inside the padding; values stay on one line.
    const QStaticText& t = prepared(c.text, c.kind == PanelKind::Header ? inner.width() : 0);
    const QSizeF size = t.size();
    const double y = inner.top() + (inner.height() - size.height()) / 2;
    const double x = c.kind == PanelKind::Caption ? inner.left() + (compact_ ? 0 : kCaptionIndent)
                                                  : inner.left() + (inner.width() - size.width()) / 2;
    p.drawStaticText(QPointF(x, y), t);
  }
}

bool IntakeTable::event(QEvent* event) {
  if (event->type() == QEvent::ToolTip) {
    auto* help = static_cast<QHelpEvent*>(event);
    const int i = cellAt(help->pos());
    if (i >= 0 && !cells_[size_t(i)].toolTip.isEmpty())
      QToolTip::showText(help->globalPos(), cells_[size_t(i)].toolTip, this, rectOf(cells_[size_t(i)]));
    else
      QToolTip::hideText();
    // Handled here in either case, so the base class does not show a tooltip of its own.
    return true;
  }
  return QWidget::event(event);
}

void IntakeTable::mouseMoveEvent(QMouseEvent* event) {
  const int i = cellAt(event->position().toPoint());
  // The changed cursor marks the cells that answer a click with a note.
  if (i >= 0 && cells_[size_t(i)].note != Note::None)
    setCursor(Qt::WhatsThisCursor);
  else
    unsetCursor();
  QWidget::mouseMoveEvent(event);
}

void IntakeTable::mouseReleaseEvent(QMouseEvent* event) {
  const int i = cellAt(event->position().toPoint());
  const Note note = i >= 0 ? cells_[size_t(i)].note : Note::None;
  // Clicks on cells without a note, or outside the grid, keep the default handling.
  if (note == Note::None) {
    QWidget::mouseReleaseEvent(event);
    return;
  }
  const QString text = note == Note::VitaminD ? vitaminDNote() : note == Note::VitaminE ? vitaminENote() : gapNote();
  prompter_.message(zelk::PromptKind::Information, QString(), text, zelk::PromptButtons::Ok);
}

}  // namespace results
