#pragma once
// The progress window (Formsec): runs the installation when it first shows,
// with its status line, a small copy animation, the progress bar and
// "取消".
#include "setup/SetupSession.h"

#include <QDialog>

class QLabel;
class QProgressBar;
class QPushButton;

namespace ui {
class Dialogs;
}

namespace setup {

class CopyAnimation;

class ProgressWindow : public QDialog {
  Q_OBJECT
 public:
  // Its messages and its question are `dialogs`.
  ProgressWindow(SetupSession& session, ui::Dialogs& dialogs, QWidget* parent = nullptr);

  // Set while the installation runs; cleared once it has ended.
  bool running() const { return running_; }
  bool finished() const { return finished_; }
  QLabel* statusLine() const { return statusLine_; }
  QProgressBar* progressBar() const { return progressBar_; }
  QPushButton* cancelButton() const { return cancelButton_; }

  // Emitted (once) a second after the installation ended.
  Q_SIGNAL void installationEnded();

 protected:
  void showEvent(QShowEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;

 private:
  void Install();
  void cancelInstallation();  // "取消"
  bool step();

  SetupSession& session_;
  ui::Dialogs& dialogs_;
  QLabel* statusLine_ = nullptr;
  CopyAnimation* animation_ = nullptr;
  QProgressBar* progressBar_ = nullptr;
  QPushButton* cancelButton_ = nullptr;
  bool started_ = false;
  bool running_ = false;
  bool finished_ = false;
  bool cancelRequested_ = false;
};

}  // namespace setup
