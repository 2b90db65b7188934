#include "platform/table/Table.h"

#include "platform/os/WinPath.h"

#include "tests/platform/TestTableSupport.h"
#include "tests/support/TempAppDir.h"

#include <QDate>
#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>
#include <cmath>
#include <sqlite3.h>

using namespace db;
using tabletest::appendRow;
using tabletest::column;

namespace {

class TableTest : public ::testing::Test {
 protected:
  TempAppDir dir;
  void SetUp() override { dir.mkdir(QStringLiteral("Working")); }

  // A dish-link table: 名称 S 20, 关联 S 60, 用量 float.
  void makeLinks(Table& t, const QStringList& names, const QStringList& links) {
    t.bind(dir.path() + QStringLiteral("Working\\"), QStringLiteral("Links"));
    t.createTable({str(QStringLiteral("名称"), 20), str(QStringLiteral("关联"), 60), flt(QStringLiteral("用量"))});
    t.open();
    for (int i = 0; i < names.size(); ++i)
      appendRow(t, {QStringLiteral("名称"), QStringLiteral("关联")}, {names[i], links[i]});
  }
};

TEST_F(TableTest, CreatedLayoutReadsBackInOrderWithTypesAndWidths) {
  Table t(QStringLiteral("DBTable_CY0"));
  t.bind(dir.path() + QStringLiteral("Working\\"), QStringLiteral("Zelk0_s"));
  const FieldDefs layout = tabletest::dayFoodLayout();
  FieldDefs all = layout;
  all.push_back({QStringLiteral("Count"), FieldType::Integer, 0});
  all.push_back({QStringLiteral("Flag"), FieldType::Boolean, 0});
  all.push_back({QStringLiteral("Day"), FieldType::Date, 0});
  all.push_back({QStringLiteral("At"), FieldType::DateTime, 0});
  all.push_back(memo(QStringLiteral("辅料")));
  all.push_back({QStringLiteral("Data"), FieldType::Blob, 0});
  all.push_back(picture(QStringLiteral("Picture")));
  const IndexDefs indexes = {{QString(), {QStringLiteral("BH")}, true, false, false},
                             {QStringLiteral("Max"), {QStringLiteral("用量")}, false, false, true}};
  t.createTable(all, indexes);

  EXPECT_TRUE(QFileInfo::exists(dir.file(QStringLiteral("Working/Zelk0_s.dat"))));
  EXPECT_EQ(t.tableFiles(), QStringList{dir.file(QStringLiteral("Working/Zelk0_s.dat"))});
  Table again;
  again.bind(dir.path() + QStringLiteral("working"), QStringLiteral("ZELK0_S.DAT"));  // any case
  EXPECT_EQ(again.fieldDefs(), all);  // readable while closed
  again.open();
  EXPECT_EQ(again.fieldDefs(), all);
  EXPECT_EQ(again.indexDefs(), indexes);
  EXPECT_EQ(again.fieldCount(), int(all.size()));
  EXPECT_EQ(again.field(QStringLiteral("Name")).size(), 28);
  EXPECT_EQ(again.field(QStringLiteral("Picture")).type(), FieldType::Graphic);
}

TEST_F(TableTest, ValuesRoundTripByTypeAndTextStaysText) {
  Table t;
  t.bind(dir.path(), QStringLiteral("Types"));
  t.createTable({str(QStringLiteral("Code"), 8), integer(QStringLiteral("N")), flt(QStringLiteral("F")),
                 {QStringLiteral("B"), FieldType::Boolean, 0}, {QStringLiteral("D"), FieldType::Date, 0},
                 {QStringLiteral("T"), FieldType::DateTime, 0}, memo(QStringLiteral("M")),
                 picture(QStringLiteral("P"))});
  t.open();
  const QDateTime at(QDate(2024, 3, 5), QTime(7, 8, 9, 10));
  const QByteArray png("\x89PNG\r\n\x1a\n\0\x01", 10);
  appendRow(t, {"Code", "N", "F", "B", "D", "T", "M", "P"},
            {QStringLiteral("011101"), 45, 0.125, true, QDate(2024, 3, 5), at, QStringLiteral("多行\n文本"), png});
  t.close();
  t.open();
  EXPECT_EQ(t.value("Code").typeId(), QMetaType::QString);
  EXPECT_EQ(t.field("Code").asString(), QStringLiteral("011101"));
  EXPECT_EQ(t.field("N").asInteger(), 45);
  EXPECT_DOUBLE_EQ(t.field("F").asFloat(), 0.125);
  EXPECT_TRUE(t.field("B").asBool());
  EXPECT_EQ(t.value("D").toDate(), QDate(2024, 3, 5));
  EXPECT_EQ(t.value("T").toDateTime(), at);
  EXPECT_EQ(t.field("M").asString(), QStringLiteral("多行\n文本"));
  EXPECT_EQ(t.field("P").asBytes(), png);
  EXPECT_EQ(t.field("F").asString(), QStringLiteral("0.125"));
}

TEST_F(TableTest, TextIsCutToItsWidthInGbkBytes) {
  Table t;
  t.bind(dir.path(), QStringLiteral("Cut"));
  t.createTable({str(QStringLiteral("Name"), 7)});
  t.open();
  struct Case { QString in, out; } cases[] = {
      {QStringLiteral("a小麦粉"), QStringLiteral("a小麦粉")},    // 7 bytes fit
      {QStringLiteral("a小麦粉面"), QStringLiteral("a小麦粉")},  // 9 bytes
      {QStringLiteral("ab小麦粉"), QStringLiteral("ab小麦")},    // never half a character
      {QStringLiteral("abcdefghij"), QStringLiteral("abcdefg")},
  };
  for (const Case& c : cases) {
    appendRow(t, {"Name"}, {c.in});
    EXPECT_EQ(t.field("Name").asString(), c.out) << c.in.toStdString();
  }
}

TEST_F(TableTest, EmptyIsDistinctFromZero) {
  Table t;
  t.bind(dir.path(), QStringLiteral("Nulls"));
  t.createTable({str(QStringLiteral("Name"), 10), flt(QStringLiteral("Y01")), integer(QStringLiteral("N"))});
  t.open();
  appendRow(t, {"Name", "Y01", "N"}, {QString(), 0.0, 0});
  appendRow(t, {"Name", "Y01", "N"}, {QStringLiteral(""), QVariant(), QString()});
  t.first();
  EXPECT_TRUE(t.field("Name").isNull());
  EXPECT_FALSE(t.field("Y01").isNull());
  EXPECT_FALSE(t.field("N").isNull());
  EXPECT_EQ(t.value("Y01"), QVariant(0.0));
  t.next();
  EXPECT_FALSE(t.value("Name").isValid());  // the empty text stores null
  EXPECT_TRUE(t.field("Y01").isNull());
  EXPECT_TRUE(t.field("N").isNull());
  EXPECT_EQ(t.field("Y01").asFloat(), 0.0);
  EXPECT_EQ(t.recordCount(), 2);
  t.applyFilter(Filter::isEmpty(QStringLiteral("Y01")));
  EXPECT_EQ(t.recordCount(), 1);
  t.applyFilter(Filter::equals(QStringLiteral("Y01"), 0));
  EXPECT_EQ(t.recordCount(), 1);
}

TEST_F(TableTest, FieldNamesMatchRegardlessOfCase) {
  Table t;
  t.bind(dir.path(), QStringLiteral("Case"));
  t.createTable(tabletest::dayFoodLayout());
  t.open();
  t.append();
  t.setValue(QStringLiteral("y02"), 123.0);
  t.field(QStringLiteral("name")).setString(QStringLiteral("米饭"));
  t.post();
  EXPECT_EQ(t.fieldIndex(QStringLiteral("y02")), t.fieldIndex(QStringLiteral("Y02")));
  EXPECT_TRUE(t.hasField(QStringLiteral("bh")));
  EXPECT_FALSE(t.hasField(QStringLiteral("Y39")));
  EXPECT_EQ(t.field(QStringLiteral("Y02")).asFloat(), 123.0);
  EXPECT_EQ(t.field(QStringLiteral("NAME")).name(), QStringLiteral("Name"));
  EXPECT_THROW(t.field(QStringLiteral("Y39")), Error);
  t.applyFilter(Filter::equals(QStringLiteral("NAME"), QStringLiteral("米饭")));
  EXPECT_EQ(t.recordCount(), 1);
  EXPECT_THROW(t.createTable({str(QStringLiteral("A"), 2), str(QStringLiteral("a"), 2)}), Error);  // open
  Table dup;
  dup.bind(dir.path(), QStringLiteral("Dup"));
  EXPECT_THROW(dup.createTable({str(QStringLiteral("Y01"), 2), str(QStringLiteral("y01"), 2)}), Error);
}

TEST_F(TableTest, CursorOnEmptyAndFilledViews) {
  Table t;
  t.bind(dir.path(), QStringLiteral("Cursor"));
  t.createTable({str(QStringLiteral("Name"), 10)});
  t.open();
  EXPECT_TRUE(t.eof());
  EXPECT_TRUE(t.bof());
  EXPECT_TRUE(t.isEmpty());
  EXPECT_EQ(t.recNo(), 0);
  t.next();
  t.prior();
  EXPECT_TRUE(t.eof() && t.bof());
  EXPECT_FALSE(t.value("Name").isValid());

  for (const char* n : {"a", "b", "c"}) appendRow(t, {"Name"}, {QString::fromLatin1(n)});
  EXPECT_EQ(t.recNo(), 3);  // an appended row goes to the end
  t.first();
  EXPECT_TRUE(t.bof());
  EXPECT_FALSE(t.eof());
  QStringList seen;
  while (!t.eof()) {
    seen << t.field("Name").asString();
    t.next();
  }
  EXPECT_EQ(seen, (QStringList{"a", "b", "c"}));
  EXPECT_EQ(t.recNo(), 3);  // next at the last row sets eof and stays
  t.next();
  EXPECT_EQ(t.recNo(), 3);
  t.last();
  EXPECT_TRUE(t.eof());
  t.prior();
  EXPECT_FALSE(t.eof());
  EXPECT_EQ(t.field("Name").asString(), QStringLiteral("b"));
  t.moveBy(-5);
  EXPECT_TRUE(t.bof());
  EXPECT_EQ(t.recNo(), 1);
  t.moveBy(2);
  EXPECT_EQ(t.recNo(), 3);
  t.setRecNo(2);
  EXPECT_EQ(t.field("Name").asString(), QStringLiteral("b"));
  t.setRecNo(99);
  EXPECT_EQ(t.recNo(), 3);
  EXPECT_EQ(t.recordCount(), 3);
  EXPECT_TRUE(t.locate({QStringLiteral("Name")}, {QStringLiteral("B")}, true));
  EXPECT_EQ(t.recNo(), 2);
  EXPECT_FALSE(t.locate({QStringLiteral("Name")}, {QStringLiteral("B")}));
  EXPECT_EQ(t.recNo(), 2);
  EXPECT_TRUE(t.locate({QStringLiteral("name")}, {QStringLiteral("c")}, false, true));
  EXPECT_EQ(t.recNo(), 3);
}

TEST_F(TableTest, EditPostCancelAndDelete) {
  Table t;
  makeLinks(t, {"a", "b", "c"}, {"x", "x", "x"});
  EXPECT_THROW(t.setValue(QStringLiteral("名称"), QStringLiteral("z")), Error);  // not editing
  t.first();
  t.edit();
  EXPECT_EQ(t.state(), State::Edit);
  t.setValue(QStringLiteral("名称"), QStringLiteral("z"));
  EXPECT_TRUE(t.modified());
  t.cancel();
  EXPECT_EQ(t.state(), State::Browse);
  EXPECT_EQ(t.field("名称").asString(), QStringLiteral("a"));

  t.edit();
  t.setValue(QStringLiteral("名称"), QStringLiteral("z"));
  t.next();  // moving posts a modified edit
  EXPECT_EQ(t.state(), State::Browse);
  EXPECT_EQ(column(t, QStringLiteral("名称")), (QStringList{"z", "b", "c"}));

  t.append();
  t.next();  // an untouched new row is dropped
  EXPECT_EQ(t.recordCount(), 3);

  t.setRecNo(2);
  t.deleteRecord();
  EXPECT_EQ(t.field("名称").asString(), QStringLiteral("c"));  // the following row
  t.deleteRecord();
  EXPECT_EQ(t.field("名称").asString(), QStringLiteral("z"));  // the new last
  t.deleteRecord();
  EXPECT_TRUE(t.isEmpty() && t.eof() && t.bof());
  EXPECT_THROW(t.deleteRecord(), Error);

  t.edit();  // edit on an empty view starts a new row
  EXPECT_EQ(t.state(), State::Insert);
  t.setValue(QStringLiteral("名称"), QStringLiteral("n"));
  t.post();
  EXPECT_EQ(t.recordCount(), 1);
}

TEST_F(TableTest, RelinkLoopEndsAsRowsLeaveTheFilter) {
  Table t;
  makeLinks(t, {"a", "b", "c", "d"}, {"午餐旧", "午餐旧", "早餐", "午餐旧"});
  t.applyFilter(Filter::equals(QStringLiteral("关联"), QStringLiteral("午餐旧")));
  ASSERT_EQ(t.recordCount(), 3);
  // Rescan from the first row until no row has the old link.
  int posts = 0;
  for (t.first(); !t.eof();) {
    if (t.field("关联").asString() != QStringLiteral("午餐旧")) {
      t.next();
      continue;
    }
    t.edit();
    t.setValue(QStringLiteral("关联"), QStringLiteral("午餐新"));
    t.post();
    ASSERT_LT(++posts, 10);
    t.first();
  }
  EXPECT_EQ(posts, 3);
  EXPECT_TRUE(t.isEmpty());

  // Without rescanning: the cursor lands on the row that followed.
  t.applyFilter(Filter::equals(QStringLiteral("关联"), QStringLiteral("午餐新")));
  t.setRecNo(2);
  t.edit();
  t.setValue(QStringLiteral("关联"), QStringLiteral("晚餐"));
  t.post();
  EXPECT_EQ(t.recordCount(), 2);
  EXPECT_EQ(t.field("名称").asString(), QStringLiteral("d"));
  posts = 0;
  while (!t.eof()) {
    t.edit();
    t.setValue(QStringLiteral("关联"), QStringLiteral("晚餐"));
    t.post();
    ASSERT_LT(++posts, 10);
  }
  EXPECT_EQ(posts, 2);

  // An appended row that passes goes to the end of the view; one that does
  // not pass stays out.
  t.applyFilter(Filter::equals(QStringLiteral("关联"), QStringLiteral("晚餐")));
  appendRow(t, {"名称", "关联"}, {QStringLiteral("e"), QStringLiteral("晚餐")});
  EXPECT_EQ(t.recNo(), t.recordCount());
  EXPECT_EQ(t.field("名称").asString(), QStringLiteral("e"));
  appendRow(t, {"名称", "关联"}, {QStringLiteral("f"), QStringLiteral("早餐")});
  EXPECT_EQ(column(t, QStringLiteral("名称")), (QStringList{"a", "b", "d", "e"}));
}

TEST_F(TableTest, TwoTablesOnOneFileSeeEachOthersRows) {
  Table a, b;
  makeLinks(a, {"a", "b"}, {"x", "y"});
  b.bind(dir.path() + QStringLiteral("WORKING/"), QStringLiteral("links.DAT"));
  b.open();
  EXPECT_EQ(b.recordCount(), 2);
  b.last();
  appendRow(a, {"名称"}, {QStringLiteral("c")});
  b.first();
  EXPECT_EQ(b.recordCount(), 3);
  b.last();
  EXPECT_EQ(b.field("名称").asString(), QStringLiteral("c"));
  // b on "b": a deletes "b"; b's next move stays on the same row id or,
  // when it is gone, on the row that followed it.
  b.setRecNo(2);
  a.setRecNo(1);
  a.edit();
  a.setValue(QStringLiteral("名称"), QStringLiteral("A"));
  a.post();
  a.setRecNo(2);
  a.deleteRecord();
  b.refresh();
  EXPECT_EQ(b.field("名称").asString(), QStringLiteral("c"));
  b.first();
  EXPECT_EQ(b.field("名称").asString(), QStringLiteral("A"));
  // An edit of a row the other Table deleted meanwhile is refused.
  a.first();
  a.edit();
  a.setValue(QStringLiteral("名称"), QStringLiteral("gone"));
  b.first();
  b.deleteRecord();
  EXPECT_THROW(a.post(), Error);
  a.cancel();
  // Emptying through one empties the other's view at its next move.
  a.emptyTable();
  b.first();
  EXPECT_TRUE(b.isEmpty());
  // Rows arriving in an empty view: the next move starts at the first row.
  appendRow(a, {"名称"}, {QStringLiteral("p")});
  appendRow(a, {"名称"}, {QStringLiteral("q")});
  b.next();
  EXPECT_EQ(b.recordCount(), 2);
  EXPECT_EQ(b.field("名称").asString(), QStringLiteral("q"));  // first row, then one on
  EXPECT_FALSE(b.eof());
  // The file is in use while either is open.
  a.close();
  EXPECT_THROW(a.deleteTable(), Error);
  EXPECT_THROW(a.createTable({str(QStringLiteral("X"), 2)}), Error);
  b.close();
  a.deleteTable();
  EXPECT_FALSE(a.exists());
}

TEST_F(TableTest, ClosedFileIsOneSelfContainedFile) {
  Table t;
  makeLinks(t, {"a"}, {"x"});
  const QString path = t.filePath();
  appendRow(t, {"名称"}, {QStringLiteral("b")});
  t.close();
  EXPECT_EQ(QFileInfo(path).dir().entryList(QDir::Files), QStringList{QStringLiteral("Links.dat")});
  {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open_v2(path.toUtf8(), &db, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(db, "SELECT count(*) FROM zelk_data", -1, &st, nullptr);
    ASSERT_EQ(sqlite3_step(st), SQLITE_ROW);
    EXPECT_EQ(sqlite3_column_int(st, 0), 2);
    sqlite3_finalize(st);
    sqlite3_prepare_v2(db, "PRAGMA journal_mode", -1, &st, nullptr);
    ASSERT_EQ(sqlite3_step(st), SQLITE_ROW);
    EXPECT_STREQ(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)), "delete");
    sqlite3_finalize(st);
    sqlite3_close(db);
  }
  // Emptying a closed table.
  t.emptyTable();
  t.open();
  EXPECT_TRUE(t.isEmpty());
}

