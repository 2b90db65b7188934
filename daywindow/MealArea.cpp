/*
 * Builds a two-page tab widget for choosing a meal or a food category and reports the user's
 * clicks as signals. The meal column has no layout: layoutExtraMealButtons() works out the tops
 * from the extra meals shown, and placeColumn() sets the geometry, also when eventFilter() sees
 * the column resized. Choices made by code through pressMeal(), pressAllFoods() or showPage() do
 * not emit the click and page signals.
 */
#include "daywindow/MealArea.h"

#include <QButtonGroup>
#include <QEvent>
#include <QResizeEvent>
#include <QFrame>
#include <QGridLayout>
#include <QLabel>
#include <QScrollArea>
#include <QSignalBlocker>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// Tops of the main meals in the column; the extra meals follow in their
// frame from kFirstExtraTop.
constexpr int kMainTops[3] = {30, 60, 90};
constexpr int kMargin = 6;
constexpr int kSwitchWidth = 24;
// Leaves 10 pixels under the whole-day button for any number n of shown extra meals: the button
// ends at 124 + 30n + 8 + 28 = 160 + 30n, and the column is 8 + 30n + 162 = 170 + 30n high.
constexpr int kColumnBase = 162;  // the column is the frame's height plus this

QToolButton* makeButton(QWidget* parent, const QString& name, const QString& caption) {
  auto* b = new QToolButton(parent);
  b->setObjectName(name);
  b->setText(caption);
  b->setCheckable(true);
  b->setMinimumHeight(26);
  return b;
}

QLabel* makeLabel(QWidget* parent, const QString& name, const QString& caption) {
  auto* l = new QLabel(caption, parent);
  l->setObjectName(name);
  l->setAlignment(Qt::AlignCenter);
  return l;
}

}  // namespace

