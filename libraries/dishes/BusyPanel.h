#pragma once
// The busy panel of the dish library window: shown over the window while a
// long operation rewrites the dish tables, with its title, a line of text,
// the progress bar and two counters (the dishes done, the ingredient rows
// of the dish being worked on). Every advance repaints it at once.
#include <QFrame>

class QLabel;
class QProgressBar;

class BusyPanel : public QFrame {
  Q_OBJECT

 public:
  explicit BusyPanel(QWidget* parent);

  // Shows the panel centred on its parent, the bar at `position` of `maximum`.
  void begin(const QString& title, const QString& text, int maximum, int position);
  void setPosition(int position);
  void setSecondCount(int count);
  // Hides the panel; the bar goes back to 0.
  void end();

  int position() const;
  int maximum() const;
  QString firstCount() const;
  QString secondCount() const;

 signals:
  void advanced(int position);

 private:
  void repaintNow();

  QLabel* title_;
  QLabel* text_;
  QProgressBar* bar_;
  QLabel* first_;
  QLabel* second_;
};
