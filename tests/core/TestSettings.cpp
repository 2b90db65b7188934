/*
 * Checks the free functions that read and write settings in Options.ini and in the workspace files
 * under Working, against real files in a temporary folder. The usual route is to write ini text to
 * disk, call a reader through the program context or directly on its ini cache, and compare the
 * result with the stored value or the reader's default. Several readers also leave their result in
 * the context, and DayCaptions turns the shown state into status panel texts and column titles, so
 * the tests look at return value, context and captions together. The later tests cover the
 * Options.ini template, how a workspace file is filled from it, and how the window state is
 * refreshed from a workspace.
 */
#include "core/settings/OptionsTemplate.h"
#include "core/settings/Settings.h"

#include "daywindow/DayCaptions.h"
#include "platform/dialogs/ScriptedDialogs.h"
#include "platform/ini/IniFile.h"
#include "platform/text/Gbk.h"
#include "prompting/DialogPrompter.h"
#include "tests/support/TempAppDir.h"
#include "tests/support/TestContext.h"

#include <QFile>
#include <gtest/gtest.h>

using namespace zelk;

namespace {

QString u(const char* s) { return QString::fromUtf8(s); }

// A temporary application folder and a fresh program state for each test.
class SettingsTest : public ::testing::Test {
 protected:
  // Must stay declared before ctx: members are initialised in declaration order, and ctx is built
  // from this folder's path.
  TempAppDir app_;
  zelk::AppContext ctx{app_.path()};
  void SetUp() override {}
  void TearDown() override {}
  // Encodes the text as GBK before writing it. ASSERT_TRUE in a void helper leaves just the
  // helper, so after a failed write the calling test still runs on, though it is marked as failed.
  void writeOptions(const char* text) {
    ASSERT_TRUE(app_.write(QStringLiteral("Options.ini"), gbk::encode(u(text))));
  }
  // Builds the expected path on its own instead of asking WorkspaceIniPath: 3 gives
  // Working/Zelk3.ini, and with the prefix Yybq it gives the label file Working/Yybq3.ini.
  QString ws(int n, const char* prefix = "Zelk") const {
    return app_.file(QStringLiteral("Working/%1%2.ini").arg(QLatin1String(prefix)).arg(n));
  }
};

}  // namespace

