/*
 * Checks Table's bulk calls readRows, appendRows and updateRows against the one-value path of
 * valueAt, setValue and post, which serves as the reference. The tests build their tables in a
 * fresh temporary folder with one shared five-column layout. The store tests give two tables the
 * same input, one by each path, and compare values and types. The failure tests make a batch throw
 * at its second row, then reopen the file to see that nothing of it was kept.
 */
#include "platform/table/Table.h"

#include "tests/platform/TestTableSupport.h"
#include "tests/support/TempAppDir.h"

#include <QFile>
#include <gtest/gtest.h>
#include <sqlite3.h>

using namespace db;
using tabletest::appendRow;

namespace {

// The tests address these columns by position, 0 to 4, so reordering them shifts the column lists
// and flat value indexes below. The width 6 counts GBK bytes, enough for three Chinese characters.
const FieldDefs kLayout = {str(QStringLiteral("名称"), 6), flt(QStringLiteral("用量")),
                           integer(QStringLiteral("份数")), {QStringLiteral("选中"), FieldType::Boolean, 0},
                           memo(QStringLiteral("备注"))};

class RowCopyTest : public ::testing::Test {
 protected:
  TempAppDir dir;
  QString folder;
  void SetUp() override { folder = dir.mkdir(QStringLiteral("Working")); }

  void make(Table& t, const QString& file) {
    // createTable throws on an open table, so it has to come before open.
    t.bind(folder, file);
    t.createTable(kLayout);
    t.open();
  }
  // Every value of the view as valueAt reads it, row after row.
  static std::vector<QVariant> byValueAt(const Table& t) {
    std::vector<QVariant> out;
    for (int r = 0; r < t.recordCount(); ++r)
      for (int c = 0; c < t.fieldCount(); ++c) out.push_back(t.valueAt(r, c));
    // The value of row r and column c lands at r * fieldCount + c: with five columns, index 10 is
    // the first column of the third row.
    return out;
  }
};

TEST_F(RowCopyTest, ReadRowsGivesWhatValueAtGivesForAnyPartOfTheView) {
  Table t;
  make(t, QStringLiteral("Rows"));
  const QStringList names{QStringLiteral("名称"), QStringLiteral("用量"), QStringLiteral("份数"),
                          QStringLiteral("选中"), QStringLiteral("备注")};
  for (int i = 0; i < 9; ++i)
    appendRow(t, names,
              {i % 3 == 0 ? QVariant() : QVariant(QStringLiteral("菜%1").arg(i)), i == 4 ? QVariant() : QVariant(1.5 * i),
               i, i % 2 == 0, i == 2 ? QVariant() : QVariant(QStringLiteral("第%1行").arg(i))});
  // A text another program left in the file, and a row gone from the middle.
  t.close();
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(QFile::encodeName(t.filePath()).constData(), &db), SQLITE_OK);
  // Storing empty text through a Table gives null, so a real empty string is put in the file by
  // SQL.
  ASSERT_EQ(sqlite3_exec(db, "UPDATE zelk_data SET \"名称\"='' WHERE rowid=2", nullptr, nullptr, nullptr), SQLITE_OK);
  sqlite3_close(db);
  t.open();
  // setRecNo counts from 1, so the row made with i = 5 goes and eight remain; view row 5 then
  // holds i = 6.
  t.setRecNo(6);
  t.deleteRecord();

