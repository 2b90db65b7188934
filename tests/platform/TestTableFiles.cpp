// Table passwords and files from outside (restored day and library files).
#include "platform/table/Table.h"

#include "tests/platform/TestTableSupport.h"
#include "tests/support/TempAppDir.h"

#include <QFile>
#include <gtest/gtest.h>
#include <sqlite3.h>

using namespace db;

namespace {

struct SessionGuard {
  ~SessionGuard() {
    Session::instance().clearPasswords();
    Session::instance().onPassword = nullptr;
  }
};

void runSql(const QString& path, const char* sql) {
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(path.toUtf8(), &db), SQLITE_OK);
  char* err = nullptr;
  EXPECT_EQ(sqlite3_exec(db, sql, nullptr, nullptr, &err), SQLITE_OK) << (err ? err : "");
  sqlite3_free(err);
  sqlite3_close(db);
}

class TableFilesTest : public ::testing::Test {
 protected:
  TempAppDir dir;
  SessionGuard guard;

  QString makeTable(const QString& name, const QString& password = QString()) {
    Table t;
    t.bind(dir.path(), name);
    t.createTable({str(QStringLiteral("Name"), 30)}, {}, password);
    t.open();
    tabletest::appendRow(t, {"Name"}, {QStringLiteral("米饭")});
    return t.filePath();
  }
};

TEST_F(TableFilesTest, PasswordKnownUnknownAndSuppliedByHandler) {
  const QString secret = QStringLiteral("s3cr-et密码");
  Session::instance().addPassword(secret);
  EXPECT_TRUE(Session::instance().knows(secret));
  const QString path = makeTable(QStringLiteral("FoodYYcf"), secret);  // opened with the session's password
  Table t;
  t.bind(dir.path(), QStringLiteral("FoodYYcf"));
  t.open();
  EXPECT_EQ(t.recordCount(), 1);
  t.close();

  Session::instance().clearPasswords();
  EXPECT_THROW(t.open(), Error);
  EXPECT_FALSE(t.isOpen());
  EXPECT_THROW(t.emptyTable(), Error);

  int asked = 0;
  Session::instance().onPassword = [&](Session& s) {
    ++asked;
    s.addPassword(QStringLiteral("wrong"));
  };
  EXPECT_THROW(t.open(), Error);
  EXPECT_EQ(asked, 1);  // asked once per open, then refused

  Session::instance().onPassword = [&](Session& s) {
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
  EXPECT_TRUE(bytes.contains("pbkdf2-sha256"));
}

TEST_F(TableFilesTest, UnprotectedTableNeedsNoPassword) {
  makeTable(QStringLiteral("Open"));
  int asked = 0;
  Session::instance().onPassword = [&](Session&) { ++asked; };
  Table t;
  t.bind(dir.path(), QStringLiteral("Open"));
  t.open();
  EXPECT_EQ(asked, 0);
}

TEST_F(TableFilesTest, ForeignAndDamagedFilesAreRefused) {
  const QString ours = makeTable(QStringLiteral("Ours"));
  struct Case {
    const char* name;
    std::function<void(const QString& path)> make;
  } cases[] = {
      {"garbage", [&](const QString& p) { dir.write(QFileInfo(p).fileName(), QByteArray(5000, 'x')); }},
      {"empty file", [&](const QString& p) { dir.write(QFileInfo(p).fileName(), QByteArray()); }},
      {"half a table",
       [&](const QString& p) {
         QFile::copy(ours, p);
         QFile f(p);
         f.open(QIODevice::ReadWrite);
         f.resize(f.size() / 2 + 17);
       }},
      {"foreign sqlite", [&](const QString& p) { runSql(p, "CREATE TABLE food(name TEXT); INSERT INTO food VALUES('x');"); }},
      {"our layout with a trigger",
       [&](const QString& p) {
         QFile::copy(ours, p);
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
    const QString name = QStringLiteral("Foreign%1.dat").arg(++n);
    c.make(dir.file(name));
    Table t;
    t.bind(dir.path(), name);
    try {
      t.open();
      ADD_FAILURE() << c.name << " was opened";
    } catch (const Error& e) {
      EXPECT_FALSE(e.text().isEmpty()) << c.name;
    }
    EXPECT_FALSE(t.isOpen()) << c.name;
    EXPECT_THROW(t.fieldDefs(), Error) << c.name;
  }
  // The good file still opens after all that.
  Table good;
  good.bind(dir.path(), QStringLiteral("Ours"));
  good.open();
  EXPECT_EQ(good.recordCount(), 1);
}

TEST_F(TableFilesTest, CreateReplacesTheFileAndLeavesNoLeftovers) {
  makeTable(QStringLiteral("Again"));
  Table t;
  t.bind(dir.path(), QStringLiteral("again.DAT"));
  t.createTable({str(QStringLiteral("Other"), 4)});
  t.open();
  EXPECT_TRUE(t.isEmpty());
  EXPECT_TRUE(t.hasField(QStringLiteral("Other")));
  EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("Again.dat")});

  Table missing;
  missing.bind(dir.path() + QStringLiteral("NoSuchFolder"), QStringLiteral("x"));
  EXPECT_THROW(missing.createTable({str(QStringLiteral("A"), 2)}), Error);
  EXPECT_THROW(missing.deleteTable(), Error);
  EXPECT_TRUE(missing.fieldDefs().empty());
}

}  // namespace
