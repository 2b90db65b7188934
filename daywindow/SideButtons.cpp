#include "daywindow/SideButtons.h"

#include <QFileInfo>
#include <QIcon>
#include <QPixmap>
#include <QToolButton>
#include <QVBoxLayout>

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

  endSummary_ = new QToolButton(this);
  endSummary_->setObjectName(QStringLiteral("fcImageBtn1"));
  endSummary_->setText(QStringLiteral("结束汇总"));
  endSummary_->hide();
  column->addWidget(endSummary_);
  column->addStretch(1);

  modeBar_ = new QToolButton(this);
  modeBar_->setObjectName(QStringLiteral("ToolbarButton_Mode"));
  modeBar_->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
  column->addWidget(modeBar_, 2);
  connect(modeBar_, &QToolButton::clicked, this, &SideButtons::modeBarClicked);
  connect(button(QStringLiteral("SpeedButton_Move")), &QToolButton::clicked, this,
          &SideButtons::modeButtonClicked);
  setEntryCaptions(QStringLiteral("录入配料"), QStringLiteral("速录配料"));
  setEntryHint(QStringLiteral("从食物成分库录入配料"));
  setSideBarCaption(QStringLiteral("<\n<\n<"));
}

QToolButton* SideButtons::button(const QString& objectName) const {
  return findChild<QToolButton*>(objectName);
}

void SideButtons::setEntryCaptions(const QString& entry, const QString& quick) {
  button(QStringLiteral("Btn_LRsw"))->setText(entry);
  button(QStringLiteral("Btn_SLsw"))->setText(quick);
}

void SideButtons::setEntryHint(const QString& hint) {
  button(QStringLiteral("Btn_LRsw"))->setToolTip(hint);
  button(QStringLiteral("Btn_SLsw"))->setToolTip(QStringLiteral("从快速窗口录入配料"));
}

void SideButtons::setSideBarCaption(const QString& caption) { modeBar_->setText(caption); }

void SideButtons::setModeButton(const QString& hint, const QString& glyphPath) {
  QToolButton* move = button(QStringLiteral("SpeedButton_Move"));
  move->setToolTip(hint);
  if (glyphPath.isEmpty() || !QFileInfo::exists(glyphPath)) return;
  const QPixmap glyph(glyphPath);
  if (glyph.isNull()) return;
  move->setIcon(QIcon(glyph));
  move->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
}

void SideButtons::showEntryControls(bool visible) {
  box_->setVisible(visible);
  endSummary_->setVisible(!visible);
  modeBar_->setEnabled(visible);
}
