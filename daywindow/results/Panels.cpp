#include "daywindow/results/Panels.h"

#include "core/evaluation/IntakePercent.h"

#include <QGridLayout>
#include <QFontMetrics>
#include <QLabel>
#include <QStyle>

#include <algorithm>

namespace results {

namespace {

const char* kindName(PanelKind kind) {
  switch (kind) {
    case PanelKind::Title: return "title";
    case PanelKind::Header: return "header";
    case PanelKind::Caption: return "caption";
    case PanelKind::Value: return "value";
    case PanelKind::Note: return "note";
  }
  return "";
}

const char* markName(evaluation::Mark mark) {
  switch (mark) {
    case evaluation::Mark::Adequate: return "adequate";
    case evaluation::Mark::High: return "high";
    case evaluation::Mark::Low: return "low";
    case evaluation::Mark::None: break;
  }
  return "none";
}

}  // namespace

QString resultsStyleSheet() {
  QString sheet = QStringLiteral(
      "QLabel[panel=\"title\"] { color: #1d3f75; font-weight: bold; padding: 2px; }\n"
      "QLabel[panel=\"header\"] { background: #dfe8f5; color: #1d3f75; border-right: 1px solid #9fb0c8;"
      " border-bottom: 1px solid #9fb0c8; padding: 0 2px; }\n"
      "QLabel[panel=\"caption\"] { background: #f1f5fb; border-right: 1px solid #9fb0c8;"
      " border-bottom: 1px solid #9fb0c8; padding: 0 3px; }\n"
      "QLabel[panel=\"value\"] { background: white; border-right: 1px solid #9fb0c8;"
      " border-bottom: 1px solid #9fb0c8; padding: 0 3px; }\n"
      "QLabel[panel=\"note\"] { color: #203050; padding: 0 2px; }\n"
      "QWidget[panel=\"grid\"] { border-left: 1px solid #9fb0c8; border-top: 1px solid #9fb0c8; }\n"
      "QLabel[panel=\"swatch\"] { border: 1px solid #505050; }\n"
      "QLabel#Panel19 { background: #00ff00; }\n"
      "QLabel#Panel20 { background: #f35a49; }\n"
      "QLabel#Label15 { color: #e20707; background: transparent; border: none; padding: 0 3px; }\n");
  using evaluation::Mark;
  for (Mark m : {Mark::None, Mark::Adequate, Mark::High, Mark::Low}) {
    const evaluation::Rgb c = evaluation::markColour(m);
    sheet += QStringLiteral("QLabel[mark=\"%1\"] { color: %2; font-weight: bold; }\n")
                 .arg(QLatin1String(markName(m)), QColor(c.red, c.green, c.blue).name());
  }
  return sheet;
}

void setMark(QLabel* label, evaluation::Mark mark) {
  const QLatin1String name(markName(mark));
  if (label->property("mark").toString() == name) return;
  label->setProperty("mark", QString(name));
  // A changed property takes its rule when the label is polished again.
  label->style()->unpolish(label);
  label->style()->polish(label);
}

QLabel* makePanel(QWidget* parent, const QString& name, PanelKind kind, const QString& text) {
  auto* label = new QLabel(text, parent);
  label->setObjectName(name);
  label->setProperty("panel", QLatin1String(kindName(kind)));
  switch (kind) {
    case PanelKind::Title:
    case PanelKind::Header:
      label->setAlignment(Qt::AlignCenter);
      break;
    case PanelKind::Caption:
      label->setAlignment(Qt::AlignVCenter | Qt::AlignLeft);
      break;
    case PanelKind::Value:
      label->setAlignment(Qt::AlignCenter);
      break;
    case PanelKind::Note:
      label->setAlignment(Qt::AlignVCenter | Qt::AlignLeft);
      break;
  }
  return label;
}

namespace {

// Room the padding and right border of resultsStyleSheet() take from a
// panel's text (a panel may be sized before the sheet reaches it).
int sheetFrame(const QLabel* label) {
  return label->property("panel").toString() == QLatin1String("header") ? 2 * 2 + 1 : 2 * 3 + 1;
}

// A caption of a narrowed grid: its name over its unit where the row has
// room for two lines, else on one line; as wide as its widest line.
void fitNameOverUnit(QLabel* label, int height) {
  const QFontMetrics fm(label->font());
  const QString text = label->text();
  const int open = int(text.lastIndexOf(QLatin1Char('(')));
  const int oneLine = fm.horizontalAdvance(text);
  int width = oneLine;
  // A line of Chinese is as high as the font the engine falls back on for
  // it, which may be higher than the label's own line spacing (at 7 pt a
  // line of 11 px against 10): two lines are twice the line the text takes.
  const int line = fm.boundingRect(QRect(0, 0, 2 * oneLine + 10, 10000), Qt::TextWordWrap, text).height();
  if (open > 0 && 2 * line <= height - 1) {
    // Where the lines break is the text engine's ("维生素" over "A(μgRE)"):
    // the label widens until its two lines fit.
    width = std::max(fm.horizontalAdvance(text.left(open).trimmed()), fm.horizontalAdvance(text.mid(open)));
    for (; width < oneLine; ++width) {
      const QRect need = fm.boundingRect(QRect(0, 0, width, 10000), Qt::TextWordWrap, text);
      if (need.width() <= width && need.height() <= 2 * line) break;
    }
  }
  label->setWordWrap(width < oneLine);
  // One line fills the width of its column; two keep the width they wrap at.
  label->setMinimumWidth(width + sheetFrame(label) + 1);
  label->setMaximumWidth(width < oneLine ? label->minimumWidth() : QWIDGETSIZE_MAX);
}

// A wrapped caption of fixed width (a column header) grows until its text
// fits the height at the new font, so a larger font never cuts off a line.
// A narrowed grid's headers take two lines at most.
void fitWrappedWidth(QWidget* w, int height) {
  auto* label = qobject_cast<QLabel*>(w);
  if (label && label->property("nameOverUnit").toBool()) {
    fitNameOverUnit(label, height);
    return;
  }
  if (!label || !label->wordWrap() || label->minimumWidth() != label->maximumWidth()) return;
  bool known = false;
  int width = label->property("baseWidth").toInt(&known);
  if (!known || width <= 0) {
    width = label->width() > 0 && label->minimumWidth() == 0 ? label->width() : label->minimumWidth();
    label->setProperty("baseWidth", width);
  }
  // Room the panel's padding and border take from the text.
  const bool compact = label->parentWidget() && label->parentWidget()->property("compact").toBool();
  const int frame = compact ? sheetFrame(label) + 1 : 8;
  const QFontMetrics fm(label->font());
  auto lines = [&](int w) {
    const int h = fm.boundingRect(QRect(0, 0, w - frame, 10000), Qt::TextWordWrap | Qt::AlignCenter, label->text()).height();
    return qRound(double(h) / fm.lineSpacing());
  };
  int allowed = std::max(1, qRound(double(height) / fm.lineSpacing()));
  if (compact) allowed = std::min(allowed, 2);
  const int limit = std::max(4 * label->property("baseWidth").toInt(), fm.horizontalAdvance(label->text()) + frame);
  while (lines(width) > allowed && width < limit) width += 2;
  label->setFixedWidth(width);
}

// The narrowest a wrapped header starts from in a narrowed grid.
constexpr int kNarrowHeader = 16;

// Puts a grid into its narrowed form or back: the headers wrapped from
// kNarrowHeader on, the captions with the name over the unit and the value
// panels without their least widths, each panel's own widths kept to be
// given back.
void setCompact(QGridLayout* grid, bool on) {
  QWidget* panel = grid->parentWidget();
  if (!panel || panel->property("compact").toBool() == on) return;
  panel->setProperty("compact", on);
  const QList<QLabel*> labels = panel->findChildren<QLabel*>(Qt::FindDirectChildrenOnly);
  for (QLabel* l : labels) {
    const bool fixed = l->minimumWidth() == l->maximumWidth();
    if (on) {
      l->setProperty("normalMinimum", l->minimumWidth());
      l->setProperty("normalMaximum", l->maximumWidth());
      l->setProperty("normalWrap", l->wordWrap());
      l->setProperty("normalBase", l->property("baseWidth"));
      const QString kind = l->property("panel").toString();
      if (kind == QLatin1String("header")) {
        l->setWordWrap(true);
        l->setProperty("baseWidth", kNarrowHeader);
        l->setFixedWidth(kNarrowHeader);
      } else if (kind == QLatin1String("caption")) {
        // Without the half "x" a framed label stands its text in by.
        l->setProperty("normalIndent", l->indent());
        l->setIndent(0);
        l->setProperty("nameOverUnit", true);
      } else if (!fixed) {
        l->setMinimumWidth(0);
      }
    } else {
      if (l->property("nameOverUnit").toBool()) l->setIndent(l->property("normalIndent").toInt());
      l->setProperty("nameOverUnit", false);
      l->setWordWrap(l->property("normalWrap").toBool());
      l->setProperty("baseWidth", l->property("normalBase"));
      l->setMinimumWidth(l->property("normalMinimum").toInt());
      l->setMaximumWidth(l->property("normalMaximum").toInt());
    }
  }
}

int widthOf(QGridLayout* grid) {
  grid->activate();
  return grid->parentWidget()->sizeHint().width();
}

}  // namespace

void applyZoom(QGridLayout* grid, const PageZoom& z, int headerRows, int headerGap) {
  for (int r = 0; r < grid->rowCount(); ++r) {
    const int h = r < headerRows ? std::max(16, z.top - headerGap) : z.row;
    grid->setRowMinimumHeight(r, h);
    for (int c = 0; c < grid->columnCount(); ++c) {
      QLayoutItem* item = grid->itemAtPosition(r, c);
      if (!item || !item->widget()) continue;
      QWidget* w = item->widget();
      QFont f = w->font();
      f.setPointSize(z.font);
      w->setFont(f);
      w->setFixedHeight(h);
      fitWrappedWidth(w, h);
    }
  }
}

bool fitGrid(QGridLayout* grid, const PageZoom& z, int headerRows, int headerGap, int room, int smallest) {
  // Level 0 is the grid as it always was, level n the narrowed grid at the
  // zoom's font less n − 1. The same zoom and room start at the level found
  // last, so new figures only narrow the grid further when they need to.
  QWidget* panel = grid->parentWidget();
  const QString key = QStringLiteral("%1/%2/%3/%4/%5").arg(z.top).arg(z.row).arg(z.font).arg(room).arg(smallest);
  int level = panel->property("fitKey").toString() == key ? panel->property("fitLevel").toInt() : 0;
  const int last = room <= 0 ? 0 : 1 + std::max(0, z.font - smallest);
  bool fits = true;
  for (;; ++level) {
    PageZoom narrow = z;
    if (level > 0) narrow.font = z.font - (level - 1);
    setCompact(grid, level > 0);
    applyZoom(grid, narrow, headerRows, headerGap);
    fits = room <= 0 || widthOf(grid) <= room;
    if (level >= last || fits) break;
  }
  panel->setProperty("fitKey", key);
  panel->setProperty("fitLevel", level);
  return fits;
}

}  // namespace results
