/*
 * Drives an ini cache against real files in a temporary folder and compares the bytes on disk as
 * well as the values read back. Writes go through the cache to the file at once, and reads may
 * come from a parsed copy that has to follow each change to the file, whoever made it. The tests
 * fix the layout a write must preserve, the input it must refuse and the defaults a read falls
 * back to.
 */
#include "platform/ini/IniFile.h"

#include "platform/text/Gbk.h"
#include "tests/support/TempAppDir.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>
#include <sys/stat.h>

namespace {

}  // namespace

TEST(IniFile, WriteKeepsEveryUntouchedByte) {
  ini::IniCache cache;
  TempAppDir app;
  // Mixed on purpose: spaces around a key and its value, blank lines, comments, a section with
  // bare LF endings and a last line with no ending at all.
  const QByteArray original =
      "; settings of the test\r\n"
      "[Alpha]\r\n"
      "  Key1 = one  \r\n"
      "\r\n"
      "Key2=two\r\n"
      "; trailing comment\r\n"
      "\r\n"
      "[Beta]\n"
      "x=1\n"
      "[Gamma]\r\n"
      "z=9";
  ASSERT_TRUE(app.write(QStringLiteral("t.ini"), original));
  const QString p = app.file(QStringLiteral("t.ini"));

  // Section and key are found despite the different case, and only the value changes: the line
  // keeps its own spelling, Key2.
  EXPECT_TRUE(
      cache.writeString(p, QStringLiteral("alpha"), QStringLiteral("KEY2"), QStringLiteral("2")));
  // A new key goes right after the last key of its section, so Key3 lands before the trailing
  // comment and the blank line, not after them.
  EXPECT_TRUE(cache.writeString(p, QStringLiteral("ALPHA"), QStringLiteral("Key3"),
                                QStringLiteral("three")));
  // The added line ends in CR LF even though its neighbours in this section end in LF alone; those
  // are left as they are.
  EXPECT_TRUE(
      cache.writeString(p, QStringLiteral("Beta"), QStringLiteral("y"), QStringLiteral("2")));
  // The last line, z=9, has no ending, so it must be given one first; otherwise the new key would
  // run on as z=9w=8.
  EXPECT_TRUE(
      cache.writeString(p, QStringLiteral("Gamma"), QStringLiteral("w"), QStringLiteral("8")));
  // An unknown section is appended at the end of the file, its header written in GBK.
  EXPECT_TRUE(
      cache.writeString(p, QStringLiteral("就餐人数"), QStringLiteral("Int"), QStringLiteral("3")));

  const QByteArray expected =
      "; settings of the test\r\n"
      "[Alpha]\r\n"
      "  Key1 = one  \r\n"
      "\r\n"
      "Key2=2\r\n"
      "Key3=three\r\n"
      "; trailing comment\r\n"
      "\r\n"
      "[Beta]\n"
      "x=1\n"
      "y=2\r\n"
      "[Gamma]\r\n"
      "z=9\r\n"
      "w=8\r\n"
      "[\xBE\xCD\xB2\xCD\xC8\xCB\xCA\xFD]\r\n"
      "Int=3\r\n";
  EXPECT_EQ(readAll(p), expected);
  // Reading trims the spaces around key and value, while the line on disk keeps them.
  EXPECT_EQ(cache.readString(p, QStringLiteral("alpha"), QStringLiteral("key1")),
            QStringLiteral("one"));
  // Keys come in file order with the spelling of the file; comments and blank lines are no keys.
  EXPECT_EQ(cache.readSection(p, QStringLiteral("Alpha")),
            QStringList({QStringLiteral("Key1"), QStringLiteral("Key2"), QStringLiteral("Key3")}));
  // No temporary file is left beside the target.
  EXPECT_EQ(QDir(app.path()).entryList(QDir::Files), QStringList{QStringLiteral("t.ini")});
}

TEST(IniFile, NamesMatchRegardlessOfAsciiCaseOnly) {
  ini::IniCache cache;
  TempAppDir app;
  const QString p = app.file(QStringLiteral("c.ini"));
  ASSERT_TRUE(cache.writeString(p, QStringLiteral("ZElkOption"), QStringLiteral("SaveAlter0"),
                                QStringLiteral("1")));
  EXPECT_EQ(cache.readString(p, QStringLiteral("zelkoption"), QStringLiteral("SAVEALTER0")),
            QStringLiteral("1"));
  // The second spelling must update the existing line. A case-sensitive match would add a second
  // section or key, and the byte comparison below would show it.
  ASSERT_TRUE(cache.writeString(p, QStringLiteral("ZELKOPTION"), QStringLiteral("savealter0"),
                                QStringLiteral("0")));
  EXPECT_EQ(readAll(p), QByteArray("[ZElkOption]\r\nSaveAlter0=0\r\n"));
  // The file itself is found regardless of case as well.
  EXPECT_EQ(cache.readInt(app.file(QStringLiteral("C.INI")), QStringLiteral("ZElkOption"),
                          QStringLiteral("SaveAlter0"), 5),
            0);
  // Full-width letters are not folded.
  EXPECT_FALSE(cache.keyExists(p, QStringLiteral("ＺElkOption"), QStringLiteral("SaveAlter0")));
}

