// The dish library's files: save into CYLib\ and a library file, open of a
// library file (checked, converted, copied), New, the save questions, the
// category file and its editor, the move of a dish.
#include "core/archive/Archive.h"
#include "core/dishes/CategoryFile.h"
#include "core/dishes/DishCategories.h"
#include "core/dishes/DishLibraryFiles.h"
#include "core/settings/Settings.h"
#include "platform/text/Gbk.h"
#include "tests/core/DataModuleFixture.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <sqlite3.h>
#include <zlib.h>

namespace {

using namespace dmtest;
using zelk::DishLibraryFiles;
using zelk::DishLibraryState;
using zelk::DishOpenMode;

const QString kName = QStringLiteral("Name");
const QString kCat = QStringLiteral("类别");

// ---- an independent reader of the archive layout ---------------------------------

struct Member {
  QByteArray name;
  QByteArray data;
};

// ok turns true only when the parse has ended exactly at the end of the file. After an early
// return the title and the members read so far are still filled in, so a test has to look at ok
// before it relies on them.
struct Listing {
  bool ok = false;
  QByteArray title;
  std::vector<Member> members;
};

// A cursor over the archive's bytes. Both reads check the bounds before they move pos, so a failed
// read leaves the position and the output as they were.
struct Reader {
  // A reference, not a copy: the byte array has to outlive the reader, as the local in list()
  // does.
  const QByteArray& b;
  qsizetype pos = 0;
  bool i32(int32_t& v) {
    if (pos + 4 > b.size()) return false;
    const auto* p = reinterpret_cast<const unsigned char*>(b.constData() + pos);
    // Little-endian. The bytes are widened to uint32_t before the shift, so a top byte of 0x80 or
    // more does not shift into the sign bit of an int. The bytes 00 60 6B 5A give 0x5A6B6000.
    v = int32_t(uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24);
    pos += 4;
    return true;
  }
  bool bytes(QByteArray& out, qsizetype n) {
    // A negative length is refused here because QByteArray::mid would take -1 as "up to the end"
    // and a damaged length would pass for a good read.
    if (n < 0 || pos + n > b.size()) return false;
    out = b.mid(pos, n);
    pos += n;
    return true;
  }
};

// Walks the layout from front to back: title length and title, two numbers, then members until a
// name length of 0. A member is its name, a number, a four-byte marker and chunks until a chunk
// length of 0. The two numbers after the title are read only to get past them; the count is not
// compared with the members found.
Listing list(const QString& path) {
  const QByteArray bytes = readAll(path);
  Listing l;
  Reader r{bytes};
  int32_t len, total, count;
  if (!r.i32(len) || !r.bytes(l.title, len) || !r.i32(total) || !r.i32(count)) return l;
  for (;;) {
    if (!r.i32(len)) return l;
    if (len == 0) break;
    Member m;
    int32_t dos;
    QByteArray marker;
    if (!r.bytes(m.name, len) || !r.i32(dos) || !r.bytes(marker, 4)) return l;
    for (;;) {
      int32_t n;
      if (!r.i32(n)) return l;
      if (n == 0) break;
      QByteArray chunk;
      // The sign of the length tells how the chunk is kept: -5 is followed by five plain bytes, 5
      // by five bytes of zlib data. The length is widened before it is negated, as the lowest
      // int32_t has no positive counterpart of its own width.
      if (!r.bytes(chunk, n < 0 ? -qsizetype(n) : n)) return l;
      if (n < 0) {
        m.data += chunk;
        continue;
      }
      // One packed chunk may unfold to at most 16384 bytes. For a larger one uncompress reports an
      // error, and the listing comes back with ok still false.
      QByteArray out(16384, '\0');
      uLongf outLen = 16384;
      if (uncompress(reinterpret_cast<Bytef*>(out.data()), &outLen,
                     reinterpret_cast<const Bytef*>(chunk.constData()),
                     uLong(chunk.size())) != Z_OK)
        return l;
      // uncompress has set outLen to the size really produced; without the cut a short last chunk
      // would carry the zero bytes of the buffer into the data.
      m.data += out.left(qsizetype(outLen));
    }
    l.members.push_back(m);
  }
  // Bytes left over after the closing zero make the listing fail too.
  l.ok = r.pos == bytes.size();
  return l;
}

// Writes an archive by hand: header, member list and members, all stored.
QByteArray forge(const std::vector<std::pair<QByteArray, QByteArray>>& members) {
  QByteArray b;
  // The counterpart of Reader::i32: lowest byte first, whatever the byte order of the machine.
  auto i32 = [&](int32_t v) {
    const char x[4] = {char(v), char(v >> 8), char(v >> 16), char(v >> 24)};
    b.append(x, 4);
  };
  auto entry = [&](const QByteArray& name, const QByteArray& data) {
    i32(int32_t(name.size()));
    b += name;
    i32(0x5A6B6000);
    // The length is given because the marker ends in a zero byte. Built from the literal alone it
    // would be three bytes long, and what follows would be read one byte off.
    b += QByteArray("EC2\0", 4);
    // Empty data gets no chunk. A chunk length of 0 is the end mark, so writing one here and
    // another below would leave a stray zero that ends the whole archive early.
    if (!data.isEmpty()) {
      // The negative length marks the bytes as stored, so a forged archive needs no compression
      // and its data can be anything the test likes.
      i32(-int32_t(data.size()));
      b += data;
    }
    i32(0);
  };
  QByteArray listText;
  // One line for each member: name, tab, time, size. 1516986368 is the decimal form of the
  // 0x5A6B6000 that entry() writes, so the list agrees with the member headers.
  for (const auto& [name, data] : members)
    listText += name + "\t1516986368=" + QByteArray::number(data.size()) + "\r\n";
  const QByteArray title = gbk::encode(QStringLiteral("Zelkor 菜肴库文件"));
  i32(int32_t(title.size()));
  b += title;
  i32(0);
  // The count leaves out the FILE:LIST entry, which is written before the members given.
  i32(int32_t(members.size()));
  entry("FILE:LIST", listText);
  for (const auto& [name, data] : members) entry(name, data);
  i32(0);
  return b;
}

// The data of the member with that lower-case base name.
QByteArray memberData(const Listing& l, const char* base) {
  // The folder part of a name is dropped and the case ignored, so the base has to be given in
  // lower case. A name that is not found gives an empty array, the same as a member without data.
  for (const Member& mem : l.members)
    if (QFileInfo(QString::fromLatin1(mem.name)).fileName().toLower() == QLatin1String(base))
      return mem.data;
  return QByteArray();
}

// ---- the rig -----------------------------------------------------------------------

std::map<QString, QVariant> master(const QString& name, int cat, double total,
                                   std::map<int, double> v = {}, const QString& price = QString()) {
  // The link is the category number put before the name, for example 3番茄炒蛋. Ingredient and text
  // rows carry the same string, and it is what joins them to the dish.
  std::map<QString, QVariant> r{{kName, name},
                                {kCat, QString::number(cat)},
                                {kLink, QString::number(cat) + name},
                                {QStringLiteral("总量"), total},
                                {QStringLiteral("毛利率"), 40},
                                {QStringLiteral("PrintBJ"), QStringLiteral("1")}};
  // Without a price the field is not set at all, so the row holds no value there rather than an
  // empty text.
  if (!price.isEmpty()) r[QStringLiteral("售价")] = price;
  for (const auto& [k, x] : v) r[Y(k)] = x;
  return r;
}

// The category is taken from the first character of the link, so this helper fits categories 0 to
// 9; a link that starts with 12 would give category 1.
std::map<QString, QVariant> ingredient(const QString& link, const QString& name, double amount,
                                       std::map<int, double> v = {}) {
  std::map<QString, QVariant> r{{QStringLiteral("BH"), QStringLiteral("04001")},
                                {QStringLiteral("原料名称"), name},
                                {kAmount, amount},
                                {QStringLiteral("单价"), 6.5},
                                {kLink, link},
                                {QStringLiteral("类别3"), QStringLiteral("蔬菜类")},
                                {kCat, link.left(1)}};
  for (const auto& [k, x] : v) r[Y(k)] = x;
  return r;
}

// Every field of every row, as text, read through a table of its own.
QStringList dump(const QString& folder, const QString& file, const QStringList& skip = {}) {
  // A separate table object reads the file, so the filter and the current row of the data module's
  // tables neither limit the result nor are moved by it.
  db::Table t;
  t.bind(inApp(folder), file);
  t.open();
  QStringList out;
  for (t.first(); !t.eof(); t.next()) {
    QStringList row;
    // The field name goes into the text along with the value, so a field that is lost, added or
    // moved shows up as a difference too. The order of fields matters to tests that look at the
    // start or the end of a row.
    for (int i = 0; i < t.fieldCount(); ++i)
      if (!skip.contains(t.field(i).name()))
        row << t.field(i).name() + QLatin1Char('=') + t.field(i).asString();
    out << row.join(QLatin1Char('|'));
  }
  return out;
}

// Every row of a table file by its rowid, each value by its storage class
// and SQL text, read past the engine.
QStringList storedValues(const QString& path) {
  sqlite3* d = nullptr;
  EXPECT_EQ(sqlite3_open_v2(path.toUtf8().constData(), &d, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
  QStringList columns;
  sqlite3_stmt* st = nullptr;
  sqlite3_prepare_v2(d, "SELECT name FROM pragma_table_info('zelk_data')", -1, &st, nullptr);
  // Builds one SQL expression for each column, giving for example text:'3' or null:NULL. typeof
  // tells an integer 1 from a real 1.0, which dump() may show alike. quote turns NULL into a word;
  // a bare NULL would make the whole joined row NULL.
  while (sqlite3_step(st) == SQLITE_ROW)
    columns << QStringLiteral("typeof(\"%1\") || ':' || quote(\"%1\")")
                   .arg(QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 0))));
  sqlite3_finalize(st);
  // The rowid leads the line, so tables with the same values under other row numbers do not
  // compare equal.
  const QByteArray sql =
      (QStringLiteral("SELECT rowid || '|' || ") + columns.join(QStringLiteral(" || '|' || ")) +
       QStringLiteral(" FROM zelk_data ORDER BY rowid"))
          .toUtf8();
  QStringList out;
  EXPECT_EQ(sqlite3_prepare_v2(d, sql.constData(), -1, &st, nullptr), SQLITE_OK);
  while (sqlite3_step(st) == SQLITE_ROW)
    out << QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)));
  // The statement has to be finalized before the close: sqlite3_close refuses to close a
  // connection that still has one and would leave the file open.
  sqlite3_finalize(st);
  sqlite3_close(d);
  return out;
}