// Runs every program-wide reader over three files: none, one that lacks or garbles the wanted
// keys, and one that sets them. The first two must give the same defaults, so a key that is
// missing or not a number counts as unset.
TEST_F(SettingsTest, ProgramWideDefaultsOnFreshAndPartialFiles) {
  struct Case {
    const char* options;  // Options.ini text, nullptr for no file
    QString filePath, imeName;
    int imeMode, week, saveAlter3, dialog10, workMode, saveMode, diners;
    bool dishFirst;
    const char* ratio0;
  };
  // In the second row SaveAlter0 must not leak into the answer for SaveAlter3, which stays 111,
  // and Week=x reads as 0. In the third row each value differs from its default, so a reader that
  // ignored the file would fail.
  const Case cases[] = {
      {nullptr, {}, {}, 0, 0, 111, 111, 1, 0, 1, true, "25～30 ％"},
      {"[ZElkOption]\r\nSaveAlter0=1\r\n[Option]\r\nWeek=x\r\n", {}, {}, 0, 0, 111, 111, 1, 0, 1, true,
       "25～30 ％"},
      {"[ZElkOption]\r\nFielpath=/home/u/days\r\nSaveAlter3=0\r\nDialog10=1\r\n[IME]\r\nName=拼音\r\nIme=2\r\n"
       "[Option]\r\nWeek=1\r\nSaveDefault=1\r\n[MDbBox]\r\nMDBase=0\r\n[ButtonMov]\r\nDefault1=0\r\n"
       "[就餐人数]\r\nInt=4\r\n[三餐能量比]\r\nEditBF=20\r\n",
       QStringLiteral("/home/u/days"), QStringLiteral("拼音"), 2, 1, 0, 1, 0, 1, 4, false, "20 ％"},
  };
  for (const Case& c : cases) {
    // The context is shared by the three rounds, so the file has to go first; otherwise the
    // settings of one case would be read in the next.
    QFile::remove(app_.file(QStringLiteral("Options.ini")));
    if (c.options) writeOptions(c.options);
    EXPECT_EQ(ReadFilePath(ctx), c.filePath);
    EXPECT_EQ(ReadImeName(ctx), c.imeName);
    EXPECT_EQ(ReadImeMode(ctx), c.imeMode);
    EXPECT_EQ(ReadWeekOption(ctx), c.week);
    EXPECT_EQ(ReadSaveAlter(ctx, 3), c.saveAlter3);
    EXPECT_EQ(ReadDialogFlag(ctx, 10), c.dialog10);
    EXPECT_EQ(ReadWorkMode(ctx), c.workMode);
    EXPECT_EQ(ReadSaveMode(ctx), c.saveMode);
    // ReadSaveMode also stores its result in the context, and the status panel below is built from
    // that. Checking the return value alone would miss a caption left behind.
    EXPECT_EQ(ctx.saveMode, c.saveMode);
    EXPECT_EQ(
        DayCaptions::of(ctx.shown).statusPanels[2],
        c.saveMode ? QStringLiteral("保存模式: 一周数据") : QStringLiteral("保存模式: 当日数据"));
    EXPECT_EQ(ReadDishEntryMode(ctx), c.dishFirst);
    EXPECT_EQ(ctx.dishEntryFirstButtonDown, c.dishFirst);
    EXPECT_EQ(ReadDinersAndMealRatios(ctx), c.diners);
    EXPECT_EQ(ctx.mealRatios[0], u(c.ratio0));
    EXPECT_EQ(ctx.recommendedShares[0], u(c.ratio0));
    // No case sets the dinner share, so it keeps its default even in the last round, where
    // breakfast comes from the file: one missing ratio does not depend on the others.
    EXPECT_EQ(ctx.mealRatios[2], QStringLiteral("30～35 ％"));
  }
  // Reading is free of side effects on disk: none of the readers above may create the workspace
  // folder.
  EXPECT_FALSE(QFile::exists(app_.file(QStringLiteral("Working"))));
}

TEST_F(SettingsTest, WritesReadBack) {
  int notified = 0;
  ctx.shownChanged = [&] { ++notified; };
  EXPECT_TRUE(WriteFilePath(ctx, QStringLiteral("/data/周一")));
  EXPECT_TRUE(WriteWeekOption(ctx, 0));
  EXPECT_TRUE(WriteSaveAlter(ctx, QStringLiteral("1"), 10));
  EXPECT_TRUE(WriteDialogFlag(ctx, QStringLiteral("0"), 2));
  EXPECT_TRUE(WriteWorkMode(ctx, 0));
  EXPECT_TRUE(WriteDishEntryMode(ctx, false));
  EXPECT_TRUE(WriteOptionInt(ctx, QStringLiteral("Windows"), QStringLiteral("Top"), 87));
  EXPECT_TRUE(WriteOptionString(ctx, QStringLiteral("WordDot"), QStringLiteral("FileName"),
                                QStringLiteral("YGCP01.dot")));
  EXPECT_EQ(ReadFilePath(ctx), QStringLiteral("/data/周一"));
  EXPECT_EQ(ReadSaveAlter(ctx, 10), 1);
  EXPECT_EQ(ReadDialogFlag(ctx, 2), 0);
  EXPECT_EQ(ReadWorkMode(ctx), 0);
  EXPECT_FALSE(ReadDishEntryMode(ctx));
  EXPECT_EQ(ReadOptionInt(ctx, QStringLiteral("Windows"), QStringLiteral("Top"), 1), 87);
  // Left was not written, so the fallback passed in comes back, while Top next to it in the same
  // section gives the stored 87.
  EXPECT_EQ(ReadOptionInt(ctx, QStringLiteral("Windows"), QStringLiteral("Left"), 1), 1);
  EXPECT_EQ(ReadOptionString(ctx, QStringLiteral("WordDot"), QStringLiteral("FileName")),
            QStringLiteral("YGCP01.dot"));
  EXPECT_EQ(ReadOptionString(ctx, QStringLiteral("WordDot"), QStringLiteral("FilePath")),
            QString());
  EXPECT_EQ(ctx.ini.readString(app_.file(QStringLiteral("Options.ini")),
                               QStringLiteral("ButtonMov"), QStringLiteral("Default1")),
            QStringLiteral("0"));
  // Without a value argument WriteDishEntryMode stores the flag held in the context. The flag is
  // turned to true by hand here because the read above left false stored.
  ctx.dishEntryFirstButtonDown = true;
  EXPECT_TRUE(WriteDishEntryMode(ctx));
  EXPECT_TRUE(ReadDishEntryMode(ctx));
  // A lower bound, since the number of times the shown state reports a change is not part of the
  // contract.
  EXPECT_GE(notified, 2);
  // A file named in another case is the same file.
  QFile::rename(app_.file(QStringLiteral("Options.ini")), app_.file(QStringLiteral("OPTIONS.INI")));
  // A fresh folder would give work mode 1, as the defaults test shows, so the 0 written earlier
  // proves that the renamed file was found.
  EXPECT_EQ(ReadWorkMode(ctx), 0);
}

