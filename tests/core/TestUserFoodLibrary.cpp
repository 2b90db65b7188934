/*
 * Drives the user food library with real files: UserFood records are packed into an archive, an
 * import merges them into the working composition table, and the rows are read back.
 * RebuildWorkingFoodTable and Open mode build that table anew from the built-in foods plus the
 * library, while Append adds to what is there. The fixture shares the data module, the built-in
 * row count and the scripted dialogs, so answers are queued before the import that asks. A refused
 * file is judged both by its message and by a working table that kept its rows. Saves are checked
 * by importing the written file again.
 */
#include "tests/core/FoodLibraryRig.h"

#include "core/foods/FoodLibraryNames.h"
#include "core/settings/Settings.h"
#include "platform/os/WinPath.h"

#include <QTemporaryDir>
#include <sqlite3.h>

#include <csignal>
#include <cstdlib>
#include <limits>

using namespace foodlibtest;
using zelk::LibraryMode;

namespace {

const QString kName = QStringLiteral("食物名称");

// Sets no code, category or edible portion, so the defaults of UserFood show through: the first
// test reads back kUser, 90 and 小麦 for this food. Changing those defaults changes what the tests
// expect of it.
UserFood wheatCake() {
  return {QStringLiteral("自制麦饼"),
          {{nutrients::Water, 30.5}, {nutrients::Energy, 250}, {nutrients::Protein, 8.25}}};
}
// The counterpart of wheatCake: it overrides the categories and the edible portion, so a field
// mixed up between the two rows is noticed. The portion of 100 is also the highest the import is
// shown to take.
UserFood beanDrink() {
  UserFood f{QStringLiteral("Soy豆浆"), {{nutrients::Energy, 31}, {nutrients::Calcium, 5}}};
  f.main = QStringLiteral("干豆类及制品");
  f.sub = QStringLiteral("大豆");
  f.pagoda = QStringLiteral("大豆类");
  f.edible = QStringLiteral("100");
  // A composition marker stays the value it is.
  f.values[nutrients::VitaminC] = nutrients::markerValue(nutrients::Marker::NotMeasured);
  return f;
}

// The name of some built-in food.
QString builtInName(db::Table& t) {
  // Moves the table to its first row, so the table must be open and hold at least one food.
  t.first();
  return t.field(QStringLiteral("食物名称")).asString();
}

}  // namespace

class UserFoodLibrary : public FoodLibraryRig {};

TEST_F(UserFoodLibrary, SaveAndOpenGiveBackTheFoodsWithValuesNullsAndCategories) {
  const QString file = writeLibrary(QStringLiteral("a"), {wheatCake(), beanDrink()});
  ASSERT_TRUE(zelk::RebuildWorkingFoodTable(*dm, file).ok());
  // Both foods carry new names and the user code, so both are added to the built-in count and no
  // question is asked.
  EXPECT_EQ(dm->foods.composition.recordCount(), builtIn + 2);
  auto rows = rowsByName();
  const auto& cake = rows.at(QStringLiteral("自制麦饼"));
  EXPECT_EQ(cake.at(QStringLiteral("编号")).toString(), kUser);
  EXPECT_EQ(cake.at(QStringLiteral("SBS")).toString(), QStringLiteral("90"));
  EXPECT_DOUBLE_EQ(cake.at(nutrients::foodField(nutrients::Protein)).toDouble(), 8.25);
  // Fat was never given for this food. It must come back null and not 0, since a missing value and
  // a measured zero mean different things.
  EXPECT_TRUE(cake.at(nutrients::foodField(nutrients::Fat)).isNull());
  EXPECT_EQ(cake.at(QStringLiteral("类别2")).toString(), QStringLiteral("小麦"));
  const auto& drink = rows.at(QStringLiteral("Soy豆浆"));
  // The marker travels as an ordinary number in the field, so it is decoded with markerOf instead
  // of being compared as an amount.
  EXPECT_EQ(nutrients::markerOf(drink.at(nutrients::foodField(nutrients::VitaminC)).toDouble()),
            nutrients::Marker::NotMeasured);
  EXPECT_EQ(drink.at(QStringLiteral("类别3")).toString(), QStringLiteral("大豆类"));
  EXPECT_TRUE(dialogs->calls().empty());
}