class DishLibraryFilesTest : public ::testing::Test {
 protected:
  TempAppDir app;
  ui::ScriptedDialogsScope dialogs;
  // Built from app.path(), so app has to be declared above it.
  zelk::AppContext ctx{app.path()};
  std::unique_ptr<DataModule> dm;
  std::unique_ptr<DishLibraryFiles> files;

  void SetUp() override {
    for (const char* d : {"Working", "Temp_", "SdbFile", "CYLib", "UserFile"})
      app.mkdir(QString::fromUtf8(d));
    // The figures agree with the ingredient rows below. For 番茄炒蛋 the amounts 250 + 150 make the
    // total of 400, and value 1 is 50 + 250 = 300. The three dishes lie in categories 3, 2 and 1,
    // and their order in the file is the order the tests expect.
    createWith(layouts::Layout::DishMaster, QStringLiteral("CYLib"), QStringLiteral("CYBaseM.dat"),
               {master(QStringLiteral("番茄炒蛋"), 3, 400, {{1, 300}, {11, 0.13}, {37, 2.5}},
                       QStringLiteral("18")),
                master(QStringLiteral("清炒白菜"), 2, 200, {{1, 36}}),
                master(QStringLiteral("红烧肉"), 1, 500, {{1, 1500}, {6, 300}})});
    createWith(layouts::Layout::InstalledDishIngredient, QStringLiteral("CYLib"),
               QStringLiteral("CYBaseS.dat"),
               {ingredient(QStringLiteral("3番茄炒蛋"), QStringLiteral("番茄"), 250, {{1, 50}}),
                ingredient(QStringLiteral("3番茄炒蛋"), QStringLiteral("鸡蛋"), 150,
                           {{1, 250}, {11, 0.13}}),
                ingredient(QStringLiteral("2清炒白菜"), QStringLiteral("白菜"), 200, {{1, 36}}),
                ingredient(QStringLiteral("1红烧肉"), QStringLiteral("猪肉"), 500, {{1, 1500}})});
    // A single text row, for 番茄炒蛋. That the other two dishes have none is used by the test of what
    // the working copy shows.
    createWith(layouts::Layout::DishText, QStringLiteral("CYLib"), QStringLiteral("CYBaseT.dat"),
               {{{kLink, QStringLiteral("3番茄炒蛋")},
                 {QStringLiteral("口味"), QStringLiteral("咸鲜")},
                 {QStringLiteral("做法"), QStringLiteral("先炒蛋，再下番茄。")}}});
    createWith(layouts::Layout::InstalledUserDishName, QStringLiteral("SdbFile"),
               QStringLiteral("UserCYName.dat"), {});
    ASSERT_TRUE(zelk::WriteDefaultCategoryFile(ctx.appFolder(), QStringLiteral("CYLib\\")));
    dm = makeDataModule(ctx, *dialogs);
    dm->flags.dishRewrite = 0;
    files = std::make_unique<DishLibraryFiles>(ctx, *dm);
    ASSERT_TRUE(dm->prompter().show(files->start()));
  }

  void TearDown() override {
    // files was built on *dm and goes first, so it does not outlive the data module it refers to.
    files.reset();
    dm.reset();
  }

  // A row written as a load writes it, without the data module's naming.
  void put(db::Table& t, const std::map<QString, QVariant>& row) {
    zelk::FlagGuard loading(dm->flags.libraryLoading);
    addRow(t, row);
  }

  QString userFile(const QString& name) { return app.file(QStringLiteral("UserFile/") + name); }

  // The working copy, every file's bytes.
  std::map<QString, QByteArray> workingBytes() {
    // The tables are closed before their files are read, so the bytes compared are those on disk
    // and not a state still held by an open table. They stay closed: a test that goes on to use
    // them calls OpenWorkingDishLibrary first.
    dm->dishLibrary.dishes.close();
    dm->dishLibrary.ingredients.close();
    dm->dishLibrary.texts.close();
    std::map<QString, QByteArray> out;
    for (const QFileInfo& f : QDir(app.file(QStringLiteral("Working"))).entryInfoList(QDir::Files))
      out[f.fileName()] = readAll(f.filePath());
    return out;
  }

  // A member table with one change made by SQL.
  QByteArray changed(const QByteArray& table, const char* sql) {
    const QString path = app.file(QStringLiteral("Temp_/changed.dat"));
    // The same path serves every call, so the file of an earlier call is removed before the new
    // bytes are written.
    QFile::remove(path);
    EXPECT_TRUE(app.write(QStringLiteral("Temp_/changed.dat"), table));
    sqlite3* d = nullptr;
    EXPECT_EQ(sqlite3_open(path.toUtf8().constData(), &d), SQLITE_OK);
    EXPECT_EQ(sqlite3_exec(d, sql, nullptr, nullptr, nullptr), SQLITE_OK) << sql;
    // Closed before the file is read back, so the change is complete in the bytes returned.
    sqlite3_close(d);
    return readAll(path);
  }

  QString saved() {
    const QString path = userFile(QStringLiteral("lib.Cys"));
    EXPECT_TRUE(files->SaveDishLibrary(path).ok());
    return path;
  }
};

// ---- saving ----------------------------------------------------------------------------

TEST_F(DishLibraryFilesTest, SaveRebuildsStoredLibraryWithoutNamelessRowsAndPacksTheWorkingCopy) {
  db::Table& m = dm->dishLibrary.dishes;
  files->FilterDishCategory(16);
  put(m, {{kCat, QStringLiteral("3")}, {QStringLiteral("总量"), 5.0}});  // no name
  put(m, master(QStringLiteral("凉拌黄瓜"), 4, 300, {{1, 45}}));
  const QString path = userFile(QStringLiteral("存.Cys"));
  ASSERT_TRUE(files->SaveDishLibrary(path).ok());

  const QStringList stored = dump(QStringLiteral("CYLib"), QStringLiteral("CYBaseM.dat"));
  // Three dishes from SetUp and 凉拌黄瓜. The row without a name is the fifth, found in the working
  // table but not here.
  ASSERT_EQ(stored.size(), 4);
  // Name is the first field of the layout, so a row that starts with "Name=|" is one with an empty
  // name.
  for (const QString& row : stored) EXPECT_FALSE(row.startsWith(QStringLiteral("Name=|")));
  EXPECT_EQ(allRows(m, kName).size(), 5);  // the working table is kept whole
  // SetUp created this name table empty, so the four names below can only have come from the save.
  db::Table index;
  index.bind(inApp(QStringLiteral("SdbFile")), QStringLiteral("UserCYName.dat"));
  index.open();
  EXPECT_EQ(column(index, kName),
            (QStringList{QStringLiteral("番茄炒蛋"), QStringLiteral("清炒白菜"),
                         QStringLiteral("红烧肉"), QStringLiteral("凉拌黄瓜")}));
  EXPECT_EQ(column(index, kCat).last(), QStringLiteral("4"));
  EXPECT_EQ(column(index, QStringLiteral("总量")).last(), QStringLiteral("300"));
  EXPECT_EQ(index.field(kCat).size(), 20);  // the installed layout stays
  EXPECT_EQ(zelk::ReadOptionString(ctx, QStringLiteral("CYBase"), QStringLiteral("CyDBName")),
            path);

  // The archive carries the working dish table unchanged, nameless row too.
  const Listing l = list(path);
  ASSERT_TRUE(l.ok);
  EXPECT_EQ(l.title, gbk::encode(QStringLiteral("Zelkor 菜肴库文件")));
  QStringList names;
  for (const Member& mem : l.members)
    names << QFileInfo(gbk::decode(mem.name)).fileName().toLower();
  // The order is part of what is checked: the file list first, then dishes, ingredients and texts,
  // then the category file.
  EXPECT_EQ(names, (QStringList{"file:list", "cybasem.dat", "cybases.dat", "cybaset.dat",
                                "cybutton.lbs"}));
  EXPECT_EQ(l.members[4].data, readAll(app.file(QStringLiteral("Working/CyButton.lbs"))));
  EXPECT_TRUE(l.members[0].data.contains("cybasem.dat\t"));
}

