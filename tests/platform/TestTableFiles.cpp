// Table passwords and files from outside (restored day and library files).
#include "platform/table/Table.h"

#include "tests/platform/TestTableSupport.h"
#include "tests/support/TempAppDir.h"

#include <QFile>
#include <QPasswordDigestor>
#include <gtest/gtest.h>
#include <sqlite3.h>

using namespace db;

namespace {

// Checks which table files a Table agrees to open, depending on the passwords its Session knows
// and on what has been done to the file. Tests create a proper table first, then change the closed
// file through plain SQLite with this helper, and open it again through Table to see it accepted
// or refused with an Error. Passwords belong to a Session, which may ask a handler for one when
// none fits. The helper returns void because the fatal ASSERT macros of GoogleTest require it.
void runSql(const QString& path, const char* sql) {
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(path.toUtf8(), &db), SQLITE_OK);
  char* err = nullptr;
  EXPECT_EQ(sqlite3_exec(db, sql, nullptr, nullptr, &err), SQLITE_OK) << (err ? err : "");
  // On success err is still null, which sqlite3_free() accepts.
  sqlite3_free(err);
  sqlite3_close(db);
}

class TableFilesTest : public ::testing::Test {
 protected:
  TempAppDir dir;
  Session session;

  // Creates a table with one row and returns its path. A given password must already be in the
  // session, because the table is opened here straight after creation. The Table is local and gone
  // on return, so callers may copy or alter the file.
  QString makeTable(const QString& name, const QString& password = QString()) {
    Table t(QString(), &session);
    t.bind(dir.path(), name);
    t.createTable({str(QStringLiteral("Name"), 30)}, {}, password);
    t.open();
    tabletest::appendRow(t, {"Name"}, {QStringLiteral("米饭")});
    return t.filePath();
  }
};

TEST_F(TableFilesTest, PasswordKnownUnknownAndSuppliedByHandler) {
  const QString secret = QStringLiteral("s3cr-et密码");
  session.addPassword(secret);
  EXPECT_TRUE(session.knows(secret));
  const QString path = makeTable(QStringLiteral("FoodYYcf"), secret);  // opened with the session's password
  Table t(QString(), &session);
  t.bind(dir.path(), QStringLiteral("FoodYYcf"));
  t.open();
  EXPECT_EQ(t.recordCount(), 1);
  t.close();

  // With the password forgotten, the file is locked again even for the Table that had it open.
  // Emptying it is refused just as opening is.
  session.clearPasswords();
  EXPECT_THROW(t.open(), Error);
  EXPECT_FALSE(t.isOpen());
  EXPECT_THROW(t.emptyTable(), Error);

  int asked = 0;
  // The handler answers by adding a password to the session it is given. A wrong answer ends in an
  // Error, not in a second question.
  session.onPassword = [&](Session& s) {
    ++asked;
    s.addPassword(QStringLiteral("wrong"));
  };
  EXPECT_THROW(t.open(), Error);
  EXPECT_EQ(asked, 1);  // asked once per open, then refused

  session.onPassword = [&](Session& s) {
    ++asked;
    s.addPassword(secret);
  };
  t.open();
  EXPECT_EQ(asked, 2);
  EXPECT_EQ(t.field("Name").asString(), QStringLiteral("米饭"));
  t.close();

  // The file holds no trace of the password in the clear.
  QFile f(path);
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  const QByteArray bytes = f.readAll();
  EXPECT_FALSE(bytes.contains(secret.toUtf8()));
  // Shows that a password record really is in the file, so the check above cannot pass merely
  // because nothing was stored.
  EXPECT_TRUE(bytes.contains("pbkdf2-sha256"));
}

TEST_F(TableFilesTest, TableOpensUnderItsOwnSessionOnly) {
  const QString secret = QStringLiteral("s3cr-et");
  session.addPassword(secret);
  makeTable(QStringLiteral("Locked"), secret);

  Table bare;  // no session: no password known, no handler asked
  bare.bind(dir.path(), QStringLiteral("Locked"));
  EXPECT_THROW(bare.open(), Error);
  EXPECT_THROW(bare.emptyTable(), Error);

  Session other;
  int asked = 0;
  // Counts the question but supplies no password, so the open fails even though another session in
  // the same program knows the secret.
  other.onPassword = [&](Session&) { ++asked; };
  Table elsewhere(QString(), &other);
  elsewhere.bind(dir.path(), QStringLiteral("Locked"));
  EXPECT_THROW(elsewhere.open(), Error);
  EXPECT_EQ(asked, 1);

  // The same Table object opens once it is moved to the session that knows the password.
  elsewhere.setSession(&session);
  elsewhere.open();
  EXPECT_EQ(elsewhere.recordCount(), 1);
}

