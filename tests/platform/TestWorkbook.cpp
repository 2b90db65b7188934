// The workbook layer: what the writer stores is read back by an outside
// reader (python3-openpyxl, run as a process), what an outside writer stores
// is read by our reader, and our reader refuses what is no .xlsx.
#include "platform/workbook/SheetXml.h"
#include "platform/workbook/WorkbookReader.h"
#include "platform/workbook/WorkbookWriter.h"
#include "tests/support/Python.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

using workbook::Border;
using workbook::CellFormat;
using workbook::CellRange;
using workbook::CellValue;
using workbook::HAlign;
using workbook::WorkbookReader;
using workbook::WorkbookWriter;
using workbook::Worksheet;

using testsupport::python;

// Every sheet as openpyxl sees it: values with their types, fonts, fills,
// borders, alignment, number formats, merges, widths and the active sheet.
const char* kDump = R"PY(
import json, sys, openpyxl
wb = openpyxl.load_workbook(sys.argv[1])
out = {"active": wb.active.title, "sheets": {}}
for ws in wb.worksheets:
    cells = {}
    for row in ws.iter_rows():
        for c in row:
            if c.value is None and not c.has_style:
                continue
            fill = c.fill.fgColor.rgb if c.fill.fill_type == "solid" else None
            cells[c.coordinate] = {"v": c.value, "t": c.data_type, "bold": bool(c.font.b),
                                   "size": c.font.sz, "fill": fill,
                                   "border": c.border.top.style, "h": c.alignment.horizontal,
                                   "fmt": c.number_format}
    widths = {k: d.width for k, d in ws.column_dimensions.items() if d.customWidth}
    out["sheets"][ws.title] = {"cells": cells, "merges": sorted(str(r) for r in ws.merged_cells.ranges),
                               "widths": widths}
print(json.dumps(out, ensure_ascii=False))
)PY";

QJsonObject dump(const QString& path) {
  return QJsonDocument::fromJson(python(kDump, {path})).object();
}

