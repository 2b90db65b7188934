// Table events, observers and notifications paused around bulk work.
#include "platform/table/Table.h"

#include "tests/platform/TestTableSupport.h"
#include "tests/support/TempAppDir.h"

#include <gtest/gtest.h>

using namespace db;
using tabletest::appendRow;

namespace {

// Exercises the callbacks and observers that a Table raises while its cursor moves and its rows
// are posted or deleted. The fixture fills a dish table and a food table before a test installs
// handlers, so the filling does not show up in what the tests count. Handlers run inside the call
// that triggers them and may act on a table themselves: filter another table, post, delete, or
// throw. Observers are counted by a recorder and can be paused with disableControls(), which holds
// back their calls but not the events.
struct Recorder : TableObserver {
  int resets = 0, rows = 0, moves = 0;
  int lastMove = -2;
  void tableReset(Table&) override { ++resets; }
  void tableRowChanged(Table&, int) override { ++rows; }
  void tableCursorMoved(Table&, int row) override {
    ++moves;
    lastMove = row;
  }
  // Leaves lastMove alone, so it still names the row last reported before the counters were
  // zeroed.
  void clear() { resets = rows = moves = 0; }
};

class TableEventsTest : public ::testing::Test {
 protected:
  // Declared before the tables, so it is destroyed after them and the folder object outlives both.
  TempAppDir dir;
  Table dishes{QStringLiteral("DBTable_MCY0")};
  Table foods{QStringLiteral("DBTable_CY0")};

