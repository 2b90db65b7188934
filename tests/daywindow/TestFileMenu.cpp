// The file commands of the day record window on a laid-out application
// folder, driven through its menus and buttons with scripted dialogs: days,
// meals and weeks saved and opened again, New and close with their save
// questions, the command-line open, the recent files, the reset of the
// default folder, the summary tab and the re-sort by meal, and files or
// folders that refuse.
#include "tests/support/TestContext.h"
#include "core/dayfiles/DayRows.h"
#include "core/appfolder/AppFolder.h"
#include "core/datamodule/DataModule.h"
#include "core/evaluation/ShownTexts.h"
#include "core/routines/ShellRecords.h"
#include "core/settings/Settings.h"
#include "core/archive/Archive.h"
#include "core/basedata/BaseData.h"
#include "core/tables/Nutrients.h"
#include "core/tables/TableLayouts.h"
#include "daywindow/results/IntakeTable.h"
#include "daywindow/DayGrids.h"
#include "daywindow/SideButtons.h"
#include "daywindow/DayCaptions.h"
#include "daywindow/DayWindow.h"
#include "tests/support/DayWindowFixture.h"
#include "tests/daywindow/DayRowsSupport.h"
#include "tests/support/RealDialogs.h"
#include "platform/ini/IniFile.h"
#include "platform/table/Table.h"
#include "platform/table/TableModel.h"
#include "tests/support/BuiltInAppFolder.h"
#include "tests/support/TempAppDir.h"

#include <QLabel>
#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMenu>
#include <QProgressBar>
#include <QProcess>
#include <QTabBar>
#include <QTableView>
#include <QTemporaryDir>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <gtest/gtest.h>

#include <memory>
#include <unistd.h>
#include <vector>

namespace {

const QString kMeal = QStringLiteral("餐别");

class FileMenuTest : public testsupport::DayWindowFixture<testsupport::RealDialogsScope> {
 protected:
  testsupport::TempRegistry registry;
  QStringList started;

  void SetUp() override {
    DayWindowFixture::SetUp();
    openWindow();
  }
  void TearDown() override {
    dropWindow();
    DayWindowFixture::TearDown();
  }

  void openWindow(const QStringList& arguments = {}) {
    dropWindow();
    zelk::LifecycleHooks hooks;
    hooks.startProgram = [this](const QString& program) {
      started << program;
      return true;
    };
    ASSERT_NO_FATAL_FAILURE(makeWindow(std::move(hooks), arguments));
    showWindow();
  }

  QString messages() { return dialogs->messages().join(QLatin1Char('|')); }
  QAction* item(const char* name) {
    QAction* a = window->findChild<QAction*>(QString::fromLatin1(name));
    EXPECT_NE(a, nullptr) << name;
    return a;
  }
  void popup(QMenu* menu) { emit menu->aboutToShow(); }
  void popup() { popup(window->fileMenu()); }
  QString user(const QString& name) { return app.path() + QStringLiteral("UserFile/") + name; }
  QString iniOf(int n) { return app.file(QStringLiteral("Working/Zelk%1.ini").arg(n)); }

  // A dish and one food of it, typed into the current tab.
  void enter(const QString& meal, const QString& dishName, const QString& food, double amount) {
    window->mealsController().selectMeal(meal);
    daytest::enterDish(*dm, meal, dishName, food, amount);
  }
  void enterNoodles(double amount = 100) { enter(QStringLiteral("早餐"), QStringLiteral("面条"), QStringLiteral("小麦"), amount); }

  // The rows as the tab's files hold them (the grids' cursors follow the
  // dish that is current, so they are not walked here).
  QStringList column(int tab, bool dishes, const QString& field) {
    const QString name = QStringLiteral("Zelk%1").arg(tab);
    const zelk::DayRows rows = zelk::ReadDayFiles(app.file(QStringLiteral("Working")), name + QStringLiteral("_M.dat"),
                                                  name + QStringLiteral("_s.dat"));
    QStringList out;
    for (const QVariantMap& r : dishes ? rows.dishes : rows.foods) out << r.value(field).toString();
    return out;
  }
  int tab() const { return ctx.currentTab; }
  QStringList foodNames() { return column(tab(), false, QStringLiteral("Name")); }
  QStringList foodMeals() { return column(tab(), false, kMeal); }
  QStringList dishMeals() { return column(tab(), true, kMeal); }

