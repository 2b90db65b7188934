// The day window's 食品库 menu opens the dish library window modally over it;
// closing the unchanged library leaves the day window's week file alone.
#include "platform/dialogs/ScriptedDialogs.h"
#include "tests/support/DayWindowFixture.h"

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QTimer>

namespace {

class DishLibraryMenuTest : public testsupport::DayWindowFixture<ui::ScriptedDialogsScope> {};

TEST_F(DishLibraryMenuTest, FoodLibraryMenuOpensTheDishLibraryWindow) {
  ASSERT_NO_FATAL_FAILURE(makeWindow({}, {}));
  showWindow();
  QAction* item = window->findChild<QAction*>(QStringLiteral("N_CYBase"));
  ASSERT_NE(item, nullptr);
  EXPECT_TRUE(item->isEnabled());
  EXPECT_EQ(item->text(), QStringLiteral("成品菜肴库"));
  ctx.weekFilePath = QStringLiteral("/tmp/week.Zlk");
  QString seen;
  QTimer::singleShot(0, [&] {
    if (auto* w = qobject_cast<QDialog*>(QApplication::activeModalWidget())) {
      seen = w->objectName() + QLatin1Char('|') + w->windowTitle();
      w->close();
    }
  });
  item->trigger();
  EXPECT_EQ(seen, QStringLiteral("Form_CYBase|成品菜肴库管理窗口"));
  EXPECT_EQ(ctx.weekFilePath, QStringLiteral("/tmp/week.Zlk"));
  EXPECT_TRUE(dialogs->calls().empty()) << dialogs->messages().join('|').toStdString();
}

}  // namespace
