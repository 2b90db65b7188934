// Kills during a save's rewrite of the workspace: a child process (a fork
// of the test) aborts at each point of the rewrite, and the day it leaves
// behind is whole, either as it was or as the save wrote it, once the next
// start has recovered the folder.
#include "core/workspace/WorkspaceRewrite.h"
#include "core/datamodule/DataModule.h"
#include "core/dayfiles/DayFiles.h"
#include "core/dayfiles/DayRows.h"
#include "core/tables/TableLayouts.h"
#include "core/workspace/MainWindowView.h"
#include "core/workspace/Workspace.h"
#include "platform/dialogs/ScriptedDialogs.h"
#include "platform/table/Table.h"
#include "tests/core/DayFilesRig.h"
#include "tests/support/TableRows.h"
#include "tests/support/TempAppDir.h"
#include "tests/support/TestContext.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>

using namespace zelk;

namespace {

// Each test lays out a small day of two linked tables in a temporary folder, interferes with its
// rewrite or its recovery, and reads the tables back. The order of the rows tells the old day from
// the saved one, because the save moves breakfast ahead of supper. The kill happens in a forked
// child, while the parent recovers the folder and does the checking.
const QString kMeal = QStringLiteral("餐别");
const QString kLink = QStringLiteral("关联");
const QString kDish = QStringLiteral("饭菜名称");

void makeTable(const db::FieldDefs& defs, const QString& folder, const QString& file,
               const QList<QVariantMap>& rows) {
  testsupport::MakeTable(defs, folder, file, rows);
}

QVariantMap dish(const QString& name, const QString& meal) {
  return {{kDish, name}, {kMeal, meal}, {QStringLiteral("用量"), 1.0}, {kLink, meal + name}};
}
// The link joins the meal and the dish name, not the food's name, so that it equals the link of
// the dish row: 晚餐 and 鱼汤 give 晚餐鱼汤 in both tables.
QVariantMap food(const QString& name, const QString& meal, const QString& dishName) {
  return {{QStringLiteral("Name"), name}, {kMeal, meal}, {QStringLiteral("用量"), 50.0}, {kLink, meal + dishName}};
}

class WorkspaceRewriteTest : public ::testing::Test, protected DayFilesRig {
 protected:
  QString working;

  void SetUp() override {
    // In this style the child goes straight on from the fork with this fixture's folder and
    // objects; the threadsafe style would start the program again and run SetUp anew there.
    GTEST_FLAG_SET(death_test_style, "fast");
    ctx.appDir = app.path();
    working = app.mkdir(QStringLiteral("Working"));
    app.mkdir(QStringLiteral("Temp_"));
    app.mkdir(QStringLiteral("UserFile"));
    // Supper before breakfast: the save puts breakfast first.
    makeTable(layouts::dayDishFields(), working, QStringLiteral("Zelk0_M.dat"),
              {dish(QStringLiteral("鱼汤"), QStringLiteral("晚餐")), dish(QStringLiteral("米饭"), QStringLiteral("早餐"))});
    makeTable(layouts::dayFoodFields(), working, QStringLiteral("Zelk0_s.dat"),
              {food(QStringLiteral("鲫鱼"), QStringLiteral("晚餐"), QStringLiteral("鱼汤")),
               food(QStringLiteral("豆腐"), QStringLiteral("晚餐"), QStringLiteral("鱼汤")),
               food(QStringLiteral("大米"), QStringLiteral("早餐"), QStringLiteral("米饭"))});
  }
  void TearDown() override {}