MealArea::MealArea(QWidget* parent) : QTabWidget(parent) {
  setObjectName(QStringLiteral("PageControl1"));
  setTabPosition(QTabWidget::South);

  // Page 0: meals.
  auto* options = new QWidget(this);
  options->setObjectName(QStringLiteral("TabSheet1"));
  options_ = options;
  auto* optionsColumn = new QVBoxLayout(options);
  optionsColumn->setContentsMargins(2, 2, 2, 2);
  viewCaption_ = new QLabel(options);
  viewCaption_->setObjectName(QStringLiteral("Panel_CB"));
  viewCaption_->setAlignment(Qt::AlignCenter);
  viewCaption_->setFrameShape(QFrame::StyledPanel);
  optionsColumn->addWidget(viewCaption_);
  // An empty strip above the column; setColumnTop() pushes the column down by changing its height.
  columnSpacer_ = new QWidget(options);
  columnSpacer_->setFixedHeight(0);
  optionsColumn->addWidget(columnSpacer_);

  circle_ = new QWidget(options);
  circle_->setObjectName(QStringLiteral("CirclePanel1"));
  extraBox_ = new QFrame(circle_);
  extraBox_->setObjectName(QStringLiteral("RectShape_JCBox"));
  extraBox_->setFrameShape(QFrame::Box);
  extraBox_->hide();
  meals_ = new QButtonGroup(this);
  meals_->setExclusive(true);
  struct Meal {
    const char* name;
    const char* caption;
    const char* extraName;
    const char* extraCaption;
    const char* hint;
  };
  static const Meal mains[3] = {{"FlatButton_BF", "早餐", "FlatButton_JC1", "早加餐", "点击增添早加餐按钮"},
                                {"FlatButton_LC", "午餐", "FlatButton_JC2", "午加餐", "点击增添午加餐按钮"},
                                {"FlatButton_SP", "晚餐", "FlatButton_JC3", "晚加餐", "点击增添晚加餐按钮"}};
  for (int k = 0; k < 3; ++k) {
    const Meal& m = mains[k];
    QToolButton* main = makeButton(circle_, QString::fromLatin1(m.name), QString::fromUtf8(m.caption));
    meals_->addButton(main);
    mainMeals_[size_t(k)] = main;
    auto* sw = new QToolButton(circle_);
    sw->setObjectName(QStringLiteral("JcButton%1").arg(k + 1));
    sw->setText(QStringLiteral("＋"));
    sw->setToolTip(QString::fromUtf8(m.hint));
    sw->setAutoRaise(true);
    switches_[size_t(k)] = sw;
    // The switch only reports the click, with k counted from 1. Showing the extra meal is left to
    // the receiver, through setExtraMeal() and layoutExtraMealButtons().
    connect(sw, &QToolButton::clicked, this, [this, k] { emit extraMealSwitchClicked(k + 1); });
    QToolButton* extra =
        makeButton(circle_, QString::fromLatin1(m.extraName), QString::fromUtf8(m.extraCaption));
    extra->hide();
    meals_->addButton(extra);
    extraMeals_[size_t(k)] = extra;
  }
  wholeDay_ = makeButton(circle_, QStringLiteral("FlatButton_0"), QStringLiteral("全日"));
  wholeDay_->setToolTip(QStringLiteral("浏览全部食物"));
  wholeDay_->setChecked(true);
  meals_->addButton(wholeDay_);
  optionsColumn->addWidget(circle_);
  optionsColumn->addStretch(1);
  // Watched once both members are set: the filter compares against them.
  options->installEventFilter(this);
  circle_->installEventFilter(this);
  addTab(options, QStringLiteral("选项"));
  // buttonClicked comes from clicks and not from setChecked(), so pressMeal() does not come back
  // here. The caption itself is sent as the meal's name, so changing a caption changes what
  // receivers get and what pressMeal() matches.
  connect(meals_, &QButtonGroup::buttonClicked, this, [this](QAbstractButton* b) {
    if (b == wholeDay_)
      emit wholeDayClicked();
    else
      emit mealClicked(b->text());
  });
  layoutExtraMealButtons();

  // Page 1: categories.
  auto* catSheet = new QWidget(this);
  catSheet->setObjectName(QStringLiteral("TabSheet2"));
  auto* catSheetColumn = new QVBoxLayout(catSheet);
  catSheetColumn->setContentsMargins(2, 2, 2, 2);
  auto* totals = new QFrame(catSheet);
  totals->setObjectName(QStringLiteral("Panel22"));
  totals->setFrameShape(QFrame::StyledPanel);
  auto* totalsGrid = new QGridLayout(totals);
  totalsGrid->setContentsMargins(2, 2, 2, 2);
  categoryCaption_ = makeLabel(totals, QStringLiteral("Label_FZL"), QStringLiteral("分类总量"));
  unit_ = makeLabel(totals, QStringLiteral("Label18"), QStringLiteral("( 单位 )"));
  allFoodsWeight_ = makeLabel(totals, QStringLiteral("Label_SWZL"), QString());
  categoryWeight_ = makeLabel(totals, QStringLiteral("Label_FLZL"), QString());
  totalsGrid->addWidget(categoryCaption_, 0, 0, 1, 2);
  totalsGrid->addWidget(allFoodsWeight_, 1, 0);
  totalsGrid->addWidget(categoryWeight_, 1, 1);
  totalsGrid->addWidget(unit_, 2, 0, 1, 2);
  catSheetColumn->addWidget(totals);

  scroll_ = new QScrollArea(catSheet);
  scroll_->setObjectName(QStringLiteral("ScrollBox2"));
  scroll_->setWidgetResizable(true);
  categoryPage_ = new QWidget(scroll_);
  auto* catColumn = new QVBoxLayout(categoryPage_);
  categoryGroup_ = new QButtonGroup(this);
  categoryGroup_->setExclusive(true);
  // The group id equals the array index, so categoryClicked carries 0 for all foods and 1 to 16
  // for the categories. Those sixteen stay hidden and without a caption until
  // showCategoryButton().
  for (int i = 0; i <= 16; ++i) {
    QToolButton* b = makeButton(categoryPage_, QStringLiteral("FlatButton%1").arg(i),
                                i == 0 ? QStringLiteral("全部食物") : QString());
    b->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    if (i > 0) b->hide();
    categories_[size_t(i)] = b;
    categoryGroup_->addButton(b, i);
    catColumn->addWidget(b);
  }
  categories_[0]->setChecked(true);
  catColumn->addStretch(1);
  scroll_->setWidget(categoryPage_);
  catSheetColumn->addWidget(scroll_, 1);
  addTab(catSheet, QStringLiteral("分类"));
  connect(categoryGroup_, &QButtonGroup::idClicked, this, &MealArea::categoryClicked);
  // Connected after both addTab() calls, so the first page becoming current is not taken for a
  // page turn. Qt gives -1 when no page is current.
  connect(this, &QTabWidget::currentChanged, this, [this](int page) {
    if (!quiet_ && page >= 0) emit pageChanged(page);
  });
}

// Searches all descendants, so switches and category buttons are found too, and an unknown name
// gives null. FlatButton_0 is the whole-day button, FlatButton0 the all-foods one.
QToolButton* MealArea::mealButton(const QString& objectName) const {
  return findChild<QToolButton*>(objectName);
}

// The exclusive group releases the button pressed before. A name that matches no caption leaves
// the choice as it was, and a hidden extra meal can be pressed too.
void MealArea::pressMeal(const QString& meal) {
  const QString m = meal == QStringLiteral("加餐") ? QStringLiteral("午加餐") : meal;
  for (QAbstractButton* b : meals_->buttons())
    if (b->text() == m) b->setChecked(true);
}

QString MealArea::pressedMeal() const {
  QAbstractButton* b = meals_->checkedButton();
  return b ? b->text() : QStringLiteral("全日");
}

void MealArea::setViewCaption(const QString& caption) { viewCaption_->setText(caption); }

QString MealArea::viewCaption() const { return viewCaption_->text(); }

// currentChanged is emitted inside setCurrentIndex(), so quiet_ has to be raised around that call.
void MealArea::showPage(int page) {
  quiet_ = true;
  setCurrentIndex(page);
  quiet_ = false;
}

