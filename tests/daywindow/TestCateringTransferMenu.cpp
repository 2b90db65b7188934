// The day window carries the transfer item in its file menu, hidden, above
// 退出; triggered, it opens the transfer window modally.
#include "platform/dialogs/ScriptedDialogs.h"
#include "tests/support/DayWindowFixture.h"

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QMenu>
#include <QTimer>

namespace {

// Finds the action by its object name, checks its place and visibility in the file menu, then
// triggers it and records which dialog came up.
class CateringTransferMenuTest : public testsupport::DayWindowFixture<ui::ScriptedDialogsScope> {};

TEST_F(CateringTransferMenuTest, HiddenItemAboveQuitOpensTheTransferWindow) {
  ASSERT_NO_FATAL_FAILURE(makeWindow({}, {}));
  showWindow();
  QAction* item = window->findChild<QAction*>(QStringLiteral("N_PelvDb"));
  ASSERT_NE(item, nullptr);
  EXPECT_EQ(item->text(), QStringLiteral("数据导入[Pelvora]数据库"));
  EXPECT_FALSE(item->isVisible());
  QMenu* menu = window->fileMenu();
  const QList<QAction*> actions = menu->actions();
  const qsizetype at = actions.indexOf(item);
  ASSERT_GE(at, 0);
  ASSERT_LT(at + 1, actions.size());
  EXPECT_EQ(actions[at + 1]->objectName(), QStringLiteral("N28"));
  // Opening the menu emits this signal, and whatever it refreshes must leave the item hidden.
  emit menu->aboutToShow();
  EXPECT_FALSE(item->isVisible());

  QString seen;
  // Queued before trigger(), which does not return while the modal window is open: the callback
  // runs in that window's event loop, notes its name and title, and closes it.
  QTimer::singleShot(0, [&] {
    if (auto* w = qobject_cast<QDialog*>(QApplication::activeModalWidget())) {
      seen = w->objectName() + QLatin1Char('|') + w->windowTitle();
      w->close();
    }
  });
  item->trigger();
  EXPECT_EQ(seen, QStringLiteral("Form_ExcelMove|选择数据导出窗口"));
  EXPECT_TRUE(dialogs->calls().empty()) << dialogs->messages().join('|').toStdString();
}

}  // namespace
