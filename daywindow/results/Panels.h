#pragma once
// The small panels the results pages are built of: titles, column headers,
// captions and value panels, each a label named after its component so that
// the window, its tests and the reports find it by name. Their look comes
// from resultsStyleSheet(), set once on the notebook of the pages.
#include "core/evaluation/IntakePercent.h"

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

// The smallest font a page narrowed to its room is drawn in.
constexpr int kSmallestFitFont = 7;

// Lays a grid of panels out at the zoom, as applyZoom does, and narrows it
// when it is wider than room (0: any room): its headers wrapped onto two
// lines, a caption's name over its unit where the row has room for both,
// then at smaller fonts down to `smallest`, until it fits. The rows keep
// their heights; a grid with room enough looks as it always did. Whether
// the grid fits its room.
bool fitGrid(QGridLayout* grid, const PageZoom& z, int headerRows, int headerGap, int room,
             int smallest = kSmallestFitFont);

// The one style sheet of the results pages: the look of each panel kind
// follows its "panel" property ("title", "header", "caption", "value",
// "note", "grid" for a framed grid, "swatch" for a colour key), the colour
// of a percent mark its "mark" property ("none", "adequate", "high", "low").
QString resultsStyleSheet();

// Gives a label the colour of a percent mark.
void setMark(QLabel* label, evaluation::Mark mark);

}  // namespace results