TEST_F(DishLibraryFilesTest, FailedArchiveKeepsTheLibraryChangedAndSaysSo) {
  // blocker is a plain file, so no folder of that name can be made and the archive path beneath it
  // cannot be written.
  ASSERT_TRUE(app.write(QStringLiteral("UserFile/blocker"), "x"));
  files->libraryFile = app.file(QStringLiteral("UserFile/blocker/lib.Cys"));
  files->state = DishLibraryState::Changed;
  const zelk::Outcome out = files->saveCommand();
  ASSERT_FALSE(out.ok());
  EXPECT_EQ(out.failure().text, QStringLiteral("保存失败 Erroe: 1013"));
  EXPECT_EQ(files->state, DishLibraryState::Changed);
  // CYLib\ is written all the same, and the working copy is open again.
  EXPECT_EQ(dump(QStringLiteral("CYLib"), QStringLiteral("CYBaseM.dat")).size(), 3);
  EXPECT_TRUE(dm->dishLibrary.dishes.isOpen());
}

TEST_F(DishLibraryFilesTest, SaveAfterNewAsksForANameAndCancellingChangesNothing) {
  // The answer to the question whether the library may be cleared. New then empties the working
  // copy and sets saveAsPending, which makes the next save ask for a file name instead of writing
  // to the proposed one.
  dialogs->answer(ui::MsgResult::Yes);
  ASSERT_TRUE(files->newCommand().ok());
  EXPECT_TRUE(files->saveAsPending);
  EXPECT_EQ(QFileInfo(files->libraryFile).fileName(), QStringLiteral("新建菜肴库.Cys"));
  EXPECT_TRUE(dm->dishLibrary.dishes.isEmpty());

  dialogs->answer(QString());  // the file dialog cancelled
  EXPECT_FALSE(files->saveCommand().ok());
  EXPECT_TRUE(files->saveAsPending);
  EXPECT_EQ(files->state, DishLibraryState::Changed);
  EXPECT_EQ(dump(QStringLiteral("CYLib"), QStringLiteral("CYBaseM.dat")).size(), 3);

  // The name is given without a suffix; the file checked for below shows that .Cys is added.
  dialogs->answer(userFile(QStringLiteral("新的")));
  ASSERT_TRUE(files->saveCommand().ok());
  EXPECT_FALSE(files->saveAsPending);
  EXPECT_EQ(files->state, DishLibraryState::Clean);
  EXPECT_TRUE(QFileInfo(userFile(QStringLiteral("新的.Cys"))).isFile());
  // This save went through, so the empty working copy has now replaced the stored dishes as well.
  EXPECT_TRUE(dump(QStringLiteral("CYLib"), QStringLiteral("CYBaseM.dat")).isEmpty());
}

TEST_F(DishLibraryFilesTest, OpenAndNewAskAboutUnsavedChangesFirst) {
  files->state = DishLibraryState::Changed;
  dialogs->answer(2);  // 取消
  EXPECT_FALSE(files->openCommand(DishOpenMode::Open).ok());
  dialogs->answer(2);
  EXPECT_FALSE(files->newCommand().ok());
  // One question for each command. A third call would mean that a command had gone on after 取消, to
  // the file dialog or to the question about clearing.
  ASSERT_EQ(dialogs->calls().size(), 2u);  // no file dialog, no clearing question
  EXPECT_EQ(allRows(dm->dishLibrary.dishes, kName).size(), 3);
}

TEST_F(DishLibraryFilesTest, CloseAsksByTheState) {
  // One way of closing. For Changed the answers are 0 to save and close, 1 to close without saving
  // and 2 to stay open. NameAccepted saves without a question.
  struct Case {
    DishLibraryState state;
    int answer;  // -1: no question
    bool closes;
    bool saves;
  };
  const Case cases[] = {{DishLibraryState::Clean, -1, true, false},
                        {DishLibraryState::NameAccepted, -1, true, true},
                        {DishLibraryState::Changed, 0, true, true},
                        {DishLibraryState::Changed, 1, true, false},
                        {DishLibraryState::Changed, 2, false, false}};
  for (const Case& c : cases) {
    files->libraryFile = userFile(QStringLiteral("close.Cys"));
    // The file of an earlier case is removed, so that its presence afterwards shows that this case
    // saved.
    QFile::remove(files->libraryFile);
    // Drops the calls recorded for the earlier case; the count at the end of the loop is for one
    // close.
    dialogs->clear();
    if (c.answer >= 0) dialogs->answer(c.answer);
    files->state = c.state;
    EXPECT_EQ(files->closeCommand().ok(), c.closes) << int(c.state) << c.answer;
    EXPECT_EQ(QFileInfo(files->libraryFile).isFile(), c.saves) << int(c.state) << c.answer;
    EXPECT_EQ(dialogs->calls().size(), c.answer >= 0 ? 1u : 0u);
  }
}

// ---- opening ---------------------------------------------------------------------------

TEST_F(DishLibraryFilesTest, SavedLibraryOpensWithEveryFieldOfEveryRow) {
  // Without the filter first() lands on the first dish of the file rather than on the first one of
  // the category shown.
  dm->dishLibrary.dishes.setFiltered(false);
  dm->dishLibrary.dishes.first();
  dm->dishLibrary.dishes.edit();
  // Sets a mark that opening a library is expected to clear. That is why the comparison of the
  // dish rows leaves CxBJ out and the field is checked by itself further down.
  dm->dishLibrary.dishes.setValue(QStringLiteral("CxBJ"), QStringLiteral("*"));
  dm->dishLibrary.dishes.post();
  const QStringList masters =
      dump(QStringLiteral("Working"), QStringLiteral("CYBaseM.dat"), {"CxBJ"});
  const QStringList parts = dump(QStringLiteral("Working"), QStringLiteral("CYBaseS.dat"));
  const QStringList texts = dump(QStringLiteral("Working"), QStringLiteral("CYBaseT.dat"));
  const QString path = saved();

  dialogs->answer(ui::MsgResult::Yes);
  // New empties the working tables before the file is opened, so the rows compared afterwards must
  // come from the archive and cannot be left over.
  ASSERT_TRUE(files->newCommand().ok());
  ASSERT_TRUE(files->OpenDishLibraryFile(path, DishOpenMode::Open).ok());
  EXPECT_EQ(dump(QStringLiteral("Working"), QStringLiteral("CYBaseM.dat"), {"CxBJ"}), masters);
  EXPECT_EQ(dump(QStringLiteral("Working"), QStringLiteral("CYBaseT.dat")), texts);
  // The ingredient rows keep every value; the category width is the
  // program's own.
  EXPECT_EQ(dump(QStringLiteral("Working"), QStringLiteral("CYBaseS.dat")), parts);
  // Relies on CxBJ being the last field of the dish layout: a row that ends in "CxBJ=" has the
  // mark cleared.
  EXPECT_TRUE(dump(QStringLiteral("Working"), QStringLiteral("CYBaseM.dat"))
                  .first()
                  .endsWith(QStringLiteral("CxBJ=")));
  // An opened library counts as changed, so closing after it asks about saving.
  EXPECT_EQ(files->state, DishLibraryState::Changed);
  EXPECT_EQ(files->libraryFile, path);
  EXPECT_FALSE(files->saveAsPending);
  EXPECT_EQ(readAll(app.file(QStringLiteral("Working/CyButton.lbs"))),
            readAll(app.file(QStringLiteral("CYLib/CyButton.lbs"))));
  // The window shows category 0 with its ingredient rows.
  EXPECT_EQ(files->dishCategory, 0);
  // None of the three dishes is in category 0, so the filtered table is empty although the file
  // holds three rows.
  EXPECT_TRUE(dm->dishLibrary.dishes.isEmpty());
  // The files are unpacked into a staging folder first, and that folder is gone once the open has
  // succeeded.
  EXPECT_FALSE(QDir(files->lastStagingFolder()).exists());
}