TEST_F(TableFilesTest, UnprotectedTableNeedsNoPassword) {
  makeTable(QStringLiteral("Open"));
  int asked = 0;
  // Must stay uncalled: a table created with an empty password opens without asking.
  session.onPassword = [&](Session&) { ++asked; };
  Table t(QString(), &session);
  t.bind(dir.path(), QStringLiteral("Open"));
  t.open();
  EXPECT_EQ(asked, 0);
}

TEST_F(TableFilesTest, ForeignAndDamagedFilesAreRefused) {
  const QString ours = makeTable(QStringLiteral("Ours"));
  // The name labels a failure message; make receives the full path at which to produce the bad
  // file.
  struct Case {
    const char* name;
    std::function<void(const QString& path)> make;
  } cases[] = {
      {"garbage", [&](const QString& p) { dir.write(QFileInfo(p).fileName(), QByteArray(5000, 'x')); }},
      {"empty file", [&](const QString& p) { dir.write(QFileInfo(p).fileName(), QByteArray()); }},
      {"half a table",
       [&](const QString& p) {
         // Most cases start from a copy of the good table and spoil one thing, so the refusal can
         // be traced to that change.
         QFile::copy(ours, p);
         QFile f(p);
         f.open(QIODevice::ReadWrite);
         // The odd 17 bytes keep the cut off a page boundary, since SQLite page sizes are powers
         // of two from 512 up. A file of 16384 bytes would keep 8209.
         f.resize(f.size() / 2 + 17);
       }},
      {"foreign sqlite", [&](const QString& p) { runSql(p, "CREATE TABLE food(name TEXT); INSERT INTO food VALUES('x');"); }},
      {"our layout with a trigger",
       [&](const QString& p) {
         QFile::copy(ours, p);
         // Valid SQL in a sound database, yet it would wipe the data on the next insert. The
         // layout is therefore checked for extra objects, not just for the expected tables.
         runSql(p, "CREATE TRIGGER t AFTER INSERT ON zelk_data BEGIN DELETE FROM zelk_data; END;");
       }},
      {"our layout with a view",
       [&](const QString& p) {
         QFile::copy(ours, p);
         runSql(p, "CREATE VIEW v AS SELECT * FROM zelk_data;");
       }},
      {"an extra table",
       [&](const QString& p) {
         QFile::copy(ours, p);
         runSql(p, "CREATE TABLE extra(x);");
       }},
      {"wrong columns",
       [&](const QString& p) {
         QFile::copy(ours, p);
         // The data table now has a column that the stored field definitions do not list.
         runSql(p, "ALTER TABLE zelk_data ADD COLUMN other TEXT;");
       }},
      {"damaged definition",
       [&](const QString& p) {
         QFile::copy(ours, p);
         runSql(p, "UPDATE zelk_meta SET value='[{' WHERE key='fields';");
       }},
      {"newer format",
       [&](const QString& p) {
         QFile::copy(ours, p);
         runSql(p, "UPDATE zelk_meta SET value='99' WHERE key='format';");
       }},
  };
  int n = 0;
  for (const Case& c : cases) {
    // Each case needs a fresh name, because QFile::copy() does not overwrite an existing file.
    const QString name = QStringLiteral("Foreign%1.dat").arg(++n);
    c.make(dir.file(name));
    Table t(QString(), &session);
    t.bind(dir.path(), name);
    // Caught by hand instead of with EXPECT_THROW, because the message must also be non-empty.
    try {
      t.open();
      ADD_FAILURE() << c.name << " was opened";
    } catch (const Error& e) {
      EXPECT_FALSE(e.text().isEmpty()) << c.name;
    }
    EXPECT_FALSE(t.isOpen()) << c.name;
    // A refused file raises an Error here, while a file that does not exist yields an empty list,
    // as the last test shows.
    EXPECT_THROW(t.fieldDefs(), Error) << c.name;
  }
  // The good file still opens after all that.
  Table good(QString(), &session);
  good.bind(dir.path(), QStringLiteral("Ours"));
  good.open();
  EXPECT_EQ(good.recordCount(), 1);
}

