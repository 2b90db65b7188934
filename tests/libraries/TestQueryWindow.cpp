// The nutrition query window over the built-in tables: every page as a
// person uses it, driven through its widgets.
#include "core/context/AppContext.h"
#include "core/datamodule/DataModule.h"
#include "core/query/DriViewer.h"
#include "core/query/QueryFoods.h"
#include "core/tables/Nutrients.h"
#include "libraries/query/QueryWindow.h"
#include "platform/dialogs/ScriptedDialogs.h"
#include "platform/table/Table.h"
#include "platform/text/Gbk.h"
#include "tests/core/QueryRig.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QStackedWidget>
#include <QTableWidget>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

#include <memory>

namespace {

// Builds a small RTF document in code page 936, with each byte of the GBK text written as an
// escape of two hex digits. 总 is D7 DC in GBK and becomes \'d7\'dc, so the viewer has to decode
// byte pairs to show it.
QByteArray rtfOf(const QString& text) {
  QByteArray body;
  // Read as unsigned, since bytes of Chinese text are above 0x7F and a signed char would give a
  // negative number instead of two hex digits.
  for (unsigned char b : gbk::encode(text))
    body += "\\'" + QByteArray::number(b, 16).rightJustified(2, '0');
  return "{\\rtf1\\ansi\\ansicpg936{\\fonttbl{\\f0 x;}}\\b " + body + "\\b0\\par}";
}

class QueryWindowTest : public QueryRig {
 protected:
  std::unique_ptr<query::QueryWindow> window;