// The working copy opens on the category shown and the rows of its first
// dish, whatever the tables showed before; a category without dishes shows
// no rows at all.
TEST_F(DishLibraryFilesTest, WorkingCopyOpensOnTheCategoryAndTheRowsOfItsFirstDish) {
  // The rows expected in the three tables for one category. Category 16 shows every dish, with the
  // ingredients and the text of the first, 番茄炒蛋; category 1 has a dish with an ingredient but no
  // text.
  struct Case {
    int category;
    QStringList dishes, ingredients, texts;
  };
  const QString egg = QStringLiteral("3番茄炒蛋");
  const Case cases[] = {
      {3, {QStringLiteral("番茄炒蛋")}, {QStringLiteral("番茄"), QStringLiteral("鸡蛋")}, {egg}},
      {1, {QStringLiteral("红烧肉")}, {QStringLiteral("猪肉")}, {}},
      {16,
       {QStringLiteral("番茄炒蛋"), QStringLiteral("清炒白菜"), QStringLiteral("红烧肉")},
       {QStringLiteral("番茄"), QStringLiteral("鸡蛋")},
       {egg}},
      {5, {}, {}, {}},
  };
  // What the tables showed before: another dish's rows, every dish.
  dm->dishLibrary.dishes.setFiltered(false);
  // The wrong rows are shown on purpose. If opening kept an old filter, 白菜 would still be there in
  // the first case.
  dm->dishLibrary.ingredients.applyFilter(db::Filter::equals(kLink, QStringLiteral("2清炒白菜")));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.category);
    files->dishCategory = c.category;
    ASSERT_TRUE(files->OpenWorkingDishLibrary().ok());
    EXPECT_EQ(column(dm->dishLibrary.dishes, kName), c.dishes);
    EXPECT_EQ(column(dm->dishLibrary.ingredients, QStringLiteral("原料名称")), c.ingredients);
    EXPECT_EQ(column(dm->dishLibrary.texts, kLink), c.texts);
  }
}

TEST_F(DishLibraryFilesTest, OpenedTablesHoldTheRowsOfTheFileWhicheverWayTheyGoOver) {
  // The library's own tables, changed by SQL: rows deleted in the middle, a
  // dish without a name (left out), a blob in a text field (copied row by
  // row), text in a number field and a damaged page (refused). Each opened
  // table holds the rows of its member as an independent reader reads
  // them, in order.
  const Listing l = list(saved());
  const QByteArray m = memberData(l, "cybasem.dat");
  const QByteArray s = memberData(l, "cybases.dat");
  const QByteArray t = memberData(l, "cybaset.dat");
  auto rowsOf = [&](const QByteArray& table, const QStringList& skip = {}) {
    EXPECT_TRUE(app.write(QStringLiteral("Temp_/rows.dat"), table));
    return dump(QStringLiteral("Temp_"), QStringLiteral("rows.dat"), skip);
  };
  // Two of the four ingredient rows go, which leaves a gap in the rowids between the two that
  // remain.
  const QByteArray gaps = changed(s, "DELETE FROM zelk_data WHERE rowid IN (2, 3)");
  // The added row has no name and carries 1e300 in Y02. The row is left out as a whole, so its
  // value does not get the file refused. The mark set on the first dish has to be cleared on the
  // way.
  const QByteArray nameless =
      changed(m, "INSERT INTO zelk_data(\"类别\", \"Y02\") VALUES('4', 1e300); "
                 "UPDATE zelk_data SET \"CxBJ\" = '*' WHERE rowid = 1");
  // The blob is two bytes, the digits 0 and 1. It changes the kind of value and not the layout, so
  // the file is still accepted.
  const QByteArray blob = changed(s, "UPDATE zelk_data SET \"BH\" = x'3031' WHERE rowid = 1");
  // The same tables with the page count of their headers out of date (SQLite
  // then counts the pages of the file), which the read of the pages leaves
  // to the checks in SQL: both ways give the same stored values.
  auto stale = [](QByteArray table) {
    // Byte 95 is the last byte of the number in the SQLite header that must equal the change
    // counter for the page count to be believed. One more than before and the two differ, while
    // the pages themselves stay as they were.
    table[95] = char(table[95] + 1);
    return table;
  };
  struct Case {
    const char* what;
    QByteArray m, s, t;
  };
  const Case cases[] = {{"as saved", m, s, t},
                        {"rows deleted", m, gaps, t},
                        {"a dish without a name", nameless, s, t},
                        {"a blob in a text field", m, blob, t},
                        {"a stale page count", stale(m), stale(s), stale(t)}};
  // Taken from the unchanged member and used for all five cases: the row without a name is left
  // out, and the mark that was changed is skipped.
  const QStringList masters = rowsOf(m, {"CxBJ"});
  std::map<std::string, QStringList> stored;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_TRUE(app.write(QStringLiteral("UserFile/other.Cys"),
                          forge({{"CYBaseM.dat", c.m}, {"CYBaseS.dat", c.s}, {"CYBaseT.dat", c.t}})));
    ASSERT_TRUE(files->OpenDishLibraryFile(userFile(QStringLiteral("other.Cys")), DishOpenMode::Open).ok());
    EXPECT_EQ(dump(QStringLiteral("Working"), QStringLiteral("CYBaseM.dat"), {"CxBJ"}), masters);
    for (const QString& row : dump(QStringLiteral("Working"), QStringLiteral("CYBaseM.dat")))
      EXPECT_TRUE(row.endsWith(QStringLiteral("CxBJ="))) << row.toStdString();
    // Compared with the member of this very case, so the deleted rows must stay away and the blob
    // must read the same after the copy.
    EXPECT_EQ(dump(QStringLiteral("Working"), QStringLiteral("CYBaseS.dat")), rowsOf(c.s));
    EXPECT_EQ(dump(QStringLiteral("Working"), QStringLiteral("CYBaseT.dat")), rowsOf(t));
    for (const char* table : {"CYBaseM.dat", "CYBaseS.dat", "CYBaseT.dat"})
      stored[c.what] << storedValues(app.file(QStringLiteral("Working/") + QString::fromLatin1(table)));
  }
  // Two empty lists would be equal too, so the comparison below means something only with this
  // check.
  EXPECT_FALSE(stored["as saved"].isEmpty());
  EXPECT_EQ(stored["as saved"], stored["a stale page count"]);

  // A damaged page and text where a number belongs: refused, the working
  // copy as it was.
  QByteArray damaged = s;
  // The loop below starts at the second page. With more than three pages there are several to
  // damage, while the first page keeps the header that makes the file look like a table.
  ASSERT_GT(damaged.size(), 3 * 4096);
  for (qsizetype page = 4096; page < damaged.size(); page += 4096) damaged[page] = char(0x5a);  // no page type
  // Text in a number column is something SQLite itself accepts, so the refusal has to come from
  // the check of the values.
  const QByteArray text = changed(s, "UPDATE zelk_data SET \"Y02\" = 'abc' WHERE rowid = 2");
  const auto before = workingBytes();
  for (const QByteArray& bad : {damaged, text}) {
    ASSERT_TRUE(app.write(QStringLiteral("UserFile/bad.Cys"), forge({{"CYBaseM.dat", m}, {"CYBaseS.dat", bad}})));
    // workingBytes() has closed the tables, both before the loop and at the end of each round, so
    // they are opened again as they would be in use.
    ASSERT_TRUE(files->OpenWorkingDishLibrary().ok());
    const auto opened = files->OpenDishLibraryFile(userFile(QStringLiteral("bad.Cys")), DishOpenMode::Open);
    EXPECT_EQ(opened.outcome().texts(),
              QStringList{QStringLiteral("打开的数据文件有错误，或打开的是一个旧版数据，\n"
                                         "这将会导致软件运行异常，解决方法请咨询客服。")});
    EXPECT_TRUE(workingBytes() == before);
  }
}

