#pragma once
// The day record window's side of the update check: the one-shot timer
// Timer_FTP that starts a check, the toolbar button "升级" with its image
// (13 nothing newer known, 14 a newer version found), the prompt offered
// once after a newer version was found, and the update window.
#include "core/update/UpdateCheck.h"

#include <QObject>
#include <functional>

class QTimer;
class QToolButton;
class DataModule;
class UpdateWindow;

class UpdateController : public QObject {
  Q_OBJECT

 public:
  static constexpr int kIdleImage = 13;
  static constexpr int kNewerImage = 14;

  UpdateController(DataModule& dm, QToolButton* button, QTimer* timer, QWidget* window);

  // Timer_FTP fired: one check against the chosen server, when one is set
  // up and no restart is pending.
  void Timer_FTPTimer() { checkForUpdate(); }
  // The toolbar button "升级": the update window, or with automatic update
  // off the question whether to switch it on.
  void updateButtonClicked();
  // Automatic update switched on (the timer starts) or off (a running
  // check ends and the button shows its idle image).
  void setAutoUpdate(bool on);
  // Ends a running check; its outcome changes nothing.
  void abortCheck() { check_.abort(); }
  void ShowUpdateWindow();

  int image() const { return image_; }
  void setImage(int image);
  zelk::update::UpdateCheck& check() { return check_; }
  // Runs the shown update window to its end (modally when empty); tests
  // script it.
  std::function<int(UpdateWindow&)> runUpdateWindow;
  // The timeouts of the checks (tests shorten them).
  ftp::Timeouts timeouts;

  // Panel9: 1 nothing pending, 0 a newer version waits to be offered.
  int updatePromptIdle() const { return updatePromptIdle_; }

 signals:
  // A check ended and its outcome is applied.
  void checkApplied(zelk::update::Outcome outcome);

 private:
  void checkForUpdate();
  void offerAutoUpdate();
  void applyOutcome(zelk::update::Outcome outcome);
  void offerPendingUpdate();

  DataModule& dm_;
  QToolButton* button_;
  QTimer* timer_;
  QWidget* window_;
  zelk::update::UpdateCheck check_;
  int image_ = kIdleImage;
  int updatePromptIdle_ = 1;  // Panel9: 1 nothing pending, 0 a newer version is known
};
