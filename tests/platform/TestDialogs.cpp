#include "platform/dialogs/ScriptedDialogs.h"

#include <gtest/gtest.h>

TEST(ScriptedDialogs, AnswersInOrderAndRecordsUnexpectedCalls) {
  ui::ScriptedDialogsScope scope;
  scope->answer(ui::MsgResult::Yes);
  scope->answer(2);
  EXPECT_TRUE(ui::confirm(QStringLiteral("继续？")));
  EXPECT_EQ(ui::dialogs().question(QStringLiteral("退出提示"), {QStringLiteral("数据已更改，要保存吗？")},
                                   {QStringLiteral("保存"), QStringLiteral("不保存"), QStringLiteral("取消")},
                                   0),
            2);
  ui::inform(QStringLiteral("没有这个食物"));
  EXPECT_EQ(scope->unexpectedCalls(), 0);
  EXPECT_EQ(ui::dialogs().question(QStringLiteral("t"), {}, {QStringLiteral("a")}, 0), -1);
  EXPECT_EQ(scope->unexpectedCalls(), 1);
  EXPECT_EQ(scope->messages().at(2), QStringLiteral("没有这个食物"));
}
