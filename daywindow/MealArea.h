#pragma once
// The left page control PageControl1 of the day record window: page 0
// "选项" with the meal buttons (one radio group with the whole-day button),
// the three extra-meal switches and the view caption Panel_CB; page 1 "分类"
// with the all-foods button and the sixteen category buttons.
#include <QString>
#include <QTabWidget>
#include <array>

class QAbstractButton;
class QButtonGroup;
class QLabel;
class QToolButton;

class MealArea : public QTabWidget {
  Q_OBJECT

 public:
  explicit MealArea(QWidget* parent = nullptr);

  // Presses the button of the meal ("全日": the whole-day button) without
  // its click; "加餐" of older files stands for "午加餐".
  void pressMeal(const QString& meal);
  // The meal of the pressed button ("全日" for the whole-day button).
  QString pressedMeal() const;
  void pressAllFoods();
  void setViewCaption(const QString& caption);
  // Extra meal k (1 breakfast, 2 lunch, 3 supper): its button and switch.
  void setExtraMeal(int k, bool shown, const QString& switchCaption, const QString& hint);
  bool extraMealShown(int k) const;
  QToolButton* mealButton(const QString& objectName) const;
  QToolButton* categoryButton(int index) const { return categories_[size_t(index)]; }

 signals:
  void mealClicked(const QString& meal);
  void extraMealSwitchClicked(int k);
  void categoryClicked(int index);

 private:
  QButtonGroup* meals_;
  QButtonGroup* categoryGroup_;
  QLabel* viewCaption_;
  std::array<QToolButton*, 3> extraMeals_{};
  std::array<QToolButton*, 3> switches_{};
  std::array<QToolButton*, 17> categories_{};
};
