// Whole-table copies and range checks: a copy in one statement is made only
// when it gives the rows a post of the same values gives, and declined
// (nothing written) for any value a post would change. The same checks
// read from a file's pages.
#include "platform/table/TableCopy.h"
#include "platform/table/TablePages.h"

#include "platform/table/Table.h"
#include "tests/support/TempAppDir.h"

#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <cmath>
#include <limits>

using namespace db;

namespace {

const QString kText = QStringLiteral("S");
const QString kMemo = QStringLiteral("M");
const QString kFloat = QStringLiteral("F");
const QString kInt = QStringLiteral("I");
const QString kBool = QStringLiteral("B");
const QString kPicture = QStringLiteral("P");

FieldDefs layout() {
  return {str(kText, 6),
          memo(kMemo),
          flt(kFloat),
          integer(kInt),
          FieldDef{kBool, FieldType::Boolean, 0},
          picture(kPicture)};
}

class TableCopyTest : public ::testing::Test {
 protected:
  TempAppDir dir;
  void SetUp() override { dir.mkdir(QStringLiteral("Working")); }
  QString folder() { return dir.path() + QStringLiteral("Working\\"); }

  // A table whose rows are written past the engine, as another program
  // may have written them: each row is the SQL text of its six values.
  void makeRaw(Table& t, const QString& name, const QStringList& rows) {
    t.bind(folder(), name);
    t.createTable(layout());
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(QFileInfo(t.filePath()).canonicalFilePath().toUtf8().constData(), &db),
              SQLITE_OK);
    for (const QString& r : rows) {
      const QByteArray sql =
          QStringLiteral("INSERT INTO zelk_data(S,M,F,I,B,P) VALUES(%1)").arg(r).toUtf8();
      EXPECT_EQ(sqlite3_exec(db, sql.constData(), nullptr, nullptr, nullptr), SQLITE_OK)
          << sql.constData();
    }
    sqlite3_close(db);
    t.open();
  }

  void makeEmpty(Table& t, const QString& name) {
    t.bind(folder(), name);
    t.createTable(layout());
    t.open();
  }

  // Every row as its values' types and texts, read through the engine.
  static QStringList rows(Table& t) {
    QStringList out;
    for (int r = 0; r < t.recordCount(); ++r) {
      QStringList row;
      for (int c = 0; c < t.fieldCount(); ++c) {
        const QVariant v = t.valueAt(r, c);
        row << (v.isNull() ? QStringLiteral("null")
                           : QString::fromLatin1(v.typeName()) + QLatin1Char(':') + v.toString());
      }
      out << row.join(QLatin1Char('|'));
    }
    return out;
  }

  // The rows a post of each value read from `from` gives.
  static void postEach(Table& from, Table& to, int keep = -1) {
    for (int r = 0; r < from.recordCount(); ++r) {
      if (keep >= 0 && from.valueAt(r, keep).toString().isEmpty()) continue;
      to.append();
      for (int c = 0; c < from.fieldCount(); ++c) {
        const QVariant v = from.valueAt(r, c);
        if (!v.isNull()) to.field(c).setValue(v);
      }
      to.post();
    }
  }

  // The storage class of every value, in row order, read past the engine
  // (the table is closed for it).
  static QStringList storage(Table& t) {
    const QString path = QFileInfo(t.filePath()).canonicalFilePath();
    t.close();
    sqlite3* db = nullptr;
    EXPECT_EQ(sqlite3_open(path.toUtf8().constData(), &db), SQLITE_OK);
    sqlite3_stmt* st = nullptr;
    EXPECT_EQ(sqlite3_prepare_v2(db,
                                 "SELECT typeof(S),typeof(M),typeof(F),typeof(I),typeof(B),typeof(P) "
                                 "FROM zelk_data ORDER BY rowid",
                                 -1, &st, nullptr),
              SQLITE_OK);
    QStringList out;
    while (sqlite3_step(st) == SQLITE_ROW) {
      QStringList row;
      for (int c = 0; c < 6; ++c) row << QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, c)));
      out << row.join(QLatin1Char(','));
    }
    sqlite3_finalize(st);
    sqlite3_close(db);
    return out;
  }

  static std::vector<std::pair<int, int>> everyField() {
    std::vector<std::pair<int, int>> f;
    for (int i = 0; i < int(layout().size()); ++i) f.emplace_back(i, i);
    return f;
  }
};

