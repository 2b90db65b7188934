// Opening crafted day and week files: what a file may hold is checked
// before anything of it is inflated or reaches the workspace.
#include "core/archive/Archive.h"
#include "core/basedata/BaseData.h"
#include "core/dayfiles/DayLimits.h"
#include "tests/core/DayFileForge.h"

#include <QPasswordDigestor>
#include <sys/stat.h>

using namespace zelk;
using namespace dayforge;

namespace {

// Which of the three comes back tells which check refused the file. In these tests kDamaged
// answers a list that is itself unacceptable, kInvalid a file whose members do not follow their
// list or a path that is no regular file, and kTableError a table whose contents fail.
const QString kInvalid = QStringLiteral("无效的数据文件！ Error: 0102");
const QString kDamaged = QStringLiteral("此文件已损坏,不能打开.（Error: 0101）");
const QString kTableError = QStringLiteral("文件打开错误(该文件可能不存在或损坏) Error: 02101");

// Each test forges an archive, writes it with put() and opens it. The count of OnFileRestored
// calls tells a refusal made from the list alone, which leaves it at 0, from one in the middle of
// a restore.
class DayFileChecks : public OpenFixture {
 protected:
  // Runs on over all opens of one test. Only a test itself sets it back to 0, so the count after a
  // second file is a sum.
  int restored = 0;

  void SetUp() override {
    OpenFixture::SetUp();
    ctx.backupFile1.OnFileRestored = [this](zelk::Archive&, QString&, QFile&) { ++restored; };
  }
  void TearDown() override {
    ctx.backupFile1.OnFileRestored = nullptr;
    // MembersInflateNoFurtherThanTheirListedSizes sets this to a lambda over its own locals, which
    // are gone by now. Left in place, a later restore through ctx would write into dead stack
    // memory.
    ctx.backupFile1.OnProgress = nullptr;
  }

  // Opens the file and expects it refused with that one message, the
  // workspace as it was.
  void expectRefused(const QString& path, const QString& message) {
    const QByteArray before = folderHash(working);
    const QStringList foods = foodNames();
    // Compares the whole list, so a second message fails the test as much as a wrong one.
    EXPECT_EQ(open(path), QStringList{message});
    EXPECT_EQ(folderHash(working), before);
    EXPECT_EQ(foodNames(), foods);
    // A restore that was broken off must also have removed its staging folder, with whatever it
    // had unpacked there.
    EXPECT_FALSE(QFileInfo::exists(files.lastStagingFolder()));
  }

