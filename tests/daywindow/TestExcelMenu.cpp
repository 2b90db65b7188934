// The file menu's workbook items on the day record window: a sheet written
// by an outside writer (python3-openpyxl, and python3-xlwt for a .xls) imported into an empty day, the
// export of that day read back by openpyxl and imported into another empty
// day with the same foods, amounts and values, the recipe mode's three
// sheets, and what changes nothing: a bad amount on row 9, an .xls, a
// workbook that cannot be written, an empty day.
#include "core/dayexport/DayImport.h"
#include "core/dayfiles/DayLimits.h"
#include "core/tables/Nutrients.h"
#include "daywindow/ExcelMenu.h"
#include "daywindow/SideButtons.h"
#include "platform/dialogs/ScriptedDialogs.h"
#include "platform/ini/IniFile.h"
#include "core/settings/Settings.h"
#include "core/tables/TableLayouts.h"
#include "platform/table/Table.h"
#include "tests/support/Python.h"
#include "tests/support/DayWindowFixture.h"

#include <QAction>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMenu>
#include <QProcess>
#include <QToolButton>
#include <QTabBar>
#include <gtest/gtest.h>

#include <tuple>

namespace {

using testsupport::python;

// An ingredient-list sheet as an outside writer makes it; argv[2] "bad"
// puts a text amount on row 9.
const char* kWriteSheet = R"PY(
import sys, openpyxl
wb = openpyxl.Workbook()
ws = wb.active
ws.title = "全日营养及评价"
ws.append(["食物名称", "用量(g)", "能量(Kcal)"])
ws.append([])
ws.append(["  早餐"])
ws.append(["小麦", 100])
ws.append(["鸡蛋（代表值）", 50.5])
ws.append(["午餐"])
ws.append(["午餐肉", 30])
ws.append(["自制酱料", "12"])
ws.append(["鸡蛋黄", "abc" if sys.argv[2] == "bad" else 20])
ws.append(["  总摄入量：", None, 800])
wb.save(sys.argv[1])
)PY";

// The same sheet as a legacy Excel 97-2003 workbook, by another outside
// writer (python3-xlwt).
const char* kWriteXlsSheet = R"PY(
import sys, xlwt
book = xlwt.Workbook(encoding="utf-8")
ws = book.add_sheet("全日营养及评价")
rows = [["食物名称", "用量(g)", "能量(Kcal)"], [], ["  早餐"], ["小麦", 100], ["鸡蛋（代表值）", 50.5],
        ["午餐"], ["午餐肉", 30], ["自制酱料", "12"], ["鸡蛋黄", 20], ["  总摄入量：", None, 800]]
for r, row in enumerate(rows):
    for c, value in enumerate(row):
        if value is not None:
            ws.write(r, c, value)
book.save(sys.argv[1])
)PY";

// Prints the sheet titles of the whole workbook, but cells of the active sheet only, as JSON keyed
// by coordinate such as "B4". Empty cells are left out, and a fill is given only when it is solid.
const char* kDump = R"PY(
import json, sys, openpyxl
wb = openpyxl.load_workbook(sys.argv[1])
out = {"sheets": [ws.title for ws in wb.worksheets]}
ws = wb.active
out["cells"] = {c.coordinate: {"v": c.value, "t": c.data_type, "fill": c.fill.fgColor.rgb if c.fill.fill_type == "solid" else None}
                for row in ws.iter_rows() for c in row if c.value is not None}
print(json.dumps(out, ensure_ascii=False))
)PY";

// An ingredient-list sheet of argv[2] foods, written straight into its part
// (openpyxl takes long for so many rows).
const char* kWriteLongSheet = R"PY(
import sys, zipfile
ns = 'xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main" xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships"'
head = '<row r="1"><c r="A1" t="inlineStr"><is><t>食物名称</t></is></c><c r="B1" t="inlineStr"><is><t>用量(g)</t></is></c></row><row r="3"><c r="A3" t="inlineStr"><is><t>  早餐</t></is></c></row>'
rows = ''.join('<row r="%d"><c r="A%d" t="inlineStr"><is><t>小麦</t></is></c><c r="B%d"><v>1</v></c></row>' % (i, i, i) for i in range(4, int(sys.argv[2]) + 4))
parts = {
 "_rels/.rels": '<?xml version="1.0"?><Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships"><Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument" Target="xl/workbook.xml"/></Relationships>',
 "xl/workbook.xml": '<?xml version="1.0"?><workbook %s><sheets><sheet name="全日营养及评价" sheetId="1" r:id="rId1"/></sheets></workbook>' % ns,
 "xl/_rels/workbook.xml.rels": '<?xml version="1.0"?><Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships"><Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/worksheet" Target="sheet.xml"/></Relationships>',
 "xl/sheet.xml": '<?xml version="1.0"?><worksheet %s><sheetData>%s%s</sheetData></worksheet>' % (ns, head, rows),
}
with zipfile.ZipFile(sys.argv[1], "w", zipfile.ZIP_DEFLATED) as z:
    for name, text in parts.items():
        z.writestr(name, text.encode("utf-8"))
)PY";