TEST_F(TableCopyTest, CopiesAsAPostWouldOrDeclinesWithoutWriting) {
  struct Case {
    const char* what;
    const char* row;  // S, M, F, I, B, P as SQL
    bool copied;
  };
  const Case cases[] = {
      {"plain values", "'ab','memo',1.5,3,1,x'0102'", true},
      {"nulls", "NULL,NULL,NULL,NULL,NULL,NULL", true},
      {"an integer in the float field", "'ab',NULL,2,NULL,0,NULL", true},
      {"three CJK characters in six bytes", "'三个字',NULL,NULL,NULL,NULL,NULL", true},
      {"four CJK characters in six bytes", "'四个汉字',NULL,NULL,NULL,NULL,NULL", false},
      {"ASCII beyond the width", "'abcdefg',NULL,NULL,NULL,NULL,NULL", false},
      {"characters beyond the BMP", "'😀😀',NULL,NULL,NULL,NULL,NULL", false},
      {"the empty text", "'',NULL,NULL,NULL,NULL,NULL", false},
      {"the empty memo", "NULL,'',NULL,NULL,NULL,NULL", false},
      {"a blob in the text field", "x'41',NULL,NULL,NULL,NULL,NULL", false},
      {"text in the float field", "NULL,NULL,'x',NULL,NULL,NULL", false},
      {"a float in the integer field", "NULL,NULL,NULL,2.5,NULL,NULL", false},
      {"a whole number held as a float in the integer field", "NULL,NULL,NULL,3.0,1.0,NULL", true},
      {"an integer beyond 32 bits", "NULL,NULL,NULL,5000000000,NULL,NULL", false},
      {"a boolean of 2", "NULL,NULL,NULL,NULL,2,NULL", false},
      {"an empty picture", "NULL,NULL,NULL,NULL,NULL,x''", false},
      {"text in the picture", "NULL,NULL,NULL,NULL,NULL,'pic'", false},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Table from, to, expected;
    makeRaw(from, QStringLiteral("from%1").arg(n),
            {QStringLiteral("'ok','m',1.0,1,0,NULL"), QString::fromUtf8(c.row)});
    makeEmpty(to, QStringLiteral("to%1").arg(n));
    makeEmpty(expected, QStringLiteral("expected%1").arg(n));
    ++n;
    EXPECT_EQ(appendRowsAsStored(from, to, everyField()), c.copied);
    if (c.copied) {
      postEach(from, expected);
      EXPECT_EQ(rows(to), rows(expected));
      EXPECT_EQ(storage(to), storage(expected));
    } else {
      EXPECT_EQ(to.recordCount(), 0);
    }
  }
}

TEST_F(TableCopyTest, TakesTheKeptAndMatchedRowsInStoredOrder) {
  Table from, to;
  makeRaw(from, QStringLiteral("from"),
          {QStringLiteral("'a','20111',1,1,0,NULL"), QStringLiteral("NULL,'20111',2,2,0,NULL"),
           QStringLiteral("'c','10000',3,3,0,NULL"), QStringLiteral("'d','20111',4,4,0,NULL"),
           // Would be declined, but is not taken.
           QStringLiteral("'',NULL,'x',NULL,NULL,NULL")});
  makeEmpty(to, QStringLiteral("to"));
  // Only the field pairs given, into other positions.
  const std::vector<std::pair<int, int>> fields = {{0, 1}, {2, 2}};
  RowsTaken taken;
  taken.keep = 0;
  taken.match = 1;
  taken.matchText = QStringLiteral("20111");
  taken.count = 3;
  EXPECT_FALSE(appendRowsAsStored(from, to, fields, taken));  // the field types differ
  const std::vector<std::pair<int, int>> same = {{0, 0}, {2, 2}};
  EXPECT_FALSE(appendRowsAsStored(from, to, same, taken));  // two rows, not three
  EXPECT_EQ(to.recordCount(), 0);
  taken.count = 2;
  ASSERT_TRUE(appendRowsAsStored(from, to, same, taken));
  EXPECT_EQ(rows(to), (QStringList{QStringLiteral("QString:a|null|double:1|null|null|null"),
                                   QStringLiteral("QString:d|null|double:4|null|null|null")}));
  // Appended after the rows already there.
  taken.count = -1;
  ASSERT_TRUE(appendRowsAsStored(from, to, same, taken));
  EXPECT_EQ(to.recordCount(), 4);
}

