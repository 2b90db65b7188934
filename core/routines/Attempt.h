#pragma once
// The one place where an error of the table engine becomes an outcome: core
// runs its table work in attempt(...) and gives back what it returns, so no
// db::Error leaves a core function. The message is the engine's, unchanged.
#include "core/routines/Outcome.h"
#include "platform/table/Table.h"

#include <type_traits>
#include <utility>

namespace zelk {

namespace detail {
template <typename T>
struct IsResult : std::false_type {};
template <typename T>
struct IsResult<Result<T>> : std::true_type {};

template <typename F>
auto attemptWith(const QString* message, F&& body) {
  using R = std::invoke_result_t<F&>;
  auto failed = [&](const db::Error& e) { return Outcome::error(message ? *message : e.text()); };
  if constexpr (std::is_void_v<R>) {
    try {
      body();
      return Outcome();
    } catch (const db::Error& e) {
      return failed(e);
    }
  } else if constexpr (std::is_same_v<R, Outcome> || IsResult<R>::value) {
    try {
      return R(body());
    } catch (const db::Error& e) {
      return R(failed(e));
    }
  } else {
    try {
      return Result<R>(body());
    } catch (const db::Error& e) {
      return Result<R>(failed(e));
    }
  }
}
}  // namespace detail

// Runs `body`. A body that returns nothing gives an Outcome, one that
// returns an Outcome or a Result<T> gives it on, one that returns a value
// gives a Result of it; an engine error ends the body and is the failure.
template <typename F>
auto attempt(F&& body) {
  return detail::attemptWith(nullptr, std::forward<F>(body));
}

// The same, for work whose engine errors the user hears of as `message`.
template <typename F>
auto attempt(const QString& message, F&& body) {
  return detail::attemptWith(&message, std::forward<F>(body));
}

// For table work whose failure only means it was not done (a best-effort
// read, a close on the way out): true when it ran through.
template <typename F>
bool attempted(F&& body) {
  return attempt(std::forward<F>(body)).ok();
}

// The body's value, or `fallback` when an engine error ended it.
template <typename T, typename F>
T attemptOr(T fallback, F&& body) {
  auto r = attempt(std::forward<F>(body));
  return r.ok() ? std::move(r).value() : std::move(fallback);
}

}  // namespace zelk