// One record of a day's food table, as read back from disk. The defaulted comparison takes in
// every field, so two days match only if their foods, meals, links, categories, amounts and
// nutrient values all agree, in the same order.
struct FoodRow {
  QString name, meal, link, category;
  QVariant amount;
  // Kept as QVariant so that a value the day does not know (null) can be told from a real 0. The
  // index is the nutrient constant, as in values[nutrients::Energy].
  std::array<QVariant, nutrients::kCount> values;
  bool operator==(const FoodRow&) const = default;
};

class ExcelMenuTest : public testsupport::DayWindowFixture<ui::ScriptedDialogsScope> {
 protected:
  // The base class goes first because ctx and app are used right after it. The mode is written
  // here, ahead of open(), so that it is in place before a window is made.
  void SetUp() override {
    DayWindowFixture::SetUp();
    // The ingredient-list mode.
    ASSERT_TRUE(ctx.ini.writeString(app.file(QStringLiteral("Options.ini")),
                                    QStringLiteral("MDbBox"), QStringLiteral("MDBase"),
                                    QStringLiteral("0")));
  }

  // Not part of SetUp, because some tests must first put settings or day tables into Working\.
  // Callers wrap it in ASSERT_NO_FATAL_FAILURE, since a failed ASSERT in a helper returns only
  // from the helper and the test would go on without a window.
  void open() {
    ASSERT_NO_FATAL_FAILURE(makeWindow(testsupport::QuietSaveHooks()));
    window->resize(1100, 800);
    showWindow();
    ExcelMenu& menu = window->excelMenu();
    // The hook takes the place of opening the exported workbook: it notes the path and reports
    // success, so no spreadsheet program is started and the tests can check what would have been
    // opened.
    menu.openFile = [this](const QString& path) {
      opened << path;
      return true;
    };
    menu.completion = [this] { ++completions; };
    // Drops whatever was shown while the window came up, so that later checks on messages()
    // concern only the action under test.
    dialogs->clear();
  }

  // Looks the action up by object name and gives null when there is none. The import and export
  // helpers use the result unchecked, so a renamed action must be renamed in the callers too.
  QAction* item(const char* name) {
    return window->fileMenu()->findChild<QAction*>(QString::fromLatin1(name));
  }

  // The bad sheet differs in one cell: the amount of 鸡蛋黄 is "abc" instead of 20. Counting the
  // header as row 1 and the blank line as row 2, that food is on row 9.
  QString outsideSheet(const QString& name, bool bad = false) {
    const QString path = app.file(name);
    python(kWriteSheet, {path, bad ? QStringLiteral("bad") : QStringLiteral("good")});
    return path;
  }

  // The answer has to be queued before the trigger, because the action asks for its file while it
  // runs. The import has finished when trigger() returns, so callers read the tables straight
  // away.
  void importFile(const QString& path) {
    dialogs->answer(path);
    item("Excel2")->trigger();
  }

  // Returns the path that was asked for whether or not a workbook was written, which lets a test
  // check that a failed export left no file there.
  QString exportFile(const QString& name) {
    const QString path = app.file(QStringLiteral("UserFile/") + name);
    dialogs->answer(path);
    item("Excel1")->trigger();
    return path;
  }

