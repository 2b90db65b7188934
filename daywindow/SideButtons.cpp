#include "daywindow/SideButtons.h"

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
  showWorkMode(true);
}

QToolButton* SideButtons::button(const QString& objectName) const {
  return findChild<QToolButton*>(objectName);
}

void SideButtons::showWorkMode(bool recipeMode) {
  button(QStringLiteral("Btn_LRsw"))->setText(recipeMode ? QStringLiteral("录入配料") : QStringLiteral("录入食物"));
  button(QStringLiteral("Btn_SLsw"))->setText(recipeMode ? QStringLiteral("速录配料") : QStringLiteral("速录食物"));
  modeBar_->setText(recipeMode ? QStringLiteral("<\n<\n<") : QStringLiteral(">\n>\n>"));
}

void SideButtons::showEntryControls(bool visible) {
  box_->setVisible(visible);
  endSummary_->setVisible(!visible);
  modeBar_->setEnabled(visible);
}
