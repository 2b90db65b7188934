// The dish texts (widths in GBK bytes, the editing of one box, outside text
// files), the name search with its marks, the copy of appended dishes into a
// category with each answer to the duplicate question, clearing the
// library, and the values of the export sheet.
#include "core/dishes/DishExport.h"
#include "core/dishes/DishSets.h"
#include "core/dishes/DishTexts.h"
#include "core/settings/Settings.h"
#include "platform/text/Gbk.h"
#include "tests/core/DishLibraryRig.h"

#include <QFile>

namespace {

using namespace dishrig;
namespace texts = zelk::dishtexts;
using texts::Box;

const QString kMark = QStringLiteral("CxBJ");

// ---- widths ---------------------------------------------------------------------

TEST(DishTexts, EditsStayInsideTheWidthAndLongInsertionsAreCutAtACharacterWithAWarning) {
  // The expected text is what remains after the inserted part has been shortened; the text around
  // the insertion is kept. For "ab" edited to "a汉字b" at width 4, the new text needs 1 + 2 + 2 + 1
  // = 6 bytes, so 字 goes and "a汉b" fits exactly. A warning is due when an insertion of several
  // characters is cut, not when a single typed character finds no room.
  const QString han15 = QStringLiteral("咸鲜香辣甜酸麻苦清淡浓郁爽滑嫩");  // 15 characters
  // Two bytes per character make 15 characters exactly as long as 口味 is wide. The cases below rely
  // on that.
  ASSERT_EQ(gbk::byteLength(han15), 30);
  struct Case {
    QString before, after;
    // The width is in GBK bytes, and 0 means no limit.
    int width;
    QString text;
    // The two flags are separate: cut says the text was shortened, warn that the user should be
    // told. An emoji is two QChars but one character, so typing it at the full width is cut
    // without a warning.
    bool cut, warn;
  };
  const Case cases[] = {
      // A paste of 40 bytes into the empty 口味: 30 bytes kept, whole characters.
      {QString(), han15 + QStringLiteral("五个汉字"), 30, han15, true, true},
      // An odd byte left: the character that would be split goes.
      {QStringLiteral("a"), QStringLiteral("a") + han15, 30, QStringLiteral("a") + han15.left(14),
       true, true},
      // One more character typed at the width: input stops, no warning.
      {han15, han15 + QStringLiteral("甜"), 30, han15, true, false},
      {han15.left(14), han15.left(14) + QStringLiteral("x"), 30,
       han15.left(14) + QStringLiteral("x"), false, false},
      // Typed in the middle: the rest of the text stays.
      {QStringLiteral("ab"), QStringLiteral("a汉字b"), 4, QStringLiteral("a汉b"), true, true},
      // A line feed is stored as CRLF: two bytes.
      {QStringLiteral("ab"), QStringLiteral("ab\n"), 3, QStringLiteral("ab"), true, false},
      // The memo has no width.
      {QString(), han15 + han15 + han15, 0, han15 + han15 + han15, false, false},
      // A character outside the basic plane is never split.
      {QStringLiteral("a"), QStringLiteral("a😀"), 1, QStringLiteral("a"), true, false},
  };
  for (const Case& c : cases) {
    const texts::FittedEdit f = texts::fitEdit(c.before, c.after, c.width);
    EXPECT_EQ(f.text, c.text) << c.after.toStdString();
    EXPECT_EQ(f.cut, c.cut) << c.after.toStdString();
    EXPECT_EQ(f.warn, c.warn) << c.after.toStdString();
    // A width of 0 is no limit, so the bound is checked for positive widths alone. The count is
    // taken on the stored form, where a line feed costs two bytes.
    if (c.width > 0) {
      EXPECT_LE(texts::storedBytes(f.text), c.width);
    }
  }
  EXPECT_EQ(texts::storedText(QStringLiteral("a\nb")), QStringLiteral("a\r\nb"));
  // Both CRLF and a lone CR become a line feed when shown, so old texts with either ending read
  // alike.
  EXPECT_EQ(texts::shownText(QStringLiteral("a\r\nb\rc")), QStringLiteral("a\nb\nc"));
  // The fields and their widths as the text table holds them.
  const struct {
    Box box;
    const char* field;
    int width;
  } fields[] = {{Box::Method, "做法", 0},          {Box::Features, "Field_特点", 200},
                {Box::Properties, "性味", 50},     {Box::Extras, "Field_辅料", 200},
                {Box::Effects, "Field_功效", 100}, {Box::Taste, "口味", 30},
                {Box::Suitable, "宜", 100},        {Box::Avoid, "忌", 100}};
  // The widths are also compared with the table layout. If one side were changed alone, the editor
  // would allow more than the field holds or cut too early.
  const db::FieldDefs defs = layouts::fields(layouts::Layout::DishText);
  for (const auto& f : fields) {
    EXPECT_EQ(texts::fieldOf(f.box), QString::fromUtf8(f.field));
    EXPECT_EQ(texts::widthOf(f.box), f.width);
    for (const db::FieldDef& d : defs) {
      if (d.name == QString::fromUtf8(f.field) && f.width > 0) {
        EXPECT_EQ(d.size, f.width) << f.field;
      }
    }
  }
}

class DishTextRowTest : public DishLibraryRig {};

TEST_F(DishTextRowTest, FortyBytesOfTasteAreStoredAsThirtyWithAWarning) {
  showCategory(3);
  // The dish already has a text row, so the write goes into an existing row and does not have to
  // create one.
  ASSERT_TRUE(texts::hasTextRow(dm->dishLibrary).value());
  // The leading "a" makes the length odd: 1 + 19 × 2 + 1 = 40 bytes. Without it the cut would fall
  // neatly between two characters at 30.
  const QString forty = QStringLiteral("a") +
                        QStringLiteral("咸鲜香辣甜酸麻苦清淡浓郁爽滑嫩甜酸苦辣") +
                        QStringLiteral("b");
  ASSERT_EQ(gbk::byteLength(forty), 40);
  // A shortened text is still a successful write; the cut is reported as a message in the outcome.
  const zelk::Outcome written = texts::WriteText(dm->dishLibrary, Box::Taste, forty);
  EXPECT_TRUE(written.ok());
  EXPECT_EQ(written.texts(), QStringList{texts::cutWarning(30)});
  const QStringList stored =
      working("CYBaseT.dat", "口味", db::Filter::equals(kLink, QStringLiteral("3番茄炒蛋")));
  ASSERT_EQ(stored.size(), 1);
  // 1 + 14 characters: the fifteenth would have been split.
  EXPECT_EQ(stored[0], forty.left(15));
  // 1 + 14 × 2 = 29 bytes. One more character would make 31 and pass the width of 30.
  EXPECT_EQ(gbk::byteLength(stored[0]), 29);
}

TEST_F(DishTextRowTest, EditingPostsAndComparesAndFollowsItsDish) {
  showCategory(3);
  // One editing object serves the three edits below, each a begin for a box followed by a finish
  // with the new text.
  texts::TextEditing editing(dm->dishLibrary);
  ASSERT_TRUE(editing.begin(Box::Method).value());
  EXPECT_EQ(texts::currentText(dm->dishLibrary, Box::Method).value(),
            QStringLiteral("先炒蛋，\n再下番茄。"));
  // Starts as true so that the false expected below must have been set by finish.
  bool changed = true;
  // The same text is handed back with line feeds while the table holds CRLF. The comparison must
  // not take the different line endings for a change.
  ASSERT_TRUE(editing.finish(QStringLiteral("先炒蛋，\n再下番茄。"), &changed).ok());
  EXPECT_FALSE(changed);

  ASSERT_TRUE(editing.begin(Box::Method).value());
  ASSERT_TRUE(editing.finish(QStringLiteral("先炒蛋，\n再下番茄，\n出锅。"), &changed).ok());
  EXPECT_TRUE(changed);
  EXPECT_EQ(working("CYBaseT.dat", "做法", db::Filter::equals(kLink, QStringLiteral("3番茄炒蛋"))),
            QStringList{QStringLiteral("先炒蛋，\r\n再下番茄，\r\n出锅。")});

  // The second dish has no text row yet: the editing makes it.
  {
    // The move is made with dishRewrite guarded for the length of the block, and filterDetails is
    // then called to bring the ingredient and text tables to the new dish.
    zelk::FlagGuard rewriting(dm->flags.dishRewrite);
    dm->dishLibrary.dishes.setRecNo(2);
    files->filterDetails();
  }
  ASSERT_EQ(dm->dishLibrary.dishes.field(QStringLiteral("Name")).asString(),
            QStringLiteral("蛋糕"));
  ASSERT_TRUE(editing.begin(Box::Suitable).value());
  // The dish table moves on before the text is posted: it still goes to 蛋糕.
  {
    zelk::FlagGuard rewriting(dm->flags.dishRewrite);
    dm->dishLibrary.dishes.setRecNo(1);
    files->filterDetails();
  }
  // The text goes to the dish that was current at begin, not to the one current now. Otherwise
  // 番茄炒蛋 would receive the text written for 蛋糕.
  ASSERT_TRUE(editing.finish(QStringLiteral("老人儿童"), &changed).ok());
  EXPECT_TRUE(changed);
  // Exactly one row for the key: the editing created the missing text row once.
  EXPECT_EQ(working("CYBaseT.dat", "宜", db::Filter::equals(kLink, QStringLiteral("3蛋糕"))),
            QStringList{QStringLiteral("老人儿童")});
  // One empty string, not an empty list: the row of 番茄炒蛋 exists and its 宜 is untouched.
  EXPECT_EQ(working("CYBaseT.dat", "宜", db::Filter::equals(kLink, QStringLiteral("3番茄炒蛋"))),
            QStringList{QString()});
}

TEST_F(DishTextRowTest, OutsideTextFilesInGbkOrUtf8WithItsMark) {
  // Writes the bytes as given and returns the path. The file is closed, and its contents flushed,
  // when f is destroyed at the end of the lambda, so the readers below see it complete.
  auto write = [&](const char* name, const QByteArray& bytes) {
    QFile f(app.file(QString::fromUtf8(name)));
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
    return f.fileName();
  };
  const QString gbkFile = write("gbk.txt", gbk::encode(QStringLiteral("红烧\r\n小火慢炖")));
  // The three leading bytes are the UTF-8 byte order mark. It selects the decoding and must not
  // turn up in the text that is read.
  const QString utf8File =
      write("utf8.txt", QByteArray("\xEF\xBB\xBF") + QStringLiteral("红烧\n小火").toUtf8());
  EXPECT_EQ(texts::ReadTextFile(gbkFile).value(), QStringLiteral("红烧\n小火慢炖"));
  EXPECT_EQ(texts::ReadTextFile(utf8File).value(), QStringLiteral("红烧\n小火"));
  const auto missing = texts::ReadTextFile(app.file(QStringLiteral("none.txt")));
  ASSERT_FALSE(missing.ok());
  EXPECT_EQ(missing.outcome().texts(), QStringList{QStringLiteral("文件不存在")});
  // A file longer than its box is cut to what the box holds and says so.
  const QString longFile = write("long.txt", gbk::encode(QString(200, QChar(0x7EA2))));
  const int width = texts::widthOf(Box::Properties);
  // With a width of 0 nothing would be cut, and the check after it would prove nothing.
  ASSERT_GT(width, 0);
  const auto cut = texts::ReadTextFileForBox(longFile, Box::Properties);
  ASSERT_TRUE(cut.ok());
  // Half the width, because this character takes two bytes: 25 characters for 50 bytes.
  EXPECT_EQ(cut.value(), QString(width / 2, QChar(0x7EA2)));
  EXPECT_EQ(cut.outcome().texts(), QStringList{texts::cutWarning(width)});
  // This text needs 4 + 2 + 8 = 14 bytes including its CRLF, so it fits and brings no warning.
  EXPECT_TRUE(texts::ReadTextFileForBox(gbkFile, Box::Properties).outcome().texts().isEmpty());
  EXPECT_FALSE(
      texts::ReadTextFileForBox(app.file(QStringLiteral("none.txt")), Box::Properties).ok());
  EXPECT_EQ(texts::largeWindowHeader(Box::Extras), QStringLiteral("辅料名称"));
  EXPECT_EQ(texts::largeWindowHeader(Box::Method), QStringLiteral("菜肴做法"));
}

// ---- search -----------------------------------------------------------------------

class DishSearchTest : public DishLibraryRig {};

TEST_F(DishSearchTest, MarksWholeCharacterMatchesAndShowsOnlyThose) {
  showCategory(1);
  // The last argument is the category to show when nothing matches; the failed search further down
  // returns to it. A successful search leaves it and shows the matches from category 3.
  auto found = zelk::SearchDishByName(dm->dishLibrary, QStringLiteral("蛋"), 1);
  ASSERT_TRUE(found.ok());
  EXPECT_TRUE(found.value());
  // The marks are written to the table itself, in file order: 番茄炒蛋 and 蛋糕 match, 红烧肉 does not.
  EXPECT_EQ(working("CYBaseM.dat", "CxBJ"),
            (QStringList{QStringLiteral("*"), QStringLiteral("*"), QString()}));
  EXPECT_EQ(column(dm->dishLibrary.dishes, QStringLiteral("Name")),
            (QStringList{QStringLiteral("番茄炒蛋"), QStringLiteral("蛋糕")}));

  // A text whose GBK bytes run across the two characters of 蛋糕 is no match.
  const QByteArray cake = gbk::encode(QStringLiteral("蛋糕"));
  // Takes the second byte of 蛋 and the first byte of 糕, which together decode to a different
  // character.
  const QString across = gbk::decode(cake.mid(1, 2));
  // These three checks make sure the sample is worth testing: it is one character, it is not 蛋,
  // and a search on raw bytes would find it in 蛋糕.
  ASSERT_EQ(across.size(), 1);
  ASSERT_NE(across, QStringLiteral("蛋"));
  ASSERT_TRUE(cake.contains(gbk::encode(across)));
  found = zelk::SearchDishByName(dm->dishLibrary, across, 1);
  ASSERT_TRUE(found.ok());
  // Finding nothing is a successful result with the value false, not a failure.
  EXPECT_FALSE(found.value());
  // Every mark is cleared and the category shows again.
  EXPECT_EQ(working("CYBaseM.dat", "CxBJ"), (QStringList{QString(), QString(), QString()}));
  EXPECT_EQ(column(dm->dishLibrary.dishes, QStringLiteral("Name")),
            QStringList{QStringLiteral("红烧肉")});

  const auto empty = zelk::SearchDishByName(dm->dishLibrary, QString(), 1);
  EXPECT_EQ(empty.outcome().texts(), QStringList{QStringLiteral("请输入食物名称！")});
}

// ---- the appended library ------------------------------------------------------------

class DishAppendTest : public DishLibraryRig {
 protected:
  // The appended library: category 0 with two dishes of names the working
  // category 3 has (番茄炒蛋, 蛋糕), two new ones and one without a name.
  void SetUp() override {
    DishLibraryRig::SetUp();
    createWith(layouts::Layout::DishMaster, QStringLiteral("Working"),
               QStringLiteral("TempCYBaseM.dat"),
               {master(QStringLiteral("番茄炒蛋"), 0, 410),
                master(QStringLiteral("凉拌黄瓜"), 0, 200, {{1, 30}}), master(QString(), 0, 0),
                master(QStringLiteral("蛋糕"), 0, 100), master(QStringLiteral("拍黄瓜"), 0, 150)});
    // The row under "0" has the key of the nameless dish, category 0 plus an empty name. The row
    // without an ingredient name under 0凉拌黄瓜 must also stay behind when that dish is copied.
    createWith(layouts::Layout::DishIngredient, QStringLiteral("Working"),
               QStringLiteral("TempCYBaseS.dat"),
               {ingredient(QStringLiteral("0凉拌黄瓜"), QStringLiteral("黄瓜"), 200, {{1, 30}}),
                ingredient(QStringLiteral("0凉拌黄瓜"), QString(), 5),
                ingredient(QStringLiteral("0"), QStringLiteral("孤儿"), 10),
                ingredient(QStringLiteral("0番茄炒蛋"), QStringLiteral("番茄"), 260),
                ingredient(QStringLiteral("0拍黄瓜"), QStringLiteral("黄瓜"), 150)});
    createWith(
        layouts::Layout::DishText, QStringLiteral("Working"), QStringLiteral("TempCYBaseT.dat"),
        {{{kLink, QStringLiteral("0凉拌黄瓜")}, {QStringLiteral("口味"), QStringLiteral("爽口")}},
         {{kLink, QStringLiteral("0")}, {QStringLiteral("口味"), QStringLiteral("孤儿")}}});
    // Must be set before the library is opened: the appended dishes are in category 0, and the
    // count of 5 below includes the nameless one.
    files->dishCategory = 0;
    ASSERT_TRUE(files->OpenWorkingDishLibrary(QStringLiteral("Temp")).ok());
    ASSERT_EQ(dm->dishLibrary.dishes.recordCount(), 5);
  }
  QStringList namesIn(int category) {
    return working("CYBaseM.dat", "Name",
                   db::Filter::equals(QStringLiteral("类别"), QString::number(category)));
  }
};

TEST_F(DishAppendTest, EachAnswerToTheDuplicateQuestion) {
  using zelk::DuplicateAnswer;
  struct Case {
    // The answers are given out in order, one for each question.
    std::vector<DuplicateAnswer> answers;
    int asked;
    // The names that should be new in category 3, in the order of the appended library.
    QStringList added;
  };
  const Case cases[] = {
      {{DuplicateAnswer::Skip, DuplicateAnswer::Skip},
       2,
       {QStringLiteral("凉拌黄瓜"), QStringLiteral("拍黄瓜")}},
      {{DuplicateAnswer::SkipAll}, 1, {QStringLiteral("凉拌黄瓜"), QStringLiteral("拍黄瓜")}},
      // Cancelled at the first duplicate: nothing before it to keep.
      {{DuplicateAnswer::Cancel}, 1, {}},
      // Cancelled at the second: 凉拌黄瓜 stays.
      {{DuplicateAnswer::Skip, DuplicateAnswer::Cancel}, 2, {QStringLiteral("凉拌黄瓜")}},
  };
  // Read once before the loop, which works because each case restores the working library first.
  const QStringList before = namesIn(3);
  for (const Case& c : cases) {
    // A fresh working copy for each case.
    ASSERT_TRUE(files->CopyDishLibraryToWorking().ok());
    ASSERT_TRUE(files->OpenWorkingDishLibrary(QStringLiteral("Temp")).ok());
    size_t next = 0;
    QStringList asked;
    // Dishes are taken in table order. For Skip then Cancel: 番茄炒蛋 is skipped, 凉拌黄瓜 is added, the
    // nameless dish is passed over, 蛋糕 cancels, and 拍黄瓜 is not reached. That makes two questions
    // and one dish added.
    const auto appended =
        zelk::AppendDishesToCategory(dm->dishLibrary, 3, [&](const QString& name) {
          asked << name;
          // A question beyond the scripted answers is met with Cancel, which ends the run, and the
          // count of questions then shows the surplus.
          return next < c.answers.size() ? c.answers[next++] : DuplicateAnswer::Cancel;
        });
    // Cancelling is not a failure: the result is successful and carries the number of dishes added
    // up to then.
    ASSERT_TRUE(appended.ok());
    EXPECT_EQ(appended.value(), c.added.size());
    EXPECT_EQ(asked.size(), c.asked);
    EXPECT_EQ(asked.first(), QStringLiteral("番茄炒蛋"));
    // The new dishes follow the existing ones, and the skipped duplicates appear no second time.
    EXPECT_EQ(namesIn(3), before + c.added);
  }
  // The rows of an appended dish are relinked; the nameless dish brought
  // none of its rows.
  EXPECT_EQ(
      working("CYBaseS.dat", "原料名称", db::Filter::equals(kLink, QStringLiteral("3凉拌黄瓜"))),
      QStringList{QStringLiteral("黄瓜")});
  // The ingredient row carries the category in its own field as well as in the link key, and both
  // must change from 0 to 3.
  EXPECT_EQ(working("CYBaseS.dat", "类别", db::Filter::equals(kLink, QStringLiteral("3凉拌黄瓜"))),
            QStringList{QStringLiteral("3")});
  EXPECT_EQ(working("CYBaseT.dat", "口味", db::Filter::equals(kLink, QStringLiteral("3凉拌黄瓜"))),
            QStringList{QStringLiteral("爽口")});
  EXPECT_EQ(working("CYBaseS.dat", "原料名称",
                    db::Filter::equals(QStringLiteral("原料名称"), QStringLiteral("孤儿"))),
            QStringList{});
  // "3" would be the key of a nameless dish in category 3. A row found here would mean that the
  // orphan text had been relinked.
  EXPECT_TRUE(
      working("CYBaseT.dat", "口味", db::Filter::equals(kLink, QStringLiteral("3"))).isEmpty());
  EXPECT_TRUE(
      working("CYBaseM.dat", "Name", db::Filter::isEmpty(QStringLiteral("Name"))).isEmpty());
  EXPECT_EQ(working("CYBaseM.dat", "总量", db::Filter::equals(kLink, QStringLiteral("3凉拌黄瓜"))),
            QStringList{QStringLiteral("200")});
}

TEST_F(DishAppendTest, TheDefaultQuestionHasTheThreeButtons) {
  dialogs->answer(1);  // 自动追加
  const auto appended = zelk::AppendDishesToCategory(dm->dishLibrary, 3);
  ASSERT_TRUE(appended.ok());
  // Two duplicates but one question: the second button settles the remaining ones too, as SkipAll
  // does.
  EXPECT_EQ(appended.value(), 2);
  ASSERT_EQ(dialogs->calls().size(), 1u);
  EXPECT_EQ(dialogs->calls()[0].text,
            QStringLiteral("\n  菜肴“番茄炒蛋”已存在，点击下面按钮选择操作"));
  EXPECT_EQ(
      dialogs->calls()[0].buttons,
      (QStringList{QStringLiteral("不追加"), QStringLiteral("自动追加"), QStringLiteral("取消")}));
  // Into an empty category nothing is asked.
  dialogs->clear();
  // Four of the five dishes: with no duplicates everything is copied but the nameless one.
  EXPECT_EQ(zelk::AppendDishesToCategory(dm->dishLibrary, 7).value(), 4);
  EXPECT_TRUE(dialogs->calls().empty());
}

// ---- clearing -------------------------------------------------------------------------

class DishClearTest : public DishLibraryRig {};

TEST_F(DishClearTest, ClearingEmptiesAllThreeTablesAndForgetsTheFile) {
  // Gives the library a remembered file, so that forgetting it can be seen after the clearing.
  ASSERT_TRUE(zelk::WriteOptionString(ctx, zelk::dishlib::kSection, zelk::dishlib::kFileKey,
                                      app.file(QStringLiteral("UserFile/a.Cys"))));
  dialogs->answer(ui::MsgResult::No);
  auto cleared = zelk::ConfirmClearLibrary(*files, dm->dishLibrary,
                                           QStringLiteral("将要删除全部食物，清空菜肴库"));
  ASSERT_TRUE(cleared.ok());
  // A refusal is a successful result with the value false, and the three dishes are still there.
  EXPECT_FALSE(cleared.value());
  EXPECT_EQ(working("CYBaseM.dat", "Name").size(), 3);
  ASSERT_EQ(dialogs->calls().size(), 1u);
  // The caller passes just the middle of the sentence; the indent, the closing question and the
  // line feed are added to it.
  EXPECT_EQ(dialogs->calls()[0].text, QStringLiteral("  将要删除全部食物，清空菜肴库，继续吗？\n"));

  dialogs->answer(ui::MsgResult::Yes);
  cleared = zelk::ConfirmClearLibrary(*files, dm->dishLibrary,
                                      QStringLiteral("将要删除全部食物，清空菜肴库"));
  ASSERT_TRUE(cleared.ok());
  EXPECT_TRUE(cleared.value());
  for (const char* file : {"CYBaseM.dat", "CYBaseS.dat", "CYBaseT.dat"})
    EXPECT_TRUE(working(file, "关联").isEmpty()) << file;
  // The tables are emptied, not shut: the dish table must stay open for the new dish put in below.
  EXPECT_TRUE(dm->dishLibrary.dishes.isOpen());
  EXPECT_EQ(zelk::ReadOptionString(ctx, zelk::dishlib::kSection, zelk::dishlib::kFileKey),
            QString());
  // With no file remembered, the default library name is used.
  EXPECT_EQ(QFileInfo(files->RememberedLibraryFile()).fileName(),
            QStringLiteral("用户菜肴库.Cys"));

  // A new dish of a cleared name finds no old texts under its link key.
  put(dm->dishLibrary.dishes, master(QStringLiteral("番茄炒蛋"), 3, 0));
  showCategory(3);
  EXPECT_TRUE(zelk::dishtexts::currentText(dm->dishLibrary, Box::Taste).value().isEmpty());
  // An empty library is cleared without a question.
  dialogs->answer(ui::MsgResult::Yes);
  // Removes the dish just added, which is why it still needs an answer. The calls are cleared
  // afterwards so that the last check sees the third clearing alone.
  ASSERT_TRUE(zelk::ConfirmClearLibrary(*files, dm->dishLibrary, QStringLiteral("x")).value());
  dialogs->clear();
  EXPECT_TRUE(zelk::ConfirmClearLibrary(*files, dm->dishLibrary, QStringLiteral("x")).value());
  EXPECT_TRUE(dialogs->calls().empty());
}

// ---- the export sheet ---------------------------------------------------------------

TEST(DishExportValues, PerHundredGramsRoundHalfToEvenWithTheirDecimals) {
  struct Case {
    int k;
    QVariant total;
    QVariant value;
    const char* shown;
  };
  const Case cases[] = {
      {1, 400.0, 300.0, "75"},    {1, 400.0, 302.0, "76"},  // 75.5 to even
      {1, 400.0, 306.0, "76"},                              // 76.5 to even
      {2, 400.0, 20.25, "5.1"},   {2, 400.0, 20.0, "5"},
      {8, 400.0, 0.125, "0.03"},  {8, 100.0, 0.125, "0.12"},  // vitamin D: 2 decimals
      {11, 100.0, 0.375, "0.38"}, {1, 0.0, 300.0, "0"},
      {1, -5.0, 300.0, "0"},      {1, 400.0, QVariant(), "－"},
      {8, 0.0, QVariant(), "－"},
  };
  for (const Case& c : cases) {
    const QString got = zelk::dishexport::Per100Text(c.k, c.total, c.value);
    EXPECT_EQ(got, QString::fromUtf8(c.shown)) << c.k << " " << c.value.toDouble();
  }
  // Energy has no decimals, vitamin D two and sodium one. Index 11 in the cases above also gets
  // two.
  EXPECT_EQ(zelk::dishexport::Per100Decimals(nutrients::VitaminD), 2);
  EXPECT_EQ(zelk::dishexport::Per100Decimals(nutrients::Energy), 0);
  EXPECT_EQ(zelk::dishexport::Per100Decimals(nutrients::Sodium), 1);
}

class DishExportSheetTest : public DishLibraryRig {};

TEST_F(DishExportSheetTest, BlocksOfIngredientsTotalsAndPerHundredGrams) {
  // A first dish without ingredients takes rows 2 and 3.
  put(dm->dishLibrary.dishes, master(QStringLiteral("=1+1"), 3, 0));
  // Shows the category after the new dish is in, so the sheet, which is built from the dish table,
  // includes it.
  showCategory(3);
  ASSERT_EQ(dm->dishLibrary.dishes.recordCount(), 3);
  QStringList titles;
  for (int k = 0; k < 28; ++k) titles << QStringLiteral("t%1").arg(k);
  const auto s = zelk::dishexport::BuildDishSheet(dm->dishLibrary, 3, titles);
  EXPECT_EQ(s.name, QStringLiteral("3"));
  // Finds a cell by row and column, both counted from 1, or gives nullptr if the sheet has none
  // there. The pointer refers into s.cells and is valid as long as s is.
  auto at = [&](int row, int column) -> const dayexport::SheetCell* {
    const dayexport::SheetCell* found = nullptr;
    for (const auto& c : s.cells)
      if (c.row == row && c.column == column) found = &c;
    return found;
  };
  // 番茄炒蛋: two ingredients, rows 2..5; 蛋糕: rows 6..7; =1+1: rows 8..9.
  ASSERT_NE(at(2, 1), nullptr);
  EXPECT_EQ(at(2, 1)->text, QStringLiteral("番茄炒蛋"));
  EXPECT_EQ(at(2, 2)->text, QStringLiteral("番茄"));
  // A block is one row per ingredient, then a row of totals and a row per 100 g. With two
  // ingredients from row 2, the totals fall in row 4 and the 100 g figures in row 5.
  EXPECT_EQ(at(4, 2)->text, QStringLiteral("合计"));
  EXPECT_EQ(at(4, 3)->kind, dayexport::ValueKind::Number);
  EXPECT_EQ(at(4, 3)->number, 400);
  EXPECT_EQ(at(5, 2)->text, QStringLiteral("100g含量"));
  EXPECT_EQ(at(5, 4)->text, QStringLiteral("75"));     // energy 300 of 400 g
  EXPECT_EQ(at(5, 5)->text, QStringLiteral("5.1"));    // protein 20.25: 5.0625
  // Nutrient k stands in column k + 3: energy, index 1, in column 4 and vitamin D, index 8, in
  // column 11.
  EXPECT_EQ(at(5, 11)->text, QStringLiteral("0.03"));  // vitamin D 0.125: 0.03125
  EXPECT_EQ(at(6, 1)->text, QStringLiteral("蛋糕"));
  EXPECT_EQ(at(8, 1)->text, QStringLiteral("=1+1"));
  // The name must be written as text, or a spreadsheet would take the leading equals sign for a
  // formula and show 2.
  EXPECT_EQ(at(8, 1)->kind, dayexport::ValueKind::Text);
  // A dish without data has no totals: "－" in both rows, never 0.
  EXPECT_EQ(at(8, 4)->text, QStringLiteral("－"));
  EXPECT_EQ(at(9, 4)->text, QStringLiteral("－"));
  EXPECT_EQ(at(4, 6)->text, QStringLiteral("－"));  // 番茄炒蛋 has no fat
  // One title row plus blocks of 4, 2 and 2 rows.
  EXPECT_EQ(s.lastRow, 9);
  ASSERT_EQ(s.merges.size(), 3u);
  // A span gives first row, first column, last row and last column: the dish name in column 1 is
  // merged over its whole block.
  EXPECT_EQ(s.merges[0], (dayexport::Span{2, 1, 5, 1}));
  EXPECT_EQ(s.merges[1], (dayexport::Span{6, 1, 7, 1}));
  EXPECT_EQ(at(1, 4)->text, QStringLiteral("t0"));
  // 28 titles starting at column 4 end at column 31.
  EXPECT_EQ(at(1, 31)->text, QStringLiteral("t27"));
}

}  // namespace