// A member that holds just what its fresh table would hold becomes the
// working table as it came; one whose pages are not read (a stale page
// count) is checked in SQL and copied into a fresh table. Both ways give the
// same files: schema, definitions, rowids and stored values.
TEST_F(DishLibraryFilesTest, AMemberTakenWholeIsTheFileACopyIntoAFreshTableGives) {
  const Listing l = list(saved());
  auto stale = [](QByteArray table) {
    table[95] = char(table[95] + 1);
    return table;
  };
  // Describes a table file by its schema entries, its zelk_meta pairs and its stored values.
  // ifnull stands in for entries without SQL text, such as automatic indexes, which would
  // otherwise turn the whole line into NULL.
  auto makeup = [](const QString& path) {
    QStringList out;
    sqlite3* d = nullptr;
    EXPECT_EQ(sqlite3_open_v2(path.toUtf8().constData(), &d, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
    for (const char* sql : {"SELECT type || ' ' || name || ' ' || ifnull(sql, '-') FROM sqlite_master ORDER BY name",
                            "SELECT key || '=' || value FROM zelk_meta ORDER BY key"}) {
      sqlite3_stmt* st = nullptr;
      EXPECT_EQ(sqlite3_prepare_v2(d, sql, -1, &st, nullptr), SQLITE_OK);
      while (sqlite3_step(st) == SQLITE_ROW)
        out << QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)));
      sqlite3_finalize(st);
    }
    sqlite3_close(d);
    return out + storedValues(path);
  };
  // Indexed by staleCount: [0] holds the tables from members as saved, [1] those from members with
  // the stale count, in the same order of tables.
  std::vector<QStringList> byWay[2];
  for (const bool staleCount : {false, true}) {
    std::vector<std::pair<QByteArray, QByteArray>> members;
    for (const char* table : {"CYBaseM.dat", "CYBaseS.dat", "CYBaseT.dat"}) {
      // memberData() compares with lower-case names, while the forged member keeps its mixed case.
      const QByteArray data = memberData(l, QByteArray(table).toLower().constData());
      members.emplace_back(table, staleCount ? stale(data) : data);
    }
    ASSERT_TRUE(app.write(QStringLiteral("UserFile/other.Cys"), forge(members)));
    ASSERT_TRUE(files->OpenDishLibraryFile(userFile(QStringLiteral("other.Cys")), DishOpenMode::Open).ok());
    for (const char* table : {"CYBaseM.dat", "CYBaseS.dat", "CYBaseT.dat"}) {
      byWay[staleCount].push_back(makeup(app.file(QStringLiteral("Working/") + QString::fromLatin1(table))));
      EXPECT_FALSE(byWay[staleCount].back().isEmpty());
    }
  }
  EXPECT_EQ(byWay[0], byWay[1]);
}

TEST_F(DishLibraryFilesTest, AppendOpenFillsTheAppendedLibraryAndLeavesTheWorkingCopy) {
  const QString path = saved();
  const auto before = workingBytes();
  // Opened again because workingBytes() closed the tables; the append then runs beside an open
  // working copy.
  ASSERT_TRUE(files->OpenWorkingDishLibrary().ok());
  ASSERT_TRUE(files->OpenDishLibraryFile(path, DishOpenMode::Append).ok());
  EXPECT_EQ(dump(QStringLiteral("Working"), QStringLiteral("TempCYBaseM.dat")).size(), 3);
  EXPECT_TRUE(QFileInfo(app.file(QStringLiteral("Working/TempCyButton.lbs"))).isFile());
  EXPECT_EQ(files->state, DishLibraryState::Clean);
  // The folder now holds the Temp files too, so the maps cannot be compared as a whole. The loop
  // goes through the earlier files; one that had vanished would come out of after[name] as empty
  // bytes and differ.
  auto after = workingBytes();
  for (const auto& [name, bytes] : before) EXPECT_EQ(after[name], bytes) << name.toStdString();
}

TEST_F(DishLibraryFilesTest, HostileLibraryFilesAreRefusedAndTheWorkingCopyStays) {
  const QString good = saved();
  const Listing l = list(good);
  const QByteArray m = memberData(l, "cybasem.dat");
  const QByteArray s = memberData(l, "cybases.dat");

  // A table with a trigger, a table of another layout, text in a number field.
  const QString trig = app.file(QStringLiteral("Temp_/trig.dat"));
  // The trigger goes into a copy, so the stored library is left alone. The layout of the copy is
  // still right, and the trigger is the one thing to refuse.
  ASSERT_TRUE(QFile::copy(app.file(QStringLiteral("CYLib/CYBaseS.dat")), trig));
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(trig.toUtf8().constData(), &db), SQLITE_OK);
  ASSERT_EQ(sqlite3_exec(
                db, "CREATE TRIGGER t AFTER INSERT ON zelk_data BEGIN DELETE FROM zelk_data; END;",
                nullptr, nullptr, nullptr),
            SQLITE_OK);
  sqlite3_close(db);
  // A sound table with the layout of another kind of data, to show that being a readable table is
  // not enough.
  createWith(layouts::Layout::DayFood, QStringLiteral("Temp_"), QStringLiteral("day.dat"),
             {dayFood(QStringLiteral("米"), 1, kBreakfast, QStringLiteral("x"))});

  const QByteArray goodBytes = readAll(good);
  // The sections are well formed and only the caption's bytes are no valid GBK, so the refusal
  // depends on the text being decoded.
  const QByteArray badGbk = QByteArray("[CYButton]\r\n\r\n[1]\r\nCaption=\xff\xfe\x81\r\n");
  struct Case {
    const char* what;
    QByteArray file;
  };
  // 1e999 is beyond a double and becomes infinity in SQLite. 1.7e308, 1e300 and -1e9 are finite,
  // so a test for infinity alone would let them pass: the values have to be held against a range
  // as well.
  const Case valueCases[] = {
      {"infinite value", forge({{"cybasem.dat", changed(m, "UPDATE zelk_data SET \"Y02\" = 1e999")}})},
      {"minus infinity",
       forge({{"cybasem.dat", m}, {"cybases.dat", changed(s, "UPDATE zelk_data SET \"Y03\" = -1e999")}})},
      {"huge value", forge({{"cybasem.dat", changed(m, "UPDATE zelk_data SET \"Y38\" = 1.7e308")}})},
      {"negative value",
       forge({{"cybasem.dat", m}, {"cybases.dat", changed(s, "UPDATE zelk_data SET \"Y05\" = -1e9")}})},
      {"huge amount",
       forge({{"cybasem.dat", m}, {"cybases.dat", changed(s, "UPDATE zelk_data SET \"用量\" = 1e300")}})},
      {"category file of bad GBK", forge({{"cybasem.dat", m}, {"cybutton.lbs", badGbk}})},
      {"old category list of bad GBK", forge({{"cybasem.dat", m}, {"cylbid.lbs", "\xff\xfe\r\n"}})},
  };
  // Each is the bad-file message, never the generic failure.
  ASSERT_TRUE(files->OpenWorkingDishLibrary().ok());
  // Taken once before the loop; each round compares with it, so a change made by one file would
  // also show in the rounds after it.
  const auto beforeValues = workingBytes();
  for (const Case& c : valueCases) {
    ASSERT_TRUE(app.write(QStringLiteral("UserFile/bad.Cys"), c.file));
    ASSERT_TRUE(files->OpenWorkingDishLibrary().ok());
    const auto opened = files->OpenDishLibraryFile(userFile(QStringLiteral("bad.Cys")), DishOpenMode::Open);
    EXPECT_EQ(opened.outcome().texts(),
              QStringList{QStringLiteral("打开的数据文件有错误，或打开的是一个旧版数据，\n"
                                         "这将会导致软件运行异常，解决方法请咨询客服。")})
        << c.what;
    EXPECT_EQ(workingBytes(), beforeValues) << c.what;
  }
  // Here the container or its set of members is wrong. The double member differs in case alone, so
  // names count as the same without regard to case. The truncated file is half of a good one.
  const Case cases[] = {
      {"climbing member", forge({{"cybasem.dat", m}, {"../x", "boo"}})},
      {"unknown member", forge({{"cybasem.dat", m}, {"evil.sh", "rm -rf"}})},
      {"member twice", forge({{"cybasem.dat", m}, {"CYBaseM.dat", m}})},
      {"non-table member", forge({{"cybasem.dat", m}, {"cybases.dat", "just text, no table"}})},
      {"table with a trigger", forge({{"cybasem.dat", m}, {"cybases.dat", readAll(trig)}})},
      {"table of another layout",
       forge({{"cybasem.dat", readAll(app.file(QStringLiteral("Temp_/day.dat")))}})},
      {"dish table missing", forge({{"cybases.dat", s}})},
      {"truncated", goodBytes.left(goodBytes.size() / 2)},
      {"not an archive", QByteArray("hello")},
  };
  const auto before = workingBytes();
  ASSERT_TRUE(files->OpenWorkingDishLibrary().ok());
  for (const Case& c : cases) {
    const QString path = userFile(QStringLiteral("bad.Cys"));
    ASSERT_TRUE(app.write(QStringLiteral("UserFile/bad.Cys"), c.file));
    const auto opened = files->OpenDishLibraryFile(path, DishOpenMode::Open);
    EXPECT_FALSE(opened.ok()) << c.what;
    EXPECT_FALSE(QFileInfo(app.file(QStringLiteral("x"))).exists()) << c.what;
    EXPECT_FALSE(QFileInfo(app.file(QStringLiteral("Temp_/x"))).exists()) << c.what;
    EXPECT_EQ(files->state, DishLibraryState::Clean) << c.what;
    auto after = workingBytes();
    // The same number of files, and below the same bytes for each earlier name: together nothing
    // was added, lost or changed.
    EXPECT_EQ(after.size(), before.size()) << c.what;
    for (const auto& [name, bytes] : before)
      EXPECT_EQ(after[name], bytes) << c.what << name.toStdString();
    ASSERT_TRUE(files->OpenWorkingDishLibrary().ok());
  }
}