namespace {

// Every row of the table in its order, each field as its type and text.
QStringList tableRows(db::Table& t) {
  // Seventeen significant digits tell any two doubles apart: 0.1 + 0.2 prints as
  // 0.30000000000000004 and not as 0.3. The type name and the word null keep an empty text, a zero
  // and a null from looking alike in a comparison.
  QStringList out;
  for (int r = 0; r < t.recordCount(); ++r) {
    QStringList row;
    for (int c = 0; c < t.fieldCount(); ++c) {
      const QVariant v = t.valueAt(r, c);
      row << t.fieldDefs()[size_t(c)].name + QLatin1Char('=') +
                 (v.isNull() ? QStringLiteral("null")
                             : QString::fromLatin1(v.typeName()) + QLatin1Char(':') +
                                   QString::number(v.toDouble(), 'g', 17) + QLatin1Char(':') + v.toString());
    }
    out << row.join(QLatin1Char('|'));
  }
  return out;
}

// Runs SQL on a table file past the engine, as another program may write it.
void runSql(const QString& path, const char* sql) {
  // SQLite takes the path as UTF-8. Its columns accept values of another type, which is what lets
  // a test put text into a number field. The ASSERT leaves this helper alone, so the calling test
  // runs on after a failed open.
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(path.toUtf8().constData(), &db), SQLITE_OK);
  EXPECT_EQ(sqlite3_exec(db, sql, nullptr, nullptr, nullptr), SQLITE_OK) << sql;
  sqlite3_close(db);
}

}  // namespace

// The rebuilt table holds the built-in foods, then every user food of the
// library in its order, each field as a post of the library's value stores
// it and the fields a library does not keep empty.
TEST_F(UserFoodLibrary, ARebuildGivesTheBuiltInFoodsThenTheLibraryFoodsAsStored) {
  db::Table& t = dm->foods.composition;
  // Taken before the rebuild, while the table holds the built-in foods alone. The comparison at
  // the end then also shows that the import changed none of them.
  const QStringList builtInRows = tableRows(t);
  // A food with nothing but a name and a code: its blank texts and missing values show how empties
  // are stored.
  UserFood bare{QStringLiteral("Plain饼"), {}};
  bare.main.clear();
  bare.sub.clear();
  bare.pagoda.clear();
  bare.edible.clear();
  // Long Chinese texts, fifteen characters in the name and nine in the category, and a sum that is
  // not exactly 0.3, so that cut text or lost digits would show.
  UserFood wide{QStringLiteral("一二三四五六七八九十一二三四五"), {{nutrients::Energy, 0.1 + 0.2}}};
  wide.main = QStringLiteral("一二三四五六七八九");
  // Carries another code than kUser, so the import has to pass it over. That is why the expected
  // table below is filled with four foods although the library holds five.
  UserFood other = beanDrink();
  other.code = QStringLiteral("011101");
  other.name = QStringLiteral("非用户食物");
  const std::vector<UserFood> foods = {wheatCake(), bare, beanDrink(), wide, other};
  const QString file = writeLibrary(QStringLiteral("rows"), foods);
  ASSERT_TRUE(zelk::RebuildWorkingFoodTable(*dm, file).ok());

  // The same foods posted one by one into a table of the working layout.
  const QString folder = app.mkdir(QStringLiteral("expected"));
  ASSERT_TRUE(layouts::createTable(layouts::Layout::FoodComposition, folder, QStringLiteral("e.dat")));
  db::Table expected;
  expected.bind(folder, QStringLiteral("e.dat"));
  expected.open();
  appendFoods(expected, {wheatCake(), bare, beanDrink(), wide});
  // List addition keeps the order, so this compares position as well as content: the built-in rows
  // first, then the four user foods in library order.
  EXPECT_EQ(tableRows(t), builtInRows + tableRows(expected));
  EXPECT_TRUE(dialogs->calls().empty());
}

TEST_F(UserFoodLibrary, OnlyUserFoodsAreSavedAndTheSaveReplacesTheFileWhole) {
  const QString file = writeLibrary(QStringLiteral("b"), {wheatCake()});
  ASSERT_TRUE(zelk::RebuildWorkingFoodTable(*dm, file).ok());
  db::Table& t = dm->foods.composition;
  // A row without the user code, added to the working table beside the wheat cake. The save picks
  // foods by their code, so this one and the built-in foods stay out of the file.
  UserFood nameless = beanDrink();
  nameless.code.clear();
  nameless.name = QStringLiteral("无编号");
  appendFoods(t, {nameless});
  // Writes over the very file the table was built from, which is the case where a replaced file
  // and one added to would differ.
  ASSERT_TRUE(zelk::SaveUserFoods(ctx.appFolder(), ctx.backupFile1, working(), file).ok());
  // The filter matches part of a name, so a leftover such as b.tmp beside b.Cfk would raise the
  // count to 2.
  const QDir folder(QFileInfo(file).path());
  // No temporary file is left beside the library.
  EXPECT_EQ(folder.entryList(QDir::Files).filter(QStringLiteral("b.")).size(), 1);
  // The rebuild starts from the built-in foods again, so whatever exceeds them came from the saved
  // file: one wheat cake, and no row without a code.
  ASSERT_TRUE(zelk::RebuildWorkingFoodTable(*dm, file).ok());
  EXPECT_EQ(dm->foods.composition.recordCount(), builtIn + 1);
}