// These readers take an ini cache and a path instead of the context, so they work on any settings
// file. The test reads the same path first without a file and then with one, which also requires
// the cache to notice that the file has appeared.
TEST_F(SettingsTest, PerFileReaders) {
  const QString p = app_.file(QStringLiteral("x.ini"));
  // Missing file: every default.
  EXPECT_EQ(ReadAgeBandName(ctx.ini, p), QString());
  // 111 stands for an age band that is not set and differs from a stored 0; the works reader below
  // uses 11 in the same way.
  EXPECT_EQ(ReadAgeBand(ctx.ini, p), 111);
  EXPECT_EQ(ReadSex(ctx.ini, p), QStringLiteral("男"));
  EXPECT_EQ(ReadActivityLevel(ctx.ini, p), QStringLiteral("轻体力"));
  EXPECT_EQ(ReadPregnantFlag(ctx.ini, p), QStringLiteral("False"));
  EXPECT_EQ(ReadPregnancyStage(ctx.ini, p), QStringLiteral("无"));
  EXPECT_EQ(ReadLactatingFlag(ctx.ini, p), QStringLiteral("False"));
  EXPECT_EQ(ReadEnergyUnit(ctx.ini, p), QString());
  EXPECT_EQ(ReadEnergyUnitIndex(ctx.ini, p), 0);
  EXPECT_EQ(ReadWeightUnit(ctx.ini, p), QString());
  EXPECT_EQ(ReadWeightUnitIndex(ctx.ini, p), 0);
  EXPECT_EQ(ReadWeightAttribute(ctx.ini, p), QStringLiteral("净重"));
  EXPECT_EQ(ReadIniWorks(ctx.ini, p), 11);

  ASSERT_TRUE(app_.write(QStringLiteral("x.ini"),
                         gbk::encode(u("[年龄段]\r\nInt=6\r\nName=6～\r\n[性别]\r\nName=女\r\n[能量单位]\r\n"
                                       "Int=1\r\nName=kJ\r\n[重量单位]\r\nName=两\r\nInt=2\r\n"
                                       "[ZElkOption]\r\nWorks=3\r\n[输入方式]\r\nName=毛重\r\n"))));
  EXPECT_EQ(ReadAgeBandName(ctx.ini, p), QStringLiteral("6～"));
  EXPECT_EQ(ReadAgeBand(ctx.ini, p), 6);
  EXPECT_EQ(ReadSex(ctx.ini, p), QStringLiteral("女"));
  // The file has no section for the activity level, so the default survives although the keys
  // around it are now read from the file.
  EXPECT_EQ(ReadActivityLevel(ctx.ini, p), QStringLiteral("轻体力"));
  EXPECT_EQ(ReadEnergyUnit(ctx.ini, p), QStringLiteral("kJ"));
  EXPECT_EQ(ReadEnergyUnitIndex(ctx.ini, p), 1);
  EXPECT_EQ(ReadWeightUnit(ctx.ini, p), QStringLiteral("两"));
  EXPECT_EQ(ReadWeightUnitIndex(ctx.ini, p), 2);
  EXPECT_EQ(ReadIniWorks(ctx.ini, p), 3);
  // The older key stands in for a missing weight attribute; the newer wins.
  EXPECT_EQ(ReadWeightAttribute(ctx.ini, p), QStringLiteral("毛重"));
  // The older key remains in the file with 毛重, so getting 净重 afterwards shows that the newer key
  // takes precedence and is not merely a substitute.
  ASSERT_TRUE(ctx.ini.writeString(p, QStringLiteral("重量属性"), QStringLiteral("Name"),
                                  QStringLiteral("净重")));
  EXPECT_EQ(ReadWeightAttribute(ctx.ini, p), QStringLiteral("净重"));
}

