/*
 * Computes sizes and positions for the day window from plain numbers, mostly by table lookup and
 * by fractions of a height. The functions share no state and can be called in any order; only the
 * screen fit reaches outside, when it asks for another display mode.
 */
#include "daywindow/WindowLayout.h"

#include "core/routines/Timing.h"

#include <algorithm>
#include <cmath>

namespace daywindow {

// nearbyint follows the current rounding mode, by default half to even: 2.5 gives 2 and 3.5 gives
// 4.
int RoundEven(double x) { return int(std::nearbyint(x)); }

MainWindowFit FitMainWindowToScreen(int screenWidth, int screenHeight) {
  MainWindowFit fit;
  int w = screenWidth;
  int h = screenHeight;
  if (w == 640 && h == 480 && zelk::SetDisplayMode(800, 600)) {
    w = 800;
    h = 600;
  }
  struct Row {
    int sw, sh, ww, wh;
  };
  static const Row rows[] = {
      {1280, 960, 1100, 800}, {1280, 800, 1100, 750}, {1366, 768, 1150, 780},
      {1360, 768, 1150, 780}, {1280, 768, 1100, 720}, {1280, 720, 1100, 650},
      {1280, 600, 1100, 500}, {1152, 864, 1050, 800}, {1024, 768, 1000, 730},
      {800, 600, 682, 566},
  };
  // Only an exact match of both sides counts. A resolution not listed, such as 1920 × 1080, keeps
  // the default 1150 × 850.
  for (const Row& r : rows) {
    if (r.sw == w && r.sh == h) {
      fit.width = r.ww;
      fit.height = r.wh;
    }
  }
  if (w == 1280 && h == 960) fit.topPanelHeight = 260;
  if (w == 1280 && h == 600)
    fit.warning =
        QStringLiteral("软件不能在当前显示器的分辨率下正常显示，请设置更换其它分辨率试试。");
  return fit;
}

SideButtonLayout LayoutSideButtons(int sheetHeight, int toolbarPanelHeight, int circleHeight,
                                   int summaryButtonHeight) {
  const double h = sheetHeight;
  SideButtonLayout l;
  l.modeButtonHeight = toolbarPanelHeight - 93;
  // With a sheet height of 700 and a circle height of 100 the circle starts at 110 - 40 = 70 and
  // ends at 170, the summary button lands at 410 + 20 = 430 and the move button at 510 + 8 = 518.
  // On a low sheet the max() terms take over and keep both below the circle.
  l.circleTop = std::max(0, RoundEven(h * 1.1 / 7) - 40);
  const int circleBottom = l.circleTop + circleHeight;
  l.summaryTop = std::max(RoundEven(h * 4.1 / 7) + 20, circleBottom + 10);
  l.moveTop = std::max(RoundEven(h * 5.1 / 7) + 8, circleBottom + summaryButtonHeight + 20);
  return l;
}

CenteredPanel CenterPanel(int panelWidth, int outerWidth) {
  CenteredPanel c;
  if (panelWidth < outerWidth)
    c.left = RoundEven(outerWidth / 2.0) - RoundEven(panelWidth / 2.0) - 8;
  else
    c.scrollToLeft = true;
  return c;
}

int CategoryScrollRange(int shownButtons) { return 198 + 28 * std::max(0, shownButtons - 6); }

}  // namespace daywindow
