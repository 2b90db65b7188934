/*
 * Checks that an archive packed, restored and listed by Archive has the exact byte layout,
 * contents, times, error codes and callbacks expected. Packed files are read back by a small
 * parser that shares no code with Archive, while Forge writes byte sequences by hand, sound or
 * damaged, to feed to the restore. The fixture gives a test its own temporary folder, scripted
 * dialogs and a list of error codes that its pack and unpack wrappers fill. Tests that run several
 * archives through that list clear it between runs. The last test compares the block checksum with
 * zlib's.
 */
#include "core/archive/Archive.h"

#include "core/archive/BlockChecksum.h"
#include "platform/dialogs/ScriptedDialogs.h"
#include "platform/text/Gbk.h"
#include "prompting/DialogPrompter.h"
#include "tests/support/TempAppDir.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>
#include <zlib.h>

#include <algorithm>
#include <optional>
#include <random>

using zelk::Archive;

namespace {

// The generator is seeded, so the same n and seed give the same bytes on each run. Repeated words
// make the result shrink well, which the tests of packed blocks rely on; n = 0 gives an empty
// array.
QByteArray textBytes(int n, unsigned seed = 1) {
  static const char* words[] = {"rice ", "milk ", "egg ", "tofu ", "\r\n", "150.0 ", "apple "};
  std::mt19937 rng(seed);
  QByteArray out;
  while (out.size() < n) out += words[rng() % 7];
  // The loop adds whole words and can pass n by up to five bytes, as the longest words have six,
  // so the tail is cut to the exact size.
  out.truncate(n);
  return out;
}

// Noise that deflate cannot shrink. Tests use it to get raw blocks and archives whose size can be
// reckoned in advance.
QByteArray randomBytes(int n, unsigned seed = 7) {
  std::mt19937 rng(seed);
  QByteArray out(n, '\0');
  for (char& c : out) c = char(rng());
  return out;
}

// ASSERT returns from this helper only, so a caller goes on after a failure here. The file has to
// be open for its time to be set.
void setAge(const QString& path, const QDateTime& t) {
  QFile f(path);
  ASSERT_TRUE(f.open(QIODevice::ReadWrite));
  ASSERT_TRUE(f.setFileTime(t, QFileDevice::FileModificationTime));
}

// An independent reader of the archive layout, written from the format
// alone: it proves what Backup writes byte by byte.
struct Entry {
  QByteArray name;
  // Stays 0 for a continued member and for a NEXT:DISK entry, as neither carries a date-time in
  // the archive.
  uint32_t dos = 0;
  // Lengths as written, the closing 0 included: above zero is a zlib stream of that many bytes,
  // below zero is raw data of the negated length. A raw block of 16384 bytes thus gives {-16384,
  // 0}.
  std::vector<int32_t> blocks;
  // The member's content after inflating, joined over its blocks in this volume.
  QByteArray data;
  // First two bytes of the first block as stored, which for a packed block are the zlib header.
  QByteArray firstBlockHead;
};

// ok says that the volume was well formed and had no bytes left over, ended that it closed with a
// zero name length. A volume that goes on with another disk has ok set and ended clear, so tests
// of a complete archive check both.
struct Parsed {
  bool ok = false;
  QByteArray title;
  int32_t total = 0, count = 0;
  std::vector<Entry> entries;  // "NEXT:DISK" entries included, without date-time
  bool ended = false;          // name length 0 seen
};

// A read position in a byte array it refers to but does not own, so the array must outlive it. A
// read that would pass the end returns false and leaves both the position and the output as they
// were.
struct Cursor {
  const QByteArray& b;
  qsizetype pos = 0;
  bool i32(int32_t& v) {
    if (pos + 4 > b.size()) return false;
    const auto* p = reinterpret_cast<const unsigned char*>(b.constData() + pos);
    // Little-endian whatever the host: the bytes 10 27 00 00 give 0x2710, which is 10000. Widening
    // to uint32_t before the shift keeps a high top byte from overflowing a signed int.
    v = int32_t(uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24);
    pos += 4;
    return true;
  }
  bool bytes(QByteArray& out, qsizetype n) {
    // Lengths come straight from the archive, so a negative one is refused here rather than by the
    // callers.
    if (n < 0 || pos + n > b.size()) return false;
    out = b.mid(pos, n);
    pos += n;
    return true;
  }
};

// Reads the marker, then pairs of length and data up to a zero length. On failure the entry keeps
// the blocks read so far, and the caller drops it.
bool parseBlocks(Cursor& c, Entry& e) {
  QByteArray marker;
  // The marker is four bytes with a NUL at the end. The explicit size keeps that NUL, which a
  // plain string literal would lose.
  if (!c.bytes(marker, 4) || marker != QByteArray("EC2\0", 4)) return false;
  for (;;) {
    int32_t n;
    if (!c.i32(n)) return false;
    e.blocks.push_back(n);
    if (n == 0) return true;
    QByteArray chunk;
    // The length is widened before it is negated, since INT32_MIN has no positive counterpart in
    // 32 bits.
    if (!c.bytes(chunk, n < 0 ? -qsizetype(n) : n)) return false;
    if (e.firstBlockHead.isEmpty()) e.firstBlockHead = chunk.left(2);
    if (n < 0) {
      e.data += chunk;
    } else {
      // A block holds at most 16384 bytes of content. A stream that inflates to more does not fit
      // the buffer, uncompress reports an error and the parse fails.
      QByteArray out(16384, '\0');
      uLongf len = 16384;
      if (uncompress(reinterpret_cast<Bytef*>(out.data()), &len,
                     reinterpret_cast<const Bytef*>(chunk.constData()), uLong(chunk.size())) != Z_OK)
        return false;
      e.data += out.left(qsizetype(len));
    }
  }
}

// Parses one volume; the first has the header, later ones begin with the
// marker of the member they continue.
Parsed parse(const QByteArray& bytes, bool withHeader = true) {
  Parsed p;
  Cursor c{bytes};
  int32_t len;
  if (withHeader) {
    if (!c.i32(len) || !c.bytes(p.title, len) || !c.i32(p.total) || !c.i32(p.count)) return p;
  } else {
    // A later volume starts in the middle of a member, without name or date-time. The rest of that
    // member becomes entry 0 under a made-up name, so the volume's own members start at index 1.
    Entry cont;
    cont.name = "(continued)";
    if (!parseBlocks(c, cont)) return p;
    p.entries.push_back(cont);
  }
  for (;;) {
    if (!c.i32(len)) return p;
    if (len == 0) {
      p.ended = true;
      break;
    }
    Entry e;
    if (!c.bytes(e.name, len)) return p;
    // This must be tested before the date-time is read, because a NEXT:DISK entry has none and is
    // the last thing in its volume.
    if (e.name.startsWith("NEXT:DISK")) {
      p.entries.push_back(e);
      p.ok = c.pos == bytes.size();
      return p;
    }
    int32_t dos;
    if (!c.i32(dos)) return p;
    e.dos = uint32_t(dos);
    if (!parseBlocks(c, e)) return p;
    p.entries.push_back(e);
  }
  // Bytes behind the end mark make the result not ok, so a writer that leaves rubbish after it is
  // caught.
  p.ok = c.pos == bytes.size();
  return p;
}

// Builds archives by hand, for files written elsewhere and for damaged ones.
struct Forge {
  // The bytes built so far. The methods append to them and return the object, so an archive reads
  // as one chain; nothing checks that the calls come in a valid order.
  QByteArray b;
  Forge& i32(int32_t v) {
    // Lowest byte first, the counterpart of Cursor::i32: 5 becomes 05 00 00 00.
    char x[4] = {char(v), char(v >> 8), char(v >> 16), char(v >> 24)};
    b.append(x, 4);
    return *this;
  }
  Forge& raw(const QByteArray& x) {
    b += x;
    return *this;
  }
  // Total and count are written as given and need not agree with the members that follow. Several
  // tests pass a total of 0 and still expect a good restore.
  Forge& header(const QByteArray& title, int32_t total, int32_t count) {
    return i32(int32_t(title.size())).raw(title).i32(total).i32(count);
  }
  // Opens a member with name length, name, date-time and marker. Its blocks and an end() have to
  // follow; an end() at once makes an empty file.
  Forge& entry(const QByteArray& name, uint32_t dos = 0x5A6B6000) {
    return i32(int32_t(name.size())).raw(name).i32(int32_t(dos)).raw(QByteArray("EC2\0", 4));
  }
  // One block as a zlib stream at level 1, with its positive length in front. The size of the data
  // is not limited here, so a block larger than the format allows can be made on purpose.
  // compressBound gives room for the worst case.
  Forge& packed(const QByteArray& data) {
    QByteArray out(int(compressBound(uLong(data.size()))), '\0');
    uLongf len = uLongf(out.size());
    compress2(reinterpret_cast<Bytef*>(out.data()), &len,
              reinterpret_cast<const Bytef*>(data.constData()), uLong(data.size()), 1);
    return i32(int32_t(len)).raw(out.left(qsizetype(len)));
  }
  // One raw block, marked by the negative length. Empty data would write a length of 0, which a
  // reader takes for the end of the member.
  Forge& stored(const QByteArray& data) { return i32(-int32_t(data.size())).raw(data); }
  // The same zero closes a member's blocks and the list of members, so a complete archive finishes
  // with two of them: one for the last member, one for the archive.
  Forge& end() { return i32(0); }
};

// An archive of one member whose one block is the zlib stream of the data as
// `change` leaves it.
template <typename Change>
QByteArray packedBlock(const QByteArray& data, Change change) {
  QByteArray z(int(compressBound(uLong(data.size()))), '\0');
  uLongf len = uLongf(z.size());
  compress2(reinterpret_cast<Bytef*>(z.data()), &len, reinterpret_cast<const Bytef*>(data.constData()),
            uLong(data.size()), 1);
  // The spare room is cut off before the change, so that the last byte a change sees is the last
  // byte of the stream's checksum.
  z.truncate(qsizetype(len));
  change(z);
  // The length is taken after the change, so the archive around the block stays consistent even
  // when bytes were removed. What fails is then the zlib stream, not the layout.
  return Forge().header("", 0, 1).entry("a.dat").i32(int32_t(z.size())).raw(z).end().end().b;
}

// Members are destroyed in reverse order of declaration, and prompter is built from dialogs, so
// prompter has to stay declared after it.
class ArchiveTest : public ::testing::Test {
 protected:
  QString dir(const QString& rel) { return app.mkdir(rel); }
  // Returns the full path, so that a file can be written and named in one expression. A failed
  // write is recorded, but the test goes on.
  QString put(const QString& rel, const QByteArray& bytes) {
    EXPECT_TRUE(app.write(rel, bytes));
    return app.file(rel);
  }
  // A backup that must not ask anything: errors are collected.
  bool backup(Archive& b, const QStringList& specs, const QString& archive) {
    // A handler set by the test is kept. The one installed here captures the fixture and stays on
    // the archive after the call, so later calls on the same object also report to errors.
    if (!b.OnError) b.OnError = [this](Archive&, int code, const QString&) { errors << code; };
    return b.pack(specs, archive);
  }
  bool restore(Archive& b, const QString& archive, const QString& target) {
    if (!b.OnError) b.OnError = [this](Archive&, int code, const QString&) { errors << code; };
    return b.unpack(archive, target);
  }

