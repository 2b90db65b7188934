// A summary refused by the 汇总 button: its message comes first, and only
// then does the window go back to the day tab, which may open the settings
// window of a day without settings.
#include "daywindow/DayGrids.h"
#include "daywindow/SideButtons.h"
#include "platform/dialogs/ScriptedDialogs.h"
#include "tests/support/DayWindowFixture.h"

#include <QTableView>
#include <QToolButton>

namespace {

class SummaryRefusalTest : public testsupport::DayWindowFixture<ui::ScriptedDialogsScope> {};

TEST_F(SummaryRefusalTest, TheRefusalIsShownBeforeTheSettingsWindowOfTheDay) {
  // Each opening of the settings window notes how many messages were shown
  // before it; it writes nothing, so the day stays without settings.
  QList<qsizetype> settingsOpenedAfter;
  zelk::LifecycleHooks hooks = testsupport::QuietSaveHooks();
  hooks.openSettingsWindow = [&](int) { settingsOpenedAfter << dialogs->messages().size(); };
  ASSERT_NO_FATAL_FAILURE(makeWindow(std::move(hooks)));
  showWindow();
  ASSERT_FALSE(ctx.shown.weightBasisKnown());
  settingsOpenedAfter.clear();
  dialogs->clear();
  ASSERT_TRUE(ctx.recipeMode());

  window->sideButtons()->button(QStringLiteral("SpeedButton_HZ"))->click();
  EXPECT_EQ(dialogs->messages(), QStringList{QStringLiteral("要有两天以上的数据才能汇总")});
  EXPECT_EQ(dialogs->calls().back().messageButtons, ui::MsgButtons::Yes);  // one Yes button
  EXPECT_EQ(settingsOpenedAfter, QList<qsizetype>{1});
  EXPECT_FALSE(window->grids()->tabs()->isTabVisible(7));
  EXPECT_EQ(ctx.currentTab, 0);
  // The summary's ingredient list look is gone with it.
  EXPECT_TRUE(ctx.recipeMode());
  EXPECT_TRUE(window->grids()->dishGrid()->isVisible());
}

}  // namespace
