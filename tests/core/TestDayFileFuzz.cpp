// A seeded corpus of damaged and hostile day files, made from a real saved
// day at test time and opened one by one as the file menu opens them.
#include "tests/core/DayFileForge.h"
#include "tests/support/TestContext.h"

#include <QElapsedTimer>
#include <QTemporaryDir>

#include <climits>
#include <map>
#include <random>

using namespace zelk;
using namespace dayforge;

namespace {

// Each mutation returns the bytes of one whole file, made either by damaging good directly or by
// changing a forged archive and writing it out. The test writes these bytes to disk, opens them
// and compares the workspace with its state before.
class DayFileFuzz : public OpenFixture {
 protected:
  // The fixed seed gives the same draws on every run. One draw more or less in a mutation shifts
  // all files made after it.
  std::mt19937 rng{20261215};
  QTemporaryDir outside;  // no file may ever land here
  // File name to contents of the working folder as SetUp left it, top level only.
  std::map<QString, QByteArray> snapshot;

  // Gives 0 to n - 1. n must be above 0, or the remainder divides by zero.
  int pick(int n) { return int(rng() % unsigned(n)); }

  void SetUp() override {
    OpenFixture::SetUp();
    ASSERT_TRUE(outside.isValid());
    for (const QFileInfo& f : QDir(working).entryInfoList(QDir::Files)) snapshot[f.fileName()] = readAll(f.filePath());
  }

  // After a file that loaded: the workspace of the start again.
  void restoreWorkspace() {
    // The summary is ended and the day tables are closed before their files are removed and
    // written anew, so no open table is left over a replaced file.
    if (files.summary().active() || ctx.onSummaryTab()) files.summary().EndWeekSummary(0);
    ctx.currentTab = 0;
    ws.CloseDayTables();
    for (const QFileInfo& f : QDir(working).entryInfoList(QDir::Files)) QFile::remove(f.filePath());
    for (const auto& [name, bytes] : snapshot) {
      QFile f(QDir(working).filePath(name));
      // A failed assertion leaves only this helper; the calling test goes on.
      ASSERT_TRUE(f.open(QIODevice::WriteOnly));
      f.write(bytes);
    }
  }

  // ---- the mutations (public: the test walks them by member pointer) --------
 public:

  // Keeps 0 to size - 1 bytes, so at least the last byte is missing and the file may be empty.
  QByteArray truncated() { return good.left(pick(int(good.size()))); }

  QByteArray flipped() {
    QByteArray b = good;
    // Flips one to eight bits. Two draws may hit the same bit and undo each other, so a file can
    // come out unchanged and load.
    for (int i = 0, n = 1 + pick(8); i < n; ++i) b[pick(int(b.size()))] ^= char(1 << pick(8));
    return b;
  }

  QByteArray badBlock() {
    QByteArray b = good;
    const int at = pick(int(b.size()));
    // One to 256 bytes, cut off at the end of the file: from offset 990 of 1000 bytes at most 10
    // are overwritten.
    const int len = std::min(1 + pick(256), int(b.size()) - at);
    const int fill = pick(3);
    // Fill 2 draws a new random byte for each position; the other two repeat one value.
    for (int i = 0; i < len; ++i) b[at + i] = fill == 0 ? '\0' : fill == 1 ? char(0xFF) : char(rng());
    return b;
  }

  // A length or count field of the layout set to an extreme.
  QByteArray hugeField() {
    QByteArray b = good;
    static const int32_t values[] = {INT_MAX, INT_MIN, -1, 16385, -16385, 1 << 30, 70000000};
    // Rounds down to a multiple of four, where an aligned 32-bit field would start. With 1003
    // bytes the highest draw is 998, which becomes 996, so the four bytes fit and the file keeps
    // its length.
    const int at = pick(int(b.size()) - 4) & ~3;
    QByteArray v;
    putI32(v, values[pick(7)]);
    b.replace(at, 4, v);
    return b;
  }