  // Saves the current day through "保存" under the name given.
  QString saveDay(const QString& name) {
    const QString file = user(name);
    popup();
    dialogs->answer(file);
    item("N_Save1")->trigger();
    EXPECT_TRUE(QFile::exists(file)) << messages().toStdString();
    return file;
  }
  // Chosen from the file menu, opened first.
  void openFile(const QString& file, const char* itemName = "N_Open2") {
    popup();
    dialogs->answer(file);
    item(itemName)->trigger();
  }
};

TEST_F(FileMenuTest, SavedDayComesBackFromTheRecentFilesAfterNew) {
  enterNoodles();
  ASSERT_EQ(foodNames(), QStringList{QStringLiteral("小麦")});
  // The start leaves the save items disabled; a day with rows enables them.
  EXPECT_FALSE(item("N_Save1")->isEnabled());
  popup();
  EXPECT_TRUE(item("N_Save1")->isEnabled());
  EXPECT_EQ(item("N_Save1")->text(), QStringLiteral("保存(当日)"));
  EXPECT_EQ(item("N_LSave1")->text(), QStringLiteral("保存一周数据"));

  const QString file = saveDay(QStringLiteral("早餐日.Zlk"));
  ASSERT_EQ(dialogs->calls().size(), 1u) << messages().toStdString();
  // The file-path panel names the file as it is on disk.
  EXPECT_EQ(DayCaptions::of(ctx.shown).statusPanels[4],
            QStringLiteral(" 文件路径: ") + QFileInfo(file).absoluteFilePath());
  EXPECT_EQ(dialogs->calls()[0].title, QStringLiteral("保存当日数据"));
  EXPECT_EQ(zelk::ReadSaveAlter(ctx, 0), 0);
  EXPECT_EQ(zelk::ReadFilePath(ctx), QFileInfo(file).absolutePath() + QLatin1Char('/'));

  // Saved: New asks nothing and leaves an empty day.
  dialogs->clear();
  item("N_New")->trigger();
  EXPECT_TRUE(dialogs->calls().empty()) << messages().toStdString();
  EXPECT_TRUE(foodNames().isEmpty());

  popup();
  const QList<QAction*> recent = window->fileMenu()->findChild<QMenu*>(QStringLiteral("N_ReOpen"))->actions();
  ASSERT_EQ(recent.size(), 1);
  EXPECT_EQ(recent[0]->text(), QStringLiteral("0& ") + QFileInfo(file).absoluteFilePath());
  recent[0]->trigger();
  EXPECT_TRUE(dialogs->calls().empty()) << messages().toStdString();
  EXPECT_EQ(foodNames(), QStringList{QStringLiteral("小麦")});
}

// A day saved in kilojoules reopens after a new day in kilocalories with
// its own unit on the energy rows of the results, not only in the grid.
TEST_F(FileMenuTest, ADaySavedUnderAnotherEnergyUnitReopensNamingItsUnit) {
  enterNoodles();
  ctx.ini.writeString(iniOf(0), QStringLiteral("能量单位"), QStringLiteral("Name"), QStringLiteral("kJ"));
  ctx.ini.writeInt(iniOf(0), QStringLiteral("能量单位"), QStringLiteral("Int"), 1);
  const QString file = saveDay(QStringLiteral("千焦日.Zlk"));
  item("N_New")->trigger();
  window->results()->percentPage();
  const auto captions = [this] {
    return QStringList{window->results()->intakePage()->table()->text(QStringLiteral("Label_Y2")),
                       window->findChild<QLabel*>(QStringLiteral("Panel_2YB1"))->text(),
                       dm->day.foodsModel.headerData(2, Qt::Horizontal).toString()};
  };
  EXPECT_EQ(captions(), (QStringList{QStringLiteral("能 量 (Kcal)"), QStringLiteral("能 量(Kcal)"),
                                     QStringLiteral("能量(Kcal)")}));
  dialogs->clear();
  openFile(file);
  EXPECT_TRUE(dialogs->calls().size() <= 1u) << messages().toStdString();
  EXPECT_EQ(captions(), (QStringList{QStringLiteral("能 量 (kJ)"), QStringLiteral("能 量(kJ)"),
                                     QStringLiteral("能量(kJ)")}));
}

// A reader of the container written apart from the program: it lists the
// members, inflates their blocks and checks the member list against them.
const char* const kArchiveReader = R"PY(
import struct, sys, zlib
data = open(sys.argv[1], 'rb').read()
pos = 0
def i32():
    global pos
    (v,) = struct.unpack_from('<i', data, pos)
    pos += 4
    return v
n = i32(); pos += n
total = i32(); count = i32()
members = []
while True:
    n = i32()
    if n == 0:
        break
    name = data[pos:pos + n].decode('gbk'); pos += n
    i32()
    assert data[pos:pos + 4] == b'EC2\x00', 'marker'
    pos += 4
    body = b''
    while True:
        k = i32()
        if k == 0:
            break
        chunk = data[pos:pos + abs(k)]; pos += abs(k)
        body += zlib.decompress(chunk) if k > 0 else chunk
    members.append((name, body))
assert pos == len(data), 'trailing bytes'
assert members[0][0] == 'FILE:LIST' and len(members) == count + 1
listed = [l for l in members[0][1].decode('gbk').split('\r\n') if l]
for line, (name, body) in zip(listed, members[1:]):
    assert line.split('\t')[0] == name and int(line.rsplit('=', 1)[1]) == len(body), line
assert total == sum(len(b) for _, b in members[1:]) + len(members[0][1])
for name, body in members[1:]:
    print(name.rsplit('/', 1)[-1], len(body))
)PY";

TEST_F(FileMenuTest, ASavedDayFileIsReadByAnIndependentReader) {
  if (!QFileInfo::exists(QStringLiteral("/usr/bin/python3"))) GTEST_SKIP() << "no /usr/bin/python3";
  enterNoodles();
  const QString file = saveDay(QStringLiteral("reader.Zlk"));
  const QString script = app.path() + QStringLiteral("reader.py");
  ASSERT_TRUE(app.write(QStringLiteral("reader.py"), kArchiveReader));
  QProcess python;
  python.start(QStringLiteral("/usr/bin/python3"), {script, file});
  ASSERT_TRUE(python.waitForFinished(30000));
  EXPECT_EQ(python.exitCode(), 0) << python.readAllStandardError().toStdString();
  QStringList names;
  for (const QString& line : QString::fromUtf8(python.readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts))
    names << line.section(QLatin1Char(' '), 0, 0);
  EXPECT_EQ(names, (QStringList{QStringLiteral("zelk_m.dat"), QStringLiteral("zelk_s.dat"), QStringLiteral("zelk.ini")}));
}

TEST_F(FileMenuTest, ReopenKeepsTheRecentOrderAndOpenMovesAFileToTheTop) {
  enterNoodles();
  const QString a = QFileInfo(saveDay(QStringLiteral("a day with blanks.Zlk"))).absoluteFilePath();
  // Saved again, the day goes to its own file without a question.
  dialogs->clear();
  popup();
  item("N_Save1")->trigger();
  EXPECT_TRUE(dialogs->calls().empty()) << messages().toStdString();
  EXPECT_NE(readAll(a), QByteArray());
  // "另存为..." asks for another.
  const QString b = user(QStringLiteral("b.Zlk"));
  popup();
  dialogs->answer(b);
  item("N0_LSave")->trigger();
  ASSERT_TRUE(QFile::exists(b)) << messages().toStdString();
  EXPECT_EQ(dialogs->calls().back().title, QStringLiteral("当日数据另存为..."));
  ASSERT_EQ(zelk::ReadRecentFiles(ctx.labelMode), (QStringList{b, a}));
  item("N_New")->trigger();
  popup();
  const QList<QAction*> recent = window->fileMenu()->findChild<QMenu*>(QStringLiteral("N_ReOpen"))->actions();
  ASSERT_EQ(recent.size(), 2);
  EXPECT_EQ(recent[1]->text(), QStringLiteral("1& ") + a);
  recent[1]->trigger();
  EXPECT_EQ(foodNames(), QStringList{QStringLiteral("小麦")}) << messages().toStdString();
  EXPECT_TRUE(ctx.dayFilePaths[0].endsWith(QStringLiteral("a day with blanks")));
  EXPECT_EQ(zelk::ReadRecentFiles(ctx.labelMode), (QStringList{b, a}));
  openFile(a);
  EXPECT_EQ(zelk::ReadRecentFiles(ctx.labelMode), (QStringList{a, b}));
}