TEST_F(TableTest, IndexOrdersTheView) {
  Table t;
  t.bind(dir.path(), QStringLiteral("ListCx"));
  t.createTable({str(QStringLiteral("BH"), 8), str(QStringLiteral("Name"), 28), flt(QStringLiteral("MaxYY"))},
                {{QString(), {QStringLiteral("BH")}, true, false, false},
                 {QStringLiteral("Max"), {QStringLiteral("MaxYY")}, false, false, true}});
  t.open();
  appendRow(t, {"BH", "Name", "MaxYY"}, {"03", QStringLiteral("c"), 1.0});
  appendRow(t, {"BH", "Name", "MaxYY"}, {"01", QStringLiteral("a"), 3.0});
  appendRow(t, {"BH", "Name", "MaxYY"}, {"02", QStringLiteral("b"), 2.0});
  EXPECT_EQ(t.field("BH").asString(), QStringLiteral("02"));  // on the posted row
  EXPECT_EQ(column(t, QStringLiteral("BH")), (QStringList{"01", "02", "03"}));  // primary index
  t.setIndexName(QStringLiteral("max"));
  EXPECT_EQ(column(t, QStringLiteral("BH")), (QStringList{"01", "02", "03"}));  // descending MaxYY
  EXPECT_EQ(t.field("BH").asString(), QStringLiteral("02"));  // stays on the row
  t.first();
  t.edit();
  t.setValue(QStringLiteral("MaxYY"), 0.5);
  t.post();
  EXPECT_EQ(column(t, QStringLiteral("BH")), (QStringList{"02", "03", "01"}));
  EXPECT_EQ(t.recNo(), 3);
  EXPECT_THROW(t.setIndexName(QStringLiteral("Nope")), Error);
  EXPECT_EQ(t.indexName(), QStringLiteral("max"));
  // The primary index is unique.
  t.append();
  t.setValue(QStringLiteral("BH"), QStringLiteral("01"));
  EXPECT_THROW(t.post(), Error);
  t.cancel();
  EXPECT_EQ(t.recordCount(), 3);

  Table plain;
  plain.bind(dir.path(), QStringLiteral("Plain"));
  plain.createTable({str(QStringLiteral("Name"), 8)});
  plain.open();
  for (const char* n : {"c", "a", "b"}) appendRow(plain, {"Name"}, {QString::fromLatin1(n)});
  EXPECT_EQ(column(plain, QStringLiteral("Name")), (QStringList{"c", "a", "b"}));  // physical order
}