TEST_F(SettingsTest, WorkspacePathsAndChangeMarks) {
  ctx.currentTab = 3;
  EXPECT_EQ(WorkspaceIniPath(ctx), ws(3));
  ctx.labelMode = true;
  EXPECT_EQ(WorkspaceIniPath(ctx), ws(3, "Yybq"));
  // Tab 7, the summary, keeps its Zelk file in label mode; the day tabs switch to the Yybq prefix.
  EXPECT_EQ(WorkspaceIniPath(ctx, 7), ws(7));
  ctx.labelMode = false;

  app_.mkdir(QStringLiteral("Working"));
  ASSERT_TRUE(app_.write(QStringLiteral("Working/Zelk7.ini"), "[ZElkOption]\r\nWorks=5\r\n[就餐人数]\r\nInt=3\r\n"));
  ASSERT_TRUE(app_.write(QStringLiteral("Working/Yybq0.ini"), gbk::encode(u("[就餐人数]\r\nInt=9\r\n"))));
  EXPECT_EQ(ReadWorkspaceWorks(ctx, 7), 5);
  EXPECT_EQ(ReadWorkspaceWorks(ctx, 2), 11);
  // There is no Zelk0.ini, so the diners default to 1. Once label mode is on, the same call reads
  // Yybq0.ini and gives 9, while the works of tab 7 still come from Zelk7.ini.
  EXPECT_EQ(ReadWorkspaceDiners(ctx, 0), 1);
  ctx.labelMode = true;
  EXPECT_EQ(ReadWorkspaceDiners(ctx, 0), 9);
  EXPECT_EQ(ReadWorkspaceWorks(ctx, 7), 5);

  // The current tab is still 3, so mark 3 is set. Mark 10 belongs to the week: in day mode it
  // stays unset at 111, and it becomes 1 when the save mode is 1.
  MarkChanged(ctx);
  EXPECT_EQ(ReadSaveAlter(ctx, 3), 1);
  EXPECT_EQ(ReadSaveAlter(ctx, 10), 111);
  ctx.saveMode = 1;
  MarkChanged(ctx);
  EXPECT_EQ(ReadSaveAlter(ctx, 10), 1);
}

