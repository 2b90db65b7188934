/*
 * Pins the exact output of two text ciphers, so a change that would leave stored values
 * undecodable shows up here. One scrambles bytes under a 32-bit hash of its key; the other XORs
 * GBK bytes and writes them as hex text. The first three tests call them and the hex helpers
 * directly. The last two go through the scrambled names, table passwords and signature, using an
 * application folder of their own and comparing raw settings with decoded ones.
 */
#include "core/ciphers/ScrambledNames.h"
#include "core/ciphers/StringCiphers.h"

#include "core/context/AppContext.h"
#include "core/settings/Settings.h"
#include "platform/text/Gbk.h"
#include "tests/support/TempAppDir.h"

#include <gtest/gtest.h>

using namespace zelk;

TEST(StringCiphers, KeyHashAndScrambler) {
  EXPECT_EQ(ScrambleKeyHash(QByteArray()), kScrambleHashSeed);
  // seed + ('a' << 1) + ('b' << 2) + ('c' << 3)
  EXPECT_EQ(ScrambleKeyHash(QStringLiteral("abc")), 0x2F6B9FB3u);
  // Positions past 32 wrap their shift; the sum wraps at 32 bits.
  const QByteArray longKey(40, '\xFF');
  std::uint32_t h = kScrambleHashSeed;
  // Position 32 shifts by 0 and 33 by 1 again, up to shift 8 at 40. A key byte counts as 255 here;
  // sign-extended to -1 it would give another sum.
  for (int p = 1; p <= 40; ++p) h += 0xFFu << (p % 32);
  EXPECT_EQ(ScrambleKeyHash(longKey), h);

  // ScrambleText works in place and is its own inverse: the second call with the same hash turns
  // the bytes back.
  QByteArray text("Hello");
  ScrambleText(text, ScrambleKeyHash(QStringLiteral("abc")));
  EXPECT_EQ(text.toHex().toUpper(), QByteArray("D70E43DFF0"));
  ScrambleText(text, ScrambleKeyHash(QStringLiteral("abc")));
  EXPECT_EQ(text, QByteArray("Hello"));

  QByteArray empty;
  ScrambleText(empty, 0x12345678u);
  EXPECT_TRUE(empty.isEmpty());

  for (const QString& s : {QStringLiteral("SdbFile\\x.dat"), QStringLiteral("食物成分表"), QString()}) {
    // Scrambling keeps the GBK length: 13 bytes for the first text, 10 for the five Chinese
    // characters, 0 for the empty one.
    const QByteArray stored = Scramble(s, QStringLiteral("Kx7pQ2mZr9Lw"));
    EXPECT_EQ(stored.size(), gbk::byteLength(s));
    EXPECT_EQ(Unscramble(stored, QStringLiteral("Kx7pQ2mZr9Lw")), s);
  }
}

TEST(StringCiphers, HexConversionAndParsing) {
  EXPECT_EQ(HexOfBytes(QByteArray("\xAB\x01\x00", 3)), QStringLiteral("AB0100"));
  EXPECT_EQ(BytesOfHex(QStringLiteral("ab0C")), QByteArray("\xAB\x0C"));
  // An odd last digit becomes the high half of a byte, C giving C0, whereas DecodeHexText below
  // refuses the same text.
  EXPECT_EQ(BytesOfHex(QStringLiteral("ABC")), QByteArray("\xAB\xC0"));
  // Empty text yields an empty array, which differs from the missing value returned for a bad
  // digit.
  EXPECT_EQ(BytesOfHex(QString()), QByteArray());
  EXPECT_FALSE(BytesOfHex(QStringLiteral("AG")).has_value());
  EXPECT_FALSE(BytesOfHex(QStringLiteral("0x")).has_value());
}