TEST_F(FileMenuTest, SaveItemsFollowTheModeTheDayAndThePressedMeal) {
  QMenu* dishMenu = window->gridMenu(true);
  QMenu* foodMenu = window->gridMenu(false);
  EXPECT_EQ(dishMenu->objectName(), QStringLiteral("grid_M"));
  EXPECT_EQ(window->grids()->foodGrid()->contextMenuPolicy(), Qt::CustomContextMenu);
  // An empty day has nothing to save, from any menu.
  popup(foodMenu);
  for (const char* name : {"N_Save1", "N1_Save", "N2_Save", "N_LSave1", "N2_LSave1", "N0_LSave"})
    EXPECT_FALSE(item(name)->isEnabled()) << name;

  enterNoodles();
  zelk::WriteOptionString(ctx, QStringLiteral("Option"), QStringLiteral("SaveDefault"),
                          QStringLiteral("1"));
  ctx.saveMode = 1;
  window->mealsController().pressWholeDayButton();
  popup(dishMenu);
  EXPECT_EQ(item("N_Save1")->text(), QStringLiteral("保存(一周)"));
  EXPECT_EQ(item("N0_LSave")->text(), QStringLiteral("一周数据另存为..."));
  for (const char* name : {"N1_Save", "N2_Save"}) EXPECT_EQ(item(name)->text(), QStringLiteral("保存(一周)"));
  for (const char* name : {"N_LSave1", "N1_LSave1", "N2_LSave1"})
    EXPECT_EQ(item(name)->text(), QStringLiteral("保存当日数据")) << name;
  for (const char* name : {"N_LSave2", "N1_LSave2", "N2_LSave2"}) {
    EXPECT_EQ(item(name)->text(), QStringLiteral("保存三餐记录")) << name;
    EXPECT_FALSE(item(name)->isEnabled()) << name;
  }
  window->foodEntry().pressMealButton(QStringLiteral("午餐"));
  popup();
  for (const char* name : {"N_LSave2", "N1_LSave2", "N2_LSave2"}) {
    EXPECT_EQ(item(name)->text(), QStringLiteral("保存午餐数据")) << name;
    EXPECT_TRUE(item(name)->isEnabled()) << name;
  }
  // A cancelled open dialog changes nothing and raises nothing.
  item("N_Open2")->trigger();
  ASSERT_EQ(dialogs->calls().size(), 1u);
  EXPECT_EQ(dialogs->calls()[0].title, QStringLiteral("打开数据文件"));
  EXPECT_EQ(foodNames(), QStringList{QStringLiteral("小麦")});
}

// After a tab change the items that save the week follow the changed days,
// and those that save the day follow the day shown.
TEST_F(FileMenuTest, SaveItemsAfterATabChangeFollowTheUnsavedDays) {
  enterNoodles();
  zelk::MarkChanged(ctx);
  pickTab(1);
  popup();
  EXPECT_FALSE(item("N_Save1")->isEnabled());   // 保存(当日): this day is empty
  EXPECT_FALSE(item("N0_LSave")->isEnabled());
  EXPECT_FALSE(item("N_LSave2")->isEnabled());
  for (const char* name : {"N_LSave1", "N1_LSave1", "N2_LSave1"})  // 保存一周数据
    EXPECT_TRUE(item(name)->isEnabled()) << name;
  EXPECT_TRUE(window->findChild<QMenu*>(QStringLiteral("N_LSave"))->menuAction()->isEnabled());
  const QString week = user(QStringLiteral("from an empty day.Zlk"));
  dialogs->answer(week);
  item("N_LSave1")->trigger();
  ASSERT_TRUE(QFile::exists(week)) << messages().toStdString();
  EXPECT_EQ(zelk::ReadSaveAlter(ctx, 0), 0);
  EXPECT_EQ(zelk::ReadSaveAlter(ctx, 1), 0);

  // Week save mode: 保存(一周) and its save-as from any tab while a day is
  // unsaved; the day items stay with the day shown.
  zelk::WriteOptionString(ctx, QStringLiteral("Option"), QStringLiteral("SaveDefault"),
                          QStringLiteral("1"));
  ctx.saveMode = 1;
  pickTab(0);
  zelk::MarkChanged(ctx);
  pickTab(2);
  popup(window->gridMenu(true));
  for (const char* name : {"N_Save1", "N1_Save", "N2_Save", "N0_LSave"}) EXPECT_TRUE(item(name)->isEnabled()) << name;
  for (const char* name : {"N_LSave1", "N1_LSave1", "N2_LSave1"}) EXPECT_FALSE(item(name)->isEnabled()) << name;
  dialogs->clear();
  const QString weekAs = user(QStringLiteral("week as.Zlk"));
  dialogs->answer(weekAs);
  item("N0_LSave")->trigger();
  ASSERT_TRUE(QFile::exists(weekAs)) << messages().toStdString();
  EXPECT_EQ(zelk::ReadSaveAlter(ctx, 10), 0);
  // Saved: nothing unsaved is left to save from the empty day.
  popup();
  EXPECT_FALSE(item("N_Save1")->isEnabled());
}