TEST_F(DishLibraryFilesTest, NoMemberOfAnEarlierLibraryLeaksIntoALaterOne) {
  // The first library has texts and an old list; the second has neither.
  ASSERT_TRUE(zelk::WriteDefaultOldCategoryList(ctx.appFolder(), QStringLiteral("Working\\")));
  const QString first = saved();
  Q_UNUSED(first);
  const Listing l = list(userFile(QStringLiteral("lib.Cys")));
  QByteArray m;
  for (const Member& mem : l.members)
    if (QFileInfo(QString::fromLatin1(mem.name)).fileName().toLower() ==
        QLatin1String("cybasem.dat"))
      m = mem.data;
  // The second library has the dish table alone, the one member that may not be missing.
  ASSERT_TRUE(app.write(QStringLiteral("UserFile/only.Cys"), forge({{"CYBaseM.dat", m}})));
  ASSERT_TRUE(
      files->OpenDishLibraryFile(userFile(QStringLiteral("lib.Cys")), DishOpenMode::Open).ok());
  ASSERT_TRUE(
      files->OpenDishLibraryFile(userFile(QStringLiteral("only.Cys")), DishOpenMode::Open).ok());
  // Tables that the archive does not bring are empty afterwards; they do not keep the rows of the
  // library opened before.
  EXPECT_TRUE(dump(QStringLiteral("Working"), QStringLiteral("CYBaseS.dat")).isEmpty());
  EXPECT_TRUE(dump(QStringLiteral("Working"), QStringLiteral("CYBaseT.dat")).isEmpty());
  EXPECT_FALSE(QFileInfo(app.file(QStringLiteral("Working/CyLBID.lbs"))).exists());
  // With neither a category file nor an old list in the archive the captions are the default ones,
  // not those of the first library.
  EXPECT_EQ(zelk::ReadCategoryCaption(ctx.appFolder(), QStringLiteral("Working\\"), 0),
            QStringLiteral("面点主食类"));
}

TEST_F(DishLibraryFilesTest, LongNamesInAnOpenedLibraryAreCutAndReported) {
  // Twelve characters of two GBK bytes each, four bytes over the limit of 20, so ten characters
  // remain.
  const QString longName = QStringLiteral("一二三四五六七八九十甲乙");  // 24 bytes
  db::Table& m = dm->dishLibrary.dishes;
  files->FilterDishCategory(16);
  put(m, master(longName, 5, 100));
  put(dm->dishLibrary.ingredients,
      ingredient(QStringLiteral("5") + longName, QStringLiteral("白菜"), 100));
  const QString path = saved();
  const auto opened = files->OpenDishLibraryFile(path, DishOpenMode::Open);
  ASSERT_TRUE(opened.ok()) << opened.outcome().failure().text.toStdString();
  // One notice for the dish, although its ingredient row was cut as well.
  ASSERT_EQ(opened.value().notices.size(), 1);
  EXPECT_TRUE(opened.value().notices[0].contains(longName));
  const QString cut = QStringLiteral("一二三四五六七八九十");
  EXPECT_TRUE(allRows(m, kName).contains(cut));
  // The link is cut to match the new name, with the category digit not counted: 5 and 20 bytes
  // make 21. Cut to 20 bytes as a whole it would lose another character and the ingredient would
  // no longer belong to the dish.
  EXPECT_TRUE(allRows(dm->dishLibrary.ingredients, kLink).contains(QStringLiteral("5") + cut));
}

TEST(DishNames, AtMostTwentyGbkBytes) {
  // Ten characters of two bytes and twenty of one byte both make exactly 20 and pass; one more
  // letter makes 21.
  EXPECT_TRUE(zelk::CheckDishName(QStringLiteral("一二三四五六七八九十")).ok());
  EXPECT_TRUE(zelk::CheckDishName(QStringLiteral("abcdefghij0123456789")).ok());
  EXPECT_FALSE(zelk::CheckDishName(QStringLiteral("一二三四五六七八九十a")).ok());
  // One byte and ten times two make 21. The cut falls between characters, so nine remain and the
  // result has 19 bytes, not 20 with half a character at the end.
  EXPECT_EQ(zelk::FitDishName(QStringLiteral("a一二三四五六七八九十")),
            QStringLiteral("a一二三四五六七八九"));
}

// ---- older libraries ---------------------------------------------------------------

db::FieldDefs old28(bool master) {
  // The dish table has its link at the front, the ingredient table has it near the end. Fields are
  // therefore found by name and not by a position shared by the two.
  db::FieldDefs f =
      master ? db::FieldDefs{db::str("Name", 30), db::str("类别", 10), db::str("关联", 60)}
             : db::FieldDefs{db::str("BH", 8), db::str("原料名称", 30), db::flt("用量")};
  // Padded to two digits, y01 to y28. The v2.5 table further down uses y1 to y23 without padding.
  for (int i = 1; i <= 28; ++i)
    f.push_back(db::flt(QStringLiteral("y%1").arg(i, 2, 10, QLatin1Char('0'))));
  if (master) {
    f.push_back(db::integer("毛利率"));
    f.push_back(db::str("售价", 8));
    f.push_back(db::str("PrintBJ", 2));
  } else {
    f.push_back(db::flt("单价"));
    f.push_back(db::str("关联", 60));
    f.push_back(db::str("类别3", 18));
    f.push_back(db::str("类别", 10));
  }
  return f;
}

// The names lack the Field_ prefix of the current table, and 补益功效 is called Field_功效 there, so a
// copy by equal names would lose these texts.
db::FieldDefs oldText() {
  return {db::str("关联", 60), db::memo("辅料"),    db::str("口味", 30),  db::memo("特点"),
          db::memo("做法"),    db::str("性味", 50), db::memo("补益功效"), db::str("宜", 100),
          db::str("忌", 100),  db::str("标签", 12)};
}

// A library file of the older layouts: 28 values (old position i holds
// 100 + i), the old text table, and the old list when given.
QString oldLibrary(TempAppDir& app, const QString& category, bool withList) {
  const QString dir = app.mkdir(QStringLiteral("old"));
  // Creates one table of the given layout with a single row. Fields that the row does not mention,
  // such as 类别3, stay unset.
  auto make = [&](const QString& file, const db::FieldDefs& f, std::map<QString, QVariant> row) {
    db::Table t;
    t.bind(dir, file);
    t.createTable(f);
    t.open();
    addRow(t, row);
  };
  std::map<QString, QVariant> m{{"Name", QStringLiteral("老菜")},
                                {"类别", category},
                                {"关联", category + QStringLiteral("老菜")},
                                {"毛利率", 35},
                                {"售价", QStringLiteral("12.5")}};
  std::map<QString, QVariant> s{{"BH", QStringLiteral("1")},
                                {"原料名称", QStringLiteral("猪肉")},
                                {"用量", 100.0},
                                {"单价", 20.0},
                                {"关联", category + QStringLiteral("老菜")},
                                {"类别", category}};
  // i counts from 0 and the field names from 1, so y01 holds 100 in the dish and 200 in the
  // ingredient, y28 holds 127 and 227. Every value tells its old position and its table, which
  // makes a mix-up visible.
  for (int i = 0; i < 28; ++i) {
    m[QStringLiteral("y%1").arg(i + 1, 2, 10, QLatin1Char('0'))] = 100.0 + i;
    s[QStringLiteral("y%1").arg(i + 1, 2, 10, QLatin1Char('0'))] = 200.0 + i;
  }
  make(QStringLiteral("CYBaseM.dat"), old28(true), m);
  make(QStringLiteral("CYBaseS.dat"), old28(false), s);
  make(QStringLiteral("CYBaseT.dat"), oldText(),
       {{"关联", category + QStringLiteral("老菜")},
        {"辅料", QStringLiteral("葱姜")},
        {"补益功效", QStringLiteral("补中益气")},
        {"标签", QStringLiteral("热")}});
  QStringList specs{dir + "/CYBaseM.dat", dir + "/CYBaseS.dat", dir + "/CYBaseT.dat"};
  // The list has two captions. Without it the category text of the rows is the sole hint to the
  // category.
  if (withList) {
    EXPECT_TRUE(
        gbk::writeLines(dir + "/CyLBID.lbs", {QStringLiteral("主食"), QStringLiteral("大荤")}));
    specs << dir + "/CyLBID.lbs";
  }
  zelk::Archive a;
  a.setSaveFileID(true);
  const QString path = app.file(QStringLiteral("UserFile/old.Cys"));
  EXPECT_TRUE(a.pack(specs, path));
  return path;
}