  struct Part { int first, count; };
  // In turn: the whole view (negative count), its start, a stretch across the deleted row, a count
  // running past the end, and a start at the end that gives nothing.
  for (const Part p : {Part{0, -1}, Part{0, 3}, Part{2, 4}, Part{7, 10}, Part{8, 5}}) {
    // readRows adds behind what the vector already holds, so this first value must survive.
    std::vector<QVariant> rows{QVariant(QStringLiteral("在前"))};
    t.readRows(rows, p.first, p.count);
    const std::vector<QVariant> all = byValueAt(t);
    const int width = t.fieldCount();
    const int end = p.count < 0 ? t.recordCount() : std::min(t.recordCount(), p.first + p.count);
    // For first 7 and count 10, end is min(8, 17) = 8 and the range runs from value 35 up to 40,
    // the last row alone.
    const std::vector<QVariant> expected(all.begin() + std::min(p.first, t.recordCount()) * width,
                                         all.begin() + std::max(end, p.first) * width);
    ASSERT_EQ(rows.size(), expected.size() + 1) << p.first << "+" << p.count;
    EXPECT_EQ(rows[0], QVariant(QStringLiteral("在前")));
    for (size_t i = 0; i < expected.size(); ++i) {
      // QVariant equality converts between numeric types, so an int 1 equals a double 1.0; the
      // type needs its own check.
      EXPECT_EQ(rows[i + 1].metaType(), expected[i].metaType()) << p.first << ": value " << i;
      EXPECT_EQ(rows[i + 1], expected[i]) << p.first << ": value " << i;
    }
  }
  // A record in editing reads as it stands.
  t.first();
  t.edit();
  t.setValue(QStringLiteral("用量"), 99.0);
  std::vector<QVariant> rows;
  // The 99.0 is in the unposted edit and not in the file, so reading stored rows alone would miss
  // it.
  t.readRows(rows, 0, 1);
  ASSERT_EQ(rows.size(), size_t(t.fieldCount()));
  EXPECT_EQ(rows[1], QVariant(99.0));
  t.cancel();
}

TEST_F(RowCopyTest, AppendRowsStoresWhatSetValueStoresAndSkipsUnknownColumns) {
  // Per row: 名称, a column the target lacks, 用量, 份数, 选中 (备注 is given none).
  const std::vector<QVariant> values = {
      QStringLiteral("很长很长的名字"), QStringLiteral("x"), QStringLiteral("12.5"), 2.6, 1,
      QString(), QStringLiteral("y"), QVariant(), QStringLiteral("7"), QStringLiteral("false"),
      QStringLiteral("汤"), QVariant(), 3, QVariant(), QVariant()};
  // Value i of a source row goes to target column columns[i], and -1 drops it. A dropped value
  // still takes its place in the flat array, so the stride is five, not four.
  const std::vector<int> columns = {0, -1, 1, 2, 3};
  Table byRows, byPosts;
  make(byRows, QStringLiteral("ByRows"));
  appendRow(byRows, {QStringLiteral("名称")}, {QStringLiteral("在前")});
  int told = 0;
  byRows.appendRows(columns, values.data(), 3, [&] { ++told; });
  EXPECT_EQ(told, 3);
  make(byPosts, QStringLiteral("ByPosts"));
  appendRow(byPosts, {QStringLiteral("名称")}, {QStringLiteral("在前")});
  for (size_t r = 0; r < 3; ++r) {
    byPosts.append();
    for (size_t i = 0; i < columns.size(); ++i)
      if (columns[i] >= 0) byPosts.field(columns[i]).setValue(values[r * columns.size() + i]);
    byPosts.post();
  }
  ASSERT_EQ(byRows.recordCount(), 4);
  const std::vector<QVariant> got = byValueAt(byRows), expected = byValueAt(byPosts);
  ASSERT_EQ(got.size(), expected.size());
  for (size_t i = 0; i < got.size(); ++i) {
    EXPECT_EQ(got[i].metaType(), expected[i].metaType()) << "value " << i;
    EXPECT_EQ(got[i], expected[i]) << "value " << i;
  }
  EXPECT_EQ(got[5], QVariant(QStringLiteral("很长很")));  // cut to 6 bytes
  EXPECT_TRUE(got[10].isNull());                           // the empty text
  // The same after the file is opened anew.
  byRows.close();
  byRows.open();
  EXPECT_EQ(byValueAt(byRows), got);
}

TEST_F(RowCopyTest, AppendRowsKeepsNothingWhenARowFails) {
  Table t;
  make(t, QStringLiteral("Rows"));
  appendRow(t, {QStringLiteral("名称")}, {QStringLiteral("在前")});
  // The first row is valid and the second has text that is no number for 用量, so the error comes
  // after a good row.
  const std::vector<QVariant> values = {QStringLiteral("甲"), 1.0, QStringLiteral("乙"), QStringLiteral("不是数")};
  EXPECT_THROW(t.appendRows({0, 1}, values.data(), 2), Error);
  EXPECT_EQ(t.recordCount(), 1);
  t.close();
  t.open();
  EXPECT_EQ(tabletest::column(t, QStringLiteral("名称")), QStringList{QStringLiteral("在前")});
  EXPECT_THROW(t.appendRows({7}, values.data(), 1), Error);
}