TEST_F(SettingsTest, KeyboardLayoutNames) {
  EXPECT_EQ(UsKeyboardLayoutName(), QStringLiteral("00000409"));
  EXPECT_EQ(KeyboardLayoutName(0x09, 1), QStringLiteral("00000409"));
  // The name is the Windows language identifier as eight hex digits, with the sublanguage shifted
  // left by ten bits and joined to the primary language. Here 2 << 10 is 0x0800, and with 0x04
  // that makes 0x0804. The last case fills all six sublanguage bits: 0x3F << 10 is 0xFC00, giving
  // FC0C.
  EXPECT_EQ(KeyboardLayoutName(0x04, 2), QStringLiteral("00000804"));
  EXPECT_EQ(KeyboardLayoutName(0x0C, 0x3F), QStringLiteral("0000FC0C"));
}

TEST_F(SettingsTest, EnsureWeightUnitAsksOnlyWhenUnset) {
  app_.mkdir(QStringLiteral("Working"));
  ui::ScriptedDialogsScope dialogs;
  zelk::DialogPrompter prompter{*dialogs};
  int opened = 0, defaults = 0;
  auto open = [&] { ++opened; };
  // Writes a unit into the workspace file as the real callback would, so that the call under test
  // has something to read back after the answer No.
  auto writeDefaults = [&] {
    ++defaults;
    ctx.ini.writeString(WorkspaceIniPath(ctx), QStringLiteral("重量单位"), QStringLiteral("Name"),
                        QStringLiteral("kg"));
  };

  // Answers are scripted ahead: each must be in place before the call that shows the dialog.
  dialogs->answer(ui::MsgResult::Yes);
  // Yes calls the open callback, which stores nothing here, so the unit comes back empty and the
  // next call has to ask again.
  EXPECT_EQ(EnsureWeightUnit(prompter, ctx, open, writeDefaults), QString());
  ASSERT_EQ(dialogs->calls().size(), 1u);
  EXPECT_EQ(dialogs->calls()[0].text,
            QStringLiteral("请按如下选择 进行计算设置：\n\n点击[Yes]按钮打开设置窗口；点击[No]按钮沿用上次设置\n"));
  EXPECT_EQ(dialogs->calls()[0].kind, QStringLiteral("message"));
  EXPECT_EQ(opened, 1);
  EXPECT_EQ(defaults, 0);

  dialogs->answer(ui::MsgResult::No);
  EXPECT_EQ(EnsureWeightUnit(prompter, ctx, open, writeDefaults), QStringLiteral("kg"));
  EXPECT_EQ(defaults, 1);

  // The unit is now set, so it is returned without a question: the number of dialogs stays at two,
  // and neither callback is needed.
  EXPECT_EQ(EnsureWeightUnit(prompter, ctx, open, writeDefaults), QStringLiteral("kg"));
  EXPECT_EQ(dialogs->calls().size(), 2u);
  EXPECT_EQ(dialogs->unexpectedCalls(), 0);
}

