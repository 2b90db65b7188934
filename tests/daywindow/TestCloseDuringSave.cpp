// The day record window closed while a long save runs: the save goes on with
// its progress shown in the window, which stays visible and says that the
// program ends when the save is done; a later start is told so meanwhile;
// then the window closes and the file holds the whole day.
#include "core/datamodule/DataModule.h"
#include "core/dayfiles/DayFiles.h"
#include "core/basedata/Folders.h"
#include "core/settings/Settings.h"
#include "daywindow/DayWindow.h"
#include "daywindow/WorkPanel.h"
#include "tests/core/DayFileForge.h"
#include "tests/support/BuiltInAppFolder.h"
#include "tests/support/DayWindowFixture.h"
#include "tests/support/TestContext.h"

#include <QAction>
#include <QLabel>
#include <QTemporaryDir>
#include <QTimer>

namespace {

constexpr int kFoodRows = 3000;

class CloseDuringSaveTest : public testsupport::DayWindowFixture<ui::ScriptedDialogsScope> {
 protected:
  testsupport::TempRegistry registry;

  void SetUp() override {
    DayWindowFixture::SetUp();
    ASSERT_NO_FATAL_FAILURE(remake());
  }
  // A window over a changed day of many food rows.
  void remake() {
    dropWindow();
    zelk::LifecycleHooks hooks;
    hooks.startProgram = [](const QString&) { return true; };
    ASSERT_NO_FATAL_FAILURE(makeWindow(std::move(hooks)));
    window->resize(1000, 730);
    showWindow();
    const QString working = app.file(QStringLiteral("Working"));
    window->workspace().CloseDayTables();
    dayforge::OpenFixture::makeTable(
        layouts::dayDishFields(), working, QStringLiteral("Zelk0_M.dat"),
        {dayforge::OpenFixture::dish(QStringLiteral("米饭"), QStringLiteral("早餐"))});
    std::vector<QVariantMap> foods;
    for (int i = 0; i < kFoodRows; ++i)
      foods.push_back(dayforge::OpenFixture::food(QStringLiteral("小麦"), 80,
                                                  QStringLiteral("早餐"), QStringLiteral("米饭")));
    dayforge::OpenFixture::makeTable(layouts::dayFoodFields(), working,
                                     QStringLiteral("Zelk0_s.dat"), foods);
    ASSERT_TRUE(dm->prompter().show(
        window->workspace().OpenDayTables(zelk::folders::kWorking, QStringLiteral("Zelk0"))));
    zelk::WriteSaveAlter(ctx, QStringLiteral("1"), 0);
  }
  void TearDown() override {
    dropWindow();
    DayWindowFixture::TearDown();
  }

  // The food rows of a day file, read as opening it reads them.
  int savedFoodRows(const QString& file) {
    QTemporaryDir folder;
    const zelk::Result<bool> restored = zelk::RestoreCheckedDayFile(ctx, file, folder.path());
    if (!restored) return -1;
    zelk::DayRows rows;
    if (!zelk::ReadRestoredDay(folder.path(), QStringLiteral("Zelk"), rows, false)) return -1;
    return int(rows.foods.size());
  }
};

// What the window showed at the first events the save let through.
struct Seen {
  bool visible = false;
  bool panel = false;
  QString caption;
  bool savingBeforeEnd = false;
};

// Closes the window during the save of the day (closeDuringMenuSave), or
// saves the day from the close's question; looks at it while the save runs.
Seen closeWhileSaving(DayWindow& window, ui::ScriptedDialogs& dialogs, const QString& file,
                      bool closeDuringMenuSave) {
  Seen seen;
  auto* panel = window.findChild<WorkPanel*>(QStringLiteral("Panel_Work"));
  if (!panel) return seen;
  QTimer::singleShot(0, &window, [&] {
    if (closeDuringMenuSave) window.close();
    seen.visible = window.isVisible();
    seen.panel = panel->isVisible();
    seen.caption = panel->findChild<QLabel*>(QStringLiteral("Label_Work"))->text();
    seen.savingBeforeEnd = window.savingBeforeEnd();
  });
  if (closeDuringMenuSave) {
    dialogs.answer(file);
    auto* save = window.findChild<QAction*>(QStringLiteral("N_Save1"));
    if (!save) return seen;
    save->setEnabled(true);
    save->trigger();
  } else {
    dialogs.answer(0);  // 保存
    dialogs.answer(file);
    window.close();
  }
  return seen;
}

TEST_F(CloseDuringSaveTest, CloseDuringASaveWaitsWithTheSaveShownThenCloses) {
  for (const bool menuSave : {true, false}) {
    SCOPED_TRACE(menuSave ? "a close during 保存" : "保存 of the close question");
    if (!menuSave) {
      ASSERT_NO_FATAL_FAILURE(remake());
    }
    const QString file = app.file(menuSave ? QStringLiteral("UserFile/menu.Zlk")
                                           : QStringLiteral("UserFile/close.Zlk"));
    const Seen seen = closeWhileSaving(*window, *dialogs, file, menuSave);
    EXPECT_TRUE(seen.visible);
    EXPECT_TRUE(seen.panel);
    EXPECT_EQ(seen.caption, WorkPanel::endingCaption());
    EXPECT_TRUE(seen.savingBeforeEnd);
    // The save done, the window went, and the file holds the whole day.
    EXPECT_FALSE(window->isVisible());
    EXPECT_FALSE(window->findChild<WorkPanel*>(QStringLiteral("Panel_Work"))->isVisible());
    EXPECT_FALSE(window->savingBeforeEnd());
    // Nothing said but the close's own question.
    const QStringList asked =
        menuSave ? QStringList{} : QStringList{QStringLiteral("\n  周日数据已更改，要保存吗？")};
    EXPECT_EQ(dialogs->messages(), asked);
    EXPECT_EQ(savedFoodRows(file), kFoodRows);
  }
}

}  // namespace