  QStringList names(bool dishes) {
    const DayRows rows = ReadDayFiles(working, QStringLiteral("Zelk0_M.dat"), QStringLiteral("Zelk0_s.dat"));
    QStringList out;
    for (const QVariantMap& r : dishes ? rows.dishes : rows.foods)
      out << r.value(dishes ? kDish : QStringLiteral("Name")).toString();
    return out;
  }
  // The second pattern is needed because rewrite.journal has no dot before "rewrite", so the first
  // one does not match it.
  QStringList leftovers() {
    return QDir(working).entryList({QStringLiteral("*.rewrite*"), QStringLiteral("rewrite.journal*")}, QDir::Files);
  }
};

const QStringList kOldDishes{QStringLiteral("鱼汤"), QStringLiteral("米饭")};
const QStringList kOldFoods{QStringLiteral("鲫鱼"), QStringLiteral("豆腐"), QStringLiteral("大米")};
const QStringList kNewDishes{QStringLiteral("米饭"), QStringLiteral("鱼汤")};
const QStringList kNewFoods{QStringLiteral("大米"), QStringLiteral("鲫鱼"), QStringLiteral("豆腐")};

struct KillCase {
  const char* point;
  bool newDay;  // the save's day is there after the kill
};

TEST_F(WorkspaceRewriteTest, AKillDuringTheSaveLeavesTheOldOrTheNewDayWhole) {
  // The journal is the turning point: after a kill before it the old day has to stand, after a
  // kill from there on recovery has to end with the save's day.
  for (const KillCase& c : {KillCase{"rewrite-staged", false}, KillCase{"rewrite-journal", true},
                            KillCase{"rewrite-renamed", true}}) {
    SCOPED_TRACE(c.point);
    // The day is laid out afresh for each point; otherwise the rows would already be in the new
    // order after rewrite-journal, and rewrite-renamed would prove nothing.
    SetUp();
    const QString target = app.file(QStringLiteral("UserFile/day.Zlk"));
    // The variable is set in the child alone, so the recovery in the parent runs without it. A
    // save that never reaches the point ends in _Exit(0), which is not SIGABRT and fails the test.
    EXPECT_EXIT(
        {
          qputenv("ZELK_ABORT_AT", c.point);
          dialogs->answer(target);
          (void)files.SaveDay(0, true);
          std::_Exit(0);
        },
        ::testing::KilledBySignal(SIGABRT), "");
    // The next start recovers the folder before it opens a day.
    RecoverWorkspace(working);
    EXPECT_EQ(names(true), c.newDay ? kNewDishes : kOldDishes);
    EXPECT_EQ(names(false), c.newDay ? kNewFoods : kOldFoods);
    EXPECT_TRUE(leftovers().isEmpty()) << leftovers().join(' ').toStdString();
  }
}

TEST_F(WorkspaceRewriteTest, AJournalNamesOnlyFilesOfItsOwnFolder) {
  const QString outside = app.file(QStringLiteral("outside.dat"));
  ASSERT_TRUE(app.write(QStringLiteral("Working/Zelk0_M.dat.rewrite"), "x"));
  // Each line is a staged file, a tab and its target. The first line leaves the folder by its
  // target, the second by its source.
  ASSERT_TRUE(app.write(QStringLiteral("Working/rewrite.journal"),
                        "Zelk0_M.dat.rewrite\t../outside.dat\n../Zelk0_s.dat\tZelk0_s.dat\n"));
  EXPECT_TRUE(RecoverWorkspace(working));
  EXPECT_FALSE(QFile::exists(outside));
  EXPECT_EQ(names(true), kOldDishes);
  EXPECT_EQ(names(false), kOldFoods);
  EXPECT_TRUE(leftovers().isEmpty());
}

TEST_F(WorkspaceRewriteTest, ARewriteNeverReplacesAnOpenTable) {
  db::Table open;
  open.bind(working, QStringLiteral("Zelk0_M.dat"));
  open.open();
  // The rows given are empty, so a rewrite that went through would show up below as a day without
  // dishes.
  EXPECT_THROW(WriteDayFiles(working, QStringLiteral("Zelk0_M.dat"), QStringLiteral("Zelk0_s.dat"), DayRows{}, false),
               db::Error);
  open.close();
  EXPECT_EQ(names(true), kOldDishes);
  EXPECT_TRUE(leftovers().isEmpty());
}

}  // namespace
