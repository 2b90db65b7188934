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
#include "daywindow/WindowLayout.h"
#include "daywindow/results/IntakeTable.h"
#include "daywindow/results/ResultsArea.h"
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
#include <QScrollArea>
#include <QScrollBar>
#include <QStackedWidget>
#include <QToolButton>
#include <QTranslator>
#include <QTabBar>
#include <QTableView>
#include <QTest>
#include "tests/daywindow/DayRowsSupport.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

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
    return ctx.ini.readString(app.file(QStringLiteral("Options.ini")), section, key,
                              QStringLiteral("<none>"));
  }
  void setOpt(const QString& section, const QString& key, const QString& value) {
    ASSERT_TRUE(ctx.ini.writeString(app.file(QStringLiteral("Options.ini")), section, key, value));
  }
  bool exists(const char* relative) {
    return QFileInfo::exists(ctx.appFile(QString::fromUtf8(relative)));
  }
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
  ASSERT_TRUE(dm->personTables.persons.isOpen());
  EXPECT_EQ(dm->personTables.persons.field(QStringLiteral("Name")).asString(),
            QStringLiteral("Names"));
  EXPECT_TRUE(dm->personTables.referenceIntakes.isOpen());
  EXPECT_GT(dm->foods.names.size(), 1600);
  EXPECT_TRUE(dm->foods.names.contains(QStringLiteral("小麦")));

  QTabBar* tabs = window->grids()->tabs();
  ASSERT_EQ(tabs->count(), 8);
  EXPECT_EQ(tabs->tabText(0), QStringLiteral(" 周日"));
  EXPECT_EQ(tabs->tabText(6), QStringLiteral(" 周六"));
  EXPECT_EQ(tabs->tabText(7), QStringLiteral("汇总"));
  EXPECT_FALSE(tabs->isTabVisible(7));
  EXPECT_EQ(tabs->currentIndex(), 0);
  EXPECT_EQ(window->results()->tabSet()->count(), 6);
  EXPECT_EQ(window->results()->tabSet()->tabText(5), QStringLiteral("宝塔/食物摄入量"));
  EXPECT_EQ(window->grids()->dishGrid()->model(), &dm->day.dishesModel);
  EXPECT_EQ(window->grids()->foodGrid()->model(), &dm->day.foodsModel);
  EXPECT_EQ(dm->day.foodsModel.headerData(0, Qt::Horizontal).toString(),
            QStringLiteral("菜肴配料"));
  EXPECT_EQ(window->windowTitle(), st.baseCaption);
  EXPECT_EQ(window->statusBarPro()->panelText(2), QStringLiteral("保存模式: 当日数据"));
  EXPECT_EQ(window->statusBarPro()->panelText(3), QStringLiteral(" 自动升级: 关闭"));
  // Before any settings the grid speaks the units a new day takes.
  EXPECT_EQ(dm->day.foodsModel.headerData(1, Qt::Horizontal).toString(), QStringLiteral("用量(g)"));
  EXPECT_EQ(dm->day.foodsModel.headerData(2, Qt::Horizontal).toString(),
            QStringLiteral("能量(Kcal)"));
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
  EXPECT_TRUE(dm->day.foods.filePath().endsWith(QStringLiteral("Working/Zelk4_s.dat")));
  EXPECT_EQ(window->results()->intakePage()->title()->text(), QStringLiteral(" 周四每人每日营养素摄入量"));
  EXPECT_TRUE(exists("Working/Zelk4.ini"));
}

