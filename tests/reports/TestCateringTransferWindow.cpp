// The transfer window: its controls and modes, the browser over the target's
// menu index, and a run from its button.
#include "reports/CateringTransferWindow.h"

#include "core/context/AppContext.h"
#include "core/datamodule/DataModule.h"
#include "core/transfer/CateringTables.h"
#include "platform/dialogs/ScriptedDialogs.h"
#include "platform/table/Table.h"
#include "prompting/DialogPrompter.h"
#include "tests/support/TableRows.h"
#include "tests/support/TempAppDir.h"

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QTableView>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

#include <map>

using namespace zelk::transfer;

namespace {

using Row = std::map<QString, QVariant>;

// The members are built in declaration order because each needs the ones above it: ctx takes its
// path from app, prompter wraps dialogs, and dm takes ctx and prompter. They are destroyed in
// reverse, so the data module is gone before the temporary directory. Googletest makes a new
// fixture for each test, so a file removed or emptied by one test is back for the next.
class CateringTransferWindowTest : public ::testing::Test {
 protected:
  TempAppDir app;
  ui::ScriptedDialogsScope dialogs;
  zelk::AppContext ctx{app.path()};
  zelk::DialogPrompter prompter{*dialogs};
  DataModule dm{ctx, prompter};
  QString folder;  // the default source and target folder

  void SetUp() override {
    ctx.appDir = app.path();
    folder = app.mkdir(QStringLiteral("UserFile\\FineDown"));
    // Each entry names a pair of files, recipes and their items. Both are created empty, so a run
    // finds the tables but no rows to carry over.
    for (const MealTargets& m : MealTargetFiles()) {
      testsupport::MakeTable(RecipeFields(), folder, m.recipeFile, std::vector<Row>{});
      testsupport::MakeTable(RecipeItemFields(), folder, m.itemFile, std::vector<Row>{});
    }
    // The index is the only table with rows. Its two records are what the browser counts as 1/2
    // and 2/2, and what the batch run must bring down to 0.
    testsupport::MakeTable(MenuIndexFields(), folder, kMenuIndexFile,
                           std::vector<Row>{{{"BH", "周一"}, {"主食1", "通常"}, {"能量", 1800}},
                                            {{"BH", "周二"}, {"主食1", "面条"}, {"能量", 1900}}});
    // Empty, but it has to exist: deleting this one file is enough to make a run refuse the target
    // as incomplete.
    testsupport::MakeTable(FoodNameFields(), folder, kFoodNameFile, std::vector<Row>{});
  }

