#include "platform/table/Table.h"

#include "tests/platform/TestTableSupport.h"
#include "tests/support/TempAppDir.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <csignal>
#include <cstdlib>

using namespace db;
using tabletest::appendRow;
using tabletest::column;

namespace {

// The row count and integrity of a table file read by plain SQLite, as
// anything that copies, packs or reopens the file sees it.
struct PlainRead {
  int rows = -1;
  QString check;
};

PlainRead readPlain(const QString& path) {
  PlainRead out;
  sqlite3* db = nullptr;
  if (sqlite3_open_v2(path.toUtf8().constData(), &db, SQLITE_OPEN_READWRITE, nullptr) ==
      SQLITE_OK) {
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(db, "PRAGMA integrity_check", -1, &st, nullptr) == SQLITE_OK &&
        sqlite3_step(st) == SQLITE_ROW)
      out.check = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)));
    sqlite3_finalize(st);
    st = nullptr;
    if (sqlite3_prepare_v2(db, "SELECT count(*) FROM zelk_data", -1, &st, nullptr) == SQLITE_OK &&
        sqlite3_step(st) == SQLITE_ROW)
      out.rows = sqlite3_column_int(st, 0);
    sqlite3_finalize(st);
  }
  sqlite3_close(db);
  return out;
}

class TableBatchTest : public ::testing::Test {
 protected:
  TempAppDir dir;
  void SetUp() override { dir.mkdir(QStringLiteral("Working")); }

  // A dish-link table (名称 S 20, 关联 S 60, 用量 float) with the rows.
  void make(Table& t, const QStringList& names) {
    t.bind(dir.path() + QStringLiteral("Working\\"), QStringLiteral("Links"));
    t.createTable({str(QStringLiteral("名称"), 20), str(QStringLiteral("关联"), 60), flt(QStringLiteral("用量"))},
                  {{QStringLiteral("Max"), {QStringLiteral("用量")}, false, false, true}});
    t.open();
    for (int i = 0; i < names.size(); ++i)
      appendRow(t, {QStringLiteral("名称"), QStringLiteral("用量")}, {names[i], 10.0 * (i + 1)});
  }
  void openSecond(Table& t) {
    t.bind(dir.path() + QStringLiteral("Working\\"), QStringLiteral("Links"));
    t.open();
  }
};

TEST_F(TableBatchTest, PostsOfACommittedBatchAreKeptWithTheirEventsPerRow) {
  Table t, other;
  make(t, {QStringLiteral("a")});
  openSecond(other);
  t.applyFilter(Filter::equals(QStringLiteral("关联"), QStringLiteral("午餐")));
  int posted = 0, scrolled = 0;
  t.afterPost = [&](Table&) { ++posted; };
  t.afterScroll = [&](Table&) { ++scrolled; };
  {
    Batch batch(t);
    for (const char* name : {"b", "c", "d"})
      appendRow(t, {QStringLiteral("名称"), QStringLiteral("关联")},
                {QString::fromUtf8(name), QString::fromUtf8(name) == QLatin1String("c") ? QString() : QStringLiteral("午餐")});
    // Inside the batch every view on the file sees the rows.
    other.first();
    EXPECT_EQ(column(other, QStringLiteral("名称")), (QStringList{"a", "b", "c", "d"}));
    batch.commit();
  }
  EXPECT_EQ(posted, 3);
  EXPECT_EQ(scrolled, 3 + 2);  // each append, and each post onto its passing row
  EXPECT_EQ(column(t, QStringLiteral("名称")), (QStringList{"b", "d"}));
  t.close();
  other.close();
  Table again;
  openSecond(again);
  EXPECT_EQ(column(again, QStringLiteral("名称")), (QStringList{"a", "b", "c", "d"}));
}

TEST_F(TableBatchTest, AFailedWriteOrAMissingCommitKeepsNothingOfTheBatch) {
  enum class End { NoCommit, FailedPost, InnerNotCommitted };
  for (End end : {End::NoCommit, End::FailedPost, End::InnerNotCommitted}) {
    SCOPED_TRACE(int(end));
    Table t, other;
    make(t, {QStringLiteral("a"), QStringLiteral("b")});
    openSecond(other);
    {
      Batch batch(t);
      appendRow(t, {QStringLiteral("名称")}, {QStringLiteral("new")});
      t.first();
      t.edit();
      t.setValue(QStringLiteral("用量"), 99.0);
      t.post();
      if (end == End::FailedPost) {
        // An edit of a row deleted meanwhile fails as ever, and spoils the batch.
        t.last();
        t.edit();
        t.setValue(QStringLiteral("名称"), QStringLiteral("gone"));
        other.last();
        other.deleteRecord();
        EXPECT_THROW(t.post(), Error);
        t.cancel();
        EXPECT_THROW(batch.commit(), Error);
      } else if (end == End::InnerNotCommitted) {
        { Batch inner(other); }
        EXPECT_THROW(batch.commit(), Error);
      }
    }
    // Both views reread the file at their next move.
    t.first();
    other.first();
    for (Table* view : {&t, &other}) {
      EXPECT_EQ(column(*view, QStringLiteral("名称")), (QStringList{"a", "b"}));
      EXPECT_EQ(view->field(QStringLiteral("用量")).asFloat(), 10.0);
    }
    // The file takes new writes afterwards.
    appendRow(t, {QStringLiteral("名称")}, {QStringLiteral("c")});
    t.close();
    other.close();
    Table again;
    openSecond(again);
    EXPECT_EQ(again.recordCount(), 3);
    again.close();
    again.deleteTable();
  }
}