  // Opens its own table on the tab's file at each call, so it sees only what has been written to
  // disk. Tab 0 reads Zelk0_s.dat, tab 1 Zelk1_s.dat, and the rows come in table order.
  std::vector<FoodRow> foods(int tab) {
    db::Table t;
    t.bind(inApp(QStringLiteral("Working\\")), QStringLiteral("Zelk%1_s.dat").arg(tab));
    t.open();
    std::vector<FoodRow> rows;
    for (t.first(); !t.eof(); t.next()) {
      FoodRow r{t.field(QStringLiteral("Name")).asString(),
                t.field(QStringLiteral("餐别")).asString(),
                t.field(QStringLiteral("关联")).asString(),
                t.field(QStringLiteral("类别")).asString(),
                t.value(QStringLiteral("用量")),
                {}};
      // Goes through dayField(k) so that slot k holds the same nutrient as the constant k,
      // whatever its column is called.
      for (int k = 0; k < nutrients::kCount; ++k)
        r.values[size_t(k)] = t.value(nutrients::dayField(k));
      rows.push_back(r);
    }
    return rows;
  }

  // Each dish becomes one string of name, meal and link, for example "早餐食谱|早餐|早餐食谱", so a whole
  // day's dishes compare as a list, order included.
  QStringList dishes(int tab) {
    db::Table t;
    t.bind(inApp(QStringLiteral("Working\\")), QStringLiteral("Zelk%1_M.dat").arg(tab));
    t.open();
    QStringList rows;
    for (t.first(); !t.eof(); t.next())
      rows << t.field(QStringLiteral("饭菜名称")).asString() + QLatin1Char('|') +
                  t.field(QStringLiteral("餐别")).asString() + QLatin1Char('|') +
                  t.field(QStringLiteral("关联")).asString();
    return rows;
  }

  // A file that cannot be opened gives an empty array, which differs from the hash of any file,
  // even an empty one. A file that vanishes between two digests therefore shows as a change.
  QByteArray digest(const QString& relative) {
    QFile f(app.file(relative));
    if (!f.open(QIODevice::ReadOnly)) return {};
    return QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256);
  }

  // Day n's tables in Working\ with one breakfast dish of the foods
  // (name, amount, energy, protein).
  void writeDay(int n, const std::vector<std::tuple<QString, double, double, double>>& rows) {
    // Called before open(), so the folder may not be there yet.
    app.mkdir(QStringLiteral("Working"));
    const QString name = QStringLiteral("Zelk%1").arg(n);
    ASSERT_TRUE(layouts::createTable(layouts::Layout::DayDish, inApp(QStringLiteral("Working\\")),
                                     name + QStringLiteral("_M.dat")));
    ASSERT_TRUE(layouts::createTable(layouts::Layout::DayFood, inApp(QStringLiteral("Working\\")),
                                     name + QStringLiteral("_s.dat")));
    db::Table dishes;
    dishes.bind(inApp(QStringLiteral("Working\\")), name + QStringLiteral("_M.dat"));
    dishes.open();
    dishes.append();
    dishes.setValue(QStringLiteral("饭菜名称"), QStringLiteral("早餐食谱"));
    dishes.setValue(QStringLiteral("餐别"), QStringLiteral("早餐"));
    // The link is what ties foods to their dish: the food rows below carry the same text in their
    // own 关联 field.
    dishes.setValue(QStringLiteral("关联"), QStringLiteral("早餐食谱"));
    dishes.post();
    db::Table foods;
    foods.bind(inApp(QStringLiteral("Working\\")), name + QStringLiteral("_s.dat"));
    foods.open();
    // Each food is appended and posted by itself. Only energy and protein are filled in; the other
    // nutrient columns are left as append() made them.
    for (const auto& [food, amount, energy, protein] : rows) {
      foods.append();
      foods.setValue(QStringLiteral("Name"), food);
      foods.setValue(QStringLiteral("餐别"), QStringLiteral("早餐"));
      foods.setValue(QStringLiteral("关联"), QStringLiteral("早餐食谱"));
      foods.setValue(QStringLiteral("类别"), QStringLiteral("谷类"));
      foods.setValue(QStringLiteral("用量"), amount);
      foods.setValue(nutrients::dayField(nutrients::Energy), energy);
      foods.setValue(nutrients::dayField(nutrients::Protein), protein);
      foods.post();
    }
  }

  // Filled by the hooks set in open(). The test framework builds a new fixture for each test, so
  // both members start empty and at zero.
  QStringList opened;
  int completions = 0;
};