// Rows copied in an order of the caller's, more than one statement holds:
// the target holds them in that order, after its own rows, numbered on as
// posts number them, and the caller hears between the statements. A row a
// post would change in any block declines the whole copy.
TEST_F(TableCopyTest, CopiesRowsInTheOrderGivenABlockAtATime) {
  const int count = int(kRowsPerCopy) * 2 + 7;
  QStringList raw;
  for (int i = 0; i < count; ++i) raw << QStringLiteral("'r%1','m',%2.5,%1,1,NULL").arg(i).arg(i);
  Table from, to;
  makeRaw(from, QStringLiteral("from"), raw);
  makeRaw(to, QStringLiteral("to"), {QStringLiteral("'old',NULL,NULL,NULL,NULL,NULL")});
  // A block of neighbours in their order, then the rest backwards, every
  // third row left out.
  std::vector<int> order;
  const int ahead = int(kRowsPerCopy) + 10;
  for (int r = 0; r < ahead; ++r) order.push_back(r);
  for (int r = count - 1; r >= ahead; --r)
    if (r % 3 != 1) order.push_back(r);
  std::vector<std::pair<int, int>> every;
  for (int c = 0; c < 6; ++c) every.emplace_back(c, c);
  std::vector<size_t> heard;
  ASSERT_TRUE(
      appendRowsInOrder(from, to, every, order, KnownRows::Nothing, [&](size_t n) { heard.push_back(n); }));
  std::vector<size_t> expected;
  for (size_t n = kRowsPerCopy; n < order.size(); n += kRowsPerCopy) expected.push_back(n);
  expected.push_back(order.size());
  EXPECT_EQ(heard, expected);
  ASSERT_EQ(to.recordCount(), int(order.size()) + 1);
  const QStringList copied = rows(to);
  const QStringList source = rows(from);
  for (size_t i = 0; i < order.size(); ++i)
    ASSERT_EQ(copied[qsizetype(i) + 1], source[order[i]]) << i;
  Table posted;
  makeEmpty(posted, QStringLiteral("posted"));
  postEach(from, posted);
  // Each value with the storage class a post of it gives.
  const QStringList stored = storage(to), postedStored = storage(posted);
  for (size_t i = 0; i < order.size(); ++i)
    ASSERT_EQ(stored[qsizetype(i) + 1], postedStored[order[i]]) << i;
  {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(QFileInfo(to.filePath()).canonicalFilePath().toUtf8().constData(), &db),
              SQLITE_OK);
    sqlite3_stmt* st = nullptr;
    ASSERT_EQ(sqlite3_prepare_v2(db, "SELECT min(rowid), max(rowid), count(*) FROM zelk_data", -1,
                                 &st, nullptr),
              SQLITE_OK);
    ASSERT_EQ(sqlite3_step(st), SQLITE_ROW);
    EXPECT_EQ(sqlite3_column_int64(st, 0), 1);
    EXPECT_EQ(sqlite3_column_int64(st, 1), (long long)order.size() + 1);
    EXPECT_EQ(sqlite3_column_int64(st, 2), (long long)order.size() + 1);
    sqlite3_finalize(st);
    sqlite3_close(db);
  }

  // A text in the number field of a row of the last block.
  raw[0] = QStringLiteral("'r0','m','x',0,1,NULL");
  Table spoilt, target;
  makeRaw(spoilt, QStringLiteral("spoilt"), raw);
  makeEmpty(target, QStringLiteral("target"));
  EXPECT_FALSE(appendRowsInOrder(spoilt, target, every, order));
  EXPECT_EQ(target.recordCount(), 0);
}