TEST_F(UserFoodLibrary, AppendAsksForEachDuplicateUntilNoneMoreAndCountsTheNewNames) {
  const QString first = writeLibrary(QStringLiteral("first"), {wheatCake(), beanDrink()});
  ASSERT_TRUE(zelk::RebuildWorkingFoodTable(*dm, first).ok());
  UserFood third{QStringLiteral("第三种"), {{nutrients::Energy, 12}}};
  UserFood fourth{QStringLiteral("第四种"), {{nutrients::Energy, 13}}};
  // Letter case does not make a name new.
  UserFood upper = beanDrink();
  // Folds to the same text as Soy豆浆, which is in the table already, so this row is a duplicate.
  // The second library thus holds two duplicates, the wheat cake and this one, and two new names.
  upper.name = QStringLiteral("SOY豆浆");
  const QString second =
      writeLibrary(QStringLiteral("second"), {wheatCake(), third, upper, fourth});

  // The answers are button positions counted from 0, in the order of the button list checked
  // below.
  struct Case {
    std::vector<int> answers;
    int questions;
    int appended;
    bool stopped;
  };
  // The duplicates stand first and third in the file. Answering 0 twice skips each and lets the
  // two new foods in. Answering 1 skips both after one question, again with two added. Answering 2
  // stops at the first row, before either new food is reached, so nothing is added.
  const Case cases[] = {
      {{0, 0}, 2, 2, false},  // 不追加 each time
      {{1}, 1, 2, false},     // 全不追加: no more questions
      {{2}, 1, 0, true},      // 取消提示 ends the import at once
  };
  for (const Case& c : cases) {
    // Each case changes the table, so it is put back to the built-in foods plus two before the
    // next one.
    ASSERT_TRUE(zelk::RebuildWorkingFoodTable(*dm, first).ok());
    dialogs->clear();
    for (int a : c.answers) dialogs->answer(a);
    const auto r = zelk::OpenUserFoodLibrary(*dm, second, LibraryMode::Append);
    // Stopping at a question is no failure: the result is ok and stoppedByUser tells the
    // difference.
    ASSERT_TRUE(r.ok());
    EXPECT_EQ(int(dialogs->calls().size()), c.questions);
    EXPECT_EQ(r.value().appended, c.appended);
    EXPECT_EQ(r.value().newNames, c.appended);
    EXPECT_EQ(r.value().stoppedByUser, c.stopped);
    EXPECT_EQ(dm->foods.composition.recordCount(), builtIn + 2 + c.appended);
    // Guards the look at the first call below, which would read past the end of an empty list.
    ASSERT_FALSE(dialogs->calls().empty());
    EXPECT_EQ(dialogs->calls()[0].title, QStringLiteral("操作提示"));
    EXPECT_EQ(dialogs->calls()[0].buttons,
              (QStringList{QStringLiteral("不追加"), QStringLiteral("全不追加"),
                           QStringLiteral("取消提示")}));
    EXPECT_TRUE(dialogs->calls()[0].text.contains(QStringLiteral("自制麦饼")));
  }
}

TEST_F(UserFoodLibrary, OpenModeImportsANameOfABuiltInFoodAfterTellingOfIt) {
  // The library holds the name of a built-in food twice and a third name made from it. The name is
  // read before the import, while the table still holds the built-in foods alone.
  UserFood twin = wheatCake();
  twin.name = builtInName(dm->foods.composition);
  UserFood twin2 = beanDrink();
  twin2.name = twin.name + QStringLiteral("x");
  const QString file = writeLibrary(QStringLiteral("twins"), {twin, twin, twin2});
  // The buttons count from 0, so 1 is the second one. The message for the second twin is then held
  // back, which leaves one call for two clashes.
  dialogs->answer(1);  // 取消提示: no more such messages
  ASSERT_TRUE(zelk::RebuildWorkingFoodTable(*dm, file).ok());
  ASSERT_EQ(dialogs->calls().size(), 1u);
  EXPECT_EQ(dialogs->calls()[0].title, QStringLiteral("数据重复"));
  EXPECT_EQ(dialogs->calls()[0].buttons,
            (QStringList{QStringLiteral("确定"), QStringLiteral("取消提示")}));
  // Unlike the append question, this message does not keep a row out: both twins go in beside the
  // built-in food of that name.
  EXPECT_EQ(dm->foods.composition.recordCount(), builtIn + 3);
}