// The round trip: sheet to day 0, day 0 to workbook, workbook to day 1. The workbook is also read
// by openpyxl in between, so a mistake shared by the exporter and the importer cannot cancel
// itself out unseen.
TEST_F(ExcelMenuTest, AnOutsideSheetImportsIntoAnEmptyDayAndItsExportComesBackTheSame) {
  ASSERT_NO_FATAL_FAILURE(open());
  ASSERT_TRUE(item("Excel1") && item("Excel2"));
  EXPECT_TRUE(item("Excel2")->isEnabled());

  importFile(outsideSheet(QStringLiteral("outside.xlsx")));
  EXPECT_TRUE(dialogs->messages().isEmpty())
      << dialogs->messages().join(QLatin1Char('|')).toStdString();
  // The sheet names only meals, so the import makes one dish for each meal header, named after it:
  // 早餐 becomes 早餐食谱.
  EXPECT_EQ(dishes(0), (QStringList{QStringLiteral("早餐食谱|早餐|早餐食谱"),
                                    QStringLiteral("午餐食谱|午餐|午餐食谱")}));
  const std::vector<FoodRow> day = foods(0);
  // Of the ten sheet rows only five are foods; the column header, the blank row, two meal headers
  // and the total row must not become records.
  ASSERT_EQ(day.size(), 5u);
  EXPECT_EQ(day[0].name, QStringLiteral("小麦"));
  EXPECT_EQ(day[0].meal, QStringLiteral("早餐"));
  EXPECT_EQ(day[0].link, QStringLiteral("早餐食谱"));
  EXPECT_DOUBLE_EQ(day[0].amount.toDouble(), 100);
  EXPECT_NEAR(day[0].values[nutrients::Energy].toDouble(), 338, 0.5);  // per 100 g
  EXPECT_FALSE(day[0].category.isEmpty());
  EXPECT_DOUBLE_EQ(day[1].amount.toDouble(), 50.5);
  EXPECT_EQ(day[2].name, QStringLiteral("午餐肉"));  // a food, not a meal header
  EXPECT_EQ(day[2].meal, QStringLiteral("午餐"));
  EXPECT_EQ(day[3].name, QStringLiteral("自制酱料"));  // not in the composition table
  // The sheet holds this amount as the text "12", which is read as a number. Text that is no
  // number is refused, as the bad sheet shows.
  EXPECT_DOUBLE_EQ(day[3].amount.toDouble(), 12);
  // A food without known values keeps null, not 0, yet it is still imported.
  EXPECT_TRUE(day[3].values[nutrients::Energy].isNull());
  // The workspace settings were made, since there were none.
  EXPECT_TRUE(QFile::exists(app.file(QStringLiteral("Working/Zelk0.ini"))));

  const QString path = exportFile(QStringLiteral("周日.xlsx"));
  EXPECT_TRUE(dialogs->messages().isEmpty())
      << dialogs->messages().join(QLatin1Char('|')).toStdString();
  EXPECT_EQ(opened, QStringList{path});
  EXPECT_EQ(completions, 1);
  // A finished export minimizes the window, which is why the test restores it before going on.
  EXPECT_TRUE(window->isMinimized());
  const QJsonObject wb = QJsonDocument::fromJson(python(kDump, {path})).object();
  EXPECT_EQ(wb[QStringLiteral("sheets")].toArray(), QJsonArray{QStringLiteral("全日营养及评价")});
  const QJsonObject cells = wb[QStringLiteral("cells")].toObject();
  // A cell that is not in the dump yields an undefined value, which reads as empty text or 0, so a
  // missing cell fails the comparison instead of stopping the test.
  const auto v = [&](const char* ref) -> QJsonValue {
    return cells[QLatin1String(ref)].toObject()[QStringLiteral("v")];
  };
  EXPECT_EQ(v("A1").toString(), QStringLiteral("食物名称"));
  EXPECT_EQ(v("A3").toString(), QStringLiteral("  早餐"));
  EXPECT_EQ(v("A4").toString(), QStringLiteral("小麦"));
  EXPECT_DOUBLE_EQ(v("B4").toDouble(), 100);
  EXPECT_NEAR(v("C4").toDouble(), 338, 0.5);
  // The outside sheet wrote this header without leading spaces and 早餐 with them. The import takes
  // both forms, and the export indents both.
  EXPECT_EQ(v("A6").toString(), QStringLiteral("  午餐"));
  // The rows follow from the day: breakfast header on 3, its two foods on 4 and 5, lunch header on
  // 6, its three foods on 7 to 9, then the total.
  EXPECT_EQ(v("A10").toString(), QStringLiteral("  总摄入量："));
  // The colour is eight hex digits with the alpha first, so the leading FF means opaque.
  EXPECT_EQ(cells[QStringLiteral("A10")].toObject()[QStringLiteral("fill")].toString(),
            QStringLiteral("FFFEE987"));
  // Energy of the day, whole kilocalories as the total row rounds them.
  const double energy = [&] {
    double e = 0;
    // The null energy of 自制酱料 converts to 0 here and so adds nothing to the sum.
    for (const FoodRow& r : day) e += r.values[nutrients::Energy].toDouble();
    return e;
  }();
  EXPECT_NEAR(v("C10").toDouble(), energy, 0.5);
  EXPECT_EQ(v("A13").toString(), QStringLiteral("全日主要营养素占推荐摄入量％"));

  // The export read into the next, empty day: the same day.
  window->showNormal();
  pickTab(1);
  dialogs->clear();
  // Taken after the tab change, so that anything written while leaving tab 0 is already in the
  // digests and only the import can alter them.
  const QByteArray dayZero = digest(QStringLiteral("Working/Zelk0_s.dat"));
  const QByteArray dayZeroSettings = digest(QStringLiteral("Working/Zelk0.ini"));
  importFile(path);
  EXPECT_TRUE(dialogs->messages().isEmpty())
      << dialogs->messages().join(QLatin1Char('|')).toStdString();
  EXPECT_EQ(foods(1), day);
  EXPECT_EQ(dishes(1), dishes(0));
  // No other tab was touched.
  EXPECT_EQ(digest(QStringLiteral("Working/Zelk0_s.dat")), dayZero);
  EXPECT_EQ(digest(QStringLiteral("Working/Zelk0.ini")), dayZeroSettings);
}