  ForgedArchive archive() { return goodArchive(); }
  // Skips the list in members[0]. The reference points into a.members and does not survive adding
  // members.
  Member& member(ForgedArchive& a) { return a.members[size_t(1 + pick(int(a.members.size()) - 1))]; }

  QByteArray hugeSizes() {
    ForgedArchive a = relisted(archive());
    switch (pick(4)) {
      case 0: {  // the list claims sizes nobody has
        std::vector<qint64> sizes;
        // About half the members keep their real size. The others claim one to three times
        // INT_MAX, multiplied as qint64 so that the product does not overflow.
        for (size_t i = 1; i < a.members.size(); ++i)
          sizes.push_back(pick(2) ? qint64(a.members[i].bytes.size()) : qint64(INT_MAX) * (1 + pick(3)));
        a.members[0].bytes = listOf(a.members, sizes);
        break;
      }
      case 1:  // a member that inflates far beyond its listed size
        member(a).blocks = zeroBlocks(200 + pick(3000));
        break;
      case 2:  // a header count that is not the list's
        a.count = pick(2) ? INT_MAX : -5;
        break;
      default:  // sizes that are no numbers
        // Changes every equals sign in the list, so that a value of 12 would read -12 or x12.
        a.members[0].bytes.replace('=', pick(2) ? "=-" : "=x");
        break;
    }
    return write(a);
  }

  QByteArray traversal() {
    ForgedArchive a = archive();
    const QByteArray out = outside.path().toUtf8();
    // Names that climb out, are absolute, are empty or end in a parent folder, some aimed at the
    // outside folder, where the test would find the file. The name with a NUL inside needs its
    // length of 20, or it would end at that byte.
    const QByteArray names[] = {
        "../../../../../../../../../.." + out + "/escaped.dat",
        out + "/zelk_m.dat",
        "..\\..\\..\\..\\..\\..\\..\\..\\" + out + "\\zelk_s.dat",
        "c:",
        "c:\\temp_\\..",
        "zelk_m.dat/..",
        "/",
        "",
        QByteArray(5000, 'a'),
        QByteArray("c:\\temp_\\zelk\0_m.dat", 20),
        "c:\\temp_\\\xD5\xE2\xFF\xFE.dat",
    };
    Member& m = member(a);
    // 11 is the number of names above and has to change with them.
    m.name = names[pick(11)];
    // Listed, the bad name itself has to be caught; unlisted, the member no longer agrees with the
    // list.
    return write(pick(2) ? relisted(a) : a);
  }

  QByteArray extraMembers() {
    ForgedArchive a = archive();
    const int n = 10 + pick(2000);
    const int kind = pick(3);
    for (int i = 0; i < n; ++i) {
      // Kind 2 repeats the first real member under its own name and lists the copies. Kind 0 lists
      // new names, and kind 1 adds them behind a list that does not know them.
      Member m = kind == 2 ? a.members[1] : Member{"c:\\temp_\\x" + QByteArray::number(i) + ".dat", 0, "x", {}};
      a.members.push_back(m);
    }
    return write(kind == 1 ? a : relisted(a));
  }

  QByteArray tableChanged(const QByteArray& base, const QByteArray& sql) {
    ForgedArchive a = archive();
    Member* m = find(a, base);
    // find() is used unchecked, so base must name a member of the good archive.
    m->bytes = changedTable(m->bytes, scratch, sql);
    return write(relisted(a));
  }