TEST_F(TableTest, TextIndexSortsByGbkOrder) {
  Table t;
  t.bind(dir.path(), QStringLiteral("Names"));
  t.createTable({str(QStringLiteral("Name"), 8)}, {{QStringLiteral("ByName"), {QStringLiteral("Name")}}});
  t.open();
  // In GBK the common characters follow pinyin: 啊 (a) < 白 (bai) < 菜 (cai).
  for (const char* n : {"菜", "啊", "白"}) appendRow(t, {"Name"}, {QString::fromUtf8(n)});
  t.setIndexName(QStringLiteral("ByName"));
  EXPECT_EQ(column(t, QStringLiteral("Name")), (QStringList{"啊", "白", "菜"}));
}

TEST_F(TableTest, ValueAtReadsAnyRowWithoutMoving) {
  Table t;
  t.bind(dir.path(), QStringLiteral("Many"));
  t.createTable({integer(QStringLiteral("N")), str(QStringLiteral("S"), 6)});
  t.open();
  t.disableControls();
  for (int i = 0; i < 100; ++i) appendRow(t, {"N", "S"}, {i, QString::number(i)});
  t.enableControls();
  t.setRecNo(5);
  for (int r : {0, 99, 31, 32, 64, 5}) {
    EXPECT_EQ(t.valueAt(r, 0).toInt(), r);
    EXPECT_EQ(t.valueAt(r, 1).toString(), QString::number(r));
  }
  EXPECT_FALSE(t.valueAt(100, 0).isValid());
  EXPECT_FALSE(t.valueAt(0, 7).isValid());
  EXPECT_EQ(t.recNo(), 5);
  t.edit();
  t.setValue(QStringLiteral("N"), 500);
  EXPECT_EQ(t.valueAt(4, 0).toInt(), 500);  // the row being edited shows the edit
}