TEST_F(DishLibraryFilesTest, TwentyEightValueLibraryIsConvertedNutrientByNutrient) {
  const auto opened =
      files->OpenDishLibraryFile(oldLibrary(app, QStringLiteral("1"), true), DishOpenMode::Open);
  ASSERT_TRUE(opened.ok());
  EXPECT_TRUE(opened.value().converted);
  db::Table m, s, t;
  m.bind(inApp(QStringLiteral("Working")), QStringLiteral("CYBaseM.dat"));
  s.bind(inApp(QStringLiteral("Working")), QStringLiteral("CYBaseS.dat"));
  t.bind(inApp(QStringLiteral("Working")), QStringLiteral("CYBaseT.dat"));
  m.open();
  s.open();
  t.open();
  ASSERT_EQ(m.recordCount(), 1);
  ASSERT_EQ(s.recordCount(), 1);
  // old position -> current position, from the published table
  const std::pair<int, int> map[] = {{0, 0},   {7, 7},   {8, 11},  {9, 12},  {10, 13}, {11, 14},
                                     {12, 17}, {13, 18}, {14, 15}, {15, 9},  {16, 19}, {17, 20},
                                     {18, 21}, {19, 22}, {20, 23}, {21, 25}, {22, 27}, {23, 28},
                                     {24, 29}, {25, 32}, {26, 26}, {27, 8}};
  // The old value 8 has to arrive at 11, so the dish shows 108 there and the ingredient 208. The
  // old positions 1 to 6 are not in the table and are not checked here.
  for (const auto& [old, current] : map) {
    EXPECT_DOUBLE_EQ(m.field(Y(current)).asFloat(), 100.0 + old) << old;
    EXPECT_DOUBLE_EQ(s.field(Y(current)).asFloat(), 200.0 + old) << old;
  }
  // These three are set to 0 by the conversion, while those in the next loop stay null. asFloat()
  // alone could not tell the two apart, so isNull() is checked first.
  for (int k : {10, 16, 24}) {
    EXPECT_FALSE(m.field(Y(k)).isNull()) << k;
    EXPECT_EQ(m.field(Y(k)).asFloat(), 0.0) << k;
  }
  for (int k : {30, 31, 33, 34, 35, 36, 37}) EXPECT_TRUE(m.field(Y(k)).isNull()) << k;
  // The old layout has no total, and the field is left null rather than filled with a sum or 0.
  EXPECT_TRUE(m.field(QStringLiteral("总量")).isNull());
  EXPECT_EQ(m.field(QStringLiteral("毛利率")).asInteger(), 35);
  EXPECT_EQ(m.field(QStringLiteral("售价")).asString(), QStringLiteral("12.5"));
  EXPECT_DOUBLE_EQ(s.field(QStringLiteral("单价")).asFloat(), 20.0);
  EXPECT_EQ(t.field(QStringLiteral("Field_辅料")).asString(), QStringLiteral("葱姜"));
  EXPECT_EQ(t.field(QStringLiteral("Field_功效")).asString(), QStringLiteral("补中益气"));
  EXPECT_EQ(t.field(kLink).asString(), QStringLiteral("1老菜"));
  // The old list became the category file.
  EXPECT_EQ(zelk::ReadCategoryCaption(ctx.appFolder(), QStringLiteral("Working\\"), 1),
            QStringLiteral("大荤"));
  // The old list ends after two captions, and the rest stay empty instead of being filled with the
  // default ones.
  EXPECT_EQ(zelk::ReadCategoryCaption(ctx.appFolder(), QStringLiteral("Working\\"), 2), QString());
  EXPECT_TRUE(QFileInfo(app.file(QStringLiteral("Working/CyLBID.lbs"))).isFile());
}

TEST_F(DishLibraryFilesTest, OldLibraryWithoutItsListIsRenumberedOnItsOwnRows) {
  // The category is stored as the caption 汤煲类 and not as a number, and no list comes with it.
  const auto opened = files->OpenDishLibraryFile(oldLibrary(app, QStringLiteral("汤煲类"), false),
                                                 DishOpenMode::Open);
  ASSERT_TRUE(opened.ok());
  db::Table m, s;
  m.bind(inApp(QStringLiteral("Working")), QStringLiteral("CYBaseM.dat"));
  s.bind(inApp(QStringLiteral("Working")), QStringLiteral("CYBaseS.dat"));
  m.open();
  s.open();
  // 汤煲类 is the sixth default caption, so it becomes 5, counted from 0. The link changes with it
  // from 汤煲类老菜 to 5老菜 in both tables; if one were left out the ingredient would lose its dish.
  EXPECT_EQ(m.field(kCat).asString(), QStringLiteral("5"));
  EXPECT_EQ(m.field(kLink).asString(), QStringLiteral("5老菜"));
  EXPECT_EQ(s.field(kLink).asString(), QStringLiteral("5老菜"));
  EXPECT_EQ(s.field(kCat).asString(), QStringLiteral("5"));
  EXPECT_EQ(zelk::ReadCategoryCaption(ctx.appFolder(), QStringLiteral("Working\\"), 5),
            QStringLiteral("汤煲类"));
}

TEST_F(DishLibraryFilesTest, VersionTwoFiveLibraryIsRefused) {
  const QString dir = app.mkdir(QStringLiteral("v25"));
  db::Table t;
  t.bind(dir, QStringLiteral("CYBaseM.dat"));
  db::FieldDefs f{db::str("Name", 30), db::str("类别", 2), db::str("关联", 60)};
  // 23 values named without padding, y1 to y23, set this layout apart from the one with 28. The
  // table has no rows, so the refusal rests on the fields alone.
  for (int i = 1; i <= 23; ++i) f.push_back(db::flt(QStringLiteral("y%1").arg(i)));
  t.createTable(f);
  zelk::Archive a;
  a.setSaveFileID(true);
  ASSERT_TRUE(a.pack({dir + "/CYBaseM.dat"}, app.file(QStringLiteral("UserFile/v25.Cys"))));
  // Read before the open, to show below that the refusal came before the working copy was touched.
  const auto before = workingBytes();
  const auto opened =
      files->OpenDishLibraryFile(userFile(QStringLiteral("v25.Cys")), DishOpenMode::Open);
  ASSERT_FALSE(opened.ok());
  EXPECT_TRUE(
      opened.outcome().failure().text.startsWith(QStringLiteral("此菜肴数据版本是v2.5系列的")));
  EXPECT_EQ(workingBytes(), before);
}

// ---- categories --------------------------------------------------------------------

TEST(DishCategoryFile, DefaultFileIsByteExact) {
  TempAppDir app;
  app.mkdir(QStringLiteral("CYLib"));
  ASSERT_TRUE(zelk::WriteDefaultCategoryFile(app.path(), QStringLiteral("CYLib\\")));
  QByteArray expected = "[CYButton]\r\n\r\n";
  const char* captions[] = {"面点主食类", "荤菜类", "素菜类", "荤素菜类", "冷菜类",
                            "汤煲类",     "特色菜", "粥羹类", "药膳类",   "其它"};
  // Sixteen sections numbered from 1, ten of them with a caption. The other six keep an empty
  // Caption line, so the file has the same sections whatever is in use.
  for (int n = 1; n <= 16; ++n)
    expected += "[" + QByteArray::number(n) + "]\r\nCaption=" +
                (n <= 10 ? gbk::encode(QString::fromUtf8(captions[n - 1])) : QByteArray()) + "\r\n";
  EXPECT_EQ(readAll(app.file(QStringLiteral("CYLib/CyButton.lbs"))), expected);
}