// The names an import compares with are the target's as the import found
// them: two rows of the same name in one file are no duplicates of each
// other, in either mode, while a name the table had already is one.
TEST_F(UserFoodLibrary, AnImportComparesItsRowsWithTheNamesTheTableHadBeforeIt) {
  const QString first = writeLibrary(QStringLiteral("had"), {wheatCake()});
  UserFood twice{QStringLiteral("两遍饼"), {{nutrients::Energy, 21}}};
  UserFood twiceAgain = twice;
  // A different energy value makes the two rows distinct foods that share a name.
  twiceAgain.values[nutrients::Energy] = 22;
  twiceAgain.name = QStringLiteral("两遍饼");
  // The wheat cake stands between the two rows of the same name, so the second of them is compared
  // after another row was already added and one was asked about.
  const QString file = writeLibrary(QStringLiteral("twice"), {twice, wheatCake(), twiceAgain});
  struct Case {
    LibraryMode mode;
    int questions;  // on 自制麦饼 alone
    int appended;
    // Counts rows and not distinct names: the two rows called 两遍饼 count as 2.
    int newNames;
  };
  const Case cases[] = {
      {LibraryMode::Append, 1, 2, 2},  // 不追加 for 自制麦饼, both 两遍饼 go in
      {LibraryMode::Open, 0, 3, 3},    // the table is built anew: no name is taken
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(int(c.mode));
    ASSERT_TRUE(zelk::RebuildWorkingFoodTable(*dm, first).ok());
    // One more than the built-in count, as the first library holds a single food.
    const int before = dm->foods.composition.recordCount();
    dialogs->clear();
    if (c.questions > 0) dialogs->answer(0);
    const auto r = zelk::OpenUserFoodLibrary(*dm, file, c.mode);
    ASSERT_TRUE(r.ok());
    ASSERT_EQ(int(dialogs->calls().size()), c.questions);
    if (c.questions > 0) {
      EXPECT_TRUE(dialogs->calls()[0].text.contains(QStringLiteral("自制麦饼")));
    }
    EXPECT_EQ(r.value().appended, c.appended);
    EXPECT_EQ(r.value().newNames, c.newNames);
    // Append adds 2 to a table that already has the wheat cake, and Open adds 3 to the built-in
    // foods alone. Both end at builtIn + 3, by different routes.
    const int expected = c.mode == LibraryMode::Append ? before + c.appended : builtIn + c.appended;
    EXPECT_EQ(dm->foods.composition.recordCount(), expected);
  }
}