// Both sheets hold the same ten rows, so the .xlsx import serves as the expected result for the
// .xls one. They go into different tabs to be compared side by side.
TEST_F(ExcelMenuTest, AnXlsDayImportsLikeItsXlsxTwin) {
  ASSERT_NO_FATAL_FAILURE(open());
  importFile(outsideSheet(QStringLiteral("outside.xlsx")));
  ASSERT_TRUE(dialogs->messages().isEmpty()) << dialogs->messages().join('|').toStdString();
  pickTab(1);
  dialogs->clear();
  const QString xls = app.file(QStringLiteral("outside.xls"));
  python(kWriteXlsSheet, {xls});
  importFile(xls);
  EXPECT_TRUE(dialogs->messages().isEmpty()) << dialogs->messages().join('|').toStdString();
  // Checked before the comparison, because two empty days would also be equal.
  ASSERT_EQ(foods(1).size(), 5u);
  EXPECT_EQ(foods(1), foods(0));
  EXPECT_EQ(dishes(1), dishes(0));
}

// The sheet's numbers are taken as they stand, in whatever weight unit the day uses. Only the
// nutrient values depend on the conversion.
TEST_F(ExcelMenuTest, AmountsAreInTheWorkspaceWeightUnitAndItsSettingsStayAsTheyWere) {
  // Day 3 already has its settings, in kilograms.
  app.mkdir(QStringLiteral("Working"));
  const QString ini = app.file(QStringLiteral("Working/Zelk3.ini"));
  // The settings must exist before the window opens and the tab is picked, so that the import
  // finds them and has no reason to make its own.
  ASSERT_TRUE(ctx.ini.writeString(ini, QStringLiteral("重量单位"), QStringLiteral("Name"),
                                  QStringLiteral("kg")));
  ASSERT_TRUE(ctx.ini.writeString(ini, QStringLiteral("重量单位"), QStringLiteral("Int"),
                                  QStringLiteral("1")));
  ASSERT_TRUE(ctx.ini.writeString(ini, QStringLiteral("就餐人数"), QStringLiteral("Int"),
                                  QStringLiteral("1")));
  ASSERT_NO_FATAL_FAILURE(open());
  pickTab(3);
  dialogs->clear();
  const QByteArray settings = digest(QStringLiteral("Working/Zelk3.ini"));
  importFile(outsideSheet(QStringLiteral("outside.xlsx")));
  const std::vector<FoodRow> day = foods(3);
  ASSERT_EQ(day.size(), 5u);
  EXPECT_DOUBLE_EQ(day[0].amount.toDouble(), 100);  // 100 kg of wheat
  // 100 kg is 100,000 g, or 1,000 portions of 100 g at about 338 kcal each, hence 338,000.
  EXPECT_NEAR(day[0].values[nutrients::Energy].toDouble(), 338000, 1);
  EXPECT_EQ(digest(QStringLiteral("Working/Zelk3.ini")), settings);
  EXPECT_TRUE(dialogs->messages().isEmpty())
      << dialogs->messages().join(QLatin1Char('|')).toStdString();
  // The import must go to the picked tab and not to day 0. The file is tested first, so that
  // foods(0) opens the table only if there is one.
  EXPECT_TRUE(!QFile::exists(app.file(QStringLiteral("Working/Zelk0_s.dat"))) || foods(0).empty());
}