  // The good file with one of its members replaced, the list made anew.
  QString withMember(const QString& name, const QByteArray& base, const QByteArray& bytes) {
    ForgedArchive a = goodArchive();
    Member* m = find(a, base);
    // ASSERT_NE works only in functions returning void, hence EXPECT_NE and the guard below it.
    EXPECT_NE(m, nullptr);
    if (m) m->bytes = bytes;
    return put(name, write(relisted(a)));
  }
  QByteArray goodMember(const QByteArray& base) {
    ForgedArchive a = goodArchive();
    Member* m = find(a, base);
    // An unknown name gives an empty array, not a failure, so callers have to pass a base name
    // that the good archive holds.
    return m ? m->bytes : QByteArray();
  }
};

TEST_F(DayFileChecks, TheGoodFileOpens) {
  EXPECT_EQ(open(goodPath), QStringList{});
  EXPECT_EQ(foodNames().size(), 2);
  // The three are zelk_m.dat, zelk_s.dat and zelk.ini. The list in members[0] is not counted.
  EXPECT_EQ(restored, 3);
}

TEST_F(DayFileChecks, ManyExtraMembersAreRefusedBeforeTheyAreInflated) {
  ForgedArchive a = goodArchive();
  // members[0] is the list, so the folder comes from the first real member. The extras share it,
  // so that it is their number or their absence from the list that stands out, not their path.
  const QByteArray folder = QFileInfo(QString::fromUtf8(a.members[1].name)).path().toUtf8();
  std::vector<Member> extra;
  for (int i = 0; i < 5000; ++i)
    extra.push_back({folder + "/extra" + QByteArray::number(i) + ".dat", 0, QByteArray("x", 1), {}});

  // Named by the list: nothing is restored at all.
  ForgedArchive listed = a;
  listed.members.insert(listed.members.end(), extra.begin(), extra.end());
  expectRefused(put(QStringLiteral("listed.Zlk"), write(relisted(listed))), kDamaged);
  EXPECT_EQ(restored, 0);

  // Behind the listed members without being listed: the restore stops at
  // the first of them.
  ForgedArchive hidden = a;
  hidden.members.insert(hidden.members.end(), extra.begin(), extra.end());
  expectRefused(put(QStringLiteral("hidden.Zlk"), write(hidden)), kInvalid);
  // The first open added nothing to the count, so these three are the listed members of the second
  // file, and none of the 5000 extras is among them.
  EXPECT_EQ(restored, 3);
}

TEST_F(DayFileChecks, MembersInflateNoFurtherThanTheirListedSizes) {
  // A food table that inflates to 32 MB from some 100 KB, listed at the size
  // of the real one.
  ForgedArchive a = goodArchive();
  Member* foods = find(a, "zelk_s.dat");
  ASSERT_NE(foods, nullptr);
  const qint64 listedSize = foods->bytes.size();
  ForgedArchive bomb = relisted(a);
  // Set after relisted(), so the list keeps the size of the real table while the member inflates
  // to 2000 blocks.
  find(bomb, "zelk_s.dat")->blocks = zeroBlocks(2000);
  qint64 largest = 0;
  // The staging folder is gone once the open returns, so its largest file has to be measured while
  // the restore is running.
  ctx.backupFile1.OnProgress = [&](zelk::Archive&, const QString&, int, bool&) {
    for (const QFileInfo& f : QDir(files.lastStagingFolder()).entryInfoList(QDir::Files))
      largest = std::max(largest, f.size());
  };
  expectRefused(put(QStringLiteral("bomb.Zlk"), write(bomb)), kInvalid);
  // Shows that the handler ran and saw data. Without it the upper bound below would also hold if
  // nothing had been measured.
  EXPECT_GT(largest, 0);
  EXPECT_LE(largest, listedSize);

  // Sizes beyond the limits are refused from the list alone, naming the
  // limit: a table, a settings file.
  for (const auto& [member, size, limit] :
       {std::tuple{QByteArray("zelk_s.dat"), zelk::daylimits::kMaxTableBytes + 1, zelk::daylimits::tableBytesLimitText()},
        std::tuple{QByteArray("zelk.ini"), zelk::daylimits::kMaxSettingsBytes + 1, zelk::daylimits::settingsBytesLimitText()}}) {
    SCOPED_TRACE(member.constData());
    ForgedArchive big = relisted(a);
    Member* m = find(big, member);
    ASSERT_NE(m, nullptr);
    // The division rounds down and one block is added: a size of 2 * kBlock + 1 gives 3 blocks.
    // The member thus really inflates to at least what the list claims.
    m->blocks = zeroBlocks(int(size / kBlock) + 1);
    std::vector<qint64> sizes;
    // The list does not list itself, so sizes[0] belongs to members[1]. The oversized member is
    // recognised by its address, which holds only as long as nothing is added to big.members after
    // find().
    for (size_t i = 1; i < big.members.size(); ++i)
      sizes.push_back(&big.members[i] == m ? size : qint64(big.members[i].bytes.size()));
    big.members[0].bytes = listOf(big.members, sizes);
    // The file before this one has moved both values, and the OnProgress handler is still in
    // place. Starting from 0 lets the checks below prove that nothing was restored or staged for
    // this file.
    restored = 0;
    largest = 0;
    expectRefused(put(QStringLiteral("big.Zlk"), write(big)),
                  zelk::daylimits::beyondLimitMessage(QStringLiteral("此文件的") + QString::fromLatin1(member), limit));
    EXPECT_EQ(restored, 0);
    EXPECT_EQ(largest, 0);
  }
}

TEST_F(DayFileChecks, HugeSettingsMemberIsRefusedUnread) {
  QByteArray lines = goodMember("zelk.ini");
  // The longest line, K999=1 with its line end, has 8 bytes, so this is an upper bound for the
  // added lines. K0 to K99 are shorter, which brings the real sum to 15.78 MB and leaves room for
  // the original settings.
  lines.reserve(2000000 * 8);
  for (int i = 0; i < 2000000; ++i) lines += "K" + QByteArray::number(i % 1000) + "=1\r\n";
  expectRefused(withMember(QStringLiteral("settings.Zlk"), "zelk.ini", lines),
                zelk::daylimits::beyondLimitMessage(QStringLiteral("此文件的zelk.ini"),
                                                    zelk::daylimits::settingsBytesLimitText()));
  EXPECT_EQ(restored, 0);

  // Settings of some kilobytes more than usual still open.
  QByteArray padded = goodMember("zelk.ini");
  // Comment lines add about 25 KB without changing a setting, so only the size of the member
  // differs from the good file.
  for (int i = 0; i < 2000; ++i) padded += "; note " + QByteArray::number(i) + "\r\n";
  EXPECT_EQ(open(withMember(QStringLiteral("padded.Zlk"), "zelk.ini", padded)), QStringList{});
  EXPECT_EQ(foodNames().size(), 2);
}

TEST_F(DayFileChecks, TablePasswordWithAHugeWorkFactorIsRefusedAtOnce) {
  // Gives the session a password to try against the record, so that there is a reason to derive a
  // key with the record's work factor.
  ctx.tableSession.addPassword(QStringLiteral("known"));
  const QByteArray salt(16, 's');
  // Scheme, rounds, salt and hash, parted by dollar signs. The 16 salt bytes become 32 hex digits,
  // and 64 hex digits are the length of a 32-byte SHA-256 hash, so the record is well formed
  // despite its ten million rounds.
  const QByteArray record = "pbkdf2-sha256$10000000$" + salt.toHex() + "$" + QByteArray(64, '0');
  const QByteArray table = changedTable(
      goodMember("zelk_m.dat"), scratch,
      "INSERT OR REPLACE INTO zelk_meta(key, value) VALUES('password', '" + record + "')");
  expectRefused(withMember(QStringLiteral("password.Zlk"), "zelk_m.dat", table), kTableError);
  ctx.tableSession.clearPasswords();
}

struct ValueCase {
  // Becomes the end of the test's name, where gtest takes only letters, digits and underscores and
  // no name twice; hence minus_infinity.
  const char* what;
  const char* member;
  const char* sql;
};

class BadValues : public DayFileChecks, public ::testing::WithParamInterface<ValueCase> {};

TEST_P(BadValues, RefuseTheFile) {
  const ValueCase& c = GetParam();
  const QByteArray table = changedTable(goodMember(c.member), scratch, c.sql);
  // The list is made to fit the changed table, so the archive passes and the message has to come
  // from the table's contents.
  expectRefused(withMember(QStringLiteral("values.Zlk"), c.member, table), kTableError);
}

// 1e999 is beyond the largest double, about 1.8e308, so SQLite stores an infinity. 1e308 and 2e9
// are finite and must fail as out of range instead. SQLite keeps text and blobs even in numeric
// columns, so a value's type needs checking too. Without a WHERE each statement changes all rows.
INSTANTIATE_TEST_SUITE_P(
    Cases, BadValues,
    ::testing::Values(
        ValueCase{"infinity", "zelk_s.dat", "UPDATE zelk_data SET \"Y02\" = 1e999"},
        ValueCase{"minus_infinity", "zelk_s.dat", "UPDATE zelk_data SET \"Y03\" = -1e999"},
        ValueCase{"huge_nutrient", "zelk_s.dat", "UPDATE zelk_data SET \"Y38\" = 1e308"},
        ValueCase{"huge_amount", "zelk_s.dat", "UPDATE zelk_data SET \"用量\" = 2e9"},
        ValueCase{"text", "zelk_s.dat", "UPDATE zelk_data SET \"Y02\" = 'abc'"},
        ValueCase{"blob", "zelk_s.dat", "UPDATE zelk_data SET \"Y05\" = X'00FF00FF'"},
        ValueCase{"dish_amount", "zelk_m.dat", "UPDATE zelk_data SET \"用量\" = 1e300"},
        ValueCase{"negative_nutrient", "zelk_s.dat", "UPDATE zelk_data SET \"Y05\" = -1e9"},
        ValueCase{"negative_amount", "zelk_s.dat", "UPDATE zelk_data SET \"用量\" = -5"},
        ValueCase{"dish_amount_text", "zelk_m.dat", "UPDATE zelk_data SET \"用量\" = 'x'"}),
    [](const auto& info) { return std::string(info.param.what); });

TEST_F(DayFileChecks, NullsAndLargeRealValuesStillOpen) {
  // The other side of the cases above: 250000 must pass where 2e9 is refused, and a NULL is no bad
  // value.
  const QByteArray table = changedTable(goodMember("zelk_s.dat"), scratch,
                                        "UPDATE zelk_data SET \"Y02\" = NULL, \"Y20\" = 39311.5, \"用量\" = 250000");
  EXPECT_EQ(open(withMember(QStringLiteral("nulls.Zlk"), "zelk_s.dat", table)), QStringList{});
  db::Table t;
  t.bind(working, QStringLiteral("Zelk0_s.dat"));
  t.open();
  ASSERT_EQ(t.recordCount(), 2);
  // The NULL must arrive as null, not turned into 0.
  EXPECT_TRUE(t.valueAt(0, t.fieldIndex(nutrients::dayField(1))).isNull());
  EXPECT_EQ(t.valueAt(0, t.fieldIndex(QStringLiteral("用量"))).toDouble(), 250000.0);
}

TEST_F(DayFileChecks, DayWithoutItsFoodTableIsRefused) {
  ForgedArchive a = goodArchive();
  // The list is made anew afterwards and agrees with the members, so the absent table itself is
  // the reason for the refusal.
  std::erase_if(a.members, [](const Member& m) { return m.name.endsWith("zelk_s.dat"); });
  expectRefused(put(QStringLiteral("nofoods.Zlk"), write(relisted(a))),
                QStringLiteral("文件打开错误(Error 013)"));
}

TEST_F(DayFileChecks, WeekListOverNoDayIsRefusedBeforeTheQuestion) {
  ForgedArchive a = goodArchive();
  // Turns /zelk_m.dat into /zelk0_m.dat and /zelk.ini into /zelk0.ini. The slash ties the match to
  // the start of a path part.
  auto weekName = [](const QByteArray& name) {
    QByteArray n = name;
    return n.replace("/zelk_", "/zelk0_").replace("/zelk.ini", "/zelk0.ini");
  };
  // The list names a week, the members are a day's.
  ForgedArchive claims = a;
  for (Member& m : claims.members) m.name = weekName(m.name);
  claims = relisted(claims);
  ForgedArchive mixed = relisted(a);
  // Only the list is taken over: it names zelk0_ members while those behind it are still called
  // zelk_.
  mixed.members[0] = claims.members[0];
  // A week whose only member is a settings file.
  ForgedArchive settingsOnly = a;
  std::erase_if(settingsOnly.members, [](const Member& m) { return !m.name.endsWith("zelk.ini"); });
  for (Member& m : settingsOnly.members) m.name = weekName(m.name);

  for (const auto& [name, archive, message] :
       {std::tuple{"claims.Zlk", mixed, kInvalid}, std::tuple{"settings.Zlk", relisted(settingsOnly), kDamaged}}) {
    SCOPED_TRACE(name);
    dialogs->clear();
    const QByteArray before = folderHash(working);
    dialogs->answer(ui::MsgResult::Yes);  // a question, were one asked, would go on
    const zelk::Outcome opened =
        files.OpenDataFile(put(QString::fromLatin1(name), write(archive)), kOpenReplace, true);
    // A message may be shown as a dialog or come back in the outcome. Joining both makes sure
    // there is exactly one in all.
    EXPECT_EQ(dialogs->messages() + opened.texts(), QStringList{message});
    for (const ui::DialogCall& call : dialogs->calls()) EXPECT_FALSE(call.text.contains(QStringLiteral("一周")));
    EXPECT_EQ(folderHash(working), before);
    EXPECT_EQ(foodNames().size(), 2);
  }
}

TEST_F(DayFileChecks, SomethingThereThatCannotBeReadIsNoMissingFile) {
  const QString folder = app.mkdir(QStringLiteral("UserFile/folder.Zlk"));
  expectRefused(folder, kInvalid);
  const QString pipe = QDir(user).filePath(QStringLiteral("pipe.Zlk"));
  // Opening a named pipe for reading normally blocks until a writer comes, and none ever does
  // here. An open that did not look at the kind of file first would hang the test.
  ASSERT_EQ(::mkfifo(pipe.toLocal8Bit().constData(), 0600), 0);
  expectRefused(pipe, kInvalid);
  expectRefused(QDir(user).filePath(QStringLiteral("missing.Zlk")), QStringLiteral("此文件不存在"));
  // The file menu's Open passes them on instead of calling them missing.
  dialogs->clear();
  // The path the file dialog hands back when the menu's Open asks for a file.
  dialogs->answer(pipe);
  const zelk::Outcome opened = files.open(false);
  EXPECT_EQ(dialogs->messages() + opened.texts(), QStringList{kInvalid});
}

TEST_F(DayFileChecks, LongRestoreShowsItsProgress) {
  std::vector<int> seen;
  files.restoreProgress = [&](int percent) { seen.push_back(percent); };
  EXPECT_EQ(open(goodPath), QStringList{});
  EXPECT_TRUE(seen.empty());  // a day of some kilobytes shows no bar

  // n counts from 1 to 6000 and is joined with the single row of rowid 1, which adds 6000 copies
  // to the two rows there: 6002 foods.
  const QByteArray table = changedTable(
      goodMember("zelk_s.dat"), scratch,
      "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 6000) "
      "INSERT INTO zelk_data SELECT d.* FROM zelk_data d, n WHERE d.rowid = 1");
  // Makes sure that the table reaches the length from which progress is shown; below it the checks
  // on seen would mean nothing.
  ASSERT_GE(table.size(), DayFiles::kLongRestoreBytes);
  EXPECT_EQ(open(withMember(QStringLiteral("long.Zlk"), "zelk_s.dat", table)), QStringList{});
  EXPECT_EQ(foodNames().size(), 6002);
  ASSERT_GE(seen.size(), 3u);
  // The last call passes -1 as the end mark, not a percentage, so the order check below leaves it
  // out and the last real percentage stands just before it.
  EXPECT_EQ(seen.back(), -1);
  EXPECT_TRUE(std::is_sorted(seen.begin(), seen.end() - 1));
  EXPECT_GE(seen[seen.size() - 2], 90);
}

}  // namespace