  TempAppDir app;
  ui::ScriptedDialogsScope dialogs;
  // For the archives that tell the user themselves.
  zelk::DialogPrompter prompter{*dialogs};
  // Codes in the order reported. The wrappers do not clear it, so loops over several cases do that
  // themselves.
  QList<int> errors;
};

TEST_F(ArchiveTest, BlocksFollowTheFileSize) {
  struct Case {
    int size;
    int blocks;  // data blocks before n = 0
  };
  // A block takes 16384 bytes: one byte more needs a second block, and 40000 is two full blocks
  // and one of 7232. An empty file has no data block, just the closing zero.
  for (Case c : {Case{0, 0}, Case{16384, 1}, Case{16385, 2}, Case{40000, 3}}) {
    SCOPED_TRACE(c.size);
    const QByteArray data = textBytes(c.size);
    const QString src = put(QStringLiteral("src%1/Member.DAT").arg(c.size), data);
    const QString arc = app.file(QStringLiteral("a%1.zlk").arg(c.size));
    Archive b;
    b.setBackupTitle(QStringLiteral("日期文件"));
    ASSERT_TRUE(backup(b, {src}, arc));
    const Parsed p = parse(readAll(arc));
    ASSERT_TRUE(p.ok && p.ended);
    EXPECT_EQ(p.title, gbk::encode(QStringLiteral("日期文件")));
    EXPECT_EQ(p.total, c.size);
    EXPECT_EQ(p.count, 1);
    ASSERT_EQ(p.entries.size(), 1u);
    const Entry& e = p.entries[0];
    // The name is stored as the full path in lower case, although the file on disk is Member.DAT.
    EXPECT_EQ(QString::fromLatin1(e.name), src.toLower());
    EXPECT_EQ(e.dos, Archive::toDosDateTime(QFileInfo(src).lastModified()));
    ASSERT_EQ(int(e.blocks.size()), c.blocks + 1);
    // Above zero means packed. This includes the single byte of the second block in the 16385
    // case, although its zlib stream is longer than the byte itself.
    for (int i = 0; i < c.blocks; ++i) EXPECT_GT(e.blocks[size_t(i)], 0);
    EXPECT_EQ(e.blocks.back(), 0);
    EXPECT_EQ(e.data, data);
    if (c.blocks) {
      EXPECT_EQ(e.firstBlockHead, QByteArray::fromHex("7801"));  // zlib, level 1
    }
  }
}

TEST_F(ArchiveTest, IncompressibleBlockIsStoredRaw) {
  const QByteArray data = randomBytes(16384);
  const QString src = put(QStringLiteral("r.bin"), data);
  const QString arc = app.file(QStringLiteral("r.zlk"));
  // The result has to be the same for all three levels: data that does not shrink is stored raw
  // even at clMax.
  for (auto level : {zelk::clFastest, zelk::clNone, zelk::clMax}) {
    Archive b;
    b.setCompressionLevel(level);
    ASSERT_TRUE(backup(b, {src}, arc));
    const Parsed p = parse(readAll(arc));
    ASSERT_TRUE(p.ok);
    ASSERT_EQ(p.entries.size(), 1u);
    EXPECT_EQ(p.entries[0].blocks, (std::vector<int32_t>{-16384, 0}));
    EXPECT_EQ(p.entries[0].data, data);
  }
}

TEST_F(ArchiveTest, FileListIsWrittenFirstReadBackAndNeverRestored) {
  // Ten bytes with the line end, which is the "=10" of the first list line. The capital in the
  // name shows that the list, too, has lower-case paths.
  const QString a = put(QStringLiteral("w/Zelk0.ini"), "[Option]\r\n");
  const QString c = put(QStringLiteral("w/zelk0_s.dat"), textBytes(30000));
  const QString arc = app.file(QStringLiteral("day.zlk"));
  Archive b;
  b.setSaveFileID(true);
  b.setBackupTitle(QStringLiteral("Zelkor"));
  ASSERT_TRUE(backup(b, {app.file(QStringLiteral("w/*.*"))}, arc));

  // A list line is path, tab, date-time, equals sign and size. The date-time is printed as a
  // signed number, so a value with its top bit set appears negative; a reader must parse it the
  // same way.
  const QString line0 = a.toLower() + QLatin1Char('\t') +
                        QString::number(int32_t(Archive::toDosDateTime(
                            QFileInfo(a).lastModified()))) +
                        QStringLiteral("=10");
  const QString line1 = c.toLower() + QLatin1Char('\t') +
                        QString::number(int32_t(Archive::toDosDateTime(
                            QFileInfo(c).lastModified()))) +
                        QStringLiteral("=30000");
  const QByteArray listText = (line0 + "\r\n" + line1 + "\r\n").toLatin1();
  const Parsed p = parse(readAll(arc));
  ASSERT_TRUE(p.ok);
  ASSERT_EQ(p.entries.size(), 3u);
  EXPECT_EQ(p.entries[0].name, QByteArray("FILE:LIST"));
  EXPECT_EQ(p.entries[0].data, listText);
  // The count leaves the list out, but the total includes its bytes: 10 + 30000 for the files plus
  // the length of the list text.
  EXPECT_EQ(p.count, 2);
  EXPECT_EQ(p.total, 30010 + listText.size());

  Archive info;
  QStringList list;
  QString title;
  ASSERT_TRUE(info.ReadArchiveInfo(arc, &list, title));
  EXPECT_EQ(title, QStringLiteral("Zelkor"));
  EXPECT_EQ(list, (QStringList{line0, line1}));
  EXPECT_EQ(info.TotalSize(), p.total);
  EXPECT_EQ(info.FileCount(), 2);

  const QString out = dir(QStringLiteral("out"));
  Archive r;
  ASSERT_TRUE(restore(r, arc, out));
  // FILE:LIST must not appear as a file, and the restored names are the lower-case ones of the
  // archive.
  EXPECT_EQ(QDir(out).entryList(QDir::Files, QDir::Name),
            (QStringList{QStringLiteral("zelk0.ini"), QStringLiteral("zelk0_s.dat")}));
  EXPECT_EQ(readAll(out + QStringLiteral("/zelk0_s.dat")), readAll(c));
  // The expected time comes from the archive, not from the source file: a DOS time has steps of
  // two seconds, so an odd second on disk would not come back. Entry 2 is the second file, behind
  // the list and the ini file.
  EXPECT_EQ(QFileInfo(out + QStringLiteral("/zelk0_s.dat")).lastModified(),
            Archive::fromDosDateTime(p.entries[2].dos));
  EXPECT_EQ(r.FileCount(), 2);
  EXPECT_TRUE(errors.isEmpty());
}

TEST_F(ArchiveTest, ReadArchiveInfoWithoutListOrArchive) {
  const QString arc = app.file(QStringLiteral("nolist.zlk"));
  Archive b;
  b.setBackupTitle(QStringLiteral("t"));
  ASSERT_TRUE(backup(b, {put(QStringLiteral("x.dat"), "abc")}, arc));
  // The old line shows that the list is emptied even when the archive has none to put in its
  // place.
  QStringList list{QStringLiteral("stale")};
  QString title;
  EXPECT_TRUE(b.ReadArchiveInfo(arc, &list, title));
  EXPECT_EQ(title, QStringLiteral("t"));
  EXPECT_TRUE(list.isEmpty());
  EXPECT_EQ(b.TotalSize(), 3);
  // A missing archive gives false, clears the title and shows no message.
  EXPECT_FALSE(b.ReadArchiveInfo(app.file(QStringLiteral("missing.zlk")), &list, title));
  EXPECT_TRUE(title.isEmpty());
  EXPECT_EQ(dialogs->calls().size(), 0u);
}

TEST_F(ArchiveTest, RestoreModesDecideByTargetAge) {
  enum Target { Missing, Older, Same, Newer };
  // The seconds are even on purpose. DOS times count in steps of two, so an odd second would
  // change in the archive and the Same rows would compare unequal times.
  const QDateTime storedAge(QDate(2020, 5, 6), QTime(10, 20, 30));
  struct Case {
    zelk::UnpackMode mode;
    Target target;
    bool restored;
  };
  // An equal age counts as not older, so rmNewer and rmExistingNewer leave such a target alone.
  // The two rmExisting modes create nothing: with the target missing they skip the member.
  const Case cases[] = {
      {zelk::rmAll, Missing, true},           {zelk::rmAll, Older, true},
      {zelk::rmAll, Same, true},              {zelk::rmAll, Newer, true},
      {zelk::rmNoOverwrite, Missing, true},   {zelk::rmNoOverwrite, Older, false},
      {zelk::rmNoOverwrite, Newer, false},    {zelk::rmNewer, Missing, true},
      {zelk::rmNewer, Older, true},           {zelk::rmNewer, Same, false},
      {zelk::rmNewer, Newer, false},          {zelk::rmExisting, Missing, false},
      {zelk::rmExisting, Older, true},        {zelk::rmExisting, Newer, true},
      {zelk::rmExistingNewer, Missing, false}, {zelk::rmExistingNewer, Older, true},
      {zelk::rmExistingNewer, Same, false},   {zelk::rmExistingNewer, Newer, false},
  };
  const QString src = put(QStringLiteral("s/food.dat"), "archived");
  setAge(src, storedAge);
  const QString arc = app.file(QStringLiteral("m.zlk"));
  Archive b;
  ASSERT_TRUE(backup(b, {src}, arc));
  int i = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(i);
    const QString out = dir(QStringLiteral("t%1").arg(i++));
    const QString target = out + QStringLiteral("/food.dat");
    if (c.target != Missing) {
      // i was raised when the folder was named, so i - 1 is the folder of this case.
      put(QStringLiteral("t%1/food.dat").arg(i - 1), "present");
      setAge(target, c.target == Older   ? storedAge.addDays(-1)
                     : c.target == Same  ? storedAge
                                         : storedAge.addDays(1));
    }
    Archive r;
    r.setRestoreMode(c.mode);
    // A member skipped because of the mode is no failure: the run still returns true, and just
    // FileCount tells that nothing was written.
    EXPECT_TRUE(restore(r, arc, out));
    const QByteArray expected = c.restored ? "archived" : c.target == Missing ? "" : "present";
    EXPECT_EQ(readAll(target), expected);
    EXPECT_EQ(r.FileCount(), c.restored ? 1 : 0);
  }
}