// The records of a checked file written in a given order straight into the
// pages of a new table hold what the engine's copy in that order holds: the
// same rows with the same storage classes, in a file SQLite finds whole,
// whatever the depth of its tree; a target or a record it does not know
// what to do with is declined without a write.
TEST_F(TableCopyTest, RecordsWrittenInOrderHoldWhatTheEngineCopyHolds) {
  struct Case {
    const char* what;
    int rows;
    int memo;  // the longest memo, in bytes
  };
  const Case cases[] = {{"one row", 1, 10},
                        {"one leaf", 12, 40},
                        {"two levels", 300, 600},
                        {"three levels", 4000, 2000},
                        {"records near a page each", 30, 4000}};
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Table from, viaSql, viaPages;
    makeRaw(from, QStringLiteral("ordered%1").arg(n), {});
    from.close();
    {
      // The rows in one statement: memos of many lengths, nulls, blobs.
      sqlite3* db = nullptr;
      ASSERT_EQ(sqlite3_open(QFileInfo(from.filePath()).canonicalFilePath().toUtf8().constData(), &db), SQLITE_OK);
      const QByteArray sql = "WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i+1 FROM n WHERE i+1<" +
                             QByteArray::number(c.rows) +
                             ") INSERT INTO zelk_data(S,M,F,I,B,P) SELECT 'r'||i, printf('%.*c',1+(i*37)%" +
                             QByteArray::number(c.memo) +
                             ",'m'), CASE WHEN i%4=0 THEN NULL ELSE i*0.25 END, i, i%2, "
                             "CASE WHEN i%5=0 THEN x'0102' END FROM n";
      EXPECT_EQ(sqlite3_exec(db, sql.constData(), nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
      sqlite3_close(db);
    }
    from.open();
    makeEmpty(viaSql, QStringLiteral("ordered_sql%1").arg(n));
    makeEmpty(viaPages, QStringLiteral("ordered_pages%1").arg(n));
    ++n;
    // Backwards, every third row left out.
    std::vector<int> order;
    for (int r = c.rows - 1; r >= 0; --r)
      if (r % 3 != 1 || c.rows == 1) order.push_back(r);
    ASSERT_TRUE(appendRowsInOrder(from, viaSql, everyField(), order));
    from.close();
    StoredRowRules rules;
    rules.target = layout();
    StoredRecords records;
    records.textFields = {0};
    ASSERT_EQ(pagesHoldRowsAsStored(from.filePath(), rules, nullptr, &records), c.rows);
    ASSERT_EQ(records.size(), size_t(c.rows));
    ASSERT_EQ(records.texts.size(), size_t(c.rows));
    EXPECT_EQ(records.texts.back(), QStringLiteral("r%1").arg(c.rows - 1));
    viaPages.close();
    ASSERT_TRUE(writeRecordsInOrder(records, order, viaPages));
    QString error;
    EXPECT_TRUE(Table::verifyFile(viaPages.filePath(), &error)) << error.toStdString();
    PagesSeen seen;
    EXPECT_EQ(pagesHoldRowsAsStored(viaPages.filePath(), rules, &seen), (long long)order.size());
    EXPECT_TRUE(seen.asAppended);
    {
      sqlite3* db = nullptr;
      ASSERT_EQ(sqlite3_open(QFileInfo(viaPages.filePath()).canonicalFilePath().toUtf8().constData(), &db),
                SQLITE_OK);
      sqlite3_stmt* st = nullptr;
      ASSERT_EQ(sqlite3_prepare_v2(db, "PRAGMA integrity_check", -1, &st, nullptr), SQLITE_OK);
      ASSERT_EQ(sqlite3_step(st), SQLITE_ROW);
      EXPECT_STREQ(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)), "ok");
      sqlite3_finalize(st);
      sqlite3_close(db);
    }
    viaPages.open();
    EXPECT_EQ(rows(viaPages), rows(viaSql));
    EXPECT_EQ(storage(viaPages), storage(viaSql));
    // It goes on taking posts as a table of its own does.
    viaPages.open();
    viaPages.append();
    viaPages.field(0).setValue(QStringLiteral("new"));
    viaPages.post();
    EXPECT_EQ(viaPages.recordCount(), int(order.size()) + 1);
    viaPages.close();
    EXPECT_TRUE(Table::verifyFile(viaPages.filePath(), &error)) << error.toStdString();
  }

  // Declined: a target that holds a row, one open, one with an index, one
  // of other fields, and a record that needs an overflow page.
  Table from;
  makeRaw(from, QStringLiteral("decline"),
          {QStringLiteral("'a','m',1,1,1,NULL"), QStringLiteral("'b',printf('%.*c',5000,'m'),1,1,1,NULL")});
  from.close();
  StoredRowRules rules;
  rules.target = layout();
  StoredRecords records;
  ASSERT_EQ(pagesHoldRowsAsStored(from.filePath(), rules, nullptr, &records), 2);
  Table holding, open, indexed, other, fresh;
  makeRaw(holding, QStringLiteral("holding"), {QStringLiteral("'old',NULL,NULL,NULL,NULL,NULL")});
  holding.close();
  EXPECT_FALSE(writeRecordsInOrder(records, {0}, holding));
  holding.open();
  EXPECT_EQ(holding.recordCount(), 1);
  makeEmpty(open, QStringLiteral("open"));
  EXPECT_FALSE(writeRecordsInOrder(records, {0}, open));
  EXPECT_EQ(open.recordCount(), 0);
  indexed.bind(folder(), QStringLiteral("indexed"));
  indexed.createTable(layout(), {IndexDef{QStringLiteral("byS"), {kText}}});
  EXPECT_FALSE(writeRecordsInOrder(records, {0}, indexed));
  other.bind(folder(), QStringLiteral("other"));
  FieldDefs wider = layout();
  wider[0].size = 8;
  other.createTable(wider);
  EXPECT_FALSE(writeRecordsInOrder(records, {0}, other));
  fresh.bind(folder(), QStringLiteral("fresh"));
  fresh.createTable(layout());
  const QByteArray before = [&] {
    QFile f(fresh.filePath());
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
  }();
  EXPECT_FALSE(writeRecordsInOrder(records, {0, 1}, fresh));
  EXPECT_FALSE(writeRecordsInOrder(records, {2}, fresh));
  {
    QFile f(fresh.filePath());
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), before);
  }
  EXPECT_TRUE(writeRecordsInOrder(records, {0}, fresh));
  fresh.open();
  EXPECT_EQ(fresh.recordCount(), 1);
}

// The texts read off the pages are those the view reads, also while a
// table holds the file open; not while it writes in a batch.
TEST_F(TableCopyTest, TextsOffThePagesAreTheViewsTextsWhileTheFileIsOpen) {
  Table t;
  makeRaw(t, QStringLiteral("texts"),
          {QStringLiteral("'早餐','汤',1,1,1,NULL"), QStringLiteral("NULL,'m',NULL,NULL,NULL,NULL"),
           QStringLiteral("'ab',NULL,2.5,3,0,x'01'")});
  StoredRowRules rules;
  rules.target = layout();
  StoredRecords texts;
  texts.textFields = {1, 0};
  ASSERT_EQ(textsOfPages(t.filePath(), rules, texts), 3);
  EXPECT_TRUE(texts.spans.empty());
  EXPECT_TRUE(texts.file.isEmpty());
  ASSERT_EQ(texts.texts.size(), size_t(6));
  for (int r = 0; r < 3; ++r)
    for (int k = 0; k < 2; ++k) {
      const QVariant v = t.valueAt(r, k == 0 ? 1 : 0);
      const QString& read = texts.texts[size_t(r * 2 + k)];
      EXPECT_EQ(read.isNull(), v.isNull()) << r << k;
      EXPECT_EQ(read, v.toString()) << r << k;
    }
  {
    Batch batch(t);
    EXPECT_FALSE(textsOfPages(t.filePath(), rules, texts).has_value());
    EXPECT_TRUE(texts.texts.empty());
  }
  // A file held open is not one to read records off for a copy.
  EXPECT_FALSE(pagesHoldRowsAsStored(t.filePath(), rules).has_value());
}

