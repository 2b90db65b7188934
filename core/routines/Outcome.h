#pragma once
// What a core operation that can fail gives back: success, or the message
// that says why it did not do its work. The operation shows nothing itself;
// the window command that ran it shows the message (ShowFailure) and decides
// what happens next. Questions asked on the way still go through the dialogs
// interface, since the operation needs their answers to go on.
#include <QString>

#include <optional>
#include <utility>

namespace zelk {

enum class FailureKind { Information, Warning, Error };

struct Failure {
  FailureKind kind = FailureKind::Error;
  QString text;   // empty: nothing to show (the user cancelled)
  QString title;  // empty: the program's name
};

class [[nodiscard]] Outcome {
 public:
  Outcome() = default;  // success
  Outcome(Failure failure) : failure_(std::move(failure)) {}

  static Outcome error(QString text) { return Failure{FailureKind::Error, std::move(text), {}}; }
  static Outcome warning(QString text) { return Failure{FailureKind::Warning, std::move(text), {}}; }
  static Outcome information(QString text) {
    return Failure{FailureKind::Information, std::move(text), {}};
  }
  // Stopped by the user's answer: not done, and nothing to show.
  static Outcome cancelled() { return Failure{}; }

  bool ok() const { return !failure_.has_value(); }
  explicit operator bool() const { return ok(); }
  // Only when !ok().
  const Failure& failure() const { return *failure_; }

 private:
  std::optional<Failure> failure_;
};

// A value, or the failure that kept the operation from giving one.
template <typename T>
class [[nodiscard]] Result {
 public:
  Result(T value) : value_(std::move(value)) {}
  Result(Outcome failed) : failure_(std::move(failed)) {}
  Result(Failure failure) : failure_(std::move(failure)) {}

  bool ok() const { return value_.has_value(); }
  explicit operator bool() const { return ok(); }
  const T& value() const& { return *value_; }
  T&& value() && { return std::move(*value_); }
  // Success when ok(); the failure otherwise.
  const Outcome& outcome() const { return failure_; }

 private:
  std::optional<T> value_;
  Outcome failure_;
};

// Shows the failure's message, if it has one, through the dialogs interface;
// gives outcome.ok(). For the window commands.
bool ShowFailure(const Outcome& outcome);

}  // namespace zelk