TEST_F(ArchiveTest, RestoreFileHandlerRedirectsOrSkips) {
  const QString arc = app.file(QStringLiteral("h.zlk"));
  Archive b;
  ASSERT_TRUE(backup(b, {put(QStringLiteral("s/a.dat"), "A"), put(QStringLiteral("s/b.dat"), "B")},
                     arc));
  const QString out = dir(QStringLiteral("out"));
  Archive r;
  QStringList restored;
  // The name is passed by reference, and the path left in it is where the member goes. With doIt
  // cleared the member is skipped and the run goes on.
  r.OnRestoreFile = [&](Archive&, QString& name, const QDateTime& t, bool& doIt) {
    EXPECT_TRUE(t.isValid());
    if (name.endsWith(QLatin1String("a.dat"))) name = out + QStringLiteral("/renamed.dat");
    else doIt = false;
  };
  // Called while the target is still open and with the name the first handler chose. The skipped
  // b.dat does not get here, so restored holds one name.
  r.OnFileRestored = [&](Archive&, QString& name, QFile& f) {
    EXPECT_TRUE(f.isOpen());
    restored << name;
  };
  ASSERT_TRUE(restore(r, arc, out));
  EXPECT_EQ(restored, QStringList{out + QStringLiteral("/renamed.dat")});
  EXPECT_EQ(QDir(out).entryList(QDir::Files), QStringList{QStringLiteral("renamed.dat")});
}

