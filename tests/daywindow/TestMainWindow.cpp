// The day record window itself on a fresh application folder laid out from
// the built-in data: what the start leaves behind, its regions, the tab bar,
// clearing a day, and closing with scripted answers to the save questions.
#include "tests/support/TestContext.h"
#include "core/appfolder/AppFolder.h"
#include "core/datamodule/DataModule.h"
#include "core/evaluation/ShownTexts.h"
#include "core/settings/Settings.h"
#include "daywindow/DayGrids.h"
#include "daywindow/MainStatusBar.h"
#include "daywindow/QtTranslations.h"
#include "daywindow/DayWindow.h"
#include "daywindow/results/IntakeTable.h"
#include "tests/support/DayWindowFixture.h"
#include "platform/dialogs/ScriptedDialogs.h"
#include "platform/ini/IniFile.h"
#include "platform/os/WinPath.h"
#include "platform/table/Table.h"
#include "platform/table/TableModel.h"
#include "tests/support/BuiltInAppFolder.h"
#include "tests/support/TempAppDir.h"

#include <QApplication>
#include <QFile>
#include <QDialogButtonBox>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QTranslator>
#include <QTabBar>
#include <QTableView>
#include <QTest>
#include "tests/daywindow/DayRowsSupport.h"

#include <gtest/gtest.h>

#include <memory>

using zelk::SaveResult;

namespace {

const QString kOption = QStringLiteral("Option");
const QString kZElk = QStringLiteral("ZElkOption");

class MainWindowTest : public testsupport::DayWindowFixture<ui::ScriptedDialogsScope> {
 protected:
  QList<int> savedDays;
  SaveResult nextSave = SaveResult::Saved;
  bool messagesExpected = false;

  void TearDown() override {
    if (!messagesExpected) {
      EXPECT_TRUE(dialogs->calls().empty()) << dialogs->messages().join(QLatin1Char('|')).toStdString();
    }
    DayWindowFixture::TearDown();
  }

  void open(const QStringList& arguments = {}) {
    zelk::LifecycleHooks hooks;
    hooks.saveDay = [this](int day, bool) {
      savedDays << day;
      return nextSave;
    };
    hooks.saveWeek = [this] {
      savedDays << 7;
      return nextSave;
    };
    ASSERT_NO_FATAL_FAILURE(makeWindow(std::move(hooks), arguments));
  }

