/*
 * Shows the progress of a long operation in a fixed-size panel over its parent. begin() fills and
 * opens it, setPosition() and setSecondCount() are called from inside the running work, and end()
 * hides it. The labels and the bar hold the state themselves, so the getters read back from them.
 * The work does not return to the event loop between steps, so the progress calls let pending
 * events through by repaintNow().
 */
#include "libraries/dishes/BusyPanel.h"

#include <QCoreApplication>
#include <QGridLayout>
#include <QLabel>
#include <QProgressBar>

BusyPanel::BusyPanel(QWidget* parent) : QFrame(parent) {
  setObjectName(QStringLiteral("Panel_Busy"));
  setFrameShape(QFrame::Panel);
  setFrameShadow(QFrame::Raised);
  setAutoFillBackground(true);
  auto* grid = new QGridLayout(this);
  title_ = new QLabel(this);
  title_->setObjectName(QStringLiteral("Label_BusyTitle"));
  title_->setStyleSheet(QStringLiteral("background: rgb(0,0,128); color: white; padding: 3px;"));
  text_ = new QLabel(this);
  text_->setObjectName(QStringLiteral("Label_BusyText"));
  bar_ = new QProgressBar(this);
  bar_->setObjectName(QStringLiteral("ProgressBar1"));
  bar_->setTextVisible(false);
  first_ = new QLabel(this);
  first_->setObjectName(QStringLiteral("Label_Count1"));
  second_ = new QLabel(this);
  second_->setObjectName(QStringLiteral("Label_Count2"));
  grid->addWidget(title_, 0, 0, 1, 2);
  grid->addWidget(text_, 1, 0, 1, 2);
  grid->addWidget(bar_, 2, 0, 1, 2);
  grid->addWidget(first_, 3, 0);
  grid->addWidget(second_, 3, 1, Qt::AlignRight);
  setFixedSize(380, 130);
  hide();
}

void BusyPanel::begin(const QString& title, const QString& text, int maximum, int position) {
  title_->setText(title);
  text_->setText(text);
  // A maximum of 0 would give the range 0 to 0, which QProgressBar draws as a moving busy bar;
  // qMax makes it 0 to 1.
  bar_->setRange(0, qMax(maximum, 1));
  bar_->setValue(position);
  first_->setText(QString::number(position));
  second_->setText(QString());
  // In a parent of 1260 by 760 the panel of 380 by 130 lands at (440, 315).
  if (QWidget* p = parentWidget()) move((p->width() - width()) / 2, (p->height() - height()) / 2);
  raise();
  show();
  repaintNow();
}

void BusyPanel::setPosition(int position) {
  bar_->setValue(position);
  first_->setText(QString::number(position));
  repaintNow();
  emit advanced(position);
}

void BusyPanel::setSecondCount(int count) {
  second_->setText(QString::number(count));
  repaintNow();
}

void BusyPanel::end() {
  hide();
  bar_->setValue(0);
}

int BusyPanel::position() const { return bar_->value(); }
int BusyPanel::maximum() const { return bar_->maximum(); }
QString BusyPanel::firstCount() const { return first_->text(); }
QString BusyPanel::secondCount() const { return second_->text(); }

// Timers and queued calls can run in here as well, so a caller keeps its own flag against
// re-entry, as refreshAllDishes does with busy_.
void BusyPanel::repaintNow() {
  // The pending paints only: no input reaches the window meanwhile.
  if (isVisible()) QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}