// Does not move anything: call layoutExtraMealButtons() once the extra meals are set. An empty
// hint clears the tooltip, while an empty caption is ignored.
void MealArea::setExtraMeal(int k, bool shown, const QString& switchCaption, const QString& hint) {
  if (k < 1 || k > 3) return;
  extraMeals_[size_t(k - 1)]->setVisible(shown);
  if (!switchCaption.isEmpty()) switches_[size_t(k - 1)]->setText(switchCaption);
  switches_[size_t(k - 1)]->setToolTip(hint);
}

// Asks isHidden() and not isVisible(): the latter is also false while the window or this page is
// not on screen, and the layout would then count no extra meals.
bool MealArea::extraMealShown(int k) const {
  return k >= 1 && k <= 3 && !extraMeals_[size_t(k - 1)]->isHidden();
}

QToolButton* MealArea::extraMealSwitch(int k) const {
  return k >= 1 && k <= 3 ? switches_[size_t(k - 1)] : nullptr;
}

int MealArea::layoutExtraMealButtons() {
  int shown = 0;
  for (int k = 1; k <= 3; ++k)
    if (extraMealShown(k)) ++shown;
  // With lunch and supper extras shown the frame is 8 + 60 = 68 high, their buttons go to 124 and
  // 154, nextTop ends at 184, the whole-day button goes to 192 and the column is 230 high.
  extraBoxHeight_ = 8 + kButtonStep * shown;
  extraBox_->hide();
  // The breakfast extra meal keeps the frame's first place.
  int nextTop = extraMealShown(1) ? kFirstExtraTop + kButtonStep : kFirstExtraTop;
  extraTops_[0] = kFirstExtraTop;
  for (int k = 2; k <= 3; ++k) {
    if (!extraMealShown(k)) continue;
    extraTops_[size_t(k - 1)] = nextTop;
    nextTop += kButtonStep;
  }
  circle_->setFixedHeight(extraBoxHeight_ + kColumnBase);
  if (extraBoxHeight_ > 8) extraBox_->show();
  wholeDayTop_ = nextTop + 8;
  // Called directly because a resize event may not come: replacing one shown extra meal by another
  // moves buttons but keeps the column's height.
  placeColumn();
  return extraBoxHeight_;
}

// A negative top counts as 0.
void MealArea::setColumnTop(int top) { columnSpacer_->setFixedHeight(std::max(0, top)); }

void MealArea::placeColumn() {
  // The floor of 60 keeps the widths positive before the column has its real size. At width 100,
  // inner is 88, a main button spans 6 to 68 and its switch 70 to 94.
  const int width = std::max(60, circle_->width());
  const int inner = width - 2 * kMargin;
  for (int k = 0; k < 3; ++k) {
    mainMeals_[size_t(k)]->setGeometry(kMargin, kMainTops[k], inner - kSwitchWidth - 2, kButtonHeight);
    switches_[size_t(k)]->setGeometry(width - kMargin - kSwitchWidth, kMainTops[k], kSwitchWidth, kButtonHeight);
    extraMeals_[size_t(k)]->setGeometry(kMargin + 6, extraTops_[size_t(k)], inner - 12, kButtonHeight);
  }
  extraBox_->setGeometry(kMargin, kExtraBoxTop, inner, extraBoxHeight_);
  // The frame surrounds the extra-meal buttons as their sibling, so it must lie beneath them to
  // leave them visible and clickable.
  extraBox_->lower();
  wholeDay_->setGeometry(kMargin, wholeDayTop_, inner, kButtonHeight);
}

// The column's resize moves its buttons. For the page only a change of height is reported, since
// width does not affect the column's top.
bool MealArea::eventFilter(QObject* watched, QEvent* event) {
  if (watched == circle_ && event->type() == QEvent::Resize) placeColumn();
  if (watched == options_ && event->type() == QEvent::Resize) {
    const auto* resize = static_cast<QResizeEvent*>(event);
    if (resize->size().height() != resize->oldSize().height()) emit mealPageResized();
  }
  return QTabWidget::eventFilter(watched, event);
}

// setChecked() emits no idClicked, so categoryClicked is not sent.
void MealArea::pressAllFoods() { categories_[0]->setChecked(true); }

// The all-foods button, index 0, stays visible.
void MealArea::hideCategoryButtons() {
  for (int i = 1; i <= 16; ++i) categories_[size_t(i)]->hide();
}

void MealArea::showCategoryButton(int index, const QString& caption) {
  if (index < 1 || index > 16) return;
  categories_[size_t(index)]->setText(caption);
  categories_[size_t(index)]->show();
}

// The page fills the viewport but never gets lower than the range: with a range of 300 in a
// viewport of 200, 100 pixels are left to scroll.
void MealArea::setCategoryScrollRange(int range) {
  scrollRange_ = range;
  categoryPage_->setMinimumHeight(range);
}

void MealArea::setCategoryCaption(const QString& caption) { categoryCaption_->setText(caption); }

// An empty unit keeps the one shown, whereas empty weights clear their labels.
void MealArea::setCategoryWeights(const QString& unit, const QString& allFoods, const QString& category) {
  if (!unit.isEmpty()) unit_->setText(unit);
  allFoodsWeight_->setText(allFoods);
  categoryWeight_->setText(category);
}