TEST(WorkbookWriter, ValuesFormatsMergesAndWidthsReadBackInOpenpyxl) {
  QTemporaryDir dir;
  const QString path = dir.filePath(QStringLiteral("day.xlsx"));
  WorkbookWriter book;
  Worksheet* recipes = book.addSheet(QStringLiteral("三餐食谱"));
  Worksheet* day = book.addSheet(QStringLiteral("全日营养及评价"));
  ASSERT_TRUE(recipes && day);
  const QColor paleYellow(250, 253, 213);
  const QColor lightOrange(254, 233, 135);

  day->setString(1, 1, QStringLiteral("食物名称"));
  day->setString(1, 2, QStringLiteral("=1+1"));          // a name, never a formula
  day->setText(1, 3, QStringLiteral("=SUM(A1:A2)"));
  day->setText(2, 1, QStringLiteral("  早餐"));
  day->setText(2, 2, QStringLiteral("125.5"));           // numeric text: a number
  day->setText(2, 3, QStringLiteral(" 7 "));
  day->setText(2, 4, QStringLiteral("12.5g"));           // not a number
  day->setNumber(2, 5, 0.1 + 0.2);
  day->setText(2, 6, QStringLiteral("01001"));           // setText reads it as a number
  day->setString(2, 7, QStringLiteral("01001"));         // a code stays text
  day->format(CellRange::rowSpan(1, 1, 40), CellFormat().setBold());
  day->format(CellRange::rowSpan(2, 1, 39), CellFormat().setBold().setFill(paleYellow));
  day->format(CellRange::rowSpan(3, 1, 39), CellFormat().setFill(lightOrange));
  day->setNumber(3, 3, 1234.5, CellFormat().setHorizontal(HAlign::Center).setNumberFormat(QStringLiteral("0.0")));
  day->setString(4, 2, QStringLiteral("合 计"), CellFormat().setFill(paleYellow).setBorder(Border::Thin));
  ASSERT_TRUE(day->merge({4, 2, 4, 4}));
  day->format({4, 2, 4, 4}, CellFormat().setBorder(Border::Thin).setHorizontal(HAlign::Center));
  day->setColumnWidth(1, 22);
  day->setColumnWidth(2, 4, 10);

  // A dish total written into the last row of its rows, then merged over
  // them: the value goes to the top-left cell, where it is seen.
  recipes->setString(2, 2, QStringLiteral("番茄炒蛋"));
  recipes->setNumber(4, 5, 350);
  ASSERT_TRUE(recipes->merge({2, 2, 4, 2}));
  ASSERT_TRUE(recipes->merge({2, 5, 4, 5}));
  recipes->setNumber(3, 6, 42);  // into a merged range: its top-left cell
  ASSERT_TRUE(recipes->merge({2, 6, 4, 6}));
  EXPECT_FALSE(recipes->merge({4, 2, 5, 3}));  // overlaps a merge
  recipes->format({2, 5, 4, 5}, CellFormat().setFontSize(11));
  book.setActiveSheet(1);

  QString error;
  ASSERT_TRUE(book.save(path, &error)) << error.toStdString();
  const QJsonObject wb = dump(path);
  EXPECT_EQ(wb[QStringLiteral("active")].toString(), QStringLiteral("全日营养及评价"));
  const QJsonObject sheets = wb[QStringLiteral("sheets")].toObject();
  EXPECT_EQ(sheets.keys().size(), 2);
  const QJsonObject cells = sheets[QStringLiteral("全日营养及评价")][QStringLiteral("cells")].toObject();
  const auto cell = [&](const char* ref) { return cells[QLatin1String(ref)].toObject(); };

  struct Probe {
    const char* ref;
    QJsonValue value;
    const char* type;
  };
  const Probe probes[] = {
      {"A1", QStringLiteral("食物名称"), "s"}, {"B1", QStringLiteral("=1+1"), "s"},
      {"C1", QStringLiteral("=SUM(A1:A2)"), "s"}, {"A2", QStringLiteral("  早餐"), "s"},
      {"B2", 125.5, "n"}, {"C2", 7, "n"}, {"D2", QStringLiteral("12.5g"), "s"},
      {"E2", 0.3, "n"}, {"F2", 1001, "n"}, {"G2", QStringLiteral("01001"), "s"},
      {"C3", 1234.5, "n"}, {"B4", QStringLiteral("合 计"), "s"},
  };
  for (const Probe& p : probes) {
    EXPECT_EQ(cell(p.ref)[QStringLiteral("v")], p.value) << p.ref;
    EXPECT_EQ(cell(p.ref)[QStringLiteral("t")].toString(), QLatin1String(p.type)) << p.ref;
  }
  EXPECT_TRUE(cell("A1")[QStringLiteral("bold")].toBool());
  EXPECT_TRUE(cell("AN1")[QStringLiteral("bold")].toBool());  // an empty cell of the row
  EXPECT_TRUE(cell("AM2")[QStringLiteral("bold")].toBool());
  EXPECT_EQ(cell("A2")[QStringLiteral("fill")].toString(), QStringLiteral("FFFAFDD5"));
  EXPECT_EQ(cell("AM2")[QStringLiteral("fill")].toString(), QStringLiteral("FFFAFDD5"));
  EXPECT_EQ(cell("AM3")[QStringLiteral("fill")].toString(), QStringLiteral("FFFEE987"));
  EXPECT_EQ(cell("C3")[QStringLiteral("fill")].toString(), QStringLiteral("FFFEE987"));
  EXPECT_EQ(cell("C3")[QStringLiteral("h")].toString(), QStringLiteral("center"));
  EXPECT_EQ(cell("C3")[QStringLiteral("fmt")].toString(), QStringLiteral("0.0"));
  EXPECT_FALSE(cell("C3")[QStringLiteral("bold")].toBool());
  EXPECT_EQ(cell("B4")[QStringLiteral("border")].toString(), QStringLiteral("thin"));
  EXPECT_EQ(cell("D4")[QStringLiteral("border")].toString(), QStringLiteral("thin"));
  EXPECT_EQ(cell("B4")[QStringLiteral("h")].toString(), QStringLiteral("center"));
  const QJsonObject daySheet = sheets[QStringLiteral("全日营养及评价")].toObject();
  EXPECT_EQ(daySheet[QStringLiteral("merges")].toArray(), QJsonArray{QStringLiteral("B4:D4")});
  const QJsonObject widths = daySheet[QStringLiteral("widths")].toObject();
  // The stored width carries the program's padding of a few pixels.
  EXPECT_NEAR(widths[QStringLiteral("A")].toDouble(), 22, 1);
  EXPECT_NEAR(widths[QStringLiteral("D")].toDouble(), 10, 1);

  const QJsonObject r = sheets[QStringLiteral("三餐食谱")].toObject();
  EXPECT_EQ(r[QStringLiteral("merges")].toArray(),
            (QJsonArray{QStringLiteral("B2:B4"), QStringLiteral("E2:E4"), QStringLiteral("F2:F4")}));
  const QJsonObject rc = r[QStringLiteral("cells")].toObject();
  EXPECT_EQ(rc[QStringLiteral("E2")].toObject()[QStringLiteral("v")], 350);
  EXPECT_EQ(rc[QStringLiteral("E2")].toObject()[QStringLiteral("size")], 11);
  EXPECT_EQ(rc[QStringLiteral("F2")].toObject()[QStringLiteral("v")], 42);
  EXPECT_TRUE(rc[QStringLiteral("E4")].toObject()[QStringLiteral("v")].isNull());
}

TEST(WorkbookWriter, RefusedSheetNamesAndUnwritableFilesAreErrors) {
  WorkbookWriter book;
  QString error;
  for (const QString& bad : {QString(), QString(32, QLatin1Char('x')), QStringLiteral("a/b"),
                             QStringLiteral("[0]"), QStringLiteral("'x")}) {
    EXPECT_EQ(book.addSheet(bad, &error), nullptr) << bad.toStdString();
    EXPECT_FALSE(error.isEmpty());
  }
  ASSERT_NE(book.addSheet(QStringLiteral("0")), nullptr);  // a category number
  EXPECT_EQ(book.addSheet(QStringLiteral("0"), &error), nullptr);
  EXPECT_NE(book.addSheet(QString(31, QChar(u'菜'))), nullptr);

  QTemporaryDir dir;
  const QString missing = dir.filePath(QStringLiteral("no/such/day.xlsx"));
  EXPECT_FALSE(book.save(missing, &error));
  EXPECT_TRUE(error.contains(QStringLiteral("day.xlsx"))) << error.toStdString();
  const QString folder = dir.filePath(QStringLiteral("taken.xlsx"));
  ASSERT_TRUE(QDir().mkdir(folder));
  EXPECT_FALSE(book.save(folder, &error));
  EXPECT_TRUE(error.contains(QStringLiteral("taken.xlsx")));
  EXPECT_TRUE(QFileInfo(folder).isDir());
  EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList());
}

