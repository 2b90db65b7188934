#include "daywindow/results/Panels.h"

#include <QGridLayout>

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