// Starts from a filled day, since an unchanged empty day would not show that existing rows survive
// a failed import. The digests catch changes that leave the row count alike.
TEST_F(ExcelMenuTest, ABadRowAnXlsOrAnUnwritableWorkbookChangesNothing) {
  ASSERT_NO_FATAL_FAILURE(open());
  importFile(outsideSheet(QStringLiteral("outside.xlsx")));
  ASSERT_EQ(foods(0).size(), 5u);
  const QByteArray before = digest(QStringLiteral("Working/Zelk0_s.dat"));
  const QByteArray settings = digest(QStringLiteral("Working/Zelk0.ini"));
  dialogs->clear();

  importFile(outsideSheet(QStringLiteral("bad.xlsx"), true));
  ASSERT_EQ(dialogs->messages().size(), 1);
  // The message counts rows as the spreadsheet does, from 1 with the header and the blank row
  // included, so the user can find the cell.
  EXPECT_TRUE(dialogs->messages()[0].contains(QStringLiteral("第 9 行")))
      << dialogs->messages()[0].toStdString();
  // Rows 4 to 8 of the bad sheet are good foods, but none of them may stay: an import takes the
  // whole sheet or nothing.
  EXPECT_EQ(foods(0).size(), 5u);
  EXPECT_EQ(digest(QStringLiteral("Working/Zelk0_s.dat")), before);

  dialogs->clear();
  QFile xls(app.file(QStringLiteral("old.xls")));
  ASSERT_TRUE(xls.open(QIODevice::WriteOnly));
  // The 8 bytes and 504 zeros make a file of 512 bytes that has an .xls name but no sheet to read,
  // so the import has to fail on opening it.
  xls.write(QByteArray::fromHex("D0CF11E0A1B11AE1") + QByteArray(504, '\0'));
  xls.close();
  importFile(xls.fileName());
  ASSERT_EQ(dialogs->messages().size(), 1);
  EXPECT_TRUE(dialogs->messages()[0].startsWith(QStringLiteral("打开 Excel 文件失败")));
  EXPECT_TRUE(dialogs->messages()[0].contains(QStringLiteral("old.xls")));
  EXPECT_EQ(foods(0).size(), 5u);
  EXPECT_EQ(digest(QStringLiteral("Working/Zelk0.ini")), settings);

  // A workbook that cannot be written: the error names it, nothing opens.
  dialogs->clear();
  // The folder in this path does not exist and the helper does not make it, so the write fails.
  const QString path = exportFile(QStringLiteral("没有的文件夹/周日.xlsx"));
  ASSERT_EQ(dialogs->messages().size(), 1);
  EXPECT_TRUE(dialogs->messages()[0].contains(QStringLiteral("周日.xlsx")))
      << dialogs->messages()[0].toStdString();
  EXPECT_FALSE(QFile::exists(path));
  EXPECT_TRUE(opened.isEmpty());
  // Still zero after three imports and a failed export: in this test neither an import nor a
  // failure may count as a completed export.
  EXPECT_EQ(completions, 0);
  EXPECT_FALSE(window->isMinimized());

  // An empty day has nothing to export and asks for no file.
  pickTab(2);
  dialogs->clear();
  // Triggered directly and not through exportFile(), which would queue an answer for a question
  // that must not be asked.
  item("Excel1")->trigger();
  EXPECT_EQ(dialogs->messages(), QStringList{QStringLiteral("没有数据可导出。")});
  EXPECT_EQ(completions, 0);
}

