// The dish library window's texts and set commands used as a person would:
// a text typed into a box and the window closed (or Esc) asks the save
// question, a long paste is cut with a warning, the large editing window's
// save, return and Esc, the search dialog, the appended page with its menu
// "追加类别", and the export read back by an outside reader (openpyxl).
#include "core/dishes/DishTexts.h"
#include "libraries/dishes/DishLibraryWindow.h"
#include "libraries/dishes/DishSearchWindow.h"
#include "libraries/dishes/DishSetCommands.h"
#include "libraries/dishes/DishTextBoxes.h"
#include "libraries/dishes/DishTextPages.h"
#include "libraries/dishes/DishTextWindow.h"
#include "platform/ini/IniFile.h"
#include "platform/text/Gbk.h"
#include "tests/core/DishLibraryRig.h"
#include "tests/support/Python.h"

#include <QApplication>
#include <QClipboard>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <QToolButton>

namespace {

using namespace dishrig;
using zelk::dishtexts::Box;

// Each test starts from a shown window on the rig's working library, with category 3 on display
// and its first dish, 番茄炒蛋, current. Dialogs don't block: a test queues replies with
// dialogs->answer(), and the code under test takes them in the order queued. What was asked is
// read back through calls() and messages(). A reply therefore has to be queued before the action
// that raises its dialog.
class DishTextsWindowTest : public DishLibraryRig {
 protected:
  std::unique_ptr<DishLibraryWindow> window;

