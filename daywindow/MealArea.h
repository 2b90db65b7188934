#pragma once
// The left page control PageControl1 of the day record window: page 0
// "选项" with the view caption Panel_CB and the meal-button column
// CirclePanel1 (the three main meals with their extra-meal switches, the
// frame RectShape_JCBox of the shown extra meals, the whole-day button; one
// radio group), page 1 "分类" with the category totals Panel22 and the
// all-foods and sixteen category buttons in ScrollBox2.
#include <QString>
#include <QTabWidget>
#include <array>

class QAbstractButton;
class QButtonGroup;
class QFrame;
class QLabel;
class QScrollArea;
class QToolButton;

class MealArea : public QTabWidget {
  Q_OBJECT

 public:
  // Places in the meal-button column.
  static constexpr int kExtraBoxTop = 120;   // the frame of the extra meals
  static constexpr int kFirstExtraTop = 124; // FlatButton_JC1
  static constexpr int kButtonStep = 30;
  static constexpr int kButtonHeight = 28;

  explicit MealArea(QWidget* parent = nullptr);

  // Presses the button of the meal ("全日": the whole-day button) without
  // its click; "加餐" of older files stands for "午加餐".
  void pressMeal(const QString& meal);
  // The meal of the pressed button ("全日" for the whole-day button).
  QString pressedMeal() const;
  void setViewCaption(const QString& caption);
  QString viewCaption() const;
  // Shows a page without the change event (which is the user's).
  void showPage(int page);

  // Extra meal k (1 breakfast, 2 lunch, 3 supper): its button and switch;
  // an empty caption leaves the switch's caption.
  void setExtraMeal(int k, bool shown, const QString& switchCaption, const QString& hint);
  bool extraMealShown(int k) const;
  QToolButton* extraMealSwitch(int k) const;
  // The column after the extra meals changed: the shown extra meals stacked
  // in their frame under supper, the whole-day button under them. Gives the
  // frame's height (8 and 30 per shown extra meal).
  int layoutExtraMealButtons();
  // Top of the meal-button column on its page (the side-column layout).
  void setColumnTop(int top);
  QWidget* mealColumn() const { return circle_; }
  QToolButton* mealButton(const QString& objectName) const;

  // Category page.
  void pressAllFoods();
  QToolButton* categoryButton(int index) const { return categories_[size_t(index)]; }
  void hideCategoryButtons();
  // Button index (1..16) shown with the caption.
  void showCategoryButton(int index, const QString& caption);
  void setCategoryScrollRange(int range);
  int categoryScrollRange() const { return scrollRange_; }
  // Panel22: Label_FZL, and Label18 / Label_SWZL / Label_FLZL.
  void setCategoryCaption(const QString& caption);
  void setCategoryWeights(const QString& unit, const QString& allFoods, const QString& category);

 signals:
  // One of the six meal buttons.
  void mealClicked(const QString& meal);
  void wholeDayClicked();
  void extraMealSwitchClicked(int k);
  void categoryClicked(int index);
  // The user turned the page.
  void pageChanged(int page);
  // The meal page changed its height: the column's top follows it.
  void mealPageResized();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  // Puts the column's buttons at their tops across the column's width.
  void placeColumn();

  QButtonGroup* meals_ = nullptr;
  QButtonGroup* categoryGroup_ = nullptr;
  QLabel* viewCaption_ = nullptr;
  QWidget* options_ = nullptr;
  QWidget* circle_ = nullptr;
  QWidget* columnSpacer_ = nullptr;
  QFrame* extraBox_ = nullptr;
  QToolButton* wholeDay_ = nullptr;
  std::array<QToolButton*, 3> mainMeals_{};
  std::array<QToolButton*, 3> extraMeals_{};
  std::array<QToolButton*, 3> switches_{};
  std::array<int, 3> extraTops_{kFirstExtraTop, kFirstExtraTop, kFirstExtraTop};
  int wholeDayTop_ = kFirstExtraTop + 8;
  int extraBoxHeight_ = 8;
  QScrollArea* scroll_ = nullptr;
  QWidget* categoryPage_ = nullptr;
  std::array<QToolButton*, 17> categories_{};
  int scrollRange_ = 198;
  QLabel* categoryCaption_ = nullptr;
  QLabel* unit_ = nullptr;
  QLabel* allFoodsWeight_ = nullptr;
  QLabel* categoryWeight_ = nullptr;
  bool quiet_ = false;
};
