#pragma once
// The arithmetic of the day window's layout, free of widgets: the window's
// size for the screen, the places of the side buttons, a centred panel and
// the category page's scroll range. The window lays itself out from these.
#include <QString>

namespace daywindow {

struct MainWindowFit {
  int width = 1150;
  int height = 850;
  int topPanelHeight = 290;
  QString warning;  // shown to the user when not empty
};

// Window size for the screen resolution. 640 × 480 asks SetDisplayMode for
// 800 × 600 and takes that row only when the switch succeeded.
MainWindowFit FitMainWindowToScreen(int screenWidth, int screenHeight);

struct SideButtonLayout {
  int modeButtonHeight = 0;
  int circleTop = 0;
  int summaryTop = 0;
  int moveTop = 0;
};

// Vertical places of the side buttons from the height H of the day tab sheet.
SideButtonLayout LayoutSideButtons(int sheetHeight, int toolbarPanelHeight, int circleHeight,
                                   int summaryButtonHeight);

struct CenteredPanel {
  int left = 10;
  bool scrollToLeft = false;  // the scroll box goes back to its left edge
};

// Left of a panel centred in its outer panel; a panel as wide or wider stays
// at 10 and the scroll box scrolls to its left edge.
CenteredPanel CenterPanel(int panelWidth, int outerWidth);

// Vertical scroll range of the category page for that many shown buttons:
// 198, and 28 more for each from the seventh on.
int CategoryScrollRange(int shownButtons);

// Round half to even, as the layouts round.
int RoundEven(double x);

}  // namespace daywindow