TEST_F(FileMenuTest, GridMenusSaveTheDayAndTheMeal) {
  enter(QStringLiteral("午餐"), QStringLiteral("米饭"), QStringLiteral("小麦"), 80);
  enterNoodles();
  popup(window->gridMenu(false));
  const QString day = user(QStringLiteral("grid.Zlk"));
  dialogs->answer(day);
  item("N2_Save")->trigger();
  ASSERT_TRUE(QFile::exists(day)) << messages().toStdString();
  // Saving keeps the day in meal order.
  EXPECT_EQ(foodMeals(), (QStringList{QStringLiteral("早餐"), QStringLiteral("午餐")}));

  window->foodEntry().pressMealButton(QStringLiteral("午餐"));
  popup(window->gridMenu(true));
  const QString lunch = user(QStringLiteral("lunch.Zlk"));
  dialogs->answer(lunch);
  item("N1_LSave2")->trigger();
  ASSERT_TRUE(QFile::exists(lunch)) << messages().toStdString();
  EXPECT_EQ(dialogs->calls().back().title, QStringLiteral("午餐数据另存为..."));

  item("N_New")->trigger();
  openFile(lunch);
  EXPECT_EQ(foodMeals(), QStringList{QStringLiteral("午餐")}) << messages().toStdString();
  EXPECT_EQ(column(tab(), true, QStringLiteral("饭菜名称")), QStringList{QStringLiteral("米饭")});
  // Appended, the whole day comes after the meal.
  openFile(day, "N_Open3");
  EXPECT_EQ(foodMeals(), (QStringList{QStringLiteral("午餐"), QStringLiteral("早餐"), QStringLiteral("午餐")}));
  EXPECT_EQ(zelk::ReadSaveAlter(ctx, 0), 1);
  EXPECT_TRUE(ctx.dayFilePaths[0].endsWith(QStringLiteral("lunch")));
}

TEST_F(FileMenuTest, WeekRoundTripAndADaySaveAfterItAsksForAName) {
  enterNoodles(100);
  pickTab(3);
  enter(QStringLiteral("晚餐"), QStringLiteral("馒头"), QStringLiteral("小麦"), 150);
  ctx.ini.writeString(iniOf(3), QStringLiteral("性别"), QStringLiteral("Name"),
                      QStringLiteral("女"));
  // Breakfast shows no dish of this day; the day and the week are still
  // there to be saved, only the meal item has nothing.
  window->mealsController().selectMeal(QStringLiteral("早餐"));
  popup();
  EXPECT_TRUE(item("N_LSave1")->isEnabled());
  EXPECT_FALSE(item("N_LSave2")->isEnabled());
  window->mealsController().selectMeal(QStringLiteral("全日"));
  popup();
  const QString week = user(QStringLiteral("week.Zlk"));
  dialogs->answer(week);
  item("N_LSave1")->trigger();  // "保存一周数据" in day save mode
  ASSERT_TRUE(QFile::exists(week)) << messages().toStdString();
  EXPECT_EQ(dialogs->calls().back().title, QStringLiteral("保存一周计算数据"));

  item("N_New")->trigger();
  dialogs->clear();
  EXPECT_TRUE(foodNames().isEmpty());
  EXPECT_FALSE(QFile::exists(iniOf(3)));
  openFile(week);
  EXPECT_EQ(ctx.weekGroupLoaded, 1) << messages().toStdString();
  EXPECT_EQ(ctx.currentTab, 0);
  EXPECT_EQ(foodMeals(), QStringList{QStringLiteral("早餐")});
  EXPECT_EQ(zelk::ReadSex(ctx.ini, iniOf(3)), QStringLiteral("女"));
  pickTab(3);
  EXPECT_EQ(foodMeals(), QStringList{QStringLiteral("晚餐")});
  EXPECT_EQ(column(tab(), false, QStringLiteral("用量")), QStringList{QStringLiteral("150")});

  // Tab 3 remembers the week's path; saving the day must not replace it.
  const QByteArray before = readAll(week);
  zelk::WriteDialogFlag(ctx, QStringLiteral("0"), 3);
  dialogs->clear();
  dialogs->answer(QString());
  popup();
  item("N_Save1")->trigger();
  ASSERT_EQ(dialogs->calls().size(), 1u) << messages().toStdString();
  EXPECT_EQ(dialogs->calls()[0].kind, QStringLiteral("save"));
  EXPECT_EQ(readAll(week), before);
}

TEST_F(FileMenuTest, AFileNamedOnTheCommandLineOpensAtTheFirstShow) {
  enterNoodles();
  const QString file = saveDay(QStringLiteral("cmd day.Zlk"));
  item("N_New")->trigger();
  openWindow({file});
  EXPECT_EQ(foodNames(), QStringList{QStringLiteral("小麦")}) << messages().toStdString();
  // Neither the recent list nor the week's file take it over.
  EXPECT_EQ(zelk::ReadRecentFiles(ctx.labelMode), QStringList{QFileInfo(file).absoluteFilePath()});
  EXPECT_TRUE(ctx.weekFilePath.isEmpty());
  // A week save then asks for its name instead of writing over the day.
  ctx.saveMode = 1;
  zelk::WriteOptionString(ctx, QStringLiteral("Option"), QStringLiteral("SaveDefault"),
                          QStringLiteral("1"));
  zelk::WriteDialogFlag(ctx, QStringLiteral("0"), 10);
  const QByteArray before = readAll(file);
  dialogs->clear();
  dialogs->answer(QString());
  popup();
  item("N_Save1")->trigger();
  ASSERT_EQ(dialogs->calls().size(), 1u) << messages().toStdString();
  EXPECT_EQ(dialogs->calls()[0].title, QStringLiteral("保存一周计算数据"));
  EXPECT_EQ(readAll(file), before);
}

TEST_F(FileMenuTest, NewKeepsTheDayWhenItsSaveIsCancelledOrFails) {
  enterNoodles();
  zelk::MarkChanged(ctx);
  for (const QString& answer : {QString(), user(QStringLiteral("no such folder/x.Zlk"))}) {
    SCOPED_TRACE(answer.toStdString());
    dialogs->clear();
    dialogs->answer(0);  // "保存"
    dialogs->answer(answer);
    item("N_New")->trigger();
    ASSERT_FALSE(dialogs->calls().empty());
    EXPECT_EQ(dialogs->calls().front().text, QStringLiteral("\n  周日数据已更改，是否保存？"));
    EXPECT_EQ(foodNames(), QStringList{QStringLiteral("小麦")});
    EXPECT_EQ(zelk::ReadSaveAlter(ctx, 0), 1);
  }
  EXPECT_TRUE(dialogs->messages().contains(QStringLiteral("保存失败 Error: 0022")));
  // "不保存" empties the day without saving.
  dialogs->answer(2);
  item("N_New")->trigger();
  EXPECT_TRUE(foodNames().isEmpty());
  EXPECT_EQ(zelk::ReadSaveAlter(ctx, 0), 0);
}