TEST_F(ArchiveTest, VolumesSplitAndRestore) {
  const QByteArray big = randomBytes(70000, 3);
  const QByteArray text = textBytes(50000);
  const QString a = put(QStringLiteral("s/big.bin"), big);
  const QString c = put(QStringLiteral("s/text.txt"), text);
  const QString arc = app.file(QStringLiteral("disk.zlk"));
  Archive b;
  // Noise is stored raw, and two full blocks with their lengths take 2 * 16388 = 32776 bytes. A
  // third whole block would pass 40000, so the 70000 bytes reach into a third volume.
  b.setMaxSize(40000);
  b.setSaveFileID(true);
  QList<int> asked;
  b.OnNeedDisk = [&](Archive&, int disk, bool& goOn) {
    asked << disk;
    goOn = true;
  };
  ASSERT_TRUE(backup(b, {a, c}, arc));
  // The first file counts as disk 1 and is not asked for, so the numbers start at 2 and match the
  // extensions .002 and .003.
  EXPECT_EQ(asked, (QList<int>{2, 3}));
  const QString v2 = app.file(QStringLiteral("disk.002"));
  const QString v3 = app.file(QStringLiteral("disk.003"));
  ASSERT_TRUE(QFileInfo::exists(v2) && QFileInfo::exists(v3));
  EXPECT_FALSE(QFileInfo::exists(app.file(QStringLiteral("disk.004"))));
  // The limit covers the whole file, with header, list and the closing NEXT:DISK entry, not just
  // the data.
  for (const QString& v : {arc, v2}) EXPECT_LE(QFileInfo(v).size(), 40000);

  // Volume 1 ends with NEXT:DISK002 after the split file's n = 0; volume 2
  // has no header and goes on with the marker of the same file.
  const Parsed p1 = parse(readAll(arc));
  ASSERT_TRUE(p1.ok);
  EXPECT_FALSE(p1.ended);
  EXPECT_EQ(p1.entries.back().name, QByteArray("NEXT:DISK002"));
  const Parsed p2 = parse(readAll(v2), false);
  ASSERT_TRUE(p2.ok);
  EXPECT_EQ(p2.entries.back().name, QByteArray("NEXT:DISK003"));
  const Parsed p3 = parse(readAll(v3), false);
  ASSERT_TRUE(p3.ok && p3.ended);
  ASSERT_EQ(p1.entries.size(), 3u);  // FILE:LIST, big.bin, NEXT:DISK002
  // Entry 0 of the later volumes is the continued member. Its parts joined in disk order give the
  // file back, and text.txt starts behind the last part in volume 3.
  EXPECT_EQ(p1.entries[1].data + p2.entries[0].data + p3.entries[0].data, big);
  EXPECT_EQ(p3.entries[1].data, text);

  const QString out = dir(QStringLiteral("out"));
  Archive r;
  QList<int> disks;
  r.OnNeedDisk = [&](Archive&, int disk, bool& goOn) {
    disks << disk;
    goOn = true;
  };
  ASSERT_TRUE(restore(r, arc, out));
  EXPECT_EQ(disks, (QList<int>{2, 3}));
  EXPECT_EQ(readAll(out + QStringLiteral("/big.bin")), big);
  EXPECT_EQ(readAll(out + QStringLiteral("/text.txt")), text);

  // Without a handler the user is asked; Cancel ends the restore.
  const QString out2 = dir(QStringLiteral("out2"));
  Archive r2;
  // With no OnNeedDisk handler the question goes through the prompter, so it must be set here. The
  // first answer lets disk 2 be read, the second cancels at disk 3 and the restore returns false
  // without an error code.
  r2.prompter = &prompter;
  dialogs->answer(ui::MsgResult::Ok);
  dialogs->answer(ui::MsgResult::Cancel);
  EXPECT_FALSE(restore(r2, arc, out2));
  EXPECT_EQ(dialogs->messages(),
            (QStringList{QStringLiteral("Please insert disk 2 and click OK to continue."),
                         QStringLiteral("Please insert disk 3 and click OK to continue.")}));
  EXPECT_TRUE(errors.isEmpty());
}

TEST_F(ArchiveTest, StoredNamesRestoreByLastComponentOnly) {
  const QByteArray winFile = textBytes(100);
  Forge f;
  // 103 is 100 + 3 + 0, as the third member has no block and restores as an empty file. The names
  // mix both kinds of slash, and what follows the last one is used.
  f.header("Zelkor", 103, 3)
      .entry("c:\\zelk\\working\\zelk0_s.dat").packed(winFile).end()
      .entry("c:\\..\\..\\escape.dat").stored("abc").end()
      .entry("/tmp/../x/linux.dat").end()
      .end();
  const QString arc = put(QStringLiteral("win.zlk"), f.b);
  // The target lies two folders deep, so that "..\..\escape.dat" followed from it would end in the
  // application folder, where the last check looks.
  const QString out = dir(QStringLiteral("t/out"));
  Archive r;
  ASSERT_TRUE(restore(r, arc, out));
  EXPECT_EQ(QDir(out).entryList(QDir::Files, QDir::Name),
            (QStringList{QStringLiteral("escape.dat"), QStringLiteral("linux.dat"),
                         QStringLiteral("zelk0_s.dat")}));
  EXPECT_EQ(readAll(out + QStringLiteral("/zelk0_s.dat")), winFile);
  EXPECT_EQ(QFileInfo(out + QStringLiteral("/zelk0_s.dat")).lastModified(),
            Archive::fromDosDateTime(0x5A6B6000));
  EXPECT_FALSE(QFileInfo::exists(app.file(QStringLiteral("escape.dat"))));
}

