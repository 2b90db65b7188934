#include "core/foodentry/PinyinInitials.h"

#include "platform/text/Gbk.h"

#include <QByteArray>
#include <array>
#include <cstdint>
#include <memory>

namespace zelk {
namespace {

struct Range {
  int from;
  int to;
  char letter;
};

// First-level GB2312 characters are ordered by pinyin, so each initial is a
// run of codes. X runs up to D1B8: the characters from D189 on (学, 雪, 血 ...)
// are read with x.
constexpr Range kRanges[] = {
    {0xB0A1, 0xB0C4, 'A'}, {0xB0C5, 0xB2C0, 'B'}, {0xB2C1, 0xB4ED, 'C'}, {0xB4EE, 0xB6E9, 'D'},
    {0xB6EA, 0xB7A1, 'E'}, {0xB7A2, 0xB8C0, 'F'}, {0xB8C1, 0xB9FD, 'G'}, {0xB9FE, 0xBBF6, 'H'},
    {0xBBF7, 0xBFA5, 'J'}, {0xBFA6, 0xC0AB, 'K'}, {0xC0AC, 0xC2E7, 'L'}, {0xC2E8, 0xC4C2, 'M'},
    {0xC4C3, 0xC5B5, 'N'}, {0xC5B6, 0xC5BD, 'O'}, {0xC5BE, 0xC6D9, 'P'}, {0xC6DA, 0xC8BA, 'Q'},
    {0xC8BB, 0xC8F5, 'R'}, {0xC8F6, 0xCBF9, 'S'}, {0xCBFA, 0xCDD9, 'T'}, {0xCDDA, 0xCEF3, 'W'},
    {0xCEF4, 0xD1B8, 'X'}, {0xD1B9, 0xD4D0, 'Y'}, {0xD4D1, 0xD7F9, 'Z'},
};

// What a character of a name is in GBK, by UTF-16 unit: one byte (ASCII, or
// '?' for a character GBK cannot hold), two bytes without an initial, or
// two bytes with that initial.
enum : std::uint8_t { kOneByte = 0, kTwoBytes = 1 };

using CharKinds = std::array<std::uint8_t, 0x10000>;

// Decodes every GBK pair once, each followed by a newline, so a pair that
// does not decode cannot shift the pairs after it out of step.
std::unique_ptr<CharKinds> buildKinds() {
  auto kinds = std::make_unique<CharKinds>();
  kinds->fill(kOneByte);
  QByteArray pairs;
  pairs.reserve(126 * 191 * 3);
  for (int lead = 0x81; lead <= 0xFE; ++lead)
    for (int trail = 0x40; trail <= 0xFE; ++trail) {
      if (trail == 0x7F) continue;
      pairs.append(char(lead));
      pairs.append(char(trail));
      pairs.append('\n');
    }
  const QString decoded = gbk::decode(pairs);
  qsizetype pos = 0;
  for (int lead = 0x81; lead <= 0xFE; ++lead)
    for (int trail = 0x40; trail <= 0xFE; ++trail) {
      if (trail == 0x7F) continue;
      const qsizetype end = decoded.indexOf(QLatin1Char('\n'), pos);
      if (end < 0) return kinds;
      if (end - pos == 1) {
        const char16_t ch = decoded[pos].unicode();
        if (ch >= 0x80 && ch != QChar::ReplacementCharacter && !QChar::isSurrogate(ch)) {
          const char letter = PinyinInitial(uchar(lead), uchar(trail));
          std::uint8_t& kind = (*kinds)[ch];
          if (letter != '\0') kind = std::uint8_t(letter);
          else if (kind == kOneByte) kind = kTwoBytes;
        }
      }
      pos = end + 1;
    }
  return kinds;
}

const CharKinds& charKinds() {
  static const std::unique_ptr<CharKinds> kinds = buildKinds();
  return *kinds;
}

// Whether the name's initials fit the pattern (upper-case ASCII and '?').
bool fits(const QString& name, const QByteArray& pattern, const CharKinds& kinds) {
  const QChar* chars = name.constData();
  const qsizetype count = name.size();
  qsizetype i = 0;  // next character of the name
  int byte = 0;     // its offset in the name's GBK form
  for (int j = 0; j < pattern.size(); ++j) {
    const char wanted = pattern[j];
    if (wanted == '?') continue;
    const int target = 2 * j;
    while (i < count && byte < target) {
      const char16_t ch = chars[i].unicode();
      if (ch < 0x80) {
        byte += 1;
      } else if (QChar::isHighSurrogate(ch) && i + 1 < count && chars[i + 1].isLowSurrogate()) {
        byte += 1;  // written as one '?'
        ++i;
      } else {
        byte += kinds[ch] == kOneByte ? 1 : 2;
      }
      ++i;
    }
    // Past the end, or the pair starts inside a character: no letter.
    if (i >= count || byte != target) return false;
    const char16_t ch = chars[i].unicode();
    if (ch < 0x80 || char(kinds[ch]) != wanted) return false;
  }
  return true;
}

}  // namespace

char PinyinInitial(unsigned char first, unsigned char second) {
  if (second < 0xA1 || second > 0xFE) return '\0';
  const int code = first * 256 + second;
  for (const Range& r : kRanges)
    if (code >= r.from && code <= r.to) return r.letter;
  return '\0';
}

char PinyinInitialOf(QChar ch) {
  if (ch.unicode() < 0x80) return '\0';
  const std::uint8_t kind = charKinds()[ch.unicode()];
  return kind >= 'A' ? char(kind) : '\0';
}

QStringList MatchPinyinInitials(const QStringList& names, const QString& typed) {
  QByteArray pattern;
  pattern.reserve(typed.size());
  for (const QChar c : typed) {
    // A byte of a Chinese character is never an initial.
    if (c.unicode() >= 0x80) return {};
    const char b = char(c.unicode());
    pattern.append(b >= 'a' && b <= 'z' ? char(b - 'a' + 'A') : b);
  }
  const CharKinds& kinds = charKinds();
  QStringList matched;
  for (const QString& name : names)
    if (fits(name, pattern, kinds)) matched.append(name);
  return matched;
}

}  // namespace zelk