TEST(WorkbookWriter, NumberTextsAreRecognisedWholeOnly) {
  struct Case {
    const char* text;
    bool number;
    double value;
  };
  const Case cases[] = {
      {"12", true, 12},       {"-0.5", true, -0.5},  {" 3.25 ", true, 3.25}, {"1.2E3", true, 1200},
      {".5", true, 0.5},      {"5.", true, 5},       {"+7", true, 7},        {"", false, 0},
      {"=1+1", false, 0},     {"12g", false, 0},     {"1,5", false, 0},      {"inf", false, 0},
      {"nan", false, 0},      {"0x10", false, 0},    {"1e999", false, 0},    {"--1", false, 0},
  };
  for (const Case& c : cases) {
    double v = -1;
    EXPECT_EQ(workbook::parseNumber(QString::fromUtf8(c.text), &v), c.number) << c.text;
    if (c.number) {
      EXPECT_DOUBLE_EQ(v, c.value) << c.text;
    }
  }
}

// An outside writer's workbook: two sheets, the second active, shared
// strings, numbers, a boolean, a far cell.
const char* kWriteWithOpenpyxl = R"PY(
import sys, openpyxl
wb = openpyxl.Workbook()
first = wb.active
first.title = "说明"
first["A1"] = "不是这一页"
ws = wb.create_sheet("全日营养及评价")
ws["A1"] = "食物名称"
ws["B1"] = "用量(g)"
ws["A3"] = "  早餐"
ws["A4"] = "稻米"
ws["B4"] = 150
ws["A5"] = "午餐肉"
ws["B5"] = 12.5
ws["C5"] = 0.1 + 0.2
ws["D5"] = 1e20
ws["E5"] = 0.000000000123
ws["F5"] = -3
ws["G5"] = True
ws["H5"] = "=1+1"
ws["I5"] = "=1+1"
ws["I5"].data_type = "s"
ws["AB12"] = "远处"
ws.merge_cells("A7:C7")
ws["A7"] = "  总摄入量："
wb.active = 1
wb.save(sys.argv[1])
)PY";

// The same cells written by two outside writers: a .xls by xlwt and its
// .xlsx twin by openpyxl.
const char* kWriteTwins = R"PY(
import sys, datetime, xlwt, openpyxl
rows = [
    ("A1", "食物名称"), ("B1", "用量(g)"), ("A3", "  早餐"), ("A4", "稻米"), ("B4", 150),
    ("A5", "午餐肉"), ("B5", 12.5), ("C5", 0.1 + 0.2), ("D5", 1e20), ("E5", 0.000000000123),
    ("F5", -3), ("G5", 123456789012), ("A7", "  总摄入量："), ("AB12", "远处"),
]
def place(ref):
    col = 0
    i = 0
    while ref[i].isalpha():
        col = col * 26 + ord(ref[i]) - 64
        i += 1
    return int(ref[i:]) - 1, col - 1
book = xlwt.Workbook(encoding="utf-8")
sheet = book.add_sheet("全日营养及评价")
book.add_sheet("说明").write(0, 0, "不是这一页")
for ref, value in rows:
    r, c = place(ref)
    sheet.write(r, c, value)
book.save(sys.argv[1])
wb = openpyxl.Workbook()
ws = wb.active
ws.title = "全日营养及评价"
for ref, value in rows:
    ws[ref] = value
wb.create_sheet("说明")["A1"] = "不是这一页"
wb.save(sys.argv[2])
)PY";

TEST(WorkbookReader, AnXlsWorkbookGivesTheCellsOfItsXlsxTwin) {
  QTemporaryDir dir;
  const QString xls = dir.filePath(QStringLiteral("周一.xls"));
  const QString xlsx = dir.filePath(QStringLiteral("周一.xlsx"));
  python(kWriteTwins, {xls, xlsx});
  WorkbookReader a, b;
  ASSERT_TRUE(a.open(xls)) << a.errorString().toStdString();
  ASSERT_TRUE(b.open(xlsx)) << b.errorString().toStdString();
  EXPECT_EQ(a.sheetNames(), (QStringList{QStringLiteral("全日营养及评价"), QStringLiteral("说明")}));
  EXPECT_EQ(a.sheetNames(), b.sheetNames());
  EXPECT_EQ(a.activeSheet(), 0);
  for (int s = 0; s < 2; ++s) {
    const auto left = a.readSheet(s);
    const auto right = b.readSheet(s);
    ASSERT_TRUE(left && right);
    EXPECT_EQ(left->name(), right->name());
    EXPECT_EQ(left->cellCount(), right->cellCount());
    EXPECT_EQ(left->lastRow(), right->lastRow());
    EXPECT_EQ(left->lastColumn(), right->lastColumn());
    for (int r = 1; r <= right->lastRow(); ++r)
      for (int c = 1; c <= right->lastColumn(); ++c) {
        const workbook::CellValue x = left->value(r, c), y = right->value(r, c);
        EXPECT_EQ(x.kind, y.kind) << r << "," << c;
        EXPECT_EQ(x.text, y.text) << r << "," << c;
        EXPECT_DOUBLE_EQ(x.number, y.number) << r << "," << c;
      }
  }
  EXPECT_EQ(a.readActiveSheet()->text(4, 1), QStringLiteral("稻米"));
  EXPECT_EQ(a.readActiveSheet()->text(5, 2), QStringLiteral("12.5"));
  EXPECT_EQ(a.readActiveSheet()->text(12, 28), QStringLiteral("远处"));
}

