#pragma once
// The help window: the program's HTML help pages of Help\ in a browser
// with contents, back and forward. One window for the day record window,
// shown beside it (not modal) at the page asked for.
#include <QWidget>

class QTextBrowser;
class QToolButton;

namespace help {

class HelpWindow : public QWidget {
  Q_OBJECT

 public:
  // The pages are those of the application folder given.
  HelpWindow(const QString& appFolder, QWidget* owner);

  // Shows the page (a native file path) and brings the window up.
  void showPage(const QString& filePath);
  QTextBrowser* browser() const { return browser_; }
  // The file of the page shown.
  QString pageShown() const;

 private:
  QString appFolder_;
  QTextBrowser* browser_;
};

}  // namespace help