TEST(IniFile, RefusesValuesThatWouldCorruptTheFile) {
  ini::IniCache cache;
  TempAppDir app;
  const QString p = app.file(QStringLiteral("r.ini"));
  ASSERT_TRUE(cache.writeString(p, QStringLiteral("S"), QStringLiteral("k"), QStringLiteral("v")));
  const QByteArray before = readAll(p);
  // A line break would split the value over two lines, and the last two texts have no GBK form, so
  // storing them would lose characters.
  const QString refused[] = {QStringLiteral("a\r\nb"), QStringLiteral("a\nb"), QStringLiteral("a\rb"),
                             QString::fromUtf8("smile \xF0\x9F\x98\x80"), QString::fromUtf8("\xE0\xB8\x81")};
  for (const QString& v : refused) {
    EXPECT_FALSE(cache.writeString(p, QStringLiteral("S"), QStringLiteral("k"), v))
        << v.toStdString();
    // A refused value must not leave a new key behind either, so both the replacing and the adding
    // path are tried.
    EXPECT_FALSE(cache.writeString(p, QStringLiteral("S"), QStringLiteral("new"), v));
  }
  // An equals sign in a key would shift the split: the line a=b=v reads back as key a with value
  // b=v. A closing bracket in a section name would likewise end the header early.
  EXPECT_FALSE(
      cache.writeString(p, QStringLiteral("S"), QStringLiteral("a=b"), QStringLiteral("v")));
  EXPECT_FALSE(
      cache.writeString(p, QStringLiteral("S]"), QStringLiteral("k"), QStringLiteral("v")));
  // Refusing means the file is not touched at all, not merely that the old value survives.
  EXPECT_EQ(readAll(p), before);
}

TEST(IniFile, MissingFileAndFolder) {
  ini::IniCache cache;
  TempAppDir app;
  const QString p = app.file(QStringLiteral("none.ini"));
  // A file that does not exist reads like an empty one: the caller's default comes back and no
  // section is found.
  EXPECT_EQ(cache.readString(p, QStringLiteral("S"), QStringLiteral("k"), QStringLiteral("d")),
            QStringLiteral("d"));
  EXPECT_EQ(cache.readInt(p, QStringLiteral("S"), QStringLiteral("k"), 111), 111);
  EXPECT_FALSE(cache.sectionExists(p, QStringLiteral("S")));
  // Deleting what is not there counts as success, and it must not create the file as a side
  // effect.
  EXPECT_TRUE(cache.deleteKey(p, QStringLiteral("S"), QStringLiteral("k")));
  EXPECT_FALSE(QFile::exists(p));
  // The first write creates the file, but a folder is never created for it: the write below fails
  // and leaves no Working folder.
  EXPECT_TRUE(cache.writeInt(p, QStringLiteral("S"), QStringLiteral("k"), 4));
  EXPECT_EQ(readAll(p), QByteArray("[S]\r\nk=4\r\n"));

  const QString inMissingFolder = app.file(QStringLiteral("Working/Zelk0.ini"));
  EXPECT_FALSE(cache.writeString(inMissingFolder, QStringLiteral("S"), QStringLiteral("k"),
                                 QStringLiteral("v")));
  EXPECT_FALSE(QDir(app.file(QStringLiteral("Working"))).exists());
}