TEST_F(SettingsTest, TemplateBytes) {
  const QString p = app_.file(QStringLiteral("Options.ini"));
  ASSERT_TRUE(writeOptionsTemplate(p));
  const QByteArray bytes = readAll(p);
  EXPECT_EQ(bytes, OptionsTemplateBytes());
  EXPECT_TRUE(bytes.startsWith("[]\r\n[Form]\r\nColor=260\r\nSkin=BlueGlass\r\n"));
  // The section header is compared as raw bytes, without going through the ini reader, so a
  // template written in another encoding fails here even if it could be read back.
  EXPECT_TRUE(bytes.contains(QByteArray::fromHex("5B BECDB2CDC8CBCAFD 5D 0D 0A")));
  EXPECT_TRUE(bytes.contains("\r\n[\xBE\xCD\xB2\xCD\xC8\xCB\xCA\xFD]\r\nInt=1\r\n"));
  // The two counts are equal only when no line feed stands without a carriage return before it.
  EXPECT_EQ(bytes.count("\n"), bytes.count("\r\n"));
  EXPECT_TRUE(bytes.endsWith("bottomMode=1\r\n"));

  const QStringList sections = ctx.ini.readSections(p);
  const QStringList expected = {
      QString(), "Form", "ZElkOption", "MDbBox", "Windows", "Option", "就餐人数", "性别", "年龄段",
      "小于1岁体重", "劳动强度", "孕妇Box", "孕妇", "乳母", "重量单位", "能量单位", "重量属性",
      "三餐能量比", "参考摄入量方式", "修正碳水化合物", "汇总天数", "身高", "体重", "体重评价", "IME",
      "SWLY", "CYBase", "PrintCYBQ", "SWCFPath", "SwCf", "ButtonMov", "SWLRButton", "WordDot"};
  // Compares order as well as names. The first entry is empty because the template opens with a
  // section header that has no name.
  EXPECT_EQ(sections, expected);
  EXPECT_EQ(ctx.ini.readSection(p, QStringLiteral("ZElkOption")).size(), 1 + 9 + 6 + 9);
  EXPECT_EQ(ctx.ini.readSection(p, QStringLiteral("SwCf")).size(), 29);
  EXPECT_EQ(ctx.ini.readString(p, QStringLiteral("SwCf"), QStringLiteral("yys9")),
            QStringLiteral("0"));
  EXPECT_EQ(ctx.ini.readString(p, QStringLiteral("SwCf"), QStringLiteral("yys27")),
            QStringLiteral("1"));
  EXPECT_EQ(ctx.ini.readString(p, QStringLiteral("SWLY"), QStringLiteral("Z3")),
            QStringLiteral("100"));
  EXPECT_EQ(ctx.ini.readString(p, QStringLiteral("SWLY"), QStringLiteral("D7")),
            QStringLiteral("83"));
  EXPECT_EQ(ctx.ini.readString(p, QStringLiteral("年龄段"), QStringLiteral("Name")),
            QStringLiteral("18～"));
  // Automatic update ships off.
  EXPECT_EQ(ReadOptionInt(ctx, QStringLiteral("Option"), QStringLiteral("UpData"), 1), 0);
  // The fallback is chosen opposite to the expected value, here 0 against 1 and above 1 against 0,
  // so the check cannot pass on a missing key.
  EXPECT_EQ(ReadOptionInt(ctx, QStringLiteral("Option"), QStringLiteral("DataServer"), 0), 1);
  // The template stores 0 for this mark, unlike the 111 that a missing key gives.
  EXPECT_EQ(ReadSaveAlter(ctx, 10), 0);
  EXPECT_EQ(ReadDialogFlag(ctx, 7), 1);
}

