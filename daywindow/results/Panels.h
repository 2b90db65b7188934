#pragma once
// The small panels the results pages are built of: titles, column headers,
// captions and value panels, each a label named after its component so that
// the window, its tests and the reports find it by name.
#include <QLabel>
#include <QString>

class QGridLayout;

namespace results {

enum class PanelKind { Title, Header, Caption, Value, Note };

QLabel* makePanel(QWidget* parent, const QString& name, PanelKind kind, const QString& text = QString());

// The zoom parameters of a page layout: top of the first row, row height
// and font size.
struct PageZoom {
  int top = 36;
  int row = 25;
  int font = 10;
};

// Applies a zoom to a grid of panels: the header rows (the first
// headerRows) are top − headerGap high, the other rows `row` high, and every
// panel of the grid takes the font size.
void applyZoom(QGridLayout* grid, const PageZoom& z, int headerRows, int headerGap);

// Text colour of a label (the percent marks).
void setTextColour(QLabel* label, const QColor& colour);

}  // namespace results
