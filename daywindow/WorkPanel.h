#pragma once
// The day window's panel of a long save or open: what goes on and how far
// it got, over the middle of the window while the operation runs. Each report
// lets the window's events run, so the window repaints, and a close asked
// for meanwhile is heard (it waits for the operation, see zelk::BusyGuard);
// from then on the panel says that the program ends when the save is done.
#include <QFrame>

#include <functional>

class QLabel;
class QProgressBar;

class WorkPanel : public QFrame {
 public:
  // endsAfterSave: true once the program is to end after the save.
  WorkPanel(QWidget* window, std::function<bool()> endsAfterSave);

  // Stages of fewer rows run without the panel (their events still run).
  static constexpr qint64 kShownRows = 2000;

  // done of total rows of the stage under way.
  void report(qint64 done, qint64 total);
  // The operation ended.
  void finish();
  // The caption follows a close asked for meanwhile.
  void refreshCaption();

  static QString workingCaption();
  static QString endingCaption();

 private:
  void place();

  std::function<bool()> endsAfterSave_;
  QLabel* caption_ = nullptr;
  QProgressBar* bar_ = nullptr;
  bool reporting_ = false;
};
