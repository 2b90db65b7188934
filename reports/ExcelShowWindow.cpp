/*
 * Builds a fixed-size notice with one button and runs it modally. The static entry point creates
 * the window on the heap, centres it and waits; the window is deleted when it closes, so the
 * caller gets nothing back to free.
 */
#include "reports/ExcelShowWindow.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QStyle>
#include <QVBoxLayout>

ExcelShowWindow::ExcelShowWindow(QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("Form_ExcelShow"));
  setWindowTitle(QStringLiteral("操作提示"));
  // Needs a window made with new: one on the stack would be destroyed twice.
  setAttribute(Qt::WA_DeleteOnClose);
  setWindowFlag(Qt::WindowContextHelpButtonHint, false);

  auto* picture = new QLabel(this);
  picture->setObjectName(QStringLiteral("Image1"));
  picture->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxInformation).pixmap(48, 48));
  auto* text = new QLabel(QStringLiteral("操作完毕！"), this);
  text->setObjectName(QStringLiteral("Label1"));
  QFont big = text->font();
  big.setPointSizeF(big.pointSizeF() * 1.3);
  text->setFont(big);
  auto* ok = new QPushButton(QStringLiteral("确定"), this);
  ok->setObjectName(QStringLiteral("Button_OK"));
  ok->setDefault(true);
  connect(ok, &QPushButton::clicked, this, &QDialog::accept);

  auto* row = new QHBoxLayout;
  row->addWidget(picture);
  row->addSpacing(12);
  row->addWidget(text, 1);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(ok);
  buttons->addStretch();
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(24, 20, 24, 16);
  layout->addLayout(row);
  layout->addSpacing(12);
  layout->addLayout(buttons);
  // Takes the larger value in each direction, so a hint of 200 by 150 gives 280 by 150.
  setFixedSize(sizeHint().expandedTo(QSize(280, 140)));
}

void ExcelShowWindow::showDone(QWidget* parent) {
  // The guarded pointer turns null once the window is deleted during exec, which makes the test
  // after it valid.
  QPointer<ExcelShowWindow> w = new ExcelShowWindow(parent);
  // The available area leaves out task bars. With 1920 by 1040 at the origin and a 280 by 140
  // window, the corner is (959, 519) minus (139, 69), that is (820, 450).
  if (const QScreen* screen = parent ? parent->screen() : QApplication::primaryScreen())
    w->move(screen->availableGeometry().center() - w->rect().center());
  w->exec();
  // Closed without the close event (the program quits): freed all the same.
  if (w) w->deleteLater();
}
