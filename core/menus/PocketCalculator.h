#pragma once
// The free calculator's arithmetic: a pocket calculator that works left to
// right (2 + 3 × 4 = 20), with the entry shown as typed. The window shows
// display() and feeds it keys; the calculator itself keeps no window.
#include <QString>

namespace zelk::menus {

class PocketCalculator {
 public:
  enum class Key {
    Digit0, Digit1, Digit2, Digit3, Digit4, Digit5, Digit6, Digit7, Digit8, Digit9,
    Point, Add, Subtract, Multiply, Divide, Equals,
    Clear,       // everything
    ClearEntry,  // the number being typed
    Back,        // its last character
    Sign, Percent, SquareRoot, Reciprocal
  };

  void press(Key key);
  // A typed character ("0".."9", ".", "+", "-", "*", "/", "=", "%"); false
  // when it is no key of the calculator.
  bool type(QChar c);
  // Starts from a value, as if it had been typed.
  void setValue(double value);

  QString display() const { return failed_ ? QStringLiteral("错误") : entry_; }
  double value() const { return failed_ ? 0.0 : entry_.toDouble(); }
  bool failed() const { return failed_; }

 private:
  void digit(int d);
  void point();
  void operation(Key op);
  void equals();
  void show(double v);
  double apply(double left, Key op, double right);

  QString entry_ = QStringLiteral("0");
  double accumulator_ = 0.0;
  Key pending_ = Key::Equals;  // Equals: none
  bool fresh_ = true;          // the next digit starts a new number
  bool failed_ = false;
};

}  // namespace zelk::menus
