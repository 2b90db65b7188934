// The file menu of the day record window on a laid-out application folder:
// a day saved through "保存" with the file dialog's answer, emptied by New and
// brought back from the recent-file submenu; the save captions by mode.
#include "core/ZelkState.h"
#include "core/basedata/AppFolder.h"
#include "core/datamodule/TDataModule1.h"
#include "daywindow/Unit_ZELK.h"
#include "platform/dialogs/ScriptedDialogs.h"
#include "platform/table/Table.h"
#include "tests/support/TempAppDir.h"

#include <QAction>
#include <QFile>
#include <QFileInfo>
#include <QMenu>
#include <QTemporaryDir>
#include "tests/daywindow/DayRowsSupport.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

class FileMenuTest : public ::testing::Test {
 protected:
  TempAppDir app;
  QTemporaryDir regDir;
  QByteArray oldRegistry;
  ui::ScriptedDialogsScope dialogs;
  std::unique_ptr<TDataModule1> dm;
  std::unique_ptr<TZelk30> window;

  void SetUp() override {
    oldRegistry = qgetenv("ZELK_REGISTRY");
    qputenv("ZELK_REGISTRY", (regDir.path() + QStringLiteral("/registry.ini")).toLocal8Bit());
    zelk::state() = zelk::ZelkState{};
    QString error;
    ASSERT_TRUE(zelk::LayOutAppFolder(buildDir() + QStringLiteral("/builtin"),
                                      buildDir() + QStringLiteral("/builtin/archives/"), app.path(), &error))
        << error.toStdString();
    dm = std::make_unique<TDataModule1>();
    window = std::make_unique<TZelk30>(*dm, QStringList{});
    ASSERT_TRUE(window->created());
    window->show();
    window->FormActivate();
  }
  void TearDown() override {
    window.reset();
    dm.reset();
    zelk::state() = zelk::ZelkState{};
    if (oldRegistry.isEmpty())
      qunsetenv("ZELK_REGISTRY");
    else
      qputenv("ZELK_REGISTRY", oldRegistry);
  }

  QAction* item(const char* name) {
    QAction* a = window->fileMenu()->findChild<QAction*>(QString::fromLatin1(name));
    EXPECT_NE(a, nullptr) << name;
    return a;
  }
  void popup() { emit window->fileMenu()->aboutToShow(); }
  QStringList foodNames() {
    QStringList out;
    db::Table& foods = dm->DBTable_CY0;
    for (foods.first(); !foods.eof(); foods.next()) out << foods.field(QStringLiteral("Name")).asString();
    return out;
  }
};

TEST_F(FileMenuTest, SavedDayComesBackFromTheRecentFilesAfterNew) {
  daytest::enterBreakfastNoodles(*dm, 100);
  ASSERT_EQ(foodNames(), QStringList{QStringLiteral("小麦")});
  // The start leaves the save items disabled; the entry commands enable them.
  EXPECT_FALSE(item("N_Save1")->isEnabled());
  window->enableSaveMenus(true);

  const QString file = app.path() + QStringLiteral("UserFile/早餐日.Zlk");
  popup();
  EXPECT_EQ(item("N_Save1")->text(), QStringLiteral("保存(当日)"));
  EXPECT_EQ(item("N_LSave1")->text(), QStringLiteral("保存一周数据"));
  dialogs->answer(file);
  item("N_Save1")->trigger();
  ASSERT_TRUE(QFile::exists(file)) << dialogs->messages().join(QLatin1Char('|')).toStdString();
  ASSERT_EQ(dialogs->calls().size(), 1u) << dialogs->messages().join(QLatin1Char('|')).toStdString();
  EXPECT_EQ(dialogs->calls()[0].title, QStringLiteral("保存当日数据"));

  // Saved: New asks nothing and leaves an empty day.
  dialogs->clear();
  item("N_New")->trigger();
  EXPECT_TRUE(dialogs->calls().empty()) << dialogs->messages().join(QLatin1Char('|')).toStdString();
  EXPECT_TRUE(foodNames().isEmpty());

  popup();
  const QList<QAction*> recent = window->fileMenu()->findChild<QMenu*>(QStringLiteral("N_ReOpen"))->actions();
  ASSERT_EQ(recent.size(), 1);
  EXPECT_EQ(recent[0]->text(), QStringLiteral("0& ") + QFileInfo(file).absoluteFilePath());
  recent[0]->trigger();
  EXPECT_TRUE(dialogs->calls().empty()) << dialogs->messages().join(QLatin1Char('|')).toStdString();
  EXPECT_EQ(foodNames(), QStringList{QStringLiteral("小麦")});
}

TEST_F(FileMenuTest, SaveCaptionsFollowTheSaveMode) {
  zelk::state().saveMode = 1;
  window->pressWholeDayButton();
  popup();
  EXPECT_EQ(item("N_Save1")->text(), QStringLiteral("保存(一周)"));
  EXPECT_EQ(item("N0_LSave")->text(), QStringLiteral("一周数据另存为..."));
  EXPECT_EQ(item("N_LSave1")->text(), QStringLiteral("保存当日数据"));
  EXPECT_EQ(item("N_LSave2")->text(), QStringLiteral("保存三餐记录"));
  EXPECT_FALSE(item("N_LSave2")->isEnabled());
  window->pressMealButton(QStringLiteral("午餐"));
  popup();
  EXPECT_EQ(item("N_LSave2")->text(), QStringLiteral("保存午餐数据"));
  EXPECT_TRUE(item("N_LSave2")->isEnabled());
  // A cancelled open dialog changes nothing and raises nothing.
  item("N_Open2")->trigger();
  ASSERT_EQ(dialogs->calls().size(), 1u);
  EXPECT_EQ(dialogs->calls()[0].title, QStringLiteral("打开数据文件"));
}

}  // namespace