TEST(StringCiphers, HexTextCipher) {
  // "签名" is C7 A9 C3 FB in GBK; the rounds XOR every byte with each key
  // byte in turn, 'Q' ^ 'm' ^ 'S' ^ 'g' = 0x08 in all.
  EXPECT_EQ(EncodeHexText(QStringLiteral("签名"), QStringLiteral("QmSg")), QStringLiteral("CFA1CBF3"));
  EXPECT_EQ(DecodeHexText(QStringLiteral("CFA1CBF3"), QStringLiteral("QmSg")), QStringLiteral("签名"));
  EXPECT_EQ(DecodeHexText(QStringLiteral("cfa1cbf3"), QStringLiteral("QmSg")), QStringLiteral("签名"));
  EXPECT_EQ(EncodeHexText(QString(), QStringLiteral("QmSg")), QString());
  EXPECT_EQ(DecodeHexText(QString(), QStringLiteral("QmSg")), QString());
  // An empty key gives empty text, not the plain hex 616263.
  EXPECT_EQ(EncodeHexText(QStringLiteral("abc"), QString()), QString());

  // Odd lengths and non-hex characters give empty text, the same result as empty input, so a
  // caller cannot tell the two apart.
  const struct {
    const char* hex;
  } bad[] = {{"ABC"}, {"A"}, {"ZZ"}, {"CFA1CBF"}, {"CF A1"}, {"CFA1CBG3"}};
  for (const auto& b : bad)
    EXPECT_EQ(DecodeHexText(QLatin1String(b.hex), QStringLiteral("QmSg")), QString()) << b.hex;

  const QString texts[] = {QStringLiteral("x"), QStringLiteral("湖南省营养学会"), QStringLiteral("ftp://a.b/c?d=1"),
                           QStringLiteral("最多22个汉字或44个字符")};
  const QString keys[] = {QStringLiteral("Q"), QStringLiteral("QmSg"), QStringLiteral("Fd3qZk"),
                          QStringLiteral("abcdefghijklmnopqrs")};
  for (const QString& t : texts) {
    for (const QString& k : keys) {
      const QString hex = EncodeHexText(t, k);
      EXPECT_EQ(hex, hex.toUpper());
      EXPECT_EQ(hex.size() % 2, 0);
      EXPECT_EQ(DecodeHexText(hex, k), t);
    }
  }
}

TEST(StringCiphers, ScrambledNamesDecode) {
  TempAppDir app;
  EXPECT_EQ(scrambled::DataArchiveFile(), QStringLiteral("SdbFile\\DiVedozodera.des"));
  EXPECT_EQ(scrambled::FoodTableFile(), QStringLiteral("Temp_\\FoodCompTab.dat"));
  EXPECT_EQ(scrambled::DriTableFile(), QStringLiteral("DriTable.dat"));

  zelk::AppContext ctx{app.path()};
  const auto builtIn = scrambled::TablePasswords(ctx.ini, OptionsIniPath(ctx));
  for (const QString& p : builtIn) EXPECT_GE(p.size(), 8);
  EXPECT_NE(builtIn[0], builtIn[1]);
  EXPECT_NE(builtIn[1], builtIn[2]);
  EXPECT_TRUE(builtIn[1].endsWith(QLatin1Char('x')));

  // A password in the settings takes the place of the built-in one; one that
  // does not decode is ignored.
  ASSERT_TRUE(WriteOptionString(ctx, QStringLiteral("Session"), QStringLiteral("Password2"),
                                scrambled::EncodedTablePassword(2, QStringLiteral("OtherPass"))));
  // XYZ does not decode, so set[2] stays built in. The setting names count from 1 and the array
  // from 0: Password2 lands in set[1].
  ASSERT_TRUE(WriteOptionString(ctx, QStringLiteral("Session"), QStringLiteral("Password3"),
                                QStringLiteral("XYZ")));
  const auto set = scrambled::TablePasswords(ctx.ini, OptionsIniPath(ctx));
  EXPECT_EQ(set[0], builtIn[0]);
  EXPECT_EQ(set[1], QStringLiteral("OtherPass"));
  EXPECT_EQ(set[2], builtIn[2]);
  EXPECT_NE(ReadOptionString(ctx, QStringLiteral("Session"), QStringLiteral("Password2")),
            QStringLiteral("OtherPass"));
}

TEST(StringCiphers, SignatureIsStoredEnciphered) {
  TempAppDir app;
  zelk::AppContext ctx{app.path()};
  EXPECT_EQ(ReadSignature(ctx), QString());
  ASSERT_TRUE(WriteSignature(ctx, QStringLiteral("某某营养学会")));
  const QString stored = ReadOptionString(ctx, QStringLiteral("WordDot"), QStringLiteral("Footer"));
  EXPECT_EQ(stored, EncodeHexText(QStringLiteral("某某营养学会"), scrambled::SignatureKey()));
  EXPECT_EQ(scrambled::SignatureKey().size(), 4);
  EXPECT_EQ(ReadSignature(ctx), QStringLiteral("某某营养学会"));
  // Three digits do not make whole bytes, so the signature reads as empty.
  ASSERT_TRUE(WriteOptionString(ctx, QStringLiteral("WordDot"), QStringLiteral("Footer"),
                                QStringLiteral("ABC")));
  EXPECT_EQ(ReadSignature(ctx), QString());
  // Writing an empty signature must replace the ABC left above, which the raw read below would
  // otherwise show.
  ASSERT_TRUE(WriteSignature(ctx, QString()));
  EXPECT_EQ(ReadOptionString(ctx, QStringLiteral("WordDot"), QStringLiteral("Footer")), QString());
}
