/*
 * Draws the installer's background as a vertical gradient under a title and a bottom strip. The
 * layout keeps both strips at fixed heights while the space between them takes up the rest, and
 * the gradient is recomputed from the current height at each paint.
 */
#include "setup/Backdrop.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

namespace setup {

Backdrop::Backdrop(const QString& caption, QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("Formain"));
  setWindowFlag(Qt::FramelessWindowHint);
  setWindowTitle(QStringLiteral("zelkorSetup"));
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  auto* title = new QLabel(caption, this);
  title->setObjectName(QStringLiteral("Panel_Title"));
  title->setFixedHeight(117);
  title->setContentsMargins(40, 0, 0, 0);
  title->setStyleSheet(QStringLiteral("color: white; font-size: 40px; font-weight: bold; font-style: italic;"));
  layout->addWidget(title);
  // Takes all spare height, which holds the title at the top and the strip at the bottom on any
  // screen.
  layout->addStretch(1);
  bottom_ = new QWidget(this);
  bottom_->setFixedHeight(29);
  auto* strip = new QHBoxLayout(bottom_);
  strip->setContentsMargins(12, 0, 32, 0);
  auto* left = new QLabel(QStringLiteral("Zelkor 营养计算与膳食评价"), bottom_);
  rightLabel_ = new QLabel(QStringLiteral("安装程序"), bottom_);
  for (QLabel* l : {left, rightLabel_}) l->setStyleSheet(QStringLiteral("color: #c0c8ff;"));
  strip->addWidget(left);
  strip->addStretch(1);
  strip->addWidget(rightLabel_);
  layout->addWidget(bottom_);
}

void Backdrop::paintEvent(QPaintEvent*) {
  QPainter p(this);
  const int h = height();
  // 256 bands of equal height, pure blue at the top down to black.
  for (int i = 0; i < 256; ++i) {
    // Each band ends where the next begins, so rounding leaves no gaps. At height 600 the first
    // band covers 0 to 2 and the second 2 to 5; the last ends exactly at 600. Below 256 pixels
    // some bands have no height.
    const int top = int(double(h) * i / 256.0 + 0.5);
    const int bottom = int(double(h) * (i + 1) / 256.0 + 0.5);
    p.fillRect(0, top, width(), bottom - top, QColor(0, 0, 255 - i));
  }
}

void Backdrop::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  // The place of every band depends on the height, so the whole area is drawn again.
  update();
}

}  // namespace setup