TEST_F(UserFoodLibrary, HostileFilesAreRefusedAndLeaveTheWorkingTableAsItWas) {
  const QString good = writeLibrary(QStringLiteral("good"), {wheatCake()});
  ASSERT_TRUE(zelk::RebuildWorkingFoodTable(*dm, good).ok());
  // The source table that writeLibrary left in its folder. Real table bytes let the cases with odd
  // member names fail for the name and not for the content.
  const QByteArray table = readAll(app.file(QStringLiteral("src_good/w.dat")));
  ASSERT_FALSE(table.isEmpty());
  // A table of ours with the wrong fields: a day food table.
  const QString dayFolder = app.mkdir(QStringLiteral("day"));
  ASSERT_TRUE(layouts::createTable(layouts::Layout::DayFood, dayFolder, QStringLiteral("d.dat")));
  const QByteArray dayTable = readAll(dayFolder + QStringLiteral("/d.dat"));
  // Half of a good archive: it begins correctly and breaks off, unlike the empty file further
  // down.
  const QByteArray truncated = readAll(good).left(readAll(good).size() / 2);

  struct Case {
    const char* what;
    QByteArray bytes;
  };
  // The first three cases hold a good table and fail for a member's path or for a second member
  // beside it. The later ones have an acceptable name with wrong content, no table at all, or a
  // damaged container.
  const Case cases[] = {
      {"traversal", rawArchive({{"..\\..\\tempfoodb.dat", table}})},
      {"traversal below", rawArchive({{"a/../../tempfoodb.dat", table}})},
      {"unexpected member", rawArchive({{"tempfoodb.dat", table}, {"run.sh", "echo"}})},
      {"no table member", rawArchive({{"notes.txt", "x"}})},
      {"not a table", rawArchive({{"tempfoodb.dat", QByteArray(4096, 'z')}})},
      {"wrong table", rawArchive({{"tempfoodb.dat", dayTable}})},
      {"truncated", truncated},
      {"empty", QByteArray()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_TRUE(app.write(QStringLiteral("UserFile/hostile.Cfk"), c.bytes));
    const QString file = app.file(QStringLiteral("UserFile/hostile.Cfk"));
    // Open would normally replace the table, so it is tried as well: a refused file must not cost
    // the user the foods already loaded.
    for (LibraryMode mode : {LibraryMode::Open, LibraryMode::Append}) {
      const auto r = zelk::OpenUserFoodLibrary(*dm, file, mode);
      ASSERT_FALSE(r.ok());
      EXPECT_EQ(r.outcome().failure().text, QStringLiteral("数据错误，打开文件失败. "));
      // The wheat cake from the good library is still there. A count of builtIn would mean the
      // table had been rebuilt before the file was judged.
      EXPECT_EQ(workingRows(), builtIn + 1);
      EXPECT_TRUE(dm->foods.composition.isOpen());
    }
    // A name that climbs with two dots would land outside the scratch folder, and a refused
    // library must not leave its extracted table behind either.
    EXPECT_FALSE(QFileInfo::exists(app.file(QStringLiteral("tempfoodb.dat"))));
    EXPECT_FALSE(QFileInfo::exists(app.file(QStringLiteral("Temp_/tempfoodb.dat"))));
  }
  EXPECT_TRUE(dialogs->calls().empty());
}

TEST_F(UserFoodLibrary, ValuesNoFoodHoldsAreRefusedAndLeaveTheWorkingTableAsItWas) {
  const QString good = writeLibrary(QStringLiteral("good"), {wheatCake()});
  ASSERT_TRUE(zelk::RebuildWorkingFoodTable(*dm, good).ok());
  const double inf = std::numeric_limits<double>::infinity();
  struct Case {
    const char* what;
    int k;
    double value;
    const char* edible;
  };
  // Each case breaks one rule and keeps the rest valid: values must be finite and within range,
  // and the edible portion must be a number from 0 to 100 although it is stored as text. So 250 g
  // of carbohydrate in 100 g of food is refused, and so are the texts abc, -5 and 9999.
  const Case cases[] = {
      {"infinity", nutrients::Energy, inf, "90"},       {"minus infinity", nutrients::Fat, -inf, "90"},
      {"huge", nutrients::Protein, 1.7e308, "90"},      {"negative", nutrients::Sodium, -1e9, "90"},
      {"beyond 100 g", nutrients::Carbohydrate, 250, "90"},
      {"edible portion text", nutrients::Energy, 12, "abc"},
      {"negative edible portion", nutrients::Energy, 12, "-5"},
      {"edible portion beyond 100", nutrients::Energy, 12, "9999"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Water does not occur among the nutrients of the cases, so the value under test never shares
    // a key with the valid one.
    UserFood bad{QStringLiteral("葱油饼"), {{nutrients::Water, 20}, {c.k, c.value}}};
    bad.edible = QString::fromLatin1(c.edible);
    // The bad food comes second. A row-by-row import would already have added the bean drink, so
    // the unchanged count below shows that the library is taken whole or not at all.
    const QString file = writeLibrary(QStringLiteral("bad"), {beanDrink(), bad});
    for (LibraryMode mode : {LibraryMode::Open, LibraryMode::Append}) {
      const auto r = zelk::OpenUserFoodLibrary(*dm, file, mode);
      // Comparing the whole list also shows that the refusal is told once.
      EXPECT_EQ(r.outcome().texts(), QStringList{QStringLiteral("数据错误，打开文件失败. ")});
      EXPECT_EQ(workingRows(), builtIn + 1);
      EXPECT_EQ(rowsByName().count(QStringLiteral("葱油饼")), 0u);
    }
    // The next round writes a library of the same name, so its source folder is cleared to let
    // that round start from nothing.
    QDir(app.file(QStringLiteral("src_bad"))).removeRecursively();
  }
  EXPECT_TRUE(dialogs->calls().empty());
}

// A number field holding text is refused in any row of the library, a
// value outside its range only in a row the import takes.
TEST_F(UserFoodLibrary, TextInANumberFieldOfAnyRowIsRefused) {
  const QString good = writeLibrary(QStringLiteral("good"), {wheatCake()});
  ASSERT_TRUE(zelk::RebuildWorkingFoodTable(*dm, good).ok());
  struct Case {
    const char* what;
    const char* sql;
    bool refused;
  };
  // The table gets two rows, one with the user code and one with 011101, so the two conditions hit
  // one row each. A text such as 12 g does not convert to a number, so SQLite keeps it as text
  // even in a number column. The last case puts an excessive value into the row that the import
  // skips, and the file is accepted.
  const Case cases[] = {
      {"text in a user food", "UPDATE zelk_data SET Y30 = '12 g' WHERE \"编号\" = '20111'", true},
      {"a blob in a user food", "UPDATE zelk_data SET Y66 = x'00' WHERE \"编号\" = '20111'", true},
      {"text in another food", "UPDATE zelk_data SET Y30 = 'abc' WHERE \"编号\" <> '20111'", true},
      {"beyond 100 g in another food", "UPDATE zelk_data SET Y31 = 500 WHERE \"编号\" <> '20111'", false},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A folder for each case, raw0 to raw3, so no case opens a table altered by an earlier one.
    const QString folder = app.mkdir(QStringLiteral("raw%1").arg(n++));
    ASSERT_TRUE(layouts::createTable(layouts::Layout::UserFoods, folder, QStringLiteral("TempFoodb.dat")));
    db::Table t;
    t.bind(folder, QStringLiteral("TempFoodb.dat"));
    t.open();
    UserFood other = beanDrink();
    other.code = QStringLiteral("011101");
    other.name = QStringLiteral("非用户食物");
    appendFoods(t, {beanDrink(), other});
    const QString path = t.filePath();
    // The engine lets go of the file before SQLite changes it and before it is packed. The path is
    // taken first, while the table is still open.
    t.close();
    runSql(path, c.sql);
    const QString file = app.file(QStringLiteral("UserFile/raw.Cfk"));
    QFile::remove(file);
    // Packed by hand and not through writeLibrary, because the SQL has to run between writing the
    // table and packing it.
    ASSERT_TRUE(ctx.backupFile1.pack({path}, file));
    for (LibraryMode mode : {LibraryMode::Open, LibraryMode::Append}) {
      // Inside the mode loop, since an accepted import changes the table: both modes start from
      // the built-in foods plus the wheat cake.
      ASSERT_TRUE(zelk::RebuildWorkingFoodTable(*dm, good).ok());
      const auto r = zelk::OpenUserFoodLibrary(*dm, file, mode);
      if (c.refused) {
        EXPECT_EQ(r.outcome().texts(), QStringList{QStringLiteral("数据错误，打开文件失败. ")});
        EXPECT_EQ(workingRows(), builtIn + 1);
      } else {
        ASSERT_TRUE(r.ok());
        // One of the two rows goes in. The row with 500 was passed over for its code, so its value
        // did not matter.
        EXPECT_EQ(r.value().appended, 1);
        EXPECT_EQ(rowsByName().count(QStringLiteral("非用户食物")), 0u);
      }
    }
  }
  EXPECT_TRUE(dialogs->calls().empty());
}

TEST_F(UserFoodLibrary, AStaleMemberOfAnEarlierOpenIsNeverRead) {
  // A member left in the scratch folder by an earlier open...
  const QString good = writeLibrary(QStringLiteral("stale"), {wheatCake()});
  const auto& staged = readAll(app.file(QStringLiteral("src_stale/w.dat")));
  // The same table is put into two folders, so a stale copy in either would be noticed.
  app.write(QStringLiteral("Temp_/TempFoodb.dat"), staged);
  app.write(QStringLiteral("Temps/TempFoodb.dat"), staged);
  // ...does not count for a file that holds no member table.
  ASSERT_TRUE(app.write(QStringLiteral("UserFile/none.Cfk"), rawArchive({{"tempfoodb.idx", "x"}})));
  EXPECT_FALSE(zelk::OpenUserFoodLibrary(*dm, app.file(QStringLiteral("UserFile/none.Cfk")),
                                         LibraryMode::Append)
                   .ok());
  // Had the stale table been read, Append would have added the wheat cake and the count would be
  // builtIn + 1.
  EXPECT_EQ(workingRows(), builtIn);
  (void)good;
}

// Old layouts, as our engine writes them: code, name, edible portion, then
// (with 性味 ahead of them) the older values y01.. so that the first eight
// current values stand at fields 26..33 (27..34 with 性味), the old
// numbering Y37..Y55, the named extras, and the categories.
namespace {

// The position of the fields matters here, not just their names. Three leading fields and
// twenty-two older values make Y29 the 26th field, and 性味 shifts it to the 27th. Adding or
// removing a field ahead of Y29 would make this a layout the conversion does not know.
db::FieldDefs oldLayout(bool taste, bool extras) {
  db::FieldDefs f{db::str(QStringLiteral("编号"), 8), db::str(QStringLiteral("食物名称"), 30),
                  db::str(QStringLiteral("SBS"), 4)};
  if (taste) f.push_back(db::str(QStringLiteral("性味"), 10));
  // The number is padded to two digits, so 1 gives y01 and 22 gives y22.
  for (int i = 1; i <= 22; ++i)
    f.push_back(db::flt(QStringLiteral("y%1").arg(i, 2, 10, QLatin1Char('0'))));
  for (int i = 29; i <= 36; ++i) f.push_back(db::flt(QStringLiteral("Y%1").arg(i)));
  for (int i = 37; i <= 55; ++i) f.push_back(db::flt(QStringLiteral("Y%1").arg(i)));
  if (extras) {
    for (const char* n : {"Y56", "维生素K", "泛酸", "生物素", "食物胆碱", "大豆异黄酮"})
      f.push_back(db::flt(QString::fromUtf8(n)));
  }
  f.push_back(db::str(QStringLiteral("类别1"), 18));
  f.push_back(db::str(QStringLiteral("类别2"), 16));
  f.push_back(db::str(QStringLiteral("类别3"), 10));
  return f;
}

}  // namespace

TEST_F(UserFoodLibrary, OlderLayoutsAreConvertedAndAnIncompatibleOneIsRefused) {
  struct Case {
    const char* what;
    bool taste;
    bool extras;
    bool imported;
  };
  // The extra fields are accepted together with 性味, and the layout without either is accepted too.
  // Extras without 性味 make the combination that is refused.
  const Case cases[] = {{"with 性味", true, true, true},
                        {"without 性味", false, false, true},
                        {"without 性味, with Y56", false, true, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The two flags form the folder number, so the cases use old_3, old_0 and old_1 and do not
    // meet.
    const QString folder =
        app.mkdir(QStringLiteral("old_") + QString::number(int(c.taste) * 2 + int(c.extras)));
    db::Table t;
    t.bind(folder, QStringLiteral("userfdb.dat"));
    t.createTable(oldLayout(c.taste, c.extras));
    t.open();
    for (const QString& code : {kUser, QStringLiteral("011101")}) {
      t.append();
      t.setValue(QStringLiteral("编号"), code);
      t.setValue(QStringLiteral("食物名称"), QStringLiteral("旧食物") + code);
      t.setValue(QStringLiteral("SBS"), QStringLiteral("80"));
      // Each field holds its own number, so a converted value names the field it came from: 37
      // found in Y40 came from the old Y37.
      for (int i = 29; i <= 55; ++i) t.setValue(QStringLiteral("Y%1").arg(i), double(i));
      // Must follow the loop, which has just put 45 into this field.
      t.setValue(QStringLiteral("Y45"), QVariant());  // old calcium: none, becomes 0
      if (c.extras) t.setValue(QStringLiteral("维生素K"), 7.5);
      t.setValue(QStringLiteral("类别1"), QStringLiteral("谷类及制品"));
      t.post();
    }
    t.close();
    const QString file = app.file(QStringLiteral("UserFile/old.Cfk"));
    QFile::remove(file);
    ASSERT_TRUE(ctx.backupFile1.pack({folder + QStringLiteral("/userfdb.dat")}, file));
    // An empty path rebuilds the table from the built-in foods alone, which clears what the
    // previous case imported.
    ASSERT_TRUE(zelk::RebuildWorkingFoodTable(*dm, QString()).ok());
    const auto r = zelk::OpenUserFoodLibrary(*dm, file, LibraryMode::Open);
    if (!c.imported) {
      ASSERT_FALSE(r.ok());
      EXPECT_EQ(r.outcome().failure().text, QStringLiteral("此版本数据不兼容，请与客服联系解决。"));
      EXPECT_EQ(workingRows(), builtIn);
      continue;
    }
    ASSERT_TRUE(r.ok());
    EXPECT_EQ(r.value().appended, 1);  // only the user food
    const auto rows = rowsByName();
    const auto& row = rows.at(QStringLiteral("旧食物") + kUser);
    auto at = [&](const char* field) { return row.at(QString::fromUtf8(field)); };
    EXPECT_DOUBLE_EQ(at("Y29").toDouble(), 29);  // the first eight in place
    EXPECT_DOUBLE_EQ(at("Y36").toDouble(), 36);
    EXPECT_DOUBLE_EQ(at("Y40").toDouble(), 37);  // old Y37 is vitamin B1
    EXPECT_DOUBLE_EQ(at("Y38").toDouble(), 44);  // old Y44 is vitamin E
    EXPECT_DOUBLE_EQ(at("Y55").toDouble(), 55);  // iodine keeps its field
    EXPECT_FALSE(at("Y48").isNull());
    EXPECT_DOUBLE_EQ(at("Y48").toDouble(), 0);  // calcium had none
    if (c.taste) {
      EXPECT_DOUBLE_EQ(at("Y39").toDouble(), 7.5);  // vitamin K by name
      // The fill loop ends at Y55, so Y56 exists in this layout but was never given a value.
      EXPECT_TRUE(at("Y37").isNull());              // its Y56 held none
    } else {
      EXPECT_TRUE(at("Y39").isNull());
    }
  }
}

TEST_F(UserFoodLibrary, AFailedSaveSaysSoAndLeavesTheOldFileAsItWas) {
  const QString file = writeLibrary(QStringLiteral("keep"), {wheatCake()});
  const QByteArray before = readAll(file);
  // A folder where the file should be cannot be replaced.
  const QString blocked = app.mkdir(QStringLiteral("UserFile/blocked.Cfk"));
  const zelk::Outcome o = zelk::SaveUserFoods(ctx.appFolder(), ctx.backupFile1, working(), blocked);
  ASSERT_FALSE(o.ok());
  EXPECT_EQ(o.failure().text, QStringLiteral("磁盘错误！"));
  // The save aimed at the blocked name must not touch the library beside it, so that file is
  // compared byte for byte.
  EXPECT_EQ(readAll(file), before);
}

// A kill right after the save put the new file in place of the old one
// leaves the new library whole, and nothing of the save beside it.
TEST_F(UserFoodLibrary, AKillRightAfterTheSaveLeavesTheNewLibraryWhole) {
  const QString file = writeLibrary(QStringLiteral("killed"), {wheatCake()});
  ASSERT_TRUE(zelk::RebuildWorkingFoodTable(*dm, file).ok());
  appendFoods(dm->foods.composition, {beanDrink()});
  // Closed before the child process starts, so the added bean drink is in the file that the child
  // saves from.
  dm->foods.composition.close();
  EXPECT_EXIT(
      {
        qputenv("ZELK_ABORT_AT", "userfoods-renamed");
        (void)zelk::SaveUserFoods(ctx.appFolder(), ctx.backupFile1, working(), file);
        std::_Exit(0);
      },
      ::testing::KilledBySignal(SIGABRT), "");
  ASSERT_TRUE(zelk::RebuildWorkingFoodTable(*dm, file).ok());
  // The bean drink was in the working table alone until the save. As the rebuild reads the library
  // file, finding two foods shows that the new file was complete when the process died.
  EXPECT_EQ(dm->foods.composition.recordCount(), builtIn + 2);
  EXPECT_EQ(rowsByName().count(QStringLiteral("Soy豆浆")), 1u);
  EXPECT_EQ(QDir(QFileInfo(file).path()).entryList(QDir::Files).filter(QStringLiteral("killed.")),
            QStringList{QStringLiteral("killed.Cfk")});
}

TEST_F(UserFoodLibrary, NamesFoldOnlyAsciiLetters) {
  // The characters @ and [ stand just outside A to Z, and the backquote and { just outside a to z,
  // so a range wrong by one would change them. Accented letters stay as they are, which a Unicode
  // lower-casing would not leave alone.
  const std::pair<const char*, const char*> cases[] = {
      {"Soy豆浆ABC", "soy豆浆abc"}, {"豆浆", "豆浆"},         {"", ""},
      {"AZ", "az"},                 {"@[`{", "@[`{"},         {"az09-", "az09-"},
      {"ÀÉ豆", "ÀÉ豆"},           {"麦饼Z", "麦饼z"},
  };
  for (const auto& [name, folded] : cases)
    EXPECT_EQ(zelk::FoldedFoodName(QString::fromUtf8(name)), QString::fromUtf8(folded)) << name;
  // Full-width letters are other characters.
  EXPECT_NE(zelk::FoldedFoodName(QStringLiteral("Ａ")), QStringLiteral("ａ"));
}
