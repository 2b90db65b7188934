#pragma once
// How GoogleTest shows Qt values in a failure message: as readable text
// ("早餐") instead of a dump of the object's bytes. Forced into every test
// file by the build; GoogleTest finds these by argument-dependent lookup.
#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <ostream>

namespace testsupport::printers {

// Bytes in double quotes, the quote, backslash and control characters
// escaped as in C; with high, every byte above 0x7F as \xNN too.
inline void PrintQuoted(const QByteArray& bytes, bool high, std::ostream* os) {
  static constexpr char hex[] = "0123456789ABCDEF";
  *os << '"';
  for (const char c : bytes) {
    const auto u = static_cast<unsigned char>(c);
    switch (c) {
      case '"': *os << "\\\""; break;
      case '\\': *os << "\\\\"; break;
      case '\n': *os << "\\n"; break;
      case '\r': *os << "\\r"; break;
      case '\t': *os << "\\t"; break;
      default:
        if (u < 0x20 || u == 0x7F || (high && u > 0x7F))
          *os << "\\x" << hex[u >> 4] << hex[u & 0xF];
        else
          *os << c;
    }
  }
  *os << '"';
}

}  // namespace testsupport::printers

// Text as UTF-8 in quotes: "早餐".
inline void PrintTo(const QString& s, std::ostream* os) {
  if (s.isNull())
    *os << "QString()";
  else
    testsupport::printers::PrintQuoted(s.toUtf8(), false, os);
}

// Bytes that are UTF-8 text as text, b"早餐"; others with each byte above
// 0x7F as \xNN, so GBK bytes stay recognisable: b"\xD4\xE7".
inline void PrintTo(const QByteArray& b, std::ostream* os) {
  if (b.isNull()) {
    *os << "QByteArray()";
    return;
  }
  *os << 'b';
  testsupport::printers::PrintQuoted(b, QString::fromUtf8(b).toUtf8() != b, os);
}

inline void PrintTo(const QStringList& list, std::ostream* os) {
  *os << '{';
  for (qsizetype i = 0; i < list.size(); ++i) {
    *os << (i ? ", " : " ");
    PrintTo(list.at(i), os);
  }
  *os << (list.isEmpty() ? "}" : " }");
}

// The type and the value: QVariant(int, 3), QVariant(QString, "早餐").
inline void PrintTo(const QVariant& v, std::ostream* os) {
  if (!v.isValid()) {
    *os << "QVariant()";
    return;
  }
  *os << "QVariant(" << v.typeName() << ", ";
  switch (v.typeId()) {
    case QMetaType::QString: PrintTo(v.toString(), os); break;
    case QMetaType::QByteArray: PrintTo(v.toByteArray(), os); break;
    case QMetaType::QStringList: PrintTo(v.toStringList(), os); break;
    default:
      if (v.canConvert<QString>())
        *os << v.toString().toStdString();
      else
        *os << '?';
  }
  *os << ')';
}