TEST_F(TableCopyTest, FindsANumberOutsideItsRange) {
  struct Case {
    const char* what;
    const char* value;  // F as SQL
    bool outside;
  };
  const Case cases[] = {
      {"within", "5", false},
      {"at the bounds", "0", false},
      {"at the top", "10", false},
      {"below", "-0.001", true},
      {"above", "10.5", true},
      {"infinite", "9e999", true},
      {"minus infinite", "-9e999", true},
      {"null", "NULL", false},
      {"text", "'x'", true},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Table t;
    makeRaw(t, QStringLiteral("range%1").arg(n++),
            {QStringLiteral("NULL,NULL,1,NULL,NULL,NULL"),
             QStringLiteral("NULL,NULL,%1,NULL,NULL,NULL").arg(QString::fromUtf8(c.value))});
    EXPECT_EQ(anyNumberOutside(t, {{t.fieldIndex(kFloat), 0.0, 10.0}}), c.outside);
    // Another field's range does not look at this one.
    EXPECT_EQ(anyNumberOutside(t, {{t.fieldIndex(kInt), 0.0, 10.0}}), false);
  }
  // Only the rows taken are looked at, and only when there are as many as
  // the caller counted.
  Table t;
  makeRaw(
      t, QStringLiteral("taken"),
      {QStringLiteral("'a','20111',1,NULL,NULL,NULL"), QStringLiteral("'',NULL,99,NULL,NULL,NULL"),
       QStringLiteral("'c','10000',99,NULL,NULL,NULL")});
  const std::vector<FieldRange> range = {{t.fieldIndex(kFloat), 0.0, 10.0}};
  RowsTaken taken;
  taken.keep = t.fieldIndex(kText);
  EXPECT_EQ(anyNumberOutside(t, range, taken), true);
  taken.match = t.fieldIndex(kMemo);
  taken.matchText = QStringLiteral("20111");
  EXPECT_EQ(anyNumberOutside(t, range, taken), false);
  taken.count = 2;
  EXPECT_EQ(anyNumberOutside(t, range, taken), std::nullopt);
  taken.count = 1;
  EXPECT_EQ(anyNumberOutside(t, range, taken), false);
}

// One read of the file finds what numberFieldsHoldNumbers and
// anyNumberOutside find.
TEST_F(TableCopyTest, AScanFindsWhatTheNumberChecksFind) {
  struct Case {
    const char* what;
    const char* row;  // S, M, F, I, B, P as SQL
  };
  const Case cases[] = {
      {"within", "'a','20111',5,1,1,NULL"},
      {"at the bounds", "'a','20111',0,10,0,NULL"},
      {"below", "'a','20111',-0.001,1,1,NULL"},
      {"above", "'a','20111',10.5,1,1,NULL"},
      {"infinite", "'a','20111',9e999,1,1,NULL"},
      {"an integer above", "'a','20111',11,1,1,NULL"},
      {"nulls", "'a','20111',NULL,NULL,NULL,NULL"},
      {"text in the float field", "'a','20111','x',1,1,NULL"},
      {"a blob in the float field", "'a','20111',x'01',1,1,NULL"},
      {"text in the integer field", "'a','20111',1,'x',1,NULL"},
      {"text in the boolean field of a row not taken", "'a','10000',1,1,'x',NULL"},
      {"above in a row not taken", "'a','10000',99,1,1,NULL"},
      {"above in a row without a name", "'','20111',99,1,1,NULL"},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Table t;
    makeRaw(t, QStringLiteral("scan%1").arg(n++),
            {QStringLiteral("'b','20111',1,1,0,NULL"), QString::fromUtf8(c.row)});
    RowsTaken taken;
    taken.keep = t.fieldIndex(kText);
    taken.match = t.fieldIndex(kMemo);
    taken.matchText = QStringLiteral("20111");
    // The text field's range holds every row's text outside.
    for (const std::vector<FieldRange>& ranges :
         {std::vector<FieldRange>{{t.fieldIndex(kFloat), 0.0, 10.0}, {t.fieldIndex(kInt), 0.0, 10.0}},
          std::vector<FieldRange>{}, std::vector<FieldRange>{{t.fieldIndex(kText), 0.0, 1.0}}}) {
      const NumberScan scan = scanNumbers(t, ranges, taken);
      ASSERT_EQ(scan.numbersHeld, t.numberFieldsHoldNumbers());
      if (!scan.numbersHeld) continue;
      const NumberScan everyRow = scanNumbers(t, ranges);
      EXPECT_EQ(everyRow.taken, 2);
      EXPECT_EQ(!everyRow.withinRanges, anyNumberOutside(t, ranges));
      EXPECT_EQ(!scan.withinRanges, anyNumberOutside(t, ranges, taken));
      RowsTaken counted = taken;
      counted.count = int(scan.taken);
      EXPECT_EQ(anyNumberOutside(t, ranges, counted), !scan.withinRanges);
    }
  }
}

