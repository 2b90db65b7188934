/*
 * Collects an operation's messages in order and marks its failure by index; ok() looks at that
 * mark alone.
 */
#include "core/routines/Outcome.h"

namespace zelk {

QStringList Outcome::texts() const {
  QStringList out;
  for (const Failure& m : messages_)
    if (!m.text.isEmpty()) out << m.text;
  return out;
}

Outcome& Outcome::notice(FailureKind kind, QString text) {
  return notice(Failure{kind, std::move(text), {}});
}

Outcome& Outcome::noticeWithYes(FailureKind kind, QString text) {
  return notice(Failure{kind, std::move(text), {}, true});
}

Outcome& Outcome::notice(Failure message) {
  messages_.push_back(std::move(message));
  return *this;
}

Outcome& Outcome::noticeOf(const Outcome& step) {
  for (const Failure& m : step.messages_) messages_.push_back(m);
  return *this;
}

Outcome& Outcome::fail(Failure failure) {
  failureAt_ = messages_.size();
  messages_.push_back(std::move(failure));
  return *this;
}

Outcome& Outcome::add(const Outcome& step) {
  // Taken before the append because the step counts its failure from its own first message: two
  // messages here and a step failing at index 1 give 3. A step that succeeded leaves an earlier
  // failure standing.
  const qsizetype at = messages_.size();
  noticeOf(step);
  if (!step.ok()) failureAt_ = at + *step.failureAt_;
  return *this;
}

}  // namespace zelk