TEST(IniFile, NumbersAndFlags) {
  ini::IniCache cache;
  TempAppDir app;
  const QString p = app.file(QStringLiteral("n.ini"));
  // The whole value has to be an integer once its spaces are trimmed. So 7 between spaces, -3 and
  // +4 are read, while 12abc, an empty value and 1.5 give the default of 99, just as an absent key
  // does; no leading digits are salvaged.
  ASSERT_TRUE(app.write(QStringLiteral("n.ini"),
                        "[N]\r\na=12\r\nb=  7  \r\nc=-3\r\nd=12abc\r\ne=\r\nf=1.5\r\ng=+4\r\n"));
  const struct {
    const char* key;
    int expected;
  } cases[] = {{"a", 12}, {"b", 7}, {"c", -3}, {"d", 99}, {"e", 99}, {"f", 99}, {"g", 4}, {"missing", 99}};
  for (const auto& c : cases)
    EXPECT_EQ(cache.readInt(p, QStringLiteral("N"), QLatin1String(c.key), 99), c.expected) << c.key;
  // A key that is present but empty gives empty text. The text default is for absent keys only,
  // unlike the number default, which also covers the empty value.
  EXPECT_EQ(cache.readString(p, QStringLiteral("N"), QStringLiteral("e"), QStringLiteral("dflt")),
            QString());
  // Any non-zero number is true, here 12.
  EXPECT_TRUE(cache.readBool(p, QStringLiteral("N"), QStringLiteral("a"), false));
  // 12abc is no number, so the flag follows the default, whichever it is.
  EXPECT_TRUE(cache.readBool(p, QStringLiteral("N"), QStringLiteral("d"), true));
  EXPECT_FALSE(cache.readBool(p, QStringLiteral("N"), QStringLiteral("d"), false));
  // Flags are stored as 1 and 0, so false replaces the 12 with 0.
  ASSERT_TRUE(cache.writeBool(p, QStringLiteral("N"), QStringLiteral("a"), false));
  EXPECT_EQ(cache.readString(p, QStringLiteral("N"), QStringLiteral("a")), QStringLiteral("0"));
  EXPECT_FALSE(cache.readBool(p, QStringLiteral("N"), QStringLiteral("a"), true));
}

TEST(IniFile, DeletesKeysAndSections) {
  ini::IniCache cache;
  TempAppDir app;
  const QString p = app.file(QStringLiteral("d.ini"));
  ASSERT_TRUE(app.write(QStringLiteral("d.ini"), "[A]\r\nx=1\r\ny=2\r\n[B]\r\nz=3\r\n[C]\r\n"));
  // Deleting matches names regardless of case, as reading does. Erasing a section takes its header
  // along with its keys.
  EXPECT_TRUE(cache.deleteKey(p, QStringLiteral("a"), QStringLiteral("X")));
  EXPECT_TRUE(cache.eraseSection(p, QStringLiteral("b")));
  EXPECT_EQ(readAll(p), QByteArray("[A]\r\ny=2\r\n[C]\r\n"));
  // A header without keys still counts as a section.
  EXPECT_TRUE(cache.sectionExists(p, QStringLiteral("C")));
  EXPECT_EQ(cache.readSections(p), QStringList({QStringLiteral("A"), QStringLiteral("C")}));
  // A key written into an empty section goes right after its header.
  ASSERT_TRUE(cache.writeString(p, QStringLiteral("C"), QStringLiteral("k"), QStringLiteral("v")));
  EXPECT_EQ(readAll(p), QByteArray("[A]\r\ny=2\r\n[C]\r\nk=v\r\n"));
}

TEST(IniFile, ReadsGbkText) {
  ini::IniCache cache;
  TempAppDir app;
  const QString p = app.file(QStringLiteral("g.ini"));
  ASSERT_TRUE(
      cache.writeString(p, QStringLiteral("性别"), QStringLiteral("Name"), QStringLiteral("女")));
  // Header, key and value all go through the same encoding, so the file equals the GBK form of its
  // whole text.
  EXPECT_EQ(readAll(p), gbk::encode(QStringLiteral("[性别]\r\nName=女\r\n")));
  EXPECT_EQ(cache.readString(p, QStringLiteral("性别"), QStringLiteral("Name")),
            QStringLiteral("女"));
}

