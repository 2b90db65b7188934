/*
 * Queues answers in a scope's scripted dialogs, asks for them through a DialogPrompter built on
 * those same dialogs, then checks both the results and the record of the calls. Answers are used
 * up in the order they were queued, so a test queues them before it asks. A choice asked with
 * nothing queued comes back as "nothing chosen" and adds to the unexpected count.
 */
#include "platform/dialogs/ScriptedDialogs.h"
#include "prompting/DialogPrompter.h"

#include <gtest/gtest.h>

// The scripted dialogs a test owns, asked through the prompter it hands them to.
TEST(ScriptedDialogs, AnswersInOrderAndRecordsUnexpectedCalls) {
  ui::ScriptedDialogsScope scope;
  zelk::DialogPrompter prompter(*scope);
  scope->answer(ui::MsgResult::Yes);
  scope->answer(2);
  EXPECT_TRUE(prompter.confirm(QStringLiteral("继续？")));
  EXPECT_EQ(prompter.question(
                QStringLiteral("退出提示"), {QStringLiteral("数据已更改，要保存吗？")},
                {QStringLiteral("保存"), QStringLiteral("不保存"), QStringLiteral("取消")}, 0),
            2);
  // A plain notice needs no answer: the queue is empty here and the unexpected count still stays
  // 0.
  prompter.inform(QStringLiteral("没有这个食物"));
  EXPECT_EQ(scope->unexpectedCalls(), 0);
  // With no answer left the result is -1, which is no button index.
  EXPECT_EQ(prompter.question(QStringLiteral("t"), {}, {QStringLiteral("a")}, 0), -1);
  EXPECT_EQ(scope->unexpectedCalls(), 1);
  // The confirmation and the question took entries 0 and 1.
  EXPECT_EQ(scope->messages().at(2), QStringLiteral("没有这个食物"));
  EXPECT_EQ(&prompter.dialogs(), &*scope);
}

// File and folder choices go to the prompter's own dialogs with their titles.
TEST(ScriptedDialogs, TheDialogPrompterHandsTheChoicesToItsDialogs) {
  ui::ScriptedDialogsScope scope;
  zelk::DialogPrompter prompter(*scope);
  scope->answer(QStringLiteral("/home/a.Zlk"));
  scope->answer(QStringLiteral("/home/b.xls"));
  scope->answer(QStringLiteral("/home/c"));
  EXPECT_EQ(
      prompter.openFile(QStringLiteral("打开"), QStringLiteral("/home"), QStringLiteral("*.Zlk")),
      QStringLiteral("/home/a.Zlk"));
  EXPECT_EQ(prompter.saveFile(QStringLiteral("保存"), QStringLiteral("/home"),
                              QStringLiteral("*.xls"), QStringLiteral("b")),
            QStringLiteral("/home/b.xls"));
  EXPECT_EQ(prompter.chooseFolder(QStringLiteral("选择文件夹"), QStringLiteral("/home")),
            QStringLiteral("/home/c"));
  // A fourth choice with only three answers queued: an empty path, as if cancelled, but still
  // recorded as a call.
  EXPECT_TRUE(
      prompter.chooseFolder(QStringLiteral("选择文件夹"), QStringLiteral("/home")).isEmpty());
  ASSERT_EQ(scope->calls().size(), 4u);
  EXPECT_EQ(scope->calls()[2].kind, QStringLiteral("folder"));
  EXPECT_EQ(scope->calls()[2].title, QStringLiteral("选择文件夹"));
  EXPECT_EQ(scope->unexpectedCalls(), 1);
}