  void SetUp() override {
    DishLibraryRig::SetUp();
    // From here on the rig's own files pointer is empty, so the tests read the library state
    // through window->files().
    files.reset();  // the window makes its own
    window = std::make_unique<DishLibraryWindow>(ctx, *dm);
    window->resize(1280, 800);
    window->show();
    // Several tests depend on focus leaving a box, and Qt delivers focus changes only within an
    // active window. The result of the wait is dropped, so a platform that does not activate the
    // window within two seconds does not fail here.
    window->activateWindow();
    (void)QTest::qWaitForWindowActive(window.get(), 2000);
    window->FlatSpeedButtonClick(3);  // 荤素菜类: 番茄炒蛋, 蛋糕
    QCoreApplication::processEvents();
  }
  void TearDown() override {
    // The window was built on ctx and *dm, so it has to go before the base class tears the rig
    // down.
    window.reset();
    DishLibraryRig::TearDown();
  }
  // findChild gives null both for an unknown object name and for an object of another type. The
  // failure names the child, but it does not stop the test and the null is still returned.
  template <typename T>
  T* child(const char* name) {
    T* w = window->findChild<T*>(QString::fromLatin1(name));
    EXPECT_NE(w, nullptr) << name;
    return w;
  }
  DishTextPages& pages() { return *window->sets().textPages(); }
  // The mouse comes over the box: its editing begins.
  void hover(QWidget* box) {
    QEvent enter(QEvent::Enter);
    QCoreApplication::sendEvent(box, &enter);
  }
  // The text arrives the way an input method delivers it, which works for Chinese characters that
  // have no key of their own. It is inserted at the box's cursor and is not yet posted to the
  // table.
  void commit(QWidget* box, const QString& text) {
    QInputMethodEvent e;
    e.setCommitString(text);
    QCoreApplication::sendEvent(box, &e);
  }
  // Gives an empty path unless ZELK_SHOT_DIR is set, and the callers then skip the picture. An
  // ordinary run writes no image files.
  QString shot(const QString& name) {
    const QByteArray dir = qgetenv("ZELK_SHOT_DIR");
    return dir.isEmpty() ? QString() : QString::fromLocal8Bit(dir) + QLatin1Char('/') + name;
  }
};

TEST_F(DishTextsWindowTest, TheBoxesShowTheCurrentDishAndAnEditThenCloseAsksTheQuestion) {
  EXPECT_EQ(child<QPlainTextEdit>("DBRichEdit1")->toPlainText(),
            QStringLiteral("先炒蛋，\n再下番茄。"));
  EXPECT_EQ(child<QLineEdit>("DBEdit_KW")->text(), QStringLiteral("咸鲜"));
  QStringList tabs;
  for (int i = 0; i < pages().count(); ++i) tabs << pages().tabText(i);
  EXPECT_EQ(tabs,
            (QStringList{QStringLiteral("做法"), QStringLiteral("特点"), QStringLiteral("口味"),
                         QStringLiteral("食物属性"), QStringLiteral("宜忌")}));
  EXPECT_EQ(window->findChild<QLabel*>(QStringLiteral("Label_FL"))->text(),
            QStringLiteral("以上辅料不参与营养成分计算"));
  // Filling the boxes from the tables must not count as an edit, otherwise the save question would
  // come up for a library nobody touched.
  EXPECT_EQ(window->files().state, zelk::DishLibraryState::Clean);

  pages().setCurrentIndex(2);
  // Each way of leaving is also the text typed in that round, so the check on the table at the end
  // shows that this round's text was posted. Only the state flag is reset between rounds, not the
  // stored text, which is why the check looks at the ending and not at the whole value.
  for (const char* how : {"close", "esc", "button"}) {
    dialogs->clear();
    // Without this reset the Changed left by the round before would satisfy the check below.
    window->files().state = zelk::DishLibraryState::Clean;
    auto* taste = child<QLineEdit>("DBEdit_KW");
    hover(taste);
    ASSERT_TRUE(pages().editing());
    EXPECT_EQ(pages().editedBox(), Box::Taste);
    commit(taste, QString::fromUtf8(how));
    // Nothing else happens before the close: the close posts the text.
    dialogs->answer(2);  // 取消: the window stays
    // how is a plain char pointer; wrapping it in QByteArray compares the characters, where a bare
    // == would compare addresses.
    if (QByteArray(how) == "close")
      window->close();
    else if (QByteArray(how) == "esc")
      QTest::keyClick(window.get(), Qt::Key_Escape);
    else
      QTest::mouseClick(child<QToolButton>("ToolButton_Close"), Qt::LeftButton);
    // One question per attempt, whichever way the window is left. The assertion also guards the
    // index on the next line.
    ASSERT_EQ(dialogs->calls().size(), 1u) << how;
    EXPECT_EQ(dialogs->calls()[0].text, QStringLiteral("\n  记录有更改，要保存后退出吗？")) << how;
    EXPECT_TRUE(window->isVisible()) << how;
    // Cancelling keeps the window open but does not bring the editing back: the text was posted
    // before the question was asked, so the library is already Changed.
    EXPECT_FALSE(pages().editing());
    EXPECT_EQ(window->files().state, zelk::DishLibraryState::Changed);
    // The link key is the category number followed by the dish name, here 3 and 番茄炒蛋.
    EXPECT_TRUE(
        working("CYBaseT.dat", "口味", db::Filter::equals(kLink, QStringLiteral("3番茄炒蛋")))
            .first()
            .endsWith(QString::fromUtf8(how)));
  }

  // Leaving the box for another control posts and compares as well.
  window->files().state = zelk::DishLibraryState::Clean;
  auto* suitable = child<QLineEdit>("DBEdit_Yi");
  pages().setCurrentIndex(4);
  hover(suitable);
  commit(suitable, QStringLiteral("老人"));
  // Focus moves to the grid with the window still open, so the posting checked here comes from
  // leaving the box and not from a close.
  child<QWidget>("DBGrid1")->setFocus();
  QCoreApplication::processEvents();
  EXPECT_FALSE(pages().editing());
  EXPECT_EQ(window->files().state, zelk::DishLibraryState::Changed);
  // A box entered and left without a change leaves the library as it was.
  window->files().state = zelk::DishLibraryState::Clean;
  hover(suitable);
  child<QWidget>("DBGrid1")->setFocus();
  EXPECT_EQ(window->files().state, zelk::DishLibraryState::Clean);

  // Moving from one box straight to another keeps editing the first.
  hover(child<QLineEdit>("DBEdit_Ji"));
  hover(suitable);
  EXPECT_EQ(pages().editedBox(), Box::Avoid);
  // The Avoid box is still being edited at this point, so its editing is ended before the page is
  // switched for the picture.
  pages().finishEditing();
  if (const QString path = shot(QStringLiteral("dish-texts.png")); !path.isEmpty()) {
    pages().setCurrentIndex(0);
    window->grab().save(path);
  }
}

TEST_F(DishTextsWindowTest, ALongPasteIsCutAtACharacterWithAWarning) {
  // The leading one-byte letter puts every two-byte character at an odd offset, so an even limit
  // falls in the middle of one. The length is 1 + 19 * 2 + 1 = 40 bytes in GBK.
  const QString forty = QStringLiteral("a咸鲜香辣甜酸麻苦清淡浓郁爽滑嫩甜酸苦辣b");
  ASSERT_EQ(gbk::byteLength(forty), 40);
  QApplication::clipboard()->setText(forty);
  pages().setCurrentIndex(2);
  auto* taste = child<QLineEdit>("DBEdit_KW");
  hover(taste);
  // The box is emptied first so that all 30 bytes are free for the paste and the result depends on
  // the clipboard text alone.
  taste->clear();
  static_cast<DishLineEdit*>(taste)->setShownText(QString());
  taste->paste();
  // The letter and 14 characters make 1 + 14 * 2 = 29 bytes. One more character would need 31, so
  // the cut comes at 15 characters and one byte stays unused.
  EXPECT_EQ(taste->text(), forty.left(15));
  ASSERT_EQ(dialogs->messages(), QStringList{zelk::dishtexts::cutWarning(30)});
  // The paste changes only the box; ending the editing is what writes it, so the table is read
  // after this.
  pages().finishEditing();
  EXPECT_EQ(working("CYBaseT.dat", "口味", db::Filter::equals(kLink, QStringLiteral("3番茄炒蛋"))),
            QStringList{forty.left(15)});

  // The same in a multi-line box: 性味 holds 50 bytes.
  dialogs->clear();
  pages().setCurrentIndex(3);
  auto* properties = child<QPlainTextEdit>("DBRichEdit3");
  hover(properties);
  QApplication::clipboard()->setText(forty + forty);
  properties->paste();
  // The first copy takes 40 bytes, and the second adds its letter and four characters: 40 + 1 + 8
  // = 49. A fifth character would end at 51, past the limit of 50.
  EXPECT_EQ(gbk::byteLength(properties->toPlainText()), 49);
  EXPECT_EQ(dialogs->messages(), QStringList{zelk::dishtexts::cutWarning(50)});
  // Typing at the width stops without a message.
  dialogs->clear();
  // One byte is left after the cut. The X fills it and the Y no longer fits, which tests the limit
  // exactly at its edge.
  properties->moveCursor(QTextCursor::End);
  QTest::keyClick(properties, Qt::Key_X);
  EXPECT_EQ(gbk::byteLength(properties->toPlainText()), 50);
  QTest::keyClick(properties, Qt::Key_Y);
  EXPECT_EQ(gbk::byteLength(properties->toPlainText()), 50);
  EXPECT_TRUE(dialogs->calls().empty());
}

TEST_F(DishTextsWindowTest, TheLargeWindowSavesReturnsAndEscapes) {
  // A double click in "录入辅料" opens it for 辅料名称.
  std::optional<Box> opened;
  // Replacing the hook records which box was asked for, and no large window opens in the middle of
  // the test.
  pages().openLargeWindow = [&](Box b) { opened = b; };
  auto* extras = child<QPlainTextEdit>("DBRichEdit4");
  // A QPlainTextEdit is a scroll area and receives its mouse events through the viewport, so the
  // click goes there and not to the box itself.
  QTest::mouseDClick(extras->viewport(), Qt::LeftButton);
  ASSERT_TRUE(opened.has_value());
  EXPECT_EQ(*opened, Box::Extras);

  int changes = 0;
  {
    // Every large window lives in its own block and is gone before the next one opens, so each
    // starts with the text then stored for the current dish.
    DishTextWindow w(dm->dishLibrary, Box::Method, window.get());
    w.changed = [&] { ++changes; };
    w.show();
    EXPECT_EQ(w.findChild<QLabel*>(QStringLiteral("Label_Title"))->text(),
              QStringLiteral("菜肴做法"));
    EXPECT_EQ(w.editor()->toPlainText(), QStringLiteral("先炒蛋，\n再下番茄。"));
    EXPECT_FALSE(w.saveButton()->isEnabled());
    // "返回" without a change: no question.
    w.BitBtn_ReturnClick();
    EXPECT_TRUE(dialogs->calls().empty());
    // Loading the stored text into the editor must not be reported as a change.
    EXPECT_EQ(changes, 0);
  }
  {
    DishTextWindow w(dm->dishLibrary, Box::Method, window.get());
    w.changed = [&] { ++changes; };
    w.show();
    w.editor()->moveCursor(QTextCursor::End);
    QTest::keyClick(w.editor(), Qt::Key_Return);
    QTest::keyClicks(w.editor(), QStringLiteral("ok"));
    EXPECT_TRUE(w.saveButton()->isEnabled());
    // The test asks only for at least one report, since the number of reports per keystroke is not
    // something it fixes.
    EXPECT_GT(changes, 0);
    // Esc closes without asking and without saving.
    QTest::keyClick(&w, Qt::Key_Escape);
    EXPECT_TRUE(dialogs->calls().empty());
    EXPECT_FALSE(w.isVisible());
  }
  // The text is read back from the library and not from an editor, so it shows that the Return key
  // and the "ok" typed above were dropped.
  EXPECT_EQ(zelk::dishtexts::currentText(dm->dishLibrary, Box::Method).value(),
            QStringLiteral("先炒蛋，\n再下番茄。"));
  if (const QString path = shot(QStringLiteral("dish-large-window.png")); !path.isEmpty()) {
    DishTextWindow w(dm->dishLibrary, Box::Extras, window.get());
    w.editor()->setShownText(QStringLiteral("葱 5克\n姜 3克\n蒜 2瓣\n料酒 10毫升"));
    w.show();
    QCoreApplication::processEvents();
    w.grab().save(path);
  }
  {
    DishTextWindow w(dm->dishLibrary, Box::Method, window.get());
    w.show();
    // A file that is not there: "文件不存在", the text stays.
    dialogs->answer(app.file(QStringLiteral("none.txt")));
    // The queued path takes the place of a file picked in the open dialog.
    w.BitBtn_OpenClick();
    EXPECT_EQ(dialogs->messages(), QStringList{QStringLiteral("文件不存在")});
    EXPECT_EQ(w.editor()->toPlainText(), QStringLiteral("先炒蛋，\n再下番茄。"));
    EXPECT_FALSE(w.saveButton()->isEnabled());
    // A GBK file replaces it; "返回" asks and Yes saves with CRLF.
    QFile f(app.file(QStringLiteral("UserFile/做法.txt")));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // The file is opened without QIODevice::Text, so the bytes, CR LF included, reach the disk
    // exactly as encoded here.
    f.write(gbk::encode(QStringLiteral("冷水下锅\r\n大火烧开")));
    f.close();
    // Clearing removes the earlier failed attempt from the record, so the two calls counted below
    // are the file dialog and then the save question.
    dialogs->clear();
    dialogs->answer(f.fileName());
    w.BitBtn_OpenClick();
    EXPECT_EQ(w.editor()->toPlainText(), QStringLiteral("冷水下锅\n大火烧开"));
    EXPECT_TRUE(w.saveButton()->isEnabled());
    dialogs->answer(ui::MsgResult::Yes);
    w.BitBtn_ReturnClick();
    ASSERT_EQ(dialogs->calls().size(), 2u);
    EXPECT_EQ(dialogs->calls()[1].text, QStringLiteral("记录有变动，要保存吗？"));
  }
  // Line ends differ by place: the editor holds a bare LF, while the table stores CR LF.
  EXPECT_EQ(working("CYBaseT.dat", "做法", db::Filter::equals(kLink, QStringLiteral("3番茄炒蛋"))),
            QStringList{QStringLiteral("冷水下锅\r\n大火烧开")});
  // The large window wrote to the table behind the page boxes, so they are reloaded before their
  // text is compared.
  pages().reload();
  EXPECT_EQ(child<QPlainTextEdit>("DBRichEdit1")->toPlainText(),
            QStringLiteral("冷水下锅\n大火烧开"));
  {
    // "保存" writes at once and is disabled again.
    DishTextWindow w(dm->dishLibrary, Box::Effects, window.get());
    w.show();
    QTest::keyClicks(w.editor(), QStringLiteral("qingre"));
    w.BitBtn_SaveClick();
    EXPECT_FALSE(w.saveButton()->isEnabled());
  }
  EXPECT_EQ(zelk::dishtexts::currentText(dm->dishLibrary, Box::Effects).value(),
            QStringLiteral("qingre"));
}

TEST_F(DishTextsWindowTest, SearchMarksAndShowsOnlyTheFoundDishes) {
  {
    DishSearchWindow w(dm->dishLibrary, window->files(), window.get());
    EXPECT_EQ(w.windowTitle(), QStringLiteral("菜肴查询"));
    // An empty name is refused with a message and the dialog remains usable; the same object goes
    // on to search for 肉 below.
    w.BitBtn_OKClick();
    EXPECT_EQ(dialogs->messages(), QStringList{QStringLiteral("请输入食物名称！")});
    w.nameBox()->setText(QStringLiteral("肉"));
    w.BitBtn_OKClick();
    EXPECT_TRUE(w.found());
  }
  EXPECT_EQ(column(dm->dishLibrary.dishes, QStringLiteral("Name")),
            QStringList{QStringLiteral("红烧肉")});
  // The marks are listed in the order of the working file. The two dishes of category 3 come first
  // without a mark, and the hit from another category is last.
  EXPECT_EQ(working("CYBaseM.dat", "CxBJ"),
            (QStringList{QString(), QString(), QStringLiteral("*")}));
  dialogs->clear();
  {
    DishSearchWindow w(dm->dishLibrary, window->files(), window.get());
    // The mark left by the first search must not make this one succeed: 鱼 matches no dish name, so
    // found() has to be false.
    w.nameBox()->setText(QStringLiteral("鱼"));
    w.BitBtn_OKClick();
    EXPECT_FALSE(w.found());
    EXPECT_EQ(dialogs->messages(), QStringList{QStringLiteral("没有此食物")});
    EXPECT_EQ(dialogs->calls().back().messageButtons, ui::MsgButtons::Yes);
  }
  // The category is shown again.
  EXPECT_EQ(column(dm->dishLibrary.dishes, QStringLiteral("Name")),
            (QStringList{QStringLiteral("番茄炒蛋"), QStringLiteral("蛋糕")}));
}

TEST_F(DishTextsWindowTest, TheSearchKeepsTheCategoryTheDishAndTheStatusLine) {
  db::Table& m = dm->dishLibrary.dishes;
  // The second dish is chosen on purpose. A table that is merely reopened stands on its first
  // record, so only a real restore of the position brings 蛋糕 back.
  m.setRecNo(2);
  ASSERT_EQ(m.field(QStringLiteral("Name")).asString(), QStringLiteral("蛋糕"));
  QCoreApplication::processEvents();
  const QString status = window->statusText(1);
  ASSERT_TRUE(status.contains(QStringLiteral("2 种菜肴"))) << status.toStdString();
  // The miss has to come before the hit. After a miss the category and its dish are back, which
  // the checks inside the second dialog confirm; a hit leaves the table on 红烧肉 and those checks
  // would fail.
  for (const char* text : {"鱼", "肉"}) {
    SCOPED_TRACE(text);
    // The hook stands in for the dialog's own event loop and returns whether a dish was found. It
    // captures text by reference, so it is valid only within this pass and is set anew before the
    // next SearchClick.
    window->sets().runSearch = [&] {
      DishSearchWindow w(dm->dishLibrary, window->files(), window.get());
      // While the dialog is open the grid shows what it showed.
      EXPECT_EQ(column(m, QStringLiteral("Name")),
                (QStringList{QStringLiteral("番茄炒蛋"), QStringLiteral("蛋糕")}));
      EXPECT_EQ(m.field(QStringLiteral("Name")).asString(), QStringLiteral("蛋糕"));
      w.nameBox()->setText(QString::fromUtf8(text));
      w.BitBtn_OKClick();
      return w.found();
    };
    dialogs->clear();
    window->sets().SearchClick();
    QCoreApplication::processEvents();
    EXPECT_EQ(window->statusText(1), status);
  }
  // The hit of another category is shown; the status line stays.
  EXPECT_EQ(column(m, QStringLiteral("Name")), QStringList{QStringLiteral("红烧肉")});
  // No hit: the category and its dish again.
  window->FlatSpeedButtonClick(-1);
  m.setRecNo(2);
  window->sets().runSearch = [&] {
    DishSearchWindow w(dm->dishLibrary, window->files(), window.get());
    w.nameBox()->setText(QStringLiteral("鱼"));
    w.BitBtn_OKClick();
    return w.found();
  };
  window->sets().SearchClick();
  EXPECT_EQ(m.field(QStringLiteral("Name")).asString(), QStringLiteral("蛋糕"));
}

TEST_F(DishTextsWindowTest, AppendedPageCopiesACategoryAndItsMenuMarksTheShownCategory) {
  // The appended library: one category "凉菜" with two dishes.
  createWith(layouts::Layout::DishMaster, QStringLiteral("Working"),
             QStringLiteral("TempCYBaseM.dat"),
             {master(QStringLiteral("凉拌黄瓜"), 0, 200), master(QStringLiteral("蛋糕"), 0, 100),
              master(QStringLiteral("拍黄瓜"), 0, 150)});
  // The link starts with 0 because the appended dishes belong to category 0. Of the three dishes
  // only 凉拌黄瓜 gets an ingredient, and 蛋糕 shares its name with a dish already in category 3.
  createWith(layouts::Layout::DishIngredient, QStringLiteral("Working"),
             QStringLiteral("TempCYBaseS.dat"),
             {ingredient(QStringLiteral("0凉拌黄瓜"), QStringLiteral("黄瓜"), 200)});
  // The caption file has to exist before a caption is written to it. Section 1 holds the caption
  // of category 0, the one shown on the button SpeedButton_ZJ0 below.
  ASSERT_TRUE(zelk::CreateCategoryFile(ctx.appFolder(), QStringLiteral("Working\\Temp")));
  ASSERT_TRUE(ctx.ini.writeString(
      zelk::CategoryFilePath(ctx.appFolder(), QStringLiteral("Working\\"), QStringLiteral("Temp")),
      QStringLiteral("1"), QStringLiteral("Caption"), QStringLiteral("凉菜")));
  // The working library's captions have a gap: section 2 is empty.
  ASSERT_TRUE(
      ctx.ini.writeString(zelk::CategoryFilePath(ctx.appFolder(), QStringLiteral("Working\\")),
                          QStringLiteral("2"), QStringLiteral("Caption"), QString()));
  // The current category is shown again now that the captions have changed, and it has to remain
  // category 3, the target of the append.
  window->FlatSpeedButtonClick(-1);
  ASSERT_EQ(window->files().dishCategory, 3);

  DishSetCommands& sets = window->sets();
  // The starting point (-1, -1) lets the test tell that a menu was requested, while the replaced
  // hook keeps a real pop-up from opening.
  QPoint popped(-1, -1);
  sets.popUpAppendMenu = [&](const QPoint& at) { popped = at; };
  sets.showAppendedPage();
  auto* pagesControl = child<QTabWidget>("PageControl1");
  EXPECT_EQ(pagesControl->currentIndex(), 1);
  EXPECT_EQ(pagesControl->tabText(1), QStringLiteral("  菜肴追加"));
  EXPECT_TRUE(sets.appendedShown());
  EXPECT_EQ(child<QPushButton>("SpeedButton_ZJ0")->text(), QStringLiteral("凉菜"));
  EXPECT_FALSE(child<QPushButton>("FlatButton_AddCY")->isEnabled());
  // The category editor's button and pop-up item wait for the category page.
  EXPECT_FALSE(window->findChild<QWidget*>(QStringLiteral("fcImageBtn_EditLB"))->isEnabled());
  EXPECT_FALSE(window->findChild<QAction*>(QStringLiteral("N_GhLB"))->isEnabled());
  // The appended page uses the same dishes table object, now switched to the appended file.
  // Anything that reads dm->dishLibrary while this page is shown sees its three dishes.
  EXPECT_EQ(dm->dishLibrary.dishes.recordCount(), 3);
  EXPECT_TRUE(window->statusText(1).startsWith(QStringLiteral(" 追加打开: 凉菜 3 种菜肴")));
  sets.AppendedButtonClick(0);
  EXPECT_NE(popped, QPoint(-1, -1));
  sets.prepareAppendMenu();
  // Category 3's caption is the third item (the gap closed up): its item
  // has the mark, not the item at position 3.
  const QString caption =
      zelk::ReadCategoryCaption(ctx.appFolder(), QStringLiteral("Working\\"), 3);
  QAction* marked = nullptr;
  int markedAt = -1;
  // The loop expects all sixteen menu actions to exist, including those without a caption, and
  // finds the marked one by its check state.
  for (int i = 0; i < 16; ++i) {
    QAction* a = window->findChild<QAction*>(QStringLiteral("N_LB%1").arg(i));
    ASSERT_NE(a, nullptr);
    if (a->isChecked()) {
      marked = a;
      markedAt = i;
    }
  }
  ASSERT_NE(marked, nullptr);
  EXPECT_EQ(marked->text(), caption);
  // Sections are numbered one above their category, so the empty section 2 is category 1.
  // Categories 0, 2 and 3 then fill items 0, 1 and 2, which puts category 3 at item 2.
  EXPECT_EQ(markedAt, 2);
  dialogs->answer(0);  // 蛋糕 exists: 不追加
  // The argument is the position in the menu, not the category number. Item 2 has to be translated
  // back to category 3, and the table check below shows that the dishes landed there.
  sets.AppendToClick(markedAt);
  EXPECT_EQ(dialogs->messages().last(), QStringLiteral("追加完毕\r(2个菜肴已追加)"));
  EXPECT_EQ(window->files().state, zelk::DishLibraryState::Changed);
  // 蛋糕 appears once: the existing dish stayed and the appended one of the same name was left out,
  // which makes two appended out of three.
  EXPECT_EQ(working("CYBaseM.dat", "Name",
                    db::Filter::equals(QStringLiteral("类别"), QStringLiteral("3"))),
            (QStringList{QStringLiteral("番茄炒蛋"), QStringLiteral("蛋糕"),
                         QStringLiteral("凉拌黄瓜"), QStringLiteral("拍黄瓜")}));
  sets.DeleteTabClick();
  EXPECT_FALSE(sets.appendedShown());
  // The tab is hidden and not removed, so the page keeps its index 1.
  EXPECT_FALSE(pagesControl->isTabVisible(1));
  EXPECT_TRUE(child<QPushButton>("FlatButton_AddCY")->isEnabled());
  // The table is back on the working library, and the category now shows its two old dishes and
  // the two appended ones.
  EXPECT_EQ(column(dm->dishLibrary.dishes, QStringLiteral("Name")).size(), 4);
}

// The script prints one JSON object with the sheet names, the filled cells, the merged ranges and
// the customised column widths. Empty cells are left out, and a fill is given only when it is
// solid. In openpyxl's data types s is text, n a number and f a formula, which is how a formula
// would be told from plain text.
const char* kReadBack = R"PY(
import json, sys, openpyxl
wb = openpyxl.load_workbook(sys.argv[1])
ws = wb.active
cells = {}
for row in ws.iter_rows():
    for c in row:
        if c.value is None:
            continue
        fill = c.fill.fgColor.rgb if c.fill.fill_type == "solid" else None
        cells[c.coordinate] = {"v": c.value, "t": c.data_type, "bold": bool(c.font.b), "fill": fill}
out = {"sheets": wb.sheetnames, "cells": cells,
       "merges": sorted(str(r) for r in ws.merged_cells.ranges),
       "widths": {k: d.width for k, d in ws.column_dimensions.items() if d.customWidth}}
print(json.dumps(out, ensure_ascii=False))
)PY";