// New asks about every changed day as the close does, and 取消 stops it.
TEST_F(FileMenuTest, NewAsksAboutEveryChangedDayAndCancelStopsIt) {
  enterNoodles();
  zelk::MarkChanged(ctx);
  pickTab(3);
  enter(QStringLiteral("晚餐"), QStringLiteral("馒头"), QStringLiteral("小麦"), 150);
  zelk::MarkChanged(ctx);
  const QStringList both{QStringLiteral("\n  周日数据已更改，是否保存？"), QStringLiteral("\n  周三数据已更改，是否保存？")};
  auto asked = [this] {
    QStringList texts;
    for (const ui::DialogCall& c : dialogs->calls())
      if (c.kind == QStringLiteral("question")) texts << c.text;
    return texts;
  };

  // 取消 on the second day: nothing is emptied, both days stay changed.
  dialogs->answer(2);  // 周日: 不保存
  dialogs->answer(3);  // 周三: 取消
  item("N_New")->trigger();
  EXPECT_EQ(asked(), both) << messages().toStdString();
  ASSERT_EQ(dialogs->calls().front().buttons,
            (QStringList{QStringLiteral("保存"), QStringLiteral("全部保存"), QStringLiteral("不保存"), QStringLiteral("取消")}));
  EXPECT_EQ(dialogs->calls().front().title, QStringLiteral("操作提示"));
  EXPECT_EQ(tab(), 3);
  EXPECT_EQ(foodMeals(), QStringList{QStringLiteral("晚餐")});
  EXPECT_EQ(column(0, false, kMeal), QStringList{QStringLiteral("早餐")});
  EXPECT_EQ(zelk::ReadSaveAlter(ctx, 3), 1);
  // The day let go before 取消 is still unsaved: asked about again.
  EXPECT_EQ(zelk::ReadSaveAlter(ctx, 0), 1);

  // 全部保存 saves every changed day, then New empties the week.
  dialogs->clear();
  const QString sunday = user(QStringLiteral("sunday.Zlk"));
  const QString wednesday = user(QStringLiteral("wednesday.Zlk"));
  dialogs->answer(1);  // 全部保存
  dialogs->answer(sunday);
  dialogs->answer(wednesday);
  item("N_New")->trigger();
  EXPECT_EQ(asked().size(), 1) << messages().toStdString();
  EXPECT_TRUE(QFile::exists(sunday)) << messages().toStdString();
  EXPECT_TRUE(QFile::exists(wednesday));
  EXPECT_EQ(tab(), 0);
  EXPECT_TRUE(foodNames().isEmpty());
  EXPECT_FALSE(QFile::exists(iniOf(3)));

  // In week save mode the week is asked about once; 取消 keeps it.
  zelk::WriteOptionString(ctx, QStringLiteral("Option"), QStringLiteral("SaveDefault"),
                          QStringLiteral("1"));
  ctx.saveMode = 1;
  enterNoodles();
  zelk::MarkChanged(ctx);
  dialogs->clear();
  dialogs->answer(2);  // 取消
  item("N_New")->trigger();
  ASSERT_EQ(asked(), QStringList{QStringLiteral("\n  数据已更改，是否保存？")}) << messages().toStdString();
  EXPECT_EQ(dialogs->calls().front().buttons,
            (QStringList{QStringLiteral("保存"), QStringLiteral("不保存"), QStringLiteral("取消")}));
  EXPECT_EQ(foodNames(), QStringList{QStringLiteral("小麦")});
  EXPECT_EQ(zelk::ReadSaveAlter(ctx, 10), 1);
}

TEST_F(FileMenuTest, CloseAsksAndSavesTheChangedDay) {
  enterNoodles();
  zelk::MarkChanged(ctx);
  const QString file = user(QStringLiteral("at close.Zlk"));
  dialogs->answer(0);  // "保存"
  dialogs->answer(file);
  EXPECT_TRUE(window->close()) << messages().toStdString();
  ASSERT_TRUE(QFile::exists(file));
  EXPECT_FALSE(QFileInfo::exists(app.file(QStringLiteral("Working"))));
  // The file holds the day: a fresh window opens it.
  openWindow();
  openFile(file);
  EXPECT_EQ(foodNames(), QStringList{QStringLiteral("小麦")}) << messages().toStdString();
}

TEST_F(FileMenuTest, ResetItemRestoresTheDefaultFolderAndRestarts) {
  zelk::WriteFilePath(ctx, QStringLiteral("/elsewhere/"));
  dialogs->answer(ui::MsgResult::No);
  item("N_Reset")->trigger();
  EXPECT_TRUE(window->isVisible());
  EXPECT_EQ(zelk::ReadFilePath(ctx), QStringLiteral("/elsewhere/"));

  dialogs->answer(ui::MsgResult::Yes);
  item("N_Reset")->trigger();
  EXPECT_FALSE(window->isVisible()) << messages().toStdString();
  EXPECT_EQ(zelk::ReadFilePath(ctx), app.path() + QStringLiteral("UserFile/"));
  EXPECT_EQ(started, QStringList{app.path() + QStringLiteral("ZELK")});
  ASSERT_EQ(dialogs->calls().size(), 2u) << messages().toStdString();
  EXPECT_TRUE(dialogs->calls()[1].text.startsWith(QStringLiteral("此操作可使在打开或保存文件时，使用初始的默认文件夹")));
}

TEST_F(FileMenuTest, ResortByMealFromTheOperationsMenu) {
  enter(QStringLiteral("晚餐"), QStringLiteral("馒头"), QStringLiteral("小麦"), 50);
  enter(QStringLiteral("早加餐"), QStringLiteral("饼干"), QStringLiteral("小麦"), 20);
  enterNoodles();
  // A second dish on the same link: its foods still come once.
  db::Table& dishes = dm->day.dishes;
  dishes.append();
  dishes.setValue(kMeal, QStringLiteral("晚餐"));
  dishes.setValue(QStringLiteral("关联"), QStringLiteral("晚餐馒头"));
  dishes.setValue(QStringLiteral("饭菜名称"), QStringLiteral("馒头"));
  if (dishes.state() != db::State::Browse) dishes.post();
  popup(window->operationsMenu());
  ASSERT_TRUE(item("N47")->isVisible());
  EXPECT_EQ(item("N47")->text(), QStringLiteral("按餐别重新排序"));
  item("N47")->trigger();
  EXPECT_EQ(foodMeals(), (QStringList{QStringLiteral("早餐"), QStringLiteral("晚餐"), QStringLiteral("早加餐")}))
      << messages().toStdString();
  EXPECT_EQ(dishMeals(), (QStringList{QStringLiteral("早餐"), QStringLiteral("晚餐"), QStringLiteral("晚餐"),
                                     QStringLiteral("早加餐")}));
  EXPECT_EQ(zelk::ReadSaveAlter(ctx, 0), 1);
}

