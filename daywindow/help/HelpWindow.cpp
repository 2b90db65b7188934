/*
 * Shows local HTML pages in a text browser under a row of contents, back and forward buttons. The
 * browser does not follow links itself: it reports the click, and the window either loads a file
 * or hands the address to the desktop. The browser's own history drives back and forward, so pages
 * reached by a link, the contents button or showPage can be returned to alike.
 */
#include "daywindow/help/HelpWindow.h"

#include "core/menus/HelpPages.h"

#include <QDesktopServices>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QTextBrowser>
#include <QToolButton>
#include <QUrl>
#include <QVBoxLayout>

namespace help {

HelpWindow::HelpWindow(const QString& appFolder, QWidget* owner)
    : QWidget(owner, Qt::Window), appFolder_(appFolder) {
  setObjectName(QStringLiteral("HelpWindow"));
  setWindowTitle(QStringLiteral("Zelkor 帮助"));
  resize(760, 600);
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(4, 4, 4, 4);
  auto* row = new QHBoxLayout;
  auto button = [this, row](const char* name, const char* caption) {
    auto* b = new QToolButton(this);
    b->setObjectName(QString::fromLatin1(name));
    b->setText(QString::fromUtf8(caption));
    b->setToolButtonStyle(Qt::ToolButtonTextOnly);
    row->addWidget(b);
    return b;
  };
  QToolButton* contents = button("HelpContents", "目录");
  QToolButton* back = button("HelpBack", "后退");
  QToolButton* forward = button("HelpForward", "前进");
  row->addStretch(1);
  column->addLayout(row);
  browser_ = new QTextBrowser(this);
  browser_->setObjectName(QStringLiteral("HelpBrowser"));
  // Pages of Help\ open here; anything else goes to the desktop.
  browser_->setOpenLinks(false);
  column->addWidget(browser_, 1);

  // Both start disabled because the availability signals come only once the history changes.
  back->setEnabled(false);
  forward->setEnabled(false);
  connect(browser_, &QTextBrowser::backwardAvailable, back, &QWidget::setEnabled);
  connect(browser_, &QTextBrowser::forwardAvailable, forward, &QWidget::setEnabled);
  connect(back, &QToolButton::clicked, browser_, &QTextBrowser::backward);
  connect(forward, &QToolButton::clicked, browser_, &QTextBrowser::forward);
  connect(contents, &QToolButton::clicked, this, [this] {
    const zelk::Result<QString> start =
        zelk::menus::HelpPagePath(appFolder_, zelk::menus::kHelpStartPage);
    if (start) browser_->setSource(QUrl::fromLocalFile(start.value()));
  });
  connect(browser_, &QTextBrowser::anchorClicked, this, [this](const QUrl& url) {
    // A relative link is resolved against the page shown: on Help/a.htm, b.htm becomes Help/b.htm.
    // A target that is not an existing file is ignored.
    if (url.isLocalFile() || url.isRelative()) {
      const QUrl target = browser_->source().resolved(url);
      if (QFileInfo(target.toLocalFile()).isFile()) browser_->setSource(target);
      return;
    }
    QDesktopServices::openUrl(url);
  });
}

void HelpWindow::showPage(const QString& filePath) {
  browser_->setSource(QUrl::fromLocalFile(filePath));
  show();
  // Only the minimized bit is cleared, so a maximized window stays maximized.
  setWindowState(windowState() & ~Qt::WindowMinimized);
  raise();
  activateWindow();
}

QString HelpWindow::pageShown() const { return browser_->source().toLocalFile(); }

}  // namespace help