TEST_F(ArchiveTest, FullPathRestoreStaysInsideTarget) {
  const QString out = dir(QStringLiteral("full"));
  {
    Forge f;
    f.header("", 3, 1).entry("c:\\zelk\\working\\zelk0.ini").stored("ini").end().end();
    Archive r;
    r.setRestoreFullPath(true);
    ASSERT_TRUE(restore(r, put(QStringLiteral("ok.zlk"), f.b), out));
    // The drive is dropped and the backslashes become folders, which the restore creates below the
    // target.
    EXPECT_EQ(readAll(out + QStringLiteral("/zelk/working/zelk0.ini")), QByteArray("ini"));
  }
  // A name climbing out is refused: nothing written, the run fails with 1.
  Forge f;
  // From full/zelk, two steps up is the parent of full, so evil.dat would land beside the target
  // folder.
  f.header("", 6, 2)
      .entry("c:\\zelk\\..\\..\\evil.dat").stored("bad").end()
      .entry("c:\\zelk\\after.dat").stored("aft").end()
      .end();
  Archive r;
  r.setRestoreFullPath(true);
  EXPECT_FALSE(restore(r, put(QStringLiteral("bad.zlk"), f.b), out));
  EXPECT_EQ(errors, QList<int>{1});
  EXPECT_FALSE(QFileInfo::exists(app.file(QStringLiteral("evil.dat"))));
  EXPECT_FALSE(QFileInfo::exists(out + QStringLiteral("/evil.dat")));
}

TEST_F(ArchiveTest, TargetThatCannotBeCreatedFailsTheRun) {
  Forge f;
  f.header("", 6, 2)
      .entry("c:\\blocked\\a.dat").packed("aaa").end()
      .entry("c:\\b.dat").stored("bbb").end()
      .end();
  const QString out = dir(QStringLiteral("o"));
  // A plain file takes the name of the folder that a.dat needs, so the folder cannot be made. The
  // run stops at this first failure, which is why b.dat must be absent although its own path is
  // free.
  put(QStringLiteral("o/blocked"), "a file where a folder should be");
  Archive r;
  r.setRestoreFullPath(true);
  EXPECT_FALSE(restore(r, put(QStringLiteral("c.zlk"), f.b), out));
  EXPECT_EQ(errors, QList<int>{1});
  EXPECT_FALSE(QFileInfo::exists(out + QStringLiteral("/b.dat")));
}

TEST_F(ArchiveTest, DamagedArchivesGiveErrorsNotCrashes) {
  // Its stream is short and well formed with a correct length. The one thing wrong with it is that
  // 20000 bytes come out where 16384 are allowed.
  QByteArray over(20000, 'x');  // inflates beyond one block
  struct Case {
    const char* what;
    QByteArray bytes;
    int error;
  };
  // The codes split by where the damage lies: 5 for lengths, markers and ends of the archive's own
  // layout, 6 for a block of sound length whose zlib stream is bad. The rows made with packedBlock
  // are of the second kind, whether they touch the header bytes or the trailing sum.
  const std::vector<Case> cases = {
      {"empty file", QByteArray(), 5},
      {"truncated header", Forge().i32(10).raw("abc").b, 5},
      {"huge title", Forge().i32(0x7FFFFFFF).b, 5},
      {"bad marker", Forge().header("", 0, 1).i32(5).raw("a.dat").i32(0).raw("EC3").i32(0).i32(0).b, 5},
      {"huge name length", Forge().header("", 0, 1).i32(0x7FFFFFF0).raw("a").b, 5},
      {"negative name length", Forge().header("", 0, 1).i32(-5).b, 5},
      {"name beyond file", Forge().header("", 0, 1).i32(100).raw("a.dat").b, 5},
      {"huge block", Forge().header("", 0, 1).entry("a.dat").i32(1 << 30).raw("zz").b, 5},
      {"huge raw block", Forge().header("", 0, 1).entry("a.dat").i32(INT32_MIN).b, 5},
      {"block beyond file", Forge().header("", 0, 1).entry("a.dat").i32(1000).raw("zz").b, 5},
      {"garbage zlib", Forge().header("", 0, 1).entry("a.dat").i32(8).raw("garbage!").end().end().b, 6},
      {"stream over 16384", Forge().header("", 0, 1).entry("a.dat").packed(over).end().end().b, 6},
      {"truncated stream",
       [] {
         Forge g;
         g.header("", 0, 1).entry("a.dat");
         Forge p;
         p.packed(textBytes(5000));
         // Skips the four length bytes and drops the last ten of the stream, its four checksum
         // bytes and six of deflate data. The new length is written to match, so the error is 6,
         // not 5.
         const QByteArray s = p.b.mid(4, p.b.size() - 14);
         return g.i32(int32_t(s.size())).raw(s).end().end().b;
       }(),
       6},
      {"no end", Forge().header("", 0, 1).entry("a.dat").stored("abc").end().b, 5},
      // The zlib wrapping of a block: its header and the sum of its data.
      {"wrong sum", packedBlock(textBytes(5000), [](QByteArray& z) { z[z.size() - 1] = char(z.back() ^ 1); }), 6},
      {"sum cut short", packedBlock(textBytes(5000), [](QByteArray& z) { z.chop(2); }), 6},
      {"preset dictionary", packedBlock(textBytes(500), [](QByteArray& z) { z[1] = char(z[1] ^ 0x20); }), 6},
      {"not deflate", packedBlock(textBytes(500), [](QByteArray& z) { z[0] = char((z[0] & 0xF0) | 7); }), 6},
      {"header check", packedBlock(textBytes(500), [](QByteArray& z) { z[1] = char(z[1] + 1); }), 6},
      {"window too large", packedBlock(textBytes(500), [](QByteArray& z) { z[0] = char(0x88); }), 6},
      {"header only", packedBlock(QByteArray(), [](QByteArray& z) { z.truncate(2); }), 6},
      {"one byte", packedBlock(QByteArray(), [](QByteArray& z) { z.truncate(1); }), 6},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    errors.clear();
    const QString arc = put(QStringLiteral("bad.zlk"), c.bytes);
    Archive r;
    EXPECT_FALSE(restore(r, arc, dir(QStringLiteral("bad"))));
    // One damaged archive reports one error; a second code from the same run would fail here.
    EXPECT_EQ(errors, QList<int>{c.error});
  }
}