  QString opt(const QString& section, const QString& key) {
    return ini::readString(app.file(QStringLiteral("Options.ini")), section, key, QStringLiteral("<none>"));
  }
  void setOpt(const QString& section, const QString& key, const QString& value) {
    ASSERT_TRUE(ini::writeString(app.file(QStringLiteral("Options.ini")), section, key, value));
  }
  bool exists(const char* relative) { return winpath::exists(QString::fromUtf8(relative)); }
};

TEST_F(MainWindowTest, StartOnAFreshFolderLeavesTheFoldersAndTablesInPlace) {
  ASSERT_TRUE(QFile::remove(app.file(QStringLiteral("CYLib/CyButton.lbs"))));
  open();
  const zelk::AppContext& st = ctx;

  EXPECT_EQ(window->objectName(), QStringLiteral("Zelk30"));
  EXPECT_EQ(window->minimumSize(), QSize(680, 600));
  EXPECT_TRUE(exists("Temp_/FoodCompTab.dat"));
  EXPECT_TRUE(exists("Temp_/DriTable.dat"));
  EXPECT_TRUE(exists("Working/Zelk0_s.dat"));
  EXPECT_TRUE(exists("Working/Zelk0_M.dat"));
  EXPECT_TRUE(exists("CYLib/CyButton.lbs"));
  ASSERT_TRUE(dm->DBTable_Ry.isOpen());
  EXPECT_EQ(dm->DBTable_Ry.field(QStringLiteral("Name")).asString(), QStringLiteral("Names"));
  EXPECT_TRUE(dm->DBTable_RNI.isOpen());
  EXPECT_GT(dm->foodNames.size(), 1600);
  EXPECT_TRUE(dm->foodNames.contains(QStringLiteral("小麦")));

  QTabBar* tabs = window->grids()->tabs();
  ASSERT_EQ(tabs->count(), 8);
  EXPECT_EQ(tabs->tabText(0), QStringLiteral(" 周日"));
  EXPECT_EQ(tabs->tabText(6), QStringLiteral(" 周六"));
  EXPECT_EQ(tabs->tabText(7), QStringLiteral("汇总"));
  EXPECT_FALSE(tabs->isTabVisible(7));
  EXPECT_EQ(tabs->currentIndex(), 0);
  EXPECT_EQ(window->results()->tabSet()->count(), 6);
  EXPECT_EQ(window->results()->tabSet()->tabText(5), QStringLiteral("宝塔/食物摄入量"));
  EXPECT_EQ(window->grids()->dishGrid()->model(), &dm->DataSource_MCY0);
  EXPECT_EQ(window->grids()->foodGrid()->model(), &dm->DataSource_CY0);
  EXPECT_EQ(dm->DataSource_CY0.headerData(0, Qt::Horizontal).toString(), QStringLiteral("菜肴配料"));
  EXPECT_EQ(window->windowTitle(), st.baseCaption);
  EXPECT_EQ(window->statusBarPro()->panelText(2), QStringLiteral("保存模式: 当日数据"));
  EXPECT_EQ(window->statusBarPro()->panelText(3), QStringLiteral(" 自动升级: 关闭"));
  // Before any settings the grid speaks the units a new day takes.
  EXPECT_EQ(dm->DataSource_CY0.headerData(1, Qt::Horizontal).toString(), QStringLiteral("用量(g)"));
  EXPECT_EQ(dm->DataSource_CY0.headerData(2, Qt::Horizontal).toString(), QStringLiteral("能量(Kcal)"));
  EXPECT_EQ(window->statusBarPro()->panelText(1), QStringLiteral(" 就餐人数: 1"));

  // Shown and activated: with no settings window the defaults are written.
  window->show();
  window->FormActivate();
  EXPECT_TRUE(exists("Working/Zelk0.ini"));
  EXPECT_EQ(window->statusBarPro()->panelText(0), QStringLiteral(" 重量属性: 净重"));
  // The entry grid gets the focus shortly after the first show.
  QApplication::setActiveWindow(window.get());
  EXPECT_TRUE(QTest::qWaitFor([&] { return window->grids()->dishGrid()->hasFocus(); }, 3000));
}

// Qt's own dialogs and buttons speak Chinese once the translations are in.
TEST(QtTranslationsTest, StandardButtonsAndFileDialogsSpeakChinese) {
  ASSERT_TRUE(zelk::InstallQtChineseTranslations(*QCoreApplication::instance()))
      << "qtbase_zh_CN is missing (package qt6-translations-l10n)";
  EXPECT_TRUE(zelk::InstallQtChineseTranslations(*QCoreApplication::instance()));  // once only
  EXPECT_EQ(QCoreApplication::instance()->findChildren<QTranslator*>().size(), 1);
  {
    QMessageBox box;
    box.setStandardButtons(QMessageBox::Ok | QMessageBox::Cancel);
    EXPECT_NE(box.button(QMessageBox::Ok)->text(), QStringLiteral("OK"));
    EXPECT_NE(box.button(QMessageBox::Cancel)->text(), QStringLiteral("Cancel"));
    EXPECT_TRUE(box.button(QMessageBox::Cancel)->text().contains(QStringLiteral("取消")))
        << box.button(QMessageBox::Cancel)->text().toStdString();
    QDialogButtonBox buttons(QDialogButtonBox::Yes | QDialogButtonBox::No);
    EXPECT_TRUE(buttons.button(QDialogButtonBox::Yes)->text().contains(QStringLiteral("是")));
  }
  EXPECT_NE(QCoreApplication::translate("QFileDialog", "Look in:"), QStringLiteral("Look in:"));
  // The other tests see Qt as it was.
  for (QTranslator* t : QCoreApplication::instance()->findChildren<QTranslator*>()) {
    QCoreApplication::removeTranslator(t);
    delete t;
  }
}

TEST_F(MainWindowTest, PickingATabCreatesTheDaysTables) {
  open();
  ASSERT_FALSE(exists("Working/Zelk4_M.dat"));
  window->grids()->tabs()->setCurrentIndex(4);
  EXPECT_EQ(ctx.currentTab, 4);
  EXPECT_TRUE(exists("Working/Zelk4_M.dat"));
  EXPECT_TRUE(exists("Working/Zelk4_s.dat"));
  EXPECT_TRUE(dm->DBTable_CY0.filePath().endsWith(QStringLiteral("Working/Zelk4_s.dat")));
  EXPECT_EQ(window->results()->intakePage()->title()->text(), QStringLiteral(" 周四每人每日营养素摄入量"));
  EXPECT_TRUE(exists("Working/Zelk4.ini"));
}

TEST_F(MainWindowTest, AnAmountEnteredInTheFoodGridShowsInTheIntakePage) {
  open();
  window->show();
  window->FormActivate();
  daytest::enterBreakfastNoodles(*dm);
  ASSERT_GE(dm->DataSource_CY0.rowCount(), 1);

  const QModelIndex amount = dm->DataSource_CY0.index(dm->DataSource_CY0.rowCount() - 1, 1);
  ASSERT_TRUE(dm->DataSource_CY0.setData(amount, 100, Qt::EditRole));

  // The day's energy is what the grid's energy column shows for its rows.
  double energy = 0;
  for (int row = 0; row < dm->DataSource_CY0.rowCount(); ++row)
    energy += dm->DataSource_CY0.index(row, 2).data().toDouble();
  EXPECT_GT(energy, 100);
  const QString shown =
      evaluation::panelText(window->results()->model(), QStringLiteral("FPanel_Y2"));
  EXPECT_NEAR(shown.toDouble(), energy, 0.5) << shown.toStdString();
  results::IntakeTable* table = window->results()->intakePage()->table();
  ASSERT_TRUE(table->hasCell(QStringLiteral("FPanel_Y2")));
  EXPECT_EQ(table->text(QStringLiteral("FPanel_Y2")), shown);
}

TEST_F(MainWindowTest, ClearingADayAsksWithTheNoteOnlyForADayFromAFile) {
  messagesExpected = true;
  open();
  window->grids()->tabs()->setCurrentIndex(1);
  dialogs->answer(ui::MsgResult::No);
  window->N1_AllDeleteClick();
  ctx.dayFilePaths[1] = app.path() + QStringLiteral("UserFile/周一");
  dialogs->answer(ui::MsgResult::Yes);
  window->N1_AllDeleteClick();
  EXPECT_EQ(dialogs->messages(),
            (QStringList{QStringLiteral("要清除周一工作区全部食物吗？\n"),
                         QStringLiteral("要清除周一工作区全部食物吗？\n（不删除对应的磁盘文件）")}));
  EXPECT_TRUE(ctx.dayFilePaths[1].isEmpty());
  EXPECT_TRUE(dm->DBTable_MCY0.isOpen());
}

TEST_F(MainWindowTest, CloseWithAChangedDayFollowsTheAnswer) {
  messagesExpected = true;
  struct Case {
    const char* name;
    int saveMode;
    int answer;
    SaveResult save;
    bool closes;
  };
  const Case cases[] = {
      {"day: save", 0, 0, SaveResult::Saved, true},
      {"day: save cancelled", 0, 0, SaveResult::Cancelled, false},
      {"day: don't save", 0, 2, SaveResult::Saved, true},
      {"day: cancel", 0, 3, SaveResult::Saved, false},
      {"week: save", 1, 0, SaveResult::Saved, true},
      {"week: save failed", 1, 0, SaveResult::Failed, false},
      {"week: don't save", 1, 1, SaveResult::Saved, true},
      {"week: cancel", 1, 2, SaveResult::Saved, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TearDown();
    SetUp();
    dialogs->clear();
    savedDays.clear();
    setOpt(kOption, QStringLiteral("SaveDefault"), QString::number(c.saveMode));
    open();
    window->show();
    window->grids()->tabs()->setCurrentIndex(2);
    zelk::MarkChanged(ctx);
    const QString changedKey = c.saveMode == 0 ? QStringLiteral("SaveAlter2") : QStringLiteral("SaveAlter10");
    ASSERT_EQ(opt(kZElk, changedKey), QStringLiteral("1"));
    nextSave = c.save;
    dialogs->answer(c.answer);

    EXPECT_EQ(window->close(), c.closes);

    EXPECT_EQ(window->isVisible(), !c.closes);
    ASSERT_EQ(dialogs->calls().size(), 1u);
    EXPECT_EQ(dialogs->calls()[0].title, QStringLiteral("退出提示"));
    const bool saved = c.answer == 0 && c.save == SaveResult::Saved;
    EXPECT_EQ(opt(kZElk, changedKey), saved || c.closes ? QStringLiteral("0") : QStringLiteral("1"));
    EXPECT_EQ(exists("Working"), !c.closes);
    EXPECT_EQ(exists("Working/Zelk2_M.dat"), !c.closes);
    EXPECT_EQ(exists("Temp_"), !c.closes);
    if (c.closes) {
      EXPECT_EQ(opt(kOption, QStringLiteral("Week")), QStringLiteral("0"));
      EXPECT_EQ(opt(QStringLiteral("Windows"), QStringLiteral("Width")), QString::number(window->width()));
    }
  }
}

TEST_F(MainWindowTest, ASaveThatThrowsKeepsTheWindowOpen) {
  messagesExpected = true;
  open();
  window->show();
  zelk::WriteSaveAlter(QStringLiteral("1"), 0);
  zelk::LifecycleHooks& hooks = window->lifecycle().hooks;
  hooks.saveDay = [](int, bool) -> SaveResult { throw db::Error(QStringLiteral("磁盘已满")); };
  dialogs->answer(0);
  EXPECT_FALSE(window->close());
  EXPECT_TRUE(window->isVisible());
  EXPECT_EQ(dialogs->messages().last(), QStringLiteral("磁盘已满"));
  EXPECT_TRUE(exists("Working/Zelk0_M.dat"));
}

TEST_F(MainWindowTest, RestartClosesWithoutQuestionsAndKeepsTheWorkspace) {
  open();
  window->show();
  zelk::WriteSaveAlter(QStringLiteral("1"), 0);
  setOpt(kOption, QStringLiteral("Reset"), QStringLiteral("88"));
  QStringList started;
  window->lifecycle().hooks.startProgram = [&started](const QString& p) {
    started << p;
    return true;
  };
  EXPECT_TRUE(window->close());
  EXPECT_EQ(started, QStringList{app.path() + QStringLiteral("ZELK")});
  EXPECT_TRUE(exists("Working/Zelk0_M.dat"));
  EXPECT_FALSE(exists("Temp_"));
}

}  // namespace
