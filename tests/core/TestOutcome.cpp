// What an operation gives back keeps its messages in the order they came,
// and the window shows exactly those, with their kinds.
#include "core/routines/Outcome.h"
#include "platform/dialogs/ScriptedDialogs.h"
#include "prompting/DialogPrompter.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using zelk::Failure;
using zelk::FailureKind;
using zelk::Outcome;

// Carries one Warning notice and no failure, so ok() stays true on the result.
Outcome stepWithNotice(const QString& text) { return Outcome().notice(FailureKind::Warning, text); }

TEST(Outcome, StepsKeepTheirOrderAndTheFailureAmongThem) {
  Outcome out;
  out.noticeOf(stepWithNotice(QStringLiteral("a")));
  // noticeOf takes a failed step's text as a mere notice: "b" joins texts() but ok() stays true,
  // where add would bring the failure along.
  out.noticeOf(Outcome::error(QStringLiteral("b")));  // a step that failed, the operation went on
  EXPECT_TRUE(out.ok());
  // add keeps the step's own order, notice "c" before failure "d", and makes the whole outcome
  // fail.
  out.add(Outcome()
              .notice(FailureKind::Information, QStringLiteral("c"))
              .fail({FailureKind::Error, QStringLiteral("d"), {}}));
  out.notice(FailureKind::Information, QStringLiteral("e"));  // said after the failure
  ASSERT_FALSE(out.ok());
  EXPECT_EQ(out.failure().text, QStringLiteral("d"));
  EXPECT_EQ(out.texts(), (QStringList{QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c"),
                                      QStringLiteral("d"), QStringLiteral("e")}));

  // A cancelled step stops the operation and says nothing.
  Outcome stopped = stepWithNotice(QStringLiteral("x"));
  // A cancellation counts as a failure with empty text, and texts() leaves that text out, so only
  // "x" remains.
  stopped.add(Outcome::cancelled());
  EXPECT_FALSE(stopped.ok());
  EXPECT_TRUE(stopped.failure().text.isEmpty());
  EXPECT_EQ(stopped.texts(), QStringList{QStringLiteral("x")});
}

// Records the kind of every message box as well.
class KindsSeen : public ui::ScriptedDialogs {
 public:
  std::vector<ui::MsgKind> kinds;
  // Notes the kind, then lets the base class answer and record the call, so kinds[i] belongs to
  // the i-th recorded message.
  ui::MsgResult message(ui::MsgKind kind, const QString& title, const QString& text,
                        ui::MsgButtons buttons) override {
    kinds.push_back(kind);
    return ScriptedDialogs::message(kind, title, text, buttons);
  }
};

TEST(Outcome, TheWindowShowsEveryMessageInOrderWithItsKind) {
  KindsSeen dialogs;
  zelk::DialogPrompter prompter(dialogs);
  Outcome out = Outcome::warning(QStringLiteral("refused"));
  out.notice(Failure{FailureKind::Information, QStringLiteral("after"), QStringLiteral("标题")});
  Outcome withCancel;
  // The chain must work on withCancel itself: if notice returned a copy, the cancellation would be
  // lost and the show below would succeed.
  withCancel.notice(FailureKind::Error, QStringLiteral("first")).add(Outcome::cancelled());
  EXPECT_FALSE(prompter.show(withCancel));
  EXPECT_FALSE(prompter.show(out));
  EXPECT_TRUE(prompter.show(stepWithNotice(QStringLiteral("went on"))));
  EXPECT_TRUE(prompter.show(Outcome()));
  EXPECT_EQ(dialogs.messages(), (QStringList{QStringLiteral("first"), QStringLiteral("refused"),
                                             QStringLiteral("after"), QStringLiteral("went on")}));
  // The four shows open 1 + 2 + 1 + 0 boxes: the cancellation and the empty outcome open none. The
  // size is asserted first because calls()[2] is read next.
  ASSERT_EQ(dialogs.calls().size(), 4u);
  EXPECT_EQ(dialogs.calls()[2].title, QStringLiteral("标题"));
  EXPECT_EQ(dialogs.unexpectedCalls(), 0);
  EXPECT_EQ(dialogs.kinds,
            (std::vector<ui::MsgKind>{ui::MsgKind::Error, ui::MsgKind::Warning,
                                      ui::MsgKind::Information, ui::MsgKind::Warning}));
}

}  // namespace
