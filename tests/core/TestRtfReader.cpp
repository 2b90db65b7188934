// The rich-text reader of the guideline documents on small inputs.
#include "core/query/GuidelineDocuments.h"
#include "core/query/RtfReader.h"
#include "platform/text/Gbk.h"
#include "tests/support/TempAppDir.h"

#include <QFile>
#include <gtest/gtest.h>

namespace {

// The GBK bytes of the text as \'hh escapes.
QByteArray escaped(const QString& text) {
  QByteArray out;
  for (unsigned char b : gbk::encode(text))
    out += "\\'" + QByteArray::number(b, 16).rightJustified(2, '0');
  return out;
}

QByteArray document(const QByteArray& body) {
  return "{\\rtf1\\ansi\\ansicpg936\\deff0{\\fonttbl{\\f0\\fnil\\fcharset134 " +
         escaped(QStringLiteral("宋体")) +
         ";}}{\\colortbl ;\\red255\\green0\\blue0;\\red0\\green128\\blue0;}" + body + "}";
}

TEST(RtfReader, TextOfSmallInputs) {
  struct Case {
    QByteArray rtf;
    QString text;
  };
  const Case cases[] = {
      {document(escaped(QStringLiteral("食物多样")) + "\\par " +
                escaped(QStringLiteral("谷类为主"))),
       QStringLiteral("食物多样\n谷类为主")},
      // \u with its one-character fallback, and with \uc2 a two-byte one.
      {document("\\u39135?\\u29289?"), QStringLiteral("食物")},
      {document("\\uc2\\u39135\\'ca\\'b3x"), QStringLiteral("食x")},
      {document("\\uc0\\u8805 5"), QStringLiteral("≥5")},
      // A negative \u is the character above 32767.
      {document("\\u-248?"), QString(QChar(0xFF08))},
      // Nested groups keep their own text; skipped destinations show nothing.
      {document("a{b{\\b c}d}e{\\*\\generator Writer;}{\\info{\\title x}}f"),
       QStringLiteral("abcdef")},
      {document("\\{x\\}\\\\"), QStringLiteral("{x}\\")},
      {document("one\\line two\\tab three"),
       QStringLiteral("one") + QChar(0x2028) + QStringLiteral("two\tthree")},
      // Line ends in the file are no text.
      {document("ab\r\ncd"), QStringLiteral("abcd")},
  };
  for (const Case& c : cases)
    EXPECT_EQ(query::readRtf(c.rtf).plainText(), c.text) << c.rtf.toStdString();
}

TEST(RtfReader, BoldSizeAndColourRuns) {
  const auto doc =
      query::readRtf(document("\\fs28 " + escaped(QStringLiteral("标题")) + "{\\b\\cf1 " +
                              escaped(QStringLiteral("重点")) + "}\\cf2\\fs20 x\\b0 y\\plain z"));
  ASSERT_EQ(doc.paragraphs.size(), 1u);
  const auto& runs = doc.paragraphs[0].runs;
  ASSERT_EQ(runs.size(), 4u);
  EXPECT_EQ(runs[0], (query::RtfRun{QStringLiteral("标题"), false, 28, std::nullopt}));
  EXPECT_EQ(runs[1], (query::RtfRun{QStringLiteral("重点"), true, 28, query::RtfColor{255, 0, 0}}));
  EXPECT_EQ(runs[2], (query::RtfRun{QStringLiteral("xy"), false, 20, query::RtfColor{0, 128, 0}}));
  EXPECT_EQ(runs[3], (query::RtfRun{QStringLiteral("z"), false, 24, std::nullopt}));
}

TEST(RtfReader, TruncatedFilesGiveWhatWasRead) {
  const QByteArray whole = document(escaped(QStringLiteral("吃动平衡")) + "\\par\\b " +
                                    escaped(QStringLiteral("健康体重")));
  // Cut anywhere, even inside an escape or a control word: no crash, and
  // the text read is a prefix of the whole.
  const QString full = query::readRtf(whole).plainText();
  EXPECT_EQ(full, QStringLiteral("吃动平衡\n健康体重"));
  for (qsizetype n = 0; n <= whole.size(); ++n) {
    const QString part = query::readRtf(whole.left(n)).plainText();
    EXPECT_TRUE(full.startsWith(part.left(part.size() - 1))) << n;
  }
  EXPECT_TRUE(query::readRtf(QByteArray()).plainText().isEmpty());
  EXPECT_TRUE(query::readRtf("{\\rtf1 \\'c").plainText().isEmpty());
}

TEST(GuidelineDocuments, MissingDocumentGivesAPlainMessage) {
  TempAppDir app;
  EXPECT_EQ(query::guidelineDocument(), QStringLiteral("XsznText\\Sszn01.rtf"));
  EXPECT_EQ(query::guidelineDocument(7), QStringLiteral("XsznText\\Sszn01_7.rtf"));
  const auto missing = query::loadDocument(app.path(), query::kSpecificGroupsDocument);
  ASSERT_FALSE(missing.ok());
  EXPECT_EQ(missing.outcome().failure().text,
            QStringLiteral("文件“XsznText\\Sszn03.rtf”不存在，无法显示。"));
  EXPECT_FALSE(query::documentExists(app.path(), query::kSpecificGroupsDocument));
  ASSERT_TRUE(
      app.write(QStringLiteral("XsznText\\Sszn03.rtf"), document(escaped(QStringLiteral("孕妇")))));
  EXPECT_TRUE(query::documentExists(app.path(), query::kSpecificGroupsDocument));
  const auto loaded = query::loadDocument(app.path(), query::kSpecificGroupsDocument);
  ASSERT_TRUE(loaded.ok());
  EXPECT_EQ(loaded.value().plainText(), QStringLiteral("孕妇"));
}

// The documents the build lays out in XsznText\: each reads as Chinese text
// with its title first and its source last; a character GBK lacks comes
// through its \u escape; the font and colour tables stay out of the text.
TEST(GuidelineDocuments, TheShippedDocumentsReadWithTheirTitles) {
  const struct {
    const char* file;
    const char* title;
  } cases[] = {
      {"Sszn01.rtf", "中国居民膳食指南"},       {"Sszn01_1.rtf", "一、食物多样，谷类为主"},
      {"Sszn01_2.rtf", "二、吃动平衡，健康体重"}, {"Sszn01_3.rtf", "三、多吃蔬果、奶类、大豆"},
      {"Sszn01_4.rtf", "四、适量吃鱼、禽、蛋、瘦肉"}, {"Sszn01_5.rtf", "五、少盐少油，控糖限酒"},
      {"Sszn01_6.rtf", "六、杜绝浪费，兴新食尚"}, {"Sszn01_7.rtf", "膳食宝塔中为何没有糖？"},
      {"Sszn02.rtf", "平衡膳食宝塔说明"},       {"Sszn03.rtf", "特定人群膳食指南"},
  };
  for (const auto& c : cases) {
    QFile f(buildDir() + QStringLiteral("/Zelkor/XsznText/") + QString::fromLatin1(c.file));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << c.file;
    const QString text = query::readRtf(f.readAll()).plainText();
    EXPECT_TRUE(text.startsWith(QString::fromUtf8(c.title))) << c.file;
    EXPECT_TRUE(text.trimmed().endsWith(QStringLiteral("措辞为本软件所写。"))) << c.file;
    EXPECT_FALSE(text.contains(QStringLiteral("宋体"))) << c.file;
  }
  QFile weight(buildDir() + QStringLiteral("/Zelkor/XsznText/Sszn01_2.rtf"));
  ASSERT_TRUE(weight.open(QIODevice::ReadOnly));
  EXPECT_TRUE(query::readRtf(weight.readAll()).plainText().contains(QStringLiteral("kg/m²")));
}

}  // namespace