TEST(WorkbookReader, ReadsTheActiveSheetOfAnOutsideWriter) {
  QTemporaryDir dir;
  const QString path = dir.filePath(QStringLiteral("outside.xlsx"));
  python(kWriteWithOpenpyxl, {path});
  WorkbookReader reader;
  ASSERT_TRUE(reader.open(path)) << reader.errorString().toStdString();
  EXPECT_EQ(reader.sheetNames(), (QStringList{QStringLiteral("说明"), QStringLiteral("全日营养及评价")}));
  EXPECT_EQ(reader.activeSheet(), 1);
  const auto sheet = reader.readActiveSheet();
  ASSERT_TRUE(sheet);
  EXPECT_EQ(sheet->name(), QStringLiteral("全日营养及评价"));
  struct Probe {
    int row, column;
    const char* text;
    CellValue::Kind kind;
  };
  const Probe probes[] = {
      {1, 1, "食物名称", CellValue::Kind::String}, {1, 2, "用量(g)", CellValue::Kind::String},
      {2, 1, "", CellValue::Kind::Empty},         {3, 1, "  早餐", CellValue::Kind::String},
      {4, 1, "稻米", CellValue::Kind::String},    {4, 2, "150", CellValue::Kind::Number},
      {5, 1, "午餐肉", CellValue::Kind::String},  {5, 2, "12.5", CellValue::Kind::Number},
      {5, 3, "0.3", CellValue::Kind::Number},     {5, 4, "1E+20", CellValue::Kind::Number},
      {5, 5, "1.23E-10", CellValue::Kind::Number}, {5, 6, "-3", CellValue::Kind::Number},
      {5, 7, "TRUE", CellValue::Kind::Boolean},   {7, 1, "  总摄入量：", CellValue::Kind::String},
      {5, 8, "", CellValue::Kind::Empty},  // a formula without a stored result
      {5, 9, "=1+1", CellValue::Kind::String}, {12, 28, "远处", CellValue::Kind::String},
  };
  for (const Probe& p : probes) {
    EXPECT_EQ(sheet->text(p.row, p.column), QString::fromUtf8(p.text)) << p.row << "," << p.column;
    EXPECT_EQ(sheet->value(p.row, p.column).kind, p.kind) << p.row << "," << p.column;
  }
  EXPECT_DOUBLE_EQ(sheet->value(5, 2).number, 12.5);
  EXPECT_EQ(sheet->lastRow(), 12);
  EXPECT_EQ(sheet->lastColumn(), 28);
  const auto first = reader.readSheet(0);
  ASSERT_TRUE(first);
  EXPECT_EQ(first->text(1, 1), QStringLiteral("不是这一页"));
}

// A workbook laid out by hand the way other programs write it: inline
// strings, rich text with a phonetic run, cells without references, an
// escaped character, a formula's cached result and an error value.
const char* kWriteByHand = R"PY(
import sys, zipfile
ns = 'xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main" xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships"'
parts = {
 "[Content_Types].xml": '<?xml version="1.0"?><Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types"/>',
 "_rels/.rels": '<?xml version="1.0"?><Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships"><Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument" Target="xl/workbook.xml"/></Relationships>',
 "xl/workbook.xml": '<?xml version="1.0"?><workbook %s><sheets><sheet name="表" sheetId="1" r:id="rId7"/></sheets></workbook>' % ns,
 "xl/_rels/workbook.xml.rels": '<?xml version="1.0"?><Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships"><Relationship Id="rId7" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/worksheet" Target="/xl/worksheets/data.xml"/><Relationship Id="rId8" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/sharedStrings" Target="strings.xml"/></Relationships>',
 "xl/strings.xml": '<?xml version="1.0"?><sst %s><si><r><t>午</t></r><r><t xml:space="preserve">餐 </t></r><rPh sb="0" eb="1"><t>ウ</t></rPh></si></sst>' % ns,
 "xl/worksheets/data.xml": '<?xml version="1.0"?><worksheet %s><sheetData>'
   '<row><c t="inlineStr"><is><t>  晚餐</t></is></c><c t="s"><v>0</v></c></row>'
   '<row r="3"><c r="B3" t="inlineStr"><is><r><t>青</t></r><r><t>菜</t></r></is></c><c><v>2.50</v></c>'
   '<c t="str"><f>A1&amp;"x"</f><v>晚餐x</v></c><c t="e"><v>#DIV/0!</v></c><c t="inlineStr"><is><t>a_x0009_b</t></is></c></row>'
   '</sheetData></worksheet>' % ns,
}
with zipfile.ZipFile(sys.argv[1], "w", zipfile.ZIP_DEFLATED) as z:
    for name, text in parts.items():
        z.writestr(name, text.encode("utf-8"))
)PY";

TEST(WorkbookReader, ReadsInlineAndRichStringsAndCellsWithoutReferences) {
  QTemporaryDir dir;
  const QString path = dir.filePath(QStringLiteral("hand.xlsx"));
  python(kWriteByHand, {path});
  WorkbookReader reader;
  ASSERT_TRUE(reader.open(path)) << reader.errorString().toStdString();
  EXPECT_EQ(reader.sheetNames(), QStringList{QStringLiteral("表")});
  const auto sheet = reader.readActiveSheet();
  ASSERT_TRUE(sheet);
  EXPECT_EQ(sheet->text(1, 1), QStringLiteral("  晚餐"));
  EXPECT_EQ(sheet->text(1, 2), QStringLiteral("午餐 "));
  EXPECT_EQ(sheet->text(3, 2), QStringLiteral("青菜"));
  EXPECT_EQ(sheet->text(3, 3), QStringLiteral("2.5"));
  EXPECT_EQ(sheet->text(3, 4), QStringLiteral("晚餐x"));
  EXPECT_EQ(sheet->value(3, 5).kind, CellValue::Kind::Error);
  EXPECT_EQ(sheet->text(3, 5), QStringLiteral("#DIV/0!"));
  EXPECT_EQ(sheet->text(3, 6), QStringLiteral("a\tb"));
}

