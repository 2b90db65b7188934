/*
 * Builds five clickable status labels, fills them from the day's captions and reports a click by
 * panel index. The position in panels_ is that index throughout.
 */
#include "daywindow/MainStatusBar.h"

#include "daywindow/DayCaptions.h"

#include <QEvent>
#include <QLabel>

MainStatusBar::MainStatusBar(QWidget* parent) : QStatusBar(parent) {
  setObjectName(QStringLiteral("StatusBarPro1"));
  setSizeGripEnabled(true);
  static const char* const bare[5] = {" 重量属性:", " 就餐人数: ", " 保存模式: ", " 自动升级: ",
                                      " 文件路径: "};
  for (int i = 0; i < 5; ++i) {
    auto* label = new QLabel(QString::fromUtf8(bare[i]), this);
    label->setObjectName(QStringLiteral("StatusPanel%1").arg(i));
    label->setMinimumWidth(i == 4 ? 200 : 130);
    label->setFrameShape(QFrame::Panel);
    label->setFrameShadow(QFrame::Sunken);
    // QLabel has no click signal, so eventFilter() watches each label for the mouse release.
    label->installEventFilter(this);
    panels_[size_t(i)] = label;
    if (i == 4)
      addWidget(label, 1);
    else
      addWidget(label);
  }
}

// An empty caption leaves the panel's present words standing.
void MainStatusBar::showCaptions(const DayCaptions& captions) {
  for (size_t i = 0; i < panels_.size(); ++i)
    if (!captions.statusPanels[i].isEmpty()) panels_[i]->setText(captions.statusPanels[i]);
}

QString MainStatusBar::panelText(int panel) const {
  return panel >= 0 && panel < 5 ? panels_[size_t(panel)]->text() : QString();
}

// The release of any mouse button counts as a click; the event still goes on to the label.
bool MainStatusBar::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::MouseButtonRelease)
    for (size_t i = 0; i < panels_.size(); ++i)
      if (watched == panels_[i]) emit panelClicked(int(i));
  return QStatusBar::eventFilter(watched, event);
}
