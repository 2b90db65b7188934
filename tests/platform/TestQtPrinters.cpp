// A failed comparison of Qt values shows them as text a reader knows.
#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <string>

namespace {

// One row of the table. The text is printed when the row is built, so values of different Qt types
// fit in one struct and the test only compares strings.
struct Shown {
  const char* what;
  std::string printed;
  std::string expected;
};

class QtPrinters : public ::testing::TestWithParam<Shown> {};

// The description is added to the message because the case names are mere numbers.
TEST_P(QtPrinters, ShowTheValueAsText) { EXPECT_EQ(GetParam().printed, GetParam().expected) << GetParam().what; }

// Null and empty text must look different, and bytes are shown as text only when they are valid
// UTF-8. The cases are named Case0, Case1 and so on, since the descriptions contain spaces and
// hyphens, which test names may not.
INSTANTIATE_TEST_SUITE_P(
    Values, QtPrinters,
    ::testing::Values(
        Shown{"text", ::testing::PrintToString(QStringLiteral("早餐 牛奶")), "\"早餐 牛奶\""},
        Shown{"quotes and controls", ::testing::PrintToString(QStringLiteral("a\"b\\c\nd\te")),
              "\"a\\\"b\\\\c\\nd\\te\""},
        Shown{"empty text", ::testing::PrintToString(QStringLiteral("")), "\"\""},
        Shown{"null text", ::testing::PrintToString(QString()), "QString()"},
        Shown{"UTF-8 bytes", ::testing::PrintToString(QByteArray("\xe6\x97\xa9\xe9\xa4\x90")), "b\"早餐\""},
        // 早餐 in GBK: not UTF-8, so each high byte is spelt out.
        Shown{"GBK bytes", ::testing::PrintToString(QByteArray("\xd4\xe7\xb2\xcd")), "b\"\\xD4\\xE7\\xB2\\xCD\""},
        Shown{"null bytes", ::testing::PrintToString(QByteArray()), "QByteArray()"},
        Shown{"list", ::testing::PrintToString(QStringList{QStringLiteral("早餐"), QStringLiteral("午餐")}),
              "{ \"早餐\", \"午餐\" }"},
        Shown{"empty list", ::testing::PrintToString(QStringList()), "{}"},
        Shown{"text variant", ::testing::PrintToString(QVariant(QStringLiteral("晚餐"))), "QVariant(QString, \"晚餐\")"},
        Shown{"number variant", ::testing::PrintToString(QVariant(12.5)), "QVariant(double, 12.5)"},
        Shown{"invalid variant", ::testing::PrintToString(QVariant()), "QVariant()"}),
    [](const auto& info) { return "Case" + std::to_string(info.index); });

// Each macro passes only if its statement produces exactly one non-fatal failure whose message
// contains the given text. It takes one text at a time, so the same comparison runs twice, once
// for each side.
TEST(QtPrintersInAFailure, AFailedComparisonOfTextsShowsBothTexts) {
  EXPECT_NONFATAL_FAILURE(EXPECT_EQ(QStringLiteral("早餐"), QStringLiteral("午餐")), "\"早餐\"");
  EXPECT_NONFATAL_FAILURE(EXPECT_EQ(QStringLiteral("早餐"), QStringLiteral("午餐")), "\"午餐\"");
  // The printed type tells a text variant from a number variant.
  EXPECT_NONFATAL_FAILURE(EXPECT_EQ(QVariant(QStringLiteral("早餐")), QVariant(3)), "QVariant(int, 3)");
}

}  // namespace