// One sheet per stored number text, in cell A1.
const char* kStoredNumbers = R"PY(
import sys, zipfile
ns = 'xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main" xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships"'
for i, value in enumerate(sys.argv[2:]):
    parts = {
     "_rels/.rels": '<?xml version="1.0"?><Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships"><Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument" Target="xl/workbook.xml"/></Relationships>',
     "xl/workbook.xml": '<?xml version="1.0"?><workbook %s><sheets><sheet name="S" sheetId="1" r:id="rId1"/></sheets></workbook>' % ns,
     "xl/_rels/workbook.xml.rels": '<?xml version="1.0"?><Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships"><Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/worksheet" Target="sheet.xml"/></Relationships>',
     "xl/sheet.xml": '<?xml version="1.0"?><worksheet %s><sheetData><row r="1"><c r="A1"><v>%s</v></c></row></sheetData></worksheet>' % (ns, value),
    }
    with zipfile.ZipFile("%s/%d.xlsx" % (sys.argv[1], i), "w", zipfile.ZIP_DEFLATED) as z:
        for name, text in parts.items():
            z.writestr(name, text.encode("utf-8"))
)PY";

TEST(WorkbookReader, StoredNumbersReadAsQtReadsTheirText) {
  // The plain forms, and the others Qt reads or refuses in its own way.
  const QStringList stored{QStringLiteral("12.5"),  QStringLiteral(" 7 "),   QStringLiteral("-0.25"),
                           QStringLiteral("1E-3"),  QStringLiteral("2.5e+2"), QStringLiteral("007"),
                           QStringLiteral("-0"),    QStringLiteral("+5"),    QStringLiteral(".5"),
                           QStringLiteral("5."),    QStringLiteral("1e400"), QStringLiteral("4e-320"),
                           QStringLiteral("0x10"),  QStringLiteral("inf"),   QStringLiteral("1e"),
                           QStringLiteral("-"),     QStringLiteral("1,5"),   QStringLiteral("0.1000000000000000055511151231257827")};
  QTemporaryDir dir;
  python(kStoredNumbers, QStringList{dir.path()} + stored);
  for (int i = 0; i < stored.size(); ++i) {
    const QString& text = stored[i];
    WorkbookReader reader;
    ASSERT_TRUE(reader.open(dir.filePath(QStringLiteral("%1.xlsx").arg(i)))) << text.toStdString();
    const auto sheet = reader.readActiveSheet();
    bool ok = false;
    const double expected = text.trimmed().toDouble(&ok);
    ASSERT_EQ(bool(sheet), ok) << text.toStdString();
    if (!ok) {
      EXPECT_EQ(reader.error(), WorkbookReader::Error::Damaged);
      continue;
    }
    EXPECT_EQ(sheet->value(1, 1).kind, CellValue::Kind::Number) << text.toStdString();
    EXPECT_EQ(sheet->value(1, 1).number, expected) << text.toStdString();
    EXPECT_EQ(sheet->text(1, 1), workbook::generalNumberText(expected)) << text.toStdString();
  }
}

TEST(WorkbookReader, OurOwnWorkbookReadsBack) {
  QTemporaryDir dir;
  const QString path = dir.filePath(QStringLiteral("ours.xlsx"));
  WorkbookWriter book;
  Worksheet* s = book.addSheet(QStringLiteral("全日营养及评价"));
  s->setString(3, 1, QStringLiteral("  早餐"), CellFormat().setBold());
  s->setString(4, 1, QStringLiteral("=1+1"));
  s->setText(4, 2, QStringLiteral("150"));
  s->setNumber(5, 2, 2.0 / 3);
  ASSERT_TRUE(book.save(path));
  WorkbookReader reader;
  ASSERT_TRUE(reader.open(path));
  const auto sheet = reader.readActiveSheet();
  ASSERT_TRUE(sheet);
  EXPECT_EQ(sheet->text(3, 1), QStringLiteral("  早餐"));
  EXPECT_EQ(sheet->text(4, 1), QStringLiteral("=1+1"));
  EXPECT_EQ(sheet->value(4, 1).kind, CellValue::Kind::String);
  EXPECT_EQ(sheet->text(4, 2), QStringLiteral("150"));
  EXPECT_EQ(sheet->text(5, 2), QStringLiteral("0.666666666666667"));
}