  template <class W>
  W* child(QWidget& w, const char* name) {
    // A missing control fails the test but does not stop it, and the null pointer is still
    // returned. A test that wants to stop there needs an ASSERT of its own.
    W* found = w.findChild<W*>(QString::fromLatin1(name));
    EXPECT_NE(found, nullptr) << name;
    return found;
  }
  // Saves a picture of the window when ZELK_SCREENSHOTS names a folder.
  static void picture(QWidget& w, const QString& name) {
    // An unset variable reads as an empty string, so an ordinary run writes no pictures.
    const QString dir = qEnvironmentVariable("ZELK_SCREENSHOTS");
    if (!dir.isEmpty()) w.grab().save(QDir(dir).filePath(name));
  }
};

TEST_F(CateringTransferWindowTest, ShowsBothModesAndTheirFolders) {
  CateringTransferWindow w(ctx, dm.prompter(), dm.catering, dm.day.dishes, dm.day.foods);
  w.show();
  EXPECT_EQ(w.objectName(), QStringLiteral("Form_ExcelMove"));
  EXPECT_EQ(w.windowTitle(), QStringLiteral("选择数据导出窗口"));
  EXPECT_EQ(w.height(), CateringTransferWindow::kSmallHeight);
  auto* batch = child<QRadioButton>(w, "RadioButton1");
  auto* current = child<QRadioButton>(w, "RadioButton2");
  ASSERT_TRUE(batch && current);
  EXPECT_EQ(batch->text(), QStringLiteral("批量导入"));
  EXPECT_EQ(current->text(), QStringLiteral("导入当前数据"));
  EXPECT_TRUE(batch->isChecked());
  auto* source = child<QLineEdit>(w, "DirectoryEdit1");
  auto* target = child<QLineEdit>(w, "DirectoryEdit2");
  ASSERT_TRUE(source && target);
  // Both paths go through cleanPath, and the shown one through fromNativeSeparators first, so a
  // difference in slashes alone does not fail the comparison.
  EXPECT_EQ(QDir::cleanPath(QDir::fromNativeSeparators(source->text())), QDir::cleanPath(folder));
  EXPECT_EQ(target->text(), source->text());
  EXPECT_EQ(child<QLabel>(w, "Label1")->text(), QStringLiteral("源数据库路径"));
  EXPECT_EQ(child<QLabel>(w, "Label2")->text(), QStringLiteral("目标数据库路径"));
  EXPECT_EQ(child<QToolButton>(w, "DirectoryEdit1Button")->toolTip(),
            QStringLiteral("点击选择文件夹"));
  EXPECT_EQ(child<QPushButton>(w, "fcShapeBtn1")->text(), QStringLiteral("导入"));
  EXPECT_EQ(child<QPushButton>(w, "fcShapeBtn4")->text(), QStringLiteral("浏览目标库"));
  EXPECT_EQ(child<QPushButton>(w, "fcShapeBtn2")->text(), QStringLiteral("放弃"));
  EXPECT_FALSE(child<QProgressBar>(w, "ProgressBar1")->isVisible());
  EXPECT_FALSE(child<QProgressBar>(w, "ProgressBar2")->isVisible());
  EXPECT_TRUE(source->isEnabled());
  picture(w, QStringLiteral("transfer-small.png"));
  // A simulated click instead of setChecked, so the mode changes by the same route as for a user.
  QTest::mouseClick(current, Qt::LeftButton);
  EXPECT_TRUE(current->isChecked());
  // Transferring the current data uses no folders, so both path edits and their labels go grey.
  // Looking them up as QWidget lets one loop serve edits and labels alike.
  for (const char* name : {"DirectoryEdit1", "DirectoryEdit2", "Label1", "Label2"})
    EXPECT_FALSE(child<QWidget>(w, name)->isEnabled()) << name;
  QTest::mouseClick(batch, Qt::LeftButton);
  EXPECT_TRUE(target->isEnabled());
}

TEST_F(CateringTransferWindowTest, BrowserShowsTheMenuIndexAndItsRecordNumber) {
  CateringTransferWindow w(ctx, dm.prompter(), dm.catering, dm.day.dishes, dm.day.foods);
  w.show();
  auto* browse = child<QPushButton>(w, "fcShapeBtn4");
  QTest::mouseClick(browse, Qt::LeftButton);
  EXPECT_TRUE(w.browsing());
  EXPECT_EQ(w.height(), CateringTransferWindow::kLargeHeight);
  // One button opens and closes the browser, and its caption tells which comes next. After closing
  // it reads 浏览, not the 浏览目标库 it started with.
  EXPECT_EQ(browse->text(), QStringLiteral("还原"));
  auto* grid = child<QTableView>(w, "DBGrid1");
  ASSERT_TRUE(grid && grid->model());
  EXPECT_TRUE(grid->isVisible());
  EXPECT_EQ(grid->model()->rowCount(), 2);
  auto* records = child<QLabel>(w, "Label3");
  EXPECT_EQ(records->text(), QStringLiteral("记录数：1/2"));
  QTest::mouseClick(child<QToolButton>(w, "nbLast"), Qt::LeftButton);
  EXPECT_EQ(records->text(), QStringLiteral("记录数：2/2"));
  picture(w, QStringLiteral("transfer-large.png"));
  QTest::mouseClick(child<QToolButton>(w, "nbFirst"), Qt::LeftButton);
  EXPECT_EQ(records->text(), QStringLiteral("记录数：1/2"));
  // Rows count from 0 in the grid and from 1 in the label, so row 1 is shown as 2/2. Selecting in
  // the grid must move the record just as the navigator buttons do.
  grid->selectRow(1);
  EXPECT_EQ(records->text(), QStringLiteral("记录数：2/2"));

  QTest::mouseClick(browse, Qt::LeftButton);
  EXPECT_FALSE(w.browsing());
  EXPECT_EQ(w.height(), CateringTransferWindow::kSmallHeight);
  EXPECT_EQ(browse->text(), QStringLiteral("浏览"));
  EXPECT_FALSE(grid->isVisible());
  // The browser's table is closed again: nothing holds the file.
  EXPECT_FALSE(db::Table::fileInUse(QDir(folder).filePath(kMenuIndexFile)));
  // Browsing must not raise a message. If it did, the joined texts show which one.
  EXPECT_TRUE(dialogs->calls().empty()) << dialogs->messages().join('|').toStdString();
}

TEST_F(CateringTransferWindowTest, ARunThatCannotStartKeepsTheWindowOpen) {
  CateringTransferWindow w(ctx, dm.prompter(), dm.catering, dm.day.dishes, dm.day.foods);
  w.show();
  // Removed only after the window is up, so the gap has to be noticed when the run starts, not
  // when the window opens.
  QFile::remove(QDir(folder).filePath(kFoodNameFile));
  QTest::mouseClick(child<QPushButton>(w, "fcShapeBtn1"), Qt::LeftButton);
  EXPECT_EQ(dialogs->messages(), QStringList{"目标库不完整"});
  EXPECT_TRUE(w.isVisible());
}

TEST_F(CateringTransferWindowTest, ABatchRunSaysItIsDoneAndClosesTheWindow) {
  CateringTransferWindow w(ctx, dm.prompter(), dm.catering, dm.day.dishes, dm.day.foods);
  w.show();
  // Queued before the click, because the question is asked while mouseClick is still running.
  dialogs->answer(ui::MsgResult::Yes);  // clear the earlier transfers
  QTest::mouseClick(child<QPushButton>(w, "fcShapeBtn1"), Qt::LeftButton);
  // An ASSERT, since calls()[0] and calls()[1] are read next and must exist.
  ASSERT_EQ(dialogs->calls().size(), 2u) << dialogs->messages().join('|').toStdString();
  EXPECT_EQ(dialogs->calls()[0].text, QStringLiteral(" 要将上次的导入数据全部清除吗？"));
  EXPECT_EQ(dialogs->calls()[1].text, QStringLiteral("导出完毕"));
  EXPECT_EQ(dialogs->calls()[1].messageButtons, ui::MsgButtons::Yes);
  EXPECT_FALSE(w.isVisible());
  EXPECT_EQ(w.result(), QDialog::Accepted);
  // A separate table bound to the file itself, so the count comes from what is on disk after the
  // run. The two records of SetUp are cleared and the empty source adds none.
  db::Table index;
  index.bind(folder, kMenuIndexFile);
  index.open();
  EXPECT_EQ(index.recordCount(), 0);
  EXPECT_FALSE(child<QProgressBar>(w, "ProgressBar1")->isVisible());
}

}  // namespace
