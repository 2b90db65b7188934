/*
 * Checks the sizes, titles and positions of the day window as plain calculations, with no window
 * created. Each test passes numbers or a day name to a free function and compares the result with
 * figures worked out by hand. The functions are called independently, so the tests share no state
 * and need no order.
 */
#include "daywindow/WindowLayout.h"
#include "daywindow/results/ResultsCaptions.h"

#include "core/routines/Timing.h"

#include <gtest/gtest.h>

using namespace daywindow;

TEST(WindowLayout, WindowSizeByScreen) {
  // Each row gives a screen size, the expected window size and top panel height, and whether a
  // warning is due. 640 by 480 and 1920 by 1080 get the same result, and 1280 by 600 is the one
  // row that warns.
  const struct {
    int sw, sh, w, h, top;
    bool warns;
  } cases[] = {{1280, 960, 1100, 800, 260, false}, {1280, 800, 1100, 750, 290, false},
               {1366, 768, 1150, 780, 290, false}, {1360, 768, 1150, 780, 290, false},
               {1280, 768, 1100, 720, 290, false}, {1280, 720, 1100, 650, 290, false},
               {1280, 600, 1100, 500, 290, true},  {1152, 864, 1050, 800, 290, false},
               {1024, 768, 1000, 730, 290, false}, {800, 600, 682, 566, 290, false},
               {640, 480, 1150, 850, 290, false},  {1920, 1080, 1150, 850, 290, false}};
  for (const auto& c : cases) {
    const MainWindowFit f = FitMainWindowToScreen(c.sw, c.sh);
    EXPECT_EQ(f.width, c.w) << c.sw << "x" << c.sh;
    EXPECT_EQ(f.height, c.h) << c.sw << "x" << c.sh;
    EXPECT_EQ(f.topPanelHeight, c.top) << c.sw << "x" << c.sh;
    EXPECT_EQ(!f.warning.isEmpty(), c.warns);
  }
  EXPECT_EQ(FitMainWindowToScreen(1280, 600).warning,
            QStringLiteral("软件不能在当前显示器的分辨率下正常显示，请设置更换其它分辨率试试。"));
  EXPECT_FALSE(zelk::SetDisplayMode(800, 600));
}

TEST(WindowLayout, PageTitlesAndLayoutArithmetic) {
  const auto day = results::PageTitles(QStringLiteral("周二"), false);
  EXPECT_EQ(day[0], QStringLiteral("周二每人每日营养素摄入量"));
  EXPECT_EQ(day[1], QStringLiteral("周二营养素摄入量占参考值的百分比"));
  EXPECT_EQ(day[5], QStringLiteral("周二各类食物摄入量与膳食宝塔的比较"));
  const auto sum = results::PageTitles(QStringLiteral("汇总"), true);
  // With the second argument true, the name passed in does not appear in these titles.
  EXPECT_EQ(sum[1], QStringLiteral("平均每人每日营养素摄入量占参考值百分比"));
  EXPECT_EQ(sum[5], QStringLiteral("各类食物平均每人每日摄入量与膳食宝塔的比较"));

  // H = 700: circle top round(110) - 40 = 70; summary max(410 + 20, 70 + 150 + 10);
  // move max(510 + 8, 70 + 150 + 40 + 20).
  SideButtonLayout l = LayoutSideButtons(700, 150, 150, 40);
  EXPECT_EQ(l.modeButtonHeight, 57);
  EXPECT_EQ(l.circleTop, 70);
  EXPECT_EQ(l.summaryTop, 430);
  EXPECT_EQ(l.moveTop, 518);
  // A short sheet: the circle panel pushes the buttons down.
  l = LayoutSideButtons(210, 120, 200, 40);
  EXPECT_EQ(l.circleTop, 0);
  // With the circle at 0 its panel decides both positions: 0 + 200 + 10 = 210 and 0 + 200 + 40 +
  // 20 = 260.
  EXPECT_EQ(l.summaryTop, 210);
  EXPECT_EQ(l.moveTop, 260);

  // Rounding halves upwards would give 401 here and 151 in the next case, so both lines pin
  // rounding to even.
  EXPECT_EQ(CenterPanel(300, 801).left, 400 - 150 - 8);  // 400.5 rounds to the even 400
  EXPECT_EQ(CenterPanel(301, 800).left, 400 - 150 - 8);  // 150.5 rounds to 150
  const CenteredPanel wide = CenterPanel(900, 800);
  // Centring would give 400 - 450 - 8 = -58, so a panel wider than its space starts at 10 and asks
  // for scrolling to the left.
  EXPECT_EQ(wide.left, 10);
  EXPECT_TRUE(wide.scrollToLeft);
}

TEST(WindowLayout, CategoryScrollRange) {
  // Up to six categories share the base of 198, and each further one adds 28, so 7 gives 226 and
  // 16 gives 478.
  EXPECT_EQ(CategoryScrollRange(0), 198);
  EXPECT_EQ(CategoryScrollRange(6), 198);
  EXPECT_EQ(CategoryScrollRange(7), 226);
  EXPECT_EQ(CategoryScrollRange(16), 198 + 10 * 28);
}