TEST(WorkbookReader, WhatIsNoXlsxGetsItsOwnError) {
  QTemporaryDir dir;
  const auto write = [&](const QString& name, const QByteArray& bytes) {
    QFile f(dir.filePath(name));
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
    return f.fileName();
  };
  struct Case {
    QString path;
    WorkbookReader::Error error;
  };
  const Case cases[] = {
      {dir.filePath(QStringLiteral("missing.xlsx")), WorkbookReader::Error::Missing},
      // A compound file header and nothing behind it.
      {write(QStringLiteral("old.xls"), QByteArray("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8) + QByteArray(504, '\0')),
       WorkbookReader::Error::Damaged},
      {write(QStringLiteral("renamed.xlsx"), QByteArray("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8) + QByteArray(504, '\0')),
       WorkbookReader::Error::Damaged},
      {write(QStringLiteral("page.xls"), "<html><table></table></html>"), WorkbookReader::Error::NotXlsx},
      {write(QStringLiteral("notes.xlsx"), "食物名称,用量"), WorkbookReader::Error::NotXlsx},
      {write(QStringLiteral("cut.xlsx"), QByteArray("PK\x03\x04", 4) + QByteArray(40, 'x')),
       WorkbookReader::Error::Damaged},
  };
  for (const Case& c : cases) {
    WorkbookReader reader;
    EXPECT_FALSE(reader.open(c.path)) << c.path.toStdString();
    EXPECT_EQ(reader.error(), c.error) << c.path.toStdString();
    EXPECT_TRUE(reader.errorString().contains(QFileInfo(c.path).fileName())) << c.path.toStdString();
    if (c.error == WorkbookReader::Error::NotXlsx) {
      EXPECT_TRUE(reader.errorString().contains(QStringLiteral("只能读取 .xlsx 或 .xls")));
    }
  }
  // A zip that is no workbook.
  const QString zip = dir.filePath(QStringLiteral("other.xlsx"));
  python("import sys, zipfile\nzipfile.ZipFile(sys.argv[1], 'w').writestr('a.txt', 'x')", {zip});
  WorkbookReader reader;
  EXPECT_FALSE(reader.open(zip));
  EXPECT_EQ(reader.error(), WorkbookReader::Error::NotXlsx);
}

// The sheet of kWriteByHand padded to some megabytes.
const char* kPadded = R"PY(
import sys
exec(open(sys.argv[2]).read().replace('</sheetData>', '<row r="9"><c r="A9" t="inlineStr"><is><t>' + 'x' * 4000000 + '</t></is></c></row></sheetData>'))
)PY";

// Writes the declared size of the member argv[2] of the workbook argv[1]
// as 2,000 bytes in both of its headers.
const char* kUnderstate = R"PY(
import struct, sys
data = bytearray(open(sys.argv[1], 'rb').read())
name = sys.argv[2].encode()
for sig, name_at, size_at in ((b'PK\x03\x04', 30, 22), (b'PK\x01\x02', 46, 24)):
    i = data.find(sig)
    while i >= 0:
        if data[i + name_at:i + name_at + len(name)] == name:
            data[i + size_at:i + size_at + 4] = struct.pack('<I', 2000)
        i = data.find(sig, i + 4)
open(sys.argv[1], 'wb').write(data)
)PY";

// A part is never inflated past the size its headers declare (checked
// against the bound before anything is inflated): one that would is damaged.
TEST(WorkbookReader, APartInflatingPastItsDeclaredSizeIsRefused) {
  QTemporaryDir dir;
  const QString script = dir.filePath(QStringLiteral("hand.py"));
  {
    QFile f(script);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(kWriteByHand);
  }
  const QString path = dir.filePath(QStringLiteral("understated.xlsx"));
  python(kPadded, {path, script});
  python(kUnderstate, {path, QStringLiteral("xl/worksheets/data.xml")});
  WorkbookReader reader;
  ASSERT_TRUE(reader.open(path)) << reader.errorString().toStdString();
  EXPECT_FALSE(reader.readActiveSheet());
  EXPECT_EQ(reader.error(), WorkbookReader::Error::Damaged);
}

TEST(WorkbookReader, NumbersShowAsGeneralAndReferencesParse) {
  struct Number {
    double value;
    const char* text;
  };
  const Number numbers[] = {
      {0, "0"},          {3, "3"},           {-3, "-3"},           {12.5, "12.5"},
      {0.1 + 0.2, "0.3"}, {100, "100"},       {1234567.891, "1234567.891"},
      {1e20, "1E+20"},   {1.5e15, "1.5E+15"}, {123456789012345.0, "123456789012345"},
      {1e-10, "1E-10"},  {0.000123, "0.000123"}, {2.0 / 3, "0.666666666666667"}, {-0.05, "-0.05"},
  };
  for (const Number& n : numbers) EXPECT_EQ(workbook::generalNumberText(n.value), QLatin1String(n.text)) << n.text;

  struct Reference {
    const char* text;
    bool ok;
    int row, column;
  };
  const Reference references[] = {
      {"A1", true, 1, 1},    {"b12", true, 12, 2},  {"AB12", true, 12, 28}, {"XFD1048576", true, 1048576, 16384},
      {"XFE1", false, 0, 0}, {"A1048577", false, 0, 0}, {"A0", false, 0, 0}, {"1A", false, 0, 0},
      {"A", false, 0, 0},    {"A01", false, 0, 0},  {"", false, 0, 0},      {"A1B", false, 0, 0},
  };
  for (const Reference& r : references) {
    int row = 0, column = 0;
    EXPECT_EQ(workbook::parseCellReference(QString::fromLatin1(r.text), &row, &column), r.ok) << r.text;
    if (r.ok) {
      EXPECT_EQ(row, r.row) << r.text;
      EXPECT_EQ(column, r.column) << r.text;
      EXPECT_EQ(workbook::cellReference(row, column), QString::fromLatin1(r.text).toUpper());
    }
  }
}

// ---- the sheet parser ---------------------------------------------------------

// The cells a worksheet part gives, "B3=text" in row order, or "refused":
// fed whole, then in chunks of 7 bytes and of 1 byte, which must all agree.
QStringList parsedCells(const std::string& xml) {
  QStringList results[3];
  const size_t chunks[3] = {xml.size() + 1, 7, 1};
  for (int k = 0; k < 3; ++k) {
    workbook::SheetCells sheet(QStringLiteral("S"));
    const QStringList strings{QStringLiteral("共享"), QStringLiteral("午餐 ")};
    workbook::SheetParser cells(sheet, strings, {});
    workbook::XmlScanner scanner(cells);
    bool ok = true;
    for (size_t i = 0; ok && i < xml.size(); i += chunks[k])
      ok = scanner.feed(xml.data() + i, std::min(chunks[k], xml.size() - i), false);
    ok = ok && scanner.feed(nullptr, 0, true);
    if (!ok && !cells.ended()) {
      results[k] = QStringList{QStringLiteral("refused")};
      continue;
    }
    for (int r = 1; r <= sheet.lastRow(); ++r)
      for (int c = 1; c <= sheet.lastColumn(); ++c)
        if (sheet.value(r, c).kind != CellValue::Kind::Empty)
          results[k] << workbook::cellReference(r, c) + QLatin1Char('=') + sheet.text(r, c);
  }
  EXPECT_EQ(results[0], results[1]) << xml;
  EXPECT_EQ(results[0], results[2]) << xml;
  return results[0];
}

std::string inSheet(const std::string& rows) {
  return "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\r\n"
         "<worksheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\"><sheetData>" +
         rows + "</sheetData></worksheet>";
}

TEST(SheetParser, ReadsTheCellsOfEachFormAndRefusesWhatIsNoWellFormedSheet) {
  struct Case {
    std::string xml;
    QStringList cells;
  };
  const QStringList refused{QStringLiteral("refused")};
  std::string deep;
  for (int i = 0; i < 300; ++i) deep += "<x>";
  for (int i = 0; i < 300; ++i) deep += "</x>";
  const Case cases[] = {
      // Entities and character references.
      {inSheet(R"(<row r="1"><c r="A1" t="inlineStr"><is><t>a&amp;b&lt;c&gt;&quot;&apos;&#20013;&#x6587;</t></is></c>)"
               R"(<c r="B1" t="str"><v>x&amp;y</v></c></row>)"),
       {QStringLiteral("A1=a&b<c>\"'中文"), QStringLiteral("B1=x&y")}},
      // Shared strings, inline rich text with a phonetic run, a line end.
      {inSheet(R"(<row r="2"><c r="A2" t="s"><v>1</v></c><c r="B2" t="inlineStr"><is><r><t>青</t></r>)"
               R"(<r><rPr><b/></rPr><t xml:space="preserve">菜 </t></r><rPh sb="0" eb="1"><t>ア</t></rPh></is></c>)"
               "<c r=\"C2\" t=\"inlineStr\"><is><t>a\r\nb</t></is></c></row>"),
       {QStringLiteral("A2=午餐 "), QStringLiteral("B2=青菜 "), QStringLiteral("C2=a\nb")}},
      // Attributes in any order, either quote, spaces around them.
      {inSheet("<row  spans='1:3' r = \"1\" ><c t='n' s=\"3\" r='C1' ><v>2.50</v></c>\n"
               "<c\n r=\"D1\"\tt = 'b'><v> 1 </v></c></row>"),
       {QStringLiteral("C1=2.5"), QStringLiteral("D1=TRUE")}},
      // Rows and cells without references follow the one before.
      {inSheet(R"(<row><c><v>1</v></c><c t="b"><v>0</v></c></row><row><c t="e"><v>#N/A</v></c></row>)"
               R"(<row r="5"><c r="C5"><v>-3</v></c><c><v>1E-3</v></c></row>)"),
       {QStringLiteral("A1=1"), QStringLiteral("B1=FALSE"), QStringLiteral("A2=#N/A"), QStringLiteral("C5=-3"),
        QStringLiteral("D5=0.001")}},
      // Self-closing rows and cells; a formula without a stored result.
      {inSheet(R"(<row r="1"/><row r="2"><c r="A2" s="1"/><c r="B2"><f>1+1</f><v>2</v></c><c r="C2"><f>1+1</f></c></row>)"),
       {QStringLiteral("B2=2")}},
      // Namespace prefixes, comments, a byte order mark, CDATA.
      {"\xEF\xBB\xBF<?xml version=\"1.0\"?><!-- 注释 --><x:worksheet xmlns:x=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\">"
       "<x:sheetData><x:row r=\"1\"><x:c r=\"A1\" t=\"inlineStr\"><x:is><x:t>前缀</x:t></x:is></x:c>"
       "<x:c r=\"B1\" t=\"inlineStr\"><x:is><x:t><![CDATA[<b>&amp;]]></x:t></x:is></x:c></x:row></x:sheetData></x:worksheet>"
       "<!-- 后 -->",
       {QStringLiteral("A1=前缀"), QStringLiteral("B1=<b>&amp;")}},
      // A row numbered 0 ends the sheet there.
      {inSheet(R"(<row r="1"><c r="A1"><v>1</v></c></row><row r="0"><c><v>2</v></c></row>)"),
       {QStringLiteral("A1=1")}},
      // What is refused.
      {inSheet(R"(<row r="1"><c r="A1"><v>1</v></c>)").substr(0, 120), refused},  // truncated
      {inSheet(R"(<row r="1"><c r="A1"><v>1</v></c>)"), refused},                // row left open
      {inSheet(R"(<row r="1"><c r="A1"><v>1</v></row></c>)"), refused},          // closed out of turn
      {inSheet(R"(<row r="1"><c r="A1" t="str"><v>&nbsp;</v></c></row>)"), refused},
      {inSheet(R"(<row r="1"><c r="A1" t="str"><v>&#0;</v></c></row>)"), refused},
      {inSheet(R"(<row r="1"><c r="A1" t="str"><v>&#xD800;</v></c></row>)"), refused},
      {inSheet(R"(<row r="1"><c r="A1" t="str"><v>a & b</v></c></row>)"), refused},
      {inSheet(R"(<row r="1"><c r="A<1"><v>1</v></c></row>)"), refused},
      {inSheet(R"(<row r=1><c r="A1"><v>1</v></c></row>)"), refused},
      {inSheet(R"(<row r="1"><c r="1A"><v>1</v></c></row>)"), refused},
      {inSheet(R"(<row r="-2"><c><v>1</v></c></row>)"), refused},
      {inSheet(R"(<row r="1"><c r="A1" t="s"><v>2</v></c></row>)"), refused},
      {inSheet(R"(<row r="1"><c r="A1"><v>abc</v></c></row>)"), refused},
      {inSheet(R"(<row r="1"><c r="A1"><v><b>1</b></v></c></row>)"), refused},
      {inSheet(deep), refused},
      {"<!DOCTYPE w [<!ENTITY e \"x\">]><worksheet><sheetData/></worksheet>", refused},
      {inSheet("") + "text", refused},
      {inSheet("") + "<worksheet/>", refused},
      {"", refused},
  };
  for (const Case& c : cases) EXPECT_EQ(parsedCells(c.xml), c.cells) << c.xml;
}

TEST(SheetParser, SharedStringsKeepTheirRunsWithoutThePhoneticOnes) {
  const std::string xml =
      "<sst xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" count=\"3\">"
      "<si><t>稻米</t></si><si><r><t>午</t></r><r><rPr/><t xml:space='preserve'>餐 </t></r>"
      "<rPh sb=\"0\" eb=\"1\"><t>ウ</t></rPh></si><si><t/></si><si><t>a_x0009_b&amp;</t></si></sst>";
  for (const size_t chunk : {xml.size(), size_t(5), size_t(1)}) {
    QStringList strings;
    workbook::SharedStringsParser items(strings);
    workbook::XmlScanner scanner(items);
    bool ok = true;
    for (size_t i = 0; ok && i < xml.size(); i += chunk)
      ok = scanner.feed(xml.data() + i, std::min(chunk, xml.size() - i), false);
    ASSERT_TRUE(ok && scanner.feed(nullptr, 0, true)) << chunk;
    EXPECT_EQ(strings, (QStringList{QStringLiteral("稻米"), QStringLiteral("午餐 "), QString(),
                                    QStringLiteral("a\tb&")}))
        << chunk;
  }
}

// A sheet of argv[2] rows of a food and an amount, written as one part.
const char* kManyRows = R"PY(
import sys, zipfile
ns = 'xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main" xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships"'
rows = ''.join('<row r="%d"><c r="A%d" t="inlineStr"><is><t>食物</t></is></c><c r="B%d"><v>%d</v></c></row>' % (i, i, i, i) for i in range(1, int(sys.argv[2]) + 1))
parts = {
 "_rels/.rels": '<?xml version="1.0"?><Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships"><Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument" Target="xl/workbook.xml"/></Relationships>',
 "xl/workbook.xml": '<?xml version="1.0"?><workbook %s><sheets><sheet name="S" sheetId="1" r:id="rId1"/></sheets></workbook>' % ns,
 "xl/_rels/workbook.xml.rels": '<?xml version="1.0"?><Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships"><Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/worksheet" Target="sheet.xml"/></Relationships>',
 "xl/sheet.xml": '<?xml version="1.0"?><worksheet %s><sheetData>%s</sheetData></worksheet>' % (ns, rows),
}
with zipfile.ZipFile(sys.argv[1], "w", zipfile.ZIP_DEFLATED) as z:
    for name, text in parts.items():
        z.writestr(name, text.encode("utf-8"))
)PY";

// A sheet past the rows it may hold is refused as soon as it passes them,
// and one inflating past its declared size once it does: neither is
// inflated further.
TEST(WorkbookReader, ASheetStopsBeingReadOnceItPassesItsLimits) {
  QTemporaryDir dir;
  const QString many = dir.filePath(QStringLiteral("many.xlsx"));
  const QString understated = dir.filePath(QStringLiteral("understated.xlsx"));
  python(kManyRows, {many, QStringLiteral("150000")});
  QFile::copy(many, understated);
  python(kUnderstate, {understated, QStringLiteral("xl/sheet.xml")});

  WorkbookReader reader;
  ASSERT_TRUE(reader.open(many)) << reader.errorString().toStdString();
  // Within the limits the whole sheet reads.
  const auto sheet = reader.readActiveSheet();
  ASSERT_TRUE(sheet);
  EXPECT_EQ(sheet->lastRow(), 150000);
  EXPECT_EQ(sheet->text(150000, 2), QStringLiteral("150000"));
  EXPECT_EQ(reader.rowsRead(), 150000);
  const qint64 whole = reader.bytesInflated();
  EXPECT_FALSE(reader.readActiveSheet(workbook::SheetLimits{100000, workbook::SheetLimits().cells}));
  EXPECT_EQ(reader.error(), WorkbookReader::Error::TooManyRows);
  EXPECT_EQ(reader.rowsRead(), 100001);
  EXPECT_LT(reader.bytesInflated(), whole * 3 / 4);
  EXPECT_FALSE(reader.readActiveSheet(workbook::SheetLimits{1000000, 1000}));
  EXPECT_EQ(reader.error(), WorkbookReader::Error::TooManyCells);
  EXPECT_LE(reader.rowsRead(), 501);
  EXPECT_LT(reader.bytesInflated(), whole / 100);

  qint64 told = 0;
  ASSERT_TRUE(reader.open(understated)) << reader.errorString().toStdString();
  reader.progress = [&told](qint64 done, qint64 total) {
    EXPECT_LE(done, total);
    told = total;
  };
  EXPECT_FALSE(reader.readActiveSheet());
  EXPECT_EQ(reader.error(), WorkbookReader::Error::Damaged);
  EXPECT_LE(reader.bytesInflated(), 2000);
  EXPECT_EQ(told, 2000);
}

}  // namespace
