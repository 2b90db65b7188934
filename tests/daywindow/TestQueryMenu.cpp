// The day window's query menu opens the query window on the page of the
// item's tag.
#include "daywindow/MainToolbar.h"
#include "libraries/query/QueryWindow.h"
#include "platform/dialogs/ScriptedDialogs.h"
#include "tests/support/DayWindowFixture.h"

#include <QAction>
#include <QMenu>
#include <QStackedWidget>
#include <QToolButton>

namespace {

// Triggers the query menu's actions one after another in a real day window, with the menu's run
// hook replaced so that the notebook page of each opened query window can be compared with the
// expected tag.
class QueryMenuTest : public testsupport::DayWindowFixture<ui::ScriptedDialogsScope> {};

TEST_F(QueryMenuTest, EachItemOpensItsPageAndTheWeekFilePathStays) {
  ASSERT_NO_FATAL_FAILURE(makeWindow(testsupport::QuietSaveHooks()));
  QueryMenu& menu = window->queryMenu();
  ASSERT_EQ(window->toolbar()->button(QStringLiteral("PopupMenu_cx"))->menu(), menu.queryMenu());
  ctx.weekFilePath = QStringLiteral("/tmp/a week.zlk");
  // No page has index -1, so the first item, with tag 0, cannot pass unless the hook ran; later a
  // stale index fails too, as the tags all differ.
  int shownPage = -1;
  // Stands in for running the window: the page is read while it is shown, then it closes at once,
  // so trigger() returns without waiting for a user.
  menu.run = [&](query::QueryWindow& w) {
    w.show();
    shownPage = w.findChild<QStackedWidget*>(QStringLiteral("Notebook1"))->currentIndex();
    w.close();
    return 0;
  };
  auto* similar = menu.queryMenu()->findChild<QAction*>(QStringLiteral("CX4"));
  ASSERT_TRUE(similar);
  EXPECT_FALSE(similar->isVisible());
  menu.PopupMenu_cxPopup();
  EXPECT_TRUE(similar->isVisible());
  const struct {
    const char* item;
    const char* caption;
    int tag;
  } items[] = {{"CX1", "食物查询", 0},         {"CX2", "营养素查询", 1},
               {"CX3", "营养素参考摄入量", 2}, {"CX4", "相似食物查询", 3},
               {"N31", "中国居民膳食指南", 4}, {"N32", "膳食平衡宝塔", 5},
               {"N40", "宝塔说明", 6},         {"N33", "特定人群膳食指南", 7}};
  for (const auto& i : items) {
    auto* a = window->findChild<QAction*>(QString::fromLatin1(i.item));
    ASSERT_TRUE(a) << i.item;
    EXPECT_EQ(a->text(), QString::fromUtf8(i.caption));
    a->trigger();
    EXPECT_EQ(menu.tag(), i.tag);
    EXPECT_EQ(shownPage, i.tag) << i.item;
  }
  // N40 stays hidden, though triggering it above still opened page 6.
  EXPECT_FALSE(window->findChild<QAction*>(QStringLiteral("N40"))->isVisible());
  EXPECT_FALSE(window->findChild<QAction*>(QStringLiteral("CX6"))->isVisible());
  EXPECT_EQ(ctx.weekFilePath, QStringLiteral("/tmp/a week.zlk"));
}

}  // namespace
