#pragma once
// A table filter built from conditions whose values are held as data. No
// value ever becomes filter or query text, so a name with quotes, '%', '*'
// or any other character filters on exactly that name.
#include <QString>
#include <QVariant>
#include <memory>
#include <vector>

namespace db {

class Filter {
 public:
  enum class Op { All, Nothing, Equals, NotEquals, StartsWith, Contains, IsEmpty, NotEmpty,
                  Less, LessOrEqual, Greater, GreaterOrEqual, And, Or, Not };

  // No filter: every row.
  Filter() = default;
  static Filter all() { return Filter(); }
  // No row at all.
  static Filter nothing();
  // field = value. A text value compares exactly; the empty text also
  // matches an empty (null) field. A number compares numerically.
  static Filter equals(const QString& field, const QVariant& value);
  static Filter notEquals(const QString& field, const QVariant& value);
  // Text begins with / contains the given text, compared character by
  // character (never a byte run across two characters).
  static Filter startsWith(const QString& field, const QString& prefix);
  static Filter contains(const QString& field, const QString& part);
  static Filter isEmpty(const QString& field);
  static Filter notEmpty(const QString& field);
  static Filter less(const QString& field, const QVariant& value);
  static Filter lessOrEqual(const QString& field, const QVariant& value);
  static Filter greater(const QString& field, const QVariant& value);
  static Filter greaterOrEqual(const QString& field, const QVariant& value);
  // A search mark column holding "*".
  static Filter marked(const QString& field) { return equals(field, QStringLiteral("*")); }

  Filter operator&&(const Filter& other) const;
  Filter operator||(const Filter& other) const;
  Filter operator!() const;

  bool isAll() const { return op_ == Op::All; }
  Op op() const { return op_; }
  const QString& field() const { return field_; }
  const QVariant& value() const { return value_; }
  const std::vector<Filter>& children() const { return children_; }

  // Readable form for messages and test output, e.g. 餐别='午餐'.
  QString describe() const;

  bool operator==(const Filter& other) const;

 private:
  Filter(Op op, QString field, QVariant value);
  // Both filters joined by And or Or.
  static Filter combined(Op op, const Filter& a, const Filter& b);
  Op op_ = Op::All;
  QString field_;
  QVariant value_;
  std::vector<Filter> children_;
};

}  // namespace db
