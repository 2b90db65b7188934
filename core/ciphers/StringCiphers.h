#pragma once
// The two keyed routines that turn the program's stored scrambled texts back
// into plain text: a byte scrambler (XOR with the bytes of a key hash) for
// texts kept as scrambled bytes, and a hex text cipher for texts kept as
// hexadecimal digits in the program and in Options.ini. They hide names from
// a casual look at the files; they are not protection.
#include <QByteArray>
#include <QString>
#include <cstdint>
#include <optional>

namespace zelk {

// The key hash starts from this value; both the side that stores a value and
// the side that reads it use it.
inline constexpr std::uint32_t kScrambleHashSeed = 0x2F6B9A51u;

// Key bytes (GBK) added in, each shifted left by its 1-based position mod 32.
std::uint32_t ScrambleKeyHash(const QByteArray& key);
std::uint32_t ScrambleKeyHash(const QString& key);

// XORs byte p (1-based) with byte p mod 4 of the little-endian key hash.
// Applying it twice with the same hash gives the text back.
void ScrambleText(QByteArray& text, std::uint32_t keyHash);

// Scrambled bytes back to plain GBK text with the given key.
QString Unscramble(const QByteArray& scrambled, const QString& key);
// Plain text to scrambled bytes (the direction used to make stored values).
QByteArray Scramble(const QString& plain, const QString& key);

// Two upper-case hex digits per byte.
QString HexOfBytes(const QByteArray& bytes);
// One byte per pair of digits (either case); an odd length is completed with
// a trailing "0"; nothing when a pair is not hexadecimal.
std::optional<QByteArray> BytesOfHex(const QString& hex);

// Hex of the GBK text, each byte XORed with every key byte in turn (rounds 1
// to n). Empty when the key is empty.
QString EncodeHexText(const QString& plain, const QString& key);
// The rounds in reverse, then the bytes as GBK text. Empty when the hex text
// has an odd length or holds a pair that is not hexadecimal.
QString DecodeHexText(const QString& hex, const QString& key);

}  // namespace zelk