// The archive is read in pieces of 256 KB: blocks that lie across the end
// of a piece restore as those within one, and a damaged one fails alike.
TEST_F(ArchiveTest, BlocksAcrossTheArchiveReadPiecesRestoreAndFailAlike) {
  QByteArray data;
  Forge f;
  // The declared total is 0 although far more follows, so this restore also shows that the total
  // does not bound what is read.
  f.header("", 0, 1).entry("a.dat");
  unsigned seed = 0;
  // Adds the same block to the expected content and to the archive. The seed moves on with each
  // call, so blocks differ and a swapped or repeated one would show in the comparison.
  auto add = [&](bool pack, int size) {
    const QByteArray block = pack ? textBytes(size, ++seed) : randomBytes(size, ++seed);
    data += block;
    if (pack) f.packed(block);
    else f.stored(block);
  };
  add(true, 16384);
  while (262144 - 72 - f.b.size() > 16384) add(false, 8000);
  // A stored block that puts the next packed one 64 bytes before the end of
  // the first piece.
  add(false, int(262144 - 64 - 4 - 4 - f.b.size()));
  // The first pass adds a packed block. Its length field sits 68 bytes before 262144 and its
  // stream starts at 262080, so it crosses the end of the first piece. The 26 raw blocks among the
  // 40 carry the archive beyond the second piece.
  for (int i = 0; i < 40; ++i) add(i % 3 == 0, 16384);
  const QByteArray good = f.end().end().b;
  ASSERT_GT(good.size(), 2 * 262144);
  Archive r;
  ASSERT_TRUE(restore(r, put(QStringLiteral("good.zlk"), good), dir(QStringLiteral("good"))));
  EXPECT_EQ(readAll(app.file(QStringLiteral("good/a.dat"))), data);
  EXPECT_TRUE(errors.isEmpty());

  // The packed blocks, with the offset of their stream in the archive.
  std::vector<std::pair<qsizetype, int32_t>> packed;
  // Start of the first block, 29 bytes in: title length, total and count take 12, then come the
  // name length with 4, "a.dat" with 5, the date-time with 4 and the marker with 4. From there the
  // walk goes from length to length up to the zero.
  for (qsizetype at = 4 + 4 + 4 + 4 + 5 + 4 + 4; at + 4 <= good.size();) {
    const auto* p = reinterpret_cast<const unsigned char*>(good.constData() + at);
    const int32_t n = int32_t(uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24);
    if (n == 0) break;
    if (n > 0) packed.emplace_back(at + 4, n);
    at += 4 + (n < 0 ? -qsizetype(n) : qsizetype(n));
  }
  ASSERT_GT(packed.size(), 2u);
  // Looks for a stream that starts before the end of the first piece and ends after it. If packing
  // ever changed the sizes so that none did, the assertion below would fail instead of the test
  // passing for nothing.
  const auto across = std::find_if(packed.begin(), packed.end(), [](const auto& b) {
    return b.first < 262144 && b.first + b.second > 262144;
  });
  ASSERT_NE(across, packed.end());
  // One block well inside the first piece and one across its end, to show that both give the same
  // error.
  for (const auto& [at, n] : {packed.front(), *across}) {
    SCOPED_TRACE(at);
    QByteArray bad = good;
    // A changed byte in the middle may still inflate, to different data. With the checksum changed
    // as well, both parts of the stream are damaged, and one error 6 is expected.
    bad[at + n / 2] = char(bad[at + n / 2] ^ 0x5A);
    bad[at + n - 2] = char(bad[at + n - 2] ^ 0x5A);  // the stream's check value
    errors.clear();
    Archive d;
    EXPECT_FALSE(restore(d, put(QStringLiteral("bad.zlk"), bad), dir(QStringLiteral("bad"))));
    EXPECT_EQ(errors, QList<int>{6});
  }
}

TEST_F(ArchiveTest, EveryTruncationOfARealArchiveFails) {
  const QString src1 = put(QStringLiteral("s/a.txt"), textBytes(20000));
  const QString src2 = put(QStringLiteral("s/b.bin"), randomBytes(3000));
  const QString arc = app.file(QStringLiteral("real.zlk"));
  Archive b;
  b.setSaveFileID(true);
  ASSERT_TRUE(backup(b, {src1, src2}, arc));
  const QByteArray whole = readAll(arc);
  // Steps of 97 bytes let the cuts fall at varied places in header, list, lengths and streams
  // without trying each size. The full length is left out, since that archive is good.
  for (qsizetype cut = 0; cut < whole.size(); cut += 97) {
    SCOPED_TRACE(cut);
    errors.clear();
    const QString t = put(QStringLiteral("cut.zlk"), whole.left(cut));
    Archive r;
    EXPECT_FALSE(restore(r, t, dir(QStringLiteral("cut"))));
    ASSERT_EQ(errors.size(), 1);
    // Which code comes depends on whether the cut is met as a missing piece of the layout or as a
    // bad stream.
    EXPECT_TRUE(errors[0] == 5 || errors[0] == 6);
    errors.clear();
    QStringList list;
    QString title;
    // The result is left unchecked, because a cut behind the list can still give valid
    // information. The handler that restore put on r is still there and collects the codes.
    r.ReadArchiveInfo(t, &list, title);
    EXPECT_LE(errors.size(), 1);
  }
}

TEST_F(ArchiveTest, ErrorsGoToTheMessageBoxWithoutHandler) {
  const QString arc = put(QStringLiteral("bad.zlk"), Forge().header("", 0, 1).entry("a").i32(7).b);
  Archive r;
  r.prompter = &prompter;
  // Calls unpack directly: the fixture's restore would install an error handler, and the message
  // would then not reach the dialogs.
  EXPECT_FALSE(r.unpack(arc, dir(QStringLiteral("o"))));
  EXPECT_EQ(r.ErrorCode(), 5);
  EXPECT_EQ(dialogs->messages(), QStringList{QStringLiteral("Invalid archive type")});
  // A missing archive gives false at once, without a message.
  dialogs->clear();
  EXPECT_FALSE(r.unpack(app.file(QStringLiteral("none.zlk")), dir(QStringLiteral("o"))));
  EXPECT_TRUE(dialogs->calls().empty());
}

TEST_F(ArchiveTest, ProgressReachesHundredAndCanCancel) {
  const QString src = put(QStringLiteral("s/p.txt"), textBytes(100000));
  const QString arc = app.file(QStringLiteral("p.zlk"));
  Archive b;
  QList<int> seen;
  b.OnProgress = [&](Archive&, const QString&, int percent, bool&) { seen << percent; };
  ASSERT_TRUE(backup(b, {src}, arc));
  ASSERT_GE(seen.size(), 3);
  // The reports start at 0, end at 100 and do not go back.
  EXPECT_EQ(seen.first(), 0);
  EXPECT_EQ(seen.last(), 100);
  EXPECT_TRUE(std::is_sorted(seen.begin(), seen.end()));

  seen.clear();
  Archive r;
  // The copied handler still writes to the same list, which is why it was cleared first.
  r.OnProgress = b.OnProgress;
  ASSERT_TRUE(restore(r, arc, dir(QStringLiteral("o"))));
  EXPECT_EQ(seen.last(), 100);
  EXPECT_EQ(seen[seen.size() - 2], 100);  // the last block

  // Cancelling after the first block: no end marker, false, no error.
  Archive c;
  int calls = 0;
  c.OnProgress = [&](Archive&, const QString& name, int, bool& goOn) {
    // Reports without a name are not counted, so the stop comes at the first one that belongs to a
    // file.
    if (!name.isEmpty() && ++calls == 1) goOn = false;
  };
  EXPECT_FALSE(backup(c, {src}, arc));
  EXPECT_FALSE(parse(readAll(arc)).ended);
  Archive rc;
  rc.OnProgress = c.OnProgress;
  // The copied handler shares this counter by reference. Without the reset it would not be 1 again
  // and the restore would not be cancelled.
  calls = 0;
  // The cancelled backup left arc incomplete, so it is packed again in full before a restore from
  // it is cancelled.
  ASSERT_TRUE(backup(b, {src}, arc));
  EXPECT_FALSE(restore(rc, arc, dir(QStringLiteral("o2"))));
  EXPECT_TRUE(errors.isEmpty());

  // An empty archive reports 100 %.
  seen.clear();
  Archive e;
  e.OnProgress = b.OnProgress;
  // Nothing matches, yet the backup succeeds and writes an archive without members.
  ASSERT_TRUE(backup(e, {app.file(QStringLiteral("nothing/*.*"))}, app.file(QStringLiteral("e.zlk"))));
  // Drops whatever packing reported, so that the list below holds the restore's reports alone.
  seen.clear();
  ASSERT_TRUE(restore(e, app.file(QStringLiteral("e.zlk")), dir(QStringLiteral("o3"))));
  EXPECT_EQ(seen, QList<int>{100});
}

