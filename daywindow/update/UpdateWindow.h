#pragma once
// The update window Form_Upshow: offers to start the updater. No updater is
// shipped with this program, so "升级" reports "获取资源文件失败" and the
// window stays; "放弃" closes it.
#include "core/routines/Prompter.h"

#include <QDialog>

class QLabel;
class QPushButton;

class UpdateWindow : public QDialog {
  Q_OBJECT

 public:
  // startAtOnce: a newer version was found and the user asked for the
  // update, so "升级" is pressed as soon as the window shows.
  // Its failure is shown through `prompter`.
  UpdateWindow(bool startAtOnce, zelk::Prompter& prompter, QWidget* parent = nullptr);

  QPushButton* updateButton() const { return update_; }
  QPushButton* cancelButton() const { return cancel_; }

  // "升级": reports that the updater's files cannot be got (this program
  // carries none) and gives false; the window stays.
  bool LaunchUpdater();

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  zelk::Prompter& prompter_;
  QLabel* notice_ = nullptr;
  QPushButton* update_ = nullptr;
  QPushButton* cancel_ = nullptr;
  bool startAtOnce_ = false;
};