  void SetUp() override {
    dishes.bind(dir.path(), QStringLiteral("Zelk0_M"));
    dishes.createTable({str(QStringLiteral("饭菜名称"), 20), str(QStringLiteral("餐别"), 8),
                        flt(QStringLiteral("用量")), str(QStringLiteral("关联"), 60)});
    foods.bind(dir.path(), QStringLiteral("Zelk0_s"));
    foods.createTable(tabletest::dayFoodLayout());
    dishes.open();
    foods.open();
    // The link value is meal plus dish name, 午餐米饭 and 午餐青菜. The food rows below carry the same
    // strings: 粳米 belongs to the first dish, 小白菜 and 油 to the second. The expected counts 1 and 2
    // come from this.
    for (const char* d : {"米饭", "青菜"})
      appendRow(dishes, {"饭菜名称", "餐别", "关联"},
                {QString::fromUtf8(d), QStringLiteral("午餐"), QStringLiteral("午餐") + QString::fromUtf8(d)});
    for (const char* f : {"粳米", "小白菜", "油"})
      appendRow(foods, {"Name", "餐别", "关联"},
                {QString::fromUtf8(f), QStringLiteral("午餐"),
                 QString::fromUtf8(f) == QStringLiteral("粳米") ? QStringLiteral("午餐米饭") : QStringLiteral("午餐青菜")});
  }
};

TEST_F(TableEventsTest, AfterScrollFiltersAnotherTable) {
  int scrolls = 0;
  // Master and detail: the handler reads the link of the dish the cursor now stands on and filters
  // the foods by it.
  dishes.afterScroll = [&](Table& t) {
    ++scrolls;
    foods.applyFilter(Filter::equals(QStringLiteral("关联"), t.field("关联").asString()));
  };
  dishes.first();
  EXPECT_EQ(foods.recordCount(), 1);
  dishes.next();
  EXPECT_EQ(foods.recordCount(), 2);
  dishes.next();  // at the last row: sets eof, still a scroll
  dishes.next();  // already at eof: nothing happens
  EXPECT_EQ(scrolls, 3);
  // Reopening puts the cursor on the first dish and counts as a scroll, so the filter returns to
  // the single food of 米饭.
  dishes.close();
  dishes.open();
  EXPECT_EQ(scrolls, 4);
  EXPECT_EQ(foods.recordCount(), 1);
}

TEST_F(TableEventsTest, PostAndDeleteEventsInOrder) {
  QStringList log;
  dishes.beforePost = [&](Table& t) { log << QStringLiteral("before ") + t.field("饭菜名称").asString(); };
  dishes.afterPost = [&](Table& t) { log << QStringLiteral("after ") + QString::number(t.recNo()); };
  dishes.afterScroll = [&](Table& t) { log << QStringLiteral("scroll ") + QString::number(t.recNo()); };
  // Values set here act as defaults. They leave modified() false, which is why moving away
  // discards the row instead of posting it.
  dishes.onNewRecord = [&](Table& t) {
    log << QStringLiteral("new");
    t.setValue(QStringLiteral("餐别"), QStringLiteral("午餐"));
  };
  dishes.afterDelete = [&](Table&) { log << QStringLiteral("delete"); };

  dishes.append();
  EXPECT_EQ(dishes.field("餐别").asString(), QStringLiteral("午餐"));  // default from the handler
  EXPECT_FALSE(dishes.modified());  // ... which is not a user change
  dishes.first();                   // so the untouched row is dropped
  EXPECT_EQ(dishes.recordCount(), 2);
  // Starts the log afresh with the cursor on record 1, so the list below covers one append, post
  // and delete.
  log.clear();

  dishes.append();
  dishes.setValue(QStringLiteral("饭菜名称"), QStringLiteral("汤"));
  dishes.post();
  dishes.deleteRecord();
  // The scroll from append() still reports 1, the record first() had moved to; the new row counts
  // as 3 once posted. Deleting it, the last of three, puts the cursor on record 2, and that scroll
  // comes after the delete event.
  EXPECT_EQ(log, (QStringList{"new", "scroll 1", "before 汤", "after 3", "scroll 3", "delete", "scroll 2"}));
}

TEST_F(TableEventsTest, AfterPostMayDeleteThePostedRow) {
  // A dish row posted with an empty name removes itself.
  dishes.afterPost = [](Table& t) {
    // Runs inside post(), so the delete is nested in it. The isEmpty() test comes first so that
    // the field is read only when there is a row.
    if (!t.isEmpty() && t.field("饭菜名称").isNull()) t.deleteRecord();
  };
  dishes.append();
  dishes.setValue(QStringLiteral("餐别"), QStringLiteral("午餐"));
  dishes.post();
  EXPECT_EQ(dishes.recordCount(), 2);
  EXPECT_EQ(dishes.state(), State::Browse);
}

TEST_F(TableEventsTest, ChangeHandlerFiresAfterTheValueAndMayPost) {
  QStringList seen;
  foods.setFieldChangeHandler(QStringLiteral("用量"), [&](Field) { seen << QStringLiteral("用量"); });
  // A null handler unregisters the earlier one, so setting 用量 to 10 below adds nothing to the
  // list.
  foods.setFieldChangeHandler(QStringLiteral("用量"), nullptr);  // removed again
  foods.setFieldChangeHandler(QStringLiteral("Y02"),
                              [&](Field f) { seen << f.name() + QLatin1Char('=') + f.asString(); });
  // Field names match without regard to case: registered as "name", set as "NAME", while the
  // column is "Name".
  foods.setFieldChangeHandler(QStringLiteral("name"), [&](Field) {
    seen << QStringLiteral("posting");
    foods.post();  // a handler that posts the row it is called for
  });
  foods.first();
  foods.edit();
  foods.setValue(QStringLiteral("用量"), 10);  // handler removed
  foods.setValue(QStringLiteral("y02"), 55.5);
  EXPECT_EQ(foods.state(), State::Edit);
  // The handler posts before setValue() returns, so the table is already back in Browse on the
  // next line.
  foods.setValue(QStringLiteral("NAME"), QStringLiteral("糙米"));
  EXPECT_EQ(foods.state(), State::Browse);
  EXPECT_EQ(seen, (QStringList{"Y02=55.5", "posting"}));
  // After the refresh both the new name and the earlier 10 must still be there, which shows that
  // the nested post stored the whole row.
  foods.refresh();
  EXPECT_EQ(foods.field("Name").asString(), QStringLiteral("糙米"));
  EXPECT_EQ(foods.field("用量").asFloat(), 10.0);
}

TEST_F(TableEventsTest, ThrowingHandlerDoesNotBreakTheTable) {
  // Exceptions from the after-events are swallowed, whether Error or a standard one, because the
  // move or post has already happened and the caller must see it as done.
  foods.afterScroll = [](Table&) { throw Error(QStringLiteral("boom")); };
  foods.afterPost = [](Table&) { throw std::runtime_error("boom"); };
  EXPECT_NO_THROW(foods.first());
  EXPECT_NO_THROW(foods.next());
  EXPECT_EQ(foods.recNo(), 2);
  foods.edit();
  foods.setValue(QStringLiteral("Name"), QStringLiteral("x"));
  EXPECT_NO_THROW(foods.post());
  EXPECT_EQ(foods.state(), State::Browse);
  // A beforePost that throws is a refusal: the row stays in editing.
  foods.beforePost = [](Table&) { throw Error(QStringLiteral("名称不能空缺")); };
  foods.edit();
  foods.setValue(QStringLiteral("Name"), QStringLiteral("y"));
  EXPECT_THROW(foods.post(), Error);
  EXPECT_EQ(foods.state(), State::Edit);
  // Drops "y" and brings back "x", the name stored by the last successful post.
  foods.cancel();
  EXPECT_EQ(foods.field("Name").asString(), QStringLiteral("x"));
}

TEST_F(TableEventsTest, ObserversPausedSendOneResetWhenResumed) {
  Recorder r;
  foods.addObserver(&r);
  foods.first();
  foods.next();
  EXPECT_EQ(r.moves, 2);
  EXPECT_EQ(r.lastMove, 1);
  foods.edit();
  // Taken after edit(), so any row notice from edit() itself is left out. Setting the value adds
  // one notice and posting adds another.
  const int beforeSet = r.rows;
  foods.setValue(QStringLiteral("用量"), 50);
  EXPECT_EQ(r.rows, beforeSet + 1);
  foods.post();
  EXPECT_EQ(r.rows, beforeSet + 2);
  EXPECT_EQ(r.resets, 0);  // the row stayed in place
  r.clear();

  foods.disableControls();
  foods.disableControls();  // counted
  EXPECT_TRUE(foods.controlsDisabled());
  int scrolls = 0;
  foods.afterScroll = [&](Table&) { ++scrolls; };  // events still fire
  // Three rows give four scrolls: first(), two moves, and the last next() that sets eof. This
  // alone satisfies the check for more than 3.
  for (foods.first(); !foods.eof(); foods.next()) {
    foods.edit();
    foods.setValue(QStringLiteral("用量"), 1);
    foods.post();
  }
  appendRow(foods, {"Name"}, {QStringLiteral("盐")});
  // Two pauses need two resumes. This one lowers the count from 2 to 1, so the observer still
  // hears nothing.
  foods.enableControls();
  EXPECT_EQ(r.resets + r.rows + r.moves, 0);
  EXPECT_GT(scrolls, 3);
  // The outermost resume replaces all the held-back notices with a single reset.
  foods.enableControls();
  EXPECT_EQ(r.resets, 1);
  EXPECT_EQ(r.rows + r.moves, 0);
  foods.enableControls();  // unbalanced: ignored
  EXPECT_EQ(r.resets, 1);

  foods.removeObserver(&r);
  foods.first();
  EXPECT_EQ(r.moves, 0);
}

TEST_F(TableEventsTest, ObserverMayRemoveItselfWhileTold) {
  // Counts through the base class, then unregisters in the middle of the notification. The
  // observer registered after it must still get that same move, so it ends with 2 moves against 1
  // here.
  struct OneShot : Recorder {
    void tableCursorMoved(Table& t, int row) override {
      Recorder::tableCursorMoved(t, row);
      t.removeObserver(this);
    }
  } once;
  Recorder other;
  foods.addObserver(&once);
  foods.addObserver(&other);
  foods.first();
  foods.next();
  EXPECT_EQ(once.moves, 1);
  EXPECT_EQ(other.moves, 2);
}

}  // namespace