  QByteArray foreignTable() {
    const QByteArray base = pick(2) ? "zelk_m.dat" : "zelk_s.dat";
    const QByteArray sqls[] = {
        "DROP TABLE zelk_meta; DROP TABLE zelk_data; CREATE TABLE food(name TEXT); INSERT INTO food VALUES('x');",
        "CREATE TRIGGER t AFTER INSERT ON zelk_data BEGIN DELETE FROM zelk_data; END;",
        "CREATE VIEW v AS SELECT * FROM zelk_data;",
        "ALTER TABLE zelk_data ADD COLUMN other TEXT;",
        "UPDATE zelk_meta SET value='[{' WHERE key='fields';",
        "INSERT OR REPLACE INTO zelk_meta(key, value) VALUES('password', 'pbkdf2-sha256$10000000$00$00');",
        "UPDATE zelk_meta SET value='elsewhere' WHERE key='application';",
        "CREATE TABLE extra(x); INSERT INTO extra VALUES(zeroblob(100000));",
    };
    if (pick(8) == 0) {  // an SQLite header over garbage
      ForgedArchive a = archive();
      Member* m = find(a, base);
      // The explicit 16 keeps the closing NUL, which is part of SQLite's header string. One random
      // byte is then repeated 4096 times.
      m->bytes = QByteArray("SQLite format 3\0", 16) + QByteArray(4096, char(rng()));
      return write(relisted(a));
    }
    return tableChanged(base, sqls[pick(8)]);
  }

  QByteArray badValues() {
    const QByteArray fields[] = {"Y01", "Y02", "Y17", "Y38", "用量"};
    const QByteArray values[] = {"1e999", "-1e999", "1e308", "-1e300", "'abc'", "X'00FF'", "'1e999'", "5e12"};
    const QByteArray base = pick(4) ? "zelk_s.dat" : "zelk_m.dat";
    // In the dish table only the amount is changed; the nutrient fields are tried on the food
    // table alone.
    const QByteArray field = base == "zelk_m.dat" ? QByteArray("用量") : fields[pick(5)];
    return tableChanged(base, "UPDATE zelk_data SET \"" + field + "\" = " + values[pick(8)] +
                                  (pick(2) ? QByteArray(" WHERE rowid = 1") : QByteArray()));
  }
};

TEST_F(DayFileFuzz, HostileFilesNeitherCrashNorStallNorTouchTheWorkspace) {
  struct Kind {
    const char* name;
    int count;
    QByteArray (DayFileFuzz::*make)();
  };
  const Kind kinds[] = {
      {"truncated", 40, &DayFileFuzz::truncated},        {"flipped", 70, &DayFileFuzz::flipped},
      {"bad block", 40, &DayFileFuzz::badBlock},         {"huge field", 30, &DayFileFuzz::hugeField},
      {"huge sizes", 30, &DayFileFuzz::hugeSizes},       {"traversal", 30, &DayFileFuzz::traversal},
      {"extra members", 20, &DayFileFuzz::extraMembers}, {"foreign table", 20, &DayFileFuzz::foreignTable},
      {"bad values", 20, &DayFileFuzz::badValues},
  };
  int refused = 0, loaded = 0;
  for (const Kind& kind : kinds) {
    for (int i = 0; i < kind.count; ++i) {
      const std::string what = std::string(kind.name) + " " + std::to_string(i);
      SCOPED_TRACE(what);
      const QString path = put(QStringLiteral("fuzz.Zlk"), (this->*kind.make)());
      // Taken anew for each file, just before the open, so that a change is charged to the file
      // that made it.
      const QByteArray before = folderHash(working);
      QElapsedTimer timer;
      timer.start();
      const QStringList messages = open(path);
      // A sanity bound only: an open takes some milliseconds, a stall minutes.
      EXPECT_LT(timer.elapsed(), 5000);
      EXPECT_TRUE(QDir(outside.path()).isEmpty(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot));
      EXPECT_FALSE(QFileInfo::exists(files.lastStagingFolder()));
      // No message means that the file was loaded and has rightly replaced the workspace, so the
      // hash is compared only for refused files.
      if (messages.isEmpty()) {
        ++loaded;  // a mutation the file survives
        restoreWorkspace();
      } else {
        ++refused;
        EXPECT_EQ(messages.size(), 1) << messages.join('|').toStdString();
        EXPECT_EQ(folderHash(working), before) << messages.join('|').toStdString();
      }
    }
  }
  // Most of the corpus is refused, and the good file still opens afterwards.
  EXPECT_GT(refused, 200);
  restoreWorkspace();
  EXPECT_EQ(open(goodPath), QStringList{});
  EXPECT_EQ(foodNames().size(), 2);
}

}  // namespace
