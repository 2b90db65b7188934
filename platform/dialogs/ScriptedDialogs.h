#pragma once
// Dialogs for tests: every call is recorded, and answered from a queue that
// the test fills before the code under test asks. An unexpected call (empty
// queue) is recorded too and answered with the "cancel" value of its kind.
#include "platform/dialogs/Dialogs.h"

#include <QVariant>
#include <deque>
#include <vector>

namespace ui {

struct DialogCall {
  QString kind;    // "message", "question", "open", "save", "folder"
  QString title;
  QString text;    // message text, question lines joined by '\n', or filter
  QStringList buttons;
  bool unexpected = false;
  MsgButtons messageButtons = MsgButtons::Ok;  // of a message box
};

class ScriptedDialogs : public Dialogs {
 public:
  // Queues an answer: a MsgResult for a message, an int for a question, a
  // QString for a file or folder dialog.
  void answer(MsgResult r) { answers_.push_back(QVariant::fromValue(int(r))); }
  void answer(int index) { answers_.push_back(QVariant(index)); }
  void answer(const QString& path) { answers_.push_back(QVariant(path)); }

  const std::vector<DialogCall>& calls() const { return calls_; }
  int unexpectedCalls() const;
  bool pending() const { return !answers_.empty(); }
  void clear() { calls_.clear(); answers_.clear(); }
  // Texts of all messages shown so far, in order.
  QStringList messages() const;

  MsgResult message(MsgKind kind, const QString& title, const QString& text,
                    MsgButtons buttons) override;
  int question(const QString& title, const QStringList& lines, const QStringList& buttons,
               int defaultButton) override;
  QString openFile(const QString& title, const QString& folder, const QString& filter) override;
  QString saveFile(const QString& title, const QString& folder, const QString& filter,
                   const QString& defaultName) override;
  QString chooseFolder(const QString& title, const QString& folder) override;

 protected:
  // Records the call and takes the next answer; an invalid value when the
  // queue is empty (the call is then marked unexpected).
  QVariant next(DialogCall call);
  // Records a message that needs no answer (a single OK button).
  void record(DialogCall call) { calls_.push_back(std::move(call)); }

 private:
  std::deque<QVariant> answers_;
  std::vector<DialogCall> calls_;
};

// The dialogs of type D a test owns for its lifetime and hands to the code
// it builds (a DialogPrompter, a data module, a window): `*scope` is the
// object handed over, `scope->` primes answers and reads the calls.
template <class D>
class DialogsScope {
 public:
  DialogsScope() = default;
  DialogsScope(const DialogsScope&) = delete;
  DialogsScope& operator=(const DialogsScope&) = delete;
  D& operator*() { return dialogs_; }
  D* operator->() { return &dialogs_; }

 private:
  D dialogs_;
};

using ScriptedDialogsScope = DialogsScope<ScriptedDialogs>;

}  // namespace ui