// A cache keeps each file parsed between calls; every write through it, by
// a document of its own or by anyone else on disk shows at the next read.
TEST(IniFile, ReadsSeeEveryWriteAndEveryChangeOnDisk) {
  ini::IniCache cache;
  TempAppDir app;
  const QString p = app.file(QStringLiteral("Options.ini"));
  // Every step below reads the same key through the same cache, so a stale parsed copy shows up as
  // the previous step's value. The text none stands for an absent key.
  const auto value = [&] {
    return cache.readString(p, QStringLiteral("S"), QStringLiteral("k"), QStringLiteral("none"));
  };
  ASSERT_TRUE(cache.writeString(p, QStringLiteral("S"), QStringLiteral("k"), QStringLiteral("1")));
  EXPECT_EQ(value(), QStringLiteral("1"));
  // Nothing changed in between, so this read may use the parsed copy.
  EXPECT_EQ(value(), QStringLiteral("1"));
  // In place, the same size, at once: within one tick of the time stamps.
  {
    // ReadWrite does not truncate: the same 10 bytes are overwritten in the same file, so neither
    // size nor inode gives the change away. The block closes the file, which flushes the bytes
    // before the next read.
    QFile f(p);
    ASSERT_TRUE(f.open(QIODevice::ReadWrite));
    ASSERT_TRUE(f.seek(0));
    f.write("[S]\r\nk=2\r\n");
  }
  EXPECT_EQ(value(), QStringLiteral("2"));
  ASSERT_TRUE(app.write(QStringLiteral("Options.ini"), "[S]\r\nk=333\r\n"));
  EXPECT_EQ(value(), QStringLiteral("333"));
  // A separate document saves to the same path without telling the cache.
  ini::IniDocument doc;
  ASSERT_TRUE(doc.load(p));
  ASSERT_TRUE(doc.setValue(QStringLiteral("S"), QStringLiteral("k"), QStringLiteral("4")));
  ASSERT_TRUE(doc.save(p));
  EXPECT_EQ(value(), QStringLiteral("4"));
  // The cache's own writes must update or drop its parsed copy too, or the deleted key would still
  // be found.
  ASSERT_TRUE(cache.deleteKey(p, QStringLiteral("S"), QStringLiteral("k")));
  EXPECT_EQ(value(), QStringLiteral("none"));
  EXPECT_FALSE(cache.keyExists(p, QStringLiteral("S"), QStringLiteral("k")));
  ASSERT_TRUE(cache.writeInt(p, QStringLiteral("S"), QStringLiteral("k"), 5));
  EXPECT_EQ(cache.readInt(p, QStringLiteral("S"), QStringLiteral("k"), 0), 5);
  // Once the file is gone its old content must not be served any longer.
  ASSERT_TRUE(QFile::remove(p));
  EXPECT_EQ(value(), QStringLiteral("none"));
  // A folder now sits at the file's path: reads fall back to the default and a write reports
  // failure.
  ASSERT_TRUE(QDir().mkpath(p));
  EXPECT_EQ(value(), QStringLiteral("none"));
  EXPECT_FALSE(cache.writeString(p, QStringLiteral("S"), QStringLiteral("k"), QStringLiteral("6")));
}

TEST(IniFile, SeveralKeysGoInOneWriteAndAnUnchangedValueWritesNothing) {
  ini::IniCache cache;
  TempAppDir app;
  const QString p = app.file(QStringLiteral("Options.ini"));
  // The pairs are written in the order given, under one header.
  ASSERT_TRUE(cache.writeStrings(p, QStringLiteral("ZElkOption"),
                                 {{QStringLiteral("SaveAlter0"), QStringLiteral("1")},
                                  {QStringLiteral("Dialog0"), QStringLiteral("1")}}));
  EXPECT_EQ(readAll(p), QByteArray("[ZElkOption]\r\nSaveAlter0=1\r\nDialog0=1\r\n"));

  // The same values again: the file is not replaced (a write puts a new
  // file in its place).
  const auto inode = [&p] {
    struct stat st {};
    return ::stat(QFile::encodeName(p).constData(), &st) == 0 ? st.st_ino : ino_t(0);
  };
  const ino_t before = inode();
  // Without this check two failed lookups would compare equal and the test below would prove
  // nothing.
  ASSERT_NE(before, ino_t(0));
  EXPECT_TRUE(cache.writeString(p, QStringLiteral("ZElkOption"), QStringLiteral("Dialog0"),
                                QStringLiteral("1")));
  EXPECT_TRUE(cache.writeStrings(p, QStringLiteral("ZElkOption"),
                                 {{QStringLiteral("SaveAlter0"), QStringLiteral("1")},
                                  {QStringLiteral("Dialog0"), QStringLiteral("1")}}));
  EXPECT_EQ(inode(), before);
  EXPECT_TRUE(cache.writeString(p, QStringLiteral("ZElkOption"), QStringLiteral("Dialog0"),
                                QStringLiteral("0")));
  // The counterpart: a real change does replace the file, so the equal inodes above mean that
  // nothing was written.
  EXPECT_NE(inode(), before);
  // Puts the value back to 1 so that the refused write below starts from a known state.
  ASSERT_TRUE(cache.writeString(p, QStringLiteral("ZElkOption"), QStringLiteral("Dialog0"),
                                QStringLiteral("1")));

  // One refused value: none of the keys is written.
  EXPECT_FALSE(cache.writeStrings(p, QStringLiteral("ZElkOption"),
                                  {{QStringLiteral("SaveAlter0"), QStringLiteral("0")},
                                   {QStringLiteral("Dialog0"), QStringLiteral("a\nb")}}));
  // The first pair is valid on its own, yet its 0 must show neither here, through the cache, nor
  // in the file: the write is all or nothing.
  EXPECT_EQ(cache.readString(p, QStringLiteral("ZElkOption"), QStringLiteral("SaveAlter0")),
            QStringLiteral("1"));
  EXPECT_EQ(readAll(p), QByteArray("[ZElkOption]\r\nSaveAlter0=1\r\nDialog0=1\r\n"));
}