TEST_F(TableTest, BindingRules) {
  // A relative folder starts from the session's folder; without a session,
  // from the running program's.
  Session session;
  session.folder = [this] { return dir.path(); };
  Table t(QString(), &session);
  t.bind(QStringLiteral("Working\\"), QStringLiteral("Zelk0_M"));
  EXPECT_EQ(t.filePath(), dir.file(QStringLiteral("Working/Zelk0_M.dat")));
  Table bare;
  bare.bind(QStringLiteral("Working\\"), QStringLiteral("Zelk0_M"));
  EXPECT_EQ(bare.filePath(), winpath::programDir() + QStringLiteral("Working/Zelk0_M.dat"));
  t.bind(dir.path() + QStringLiteral("Working"), QStringLiteral("CYBaseM.Dat"));
  EXPECT_EQ(t.filePath(), dir.file(QStringLiteral("Working/CYBaseM.Dat")));
  EXPECT_FALSE(t.exists());
  EXPECT_THROW(t.open(), Error);
  t.createTable({str(QStringLiteral("Name"), 30)});
  t.setTableName(QStringLiteral("cybasem.dat"));
  EXPECT_EQ(t.filePath(), dir.file(QStringLiteral("Working/CYBaseM.Dat")));
  t.open();
  t.setTableName(QStringLiteral("Other"));  // rebinding closes
  EXPECT_FALSE(t.isOpen());
}

}  // namespace

