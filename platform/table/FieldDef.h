#pragma once
// Field and index definitions of an engine table.
#include <QString>
#include <QStringList>
#include <vector>

namespace db {

enum class FieldType {
  String,    // fixed-width text; size is the width in GBK bytes
  Integer,   // 32-bit integer
  Float,     // 8-byte floating point
  Boolean,
  Date,
  DateTime,
  Memo,      // formatted memo text
  Blob,
  Graphic,   // picture blob
};

struct FieldDef {
  QString name;
  FieldType type = FieldType::String;
  int size = 0;  // String only

  bool operator==(const FieldDef&) const = default;
};

struct IndexDef {
  QString name;        // empty name: the primary index
  QStringList fields;
  bool primary = false;
  bool unique = false;
  bool descending = false;

  bool operator==(const IndexDef&) const = default;
};

using FieldDefs = std::vector<FieldDef>;
using IndexDefs = std::vector<IndexDef>;

// Shorthands for layouts.
inline FieldDef str(const QString& name, int size) { return {name, FieldType::String, size}; }
inline FieldDef flt(const QString& name) { return {name, FieldType::Float, 0}; }
inline FieldDef integer(const QString& name) { return {name, FieldType::Integer, 0}; }
inline FieldDef memo(const QString& name) { return {name, FieldType::Memo, 0}; }
inline FieldDef picture(const QString& name) { return {name, FieldType::Graphic, 0}; }

}  // namespace db