// The pages of a file show what the whole copy's checks in SQL and the
// range check show, and the rows then go over as that copy takes them.
TEST_F(TableCopyTest, ThePagesShowWhatTheChecksInSqlShow) {
  struct Case {
    const char* what;
    const char* row;  // S, M, F, I, B, P as SQL
    bool taken;
  };
  const Case cases[] = {
      {"plain values", "'ab','memo',1.5,3,1,x'0102'", true},
      {"nulls", "NULL,NULL,NULL,NULL,NULL,NULL", true},
      {"an integer in the float field", "'ab',NULL,2,NULL,0,NULL", true},
      {"three CJK characters in six bytes", "'三个字',NULL,NULL,NULL,NULL,NULL", true},
      {"a memo and a picture over overflow pages",
       "'ab',printf('%.*c',20000,'m'),1,-5,1,randomblob(9000)", true},
      {"four CJK characters in six bytes", "'四个汉字',NULL,NULL,NULL,NULL,NULL", false},
      {"ASCII beyond the width", "'abcdefg',NULL,NULL,NULL,NULL,NULL", false},
      {"characters beyond the BMP", "'😀😀',NULL,NULL,NULL,NULL,NULL", false},
      {"the empty text", "'',NULL,NULL,NULL,NULL,NULL", false},
      {"the empty memo", "NULL,'',NULL,NULL,NULL,NULL", false},
      {"a blob in the text field", "x'41',NULL,NULL,NULL,NULL,NULL", false},
      {"a number given to the text field, kept as text", "12,NULL,NULL,NULL,NULL,NULL", true},
      {"text in the float field", "NULL,NULL,'x',NULL,NULL,NULL", false},
      {"a float in the integer field", "NULL,NULL,NULL,2.5,NULL,NULL", false},
      {"a whole float given to the integer field, kept as an integer", "NULL,NULL,NULL,3.0,NULL,NULL", true},
      {"an integer beyond 32 bits", "NULL,NULL,NULL,5000000000,NULL,NULL", false},
      {"a boolean of 2", "NULL,NULL,NULL,NULL,2,NULL", false},
      {"an empty picture", "NULL,NULL,NULL,NULL,NULL,x''", false},
      {"text in the picture", "NULL,NULL,NULL,NULL,NULL,'pic'", false},
      {"a float above its range", "NULL,NULL,10.5,NULL,NULL,NULL", false},
      {"a float below its range", "NULL,NULL,-0.001,NULL,NULL,NULL", false},
      {"an infinite float", "NULL,NULL,9e999,NULL,NULL,NULL", false},
  };
  StoredRowRules rules;
  rules.target = layout();
  rules.ranges = {{2, 0.0, 10.0}};
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Table from, viaSql, viaPages;
    makeRaw(from, QStringLiteral("pages%1").arg(n),
            {QStringLiteral("'ok','m',1.0,1,0,NULL"), QString::fromUtf8(c.row)});
    makeEmpty(viaSql, QStringLiteral("sql%1").arg(n));
    makeEmpty(viaPages, QStringLiteral("paged%1").arg(n));
    ++n;
    const bool sqlTakes = !*anyNumberOutside(from, rules.ranges) && appendRowsAsStored(from, viaSql, everyField());
    from.close();
    const std::optional<long long> counted = pagesHoldRowsAsStored(from.filePath(), rules);
    EXPECT_EQ(counted.has_value(), c.taken);
    if (!c.taken) continue;
    ASSERT_TRUE(sqlTakes);
    EXPECT_EQ(*counted, 2);
    ASSERT_TRUE(appendRowsOfCheckedFile(from.filePath(), viaPages, *counted));
    EXPECT_EQ(rows(viaPages), rows(viaSql));
    EXPECT_EQ(storage(viaPages), storage(viaSql));
  }
}

// A text counts as the engine cuts it, in GBK bytes: one for ASCII, two
// for any other character. The pages take a file exactly when a post would
// store each of its texts unchanged, and a copy of it then holds what the
// posts hold.
TEST_F(TableCopyTest, TextsOfAsciiAndOtherCharactersAreMeasuredAsTheEngineCutsThem) {
  const char* const texts[] = {"一二ab", "ab一二", "é一a", "一二abc", "一二三a", "abcdef", "一二三"};
  StoredRowRules rules;
  rules.target = layout();
  int n = 0;
  for (const char* text : texts) {
    const QString t = QString::fromUtf8(text);
    SCOPED_TRACE(text);
    Table posted, raw, copied;
    makeEmpty(posted, QStringLiteral("posted%1").arg(n));
    posted.append();
    posted.setValue(kText, t);
    posted.post();
    const bool unchanged = posted.valueAt(0, 0).toString() == t;
    makeRaw(raw, QStringLiteral("raw%1").arg(n), {QStringLiteral("'%1',NULL,NULL,NULL,NULL,NULL").arg(t)});
    raw.close();
    makeEmpty(copied, QStringLiteral("copied%1").arg(n));
    ++n;
    const std::optional<long long> counted = pagesHoldRowsAsStored(raw.filePath(), rules);
    EXPECT_EQ(counted.has_value(), unchanged);
    if (!counted) continue;
    ASSERT_TRUE(appendRowsOfCheckedFile(raw.filePath(), copied, *counted));
    EXPECT_EQ(rows(copied), rows(posted));
    EXPECT_EQ(storage(copied), storage(posted));
  }
}

