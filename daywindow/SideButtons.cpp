/*
 * Builds the side column and switches it between entering food and showing a summary. The buttons
 * are found by object name, both here and by callers through button(), so the names set in the
 * constructor must match the ones looked up. Clicks on the mode bar and the mode button leave as
 * signals, and an event filter on the mode bar recolours its text under the mouse.
 */
#include "daywindow/SideButtons.h"

#include <QColor>
#include <QEvent>
#include <QFileInfo>
#include <QIcon>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QToolButton>
#include <QVBoxLayout>

const QColor SideButtons::kModeBarColour = QColor(0xD1, 0xFA, 0x74);
const QColor SideButtons::kModeBarHoverColour = QColor(Qt::yellow);

SideButtons::SideButtons(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("Panel1"));
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(2, 2, 2, 2);

  box_ = new QWidget(this);
  box_->setObjectName(QStringLiteral("Panel_Box"));
  auto* boxColumn = new QVBoxLayout(box_);
  boxColumn->setContentsMargins(0, 0, 0, 0);
  struct Item {
    const char* name;
    const char* caption;
  };
  static const Item items[] = {{"Btn_LRsw", "录入配料"}, {"Btn_SLsw", "速录配料"},
                               {"SpeedButton_HZ", "汇总"}, {"SpeedButton_Move", "模式"}};
  for (const Item& item : items) {
    auto* b = new QToolButton(box_);
    b->setObjectName(QString::fromLatin1(item.name));
    b->setText(QString::fromUtf8(item.caption));
    b->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    boxColumn->addWidget(b);
  }
  column->addWidget(box_);

  // A child of the column and not of the box, so it can be shown while the box is hidden. It
  // starts hidden, which matches showEntryControls(true).
  endSummary_ = new QToolButton(this);
  endSummary_->setObjectName(QStringLiteral("fcImageBtn1"));
  endSummary_->setText(QStringLiteral("结束汇总"));
  endSummary_->hide();
  column->addWidget(endSummary_);
  column->addStretch(1);

  modeBar_ = new QToolButton(this);
  modeBar_->setObjectName(QStringLiteral("ToolbarButton_Mode"));
  modeBar_->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
  // Shares the spare height 2 to 1 with the empty stretch above it.
  column->addWidget(modeBar_, 2);
  // The light font needs a dark bar to be read on.
  modeBar_->setAutoRaise(false);
  modeBar_->setAutoFillBackground(true);
  QPalette bar = modeBar_->palette();
  bar.setColor(QPalette::Button, QColor(0x3A, 0x6E, 0x2E));
  bar.setColor(QPalette::Window, QColor(0x3A, 0x6E, 0x2E));
  modeBar_->setPalette(bar);
  // Must follow setPalette() above: it changes only the text colours of the palette the bar has by
  // then.
  setModeBarColour(kModeBarColour);
  modeBar_->installEventFilter(this);
  connect(modeBar_, &QToolButton::clicked, this, &SideButtons::modeBarClicked);
  // The lookup works only because the loop above has already named this button; the caption
  // setters below rely on the same.
  connect(button(QStringLiteral("SpeedButton_Move")), &QToolButton::clicked, this,
          &SideButtons::modeButtonClicked);
  setEntryCaptions(QStringLiteral("录入配料"), QStringLiteral("速录配料"));
  setEntryHint(QStringLiteral("从食物成分库录入配料"));
  setSideBarCaption(QStringLiteral("<\n<\n<"));
}

// Searches the children at every depth, so buttons inside the box are found too. An unknown name
// gives nullptr.
QToolButton* SideButtons::button(const QString& objectName) const {
  return findChild<QToolButton*>(objectName);
}

void SideButtons::setEntryCaptions(const QString& entry, const QString& quick) {
  button(QStringLiteral("Btn_LRsw"))->setText(entry);
  button(QStringLiteral("Btn_SLsw"))->setText(quick);
}

// Only the first button takes the given hint; the quick entry hint is fixed.
void SideButtons::setEntryHint(const QString& hint) {
  button(QStringLiteral("Btn_LRsw"))->setToolTip(hint);
  button(QStringLiteral("Btn_SLsw"))->setToolTip(QStringLiteral("从快速窗口录入配料"));
}

void SideButtons::setSideBarCaption(const QString& caption) { modeBar_->setText(caption); }

void SideButtons::setSideBarHint(const QString& hint) { modeBar_->setToolTip(hint); }

// Without a colour group, setColor() sets the role for all groups, so the disabled bar keeps the
// same text colour.
void SideButtons::setModeBarColour(const QColor& colour) {
  QPalette p = modeBar_->palette();
  p.setColor(QPalette::ButtonText, colour);
  p.setColor(QPalette::WindowText, colour);
  modeBar_->setPalette(p);
}

bool SideButtons::eventFilter(QObject* watched, QEvent* event) {
  if (watched == modeBar_) {
    if (event->type() == QEvent::Enter)
      setModeBarColour(kModeBarHoverColour);
    else if (event->type() == QEvent::Leave)
      setModeBarColour(kModeBarColour);
  }
  // The event is not consumed, so the button still gets its own enter and leave handling.
  return QWidget::eventFilter(watched, event);
}

QPixmap SideButtons::drawnModeGlyph(bool recipeMode) {
  QPixmap glyph(32, 32);
  glyph.fill(Qt::transparent);
  QPainter painter(&glyph);
  painter.setRenderHint(QPainter::Antialiasing);
  QPainterPath arrow;
  // A shaft and a head, pointing left in recipe mode and right otherwise.
  arrow.moveTo(4, 16);
  arrow.lineTo(15, 6);
  arrow.lineTo(15, 12);
  arrow.lineTo(28, 12);
  arrow.lineTo(28, 20);
  arrow.lineTo(15, 20);
  arrow.lineTo(15, 26);
  arrow.closeSubpath();
  // Mirrors the arrow within the 32 pixel width by x' = 32 - x: the tip moves from 4 to 28 and the
  // shaft's end from 28 to 4. It has to be set before drawPath().
  if (!recipeMode) painter.setTransform(QTransform(-1, 0, 0, 1, 32, 0));
  painter.setPen(QPen(QColor(0x2E, 0x5A, 0x24), 1.5));
  painter.setBrush(QColor(0x6C, 0xB0, 0x4A));
  painter.drawPath(arrow);
  return glyph;
}

void SideButtons::setModeButton(const QString& hint, const QString& glyphPath, bool recipeMode) {
  QToolButton* move = button(QStringLiteral("SpeedButton_Move"));
  move->setToolTip(hint);
  QPixmap glyph;
  if (!glyphPath.isEmpty() && QFileInfo::exists(glyphPath)) glyph.load(glyphPath);
  // A pixmap stays null when the path is empty, the file is missing or loading fails, so this one
  // test covers all three.
  if (glyph.isNull()) glyph = drawnModeGlyph(recipeMode);
  move->setIcon(QIcon(glyph));
  move->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
}

// The box and the end-summary button are shown in turn, never both. The mode bar stays in view but
// takes no clicks while the entry controls are hidden.
void SideButtons::showEntryControls(bool visible) {
  box_->setVisible(visible);
  endSummary_->setVisible(!visible);
  modeBar_->setEnabled(visible);
}
