#pragma once
// The setup wizard (FormSchedule): welcome, agreement, install folder with
// the volume grid, confirmation, (installation), finish.
#include "setup/SetupChoices.h"
#include "setup/SetupSession.h"

#include <QDialog>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class QStackedWidget;
class QTableWidget;

namespace runonce {
class InstanceGuard;
}

namespace ui {
class Dialogs;
}

namespace setup {

class SetupWizard : public QDialog {
  Q_OBJECT
 public:
  enum Page { Welcome = 0, Agreement = 1, Folder = 2, Confirm = 3, Installing = 4, Finish = 5 };

  // The installer's guard is given up when the installed program is started
  // at the end, so that the program becomes the holder. Its questions and
  // messages, and those of its progress window, are `dialogs`.
  SetupWizard(SetupSession& session, runonce::InstanceGuard& guard, ui::Dialogs& dialogs,
              QWidget* parent = nullptr);

  int page() const;
  // The volumes the grid shows (tests give their own).
  void setVolumes(const QList<Volume>& volumes) { volumes_ = volumes; }

  // The steps of the buttons "下一步 >", "< 返回", "退出", the folder choice
  // and a double click on a volume of the disk grid.
  void goForward();
  void goBack();
  void askToExit();
  void chooseFolder();
  void takeVolume(int row);
  void RefreshDiskGrid();
  // Runs once when the wizard first becomes active; false when the user
  // chose to end the installer.
  bool CheckInstalledVersion();
  // The finish page after the installation (from the progress window).
  void ShowFinishPage();
  // The question of closing the window before the installation: true
  // when the user chose to end the installer.
  bool AskToClose();

  QPushButton* nextButton() const { return nextButton_; }
  QPushButton* backButton() const { return backButton_; }
  QPushButton* exitButton() const { return exitButton_; }
  QLineEdit* pathEdit() const { return pathEdit_; }
  QTableWidget* diskGrid() const { return grid_; }
  QCheckBox* shortcutBox() const { return shortcut_; }
  QCheckBox* runBox() const { return run_; }
  QRadioButton* disagreeButton() const { return disagree_; }
  QLabel* headerTitle() const { return headerTitle_; }
  QLabel* headerSubtitle() const { return headerSubtitle_; }
  QLabel* finishLabel() const { return finishLabel_; }
  QLabel* finishNote() const { return finishNote_; }

 protected:
  void showEvent(QShowEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;

 private:
  void showPage(int page);
  void setHeader(const QString& title, const QString& subtitle);
  void takeFolderFromEdit();
  void finish();
  void runInstallation();

  SetupSession& session_;
  runonce::InstanceGuard& guard_;
  ui::Dialogs& dialogs_;
  QList<Volume> volumes_;
  bool closing_ = false;  // an answered exit: no second question
  QStackedWidget* book_ = nullptr;
  QWidget* top_ = nullptr;
  QLabel* headerTitle_ = nullptr;
  QLabel* headerSubtitle_ = nullptr;
  QWidget* imageLeft_ = nullptr;
  QPushButton* backButton_ = nullptr;
  QPushButton* nextButton_ = nullptr;
  QPushButton* exitButton_ = nullptr;
  QLabel* welcomeTitle_ = nullptr;
  QLabel* welcomeText_ = nullptr;
  QPlainTextEdit* agreementText_ = nullptr;
  QRadioButton* agree_ = nullptr;
  QRadioButton* disagree_ = nullptr;
  QLineEdit* pathEdit_ = nullptr;
  QTableWidget* grid_ = nullptr;
  QCheckBox* shortcut_ = nullptr;
  QLabel* confirmText_ = nullptr;
  QLabel* finishLabel_ = nullptr;
  QLabel* finishNote_ = nullptr;
  QCheckBox* run_ = nullptr;
};

}  // namespace setup
