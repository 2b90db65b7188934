#pragma once
// What a core operation that can fail gives back: success, or the message
// that says why it did not do its work. The operation shows nothing itself;
// the window command that ran it shows the message (Prompter::show) and decides
// what happens next. Questions asked on the way go to the Prompter the
// operation was handed (core/routines/Prompter.h), since the operation needs
// their answers to go on.
//
// An operation that goes on after something the user is to hear of (a step
// that failed but does not stop it, a notice) keeps those messages in the
// outcome, in the order they came, and the window shows them all in that
// order; a failure comes after the notices met before it.
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>
#include <utility>

namespace zelk {

enum class FailureKind { Information, Warning, Error };

// A message for the user: the failure that ended an operation, or a notice
// met on its way.
struct Failure {
  FailureKind kind = FailureKind::Error;
  QString text;   // empty: nothing to show (the user cancelled)
  QString title;  // empty: the program's name
  bool yesButton = false;  // a single Yes button instead of OK
};

class [[nodiscard]] Outcome {
 public:
  Outcome() = default;  // success
  Outcome(Failure failure) { fail(std::move(failure)); }

  static Outcome error(QString text) { return Failure{FailureKind::Error, std::move(text), {}}; }
  static Outcome warning(QString text) { return Failure{FailureKind::Warning, std::move(text), {}}; }
  static Outcome information(QString text) {
    return Failure{FailureKind::Information, std::move(text), {}};
  }
  // The same under a single Yes button.
  static Outcome warningWithYes(QString text) {
    return Failure{FailureKind::Warning, std::move(text), {}, true};
  }
  static Outcome informationWithYes(QString text) {
    return Failure{FailureKind::Information, std::move(text), {}, true};
  }
  // Stopped by the user's answer: not done, and nothing to show.
  static Outcome cancelled() { return Failure{}; }

  bool ok() const { return !failureAt_.has_value(); }
  explicit operator bool() const { return ok(); }
  // Only when !ok().
  const Failure& failure() const { return messages_[*failureAt_]; }

  // Every message for the user in the order they are to see them; the
  // failure, when there is one, is among them.
  const QList<Failure>& messages() const { return messages_; }
  // The texts of messages() that have one.
  QStringList texts() const;

  // A notice of the operation that goes on.
  Outcome& notice(FailureKind kind, QString text);
  // The same under a single Yes button.
  Outcome& noticeWithYes(FailureKind kind, QString text);
  Outcome& notice(Failure message);
  // The messages of a step the operation went on after, its failure too:
  // that step did not stop this one.
  Outcome& noticeOf(const Outcome& step);
  // Ends the operation with this failure, after the messages so far.
  Outcome& fail(Failure failure);
  // The messages of a step after the ones so far; when the step failed, its
  // failure is this operation's.
  Outcome& add(const Outcome& step);

 private:
  QList<Failure> messages_;
  std::optional<qsizetype> failureAt_;
};

// A value, or the failure that kept the operation from giving one; either
// way with the messages met on the way.
template <typename T>
class [[nodiscard]] Result {
 public:
  Result(T value) : value_(std::move(value)) {}
  Result(T value, Outcome notices) : value_(std::move(value)), outcome_(std::move(notices)) {}
  Result(Outcome failed) : outcome_(std::move(failed)) {}
  Result(Failure failure) : outcome_(std::move(failure)) {}

  bool ok() const { return value_.has_value() && outcome_.ok(); }
  explicit operator bool() const { return ok(); }
  const T& value() const& { return *value_; }
  T&& value() && { return std::move(*value_); }
  // Success (with its notices) when ok(); the failure otherwise.
  const Outcome& outcome() const { return outcome_; }

 private:
  std::optional<T> value_;
  Outcome outcome_;
};

}  // namespace zelk