TEST_F(TableFilesTest, PasswordRecordAskingForMoreWorkThanOursMatchesNothing) {
  const QString secret = QStringLiteral("known");
  session.addPassword(secret);
  const QByteArray salt(16, 's');
  // A record of the right password: at our work factor and key length, one
  // beyond the work factor, and a longer key (more blocks of work).
  struct Case { int iterations; int length; bool opens; };
  // The first case must open, which proves that the handmade record is well formed. The other two
  // are also derived from the right password, so only their cost can be the reason for refusal.
  // SHA-256 yields 32 bytes per block, so a 64-byte key takes two blocks and twice the work.
  for (const Case c : {Case{10000, 32, true}, Case{10001, 32, false}, Case{10000, 64, false}}) {
    SCOPED_TRACE(c.iterations);
    SCOPED_TRACE(c.length);
    const QString name = QStringLiteral("Work%1_%2").arg(c.iterations).arg(c.length);
    const QString path = makeTable(name, secret);
    const QByteArray hash = QPasswordDigestor::deriveKeyPbkdf2(QCryptographicHash::Sha256, secret.toUtf8(), salt,
                                                               c.iterations, quint64(c.length));
    // Four parts joined by "$": scheme, iterations, salt and key, the last two in hex. The 16-byte
    // salt becomes 32 digits. No part contains a quote, so the record can go straight into the SQL
    // literal.
    const QByteArray record = "pbkdf2-sha256$" + QByteArray::number(c.iterations) + "$" + salt.toHex() + "$" + hash.toHex();
    runSql(path, ("UPDATE zelk_meta SET value='" + record + "' WHERE key='password';").constData());
    Table t(QString(), &session);
    t.bind(dir.path(), name);
    if (c.opens) {
      t.open();
      EXPECT_EQ(t.recordCount(), 1);
    } else {
      EXPECT_THROW(t.open(), Error);
    }
  }
}

TEST_F(TableFilesTest, NumberFieldsHoldingTextOrBlobsAreFound) {
  Table t(QString(), &session);
  t.bind(dir.path(), QStringLiteral("Numbers"));
  t.createTable({str(QStringLiteral("Name"), 30), flt(QStringLiteral("Y01"))});
  t.open();
  tabletest::appendRow(t, {"Name", "Y01"}, {QStringLiteral("12abc"), 1.5});
  // This row has no Y01, so it is stored as NULL, which passes as a number field. Its name is the
  // text "null", by which the loop finds it again.
  tabletest::appendRow(t, {"Name"}, {QStringLiteral("null")});
  EXPECT_TRUE(t.numberFieldsHoldNumbers());
  const QString path = t.filePath();
  t.close();
  for (const char* sql : {"UPDATE zelk_data SET Y01 = 'abc' WHERE Y01 IS NULL;",
                          "UPDATE zelk_data SET Y01 = X'0102' WHERE Y01 IS NULL;"}) {
    SCOPED_TRACE(sql);
    // Undoes the previous round, so that the next statement's IS NULL condition matches this row
    // again.
    runSql(path, "UPDATE zelk_data SET Y01 = NULL WHERE Name = 'null';");
    runSql(path, sql);
    // Opening still succeeds, because SQLite keeps text or a blob in a numeric column; only the
    // explicit check notices.
    t.open();
    EXPECT_FALSE(t.numberFieldsHoldNumbers());
    t.close();
  }
}

TEST_F(TableFilesTest, CreateReplacesTheFileAndLeavesNoLeftovers) {
  makeTable(QStringLiteral("Again"));
  Table t(QString(), &session);
  // Differs from the existing name in case and spells out the extension, yet it means the same
  // file. The old row and column go, and the folder still lists just Again.dat.
  t.bind(dir.path(), QStringLiteral("again.DAT"));
  t.createTable({str(QStringLiteral("Other"), 4)});
  t.open();
  EXPECT_TRUE(t.isEmpty());
  EXPECT_TRUE(t.hasField(QStringLiteral("Other")));
  EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("Again.dat")});

  Table missing(QString(), &session);
  missing.bind(dir.path() + QStringLiteral("NoSuchFolder"), QStringLiteral("x"));
  EXPECT_THROW(missing.createTable({str(QStringLiteral("A"), 2)}), Error);
  EXPECT_THROW(missing.deleteTable(), Error);
  EXPECT_TRUE(missing.fieldDefs().empty());
}

}  // namespace
