/*
 * Works a pocket calculator's keys on a number kept as text. type() turns characters into keys and
 * press() sends each key to its step; results go through show() into entry_, which value() reads
 * back as the next operand. accumulator_ and pending_ hold the left operand and the operation
 * still waiting, and fresh_ tells whether the next digit replaces the entry.
 */
#include "core/menus/PocketCalculator.h"

#include <cmath>

namespace zelk::menus {
namespace {

constexpr int kMaxDigits = 15;

bool isOperation(PocketCalculator::Key k) {
  using K = PocketCalculator::Key;
  return k == K::Add || k == K::Subtract || k == K::Multiply || k == K::Divide;
}

}  // namespace

void PocketCalculator::show(double v) {
  if (!std::isfinite(v)) {
    failed_ = true;
    return;
  }
  if (v == 0.0) v = 0.0;  // no "-0"
  // Rounds only the text: 0.1 + 0.2 reads 0.3, while operation() keeps the unrounded sum in
  // accumulator_.
  entry_ = QString::number(v, 'g', kMaxDigits);
}

double PocketCalculator::apply(double left, Key op, double right) {
  switch (op) {
    case Key::Add: return left + right;
    case Key::Subtract: return left - right;
    case Key::Multiply: return left * right;
    // NAN carries a division by zero to show(), which sets failed_ and leaves entry_ alone.
    case Key::Divide: return right == 0.0 ? NAN : left / right;
    default: return right;
  }
}

void PocketCalculator::digit(int d) {
  if (fresh_) {
    entry_ = QStringLiteral("0");
    fresh_ = false;
  }
  QString digits = entry_;
  digits.remove(QLatin1Char('-')).remove(QLatin1Char('.'));
  // Sign and point do not count towards the limit, and digits beyond it are dropped.
  if (digits.size() >= kMaxDigits) return;
  if (entry_ == QStringLiteral("0"))
    entry_ = QString::number(d);
  else if (entry_ == QStringLiteral("-0"))
    entry_ = QStringLiteral("-") + QString::number(d);
  else
    entry_ += QString::number(d);
}

void PocketCalculator::point() {
  if (fresh_) {
    entry_ = QStringLiteral("0");
    fresh_ = false;
  }
  if (!entry_.contains(QLatin1Char('.'))) entry_ += QLatin1Char('.');
}

void PocketCalculator::operation(Key op) {
  // A second operation key in a row only changes the pending one.
  if (!fresh_ || pending_ == Key::Equals) {
    // For 2 + 3 × 4 =, the + stores 2, the × works out 2 + 3 and stores 5, and equals() gives 5 ×
    // 4 = 20.
    accumulator_ = pending_ == Key::Equals ? value() : apply(accumulator_, pending_, value());
    show(accumulator_);
  }
  pending_ = op;
  fresh_ = true;
}

void PocketCalculator::equals() {
  // The result stays in entry_ alone; with pending_ back at Equals, a second = changes nothing and
  // the next operation takes the result as its left operand.
  if (pending_ != Key::Equals) show(apply(accumulator_, pending_, value()));
  pending_ = Key::Equals;
  fresh_ = true;
}

void PocketCalculator::press(Key key) {
  if (failed_ && key != Key::Clear && key != Key::ClearEntry) return;
  switch (key) {
    case Key::Point: point(); break;
    case Key::Equals: equals(); break;
    case Key::Clear:
      *this = PocketCalculator();
      break;
    case Key::ClearEntry:
      failed_ = false;
      entry_ = QStringLiteral("0");
      fresh_ = true;
      break;
    case Key::Back:
      // A result or a number just taken by an operation cannot be shortened, only one being typed.
      if (fresh_) break;
      entry_.chop(1);
      if (entry_.isEmpty() || entry_ == QStringLiteral("-")) entry_ = QStringLiteral("0");
      break;
    case Key::Sign:
      if (entry_.startsWith(QLatin1Char('-')))
        entry_.remove(0, 1);
      else if (entry_ != QStringLiteral("0"))
        entry_.prepend(QLatin1Char('-'));
      break;
    case Key::Percent:
      // A share of the number before the operation: 200 + 10 % gives 20.
      show(pending_ == Key::Equals ? value() / 100.0 : accumulator_ * value() / 100.0);
      // pending_ is kept, so after 200 + 10 % the = key still adds the 20 and gives 220.
      fresh_ = true;
      break;
    case Key::SquareRoot:
      show(value() < 0.0 ? NAN : std::sqrt(value()));
      fresh_ = true;
      break;
    case Key::Reciprocal:
      show(value() == 0.0 ? NAN : 1.0 / value());
      fresh_ = true;
      break;
    default:
      // Only operations and digits get here; the subtraction needs Digit0 to Digit9 to stay
      // consecutive in Key.
      if (isOperation(key))
        operation(key);
      else
        digit(int(key) - int(Key::Digit0));
      break;
  }
}

bool PocketCalculator::type(QChar c) {
  if (c >= QLatin1Char('0') && c <= QLatin1Char('9')) {
    press(Key(int(Key::Digit0) + (c.unicode() - '0')));
    return true;
  }
  switch (c.unicode()) {
    case '.': case ',': press(Key::Point); return true;
    case '+': press(Key::Add); return true;
    case '-': press(Key::Subtract); return true;
    case '*': case 'x': case 'X': press(Key::Multiply); return true;
    case '/': press(Key::Divide); return true;
    case '=': case '\r': case '\n': press(Key::Equals); return true;
    case '%': press(Key::Percent); return true;
    default: return false;
  }
}

void PocketCalculator::setValue(double v) {
  *this = PocketCalculator();
  show(v);
}

}  // namespace zelk::menus
