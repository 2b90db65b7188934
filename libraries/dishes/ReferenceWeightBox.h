#pragma once
// The reference weight box of the nutrient panel: two pages flipped by its
// button. The front page shows the weight in whole grams under the button
// "设定总量"; the back page holds the box to change it, the button then
// reading "确定更改". Pressing it (or Enter in the box) on the back page
// hands the entered number on and turns back to the front.
#include <QWidget>

class QLabel;
class QLineEdit;
class QPushButton;
class QStackedWidget;

class ReferenceWeightBox : public QWidget {
  Q_OBJECT

 public:
  explicit ReferenceWeightBox(QWidget* parent);

  void showWeight(int grams);
  bool onFrontPage() const;
  // The button: front page → back page with `stored` in the box; back page →
  // front page and weightEntered with the box's number.
  void flip(int stored);

  QPushButton* button() const { return button_; }
  QLineEdit* editBox() const { return edit_; }
  QString shownWeight() const;

 signals:
  void buttonPressed();
  void weightEntered(double grams);

 private:
  QStackedWidget* pages_;
  QLabel* shown_;
  QLineEdit* edit_;
  QPushButton* button_;
};