// A sheet of more foods than a day holds is refused while it is read, with
// the message of a day beyond the limit, and the day stays as it was; the
// import showed its progress in the window's work panel.
TEST_F(ExcelMenuTest, ASheetOfMoreRowsThanADayHoldsChangesNothing) {
  ASSERT_NO_FATAL_FAILURE(open());
  importFile(outsideSheet(QStringLiteral("outside.xlsx")));
  ASSERT_EQ(foods(0).size(), 5u);
  const QByteArray before = digest(QStringLiteral("Working/Zelk0_s.dat"));
  dialogs->clear();

  const QString path = app.file(QStringLiteral("long.xlsx"));
  // 20 foods above the limit, so the sheet is too long by itself, whatever the five foods already
  // in the day add.
  python(kWriteLongSheet, {path, QString::number(zelk::daylimits::kMaxTableRows + 20)});
  qint64 stages = 0, reports = 0;
  // A report with done at 0 marks the start of a stage, and each report, that one included, is
  // counted. The work done may not exceed the stage's total.
  window->dayFiles().workProgress.setListener([&](qint64 done, qint64 total) {
    if (done == 0) ++stages;
    ++reports;
    EXPECT_LE(done, total);
  });
  importFile(path);
  ASSERT_EQ(dialogs->messages().size(), 1);
  EXPECT_EQ(dialogs->messages()[0],
            dayexport::kImportFailedMessage + QStringLiteral("\r") +
                zelk::daylimits::beyondLimitMessage(QStringLiteral("导入后的当日数据"),
                                                    zelk::daylimits::rowsLimitText()));
  EXPECT_EQ(foods(0).size(), 5u);
  EXPECT_EQ(digest(QStringLiteral("Working/Zelk0_s.dat")), before);
  // At least one stage must have begun even though the import was refused, which shows that
  // progress is reported during reading and not just on success.
  EXPECT_GE(stages, 1);
  EXPECT_GE(reports, stages);
}

// A row still being typed whose write the engine refuses ends the import
// with the engine's message, before the day is read; the window takes the
// next import.
TEST_F(ExcelMenuTest, AnImportWhosePendingRowCannotBeWrittenShowsWhyAndLeavesTheDay) {
  ASSERT_NO_FATAL_FAILURE(open());
  importFile(outsideSheet(QStringLiteral("outside.xlsx")));
  ASSERT_EQ(foods(0).size(), 5u);
  const QByteArray before = digest(QStringLiteral("Working/Zelk0_s.dat"));
  dialogs->clear();
  // The window's own live table, not a second one on the same file as foods() opens, because the
  // pending edit must be the one the import finds.
  db::Table& rows = dm->day.foods;
  const auto beforePost = rows.beforePost;
  // Throwing from the hook makes any post of this table fail, which stands in for an engine that
  // refuses the write.
  rows.beforePost = [](db::Table&) { throw db::Error(QStringLiteral("写入失败")); };
  rows.first();
  rows.edit();
  // The row is now in edit with a changed field and no post. The import has to write it before it
  // can read the day, and there it meets the error.
  rows.setValue(QStringLiteral("BH"), QStringLiteral("9"));
  importFile(outsideSheet(QStringLiteral("again.xlsx")));
  // The engine's text stands alone, without the import's own failure heading, and no second
  // message follows.
  EXPECT_EQ(dialogs->messages(), QStringList{QStringLiteral("写入失败")});
  // The edit is dropped before the old hook returns. Otherwise the next import would post the
  // pending "9" successfully and change a row the test expects untouched.
  rows.cancel();
  rows.beforePost = beforePost;
  EXPECT_EQ(digest(QStringLiteral("Working/Zelk0_s.dat")), before);
  // The failed import must give back the window and its busy state, or the second import below
  // could not run.
  EXPECT_TRUE(window->isEnabled());
  EXPECT_FALSE(window->lifecycle().busy());
  importFile(outsideSheet(QStringLiteral("again.xlsx")));
  // An import adds to the day and does not merge equal foods: the same five come in again, 5 + 5 =
  // 10.
  EXPECT_EQ(foods(0).size(), 10u);
}

