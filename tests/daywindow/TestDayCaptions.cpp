// The window's words for the values core code shows: each status-bar panel
// blank, with its bare label and with a value; the title, the column titles,
// the energy captions and the other save mode's save item.
#include "daywindow/DayCaptions.h"
#include "daywindow/WorkModeLook.h"

#include <gtest/gtest.h>

using zelk::ShownValues;

// The tests fill a ShownValues by hand and compare the texts that DayCaptions::of makes from it,
// so no window is needed. A panel can be blank, show its label alone, or show the label with a
// value, and the first three tests take one of these each. The save items are also checked through
// saveItemsFor, which needs just the save mode and the summary flag.
TEST(DayCaptions, FreshValuesLeaveThePanelsBlank) {
  const DayCaptions c = DayCaptions::of(ShownValues{});
  for (const QString& panel : c.statusPanels) EXPECT_TRUE(panel.isEmpty());
  EXPECT_TRUE(c.windowCaption.isEmpty());
  EXPECT_TRUE(c.otherModeSaveItem.isEmpty());
  EXPECT_EQ(c.amountColumnTitle, QStringLiteral("用量(g)"));
  EXPECT_EQ(c.energyColumnTitle, QStringLiteral("能量(Kj)"));
  EXPECT_TRUE(c.energyResultCaption1.isEmpty());
  EXPECT_TRUE(c.energyResultCaption2.isEmpty());
}

TEST(DayCaptions, BareLabels) {
  ShownValues v;
  v.weightBasis.showLabel();
  v.diners.showLabel();
  v.saveMode.showLabel();
  v.filePath.showLabel();
  const DayCaptions c = DayCaptions::of(v);
  EXPECT_EQ(c.statusPanels[0], QStringLiteral(" 重量属性:"));
  EXPECT_EQ(c.statusPanels[1], QStringLiteral(" 就餐人数:"));
  EXPECT_EQ(c.statusPanels[2], QStringLiteral(" 保存模式:"));
  // Nothing was set for the automatic update, so its panel stays blank between labelled
  // neighbours.
  EXPECT_TRUE(c.statusPanels[3].isEmpty());
  EXPECT_EQ(c.statusPanels[4], QStringLiteral(" 文件路径:"));
  v.summaryDiners = true;
  EXPECT_EQ(DayCaptions::of(v).statusPanels[1], QStringLiteral(" 汇总人数:"));
}

TEST(DayCaptions, PanelsWithValues) {
  struct Case {
    void (*set)(ShownValues&);
    int panel;
    const char* text;
  };
  // Zero and empty depend on the call: showDayDiners(0) prints 0, showCount(0) leaves the bare
  // label with no trailing space, and an empty weight basis keeps the space after the colon. The
  // save mode text has no leading space once it has a value, though its bare label has one.
  const Case cases[] = {
      {[](ShownValues& v) { v.weightBasis.show(QStringLiteral("净重")); }, 0, " 重量属性: 净重"},
      {[](ShownValues& v) { v.weightBasis.show(QString()); }, 0, " 重量属性: "},
      {[](ShownValues& v) { v.showDayDiners(3); }, 1, " 就餐人数: 3"},
      {[](ShownValues& v) { v.showDayDiners(0); }, 1, " 就餐人数: 0"},
      {[](ShownValues& v) { v.diners.showCount(0); }, 1, " 就餐人数:"},
      {[](ShownValues& v) {
         v.summaryDiners = true;
         v.diners.showCount(12);
       },
       1, " 汇总人数: 12"},
      {[](ShownValues& v) { v.saveMode.show(0); }, 2, "保存模式: 当日数据"},
      {[](ShownValues& v) { v.saveMode.show(1); }, 2, "保存模式: 一周数据"},
      {[](ShownValues& v) { v.autoUpdate.show(true); }, 3, " 自动升级: 打开"},
      {[](ShownValues& v) { v.autoUpdate.show(false); }, 3, " 自动升级: 关闭"},
      {[](ShownValues& v) { v.filePath.show(QStringLiteral("/x/Day One.Zlk")); }, 4,
       " 文件路径: /x/Day One.Zlk"},
  };
  for (const Case& c : cases) {
    // Fresh values for each case, so that summaryDiners or a count set by one cannot reach the
    // next.
    ShownValues v;
    c.set(v);
    EXPECT_EQ(DayCaptions::of(v).statusPanels[size_t(c.panel)], QString::fromUtf8(c.text))
        << c.text;
  }
}

TEST(DayCaptions, TitleUnitsAndSaveItem) {
  ShownValues v;
  v.title = QStringLiteral("午餐食谱");
  v.weightUnit = QStringLiteral("kg");
  v.energyUnit = QStringLiteral("Mj");
  // The number is the current save mode and the item offers the other one: 0, the day, gives the
  // item that saves the week, and 1 the reverse.
  v.otherModeSaveItemFor = 0;
  DayCaptions c = DayCaptions::of(v);
  EXPECT_EQ(c.windowCaption, QStringLiteral("午餐食谱"));
  EXPECT_EQ(c.amountColumnTitle, QStringLiteral("用量(kg)"));
  EXPECT_EQ(c.energyColumnTitle, QStringLiteral("能量(Mj)"));
  EXPECT_EQ(c.energyResultCaption1, QStringLiteral("能 量 (Mj)"));
  // Differs from the first caption by the missing space before the bracket.
  EXPECT_EQ(c.energyResultCaption2, QStringLiteral("能 量(Mj)"));
  EXPECT_EQ(c.otherModeSaveItem, QStringLiteral("保存一周数据"));
  v.otherModeSaveItemFor = 1;
  EXPECT_EQ(DayCaptions::of(v).otherModeSaveItem, QStringLiteral("保存当日数据"));
}

TEST(DayCaptions, SaveItemsAndWorkModeLooks) {
  struct Case {
    int saveMode;
    bool summary;
    const char *save, *saveAs, *other;
  };
  // The summary flag shows in one item per mode: in mode 0 it turns 当日 into 汇总 in the save item,
  // in mode 1 it does so in the item for the other mode. The save-as item follows the mode alone.
  const Case cases[] = {
      {0, false, "保存(当日)", "当日数据另存为...", "保存一周数据"},
      {0, true, "保存(汇总)", "当日数据另存为...", "保存一周数据"},
      {1, false, "保存(一周)", "一周数据另存为...", "保存当日数据"},
      {1, true, "保存(一周)", "一周数据另存为...", "保存汇总数据"},
  };
  for (const Case& c : cases) {
    const DayCaptions::SaveItems items = DayCaptions::saveItemsFor(c.saveMode, c.summary);
    EXPECT_EQ(items.save, QString::fromUtf8(c.save));
    EXPECT_EQ(items.saveAs, QString::fromUtf8(c.saveAs));
    EXPECT_EQ(items.otherMode, QString::fromUtf8(c.other));
  }
  EXPECT_EQ(RecipeLook().glyph, QStringLiteral("SdbFile\\Image\\Move1.BMP"));
  EXPECT_EQ(IngredientListLook().sideBarCaption, QStringLiteral(">\n>\n>"));
  // The number that stands for this work mode in the settings; ReadWorkMode gives the same 0 after
  // a switch to the ingredient list.
  EXPECT_EQ(IngredientListLook().storedValue, 0);
}