TEST(DishCategoryFile, LookupsAndButtonsReadTheGivenFolder) {
  ini::IniCache cache;
  TempAppDir app;
  ui::ScriptedDialogsScope dialogs;
  app.mkdir(QStringLiteral("Working"));
  const QString w = QStringLiteral("Working\\");
  // No category file exists yet, so the lookup itself fails. Once there is one, an unknown caption
  // is a success with the value -1, as checked below.
  EXPECT_FALSE(zelk::FindCategoryNumber(app.path(), w, QStringLiteral("荤菜类")).ok());
  EXPECT_EQ(zelk::FindCategoryNumber(app.path(), w, QStringLiteral("x")).outcome().failure().text,
            QStringLiteral("CyButton.lbs 文件丢失.[Error 001]"));
  ASSERT_TRUE(zelk::CreateCategoryFile(app.path(), w));
  const QString path = zelk::CategoryFilePath(app.path(), w);
  // Captions in sections 2, 5, 6 and 9..16, with gaps.
  const std::map<int, QString> set = {{2, "甲"},  {5, "乙"},  {6, "甲"},  {9, "丙"},
                                      {10, "丁"}, {11, "戊"}, {12, "己"}, {13, "庚"},
                                      {14, "辛"}, {15, "壬"}, {16, "癸"}};
  for (const auto& [n, c] : set)
    cache.writeString(path, QString::number(n), QStringLiteral("Caption"), c);
  // 甲 stands in sections 2 and 6. The result is the section less one, so section 2 gives 1.
  EXPECT_EQ(zelk::FindCategoryNumber(app.path(), w, QStringLiteral("甲")).value(),
            1);  // the first wins
  EXPECT_EQ(zelk::FindCategoryNumber(app.path(), w, QStringLiteral("乙")).value(), 4);
  // An empty caption is looked up like any other and finds the first empty section, which is 1 and
  // gives 0.
  EXPECT_EQ(zelk::FindCategoryNumber(app.path(), w, QString()).value(), 0);
  // -1 comes back in a successful result, so a caller has to check the value as well as ok().
  EXPECT_EQ(zelk::FindCategoryNumber(app.path(), w, QStringLiteral("无")).value(), -1);
  EXPECT_EQ(zelk::ReadCategoryCaption(app.path(), w, 15), QStringLiteral("癸"));
  const auto b = zelk::LoadCategoryButtons(app.path(), w, QString());
  ASSERT_TRUE(b.ok());
  // The buttons close the gaps: sections 2, 5, 6 and 9 become positions 0 to 3, and section 16
  // becomes position 10. A button's position is therefore not its category number.
  EXPECT_EQ(b.value().captions[0], QStringLiteral("甲"));
  EXPECT_EQ(b.value().captions[3], QStringLiteral("丙"));
  EXPECT_EQ(b.value().captions[10], QStringLiteral("癸"));
  EXPECT_TRUE(b.value().captions[11].isEmpty());
  EXPECT_EQ(b.value().visible, 11);
  // Rows were added at the 8th, 10th captions: 152 + 24 + 20 ...
  EXPECT_EQ(b.value().pageHeight, 152 + 24 + 20);
  // The grid moves down by the two added rows, 208 + 22 + 20 = 250, and loses height for them, 364
  // - 19 - 19 = 326.
  EXPECT_EQ(b.value().gridTop, 208 + 22 + 20);
  EXPECT_EQ(b.value().gridHeight, 364 - 19 - 19);
  EXPECT_EQ(zelk::LoadCategoryButtons(app.path(), QStringLiteral("Temp_\\"), QString())
                .outcome()
                .failure()
                .text,
            QStringLiteral(".lbs 文件丢失.[Error 005]"));
}

// The same setup under a suite name of its own. The dishes in its working copy decide which
// categories the editor may empty.
class DishCategoryEditorTest : public DishLibraryFilesTest {};

TEST_F(DishCategoryEditorTest, EveryBoxIsCheckedBeforeAnyIsWritten) {
  const QString w = QStringLiteral("Working\\");
  const QByteArray before = readAll(app.file(QStringLiteral("Working/CyButton.lbs")));
  struct Case {
    const char* what;
    std::map<int, QString> boxes;
  };
  // In the first case box 0 is a valid change and box 1 is not, so an editor that wrote as it
  // checked would already have stored 主食. The last case fills an empty box with a caption in use
  // elsewhere.
  const Case refused[] = {
      {"emptied with dishes", {{0, "主食"}, {1, QString()}}},  // category 1 has 红烧肉
      {"caption of another", {{0, QStringLiteral("荤菜类")}}},
      {"new caption of another", {{12, QStringLiteral("素菜类")}}},
  };
  for (const Case& c : refused) {
    // A new editor for each case, so the boxes changed by the one before are not carried along.
    zelk::CategoryEditor editor(ctx.appFolder(), w);
    ASSERT_TRUE(editor.load().ok());
    for (const auto& [k, text] : c.boxes) editor.boxes[size_t(k)] = text;
    EXPECT_FALSE(editor.apply().ok()) << c.what;
    EXPECT_EQ(readAll(app.file(QStringLiteral("Working/CyButton.lbs"))), before) << c.what;
  }
  zelk::CategoryEditor editor(ctx.appFolder(), w);
  ASSERT_TRUE(editor.load().ok());
  // Category 1 has a dish, so its caption cannot be removed. After the refusal the box shows the
  // old caption again, and the same editor can be used for the valid changes below.
  editor.boxes[1] = QString();
  EXPECT_FALSE(editor.apply().ok());
  EXPECT_EQ(editor.boxes[1], QStringLiteral("荤菜类"));  // given back

  // Renamed, emptied without dishes, one new: the new fills the gap.
  editor.boxes[0] = QStringLiteral("主食");
  // 冷菜类 has no dishes and may go. 西点 is typed into box 12 but is stored at 4, the place set free.
  editor.boxes[4] = QString();
  editor.boxes[12] = QStringLiteral("西点");
  ASSERT_TRUE(editor.apply().ok());
  EXPECT_EQ(zelk::ReadCategoryCaption(ctx.appFolder(), w, 0), QStringLiteral("主食"));
  EXPECT_EQ(zelk::ReadCategoryCaption(ctx.appFolder(), w, 4), QStringLiteral("西点"));
  // 10 is the first free place after the ten default captions; it stays empty because the gap at 4
  // was filled first.
  EXPECT_EQ(zelk::ReadCategoryCaption(ctx.appFolder(), w, 10), QString());
}

TEST_F(DishCategoryEditorTest, RestoringDefaultsKeepsCategoriesThatHaveDishes) {
  db::Table& m = dm->dishLibrary.dishes;
  files->FilterDishCategory(16);
  // Category 12 lies beyond the ten default captions, so a dish in it stands in the way of the
  // defaults.
  put(m, master(QStringLiteral("西点"), 12, 100));
  zelk::CategoryEditor editor(ctx.appFolder(), QStringLiteral("Working\\"));
  ASSERT_TRUE(editor.load().ok());
  EXPECT_FALSE(editor.restoreDefaults().ok());
  EXPECT_FALSE(editor.defaultsWritten());
  // The filter is taken off so that last() reaches the dish just added, the last row of the table.
  // With it gone the same editor can restore the defaults.
  m.setFiltered(false);
  m.last();
  m.deleteRecord();
  ASSERT_TRUE(editor.restoreDefaults().ok());
  EXPECT_EQ(editor.boxes[9], QStringLiteral("其它"));
  EXPECT_TRUE(editor.apply().ok());
}

TEST_F(DishCategoryEditorTest, MovedDishTakesItsRowsAlong) {
  files->dishCategory = 3;
  // The dish filter comes before the details, which are chosen by the current dish. After both,
  // 番茄炒蛋 with its two ingredients and its text is what the move works on.
  files->FilterDishCategory(3);
  files->filterDetails();
  // The target is given by its caption: 荤素菜类 is category 3, where the dish already is.
  EXPECT_EQ(zelk::MoveDishToCategory(dm->dishLibrary, ctx.appFolder(), QStringLiteral("Working\\"),
                                     QStringLiteral("荤素菜类"))
                .failure()
                .text,
            QStringLiteral("菜肴不能移动至同类别中"));
  // An empty caption is refused as a target, although FindCategoryNumber would find an empty
  // section for it.
  EXPECT_FALSE(zelk::MoveDishToCategory(dm->dishLibrary, ctx.appFolder(),
                                        QStringLiteral("Working\\"), QString())
                   .ok());
  ASSERT_TRUE(zelk::MoveDishToCategory(dm->dishLibrary, ctx.appFolder(),
                                       QStringLiteral("Working\\"), QStringLiteral("汤煲类"))
                  .ok());
  // 汤煲类 is category 5, so the link goes from 3番茄炒蛋 to 5番茄炒蛋. The name does not change, but the
  // link holds the number, so the ingredient and text rows have to be rewritten with the dish or
  // they would belong to none.
  EXPECT_TRUE(allRows(dm->dishLibrary.dishes, kLink).contains(QStringLiteral("5番茄炒蛋")));
  // Both ingredient rows have followed. allRows() is used because the filter on the old link could
  // hide them.
  EXPECT_EQ(allRows(dm->dishLibrary.ingredients, kLink).count(QStringLiteral("5番茄炒蛋")), 2);
  EXPECT_EQ(allRows(dm->dishLibrary.texts, kLink), QStringList{QStringLiteral("5番茄炒蛋")});
}

}  // namespace