TEST_F(DishTextsWindowTest, ExportWritesTheShownCategoryAsAWorkbook) {
  // A dish whose name looks like a formula is added to category 3, and the category is then shown
  // again so that the export includes it.
  put(dm->dishLibrary.dishes, master(QStringLiteral("=1+1"), 3, 0));
  window->FlatSpeedButtonClick(-1);
  DishSetCommands& sets = window->sets();
  int completions = 0;
  QString opened;
  sets.completion = [&] { ++completions; };
  // The hook notes the path in place of starting a spreadsheet program, and returns true to report
  // success.
  sets.openFile = [&](const QString& path) {
    opened = path;
    return true;
  };
  // The name is given without an extension; the export adds .xlsx, as the opened path below shows.
  const QString path = app.file(QStringLiteral("UserFile/菜肴"));
  dialogs->answer(path);
  dialogs->answer(ui::MsgResult::Yes);  // open it
  sets.ExportClick();
  EXPECT_EQ(completions, 1);
  EXPECT_EQ(opened, path + QStringLiteral(".xlsx"));
  ASSERT_EQ(dialogs->calls().size(), 2u) << dialogs->messages().join('|').toStdString();
  EXPECT_EQ(dialogs->calls()[0].kind, QStringLiteral("save"));

  const QJsonObject book =
      QJsonDocument::fromJson(testsupport::python(kReadBack, {path + QStringLiteral(".xlsx")}))
          .object();
  EXPECT_EQ(book[QStringLiteral("sheets")].toVariant().toStringList(),
            QStringList{QStringLiteral("3")});
  // Each dish name spans its ingredient rows plus a total row and a 100 g row. 番茄炒蛋 has two
  // ingredients and takes rows 2 to 5; the other two dishes have none and take two rows each.
  EXPECT_EQ(
      book[QStringLiteral("merges")].toVariant().toStringList(),
      (QStringList{QStringLiteral("A2:A5"), QStringLiteral("A6:A7"), QStringLiteral("A8:A9")}));
  const QJsonObject cells = book[QStringLiteral("cells")].toObject();
  // A cell missing from the sheet gives an empty object, which reads as an empty string or 0, so
  // the checks expect values other than those.
  auto cell = [&](const char* ref) { return cells[QString::fromLatin1(ref)].toObject(); };
  EXPECT_EQ(cell("A1")[QStringLiteral("v")].toString(), QStringLiteral("菜肴名称"));
  EXPECT_TRUE(cell("A1")[QStringLiteral("bold")].toBool());
  EXPECT_EQ(cell("D1")[QStringLiteral("v")].toString(), QStringLiteral("能量(Kcal)"));
  EXPECT_EQ(cell("AE1")[QStringLiteral("v")].toString(), QStringLiteral("硒(μg)"));
  EXPECT_EQ(cell("A2")[QStringLiteral("v")].toString(), QStringLiteral("番茄炒蛋"));
  EXPECT_EQ(cell("B2")[QStringLiteral("t")].toString(), QStringLiteral("s"));
  EXPECT_EQ(cell("C2")[QStringLiteral("t")].toString(), QStringLiteral("n"));
  EXPECT_EQ(cell("C2")[QStringLiteral("v")].toDouble(), 250);
  // Totals and per 100 g of the dish of 400 g.
  EXPECT_EQ(cell("B4")[QStringLiteral("v")].toString(), QStringLiteral("合计"));
  EXPECT_EQ(cell("C4")[QStringLiteral("v")].toDouble(), 400);
  EXPECT_EQ(cell("B4")[QStringLiteral("fill")].toString(), QStringLiteral("FFFEF5D3"));
  EXPECT_EQ(cell("B5")[QStringLiteral("fill")].toString(), QStringLiteral("FFFEEEA3"));
  EXPECT_EQ(cell("B5")[QStringLiteral("v")].toString(), QStringLiteral("100g含量"));
  EXPECT_EQ(cell("C5")[QStringLiteral("v")].toDouble(), 100);
  // Each 100 g value is the total times 100 / 400. Energy 300 gives 75, protein 20.25 gives 5.0625
  // stored as 5.1, and vitamin D 0.125 gives 0.03125 stored as 0.03. The cells hold the rounded
  // numbers themselves and not a display format, and the number of decimals differs by nutrient.
  EXPECT_EQ(cell("D5")[QStringLiteral("v")].toDouble(), 75);    // energy 300
  EXPECT_EQ(cell("E5")[QStringLiteral("v")].toDouble(), 5.1);   // protein 20.25
  EXPECT_EQ(cell("K5")[QStringLiteral("v")].toDouble(), 0.03);  // vitamin D 0.125
  EXPECT_EQ(cell("K5")[QStringLiteral("t")].toString(), QStringLiteral("n"));
  // A name that reads as a formula stays text.
  EXPECT_EQ(cell("A8")[QStringLiteral("v")].toString(), QStringLiteral("=1+1"));
  EXPECT_EQ(cell("A8")[QStringLiteral("t")].toString(), QStringLiteral("s"));
  // Widths as stored carry the cell padding.
  EXPECT_NEAR(book[QStringLiteral("widths")].toObject()[QStringLiteral("A")].toDouble(), 16, 0.8);
  EXPECT_NEAR(book[QStringLiteral("widths")].toObject()[QStringLiteral("B")].toDouble(), 30, 0.8);

  // A workbook that cannot be written: a plain message naming the file.
  dialogs->clear();
  dialogs->answer(app.file(QStringLiteral("no/such/folder/x.xlsx")));
  sets.ExportClick();
  ASSERT_EQ(dialogs->messages().size(), 1);
  EXPECT_TRUE(dialogs->messages()[0].contains(QStringLiteral("x.xlsx")));
  // The count is still the one from the first export: completion runs after a successful write and
  // not after a failed one.
  EXPECT_EQ(completions, 1);

  // All categories: the question first; No ends.
  dialogs->clear();
  window->FlatSpeedButtonClick(16);
  dialogs->answer(ui::MsgResult::No);
  sets.ExportClick();
  // A single call means that No ended the export before a save dialog was shown.
  ASSERT_EQ(dialogs->calls().size(), 1u);
  EXPECT_TRUE(dialogs->calls()[0].text.contains(QStringLiteral("要继续导出全部菜肴吗？")));
}

}  // namespace