TEST_F(TableBatchTest, APostedRowStaysInAFilteredViewExactlyWhenTheFilePassesIt) {
  // Each posted row is kept or dropped by the view as it posts; a view that
  // rereads the file must agree.
  const QString linkField = QStringLiteral("关联");
  const QString nameField = QStringLiteral("名称");
  const std::vector<Filter> filters = {
      Filter::equals(linkField, QStringLiteral("午餐米饭")),
      Filter::equals(linkField, QStringLiteral("午餐米饭")) && Filter::equals(nameField, 12),
      Filter::equals(nameField, QStringLiteral("一二三四五六七八九十")),  // the field keeps 20 bytes
      Filter::notEquals(linkField, QStringLiteral("午餐米饭")),
  };
  const QVariantList links = {QStringLiteral("午餐米饭"), QStringLiteral("午餐米饭 "), QStringLiteral("午餐"),
                              QVariant(), QString()};
  const QVariantList names = {12, QStringLiteral("12"), 12.5, QStringLiteral("一二三四五六七八九十一"),
                              QStringLiteral("一二三四五六七八九")};
  for (size_t f = 0; f < filters.size(); ++f) {
    SCOPED_TRACE(f);
    Table t;
    make(t, {});
    t.applyFilter(filters[f]);
    for (const QVariant& link : links)
      for (const QVariant& name : names) appendRow(t, {linkField, nameField}, {link, name});
    const QStringList seen = column(t, nameField);
    Table again;
    openSecond(again);
    again.applyFilter(filters[f]);
    EXPECT_EQ(seen, column(again, nameField));
    EXPECT_GT(again.recordCount(), 0);
    again.close();
    t.close();
  }
}

TEST_F(TableBatchTest, FieldsToReadChangeNoValueSeen) {
  Table full, few;
  QStringList names;
  for (int i = 0; i < 300; ++i) names << QStringLiteral("食物%1").arg(i);
  make(full, names);
  few.setFieldsToRead({QStringLiteral("用量"), QStringLiteral("NoSuchField")});
  openSecond(few);
  // Every row of both halves of the view, in and outside the fields to read,
  // by cursor and by row; scattered rows (an index order) as well.
  for (const QString& order : {QStringLiteral("Max"), QString()}) {
    few.setIndexName(order);
    full.setIndexName(order);
    for (few.first(), full.first(); !few.eof(); few.next(), full.next()) {
      ASSERT_EQ(few.field(QStringLiteral("用量")).asFloat(), full.field(QStringLiteral("用量")).asFloat());
      ASSERT_EQ(few.field(QStringLiteral("名称")).asString(), full.field(QStringLiteral("名称")).asString());
    }
  }
  few.setFilter(Filter::greater(QStringLiteral("用量"), 1500.0));
  few.setFiltered(true);
  EXPECT_EQ(few.recordCount(), 150);
  EXPECT_EQ(few.valueAt(149, few.fieldIndex(QStringLiteral("用量"))).toDouble(), 3000.0);
  EXPECT_EQ(few.valueAt(0, few.fieldIndex(QStringLiteral("名称"))).toString(), QStringLiteral("食物150"));
  // An edit keeps the fields that were not read.
  few.setRecNo(2);
  few.edit();
  few.setValue(QStringLiteral("用量"), 1.0);
  few.post();
  full.refresh();
  EXPECT_TRUE(full.locate({QStringLiteral("用量")}, {1.0}));
  EXPECT_EQ(full.field(QStringLiteral("名称")).asString(), QStringLiteral("食物151"));
  EXPECT_TRUE(few.locate({QStringLiteral("名称")}, {QStringLiteral("食物299")}));
  EXPECT_EQ(few.field(QStringLiteral("用量")).asFloat(), 3000.0);
}

TEST_F(TableBatchTest, PostedRowsAreInTheFileAtOnceAndAKillInABatchKeepsThem) {
  Table t;
  make(t, {QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")});
  const QString path = t.filePath();
  // A copy taken while the table is open (an archive packing the folder)
  // holds every posted row and nothing else is needed beside it.
  const QString copy = dir.path() + QStringLiteral("copy.dat");
  ASSERT_TRUE(QFile::copy(path, copy));
  PlainRead copied = readPlain(copy);
  EXPECT_EQ(copied.rows, 3);
  EXPECT_EQ(copied.check, QStringLiteral("ok"));
  t.close();
  EXPECT_EQ(QFileInfo(path).dir().entryList(QDir::Files), QStringList{QStringLiteral("Links.dat")});

  // Killed in the middle of a batch, once its rows have started to reach
  // the file.
  EXPECT_EXIT(
      {
        Table w;
        openSecond(w);
        Batch batch(w);
        const QString wide(60, QChar(0x7CB3));
        for (int i = 0; i < 200000; ++i) {
          appendRow(w, {QStringLiteral("名称"), QStringLiteral("关联")},
                    {QStringLiteral("新%1").arg(i), wide});
          if (i % 100 == 0 && QFileInfo(path + QStringLiteral("-journal")).size() > 0 &&
              QFileInfo(path).size() > 1024 * 1024)
            std::raise(SIGKILL);
        }
        std::_Exit(3);  // the batch never reached the file
      },
      ::testing::KilledBySignal(SIGKILL), "");
  EXPECT_EQ(readPlain(path).check, QStringLiteral("ok"));
  Table again;
  openSecond(again);
  EXPECT_EQ(column(again, QStringLiteral("名称")), (QStringList{"a", "b", "c"}));
  EXPECT_TRUE(Table::verifyFile(path));
  again.close();
  EXPECT_EQ(readPlain(path).rows, 3);
}

}  // namespace