TEST_F(FileMenuTest, SummaryTabAveragesTheDaysAndItsFileReopensThere) {
  enterNoodles(100);
  window->resultsController().refreshResults(1);
  const double oneDay =
      evaluation::panelText(window->results()->model(), QStringLiteral("FPanel_Y2")).toDouble();
  ASSERT_GT(oneDay, 0);
  pickTab(2);
  enterNoodles(300);
  QTabBar* tabs = window->grids()->tabs();
  ASSERT_FALSE(tabs->isTabVisible(7));

  // The progress bars follow the merge and go when it has ended.
  zelk::WeekSummary& summary = window->dayFiles().summary();
  const auto bars = summary.progress;
  std::vector<zelk::SummaryProgress> steps;
  summary.progress = [&](const zelk::SummaryProgress& p) {
    steps.push_back(p);
    bars(p);
  };
  window->sideButtons()->button(QStringLiteral("SpeedButton_HZ"))->click();
  ASSERT_TRUE(tabs->isTabVisible(7)) << messages().toStdString();
  EXPECT_EQ(tabs->currentIndex(), 7);
  ASSERT_FALSE(steps.empty());
  EXPECT_FALSE(steps.back().shown);
  EXPECT_EQ(steps[steps.size() - 2].day, 2);
  EXPECT_EQ(steps[steps.size() - 2].rows, steps[steps.size() - 2].rowCount);
  EXPECT_EQ(steps[steps.size() - 2].rowCount, 2);  // one dish, one food
  EXPECT_TRUE(window->findChild<QProgressBar*>(QStringLiteral("FlatProgressBar2"))->isHidden());
  EXPECT_TRUE(window->findChild<QProgressBar*>(QStringLiteral("GradProgress1"))->isHidden());
  EXPECT_TRUE(dialogs->messages().contains(QStringLiteral("2日汇总完毕"))) << messages().toStdString();
  for (const ui::DialogCall& c : dialogs->calls()) {
    if (c.text == QStringLiteral("2日汇总完毕")) {
      EXPECT_EQ(c.messageButtons, ui::MsgButtons::Yes);
    }
  }
  EXPECT_EQ(window->windowTitle(), QStringLiteral("2日汇总结果"));
  EXPECT_EQ(window->grids()->foodGrid()->model(), &dm->day.summaryFoodsModel);
  EXPECT_EQ(column(7, false, QStringLiteral("用量")), QStringList{QStringLiteral("400")});
  // The figures are per day: the average of 100 g and 300 g.
  EXPECT_NEAR(
      evaluation::panelText(window->results()->model(), QStringLiteral("FPanel_Y2")).toDouble(),
      2 * oneDay, 1.0);
  EXPECT_EQ(zelk::ReadIniWorks(ctx.ini, iniOf(7)), 2);

  popup();
  EXPECT_EQ(item("N_Save1")->text(), QStringLiteral("保存(汇总)"));
  EXPECT_TRUE(item("N_Save1")->isEnabled());
  // The caption "2日汇总结果" is no file: the name is asked for.
  const QString file = user(QStringLiteral("summary.Zlk"));
  dialogs->clear();
  dialogs->answer(file);
  item("N_Save1")->trigger();
  ASSERT_TRUE(QFile::exists(file)) << messages().toStdString();
  ASSERT_EQ(dialogs->calls().size(), 1u) << messages().toStdString();
  EXPECT_EQ(dialogs->calls()[0].kind, QStringLiteral("save"));

  // The summary tab takes no file: its open items are disabled.
  const QString day = user(QStringLiteral("a day.Zlk"));
  ASSERT_TRUE(QFile::copy(file, day));
  openFile(day);
  EXPECT_FALSE(item("N_Open2")->isEnabled());
  dialogs->clear();
  EXPECT_EQ(ctx.currentTab, 7);
  EXPECT_TRUE(dm->day.summaryFoods.isOpen());
  EXPECT_EQ(column(7, false, QStringLiteral("用量")), QStringList{QStringLiteral("400")});

  window->sideButtons()->button(QStringLiteral("fcImageBtn1"))->click();
  EXPECT_FALSE(tabs->isTabVisible(7));
  EXPECT_EQ(tabs->currentIndex(), 0);
  pickTab(4);
  openFile(file);
  EXPECT_TRUE(tabs->isTabVisible(7)) << messages().toStdString();
  EXPECT_EQ(ctx.currentTab, 7);
  EXPECT_EQ(column(7, false, QStringLiteral("用量")), QStringList{QStringLiteral("400")});
}

TEST_F(FileMenuTest, SummaryRefusesDaysOfDifferentPregnancy) {
  enterNoodles();
  pickTab(1);
  enterNoodles();
  ctx.ini.writeString(iniOf(1), QStringLiteral("孕妇Box"), QStringLiteral("Name"),
                      QStringLiteral("True"));
  ctx.ini.writeString(iniOf(1), QStringLiteral("孕妇"), QStringLiteral("YQ"),
                      QStringLiteral("孕中期"));
  window->sideButtons()->button(QStringLiteral("SpeedButton_HZ"))->click();
  EXPECT_FALSE(window->grids()->tabs()->isTabVisible(7));
  EXPECT_TRUE(dialogs->messages().filter(QStringLiteral("孕期不统一，不能汇总。")).size() == 1) << messages().toStdString();
  EXPECT_EQ(ctx.currentTab, 0);
}

