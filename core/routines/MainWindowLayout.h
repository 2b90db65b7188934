#pragma once
// The arithmetic of the main window's layout helpers, free of widgets: the
// window lays itself out from these results.
#include <QString>
#include <array>

namespace zelk {

struct MainWindowFit {
  int width = 1150;
  int height = 850;
  int topPanelHeight = 290;
  QString warning;  // shown to the user when not empty
};

// Window size for the screen resolution. 640 × 480 asks SetDisplayMode for
// 800 × 600 and takes that row only when the switch succeeded.
MainWindowFit FitMainWindowToScreen(int screenWidth, int screenHeight);

// Titles of results pages 0 to 5: for a day tab with its caption (a weekday
// caption), or the summary's wording.
std::array<QString, 6> SetPageTitles(const QString& tabCaption, bool summaryTab);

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

// Round half to even, as the layouts round.
int RoundEven(double x);

}  // namespace zelk