TEST_F(SettingsTest, InitWorkspaceIniCopiesTheDefaults) {
  ASSERT_TRUE(writeOptionsTemplate(app_.file(QStringLiteral("Options.ini"))));
  app_.mkdir(QStringLiteral("Working"));
  int notified = 0;
  ctx.shownChanged = [&] { ++notified; };
  ctx.currentTab = 2;
  // Fills the workspace file of tab 2 from Options.ini, records the tab number as Page, and
  // updates the shown captions in the same call. The folder Working has to exist beforehand.
  InitWorkspaceIni(ctx, 2);
  const QString p = ws(2);
  const struct {
    const char* section;
    const char* key;
    const char* value;
  } expected[] = {
      {"ZElkOption", "Page", "2"}, {"ZElkOption", "alter", "1"}, {"ZElkOption", "Works", "10"},
      {"就餐人数", "Int", "1"},    {"年龄段", "Int", "18"},      {"年龄段", "Name", "18～"},
      {"性别", "Name", "女"},      {"劳动强度", "Name", "轻体力"}, {"孕妇Box", "Name", "False"},
      {"重量单位", "Int", "0"},    {"重量单位", "Name", "g"},    {"能量单位", "Int", "0"},
      {"能量单位", "Name", "Kcal"}, {"重量属性", "Name", "净重"}, {"参考摄入量方式", "Int", "2"},
      {"三餐能量比", "EditBF", "25～30"}, {"三餐能量比", "EditLC", "40"}, {"三餐能量比", "EditSP", "30～35"},
  };
  for (const auto& e : expected)
    EXPECT_EQ(ctx.ini.readString(p, u(e.section), u(e.key), QStringLiteral("<none>")), u(e.value))
        << e.section << " " << e.key;
  // The template has no pregnancy selected, so these two sections are left out of a new workspace
  // file altogether.
  EXPECT_FALSE(ctx.ini.sectionExists(p, QStringLiteral("孕妇")));
  EXPECT_FALSE(ctx.ini.sectionExists(p, QStringLiteral("乳母")));

  const DayCaptions c = DayCaptions::of(ctx.shown);
  EXPECT_EQ(c.statusPanels[0], QStringLiteral(" 重量属性: 净重"));
  EXPECT_EQ(c.statusPanels[1], QStringLiteral(" 就餐人数: 1"));
  EXPECT_EQ(c.amountColumnTitle, QStringLiteral("用量(g)"));
  EXPECT_EQ(c.energyColumnTitle, QStringLiteral("能量(Kcal)"));
  EXPECT_EQ(c.energyResultCaption1, QStringLiteral("能 量 (Kcal)"));
  EXPECT_EQ(c.energyResultCaption2, QStringLiteral("能 量(Kcal)"));
  // The file holds the bare share, 40, while the context holds it as shown, with the percent sign
  // added.
  EXPECT_EQ(ctx.mealRatios[1], QStringLiteral("40 ％"));
  EXPECT_GE(notified, 1);

  // Label mode writes the label workspace file.
  ctx.labelMode = true;
  InitWorkspaceIni(ctx, 0);
  // The fallback -1 is needed because the expected page number is 0, which a missing key could
  // otherwise imitate.
  EXPECT_EQ(
      ctx.ini.readInt(ws(0, "Yybq"), QStringLiteral("ZElkOption"), QStringLiteral("Page"), -1), 0);
  EXPECT_FALSE(QFile::exists(ws(0)));
}

TEST_F(SettingsTest, InitWorkspaceIniPregnancyAndLactation) {
  app_.mkdir(QStringLiteral("Working"));
  const struct {
    const char* options;
    const char* stage;      // 孕妇 YQ afterwards
    const char* lactating;  // 乳母 Name afterwards
  } cases[] = {
      {"[孕妇Box]\r\nName=True\r\n[孕妇]\r\nYQ=中期\r\n[乳母]\r\nName=False\r\n", "中期", "False"},
      {"[孕妇Box]\r\nName=True\r\n[孕妇]\r\nYQ=中期\r\n[乳母]\r\nName=True\r\n", "", "True"},
      {"[孕妇Box]\r\nName=True\r\n", "无", "False"},
      // Not pregnant: the workspace keeps what it had.
      {"[孕妇Box]\r\nName=False\r\n[孕妇]\r\nYQ=早期\r\n[乳母]\r\nName=True\r\n", "晚期", "Keep"},
  };
  for (const auto& c : cases) {
    writeOptions(c.options);
    // The file is seeded again in each round with values that no case has in its Options.ini, so a
    // kept value can be told from a copied one. When lactating is True the stage is emptied, since
    // the two exclude each other; with both keys missing the defaults 无 and False are written.
    ASSERT_TRUE(app_.write(QStringLiteral("Working/Zelk1.ini"),
                           gbk::encode(u("[孕妇]\r\nYQ=晚期\r\n[乳母]\r\nName=Keep\r\n"))));
    InitWorkspaceIni(ctx, 1);
    EXPECT_EQ(ctx.ini.readString(ws(1), QStringLiteral("孕妇"), QStringLiteral("YQ")), u(c.stage))
        << c.options;
    EXPECT_EQ(ctx.ini.readString(ws(1), QStringLiteral("乳母"), QStringLiteral("Name")),
              u(c.lactating))
        << c.options;
  }
}

