/*
 * Stacks six titled result pages over a bottom tab bar with a zoom button. A click on a tab is
 * only passed on as pageClicked; the stack moves when showPage is called. Zooming changes no size
 * here: it records the wanted height and announces it for the surroundings to apply.
 */
#include "daywindow/ResultsArea.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QStackedWidget>
#include <QTabBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// Caption and page name at the same index belong together, so both tables must be reordered as
// one.
const char* const kTabCaptions[6] = {"营养素摄入量", "摄入量占参考值%", "三餐能量比",
                                     "三大营养素供能比", "营养素食物来源", "宝塔/食物摄入量"};
const char* const kPageNames[6] = {"Panel_FPai5", "Panel_FPai6", "Panel_FPai1",
                                   "Panel_FPai2", "Panel_FPai0", "Panel_FPai7"};

}  // namespace

ResultsArea::ResultsArea(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("Panel_Top"));
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(4, 4, 4, 0);
  column->setSpacing(0);

  pages_ = new QStackedWidget(this);
  pages_->setObjectName(QStringLiteral("Notebook_SHow"));
  for (int i = 0; i < 6; ++i) {
    auto* page = new QWidget(pages_);
    page->setObjectName(QString::fromLatin1(kPageNames[i]));
    auto* layout = new QVBoxLayout(page);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* title = new QLabel(page);
    title->setObjectName(QStringLiteral("Panel_T%1").arg(i));
    title->setAlignment(Qt::AlignCenter);
    QFont f = title->font();
    f.setBold(true);
    title->setFont(f);
    layout->addWidget(title);
    layout->addStretch(1);
    titles_[size_t(i)] = title;
    pages_->addWidget(page);
  }
  column->addWidget(pages_, 1);

  auto* bar = new QHBoxLayout;
  bar->addStretch(1);
  tabs_ = new QTabBar(this);
  tabs_->setObjectName(QStringLiteral("tTabSet_Show"));
  tabs_->setShape(QTabBar::RoundedSouth);
  tabs_->setDrawBase(false);
  for (const char* caption : kTabCaptions) tabs_->addTab(QString::fromUtf8(caption));
  bar->addWidget(tabs_);
  zoomButton_ = new QToolButton(this);
  zoomButton_->setObjectName(QStringLiteral("ToolbarButton"));
  zoomButton_->setAutoRaise(true);
  bar->addWidget(zoomButton_);
  bar->addStretch(1);
  column->addLayout(bar);

  // Qt also sends -1 for a click beside the tabs; showPage ignores such an index.
  connect(tabs_, &QTabBar::tabBarClicked, this, &ResultsArea::pageClicked);
  connect(zoomButton_, &QToolButton::clicked, this, [this] { zoom(!enlarged_); });
  // Sets arrow, hint and reduced height. The signal goes out before anyone can connect to it, so
  // the first height has to be read from the object.
  zoom(false);
}

QWidget* ResultsArea::page(int index) const { return pages_->widget(index); }

void ResultsArea::showPage(int index) {
  if (index < 0 || index >= pages_->count()) return;
  pages_->setCurrentIndex(index);
  // In label mode only two tabs remain but all six pages do: showPage(4) then changes the page and
  // leaves the tab selection alone.
  if (index < tabs_->count()) tabs_->setCurrentIndex(index);
}

int ResultsArea::pageIndex() const { return pages_->currentIndex(); }

void ResultsArea::setPageTitles(const std::array<QString, 6>& titles) {
  for (size_t i = 0; i < titles.size(); ++i) titles_[i]->setText(titles[i]);
}

QString ResultsArea::pageTitle(int index) const {
  return index >= 0 && index < 6 ? titles_[size_t(index)]->text() : QString();
}

// Removes from the end, so tabs 0 and 1 keep their indexes and still match their pages; a second
// call changes nothing.
void ResultsArea::useLabelModeTabs() {
  while (tabs_->count() > 2) tabs_->removeTab(tabs_->count() - 1);
}

// The arrow and hint tell what the next click will do, not the present state.
void ResultsArea::zoom(bool enlarge) {
  enlarged_ = enlarge;
  zoomButton_->setArrowType(enlarge ? Qt::DownArrow : Qt::UpArrow);
  zoomButton_->setToolTip(enlarge ? QStringLiteral("窗口还原") : QStringLiteral("窗口扩大"));
  setWantedHeight(enlarge ? kEnlargedHeight : kReducedHeight);
}

// Emits even when the height is the same as before.
void ResultsArea::setWantedHeight(int height) {
  height_ = height;
  emit wantedHeightChanged(height);
}
