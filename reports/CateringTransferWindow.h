#pragma once
// The window that transfers saved days into the sibling catering program's
// tables ("选择数据导出窗口"): the current tab's day or every day file of a
// source folder, with the progress of a batch, and a browser over the
// target's menu index.
#include "core/transfer/CateringTransfer.h"

#include <QDialog>

namespace db {
class TableModel;
}
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QRadioButton;
class QTableView;
class QToolButton;
class QWidget;

class CateringTransferWindow : public QDialog {
 public:
  // Transfers into the catering group's tables and browses its menu index;
  // the day tables as the transfer takes them, and the prompter it asks through.
  CateringTransferWindow(zelk::AppContext& context, zelk::Prompter& prompter,
                         zelk::CateringTargetTables& tables,
                         db::Table& dayDishes, db::Table& dayFoods, QWidget* parent = nullptr);
  ~CateringTransferWindow() override;

  // The client heights of the window without and with the browser.
  static constexpr int kSmallHeight = 236;
  static constexpr int kLargeHeight = 511;

  zelk::transfer::CateringTransfer& transfer() { return transfer_; }
  bool browsing() const { return browsing_; }

 protected:
  void done(int result) override;

 private:
  void runTransfer();    // "导入"
  void toggleBrowser();  // "浏览目标库" / "还原"
  void openBrowser();
  void closeBrowser();
  void applyMode();
  void showRecordNumber();
  void browseFolder(QLineEdit* edit);

  zelk::Prompter& prompter_;
  zelk::transfer::CateringTransfer transfer_;
  db::Table& browseTable_;
  db::TableModel& browseModel_;
  bool browsing_ = false;
  bool running_ = false;

  QRadioButton* batch_ = nullptr;
  QRadioButton* current_ = nullptr;
  QLabel* sourceLabel_ = nullptr;
  QLabel* targetLabel_ = nullptr;
  QLineEdit* source_ = nullptr;
  QLineEdit* target_ = nullptr;
  QToolButton* sourceBrowse_ = nullptr;
  QToolButton* targetBrowse_ = nullptr;
  QPushButton* run_ = nullptr;
  QPushButton* browse_ = nullptr;
  QPushButton* cancel_ = nullptr;
  QProgressBar* files_ = nullptr;
  QProgressBar* dishes_ = nullptr;
  QWidget* browser_ = nullptr;
  QTableView* grid_ = nullptr;
  QLabel* records_ = nullptr;
};