TEST_F(ArchiveTest, VanishedMemberFailsTheBackupAndAtomicSaveKeepsTheOldArchive) {
  const QString a = put(QStringLiteral("s/a.txt"), textBytes(20000));
  const QString c = put(QStringLiteral("s/b.txt"), textBytes(100));
  const QString arc = put(QStringLiteral("keep.zlk"), "previous archive");
  for (bool atomic : {true, false}) {
    SCOPED_TRACE(atomic);
    errors.clear();
    // The pass before removed this file, so it is made again; otherwise it would be missing before
    // the list of files is made.
    put(QStringLiteral("s/b.txt"), textBytes(100));
    Archive b;
    b.setAtomicSave(atomic);
    // The second file is removed while the first is being packed, so it is already due to be
    // packed when it cannot be opened. The name is compared in lower case because that is the form
    // the handler gets.
    b.OnProgress = [&](Archive&, const QString& name, int, bool&) {
      if (name == a.toLower()) QFile::remove(c);
    };
    EXPECT_FALSE(backup(b, {a, c}, arc));
    EXPECT_EQ(errors, QList<int>{1});
    // With atomic save the old archive is still there after the failure; without it the file has
    // been overwritten by then.
    EXPECT_EQ(readAll(arc) == "previous archive", atomic);
  }
  put(QStringLiteral("s/b.txt"), textBytes(100));
  Archive b;
  b.setAtomicSave(true);
  ASSERT_TRUE(backup(b, {a, c}, arc));
  EXPECT_TRUE(parse(readAll(arc)).ended);
  // No temporary file with the archive's base name may stay behind after a successful atomic save.
  EXPECT_EQ(QDir(app.path()).entryList({QStringLiteral("keep.*")}, QDir::Files),
            QStringList{QStringLiteral("keep.zlk")});
}

TEST_F(ArchiveTest, SpecificationsMatchWildcardsAndRecurse) {
  put(QStringLiteral("d/Top.DAT"), "1");
  put(QStringLiteral("d/top.idx"), "2");
  put(QStringLiteral("d/.hidden.dat"), "3");
  put(QStringLiteral("d/Sub/deep.dat"), "4");
  put(QStringLiteral("d/Sub/deeper/x.dat"), "5");
  put(QStringLiteral("d/Sub/deep.txt"), "6");
  const QString base = app.file(QStringLiteral("d")).toLower();
  struct Case {
    QStringList specs;
    QStringList names;
  };
  // Names are matched without regard to case, and a file matched by two specifications is packed
  // once. With /s, in either case and after any of the spaces used here, the deepest folder comes
  // first and a folder's own files follow those of its subfolders.
  const std::vector<Case> cases = {
      {{app.file(QStringLiteral("d/*.dat"))}, {"/.hidden.dat", "/top.dat"}},
      {{app.file(QStringLiteral("d/*.*"))}, {"/.hidden.dat", "/top.dat", "/top.idx"}},
      {{app.file(QStringLiteral("d/*.dat")) + QStringLiteral("  /s")},
       {"/sub/deeper/x.dat", "/sub/deep.dat", "/.hidden.dat", "/top.dat"}},
      {{app.file(QStringLiteral("d/t?p.*")), app.file(QStringLiteral("D/TOP.dat"))},
       {"/top.dat", "/top.idx"}},
      {{app.file(QStringLiteral("d/*.*")) + QStringLiteral(" /S")},
       {"/sub/deeper/x.dat", "/sub/deep.dat", "/sub/deep.txt", "/.hidden.dat", "/top.dat",
        "/top.idx", "/a.zlk"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.specs.join(QLatin1Char(';')).toStdString());
    // The archive lies in the folder it packs, so "*.*" would match it too.
    const QString arc = app.file(QStringLiteral("d/a.zlk"));
    Archive b;
    ASSERT_TRUE(backup(b, c.specs, arc));
    const Parsed p = parse(readAll(arc));
    QStringList names;
    // Cuts off the base folder, leaving names such as /sub/deep.dat that do not depend on the
    // temporary path.
    for (const Entry& e : p.entries) names << QString::fromLatin1(e.name).mid(base.size());
    QStringList expected = c.names;
    expected.removeAll(QStringLiteral("/a.zlk"));  // never the archive itself
    EXPECT_EQ(names, expected);
  }
}

TEST_F(ArchiveTest, RestoreOverwritesATargetDifferingOnlyInCase) {
  const QString src = put(QStringLiteral("s/Zelk0_S.dat"), "new");
  const QString arc = app.file(QStringLiteral("c.zlk"));
  Archive b;
  ASSERT_TRUE(backup(b, {src}, arc));
  const QString out = dir(QStringLiteral("Working"));
  // The archive holds the name as zelk0_s.dat. Where file names are case-sensitive, a plain open
  // would create a second file beside this one; the existing file has to be found and keeps its
  // spelling.
  put(QStringLiteral("Working/Zelk0_s.dat"), "old");
  Archive r;
  ASSERT_TRUE(restore(r, arc, out));
  EXPECT_EQ(QDir(out).entryList(QDir::Files), QStringList{QStringLiteral("Zelk0_s.dat")});
  EXPECT_EQ(readAll(out + QStringLiteral("/Zelk0_s.dat")), QByteArray("new"));
}

TEST(ArchiveDosTime, RoundTripsAndClamps) {
  // An even second again, as an odd one could not survive the round trip.
  const QDateTime t(QDate(2023, 11, 30), QTime(23, 59, 58));
  EXPECT_EQ(Archive::fromDosDateTime(Archive::toDosDateTime(t)), t);
  // DOS years count from 1980, so an earlier time becomes the first day of that year: year 0,
  // month 1 and day 1 give 1 * 32 + 1 = 0x21 in the upper half, with time 0 below.
  EXPECT_EQ(Archive::toDosDateTime(QDateTime(QDate(1970, 1, 1), QTime(0, 0))), 0x00210000u);
  // Zero has month 0 and day 0, which is no date.
  EXPECT_FALSE(Archive::fromDosDateTime(0).isValid());
  // The last extension is replaced by the number in three digits, or added if there is none. The
  // dot in the folder name b.c must not be taken for one.
  EXPECT_EQ(Archive::volumeName(QStringLiteral("/a/b.c/day.zlk"), 2),
            QStringLiteral("/a/b.c/day.002"));
  EXPECT_EQ(Archive::volumeName(QStringLiteral("/a/b.c/day"), 12), QStringLiteral("/a/b.c/day.012"));
}

}  // namespace

