// The food editor's model without its window: the checks of the edit box,
// the order Enter walks it, the edit state and the row moves of the view.
#include "core/foods/FoodEditorModel.h"
#include "core/settings/Settings.h"
#include "tests/core/FoodLibraryRig.h"

#include <gtest/gtest.h>

namespace {

// Each pair is a box position and its UTF-8 text. The position indexes boxes directly, so {3,
// "abc"} fills boxes[3] and unlisted boxes keep their default. A position outside the array is not
// caught here.
zelk::FoodEntry entryWith(std::initializer_list<std::pair<int, const char*>> boxes) {
  zelk::FoodEntry e;
  e.name = QStringLiteral("我的豆饼");
  e.mainCategory = QStringLiteral("干豆类及制品");
  e.subCategory = QStringLiteral("大豆");
  e.pagodaCategory = QStringLiteral("大豆类");
  for (const auto& [position, text] : boxes) e.boxes[size_t(position)] = QString::fromUtf8(text);
  return e;
}

TEST(FoodEditorEntry, TheFirstRefusedBoxByPositionWithItsMessage) {
  struct Case {
    std::initializer_list<std::pair<int, const char*>> boxes;
    // Doubles as the switch of the loop below: 0 takes the branch that expects no refusal and
    // leaves message unread.
    int refused;  // 0: none
    const char* message;
  };
  // Two cases hold a good or bad box 3 before a bad box 5: "abc" at 3 hides "-5" at 5, while "100"
  // at 3 lets the check go on to 5. "1e2" is refused although a general number parser would read
  // it as 100.
  const Case cases[] = {
      {{}, 0, ""},
      {{{1, "87.5"}, {3, "321.5"}, {5, "Tr"}}, 0, ""},
      {{{1, "101"}}, 1, "“食部”的数值“101”无效。"},
      {{{3, "abc"}, {5, "-5"}}, 3, "“能量”的数值“abc”无效。"},
      {{{3, "100"}, {5, "-5"}}, 5, "“脂肪”的数值“-5”无效。"},
      {{{39, "1e2"}}, 39, "的数值“1e2”无效。"},
  };
  for (const Case& c : cases) {
    const auto refused = zelk::FirstRefusedBox(entryWith(c.boxes));
    if (c.refused == 0) {
      // The position is streamed only when the expectation fails, which is when refused holds a
      // value, so the dereference never meets an empty optional.
      EXPECT_FALSE(refused) << refused->position;
      continue;
    }
    ASSERT_TRUE(refused) << c.refused;
    EXPECT_EQ(refused->position, c.refused);
    // Fatal on purpose, since first() on an empty list is undefined.
    ASSERT_EQ(refused->why.texts().size(), 1);
    // A part match, because the expected text for box 39 leaves out the column's name.
    EXPECT_TRUE(refused->why.texts().first().contains(QString::fromUtf8(c.message)))
        << refused->why.texts().first().toStdString();
    // The whole-entry check must give the very text of the single-box check, so the two cannot
    // drift apart.
    EXPECT_EQ(refused->why.texts().first(),
              zelk::CheckFoodBoxText(c.refused, entryWith(c.boxes).boxes[size_t(c.refused)])
                  .outcome()
                  .texts()
                  .first());
  }
}

TEST(FoodEditorEntry, TheRecordOfAnEntryTakesNumbersMarkersAndNoData) {
  // One box of each kind: a number with blanks round it, a plain number, a marker, an empty text
  // and a refused text.
  const zelk::FoodRecord r =
      zelk::FoodRecordOf(entryWith({{1, " 90 "}, {3, "321.5"}, {5, "Tr"}, {6, ""}, {7, "abc"}}));
  EXPECT_EQ(r.name, QStringLiteral("我的豆饼"));
  EXPECT_EQ(r.subCategory, QStringLiteral("大豆"));
  // The edible part stays text in the record, with its blanks trimmed: " 90 " becomes "90".
  EXPECT_EQ(r.edible, QStringLiteral("90"));
  // Box 1 is the edible part, so a value's index is its box position less 2: box 3 is read from
  // values[1].
  EXPECT_EQ(r.values[size_t(3 - 2)], 321.5);
  // A marker is stored in the same slot as a number, as the special value markerValue gives for
  // it.
  EXPECT_EQ(r.values[size_t(5 - 2)], nutrients::markerValue(nutrients::Marker::Trace));
  EXPECT_FALSE(r.values[size_t(6 - 2)]);  // empty: no data, never 0
  EXPECT_FALSE(r.values[size_t(7 - 2)]);  // refused boxes are never written
  EXPECT_TRUE(zelk::CheckFoodRecord(r).ok());
}

TEST(FoodEditorEntry, EnterWalksTheNameTheCategoriesAndTheBoxesOfThePage) {
  using namespace zelk;
  struct Case {
    int from, page, to;
  };
  // The page decides only where the walk goes from the pagoda field: box 1 on page 0, the box
  // after kFoodFirstPageLast on page 1. The last box of either page leads back to the name. The
  // closing two cases lie outside the boxes, just below the first and just past the last, and give
  // 0.
  const Case cases[] = {
      {kNameField, 0, kMainCategoryField},
      {kMainCategoryField, 0, kSubCategoryField},
      {kSubCategoryField, 1, kPagodaField},
      {kPagodaField, 0, 1},
      {kPagodaField, 1, kFoodFirstPageLast + 1},
      {1, 0, 2},
      {29, 0, 30},
      {kFoodFirstPageLast, 0, kNameField},
      {31, 1, 32},
      {kFoodGridColumns - 1, 1, kNameField},
      {0, 0, 0},
      {kFoodGridColumns, 0, 0},
  };
  for (const Case& c : cases)
    EXPECT_EQ(NextFoodEntryField(c.from, c.page), c.to) << c.from << " page " << c.page;
  EXPECT_EQ(FoodBoxPage(1), 0);
  EXPECT_EQ(FoodBoxPage(kFoodFirstPageLast), 0);
  EXPECT_EQ(FoodBoxPage(kFoodFirstPageLast + 1), 1);
}

class FoodEditorModelTest : public foodlibtest::FoodLibraryRig {
 protected:
  std::unique_ptr<zelk::FoodEditorModel> model;
  // The base set-up comes first because the model is built on its dm. A failed activate is fatal
  // and keeps the test body from running.
  void SetUp() override {
    FoodLibraryRig::SetUp();
    model = std::make_unique<zelk::FoodEditorModel>(*dm);
    ASSERT_TRUE(model->activate().ok());
  }
  // Runs after a failed activate as well, and after a test that has released the model itself, so
  // release must bear a second call.
  void TearDown() override {
    model->release();
    model.reset();
  }
  db::Table& table() { return model->workingFoods(); }
};

TEST_F(FoodEditorModelTest, RowMovesStayInsideTheViewAndNameThePosition) {
  const int rows = table().recordCount();
  // The steps below reach row 3, which must not be the last row or the two limits could not be
  // told apart.
  ASSERT_GT(rows, 3);
  EXPECT_EQ(model->rowPosition(), QStringLiteral("1/%1").arg(rows));
  ASSERT_TRUE(model->stepRow(-1).ok());  // never before the first row
  EXPECT_EQ(table().recNo(), 1);
  ASSERT_TRUE(model->stepRow(1).ok());
  ASSERT_TRUE(model->stepRow(1).ok());
  // Two steps from row 1 give 3, so the refused step back left nothing behind.
  EXPECT_EQ(table().recNo(), 3);
  ASSERT_TRUE(model->moveToRow(rows).ok());
  ASSERT_TRUE(model->stepRow(1).ok());  // nor past the last
  EXPECT_EQ(table().recNo(), rows);
  ASSERT_TRUE(model->moveToRow(0).ok());
  // Rows outside the view are no failure: both 0 and rows + 1 report success, and the row ends on
  // the last one.
  ASSERT_TRUE(model->moveToRow(rows + 1).ok());
  // One arg call fills both places: with 12 rows the text is "12/12".
  EXPECT_EQ(model->rowPosition(), QStringLiteral("%1/%1").arg(rows));
}

TEST_F(FoodEditorModelTest, TheWindowHearsOfRowMovesButNotOfTheRebuildNorAfterTheRelease) {
  int told = 0;
  // The callback refers to a local of this test, while the model lives on until TearDown.
  model->setRowMoved([&] { ++told; });
  ASSERT_TRUE(model->stepRow(1).ok());
  EXPECT_EQ(told, 1);
  ASSERT_TRUE(model->activate().ok());  // the rebuild moves the row on its own
  EXPECT_EQ(told, 1);
  model->release();
  // The row can still be moved after the release; only the telling stops.
  ASSERT_TRUE(model->stepRow(1).ok());
  EXPECT_EQ(told, 1);
}

TEST_F(FoodEditorModelTest, EditingStartsOnUserFoodsOnlyAndEndsInBrowse) {
  // The refusal below depends on the view opening on a food that is not the user's.
  ASSERT_FALSE(model->currentIsUserFood().value());
  EXPECT_FALSE(model->startEditing().ok());
  EXPECT_FALSE(model->editing());
  EXPECT_FALSE(model->editPending());

  (void)model->addFood();  // a new user food: pending while it is inserted
  // The insert alone makes the edit pending, before the editing flag is set.
  EXPECT_TRUE(model->editPending());
  model->setEditing(true);
  zelk::FoodRecord r = zelk::FoodRecordOf(entryWith({{1, "100"}, {3, "12"}}));
  ASSERT_TRUE(model->postFood(r).ok());
  EXPECT_TRUE(model->editPending());  // the edit box still saves
  model->endEditingInBrowse();
  EXPECT_FALSE(model->editing());
  EXPECT_FALSE(model->editPending());
  // The row is still the food just posted, which is why startEditing succeeds now after failing on
  // the first row.
  ASSERT_TRUE(model->currentIsUserFood().value());
  EXPECT_TRUE(model->startEditing().ok());
  EXPECT_TRUE(model->editPending());
}

TEST_F(FoodEditorModelTest, AMainCategoryBringsItsSubCategoriesAndDefaults) {
  // Two layers: value() opens the result, and the optional inside says whether the category is
  // known. An unknown one is an empty optional, not a failure.
  const auto beans = model->categoryChoiceOf(QStringLiteral("干豆类及制品")).value();
  ASSERT_TRUE(beans);
  EXPECT_EQ(beans->subCategory, QStringLiteral("大豆"));
  EXPECT_EQ(beans->pagodaCategory, QStringLiteral("大豆类"));
  EXPECT_EQ(beans->subCategories, model->subCategoriesOf(QStringLiteral("干豆类及制品")).value());
  // Without this, two empty lists would pass the comparison above.
  EXPECT_FALSE(beans->subCategories.isEmpty());
  EXPECT_FALSE(model->categoryChoiceOf(QStringLiteral("自定类别")).value());
}

// The column settings are booleans of "1" / "0", as the program's other
// boolean settings; "True" / "False" of earlier files still read as they say.
TEST_F(FoodEditorModelTest, ColumnSettingsReadAsBooleansAndAreWrittenAsOneOrZero) {
  const QString options = zelk::OptionsIniPath(ctx);
  const QString section = QStringLiteral("SwCf");
  // A fresh installation: every column but 9 and 28, the name column loose.
  {
    const zelk::FoodGridColumns c = zelk::ReadFoodGridColumns(ctx);
    for (int k = 0; k < zelk::kFoodGridColumns; ++k)
      EXPECT_EQ(c.shown[size_t(k)], k != 9 && k != 28) << "column " << k;
    EXPECT_FALSE(c.frozen);
  }
  struct Case {
    const char* stored;  // nullptr: no such key
    bool shown;
    bool frozen;
  };
  // A missing key differs from a fresh installation: column 9 starts hidden there, yet reads as
  // shown once yys9 is deleted.
  const Case cases[] = {
      {"1", true, true},        {"0", false, false},      {"True", true, true},
      {"False", false, false},  {"TRUE", true, true},     {"false", false, false},
      {nullptr, true, false},
  };
  for (const Case& c : cases) {
    const QString what = c.stored ? QString::fromLatin1(c.stored) : QStringLiteral("<none>");
    // Both keys get the same stored text, so each case tests a column and the frozen flag
    // together.
    for (const QString& key : {QStringLiteral("yys9"), QStringLiteral("GridFix")}) {
      if (c.stored)
        ASSERT_TRUE(ctx.ini.writeString(options, section, key, QString::fromLatin1(c.stored)));
      else
        ctx.ini.deleteKey(options, section, key);
    }
    const zelk::FoodGridColumns read = zelk::ReadFoodGridColumns(ctx);
    EXPECT_EQ(read.shown[9], c.shown) << what.toStdString();
    EXPECT_EQ(read.frozen, c.frozen) << what.toStdString();
    // Column 28 is not written in this loop and must stay hidden whatever yys9 holds.
    EXPECT_FALSE(read.shown[28]) << what.toStdString();
  }
  // Each write reverses the present state: 28 is hidden, 5 is shown, and the last case left
  // GridFix without a key.
  zelk::WriteFoodGridColumn(ctx, 28, true);
  zelk::WriteFoodGridColumn(ctx, 5, false);
  zelk::WriteFoodGridFrozen(ctx, true);
  EXPECT_EQ(ctx.ini.readString(options, section, QStringLiteral("yys28")), QStringLiteral("1"));
  EXPECT_EQ(ctx.ini.readString(options, section, QStringLiteral("yys5")), QStringLiteral("0"));
  EXPECT_EQ(ctx.ini.readString(options, section, QStringLiteral("GridFix")), QStringLiteral("1"));
  const zelk::FoodGridColumns after = zelk::ReadFoodGridColumns(ctx);
  EXPECT_TRUE(after.shown[28]);
  EXPECT_FALSE(after.shown[5]);
  EXPECT_TRUE(after.frozen);
}

// Only a new or changed name is checked against the other foods: a food
// whose name another food shares already (an open-mode import lets one in)
// takes an edit of its values.
TEST_F(FoodEditorModelTest, TheNameIsCheckedOnlyWhenItChanges) {
  db::Table& t = table();
  ASSERT_TRUE(model->moveToRow(1).ok());
  // Both names are read before the append, which moves the current row.
  const QString builtInName = t.field(QStringLiteral("食物名称")).asString();
  ASSERT_TRUE(model->moveToRow(2).ok());
  const QString otherName = t.field(QStringLiteral("食物名称")).asString();
  foodlibtest::appendFoods(t, {{builtInName, {{nutrients::Energy, 5}}}});
  ASSERT_EQ(t.field(QStringLiteral("食物名称")).asString(), builtInName);
  ASSERT_TRUE(model->currentIsUserFood().value());
  const int twin = t.recNo();
  const int rows = t.recordCount();

  struct Case {
    QString name;
    double energy;
    bool refused;
  };
  // The cases build on each other, as an accepted name and energy stay in the row for the next
  // one. The last case posts the name the third has stored, so the only food with that name is the
  // row itself.
  const Case cases[] = {
      {builtInName, 7, false},                     // its own name, another value
      {otherName, 8, true},                        // another food's name
      {QStringLiteral("自制新名"), 9, false},      // a name no food has
      {QStringLiteral("自制新名"), 10, false},     // kept again
  };
  // The last accepted energy. The refused 8 must leave the 7 of the case before it in the table.
  double energy = 7;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name.toStdString());
    // currentRecord reads the current row, so each case first returns to the twin.
    t.setRecNo(twin);
    dialogs->clear();
    zelk::FoodRecord r = model->currentRecord().value();
    const QString before = r.name;
    r.name = c.name;
    r.values[size_t(nutrients::Energy)] = c.energy;
    const zelk::Outcome posted = model->postFood(r);
    EXPECT_EQ(posted.ok(), !c.refused);
    // Counts this case alone, since the calls were cleared above: a refusal shows one message, an
    // accepted post none.
    EXPECT_EQ(dialogs->calls().size(), c.refused ? 1u : 0u);
    if (!c.refused) energy = c.energy;
    t.setRecNo(twin);
    EXPECT_EQ(t.field(QStringLiteral("食物名称")).asString(), c.refused ? before : c.name);
    EXPECT_DOUBLE_EQ(t.field(nutrients::foodField(nutrients::Energy)).asFloat(), energy);
    // A post rewrites the twin and adds no row.
    EXPECT_EQ(t.recordCount(), rows);
  }
}

// A new food whose post the engine refuses when the view changes: the
// change fails with the engine's text, and the model shows nothing itself.
TEST_F(FoodEditorModelTest, AViewChangeWhosePostTheEngineRefusesIsItsFailure) {
  ASSERT_TRUE(model->addFood().ok());
  db::Table& t = model->workingFoods();
  t.setValue(QStringLiteral("食物名称"), QStringLiteral("自制米糕"));
  // The hook stays for both calls: the filter's failure leaves the new row unposted, so the search
  // runs into the same refusal. The thrown error must come back as an outcome and not escape.
  t.beforePost = [](db::Table&) { throw db::Error(QStringLiteral("写入失败")); };
  const zelk::Outcome filtered = model->filterMainCategory(QStringLiteral("谷类及制品"));
  const zelk::Outcome searched = model->search(QStringLiteral("米"));
  // Removed before the checks, so that it cannot throw during the tear-down.
  t.beforePost = nullptr;
  EXPECT_EQ(filtered.texts(), QStringList{QStringLiteral("写入失败")});
  EXPECT_EQ(searched.texts(), QStringList{QStringLiteral("写入失败")});
  EXPECT_FALSE(filtered.ok());
  EXPECT_TRUE(dialogs->calls().empty());
}

}  // namespace
