#include "daywindow/MealArea.h"

#include <QButtonGroup>
#include <QGridLayout>
#include <QLabel>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

QToolButton* makeButton(QWidget* parent, const QString& name, const QString& caption) {
  auto* b = new QToolButton(parent);
  b->setObjectName(name);
  b->setText(caption);
  b->setCheckable(true);
  b->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  b->setMinimumHeight(26);
  return b;
}

}  // namespace

MealArea::MealArea(QWidget* parent) : QTabWidget(parent) {
  setObjectName(QStringLiteral("PageControl1"));
  setTabPosition(QTabWidget::South);

  // Page 0: meals.
  auto* options = new QWidget(this);
  options->setObjectName(QStringLiteral("TabSheet1"));
  auto* optionsColumn = new QVBoxLayout(options);
  viewCaption_ = new QLabel(options);
  viewCaption_->setObjectName(QStringLiteral("Panel_CB"));
  viewCaption_->setAlignment(Qt::AlignCenter);
  viewCaption_->setFrameShape(QFrame::StyledPanel);
  optionsColumn->addWidget(viewCaption_);

  auto* circle = new QWidget(options);
  circle->setObjectName(QStringLiteral("CirclePanel1"));
  auto* grid = new QGridLayout(circle);
  grid->setContentsMargins(2, 2, 2, 2);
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
  int row = 0;
  for (int k = 0; k < 3; ++k) {
    const Meal& m = mains[k];
    QToolButton* main = makeButton(circle, QString::fromLatin1(m.name), QString::fromUtf8(m.caption));
    meals_->addButton(main);
    grid->addWidget(main, row, 0);
    auto* sw = new QToolButton(circle);
    sw->setObjectName(QStringLiteral("JcButton%1").arg(k + 1));
    sw->setText(QStringLiteral("＋"));
    sw->setToolTip(QString::fromUtf8(m.hint));
    sw->setAutoRaise(true);
    switches_[size_t(k)] = sw;
    grid->addWidget(sw, row, 1);
    connect(sw, &QToolButton::clicked, this, [this, k] { emit extraMealSwitchClicked(k + 1); });
    ++row;
    QToolButton* extra =
        makeButton(circle, QString::fromLatin1(m.extraName), QString::fromUtf8(m.extraCaption));
    extra->hide();
    meals_->addButton(extra);
    extraMeals_[size_t(k)] = extra;
    grid->addWidget(extra, row, 0);
    ++row;
  }
  QToolButton* whole = makeButton(circle, QStringLiteral("FlatButton_0"), QStringLiteral("全日"));
  whole->setToolTip(QStringLiteral("浏览全部食物"));
  whole->setChecked(true);
  meals_->addButton(whole);
  grid->addWidget(whole, row, 0, 1, 2);
  optionsColumn->addWidget(circle);
  optionsColumn->addStretch(1);
  addTab(options, QStringLiteral("选项"));
  connect(meals_, &QButtonGroup::buttonClicked, this,
          [this](QAbstractButton* b) { emit mealClicked(b->text()); });

  // Page 1: categories.
  auto* scroll = new QScrollArea(this);
  scroll->setObjectName(QStringLiteral("ScrollBox2"));
  scroll->setWidgetResizable(true);
  auto* catPage = new QWidget(scroll);
  auto* catColumn = new QVBoxLayout(catPage);
  categoryGroup_ = new QButtonGroup(this);
  categoryGroup_->setExclusive(true);
  for (int i = 0; i <= 16; ++i) {
    QToolButton* b = makeButton(catPage, QStringLiteral("FlatButton%1").arg(i),
                                i == 0 ? QStringLiteral("全部食物") : QString());
    if (i > 0) b->hide();
    categories_[size_t(i)] = b;
    categoryGroup_->addButton(b, i);
    catColumn->addWidget(b);
  }
  categories_[0]->setChecked(true);
  catColumn->addStretch(1);
  scroll->setWidget(catPage);
  addTab(scroll, QStringLiteral("分类"));
  connect(categoryGroup_, &QButtonGroup::idClicked, this, &MealArea::categoryClicked);
}

QToolButton* MealArea::mealButton(const QString& objectName) const {
  return findChild<QToolButton*>(objectName);
}

void MealArea::pressMeal(const QString& meal) {
  const QString m = meal == QStringLiteral("加餐") ? QStringLiteral("午加餐") : meal;
  for (QAbstractButton* b : meals_->buttons())
    if (b->text() == m) b->setChecked(true);
}

QString MealArea::pressedMeal() const {
  QAbstractButton* b = meals_->checkedButton();
  return b ? b->text() : QStringLiteral("全日");
}

void MealArea::pressAllFoods() { categories_[0]->setChecked(true); }

void MealArea::setViewCaption(const QString& caption) { viewCaption_->setText(caption); }

void MealArea::setExtraMeal(int k, bool shown, const QString& switchCaption, const QString& hint) {
  if (k < 1 || k > 3) return;
  extraMeals_[size_t(k - 1)]->setVisible(shown);
  if (!switchCaption.isEmpty()) switches_[size_t(k - 1)]->setText(switchCaption);
  switches_[size_t(k - 1)]->setToolTip(hint);
}

bool MealArea::extraMealShown(int k) const {
  return k >= 1 && k <= 3 && !extraMeals_[size_t(k - 1)]->isHidden();
}