TEST_F(RowCopyTest, UpdateRowsStoresWhatPostsStoreAndLeavesTheOtherFields) {
  // Rows 3 and 1 of the view get 名称, 用量 and 份数; 选中 and 备注 stay.
  const std::vector<int> columns = {0, 1, 2};
  // Zero-based view rows in descending order: the first three values belong to view row 2, the
  // next three to view row 0.
  const std::vector<int> rows = {2, 0};
  const std::vector<QVariant> values = {QStringLiteral("很长很长的名字"), QStringLiteral("12.5"), 2.6,
                                        QString(), 3.0, QVariant()};
  const QStringList names{QStringLiteral("名称"), QStringLiteral("用量"), QStringLiteral("选中"),
                          QStringLiteral("备注")};
  Table byRows, byPosts;
  for (auto [t, file] : {std::pair{&byRows, QStringLiteral("ByRows")}, std::pair{&byPosts, QStringLiteral("ByPosts")}}) {
    make(*t, file);
    for (int i = 0; i < 4; ++i)
      appendRow(*t, names, {QStringLiteral("菜%1").arg(i), 1.0 + i, i % 2 == 0, QStringLiteral("第%1行").arg(i)});
    // The cursor stands on a row the batch does not touch, and recNo must still be 2 afterwards.
    t->setRecNo(2);
  }
  std::vector<size_t> asked;
  // r counts through the batch, 0 then 1, and is not the view row; out takes one value per entry
  // of columns.
  byRows.updateRows(columns, rows, [&](size_t r, QVariant* out) {
    asked.push_back(r);
    std::copy_n(values.begin() + std::ptrdiff_t(r * columns.size()), columns.size(), out);
  });
  EXPECT_EQ(asked, (std::vector<size_t>{0, 1}));
  for (size_t r = 0; r < rows.size(); ++r) {
    byPosts.setRecNo(rows[r] + 1);
    byPosts.edit();
    for (size_t i = 0; i < columns.size(); ++i) byPosts.field(columns[i]).setValue(values[r * columns.size() + i]);
    byPosts.post();
  }
  const std::vector<QVariant> got = byValueAt(byRows), expected = byValueAt(byPosts);
  ASSERT_EQ(got.size(), expected.size());
  for (size_t i = 0; i < got.size(); ++i) {
    EXPECT_EQ(got[i].metaType(), expected[i].metaType()) << "value " << i;
    EXPECT_EQ(got[i], expected[i]) << "value " << i;
  }
  EXPECT_EQ(got[10], QVariant(QStringLiteral("很长很")));  // cut to 6 bytes
  EXPECT_TRUE(got[0].isNull());                           // the empty text
  EXPECT_EQ(got[4], QVariant(QStringLiteral("第0行")));
  EXPECT_EQ(byRows.recNo(), 2);
  byRows.close();
  byRows.open();
  EXPECT_EQ(byValueAt(byRows), got);
}

TEST_F(RowCopyTest, UpdateRowsKeepsNothingWhenARowFails) {
  Table t, other;
  make(t, QStringLiteral("Rows"));
  for (int i = 0; i < 3; ++i) appendRow(t, {QStringLiteral("名称")}, {QStringLiteral("菜%1").arg(i)});
  other.bind(folder, QStringLiteral("Rows"));
  other.open();
  other.last();
  other.deleteRecord();  // the third row, still in t's view
  auto fill = [](size_t, QVariant* out) { out[0] = QStringLiteral("改"); };
  // View row 0 can be written but view row 2 is gone from the file, so the change to row 0 has to
  // be undone too.
  EXPECT_THROW(t.updateRows({0}, {0, 2}, fill), Error);
  EXPECT_THROW(t.updateRows({7}, {0}, fill), Error);
  t.close();
  t.open();
  EXPECT_EQ(tabletest::column(t, QStringLiteral("名称")), (QStringList{QStringLiteral("菜0"), QStringLiteral("菜1")}));
}

}  // namespace