TEST_F(FileMenuTest, RefusedFilesLeaveTheWindowAsItWas) {
  enterNoodles();
  const QString good = saveDay(QStringLiteral("good.Zlk"));
  pickTab(5);
  enter(QStringLiteral("午餐"), QStringLiteral("米饭"), QStringLiteral("小麦"), 70);
  const QString week = user(QStringLiteral("week.Zlk"));
  popup();
  dialogs->answer(week);
  item("N_LSave1")->trigger();
  ASSERT_TRUE(QFile::exists(week)) << messages().toStdString();
  pickTab(0);
  const QStringList before = foodNames();
  const QByteArray iniBefore = readAll(iniOf(0));
  const QString pathBefore = ctx.dayFilePaths[0];

  const QByteArray bytes = readAll(good);
  const QString truncated = user(QStringLiteral("truncated.Zlk"));
  ASSERT_TRUE(app.write(QStringLiteral("UserFile/truncated.Zlk"), bytes.left(bytes.size() / 2)));
  dialogs->clear();
  openFile(truncated);
  EXPECT_EQ(dialogs->messages(), QStringList{QStringLiteral("无效的数据文件！ Error: 0102")});
  // The week while days hold data: "No" keeps them.
  dialogs->answer(week);
  dialogs->answer(ui::MsgResult::No);
  item("N_Open2")->trigger();
  EXPECT_TRUE(dialogs->calls().back().text.contains(QStringLiteral("将要打开一周的计算文件"))) << messages().toStdString();
  EXPECT_EQ(ctx.weekGroupLoaded, 0);
  EXPECT_EQ(foodNames(), before);
  EXPECT_EQ(readAll(iniOf(0)), iniBefore);
  EXPECT_EQ(ctx.dayFilePaths[0], pathBefore);
  pickTab(5);
  EXPECT_EQ(foodMeals(), QStringList{QStringLiteral("午餐")});
  EXPECT_TRUE(QDir(app.file(QStringLiteral("Temp_"))).entryList({QStringLiteral("Restore*")}, QDir::Dirs).isEmpty());
}

TEST_F(FileMenuTest, AFileOfTheOlderLayoutOpensConverted) {
  // A day whose food table has the 28 values of older versions and the
  // meal "加餐".
  const QString stage = app.mkdir(QStringLiteral("stage"));
  db::FieldDefs old = {{QStringLiteral("BH"), db::FieldType::String, 8},
                       {QStringLiteral("Name"), db::FieldType::String, 28},
                       {QStringLiteral("用量"), db::FieldType::Float, 0}};
  for (int i = 1; i <= nutrients::kOldCount; ++i)
    old.push_back({QStringLiteral("Y%1").arg(i, 2, 10, QLatin1Char('0')), db::FieldType::Float, 0});
  for (const char* f : {"类别", "餐别", "关联"}) old.push_back({QString::fromUtf8(f), db::FieldType::String, 60});
  db::Table foods;
  foods.bind(stage, QStringLiteral("Zelk_S.Dat"));
  foods.createTable(old);
  foods.open();
  foods.append();
  foods.setValue(QStringLiteral("Name"), QStringLiteral("苹果"));
  foods.setValue(QStringLiteral("用量"), 100.0);
  foods.setValue(QStringLiteral("Y01"), 52.0);
  foods.setValue(kMeal, QStringLiteral("加餐"));
  foods.setValue(QStringLiteral("关联"), QStringLiteral("加餐水果"));
  foods.post();
  foods.close();
  db::Table dishes;
  dishes.bind(stage, QStringLiteral("Zelk_M.Dat"));
  dishes.createTable(layouts::dayDishFields());
  dishes.open();
  dishes.append();
  dishes.setValue(QStringLiteral("饭菜名称"), QStringLiteral("水果"));
  dishes.setValue(kMeal, QStringLiteral("加餐"));
  dishes.setValue(QStringLiteral("关联"), QStringLiteral("加餐水果"));
  dishes.post();
  dishes.close();
  ctx.ini.writeString(QDir(stage).filePath(QStringLiteral("Zelk.ini")),
                      QStringLiteral("ZElkOption"), QStringLiteral("Works"), QStringLiteral("10"));
  zelk::Archive archive;
  archive.setSaveFileID(true);
  const QString file = user(QStringLiteral("old.Zlk"));
  ASSERT_TRUE(archive.pack({QDir(stage).filePath(QStringLiteral("*"))}, file));

  openFile(file);
  EXPECT_EQ(foodNames(), QStringList{QStringLiteral("苹果")}) << messages().toStdString();
  EXPECT_EQ(foodMeals(), QStringList{QStringLiteral("午加餐")});
  EXPECT_EQ(dishMeals(), QStringList{QStringLiteral("午加餐")});
  EXPECT_EQ(column(0, false, nutrients::dayField(nutrients::currentFromOld(0))), QStringList{QStringLiteral("52")});
  EXPECT_EQ(column(0, false, nutrients::dayField(nutrients::kCount - 1)), QStringList{QString()});
}

// The old file stays when the new one cannot be written beside it.
TEST_F(FileMenuTest, SaveThatCannotWriteItsTemporaryFileKeepsTheOldFile) {
  enterNoodles();
  // The temporary name (the target's plus a suffix) is too long for the
  // folder, while the target itself exists.
  const QString name = QString(250, QLatin1Char('d')) + QStringLiteral(".Zlk");
  ASSERT_TRUE(app.write(QStringLiteral("UserFile/") + name, "old day"));
  popup();
  dialogs->answer(user(name));
  item("N_Save1")->trigger();
  EXPECT_EQ(readAll(user(name)), QByteArray("old day"));
  EXPECT_TRUE(dialogs->messages().contains(QStringLiteral("保存失败 Error: 0022"))) << messages().toStdString();
  EXPECT_EQ(zelk::ReadSaveAlter(ctx, 0), 1);
  EXPECT_EQ(foodNames(), QStringList{QStringLiteral("小麦")});
  EXPECT_EQ(QDir(app.file(QStringLiteral("UserFile"))).entryList(QDir::Files).size(), 1);
}

