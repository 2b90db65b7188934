#pragma once
// The member list of a file in the archive container, checked before any
// member is restored: a day or week file, a dish library, a food library
// each say which members they may hold and how large each may be, and a list
// that names anything else is refused as a whole.
#include <QHash>
#include <QSet>
#include <QString>
#include <QStringList>

#include "core/archive/Archive.h"

#include <functional>
#include <optional>

namespace zelk {

// What a file may do with one member of its list.
struct MemberRule {
  enum Kind { Take, Skip, Refuse };
  Kind kind = Refuse;
  qint64 maxBytes = 0;  // for Take

  static MemberRule take(qint64 maxBytes) { return {Take, maxBytes}; }
  static MemberRule skip() { return {Skip, 0}; }
  static MemberRule refuse() { return {}; }
};

// The rule for a member, from its name as stored in the list and its
// lower-case base name.
using MemberRules = std::function<MemberRule(const QString& stored, const QString& base)>;

struct ListedMembers {
  QHash<QString, qint64> taken;  // lower-case base name -> size
  QSet<QString> skipped;
};

// The list's members by lower-case base name. Nothing when the list holds a
// count other than the header's, a member the rules refuse or one named twice,
// a size that is no number, is negative or passes its bound, or taken members
// larger than maxTotal together.
std::optional<ListedMembers> ReadListedMembers(const QStringList& lines, int headerCount,
                                               const MemberRules& rules, qint64 maxTotal);

// Makes the archive's next restore take each taken member once, never
// inflating one beyond its listed size (totalBytes and listBytes bound the
// rest), pass over the skipped ones, and stop at any other member.
void RestoreListedOnly(Archive& archive, const ListedMembers& listed, qint64 totalBytes,
                       qint64 listBytes);

// True when the folder holds exactly the taken members at their listed sizes,
// and nothing else (no other file, no folder).
bool RestoredAsListed(const QString& folder, const QHash<QString, qint64>& taken);

}  // namespace zelk