namespace {

TEST_F(ArchiveTest, ReadLimitsStopARestoreBeforeTheExcessIsWritten) {
  const QByteArray zeros(16384, '\0');
  Forge f;
  // The header declares a total of 0, so the limits have to act on the bytes that really come out.
  f.header("", 0, 2).entry("c:\\d\\small.dat").packed("tiny").end().entry("c:\\d\\big.dat");
  for (int i = 0; i < 100; ++i) f.packed(zeros);  // 1.6 MB from a few kilobytes
  f.end().end();
  const QString arc = put(QStringLiteral("bomb.zlk"), f.b);

  struct Case {
    const char* what;
    Archive::Limits limits;
    // The most that big.dat may hold after the run. The total limit also counts the four bytes of
    // small.dat, which leaves 50000 - 4.
    qint64 bigAtMost;
  } cases[] = {
      {"member", {100000, -1, -1}, 100000},
      {"total", {-1, 50000, -1}, 50000 - 4},
      {"none", {}, 100 * 16384},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    errors.clear();
    const QString out = dir(QStringLiteral("out_") + QLatin1String(c.what));
    Archive r;
    r.setReadLimits(c.limits);
    // A negative limit means none. The default Limits are expected to be negative here as well.
    const bool unbounded = c.limits.memberBytes < 0 && c.limits.totalBytes < 0;
    EXPECT_EQ(restore(r, arc, out), unbounded);
    EXPECT_EQ(errors.size(), unbounded ? 0 : 1);
    if (!unbounded) {
      EXPECT_EQ(errors.value(0), 5);
    }
    // The member before the one that breaks the limit is complete, even though the run as a whole
    // fails.
    EXPECT_EQ(QFileInfo(QDir(out).filePath(QStringLiteral("small.dat"))).size(), 4);
    const qint64 big = QFileInfo(QDir(out).filePath(QStringLiteral("big.dat"))).size();
    // A part of big.dat may remain, so the size is checked as an upper bound; it is exact only in
    // the run without limits.
    EXPECT_LE(big, c.bigAtMost);
    if (unbounded) {
      EXPECT_EQ(big, c.bigAtMost);
    }
  }

  // The member list has a bound of its own.
  const QString listed = put(QStringLiteral("list.zlk"),
                             Forge().header("", 0, 0).entry("FILE:LIST").packed(QByteArray(5000, 'a')).end().end().b);
  Archive r;
  QStringList list;
  QString title;
  // The third limit is for the list: 4096 is below its 5000 bytes, while the other two stay off.
  r.setReadLimits({-1, -1, 4096});
  errors.clear();
  // ReadArchiveInfo is called here without the fixture's wrappers, so the handler has to be set by
  // hand.
  r.OnError = [this](Archive&, int code, const QString&) { errors << code; };
  EXPECT_FALSE(r.ReadArchiveInfo(listed, &list, title));
  EXPECT_TRUE(list.isEmpty());
  r.setReadLimits({});
  EXPECT_TRUE(r.ReadArchiveInfo(listed, &list, title));
  // 5000 letters without a line end make one line. The same object reads the list once the limit
  // is lifted, so the earlier failure leaves nothing behind.
  EXPECT_EQ(list.size(), 1);
}

TEST_F(ArchiveTest, AHandlerCanStopARestoreBeforeAMemberIsRead) {
  const QString arc = put(QStringLiteral("three.zlk"), Forge()
                                                           .header("", 0, 3)
                                                           .entry("c:\\a.txt").packed("a").end()
                                                           .entry("c:\\b.txt").packed("b").end()
                                                           .entry("c:\\c.txt").packed("c").end()
                                                           .end()
                                                           .b);
  const QString out = dir(QStringLiteral("stop"));
  Archive r;
  QStringList seen;
  r.OnRestoreFile = [&](Archive& a, QString& name, const QDateTime&, bool&) {
    seen << QFileInfo(name).fileName();
    // Stopping inside the handler takes effect before b.txt is created, and c.txt is not offered
    // to the handler at all.
    if (name.endsWith(QLatin1String("b.txt"))) a.Stop();
  };
  EXPECT_FALSE(restore(r, arc, out));
  EXPECT_EQ(seen, (QStringList{QStringLiteral("a.txt"), QStringLiteral("b.txt")}));
  EXPECT_EQ(QDir(out).entryList(QDir::Files), QStringList{QStringLiteral("a.txt")});
}

TEST_F(ArchiveTest, ManyMembersNamesDifferingInCaseGoToOneFile) {
  Forge f;
  f.header("", 0, 3001);
  for (int i = 0; i < 3000; ++i) f.entry("c:\\m\\member" + QByteArray::number(i) + ".dat").packed(QByteArray::number(i)).end();
  // Differs from member 7 only in case, so it overwrites that file: 3001 members are counted as
  // restored, but 3000 files exist and this later content remains.
  f.entry("c:\\m\\MEMBER7.DAT").packed("again").end().end();
  const QString out = dir(QStringLiteral("many"));
  // Present before the restore under another spelling. It must receive the content of member 9 and
  // keep its name, with no member9.dat beside it.
  app.write(QStringLiteral("many/Member9.Dat"), "old");
  Archive r;
  ASSERT_TRUE(restore(r, put(QStringLiteral("many.zlk"), f.b), out));
  EXPECT_EQ(r.FileCount(), 3001);
  const QStringList names = QDir(out).entryList(QDir::Files);
  EXPECT_EQ(names.size(), 3000);
  EXPECT_EQ(readAll(QDir(out).filePath(QStringLiteral("member7.dat"))), QByteArray("again"));
  EXPECT_EQ(readAll(QDir(out).filePath(QStringLiteral("Member9.Dat"))), QByteArray("9"));
  EXPECT_FALSE(names.contains(QStringLiteral("member9.dat")));
}

}  // namespace

// The block sum is zlib's for every length, start and content, the runs of
// sixteen and the reduction points included, and goes on from a sum given.
TEST(ArchiveBlockChecksum, IsZlibsAdler32) {
  QByteArray bytes = randomBytes(70000);
  // Bytes of 255 make the sums grow fastest, so a reduction that comes too late would overflow
  // here first.
  const QByteArray ones(70000, char(0xFF));
  for (const QByteArray& data : {bytes, ones, textBytes(70000)}) {
    const auto* p = reinterpret_cast<const unsigned char*>(data.constData());
    // The lengths sit just below, at and above multiples of 16 and around 5552, the longest run
    // zlib's Adler-32 adds up before it must reduce. A length of 0 has to return the starting sum.
    for (const size_t n : {0, 1, 15, 16, 17, 31, 32, 255, 5535, 5536, 5537, 5551, 5552, 5553, 11104,
                           16384, 16642, 65536, 69990}) {
      // Odd starts try unaligned data. The largest reach is 69990 + 7 = 69997, still inside the
      // 70000 bytes.
      for (const size_t at : {0, 1, 7}) {
        SCOPED_TRACE(testing::Message() << n << " at " << at);
        EXPECT_EQ(zelk::BlockChecksum(1, p + at, n), uint32_t(adler32(1, p + at, uInt(n))));
      }
    }
    // The sum of the first 3000 bytes is the start value for the next 9000, so data can be summed
    // in parts.
    const uint32_t head = uint32_t(adler32(1, p, 3000));
    EXPECT_EQ(zelk::BlockChecksum(head, p + 3000, 9000), uint32_t(adler32(head, p + 3000, 9000)));
  }
}
