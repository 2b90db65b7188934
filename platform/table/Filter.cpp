/*
 * Builds filter conditions as a tree of values, combines them and renders them as text. The named
 * factories make single conditions; the operators copy their operands into the children of a new
 * And, Or or Not node, so the operands stay unchanged. The operators also simplify All away, which
 * keeps it out of the children, and describe and operator== then walk the finished tree.
 */
#include "platform/table/Filter.h"

#include <QLocale>
#include <QStringList>

namespace db {

Filter::Filter(Op op, QString field, QVariant value)
    : op_(op), field_(std::move(field)), value_(std::move(value)) {}

Filter Filter::nothing() { return Filter(Op::Nothing, QString(), QVariant()); }
Filter Filter::equals(const QString& field, const QVariant& value) { return Filter(Op::Equals, field, value); }
Filter Filter::notEquals(const QString& field, const QVariant& value) {
  return Filter(Op::NotEquals, field, value);
}
Filter Filter::startsWith(const QString& field, const QString& prefix) {
  return Filter(Op::StartsWith, field, prefix);
}
Filter Filter::contains(const QString& field, const QString& part) { return Filter(Op::Contains, field, part); }
Filter Filter::isEmpty(const QString& field) { return Filter(Op::IsEmpty, field, QVariant()); }
Filter Filter::notEmpty(const QString& field) { return Filter(Op::NotEmpty, field, QVariant()); }
Filter Filter::less(const QString& field, const QVariant& value) { return Filter(Op::Less, field, value); }
Filter Filter::lessOrEqual(const QString& field, const QVariant& value) {
  return Filter(Op::LessOrEqual, field, value);
}
Filter Filter::greater(const QString& field, const QVariant& value) { return Filter(Op::Greater, field, value); }
Filter Filter::greaterOrEqual(const QString& field, const QVariant& value) {
  return Filter(Op::GreaterOrEqual, field, value);
}

// The order of the parts is kept: (A && B) && C gives one And with A, B and C, while an Or joined
// by And stays a single child.
Filter Filter::combined(Op op, const Filter& a, const Filter& b) {
  // A part joined the same way lends its parts, so chains stay flat.
  Filter f(op, QString(), QVariant());
  for (const Filter* part : {&a, &b}) {
    if (part->op_ == op)
      f.children_.insert(f.children_.end(), part->children_.begin(), part->children_.end());
    else
      f.children_.push_back(*part);
  }
  return f;
}

Filter Filter::operator&&(const Filter& other) const {
  // All restricts nothing, so the other side alone is the answer and no node is made.
  if (isAll()) return other;
  if (other.isAll()) return *this;
  return combined(Op::And, *this, other);
}

Filter Filter::operator||(const Filter& other) const {
  // All or anything is all.
  if (isAll() || other.isAll()) return Filter();
  // Nothing gets no special case here: it becomes an ordinary part, which describe shows as FALSE.
  return combined(Op::Or, *this, other);
}

// A double negation gives back the inner filter, and All and Nothing turn into each other. A Not
// node therefore has exactly one child, which is never All, Nothing or another Not; describe
// relies on that child being there.
Filter Filter::operator!() const {
  if (op_ == Op::Not) return children_.front();
  if (op_ == Op::All) return nothing();
  if (op_ == Op::Nothing) return Filter();
  Filter f(Op::Not, QString(), QVariant());
  f.children_.push_back(*this);
  return f;
}

namespace {

QString literal(const QVariant& v) {
  switch (v.typeId()) {
    case QMetaType::Double:
    case QMetaType::Float:
      // The shortest digits that read back as the same number, so 0.1 stays 0.1.
      return QString::number(v.toDouble(), 'g', QLocale::FloatingPointShortest);
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::ULongLong:
      return v.toString();
    case QMetaType::Bool:
      return v.toBool() ? QStringLiteral("TRUE") : QStringLiteral("FALSE");
    default:
      break;
  }
  // Whatever is neither a number nor a Boolean is quoted as text, with inner quotes doubled:
  // O'Neil becomes 'O''Neil'.
  QString text = v.toString();
  text.replace(QLatin1Char('\''), QStringLiteral("''"));
  return QLatin1Char('\'') + text + QLatin1Char('\'');
}

QString joined(const std::vector<Filter>& children, const QString& word) {
  QStringList parts;
  for (const Filter& c : children) {
    // Single conditions and Not need no brackets, but a nested And or Or does to keep its
    // grouping: an And of (A or B) and not C reads (A OR B) AND NOT C.
    const bool simple = c.children().empty() || c.op() == Filter::Op::Not;
    parts << (simple ? c.describe() : QLatin1Char('(') + c.describe() + QLatin1Char(')'));
  }
  return parts.join(QLatin1Char(' ') + word + QLatin1Char(' '));
}

}  // namespace

QString Filter::describe() const {
  switch (op_) {
    case Op::All: return QString();
    case Op::Nothing: return QStringLiteral("FALSE");
    case Op::Equals: return field_ + QLatin1Char('=') + literal(value_);
    case Op::NotEquals: return field_ + QStringLiteral("<>") + literal(value_);
    case Op::StartsWith: return field_ + QStringLiteral(" STARTS ") + literal(value_);
    case Op::Contains: return field_ + QStringLiteral(" CONTAINS ") + literal(value_);
    case Op::IsEmpty: return field_ + QStringLiteral(" IS EMPTY");
    case Op::NotEmpty: return field_ + QStringLiteral(" IS NOT EMPTY");
    case Op::Less: return field_ + QLatin1Char('<') + literal(value_);
    case Op::LessOrEqual: return field_ + QStringLiteral("<=") + literal(value_);
    case Op::Greater: return field_ + QLatin1Char('>') + literal(value_);
    case Op::GreaterOrEqual: return field_ + QStringLiteral(">=") + literal(value_);
    case Op::And: return joined(children_, QStringLiteral("AND"));
    case Op::Or: return joined(children_, QStringLiteral("OR"));
    // Brackets make the negation cover the whole of a compound child: NOT (A AND B), but NOT A for
    // a single condition.
    case Op::Not: {
      const Filter& c = children_.front();
      return QStringLiteral("NOT ") +
             (c.children().empty() ? c.describe() : QLatin1Char('(') + c.describe() + QLatin1Char(')'));
    }
  }
  return QString();
}

// Field names match whatever their case. Children are compared in order, so A && B is not equal to
// B && A although both select the same rows.
bool Filter::operator==(const Filter& other) const {
  return op_ == other.op_ && field_.compare(other.field_, Qt::CaseInsensitive) == 0 &&
         value_ == other.value_ && children_ == other.children_;
}

}  // namespace db
