/*
 * Shows progress over the middle of the window during a long operation. Each report updates
 * caption and bar, decides whether the panel is worth showing, then runs pending events; finish
 * hides it again. Once visible, the panel stays up through later short stages until finish.
 */
#include "daywindow/WorkPanel.h"

#include <QCoreApplication>
#include <QLabel>
#include <QProgressBar>
#include <QVBoxLayout>

#include <algorithm>
#include <utility>

WorkPanel::WorkPanel(QWidget* window, std::function<bool()> endsAfterSave)
    : QFrame(window), endsAfterSave_(std::move(endsAfterSave)) {
  setObjectName(QStringLiteral("Panel_Work"));
  setFrameShape(QFrame::Panel);
  setFrameShadow(QFrame::Raised);
  setAutoFillBackground(true);
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(24, 16, 24, 16);
  caption_ = new QLabel(this);
  caption_->setObjectName(QStringLiteral("Label_Work"));
  caption_->setAlignment(Qt::AlignCenter);
  bar_ = new QProgressBar(this);
  bar_->setObjectName(QStringLiteral("ProgressBar_Work"));
  bar_->setTextVisible(false);
  column->addWidget(caption_);
  column->addWidget(bar_);
  hide();
}

QString WorkPanel::workingCaption() { return QStringLiteral("正在处理数据，请稍后...."); }

QString WorkPanel::endingCaption() {
  return QStringLiteral("正在保存数据，保存完毕后程序即退出，请稍后....");
}

void WorkPanel::refreshCaption() {
  caption_->setText(endsAfterSave_ && endsAfterSave_() ? endingCaption() : workingCaption());
}

// At most 460 wide, with at least 20 free on each side: a window 1150 wide gives 460 at left 345,
// one 400 wide gives 360 at left 20.
void WorkPanel::place() {
  QWidget* window = parentWidget();
  const QSize size(std::min(460, window->width() - 40), sizeHint().height());
  resize(size);
  move((window->width() - size.width()) / 2, (window->height() - size.height()) / 2);
}

void WorkPanel::report(qint64 done, qint64 total) {
  // The events run below may not report again from inside.
  if (reporting_) return;
  reporting_ = true;
  refreshCaption();
  // A stage of unknown length shows a busy bar.
  const int maximum = total > 0 ? 1000 : 0;
  bar_->setRange(0, maximum);
  // Scaled to thousandths, so large row counts still fit the bar's int range: 500 of 4000 rows
  // gives 125. The clamp holds a count beyond the total at 1000.
  if (total > 0) bar_->setValue(int(std::clamp<qint64>(done * 1000 / total, 0, 1000)));
  // A short stage would only flash the panel; a close asked for shows it
  // whatever is left.
  if (!isVisible() && (total >= kShownRows || (endsAfterSave_ && endsAfterSave_()))) {
    place();
    show();
    raise();
  }
  QCoreApplication::processEvents();
  reporting_ = false;
}

void WorkPanel::finish() {
  hide();
  bar_->reset();
}
