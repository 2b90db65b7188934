// The day record window while a long day file is restored: the rows bar of
// the status line shows how far it got and goes away when it ends.
#include "tests/support/TestContext.h"
#include "core/datamodule/DataModule.h"
#include "daywindow/DayWindow.h"
#include "tests/support/DayWindowFixture.h"
#include "tests/core/DayFileForge.h"
#include "tests/support/BuiltInAppFolder.h"

#include <QApplication>
#include <QProgressBar>
#include <QStatusBar>
#include <QTemporaryDir>

#include <memory>

namespace {

// Forges a long day archive by saving a real one-row day, multiplying the rows of its food table
// and writing the archive out again, then opens it in a shown window. The restore callback is
// wrapped so that the bar is sampled from inside OpenDataFile, since the bar is expected to be
// hidden again once that call returns. The fixture drops the window before the base class tears
// down.
class OpenProgressTest : public testsupport::DayWindowFixture<ui::ScriptedDialogsScope> {
 protected:
  testsupport::TempRegistry registry;

  void SetUp() override {
    DayWindowFixture::SetUp();
    zelk::LifecycleHooks hooks;
    hooks.startProgram = [](const QString&) { return true; };
    ASSERT_NO_FATAL_FAILURE(makeWindow(std::move(hooks)));
    window->resize(1000, 730);
    showWindow();
  }
  void TearDown() override {
    dropWindow();
    DayWindowFixture::TearDown();
  }
};

TEST_F(OpenProgressTest, RowsBarFollowsALongRestore) {
  // A day of 6000 food rows, made from a saved day of one.
  const QString working = app.file(QStringLiteral("Working"));
  // The two tables below are made anew in the working folder, so the workspace lets go of its day
  // tables first.
  window->workspace().CloseDayTables();
  dayforge::OpenFixture::makeTable(layouts::dayDishFields(), working, QStringLiteral("Zelk0_M.dat"),
                                   {dayforge::OpenFixture::dish(QStringLiteral("米饭"), QStringLiteral("早餐"))});
  dayforge::OpenFixture::makeTable(
      layouts::dayFoodFields(), working, QStringLiteral("Zelk0_s.dat"),
      {dayforge::OpenFixture::food(QStringLiteral("小麦"), 80, QStringLiteral("早餐"), QStringLiteral("米饭"))});
  const QString saved = app.file(QStringLiteral("UserFile/one.Zlk"));
  dialogs->answer(saved);
  const zelk::SaveResult written = window->dayFiles().SaveDay(0, true);
  ASSERT_EQ(written, zelk::SaveResult::Saved) << written.outcome().texts().join('|').toStdString();
  std::optional<dayforge::ForgedArchive> a = dayforge::parse(readAll(saved));
  ASSERT_TRUE(a);
  dayforge::Member* foods = dayforge::find(*a, "zelk_s.dat");
  ASSERT_NE(foods, nullptr);
  // The query counts i from 1 to 6000 and copies the row with rowid 1 once for each i, so a
  // one-row table ends with 6001 rows.
  foods->bytes = dayforge::changedTable(
      foods->bytes, app.mkdir(QStringLiteral("scratch")),
      "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 6000) "
      "INSERT INTO zelk_data SELECT d.* FROM zelk_data d, n WHERE d.rowid = 1");
  const QString longFile = app.file(QStringLiteral("UserFile/long.Zlk"));
  ASSERT_TRUE(app.write(QStringLiteral("UserFile/long.Zlk"), dayforge::write(dayforge::relisted(*a))));

  auto* bar = window->findChild<QProgressBar*>(QStringLiteral("GradProgress1"));
  ASSERT_NE(bar, nullptr);
  // This has to be a copy: the member is overwritten below, and through a reference the lambda
  // would call itself.
  const auto shown = window->dayFiles().restoreProgress;
  ASSERT_TRUE(shown);
  bool visible = false;
  int value = -1;
  QPixmap shot;
  // The window's own callback runs first, so the bar is read after it has handled the percentage.
  // The null pixmap means that no sample was taken yet: with reports of 48, 52 and 56, the one at
  // 52 is kept.
  window->dayFiles().restoreProgress = [&](int percent) {
    shown(percent);
    if (percent >= 50 && shot.isNull()) {
      visible = bar->isVisible();
      value = bar->value();
      shot = window->grab();
    }
  };
  dialogs->clear();
  const zelk::Outcome opened = window->dayFiles().OpenDataFile(longFile, zelk::kOpenReplace, true);
  EXPECT_EQ(dialogs->messages() + opened.texts(), QStringList{});
  EXPECT_TRUE(visible);
  EXPECT_GE(value, 50);
  EXPECT_FALSE(bar->isVisible());
  const QString dir = qEnvironmentVariable("ZELK_SCREENSHOT_DIR");
  if (!dir.isEmpty()) {
    EXPECT_TRUE(shot.save(dir + QStringLiteral("/open-progress.png")));
  }
}

}  // namespace
