// The real dialogs of the window tests: each kind is shown on screen, runs
// its own event loop and is answered through its buttons or its name field.
#include "tests/support/RealDialogs.h"
#include "platform/dialogs/WidgetDialogs.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QFile>
#include <QMessageBox>
#include <QPointer>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

using ui::MsgButtons;
using ui::MsgKind;
using ui::MsgResult;

// Each call to message blocks in a nested event loop until the box is closed. The timer keeps
// ticking inside that loop, which is how the test sees the boxes while they are up.
TEST(RealDialogs, MessageBoxesAreAnsweredThroughTheirButtons) {
  testsupport::RealDialogsScope dialogs;
  int shown = 0;
  // Counts the message boxes that really came up, from inside their loops.
  QTimer watch;
  // A guarded pointer turns null when its box is destroyed, so a later box that happens to get the
  // same address still counts as new.
  QPointer<QWidget> last;
  QObject::connect(&watch, &QTimer::timeout, [&] {
    // Several ticks can fall within one box; comparing with the last one seen counts it once.
    QWidget* modal = QApplication::activeModalWidget();
    if (qobject_cast<QMessageBox*>(modal) && modal != last) {
      last = modal;
      ++shown;
    }
  });
  watch.start(1);

  struct Case {
    MsgButtons buttons;
    QVariant answer;  // invalid: nothing queued
    MsgResult expected;
  };
  // Without an answer the box closes on its declining button, No or Cancel, or on its only button
  // when there is just one.
  const Case cases[] = {
      {MsgButtons::YesNo, int(MsgResult::Yes), MsgResult::Yes},
      {MsgButtons::YesNo, int(MsgResult::No), MsgResult::No},
      {MsgButtons::YesNo, QVariant(), MsgResult::No},
      {MsgButtons::YesNoCancel, int(MsgResult::Cancel), MsgResult::Cancel},
      {MsgButtons::OkCancel, int(MsgResult::Ok), MsgResult::Ok},
      {MsgButtons::OkCancel, QVariant(), MsgResult::Cancel},
      {MsgButtons::Ok, QVariant(), MsgResult::Ok},
      {MsgButtons::Yes, QVariant(), MsgResult::Yes},
  };
  int k = 0;
  for (const Case& c : cases) {
    if (c.answer.isValid()) dialogs->answer(MsgResult(c.answer.toInt()));
    EXPECT_EQ(dialogs->message(MsgKind::Question, {}, QStringLiteral("问题%1").arg(k), c.buttons), c.expected)
        << k;
    ++k;
  }
  // The results alone could come from the queue; the count proves that each case put a box on
  // screen.
  EXPECT_EQ(shown, k);
  ASSERT_EQ(dialogs->calls().size(), size_t(k));
  // Case 2 offers a choice of Yes or No with no answer queued, so it is recorded as unexpected.
  EXPECT_EQ(dialogs->calls()[2].unexpected, true);
  EXPECT_EQ(dialogs->calls()[6].unexpected, false);  // one OK button needs no answer
  EXPECT_EQ(dialogs->calls()[7].unexpected, false);  // nor one Yes button
  EXPECT_EQ(dialogs->calls()[7].messageButtons, MsgButtons::Yes);
  // Each queued answer was used by its own case and none is left over.
  EXPECT_FALSE(dialogs->pending());
}

TEST(RealDialogs, QuestionButtonsByCaptionAndEscapeForNone) {
  testsupport::RealDialogsScope dialogs;
  const QStringList buttons{QStringLiteral("保存"), QStringLiteral("全部保存"), QStringLiteral("不保存"),
                            QStringLiteral("取消")};
  // Index 2 is 不保存. The caption 保存 is also part of two longer ones, so the button must be found by
  // its full caption.
  dialogs->answer(2);
  EXPECT_EQ(dialogs->question(QStringLiteral("退出提示"), {QStringLiteral("数据已更改")}, buttons, 0), 2);
  // Nothing is queued any more: the question ends without a button, which gives -1.
  EXPECT_EQ(dialogs->question(QStringLiteral("退出提示"), {QStringLiteral("数据已更改")}, buttons, 0), -1);
  EXPECT_TRUE(dialogs->calls().back().unexpected);
}