TEST_F(FileMenuTest, SaveIntoAReadOnlyFolderKeepsTheOldFile) {
  enterNoodles();
  const QString folder = app.mkdir(QStringLiteral("UserFile/ro"));
  const QString file = QDir(folder).filePath(QStringLiteral("day.Zlk"));
  ASSERT_TRUE(app.write(QStringLiteral("UserFile/ro/day.Zlk"), "old day"));
  ASSERT_TRUE(QFile::setPermissions(folder, QFile::ReadOwner | QFile::ExeOwner));
  struct Restore {
    QString folder;
    ~Restore() { QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner); }
  } restore{folder};
  if (::access(folder.toLocal8Bit().constData(), W_OK) == 0)
    GTEST_SKIP() << "this user can write into a read-only folder";
  popup();
  dialogs->answer(file);
  item("N_Save1")->trigger();
  EXPECT_EQ(readAll(file), QByteArray("old day"));
  EXPECT_TRUE(dialogs->messages().contains(QStringLiteral("保存失败 Error: 0022"))) << messages().toStdString();
  EXPECT_EQ(zelk::ReadSaveAlter(ctx, 0), 1);
}

TEST_F(FileMenuTest, ASummaryTableThatCannotBeEmptiedClosesKeepingTheWorkspace) {
  enterNoodles();
  pickTab(1);
  enterNoodles();
  // Neither summary table can be made: a folder stands in their place.
  QDir().mkpath(app.file(QStringLiteral("Working/Zelk7_M.dat")));
  QDir().mkpath(app.file(QStringLiteral("Working/Zelk7_s.dat")));
  // The summary button then refuses quietly; emptying them is fatal.
  window->sideButtons()->button(QStringLiteral("SpeedButton_HZ"))->click();
  EXPECT_FALSE(window->grids()->tabs()->isTabVisible(7));
  EXPECT_TRUE(window->isVisible());
  EXPECT_FALSE(window->dayFiles().summary().EmptySummaryTables());
  EXPECT_FALSE(window->isVisible());
  EXPECT_TRUE(dialogs->messages().filter(QStringLiteral("程序结束运行")).size() >= 1) << messages().toStdString();
  EXPECT_TRUE(QFile::exists(app.file(QStringLiteral("Working/Zelk0_s.dat"))));
  EXPECT_TRUE(QFile::exists(app.file(QStringLiteral("Working/Zelk1_s.dat"))));
  EXPECT_TRUE(QFile::exists(app.file(QStringLiteral("Working/Zelk1.ini"))));
}

}  // namespace

// The archive lets window events run while it writes. A close that gets
// through then (the window manager's, or the user's second one) waits for
// the save instead of releasing the workspace under it, no second save
// starts inside the first, and the window closes once the save is done.
TEST_F(FileMenuTest, ACloseDuringASaveWaitsForTheSaveAndThenCloses) {
  enum class Close { Direct, Queued };
  for (const Close how : {Close::Direct, Close::Queued}) {
    SCOPED_TRACE(int(how));
    dropWindow();
    QDir(app.file(QStringLiteral("Working"))).removeRecursively();
    openWindow();
    enterNoodles();
    zelk::MarkChanged(ctx);
    const QString file = user(QStringLiteral("long save.Zlk"));
    QFile::remove(file);
    int progressCalls = 0;
    bool refusedInside = false;
    ctx.backupFile1.OnProgress = [&](zelk::Archive&, const QString&, int, bool&) {
      if (progressCalls++ > 0) return;
      if (how == Close::Direct) refusedInside = !window->close();
      // A second save asked for meanwhile does not start, and the window
      // takes no clicks: its tables are the save's.
      item("N_Save1")->trigger();
      item("N_New")->trigger();
      QTabBar* tabs = window->grids()->tabs();
      QSignalSpy tabChanges(tabs, &QTabBar::currentChanged);
      QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(1).center());
      EXPECT_EQ(tabChanges.count(), 0);
    };
    struct Reset {
      zelk::Archive& archive;
      ~Reset() { archive.OnProgress = nullptr; }
    } reset{ctx.backupFile1};
    if (how == Close::Queued) QTimer::singleShot(0, window.get(), [this] { window->close(); });
    popup();
    dialogs->clear();
    dialogs->answer(file);
    // Were the close question asked under the save, "不保存" would release
    // the workspace the save is writing.
    dialogs->answer(2);
    item("N_Save1")->trigger();
    EXPECT_GT(progressCalls, 0);
    if (how == Close::Direct) {
      EXPECT_TRUE(refusedInside);
    }
    ASSERT_TRUE(QFile::exists(file)) << messages().toStdString();
    EXPECT_FALSE(messages().contains(QStringLiteral("保存失败 Error: 0022"))) << messages().toStdString();
    EXPECT_EQ(dialogs->calls().size(), 1u) << messages().toStdString();
    EXPECT_EQ(window->grids()->tabs()->currentIndex(), 0);
    // Saved, so the close that waited asked nothing and went through.
    EXPECT_FALSE(window->isVisible());
    EXPECT_FALSE(window->lifecycle().busy());
    EXPECT_FALSE(QFileInfo::exists(app.file(QStringLiteral("Working"))));
    dialogs->clear();
    openWindow();
    openFile(file);
    EXPECT_EQ(foodNames(), QStringList{QStringLiteral("小麦")}) << messages().toStdString();
  }
}

// With ZELK_SCREENSHOT_DIR set: the summary tab of two days as built, and
// again after a day tab, with the window title beside it.
TEST_F(FileMenuTest, SummaryScreenshots) {
  const QString dir = qEnvironmentVariable("ZELK_SCREENSHOT_DIR");
  if (dir.isEmpty()) GTEST_SKIP() << "ZELK_SCREENSHOT_DIR not set";
  enterNoodles(100);
  pickTab(2);
  enterNoodles(300);
  window->sideButtons()->button(QStringLiteral("SpeedButton_HZ"))->click();
  QStringList titles;
  auto shoot = [&](const char* name) {
    QApplication::processEvents();
    EXPECT_TRUE(window->grab().save(QDir(dir).filePath(QString::fromLatin1(name))));
    titles << window->windowTitle();
  };
  shoot("summary-built.png");
  pickTab(0);
  pickTab(7);
  shoot("summary-again.png");
  QFile f(QDir(dir).filePath(QStringLiteral("summary-titles.txt")));
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write(titles.join(QLatin1Char('\n')).toUtf8());
}
