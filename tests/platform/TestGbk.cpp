/*
 * Checks the conversion between Qt text and GBK bytes, where an ASCII character takes one byte and
 * a Chinese one two, including text that has no GBK form.
 */
#include "platform/text/Gbk.h"

#include <gtest/gtest.h>

TEST(Gbk, EncodesSectionNameAsTheWindowsCodePage) {
  EXPECT_EQ(gbk::encode(QStringLiteral("[就餐人数]")).toHex().toUpper(),
            QByteArray("5BBECDB2CDC8CBCAFD5D"));
  EXPECT_EQ(gbk::decode(QByteArray::fromHex("BECDB2CDC8CBCAFD")), QStringLiteral("就餐人数"));
}

TEST(Gbk, RefusesCharactersWithoutGbkForm) {
  EXPECT_TRUE(gbk::canEncode(QStringLiteral("维生素B12（μg）～")));
  EXPECT_FALSE(gbk::canEncode(QString::fromUtf8("\xF0\x9F\x98\x80")));  // emoji
  // The emoji becomes a single question mark, not one per UTF-16 unit.
  EXPECT_EQ(gbk::encode(QString::fromUtf8("a\xF0\x9F\x98\x80")), QByteArray("a?"));
}

TEST(Gbk, TruncatesOnCharacterBoundaries) {
  const QString name = QStringLiteral("a小麦粉");
  EXPECT_EQ(gbk::byteLength(name), 7);
  EXPECT_EQ(gbk::truncate(name, 7), name);
  // 1 + 3 * 2 = 7 bytes in full; a limit of 6 would split the last character, so 5 bytes remain.
  EXPECT_EQ(gbk::truncate(name, 6), QStringLiteral("a小麦"));
  EXPECT_EQ(gbk::truncate(name, 4), QStringLiteral("a小"));
  EXPECT_EQ(gbk::truncate(name, 0), QString());
}