  // The window was built on ctx and *dm, so it is destroyed before the base class tears its setup
  // down.
  void TearDown() override {
    window.reset();
    QueryRig::TearDown();
  }
  void open(int page) {
    window = std::make_unique<query::QueryWindow>(ctx, *dm, page);
    window->show();
    // Lets the events waiting after show() run, so that layout and first display are done before a
    // test looks at widgets.
    QCoreApplication::processEvents();
  }
  // Finds a child by its object name and type. A missing one is reported by name, but null is
  // still returned, so the message appears before a caller fails on it.
  template <class T>
  T* find(const QString& name) {
    T* w = window->findChild<T*>(name);
    EXPECT_TRUE(w) << name.toStdString();
    return w;
  }
  query::Foods foods() {
    // The foods are read from the index and not from the table, so the index is brought up to date
    // first.
    dm->foods.compositionIndex.update(dm->foods.composition);
    return query::foodsOf(dm->foods.compositionIndex);
  }
  // The built-in food that has both composition markers.
  QString markedFood() {
    for (const query::Food& f : foods()) {
      bool trace = false, notMeasured = false;
      for (int k = 0; k < nutrients::kCount; ++k) {
        // A null value holds no number, so there is no marker to look for.
        if (f.values.isNull(k)) continue;
        trace |= nutrients::markerOf(f.values[k]) == nutrients::Marker::Trace;
        notMeasured |= nutrients::markerOf(f.values[k]) == nutrients::Marker::NotMeasured;
      }
      // Both kinds must occur in the same food, so that one selection shows both symbols. The
      // first such food is taken.
      if (trace && notMeasured) return f.name;
    }
    // Empty when no food qualifies; the caller asserts against that before it searches.
    return {};
  }
};

TEST_F(QueryWindowTest, EachPageOpensWithItsButtonPressed) {
  struct Case {
    int page;
    const char* button;
  };
  // Pages 4 to 7 share one button, so for them the page index tells more than the pressed button
  // does.
  const Case cases[] = {{0, "ToolButton_SW"}, {1, "ToolButton_YYS"}, {2, "ToolButton_RNI"},
                        {3, "ToolButton_XS"}, {4, "ToolButton_ZN"},  {5, "ToolButton_ZN"},
                        {6, "ToolButton_ZN"}, {7, "ToolButton_ZN"}};
  for (const Case& c : cases) {
    open(c.page);
    EXPECT_EQ(window->windowTitle(), QStringLiteral("食物营养查询"));
    EXPECT_EQ(find<QStackedWidget>("Notebook1")->currentIndex(), c.page);
    EXPECT_TRUE(find<QToolButton>(QString::fromLatin1(c.button))->isChecked()) << c.page;
    window.reset();
  }
}

TEST_F(QueryWindowTest, FoodCompositionWithMarkers) {
  open(query::FoodPage);
  auto* list = find<QListWidget>("ListBox_Names");
  EXPECT_EQ(list->count(), int(query::listFoodNames(foods(), query::kAllFoods).size()));
  // Every name is listed already, so there is nothing for this button to bring back until a search
  // narrows the list.
  EXPECT_FALSE(find<QPushButton>("Button_ListAll")->isEnabled());
  const QString name = markedFood();
  ASSERT_FALSE(name.isEmpty());
  auto* box = find<QComboBox>("ComboBox_Name");
  box->setEditText(name);
  QTest::keyClick(box->lineEdit(), Qt::Key_Return);
  ASSERT_GE(list->count(), 1);
  EXPECT_TRUE(find<QPushButton>("Button_ListAll")->isEnabled());
  // The search may list other foods whose names contain this one, so the exact entry is picked
  // out.
  auto items = list->findItems(name, Qt::MatchExactly);
  ASSERT_EQ(items.size(), 1);
  list->setCurrentItem(items.front());
  const auto c = query::compositionOf(foods(), name);
  ASSERT_TRUE(c);
  QStringList shown;
  for (int k = 0; k < nutrients::kCount; ++k) {
    shown << find<QLabel>(QStringLiteral("Label_V%1").arg(k))->text();
    // A nutrient without data must give an empty label, neither a 0 nor the text left from another
    // food.
    EXPECT_EQ(shown.back(), c->values[size_t(k)].value_or(QString())) << k;
  }
  EXPECT_TRUE(shown.contains(QStringLiteral("Tr")));
  EXPECT_TRUE(shown.contains(QStringLiteral("—")));
  EXPECT_EQ(find<QLabel>("Label_SBS")->text(), c->edible);
  EXPECT_TRUE(dialogs->calls().empty());

  // Nothing found, and an empty box.
  box->setEditText(QStringLiteral("没有这种东西"));
  window->SearchFoodNames();
  box->setEditText(QString());
  window->SearchFoodNames();
  // Both messages in order and no others: a name without a match is repeated to the user, and an
  // empty box is turned away before any search.
  EXPECT_EQ(dialogs->messages(), (QStringList{QStringLiteral("没有“没有这种东西”这个食物。"),
                                              QStringLiteral("须输入食物名称")}));
}

TEST_F(QueryWindowTest, RankingByANutrientAndItsCountBoxes) {
  open(query::RankingPage);
  auto* most = find<QTableWidget>("Grid_Max");
  auto* least = find<QTableWidget>("Grid_Min");
  // Empty until a nutrient is chosen; 能量 is shown pressed.
  EXPECT_EQ(most->rowCount(), 0);
  EXPECT_EQ(least->rowCount(), 0);
  // The number in a button's name is the one the query functions take: 4 is energy and 18 vitamin
  // C.
  QTest::mouseClick(find<QPushButton>("Button_N4"), Qt::LeftButton);
  EXPECT_EQ(most->rowCount(), 20);
  EXPECT_EQ(least->rowCount(), 20);
  EXPECT_EQ(most->horizontalHeaderItem(1)->text(), QStringLiteral("含量(Kcal)"));
  EXPECT_EQ(most->columnWidth(0), 263);
  // Vitamin C among the fruits, 40 and 10 rows.
  find<QComboBox>("ComboBox_LB")->setCurrentText(QStringLiteral("水果类及制品"));
  find<QComboBox>("ComboBox_Max")->setCurrentText(QStringLiteral("40"));
  find<QComboBox>("ComboBox_Min")->setCurrentText(QStringLiteral("10"));
  QTest::mouseClick(find<QPushButton>("Button_N18"), Qt::LeftButton);
  // The expected rows come from the same ranking functions with the same category and the limits
  // 40 and 10, so this checks how the window passes its choices on and fills its tables.
  const auto expected = query::rankFoods(
      query::rankingCandidates(foods(), 18, QStringLiteral("水果类及制品")), {40, 10});
  // Asserted before the loop, which reads 40 rows by index.
  ASSERT_EQ(most->rowCount(), 40);
  ASSERT_EQ(least->rowCount(), 10);
  EXPECT_EQ(most->horizontalHeaderItem(1)->text(), QStringLiteral("含量(mg)"));
  for (int r = 0; r < 40; ++r) {
    EXPECT_EQ(most->item(r, 0)->text(), expected.most[size_t(r)].name);
    EXPECT_EQ(most->item(r, 1)->text(), query::plainText(expected.most[size_t(r)].value));
  }
  EXPECT_EQ(least->item(0, 0)->text(), expected.least[0].name);
  // The list table holds the walk, ordered by value.
  EXPECT_EQ(dm->foods.candidates.recordCount(),
            int(query::rankingCandidates(foods(), 18, QStringLiteral("水果类及制品")).size()));
  EXPECT_EQ(dm->foods.candidates.indexName(), QStringLiteral("Max"));
  EXPECT_TRUE(dialogs->calls().empty());

  // A count box that holds no whole number fills no list.
  find<QComboBox>("ComboBox_Min")->setCurrentText(QStringLiteral("abc"));
  // Changing the box is enough to have it read, without a click on a nutrient. The text is refused
  // before the tables are touched, so both keep their rows.
  EXPECT_EQ(dialogs->messages(), QStringList{QStringLiteral("请输入“含量较少食物” 的选取记录数")});
  EXPECT_EQ(most->rowCount(), 40);
  EXPECT_EQ(least->rowCount(), 10);
  // Put right first, so that the last message can only be about the other box.
  find<QComboBox>("ComboBox_Min")->setCurrentText(QStringLiteral("10"));
  find<QComboBox>("ComboBox_Max")->setCurrentText(QString());
  EXPECT_EQ(dialogs->messages().last(), QStringLiteral("请输入“含量较多食物” 的选取记录数"));
}

TEST_F(QueryWindowTest, IntakeViewerLeavesThePersonsRowAlone) {
  open(query::IntakePage);
  auto* common = find<QTableWidget>("Grid_Dri1");
  ASSERT_EQ(common->rowCount(), 33);
  ASSERT_EQ(find<QTableWidget>("Grid_Dri2")->rowCount(), 19);
  EXPECT_TRUE(find<QPushButton>("Button_Age18")->isChecked());
  EXPECT_TRUE(find<QRadioButton>("Radio_Light")->isChecked());
  EXPECT_EQ(common->item(0, 0)->text(), QStringLiteral("能 量 (kcal)"));
  EXPECT_EQ(common->item(0, 3)->toolTip(), QStringLiteral("EER为能量需要量"));

  // Heavy activity at 18, then 65: the choice moves to moderate.
  QTest::mouseClick(find<QRadioButton>("Radio_Heavy"), Qt::LeftButton);
  QTest::mouseClick(find<QPushButton>("Button_Age65"), Qt::LeftButton);
  // Heavy activity is not offered at 65. The choice must move to one that is, or the viewer would
  // stand on a disabled button.
  EXPECT_FALSE(find<QRadioButton>("Radio_Heavy")->isEnabled());
  EXPECT_TRUE(find<QRadioButton>("Radio_Moderate")->isChecked());
  QTest::mouseClick(find<QPushButton>("Button_Age0_5"), Qt::LeftButton);
  EXPECT_EQ(window->driState().row(), 2);
  // The nursing mother's row, whatever the age.
  find<QCheckBox>("Check_Group")->setChecked(true);
  EXPECT_FALSE(find<QRadioButton>("Radio_Male")->isEnabled());
  EXPECT_FALSE(find<QPushButton>("Button_Age65")->isEnabled());
  EXPECT_TRUE(find<QPushButton>("Button_Age14")->isEnabled());
  find<QRadioButton>("Radio_Lactating")->click();
  // The age is changed after choosing the nursing mother, to show that her row 27 does not depend
  // on it.
  QTest::mouseClick(find<QPushButton>("Button_Age14"), Qt::LeftButton);
  EXPECT_EQ(window->driState().row(), 27);
  // Reads row 27 without moving the table's current record, which is what the checks below are
  // about.
  const auto row = query::readDriRowAside(dm->personTables.referenceIntakes, 27);
  ASSERT_TRUE(row);
  EXPECT_EQ(common->item(0, 1)->text(),
            query::driLines(window->driState().choice(), *row).common[0].value);
  // The viewer has shown rows 2 and 27 by now, yet the table still stands at record 20, and
  // closing does not move it either.
  EXPECT_EQ(dm->personTables.referenceIntakes.recNo(), 20);
  window->close();
  EXPECT_EQ(dm->personTables.referenceIntakes.recNo(), 20);
}

TEST_F(QueryWindowTest, SimilarFoodsOfABaseFood) {
  open(query::SimilarPage);
  // Without a base food: the hint.
  window->QueryButtonClick();
  auto* edit = find<QLineEdit>("Edit_BaseName");
  edit->insert(QStringLiteral("稻米"));  // as an input method commits it
  QTest::keyClick(edit, Qt::Key_Return);
  auto* bases = find<QListWidget>("List_Base");
  ASSERT_GE(bases->count(), 1);
  // The first food found becomes the base, and its full name replaces the typed part in the box.
  const QString base = bases->item(0)->text();
  EXPECT_EQ(edit->text(), base);
  EXPECT_EQ(find<QLabel>("Label_Prompt")->text(), bases->count() == 1
                                                      ? QStringLiteral("选择食物名称:")
                                                      : QStringLiteral("选择包含“稻米”的食物："));
  // Energy is chosen from the start, so this makes the pair 4 and 5, energy and protein. Both
  // nutrient tables therefore have two rows.
  find<QCheckBox>("Check_N5")->setChecked(true);
  QTest::mouseClick(find<QPushButton>("Button_Query"), Qt::LeftButton);
  auto* similar = find<QListWidget>("List_Similar");
  const auto cat = query::searchBaseFoods(foods(), base).front().category1;
  // 80 is the percentage the window starts with, as the spin box has not been touched yet.
  const QStringList expected = query::findSimilarFoods(foods(), {base, cat}, {4, 5}, 80);
  QStringList shown;
  for (int i = 0; i < similar->count(); ++i) shown << similar->item(i)->text();
  EXPECT_EQ(shown, expected);
  EXPECT_EQ(find<QLabel>("Label_SimilarTitle")->text(), expected.isEmpty()
                                                            ? QStringLiteral("未查到相似食物")
                                                            : QStringLiteral("相似食物查询结果:"));
  EXPECT_EQ(find<QLabel>("Grid_Base_Title")->text(), base + QStringLiteral("营养成分"));
  auto* baseGrid = find<QTableWidget>("Grid_Base");
  ASSERT_EQ(baseGrid->rowCount(), 2);
  EXPECT_EQ(baseGrid->item(0, 0)->text(), QStringLiteral("能量"));
  // Checked before row 0 is selected and expected.front() is read, which an empty list would not
  // allow.
  ASSERT_FALSE(expected.isEmpty());
  similar->setCurrentRow(0);
  auto* compare = find<QTableWidget>("Grid_Compare");
  ASSERT_EQ(compare->rowCount(), 2);
  EXPECT_EQ(compare->item(1, 0)->text(), QStringLiteral("蛋白质"));
  EXPECT_EQ(find<QLabel>("Label_Category")->text(), cat);
  EXPECT_EQ(find<QLabel>("Grid_Compare_Title")->text(),
            expected.front() + QStringLiteral("营养成分"));
  // 100 %: nothing can be similar.
  find<QSpinBox>("Spin_Similar")->setValue(100);
  // A new percentage takes effect with the next query, so it is run again, and the old results
  // must be cleared.
  window->QueryButtonClick();
  EXPECT_EQ(similar->count(), 0);
  EXPECT_EQ(find<QLabel>("Label_SimilarTitle")->text(), QStringLiteral("未查到相似食物"));
  // The only message is from the query without a base food at the start. Finding nothing similar
  // is told by the label alone.
  EXPECT_EQ(dialogs->messages(), QStringList{QStringLiteral("先输入“待查询食物名称”")});
}

TEST_F(QueryWindowTest, MissingGuidelineDocumentsGiveAPlainMessageAndAnEmptyView) {
  open(query::GuidelinePage);
  // The page loads its document on opening, so the message is there before anything is clicked,
  // and it gives the path relative to the application folder.
  EXPECT_EQ(dialogs->messages(),
            QStringList{QStringLiteral("文件“XsznText\\Sszn01.rtf”不存在，无法显示。")});
  EXPECT_TRUE(find<query::DocumentView>("Viewer_Guideline")->toPlainText().isEmpty());
  // The pagoda needs no document.
  dialogs->clear();
  window->showPage(query::PagodaPage);
  EXPECT_TRUE(dialogs->calls().empty());
  // A topic without its document leaves the view as it was.
  window->TopicButtonClick(3);
  EXPECT_TRUE(dialogs->calls().empty());
  // The chosen topic is marked even though its document could not be loaded.
  EXPECT_TRUE(find<QPushButton>("Button_Topic3")->font().bold());
  EXPECT_FALSE(find<QPushButton>("Button_Topic0")->font().bold());
}

TEST_F(QueryWindowTest, ChoosingATopicMovesNeitherTheButtonsNorTheText) {
  open(query::GuidelinePage);
  auto* view = find<query::DocumentView>("Viewer_Guideline");
  auto* first = find<QPushButton>("Button_Topic0");
  // The layout has to be settled before it is measured, or the first width would differ for
  // reasons of its own.
  QApplication::processEvents();
  const int width = first->width();
  const QRect area = view->geometry();
  // Ends with topic 0, so the first button loses its bold type and gets it back. Bold text is
  // wider, and the button must not grow with it.
  for (int t : {4, 7, 1, 0}) {
    window->TopicButtonClick(t);
    QApplication::processEvents();
    EXPECT_TRUE(find<QPushButton>(qPrintable(QStringLiteral("Button_Topic%1").arg(t)))->font().bold());
    EXPECT_EQ(first->width(), width) << t;
    EXPECT_EQ(view->geometry(), area) << t;
  }
}

TEST_F(QueryWindowTest, GuidelineDocumentsShowTheirChineseText) {
  // The documents are written before the window opens, because opening it loads them. Topic 0
  // reads Sszn01.rtf and topic 2 reads Sszn01_2.rtf; the other two fill the pagoda notes and the
  // groups page.
  ASSERT_TRUE(app.write(QStringLiteral("XsznText\\Sszn01.rtf"), rtfOf(QStringLiteral("总则"))));
  ASSERT_TRUE(app.write(QStringLiteral("XsznText\\Sszn01_2.rtf"), rtfOf(QStringLiteral("第二条"))));
  ASSERT_TRUE(app.write(QStringLiteral("XsznText\\Sszn02.rtf"), rtfOf(QStringLiteral("宝塔"))));
  ASSERT_TRUE(app.write(QStringLiteral("XsznText\\Sszn03.rtf"), rtfOf(QStringLiteral("人群"))));
  open(query::GuidelinePage);
  auto* view = find<query::DocumentView>("Viewer_Guideline");
  EXPECT_EQ(view->toPlainText(), QStringLiteral("总则"));
  EXPECT_EQ(find<query::DocumentView>("Viewer_PagodaNotes")->toPlainText(), QStringLiteral("宝塔"));
  EXPECT_EQ(find<query::DocumentView>("Viewer_Groups")->toPlainText(), QStringLiteral("人群"));
  EXPECT_TRUE(find<QPushButton>("Button_Topic0")->font().bold());
  QTest::mouseClick(find<QPushButton>("Button_Topic2"), Qt::LeftButton);
  EXPECT_EQ(view->toPlainText(), QStringLiteral("第二条"));
  window->TopicButtonClick(5);  // not there: the view stays
  EXPECT_EQ(view->toPlainText(), QStringLiteral("第二条"));
  window->TopicButtonClick(0);
  EXPECT_EQ(view->toPlainText(), QStringLiteral("总则"));
  // Loading again keeps the text area's margins as they were.
  const QMargins before = view->textArea();
  window->showPage(query::SpecificGroupsPage);
  window->showPage(query::GuidelinePage);
  // Leaving the page and coming back must not add the margins to those already set.
  EXPECT_EQ(view->textArea(), before);
  EXPECT_EQ(before, QMargins(22, 0, 17, 19));
  EXPECT_TRUE(dialogs->calls().empty());
  // The picture of the pages.
  const QImage shot = window->grab().toImage();
  EXPECT_FALSE(shot.isNull());
}

TEST_F(QueryWindowTest, ClosingLeavesTheWeekFilePathAlone) {
  ctx.weekFilePath = QStringLiteral("/tmp/week.zlk");
  open(query::FoodPage);
  QTest::keyClick(window.get(), Qt::Key_Escape);
  EXPECT_FALSE(window->isVisible());
  // The path is only compared as text, so no such file is needed.
  EXPECT_EQ(ctx.weekFilePath, QStringLiteral("/tmp/week.zlk"));
}

}  // namespace
