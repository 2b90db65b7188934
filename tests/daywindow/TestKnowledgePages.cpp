// The nutrition-knowledge pages the build lays out as XsznText/YyZhiShi.chm:
// reached from the help's start page, shown by the help window as a page of
// its own, every contents link leading to its section, and back to the help.
#include "core/menus/HelpPages.h"
#include "daywindow/help/HelpWindow.h"
#include "tests/support/BuiltInAppFolder.h"

#include <QFile>
#include <QRegularExpression>
#include <QSet>
#include <QTextBrowser>
#include <gtest/gtest.h>

namespace {

QString u(const char* s) { return QString::fromUtf8(s); }

TEST(KnowledgePages, ReachedFromTheHelpAndEveryContentsLinkHasItsSection) {
  TempAppDir app;
  ASSERT_NO_FATAL_FAILURE(testsupport::InstallBuiltFolder(app, u("Help")));
  ASSERT_NO_FATAL_FAILURE(testsupport::InstallBuiltFolder(app, u("XsznText")));
  const QString knowledge = app.file(u("XsznText/YyZhiShi.chm"));
  QFile file(knowledge);
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  const QString text = QString::fromUtf8(file.readAll());

  help::HelpWindow window(app.path(), nullptr);
  window.showPage(app.file(u("Help/") + zelk::menus::kHelpStartPage));
  QTextBrowser* browser = window.browser();
  // The start page links to the pages; following the link shows them.
  QFile startPage(app.file(u("Help/") + zelk::menus::kHelpStartPage));
  ASSERT_TRUE(startPage.open(QIODevice::ReadOnly));
  EXPECT_TRUE(QString::fromUtf8(startPage.readAll()).contains(u("href=\"../XsznText/YyZhiShi.chm\"")));
  emit browser->anchorClicked(QUrl(u("../XsznText/YyZhiShi.chm")));
  EXPECT_TRUE(window.pageShown().endsWith(u("XsznText/YyZhiShi.chm"))) << window.pageShown().toStdString();
  const QString shown = browser->toPlainText();
  EXPECT_TRUE(shown.startsWith(u("返回帮助"))) << shown.left(40).toStdString();  // read as HTML, not as text
  for (const char* heading : {"营养知识", "膳食营养素参考摄入量", "平衡膳食宝塔", "食谱范例"})
    EXPECT_TRUE(shown.contains(u(heading))) << heading;

  // Every contents link names a section of the page, and each section is linked.
  QSet<QString> links, sections;
  for (const QRegularExpressionMatch& m : QRegularExpression(u("href=\"#(\\w+)\"")).globalMatch(text))
    links.insert(m.captured(1));
  for (const QRegularExpressionMatch& m : QRegularExpression(u("name=\"(\\w+)\"")).globalMatch(text))
    sections.insert(m.captured(1));
  EXPECT_EQ(links.size(), 8);
  EXPECT_EQ(links, sections);
  emit browser->anchorClicked(QUrl(u("#dri")));
  EXPECT_TRUE(window.pageShown().endsWith(u("XsznText/YyZhiShi.chm")));
  EXPECT_EQ(browser->source().fragment(), u("dri"));

  emit browser->anchorClicked(QUrl(u("../Help/") + zelk::menus::kHelpStartPage));
  EXPECT_TRUE(window.pageShown().endsWith(zelk::menus::kHelpStartPage));
  EXPECT_TRUE(browser->toPlainText().contains(u("营养知识")));
}

}  // namespace
