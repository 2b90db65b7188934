#include "daywindow/results/Panels.h"

#include <QGridLayout>
#include <QFontMetrics>
#include <QLabel>

#include <algorithm>

namespace results {

namespace {

const char* styleOf(PanelKind kind) {
  switch (kind) {
    case PanelKind::Title:
      return "QLabel { color: #1d3f75; font-weight: bold; padding: 2px; }";
    case PanelKind::Header:
      return "QLabel { background: #dfe8f5; color: #1d3f75; border-right: 1px solid #9fb0c8;"
             " border-bottom: 1px solid #9fb0c8; padding: 0 2px; }";
    case PanelKind::Caption:
      return "QLabel { background: #f1f5fb; border-right: 1px solid #9fb0c8;"
             " border-bottom: 1px solid #9fb0c8; padding: 0 3px; }";
    case PanelKind::Value:
      return "QLabel { background: white; border-right: 1px solid #9fb0c8;"
             " border-bottom: 1px solid #9fb0c8; padding: 0 3px; }";
    case PanelKind::Note:
      return "QLabel { color: #203050; padding: 0 2px; }";
  }
  return "";
}

}  // namespace

QLabel* makePanel(QWidget* parent, const QString& name, PanelKind kind, const QString& text) {
  auto* label = new QLabel(text, parent);
  label->setObjectName(name);
  label->setStyleSheet(QString::fromLatin1(styleOf(kind)));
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

// A wrapped caption of fixed width (a column header) grows until its text
// fits the height at the new font, so a larger font never cuts off a line.
void fitWrappedWidth(QWidget* w, int height) {
  auto* label = qobject_cast<QLabel*>(w);
  if (!label || !label->wordWrap() || label->minimumWidth() != label->maximumWidth()) return;
  bool known = false;
  int width = label->property("baseWidth").toInt(&known);
  if (!known || width <= 0) {
    width = label->width() > 0 && label->minimumWidth() == 0 ? label->width() : label->minimumWidth();
    label->setProperty("baseWidth", width);
  }
  // Room the panel's padding and border take from the text.
  constexpr int kFrame = 8;
  const QFontMetrics fm(label->font());
  auto lines = [&](int w) {
    const int h = fm.boundingRect(QRect(0, 0, w - kFrame, 10000), Qt::TextWordWrap | Qt::AlignCenter, label->text()).height();
    return qRound(double(h) / fm.lineSpacing());
  };
  const int allowed = std::max(1, qRound(double(height) / fm.lineSpacing()));
  const int limit = 4 * label->property("baseWidth").toInt();
  while (lines(width) > allowed && width < limit) width += 2;
  label->setFixedWidth(width);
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

void setTextColour(QLabel* label, const QColor& colour) {
  QPalette pal = label->palette();
  pal.setColor(QPalette::WindowText, colour);
  label->setPalette(pal);
  // The style sheet of the panel would otherwise win over the palette.
  QString sheet = label->styleSheet();
  static const QString kMarker = QStringLiteral("/*mark*/");
  const int at = sheet.indexOf(kMarker);
  if (at >= 0) sheet.truncate(at);
  label->setStyleSheet(sheet + kMarker + QStringLiteral("QLabel { color: %1; font-weight: bold; }").arg(colour.name()));
}

}  // namespace results
