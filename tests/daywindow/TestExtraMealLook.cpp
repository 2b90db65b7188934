// The looks of the extra-meal switches: caption, hint and the width of the
// main meal's energy panel, as switched and as the window starts.
#include "daywindow/ExtraMealLook.h"

#include <gtest/gtest.h>

using daywindow::ExtraMealLook;
using Look = zelk::ExtraMealSwitch::Look;

TEST(ExtraMealLook, SwitchLooks) {
  struct Case {
    int k;
    bool shown;
    const char* caption;
    const char* hint;
    int width;
  } looks[] = {{1, true, "－", "点击取消早加餐按钮", 470},
               {1, false, "＋", "点击增添早加餐按钮", 260},
               {2, true, "－", "点击取消午加餐按钮", 470},
               {2, false, "＋", "点击增添午加餐按钮", 256},
               {3, false, "＋", "点击增添晚加餐按钮", 256}};
  for (const Case& l : looks) {
    const ExtraMealLook s = daywindow::SwitchLook(l.k, l.shown);
    EXPECT_EQ(s.caption, QString::fromUtf8(l.caption));
    EXPECT_EQ(s.hint, QString::fromUtf8(l.hint));
    EXPECT_EQ(s.panelWidth, l.width);
  }
}
