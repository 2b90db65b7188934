#pragma once
// When a value read from a table counts as none: null, or an empty text (a
// number, even 0, is a value).
#include <QMetaType>
#include <QString>
#include <QVariant>

namespace zelk {

inline bool IsBlankValue(const QVariant& v) {
  return v.isNull() ||
         (v.typeId() == QMetaType::QString && static_cast<const QString*>(v.constData())->isEmpty());
}

}  // namespace zelk