// Every field kept must hold a value, and no text field the text refused
// it: only the whole text counts.
TEST_F(TableCopyTest, KeptFieldsAndRefusedTextsTurnTheFileDown) {
  struct Case {
    const char* what;
    const char* row;  // S, M, F, I, B, P as SQL
    bool taken;
  };
  const Case cases[] = {
      {"both kept fields", "'ab','memo',NULL,NULL,NULL,NULL", true},
      {"no text", "NULL,'memo',NULL,NULL,NULL,NULL", false},
      {"no memo", "'ab',NULL,NULL,NULL,NULL,NULL", false},
      {"the refused text", "'加餐','memo',NULL,NULL,NULL,NULL", false},
      {"a longer text", "'午加餐','memo',NULL,NULL,NULL,NULL", true},
      {"the refused memo", "'ab','旧',NULL,NULL,NULL,NULL", false},
      {"the refused memo and more", "'ab','旧的',NULL,NULL,NULL,NULL", true},
  };
  StoredRowRules rules;
  rules.target = layout();
  rules.keep = {0, 1};
  rules.refused = {{0, QStringLiteral("加餐")}, {1, QStringLiteral("旧")}};
  int n = 0;
  QString taken;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Table t;
    makeRaw(t, QStringLiteral("kept%1").arg(n++), {QStringLiteral("'ok','m',1.0,1,0,NULL"), QString::fromUtf8(c.row)});
    t.close();
    EXPECT_EQ(pagesHoldRowsAsStored(t.filePath(), rules), c.taken ? std::optional<long long>(2) : std::nullopt);
    if (c.taken) taken = t.filePath();
  }
  // A text refused to a field of numbers is not a rule the reader knows.
  rules.refused = {{2, QStringLiteral("1")}};
  EXPECT_EQ(pagesHoldRowsAsStored(taken, rules), std::nullopt);
}

// The measured field's longest text is given in bytes as stored, and not
// at all once one of its texts is not well-formed UTF-8.
TEST_F(TableCopyTest, TheLongestTextOfTheMeasuredFieldIsGivenInStoredBytes) {
  struct Case {
    const char* what;
    const char* row;  // S, M, F, I, B, P as SQL
    long long longest;
  };
  const Case cases[] = {
      {"a wider text after", "'一二三','m',NULL,NULL,NULL,NULL", 9},
      {"a shorter text after", "'a','m',NULL,NULL,NULL,NULL", 2},
      {"no text", "NULL,'m',NULL,NULL,NULL,NULL", 2},
      {"a stray continuation byte", "CAST(x'61bf' AS TEXT),'m',NULL,NULL,NULL,NULL", -1},
      {"an overlong form", "CAST(x'c0af' AS TEXT),'m',NULL,NULL,NULL,NULL", -1},
      {"a surrogate", "CAST(x'eda080' AS TEXT),'m',NULL,NULL,NULL,NULL", -1},
      {"a cut character", "CAST(x'e4b8' AS TEXT),'m',NULL,NULL,NULL,NULL", -1},
  };
  StoredRowRules rules;
  rules.target = layout();
  rules.measured = 0;
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Table t;
    makeRaw(t, QStringLiteral("measured%1").arg(n++), {QStringLiteral("'ok','m',1.0,1,0,NULL"), QString::fromUtf8(c.row)});
    t.close();
    PagesSeen seen;
    ASSERT_EQ(pagesHoldRowsAsStored(t.filePath(), rules, &seen), std::optional<long long>(2));
    EXPECT_EQ(seen.longestMeasured, c.longest);
  }
  // Numbers are not measured.
  Table t;
  makeRaw(t, QStringLiteral("measuredNumber"), {QStringLiteral("'ok','m',1.0,1,0,NULL")});
  t.close();
  rules.measured = 2;
  EXPECT_EQ(pagesHoldRowsAsStored(t.filePath(), rules), std::nullopt);
}

