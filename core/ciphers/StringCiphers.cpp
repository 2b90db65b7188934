/*
 * Implements two reversible XOR ciphers over GBK bytes. The byte scrambler condenses the key into
 * a 32-bit hash and XORs the text with the hash's four bytes in rotation, so one routine serves
 * both directions. The hex cipher runs one XOR round per key byte over a string of hex digits,
 * converting to bytes and back in each round.
 */
#include "core/ciphers/StringCiphers.h"

#include "platform/text/Gbk.h"

namespace zelk {
namespace {

int hexDigit(QChar c) {
  const char16_t u = c.unicode();
  if (u >= '0' && u <= '9') return u - '0';
  if (u >= 'A' && u <= 'F') return u - 'A' + 10;
  if (u >= 'a' && u <= 'f') return u - 'a' + 10;
  return -1;
}

// One round of the hex cipher: every byte of the hex text XORed with one key
// byte, written back as hex. Nothing when the text does not parse.
std::optional<QString> xorRound(const QString& hex, char keyByte) {
  auto bytes = BytesOfHex(hex);
  if (!bytes) return std::nullopt;
  for (char& b : *bytes) b = char(b ^ keyByte);
  return HexOfBytes(*bytes);
}

}  // namespace

// The sum wraps modulo 2^32. For the one-byte key "A" (0x41) the shift is 1, so 0x82 is added to
// the seed and the hash is 0x2F6B9AD3.
std::uint32_t ScrambleKeyHash(const QByteArray& key) {
  std::uint32_t h = kScrambleHashSeed;
  for (qsizetype i = 0; i < key.size(); ++i) {
    const std::uint32_t p = std::uint32_t(i + 1);
    // A shift by 32 would be undefined for a 32-bit value; the 32nd key byte is shifted by 0
    // instead.
    h += std::uint32_t(uchar(key[i])) << (p % 32);
  }
  return h;
}

std::uint32_t ScrambleKeyHash(const QString& key) { return ScrambleKeyHash(gbk::encode(key)); }

void ScrambleText(QByteArray& text, std::uint32_t keyHash) {
  for (qsizetype i = 0; i < text.size(); ++i) {
    const std::uint32_t p = std::uint32_t(i + 1);
    // The rotation starts at the second-lowest byte: with the hash 0x2F6B9AD3 the text bytes meet
    // 0x9A, 0x6B, 0x2F, 0xD3 and then 0x9A again.
    const auto h = char((keyHash >> (8 * (p % 4))) & 0xFFu);
    text[i] = char(text[i] ^ h);
  }
}

QString Unscramble(const QByteArray& scrambled, const QString& key) {
  QByteArray b = scrambled;
  ScrambleText(b, ScrambleKeyHash(key));
  return gbk::decode(b);
}

QByteArray Scramble(const QString& plain, const QString& key) {
  QByteArray b = gbk::encode(plain);
  ScrambleText(b, ScrambleKeyHash(key));
  return b;
}

QString HexOfBytes(const QByteArray& bytes) {
  return QString::fromLatin1(bytes.toHex().toUpper());
}

std::optional<QByteArray> BytesOfHex(const QString& hex) {
  QString h = hex;
  if (h.size() % 2) h += QLatin1Char('0');
  QByteArray out;
  out.reserve(h.size() / 2);
  for (qsizetype i = 0; i < h.size(); i += 2) {
    const int hi = hexDigit(h[i]);
    const int lo = hexDigit(h[i + 1]);
    if (hi < 0 || lo < 0) return std::nullopt;
    out.append(char(hi * 16 + lo));
  }
  return out;
}

QString EncodeHexText(const QString& plain, const QString& key) {
  const QByteArray k = gbk::encode(key);
  if (k.isEmpty()) return QString();
  QString t = HexOfBytes(gbk::encode(plain));
  // The result can be dereferenced unchecked because t is HexOfBytes output in every round, so it
  // always parses. With the key "AB", "a" goes from 61 to 20 and then to 62.
  for (qsizetype i = 0; i < k.size(); ++i) t = *xorRound(t, k[i]);
  return t;
}

QString DecodeHexText(const QString& hex, const QString& key) {
  // Checked before the first round, since BytesOfHex would complete an odd text with a "0" and
  // yield a made-up last byte.
  if (hex.size() % 2) return QString();
  const QByteArray k = gbk::encode(key);
  QString t = hex;
  // With an empty key no round runs, and the hex digits are read as plain GBK bytes.
  for (qsizetype i = k.size() - 1; i >= 0; --i) {
    const auto next = xorRound(t, k[i]);
    if (!next) return QString();
    t = *next;
  }
  const auto bytes = BytesOfHex(t);
  return bytes ? gbk::decode(*bytes) : QString();
}

}  // namespace zelk