TEST_F(ExcelMenuTest, TheRecipeModeWritesThreeSheets) {
  ASSERT_NO_FATAL_FAILURE(open());
  importFile(outsideSheet(QStringLiteral("outside.xlsx")));
  // The day is filled in the ingredient-list mode first, because the import item is disabled once
  // the recipe mode is on.
  window->mealsController().N_Mode1Click();
  EXPECT_FALSE(item("Excel2")->isEnabled());
  dialogs->clear();
  const QString path = exportFile(QStringLiteral("周日.xlsx"));
  EXPECT_TRUE(dialogs->messages().isEmpty())
      << dialogs->messages().join(QLatin1Char('|')).toStdString();
  const QJsonObject wb = QJsonDocument::fromJson(python(kDump, {path})).object();
  // The order counts as well: the cells read below come from the active sheet, here the recipe
  // sheet with one block for each meal.
  EXPECT_EQ(wb[QStringLiteral("sheets")].toArray(),
            (QJsonArray{QStringLiteral("三餐食谱"), QStringLiteral("三餐营养"),
                        QStringLiteral("全日营养及评价")}));
  const QJsonObject cells = wb[QStringLiteral("cells")].toObject();
  const auto v = [&](const char* ref) -> QJsonValue {
    return cells[QLatin1String(ref)].toObject()[QStringLiteral("v")];
  };
  EXPECT_EQ(v("A1").toString(), QStringLiteral(" 周日 早餐"));
  EXPECT_EQ(v("B2").toString(), QStringLiteral("早餐食谱"));
  EXPECT_EQ(v("C2").toString(), QStringLiteral("小麦"));
  // 100 g of wheat and 50.5 g of egg, on rows 2 and 3; the meal's total line therefore falls on
  // row 4.
  EXPECT_DOUBLE_EQ(v("E2").toDouble(), 150.5);  // the dish's two rows
  EXPECT_EQ(v("B4").toString(), QStringLiteral("合 计"));
  EXPECT_EQ(completions, 1);
}

TEST_F(ExcelMenuTest, TheSummaryExportsPerDayAveragesRoundedToEvenAndAnImportGoesToTheFirstDay) {
  // Two days of 563 and 562 kcal, 12.2 g and 12.3 g protein: per day 562.5
  // and 12.25, which round half to even to 562 and 12.2.
  ASSERT_NO_FATAL_FAILURE(writeDay(0, {{QStringLiteral("大米"), 100, 563, 12.2}}));
  ASSERT_NO_FATAL_FAILURE(writeDay(1, {{QStringLiteral("大米"), 100, 562, 12.3}}));
  // Both days get their settings before the window opens, so the summary does not have to combine
  // days with different ones.
  for (int n : {0, 1}) zelk::InitWorkspaceIni(ctx, n);  // the same settings on both days
  ASSERT_NO_FATAL_FAILURE(open());
  window->sideButtons()->button(QStringLiteral("SpeedButton_HZ"))->click();
  // Index 7 is the summary tab. The test stops here if the click did not lead there, and prints
  // the messages that may say why.
  ASSERT_EQ(window->grids()->tabs()->currentIndex(), 7)
      << dialogs->messages().join(QLatin1Char('|')).toStdString();
  dialogs->clear();

  const QString path = exportFile(QStringLiteral("汇总.xlsx"));
  EXPECT_TRUE(dialogs->messages().isEmpty())
      << dialogs->messages().join(QLatin1Char('|')).toStdString();
  const QJsonObject cells =
      QJsonDocument::fromJson(python(kDump, {path})).object()[QStringLiteral("cells")].toObject();
  const auto v = [&](const char* ref) -> QJsonValue {
    return cells[QLatin1String(ref)].toObject()[QStringLiteral("v")];
  };
  EXPECT_EQ(v("A3").toString(), QStringLiteral("  早餐"));
  // The same food of both days is one row, 100 + 100 = 200, so the average line follows directly
  // on row 5. Amounts are summed, while the nutrient line is per day.
  EXPECT_DOUBLE_EQ(v("B4").toDouble(), 200);  // the summary's rows hold both days
  EXPECT_EQ(v("A5").toString(), QStringLiteral("  平均摄入量："));
  // Rounding halves upward would give 563 here and 12.3 below, so these two figures tell the two
  // ways of rounding apart.
  EXPECT_DOUBLE_EQ(v("C5").toDouble(), 562);
  EXPECT_DOUBLE_EQ(v("D5").toDouble(), 12.2);

  // An import from the summary goes into the first day.
  window->showNormal();
  dialogs->clear();
  importFile(outsideSheet(QStringLiteral("outside.xlsx")));
  EXPECT_TRUE(dialogs->messages().isEmpty())
      << dialogs->messages().join(QLatin1Char('|')).toStdString();
  // The import also moves the window from the summary to the day it wrote to.
  EXPECT_EQ(window->grids()->tabs()->currentIndex(), 0);
  EXPECT_EQ(foods(0).size(), 6u);  // its own food and the five imported
  // The second day is part of the summary too, but it must keep its single food.
  EXPECT_EQ(foods(1).size(), 1u);
}

}  // namespace