// A file of many pages is read whole; whatever is wrong with one of its
// pages (or what the reader does not know, free pages) turns it down, and
// the integrity check refuses the damaged ones.
TEST_F(TableCopyTest, APageOutOfPlaceTurnsTheFileDown) {
  // Three thousand rows, every fiftieth with a memo over overflow pages.
  auto makeMany = [&](Table& t, const QString& name) {
    t.bind(folder(), name);
    t.createTable(layout());
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(QFileInfo(t.filePath()).canonicalFilePath().toUtf8().constData(), &db), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(db,
                           "INSERT INTO zelk_data(S,M,F,I,B,P) WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL "
                           "SELECT i + 1 FROM n WHERE i < 2999) SELECT 'r' || i, CASE WHEN i % 50 THEN 'm' "
                           "ELSE printf('%.*c', 6000, 'm') END, i % 10, i, i % 2, NULL FROM n",
                           nullptr, nullptr, nullptr),
              SQLITE_OK);
    sqlite3_close(db);
  };
  Table t;
  makeMany(t, QStringLiteral("many"));
  const QString path = QFileInfo(t.filePath()).canonicalFilePath();
  StoredRowRules rules;
  rules.target = layout();
  rules.keep = {0};
  ASSERT_EQ(pagesHoldRowsAsStored(path, rules), 3000);
  rules.empty = {1};
  EXPECT_EQ(pagesHoldRowsAsStored(path, rules), std::nullopt);  // a memo where none may be
  rules.empty.clear();

  QFile f(path);
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  const QByteArray whole = f.readAll();
  f.close();
  const int pageSize = 4096;
  ASSERT_EQ(whole.size() % pageSize, 0);
  // The last leaf page of the data with two cells or more.
  qsizetype leaf = -1;
  for (qsizetype p = whole.size() - pageSize; p > 0 && leaf < 0; p -= pageSize)
    if (whole[p] == char(0x0d) && (uchar(whole[p + 3]) << 8 | uchar(whole[p + 4])) >= 2) leaf = p;
  ASSERT_GT(leaf, 0);
  auto put4 = [](QByteArray& b, qsizetype at, quint32 v) {
    for (int i = 0; i < 4; ++i) b[at + i] = char(v >> (24 - 8 * i));
  };
  struct Case {
    const char* what;
    QByteArray bytes;
    bool damaged;
  };
  QByteArray fragments = whole;
  fragments[leaf + 7] = char(uchar(fragments[leaf + 7]) + 1);
  QByteArray swapped = whole;
  for (int i = 0; i < 2; ++i) std::swap(swapped[leaf + 8 + i], swapped[leaf + 10 + i]);
  QByteArray unused = whole + QByteArray(pageSize, '\0');
  put4(unused, 28, quint32(unused.size() / pageSize));
  QByteArray cut = whole.left(whole.size() - pageSize);
  put4(cut, 28, quint32(cut.size() / pageSize));
  QByteArray pageType = whole;
  pageType[leaf] = char(0x5a);
  const Case cases[] = {
      {"a fragment count that is not the page's", fragments, true},
      {"two rows out of order", swapped, true},
      {"a page of no tree", unused, true},
      {"the last page cut off", cut, true},
      {"a page of no known type", pageType, true},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const QString changed = dir.file(QStringLiteral("Working/changed%1.dat").arg(n++));
    QFile out(changed);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    ASSERT_EQ(out.write(c.bytes), c.bytes.size());
    out.close();
    EXPECT_EQ(pagesHoldRowsAsStored(changed, rules), std::nullopt);
    EXPECT_EQ(Table::verifyFile(changed), !c.damaged);
  }

  // Free pages: whole, but not read by the pages.
  Table freed;
  makeMany(freed, QStringLiteral("freed"));
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(QFileInfo(freed.filePath()).canonicalFilePath().toUtf8().constData(), &db), SQLITE_OK);
  ASSERT_EQ(sqlite3_exec(db, "DELETE FROM zelk_data WHERE rowid > 100", nullptr, nullptr, nullptr), SQLITE_OK);
  sqlite3_close(db);
  EXPECT_EQ(pagesHoldRowsAsStored(freed.filePath(), rules), std::nullopt);
  EXPECT_TRUE(Table::verifyFile(freed.filePath()));
}

}  // namespace

// The stored texts of a field are what valueAt reads for every row of the
// file, in stored order, whatever the view's filter or a row deleted.
TEST_F(TableCopyTest, StoredTextsAreEveryRowsTextAsTheViewReadsIt) {
  Table t;
  makeRaw(t, QStringLiteral("texts"),
          {QStringLiteral("'b',NULL,1,NULL,NULL,NULL"), QStringLiteral("NULL,NULL,2,NULL,NULL,NULL"),
           QStringLiteral("'',NULL,3,NULL,NULL,NULL"), QStringLiteral("'麦A',NULL,4,NULL,NULL,NULL"),
           QStringLiteral("12.5,NULL,5,NULL,NULL,NULL"), QStringLiteral("'a',NULL,6,NULL,NULL,NULL")});
  t.setRecNo(2);
  t.deleteRecord();
  QStringList viewed;
  for (int r = 0; r < t.recordCount(); ++r) viewed << t.valueAt(r, t.fieldIndex(kText)).toString();
  ASSERT_EQ(viewed, (QStringList{QStringLiteral("b"), QString(), QStringLiteral("麦A"),
                                 QStringLiteral("12.5"), QStringLiteral("a")}));
  t.applyFilter(Filter::equals(kText, QStringLiteral("a")));
  ASSERT_EQ(t.recordCount(), 1);
  const std::vector<QString> stored = storedTexts(t, t.fieldIndex(kText));
  EXPECT_EQ(QStringList(stored.begin(), stored.end()), viewed);
  EXPECT_EQ(t.recordCount(), 1);
  EXPECT_THROW(storedTexts(t, t.fieldCount()), Error);
  EXPECT_THROW(storedTexts(t, -1), Error);
}
