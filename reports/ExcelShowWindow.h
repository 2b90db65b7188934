#pragma once
// The small window that says a workbook export is done ("操作提示"): a
// picture, "操作完毕！" and 确定; the button or Esc closes it and it is
// freed when it closes. The day and dish exports both show it.
#include <QDialog>

class ExcelShowWindow : public QDialog {
 public:
  explicit ExcelShowWindow(QWidget* parent = nullptr);

  // Shows a new one modally, centred on the screen, until it is closed.
  static void showDone(QWidget* parent);
};