TEST_F(SettingsTest, RefreshWorkspaceStatusShowsTheWorkspace) {
  app_.mkdir(QStringLiteral("Working"));
  writeOptions("[参考摄入量方式]\r\nInt=3\r\n");
  // Dinner's share is missing here and in Options.ini, so it takes the built-in default. The stray
  // text after breakfast's range is dropped, and the weight attribute comes from the older key.
  ASSERT_TRUE(app_.write(QStringLiteral("Working/Zelk4.ini"),
                         gbk::encode(u("[就餐人数]\r\nInt=5\r\n[三餐能量比]\r\nEditBF=30～35 x\r\nEditLC=35\r\n"
                                       "[重量单位]\r\nName=kg\r\n[能量单位]\r\nName=Mj\r\n[输入方式]\r\nName=毛重\r\n"))));
  ctx.currentTab = 4;
  RefreshWorkspaceStatus(ctx);
  const DayCaptions c = DayCaptions::of(ctx.shown);
  EXPECT_EQ(c.statusPanels[1], QStringLiteral(" 就餐人数: 5"));
  EXPECT_EQ(ctx.mealRatios[0], QStringLiteral("30～35 ％"));
  EXPECT_EQ(ctx.mealRatios[1], QStringLiteral("35 ％"));
  EXPECT_EQ(ctx.mealRatios[2], QStringLiteral("30～35 ％"));
  EXPECT_EQ(c.amountColumnTitle, QStringLiteral("用量(kg)"));
  EXPECT_EQ(c.energyColumnTitle, QStringLiteral("能量(Mj)"));
  EXPECT_EQ(c.energyResultCaption1, QStringLiteral("能 量 (Mj)"));
  EXPECT_EQ(c.statusPanels[0], QStringLiteral(" 重量属性: 毛重"));
  // The missing method is filled in from Options.ini, and kept afterwards.
  EXPECT_EQ(ctx.ini.readInt(ws(4), QStringLiteral("参考摄入量方式"), QStringLiteral("Int"), 0), 3);
  // Options.ini now says 1, but the workspace already has its own method, so the refresh must
  // leave 3 in place.
  writeOptions("[参考摄入量方式]\r\nInt=1\r\n");
  RefreshWorkspaceStatus(ctx);
  EXPECT_EQ(ctx.ini.readInt(ws(4), QStringLiteral("参考摄入量方式"), QStringLiteral("Int"), 0), 3);

  // The summary shows the persons summarised.
  const struct {
    const char* file;
    const char* caption;
  } summary[] = {{"[总人数]\r\nHZRS=12\r\n", " 汇总人数: 12"},
                 {"[总人数]\r\nHZRS=0\r\n", " 汇总人数:"},
                 {"[ZElkOption]\r\nWorks=3\r\n", " 汇总人数: 1"}};
  // Tab 7 counts persons under 总人数 instead of diners. A count of 0 shows the caption without a
  // number, and a missing count shows 1.
  ctx.currentTab = 7;
  for (const auto& s : summary) {
    ASSERT_TRUE(app_.write(QStringLiteral("Working/Zelk7.ini"), gbk::encode(u(s.file))));
    RefreshWorkspaceStatus(ctx);
    EXPECT_EQ(DayCaptions::of(ctx.shown).statusPanels[1], u(s.caption));
  }
  ctx.currentTab = 0;
  // A negative number of diners is shown as no number at all, and a missing weight unit leaves the
  // brackets of the column title empty instead of naming a default.
  ASSERT_TRUE(app_.write(QStringLiteral("Working/Zelk0.ini"), gbk::encode(u("[就餐人数]\r\nInt=-2\r\n"))));
  RefreshWorkspaceStatus(ctx);
  EXPECT_EQ(DayCaptions::of(ctx.shown).statusPanels[1], QStringLiteral(" 就餐人数:"));
  EXPECT_EQ(DayCaptions::of(ctx.shown).amountColumnTitle, QStringLiteral("用量()"));
  EXPECT_EQ(DayCaptions::of(ctx.shown).statusPanels[0], QStringLiteral(" 重量属性: 净重"));
}