TEST_F(MainWindowTest, AnAmountEnteredInTheFoodGridShowsInTheIntakePage) {
  open();
  window->show();
  window->FormActivate();
  daytest::enterBreakfastNoodles(*dm);
  ASSERT_GE(dm->day.foodsModel.rowCount(), 1);

  const QModelIndex amount = dm->day.foodsModel.index(dm->day.foodsModel.rowCount() - 1, 1);
  ASSERT_TRUE(dm->day.foodsModel.setData(amount, 100, Qt::EditRole));

  // The day's energy is what the grid's energy column shows for its rows.
  double energy = 0;
  for (int row = 0; row < dm->day.foodsModel.rowCount(); ++row)
    energy += dm->day.foodsModel.index(row, 2).data().toDouble();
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
  EXPECT_TRUE(dm->day.dishes.isOpen());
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
  zelk::WriteSaveAlter(ctx, QStringLiteral("1"), 0);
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
  zelk::WriteSaveAlter(ctx, QStringLiteral("1"), 0);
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

// ---- the results pages at the default width ------------------------------------

// The scroll box of what a results page shows: a sub-page's own, else the
// page's.
QScrollArea* shownBox(results::ResultsPage* page) {
  if (auto* notebook = qobject_cast<QStackedWidget*>(page->scrollBox()->widget()))
    if (auto* box = qobject_cast<QScrollArea*>(notebook->currentWidget())) return box;
  return page->scrollBox();
}

// Every panel of the page shows its whole text: no caption or value line is
// wider than the room its panel has for it, and no header needs more lines
// than its height holds.
void expectWholeTexts(results::ResultsPage* page, const std::string& where) {
  for (QLabel* l : page->findChildren<QLabel*>()) {
    const QString kind = l->property("panel").toString();
    if (!l->isVisibleTo(page) || l->text().isEmpty() ||
        (kind != QLatin1String("caption") && kind != QLatin1String("value") && kind != QLatin1String("header")))
      continue;
    // A percent mark keeps its narrow box of old; its arrow is drawn centred
    // in it whatever its advance.
    if (l->property("mark").isValid()) continue;
    SCOPED_TRACE(where + " " + l->objectName().toStdString() + " " + l->text().toStdString());
    const QFontMetrics fm(l->font());
    // A framed label left or right aligned stands its text in by half an
    // "x" unless given an indent of its own.
    const bool side = l->alignment() & (Qt::AlignLeft | Qt::AlignRight);
    const int indent = !side ? 0 : l->indent() >= 0 ? l->indent() : l->frameWidth() > 0 ? fm.horizontalAdvance(QLatin1Char('x')) / 2 : 0;
    const int room = l->contentsRect().width() - indent;
    ASSERT_LT(room, l->width());  // the padding is not the text's
    if (!l->wordWrap()) {
      EXPECT_LE(fm.horizontalAdvance(l->text()), room);
      continue;
    }
    const QRect need = fm.boundingRect(QRect(0, 0, room, 10000), Qt::TextWordWrap, l->text());
    EXPECT_LE(need.width(), room);
    const int lines = qRound(double(need.height()) / fm.lineSpacing());
    EXPECT_LE(lines, std::max(1, qRound(double(l->height()) / fm.lineSpacing())));
  }
  auto* table = page->findChild<results::IntakeTable*>();
  if (!table) return;
  const QFontMetrics fm(table->cellFont());
  for (int k = 0; k < nutrients::kCount; ++k)
    for (const char* prefix : {"Label_Y", "FPanel_Y", "FPanel_YC", "FPanel_YU"}) {
      const QString name = QString::fromLatin1(prefix) + QString::number(k + 1);
      SCOPED_TRACE(where + " " + name.toStdString() + " " + table->text(name).toStdString());
      const QRect cell = table->cellRect(name);
      const QStringList lines = table->linesOf(name);
      // Padding on both sides and the border take 3 pixels at the least.
      for (const QString& line : lines) EXPECT_LE(fm.horizontalAdvance(line), cell.width() - 3);
      EXPECT_LE(int(lines.size()) * fm.lineSpacing(), cell.height() - 1);
      EXPECT_EQ(lines.join(QString()).remove(QLatin1Char(' ')), table->text(name).remove(QLatin1Char(' ')));
    }
  for (int h = 1; h <= 32; ++h) {
    const QString name = QStringLiteral("FPanel_T0P") + QString::number(h);
    SCOPED_TRACE(where + " " + name.toStdString());
    const QRect cell = table->cellRect(name).adjusted(1, 0, -2, 0);
    const QRect need = fm.boundingRect(QRect(0, 0, cell.width(), 10000), Qt::TextWordWrap, table->text(name));
    EXPECT_LE(need.width(), cell.width());
    EXPECT_LE(qRound(double(need.height()) / fm.lineSpacing()), std::max(1, qRound(double(cell.height()) / fm.lineSpacing())));
  }
}

// A day of large figures (a potassium of more than 10 000 mg) opened in the
// window at the default width of 1150 px: every results page and sub-page,
// reduced and enlarged, fits its box with neither scroll bar, and every text
// is whole; figures as wide as "9999.99" and "7112.8" too. The detailed
// percents (37 rows of five panels), too wide in ten groups of columns even
// at the smallest font, are laid out in fewer groups of more rows at 8 pt at
// the least. At 1400 px the same holds, and at 2800 px the pages look as
// they always did, the detailed percents in ten groups of four rows.
TEST_F(MainWindowTest, EveryResultsPageFitsTheDefaultWidthWithoutScrolling) {
  open();
  const daywindow::MainWindowFit fit;
  ASSERT_EQ(fit.width, 1150);
  window->resize(fit.width, fit.height);
  showWindow();
  struct Food {
    const char* name;
    int grams;
  };
  daytest::appendDish(*dm, QStringLiteral("早餐"), QStringLiteral("大餐"));
  for (const Food& f : {Food{"稻米（代表值）", 1000}, Food{"全脂奶粉（代表值）", 500}, Food{"猪肉（代表值，fat30g）", 800},
                        Food{"大白菜（代表值）", 2000}, Food{"豆浆", 2000}, Food{"花生油", 100}}) {
    daytest::appendFood(*dm, QStringLiteral("早餐"), QStringLiteral("大餐"), QString::fromUtf8(f.name));
    db::TableModel& grid = dm->day.foodsModel;
    ASSERT_TRUE(grid.setData(grid.index(grid.rowCount() - 1, 1), f.grams, Qt::EditRole)) << f.name;
  }
  results::ResultsArea* area = window->results();
  QCoreApplication::processEvents();
  ASSERT_EQ(area->notebook()->currentIndex(), 0);
  const QString potassium = evaluation::panelText(window->results()->model(), QStringLiteral("FPanel_Y") + QString::number(nutrients::Potassium + 1));
  ASSERT_GE(potassium.toDouble(), 10000) << potassium.toStdString();

  auto settle = [] {
    for (int i = 0; i < 3; ++i) QCoreApplication::processEvents();
  };
  auto clickTab = [&](int page) {
    if (area->tabSet()->currentIndex() == page) area->tTabSet_ShowClick(page);
    else area->tabSet()->setCurrentIndex(page);
    settle();
  };
  auto click = [&](const char* button) {
    auto* b = area->findChild<QToolButton*>(QString::fromLatin1(button));
    ASSERT_TRUE(b) << button;
    b->click();
    settle();
  };
  bool wide = false;  // 2800 px: room for every page as it always was
  auto expectFits = [&](int page, const std::string& where) {
    SCOPED_TRACE(where);
    ASSERT_EQ(area->visiblePage(), page);
    results::ResultsPage* p = static_cast<results::ResultsPage*>(
        area->notebook()->currentWidget()->findChild<results::ResultsPage*>());
    ASSERT_TRUE(p);
    QLabel* detail = area->findChild<QLabel*>(QStringLiteral("Label_2YB2"));
    const bool details = page == evaluation::PercentPageIndex && detail && detail->isVisibleTo(p);
    if (details) {
      // Ten groups of columns under their headers where they fit, else
      // fewer of more rows, every nutrient in them.
      QLabel* lastHeader = area->findChild<QLabel*>(QStringLiteral("FPanel_T2P40"));
      ASSERT_TRUE(lastHeader);
      if (wide) {
        EXPECT_TRUE(lastHeader->isVisibleTo(p));
      }
      EXPECT_GE(detail->font().pointSize(), wide ? 10 : 8);
      for (int n = 1; n < nutrients::kCount; ++n)
        EXPECT_TRUE(area->findChild<QLabel*>(QStringLiteral("Label_RNI") + QString::number(n))->isVisibleTo(p)) << n;
    }
    for (QScrollArea* box : {p->scrollBox(), shownBox(p)}) {
      EXPECT_FALSE(box->horizontalScrollBar()->isVisible());
      if (box->widget() && !box->widgetResizable()) {
        EXPECT_LE(box->widget()->width(), box->viewport()->width());
      }
      EXPECT_FALSE(box->verticalScrollBar()->isVisible());
      if (box->widget() && !box->widgetResizable()) {
        EXPECT_LE(box->widget()->height(), box->viewport()->height());
      }
    }
    expectWholeTexts(p, where);
  };
  // Each page and sub-page in the zoom state asked for.
  auto walk = [&](bool enlarged, const std::string& width) {
    if (area->enlarged() != enlarged) {
      area->ToolbarButtonClick();
      settle();
    }
    ASSERT_EQ(area->enlarged(), enlarged);
    const std::string zoom = width + (enlarged ? " enlarged" : " reduced");
    for (int page = 0; page < evaluation::ResultsPageCount; ++page) {
      clickTab(page);
      expectFits(page, zoom + " page " + std::to_string(page));
    }
    clickTab(evaluation::PercentPageIndex);
    for (const char* button : {"FlatSpeedButton4", "FlatSpeedButton5", "FlatSpeedButton3"}) {
      click(button);
      expectFits(evaluation::PercentPageIndex, zoom + " " + button);
    }
    clickTab(evaluation::PagodaPageIndex);
    for (const char* button : {"FlatSpeedButton2", "FlatSpeedButton1"}) {
      click(button);
      expectFits(evaluation::PagodaPageIndex, zoom + " " + button);
    }
    if (wide) {
      // Room enough: the pages as they always were, at the fonts of the zoom.
      clickTab(evaluation::IntakePageIndex);
      EXPECT_FALSE(area->intakePage()->table()->compact());
      EXPECT_EQ(area->intakePage()->table()->cellFont().pointSize(), enlarged ? 11 : 10);
      clickTab(evaluation::PercentPageIndex);
      EXPECT_EQ(area->findChild<QLabel*>(QStringLiteral("Label_YB2"))->font().pointSize(), enlarged ? 11 : 9);
      EXPECT_EQ(area->findChild<QLabel*>(QStringLiteral("Label_2YB2"))->font().pointSize(), enlarged ? 11 : 10);
      EXPECT_FALSE(area->findChild<QLabel*>(QStringLiteral("FPanel_T1P1"))->wordWrap());
      EXPECT_FALSE(area->findChild<QLabel*>(QStringLiteral("Pane_2YB3"))->wordWrap());
    }
    // The widest figures: an intake of 9999.99 and one of 7112.8 on the
    // intake page and the detailed sub-page, and a percent of 9999.9.
    clickTab(evaluation::IntakePageIndex);
    results::IntakeTable* table = area->intakePage()->table();
    table->setFigures(nutrients::Energy, QStringLiteral("9999.99"), QString(), QStringLiteral("2100"), QStringLiteral("－"));
    table->setFigures(nutrients::Potassium, QStringLiteral("7112.8"), QString(), QStringLiteral("2000"), QStringLiteral("－"));
    settle();
    expectFits(evaluation::IntakePageIndex, zoom + " widest intakes");
    clickTab(evaluation::PercentPageIndex);
    click("FlatSpeedButton5");
    area->findChild<QLabel*>(QStringLiteral("Label_2YB1"))->setText(QStringLiteral("9999.99"));
    area->findChild<QLabel*>(QStringLiteral("Label_2YB21"))->setText(QStringLiteral("7112.8"));
    area->findChild<QLabel*>(QStringLiteral("FLabel_BFB21"))->setText(QStringLiteral("9999.9"));
    area->findChild<QLabel*>(QStringLiteral("Label_YB21"))->setText(QStringLiteral("9999.9"));
    // A new zoom lays the grids out again with these figures.
    area->ToolbarButtonClick();
    settle();
    area->ToolbarButtonClick();
    settle();
    expectFits(evaluation::PercentPageIndex, zoom + " widest details");
    click("FlatSpeedButton3");
    expectFits(evaluation::PercentPageIndex, zoom + " widest percents");
  };
  for (bool enlarged : {false, true}) walk(enlarged, "1150 px");
  EXPECT_TRUE(dialogs->calls().empty()) << dialogs->messages().join(QLatin1Char('|')).toStdString();

  window->resize(1400, fit.height);
  settle();
  for (bool enlarged : {false, true}) walk(enlarged, "1400 px");

  // Room enough: the pages as they always were, at the fonts of the zoom.
  window->resize(2800, fit.height);
  settle();
  wide = true;
  for (bool enlarged : {false, true}) walk(enlarged, "2800 px");
}

}  // namespace