TEST(RealDialogs, FileDialogsTakeTheTypedPathAndReplaceAnExistingFile) {
  testsupport::RealDialogsScope dialogs;
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const QString existing = dir.filePath(QStringLiteral("day.Zlk"));
  // An empty file is enough: it only has to exist, so that saving over it raises the question
  // about replacing.
  QFile f(existing);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.close();
  const QString filter = QStringLiteral("数据文件(*.Zlk)");

  dialogs->answer(existing);
  EXPECT_EQ(dialogs->openFile(QStringLiteral("打开数据文件"), dir.path(), filter), existing);
  // Saving over it: the dialog's own "replace it?" is answered yes.
  dialogs->answer(existing);
  EXPECT_EQ(dialogs->saveFile(QStringLiteral("保存当日数据"), dir.path(), filter, {}), existing);
  // No file has this name yet, so the save goes through without that question.
  const QString fresh = dir.filePath(QStringLiteral("new.Zlk"));
  dialogs->answer(fresh);
  EXPECT_EQ(dialogs->saveFile(QStringLiteral("保存当日数据"), dir.path(), filter, {}), fresh);
  // An empty path is an answer in its own right: it cancels the dialog, and the result is empty.
  dialogs->answer(QString());
  EXPECT_EQ(dialogs->saveFile(QStringLiteral("保存当日数据"), dir.path(), filter, {}), QString());
  dialogs->answer(dir.path());
  EXPECT_EQ(dialogs->chooseFolder(QStringLiteral("选择文件夹"), QString()), dir.path());
  // One open, three saves and one folder choice; the question about replacing is part of its save
  // and gets no record of its own.
  ASSERT_EQ(dialogs->calls().size(), 5u);
  EXPECT_EQ(dialogs->calls()[1].kind, QStringLiteral("save"));
}

TEST(RealDialogs, OffAnswersFromTheQueueAlone) {
  testsupport::RealDialogsScope dialogs;
  // With the live mode off the queued answer is returned without a box to press.
  dialogs->setLive(false);
  dialogs->answer(MsgResult::Yes);
  EXPECT_EQ(dialogs->message(MsgKind::Question, {}, QStringLiteral("问"), MsgButtons::YesNo), MsgResult::Yes);
  EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
}

}  // namespace

namespace {

// A box raised while a modal window is open belongs to that window, not to
// the main window below it, and is wide enough for its title; a box raised
// from the main window alone belongs to it.
TEST(WidgetDialogs, BoxesBelongToTheWindowThatRaisedThem) {
  // These dialogs have no queue of answers, so the test has to press the keys itself.
  auto dialogs = ui::makeWidgetDialogs();
  QWidget main;
  main.resize(400, 300);
  main.show();
  dialogs->setParentWindow(&main);
  // Declared after its parent so that it is destroyed first; the other way round the parent would
  // try to delete this stack object.
  QDialog modal(&main);
  modal.setModal(true);
  modal.show();
  ASSERT_EQ(QApplication::activeModalWidget(), &modal);

  struct Seen {
    QWidget* parent = nullptr;
    int width = 0;
  };
  // The timer is set before message is called, because that call blocks; it then fires inside the
  // box's loop. Parent and width are copied while the box exists, and Return closes it so that the
  // call can come back.
  auto raise = [&](const QString& title) {
    Seen seen;
    QTimer::singleShot(0, [&] {
      QWidget* box = QApplication::activeModalWidget();
      seen.parent = box ? box->parentWidget() : nullptr;
      seen.width = box ? box->width() : 0;
      if (box) QTest::keyClick(box, Qt::Key_Return);
    });
    dialogs->message(ui::MsgKind::Information, title, QStringLiteral("短"), ui::MsgButtons::Ok);
    return seen;
  };
  // The title is much wider than the one-character text, so a box sized by its text alone would be
  // too narrow for it.
  const QString title = QStringLiteral("从菜肴库找到的菜肴");
  const Seen fromModal = raise(title);
  EXPECT_EQ(fromModal.parent, &modal);
  EXPECT_GE(fromModal.width, modal.fontMetrics().horizontalAdvance(title) + 60);
  // With the modal window hidden, the main window set above is the one left to own the box.
  modal.hide();
  EXPECT_EQ(raise(QString()).parent, &main);
}

TEST(WidgetDialogs, CarriageReturnsBreakTheLinesAndOneYesButtonAnswersYes) {
  auto dialogs = ui::makeWidgetDialogs();
  QString shown;
  QStringList captions;
  // Reads the box from inside its own loop, since text and buttons are gone once message returns.
  // Escape then has only the Yes button to fall on.
  QTimer::singleShot(0, [&] {
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    if (!box) return;
    shown = box->text();
    for (QAbstractButton* b : box->buttons()) captions << b->text();
    QTest::keyClick(box, Qt::Key_Escape);
  });
  // Each lone CR is a break of its own, so two of them leave an empty line, while CR LF counts as
  // one break, not two.
  EXPECT_EQ(dialogs->message(ui::MsgKind::Warning, {}, QStringLiteral("第一行\r\r第三行\r\n第四行"),
                             ui::MsgButtons::Yes),
            MsgResult::Yes);
  EXPECT_EQ(shown, QStringLiteral("第一行\n\n第三行\n第四行"));
  EXPECT_EQ(captions, QStringList{QStringLiteral("是(&Y)")});
}

}  // namespace
