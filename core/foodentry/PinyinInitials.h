#pragma once
// Pinyin initials of GB2312 characters and the match of typed initials
// against food names, the fastest way to type a food: "xl" finds 雪梨.
#include <QString>
#include <QStringList>

namespace zelk {

// Capital initial of the GB2312 character whose GBK bytes are first and
// second, or '\0' when the pair is not a GB2312 character of the first
// level (symbols, the second level, GBK extensions, ASCII). No character
// gives I, U or V.
char PinyinInitial(unsigned char first, unsigned char second);

// The same for a character of a name: '\0' unless it is such a character.
char PinyinInitialOf(QChar ch);

// Every name of the list, in list order and duplicates kept, whose
// initials begin with the typed letters. Position j of the typed text
// (read byte by byte in GBK) is compared with bytes 2j and 2j+1 of the
// name's GBK form: a typed "?" matches anything there, also past the end;
// any other byte matches only the upper-cased initial of a whole two-byte
// character that starts at exactly that byte. So a single-byte character
// in a name puts its later characters out of step, and there only "?"
// matches; typed digits and Chinese text match nothing.
QStringList MatchPinyinInitials(const QStringList& names, const QString& typed);

}  // namespace zelk