namespace {

// A scan that edits and posts every row sees each row as written, by itself
// and by another Table on the file, also for the fields it had not read yet.
TEST_F(TableTest, AScanThatPostsEveryRowReadsEveryRowAsWritten) {
  Table t, other;
  QStringList names, links;
  for (int i = 0; i < 300; ++i) {
    names << QStringLiteral("n%1").arg(i);
    links << QStringLiteral("l%1").arg(i);
  }
  makeLinks(t, names, links);
  other.bind(t.databaseName(), t.tableName());
  other.open();
  t.close();
  t.setFieldsToRead({QStringLiteral("名称")});  // some fields read first, the rest when asked
  t.open();
  int row = 0;
  for (t.first(); !t.eof(); t.next(), ++row) {
    EXPECT_EQ(t.field(QStringLiteral("名称")).asString(), names[row]);
    t.edit();
    t.setValue(QStringLiteral("用量"), double(row));
    t.post();
    if (row == 150) {  // another view writes a row ahead of the scan
      other.setRecNo(200);
      other.edit();
      other.setValue(QStringLiteral("关联"), QStringLiteral("changed"));
      other.post();
    }
  }
  EXPECT_EQ(row, 300);
  for (int r = 0; r < 300; ++r) {
    EXPECT_EQ(t.valueAt(r, 2).toDouble(), double(r));
    EXPECT_EQ(t.valueAt(r, 1).toString(), r == 199 ? QStringLiteral("changed") : links[r]);
  }
  other.refresh();
  EXPECT_EQ(other.valueAt(299, 2).toDouble(), 299.0);
}

TEST_F(TableTest, APostReachesTheRowsHeldForEveryViewOrder) {
  // Rows held for the whole view stay held while a filtered view and an
  // index order of the same table write them; each view then reads what a
  // fresh one reads.
  Table t;
  t.bind(dir.path(), QStringLiteral("Orders"));
  t.createTable({str(QStringLiteral("名称"), 20), flt(QStringLiteral("用量"))},
                {{QStringLiteral("量"), {QStringLiteral("用量")}, false, false, true}});
  t.open();
  for (int i = 0; i < 300; ++i)
    appendRow(t, {QStringLiteral("名称"), QStringLiteral("用量")}, {QStringLiteral("n%1").arg(i % 7), double(i)});
  auto sameAsFresh = [&](const char* step) {
    SCOPED_TRACE(step);
    Table fresh;
    fresh.bind(t.databaseName(), t.tableName());
    fresh.open();
    fresh.setIndexName(t.indexName());
    if (t.filtered()) fresh.applyFilter(t.filter());
    ASSERT_EQ(fresh.recordCount(), t.recordCount());
    for (int r = 0; r < t.recordCount(); ++r)
      for (int c = 0; c < t.fieldCount(); ++c) ASSERT_EQ(t.valueAt(r, c), fresh.valueAt(r, c)) << r << " " << c;
  };
  for (int r = 0; r < t.recordCount(); r += 100) (void)t.valueAt(r, 0);  // every block held
  t.applyFilter(Filter::equals(QStringLiteral("名称"), QStringLiteral("n3")));
  for (t.first(); !t.eof(); t.next()) {
    t.edit();
    t.setValue(QStringLiteral("用量"), t.field(QStringLiteral("用量")).asFloat() + 0.5);
    t.post();
  }
  sameAsFresh("filtered");
  t.setFiltered(false);
  sameAsFresh("whole, physical order");
  t.setIndexName(QStringLiteral("量"));  // descending: the ids of a block do not ascend
  for (int r = 0; r < t.recordCount(); r += 100) (void)t.valueAt(r, 0);
  for (const int recNo : {1, 150, 299}) {
    t.setRecNo(recNo);
    t.edit();
    t.setValue(QStringLiteral("名称"), QStringLiteral("m%1").arg(recNo));
    t.post();
  }
  sameAsFresh("index order");
  t.setIndexName(QString());
  sameAsFresh("physical order again");
}

TEST_F(TableTest, APostedRowReadsAsTheFileKeepsIt) {
  // The view keeps the row it wrote without reading it again only where the
  // file gives back the same values; every other value reads as stored.
  Table t, fresh;
  t.bind(dir.path() + QStringLiteral("Working\\"), QStringLiteral("Kinds"));
  t.createTable({str(QStringLiteral("名称"), 8), flt(QStringLiteral("用量")), integer(QStringLiteral("份")),
                 {QStringLiteral("有"), FieldType::Boolean, 0}, {QStringLiteral("日"), FieldType::Date, 0},
                 memo(QStringLiteral("注"))});
  t.open();
  for (int i = 0; i < 3; ++i) appendRow(t, {QStringLiteral("名称")}, {QStringLiteral("行%1").arg(i)});
  const QString lone = QStringLiteral("a") + QChar(0xD800) + QStringLiteral("b");
  const QVariantList cases[] = {
      {QStringLiteral("番茄炒蛋"), 2.5, 3, true, QDate(2024, 2, 29), QStringLiteral("长注")},
      {QStringLiteral("一二三四五"), std::nan(""), 7.6, 1, QStringLiteral("2024-03-01"), lone},
      {lone, 1e300, QStringLiteral("12"), false, QVariant(), QString()},
  };
  for (const QVariantList& values : cases) {
    t.first();
    (void)t.valueAt(1, 0);  // the block is read before the post
    t.setRecNo(2);
    t.edit();
    for (int c = 0; c < values.size(); ++c) t.field(c).setValue(values[c]);
    t.post();
    fresh.bind(t.databaseName(), t.tableName());
    fresh.open();
    for (int c = 0; c < values.size(); ++c)
      EXPECT_EQ(t.valueAt(1, c), fresh.valueAt(1, c)) << c << " " << values[c].toString().toStdString();
    fresh.close();
  }
}

TEST_F(TableTest, TheContentVersionChangesWithEveryWriteAndEveryOpening) {
  Table t, other;
  makeLinks(t, {QStringLiteral("a"), QStringLiteral("b")}, {QString(), QString()});
  other.bind(t.databaseName(), t.tableName());
  other.open();
  const auto first = t.contentVersion();
  EXPECT_NE(first.first, 0);
  EXPECT_EQ(other.contentVersion(), first);
  t.first();
  t.next();
  EXPECT_EQ(t.contentVersion(), first);  // reading changes nothing
  other.first();
  other.edit();
  other.setValue(QStringLiteral("用量"), 2.0);
  other.post();
  const auto written = t.contentVersion();
  EXPECT_NE(written, first);
  t.close();
  other.close();
  EXPECT_EQ(t.contentVersion(), (std::pair<long long, long long>(0, 0)));
  t.open();
  EXPECT_NE(t.contentVersion(), written);
  EXPECT_NE(t.contentVersion().first, first.first);
}

TEST_F(TableTest, AFilteredViewStaysRightThroughPostsAndANewLayout) {
  // Each step posts through the filtered view; the view must then hold the
  // rows a fresh view of the file with the same filter holds, in order.
  Table t;
  makeLinks(t, {"a", "b"}, {"午餐", "早餐"});
  const Filter lunch = Filter::equals(QStringLiteral("关联"), QStringLiteral("午餐"));
  t.applyFilter(lunch);
  auto freshView = [&] {
    Table fresh;
    fresh.bind(t.databaseName(), t.tableName());
    fresh.open();
    fresh.applyFilter(lunch);
    return column(fresh, QStringLiteral("名称"));
  };
  struct Step {
    bool append;       // a new row, else an edit of the row at recNo
    int recNo;
    const char* name;
    const char* link;
    QStringList view;  // the view's names after the post
    const char* current;
  };
  const Step steps[] = {
      {true, 0, "c", "午餐", {"a", "c"}, "c"},
      {true, 0, "d", "晚餐", {"a", "c"}, "c"},          // left out, the cursor stays
      {true, 0, "e", "午餐", {"a", "c", "e"}, "e"},
      {false, 2, "c2", "午餐", {"a", "c2", "e"}, "c2"},  // edited in place
      {false, 1, "a", "晚餐", {"c2", "e"}, "c2"},        // leaves: the next row
      {false, 2, "e", "早餐", {"c2"}, "c2"},             // the last leaves
      {true, 0, "f", "午餐", {"c2", "f"}, "f"},
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(s.name);
    if (s.append) {
      t.append();
    } else {
      t.setRecNo(s.recNo);
      t.edit();
    }
    t.setValue(QStringLiteral("名称"), QString::fromUtf8(s.name));
    t.setValue(QStringLiteral("关联"), QString::fromUtf8(s.link));
    t.post();
    EXPECT_EQ(column(t, QStringLiteral("名称")), s.view);
    EXPECT_EQ(freshView(), s.view);
    EXPECT_EQ(t.field("名称").asString(), QString::fromUtf8(s.current));
    EXPECT_EQ(t.state(), State::Browse);
  }

  // The cursor's row read field by field sees a post through another Table
  // on the file without moving.
  {
    Table other;
    other.bind(t.databaseName(), t.tableName());
    other.open();
    other.applyFilter(lunch);
    t.first();
    EXPECT_EQ(t.field("名称").asString(), QStringLiteral("c2"));
    EXPECT_DOUBLE_EQ(t.field("用量").asFloat(), 0);
    other.first();
    other.edit();
    other.setValue(QStringLiteral("用量"), 2.5);
    other.setValue(QStringLiteral("名称"), QStringLiteral("c3"));
    other.post();
    EXPECT_DOUBLE_EQ(t.field("用量").asFloat(), 2.5);
    EXPECT_EQ(t.field("名称").asString(), QStringLiteral("c3"));
  }

  // The same file made anew with another layout: the posts write its own
  // columns, and the filtered view follows them as before.
  t.close();
  t.createTable({flt(QStringLiteral("用量")), str(QStringLiteral("关联"), 60), str(QStringLiteral("名称"), 20),
                 str(QStringLiteral("备注"), 10)});
  t.open();
  t.applyFilter(lunch);
  EXPECT_TRUE(t.isEmpty());
  appendRow(t, {"名称", "关联", "用量", "备注"}, {QStringLiteral("x"), QStringLiteral("午餐"), 1.5, QStringLiteral("n")});
  appendRow(t, {"名称", "关联", "用量"}, {QStringLiteral("y"), QStringLiteral("早餐"), 2.0});
  appendRow(t, {"名称", "关联", "用量"}, {QStringLiteral("z"), QStringLiteral("午餐"), 3.0});
  EXPECT_EQ(column(t, QStringLiteral("名称")), (QStringList{"x", "z"}));
  EXPECT_EQ(freshView(), (QStringList{"x", "z"}));
  t.first();
  t.edit();
  t.setValue(QStringLiteral("用量"), 4.0);
  t.post();
  t.close();
  t.open();  // the filter is kept
  EXPECT_EQ(t.recordCount(), 2);
  t.setFiltered(false);
  EXPECT_EQ(t.recordCount(), 3);
  EXPECT_DOUBLE_EQ(t.field("用量").asFloat(), 4.0);
  EXPECT_EQ(t.field("备注").asString(), QStringLiteral("n"));
  t.last();
  EXPECT_EQ(t.field("名称").asString(), QStringLiteral("z"));
  EXPECT_DOUBLE_EQ(t.field(0).asFloat(), 3.0);
}

}  // namespace
