#pragma once
// The results area Panel_Top of the day record window: the tab set
// tTabSet_Show over the page notebook Notebook_SHow with its six pages
// (intake, percent of reference, meal energy, macronutrient energy, food
// sources, food groups), their title panels Panel_T0 .. Panel_T5 and the
// zoom button. The pages' value controls are built inside page(i).
#include <QWidget>
#include <array>

class QLabel;
class QStackedWidget;
class QTabBar;
class QToolButton;

class ResultsArea : public QWidget {
  Q_OBJECT

 public:
  static constexpr int kReducedHeight = 290;
  static constexpr int kEnlargedHeight = 350;

  explicit ResultsArea(QWidget* parent = nullptr);

  QTabBar* tabSet() const { return tabs_; }
  QStackedWidget* notebook() const { return pages_; }
  QWidget* page(int index) const;
  // Shows the page and its tab.
  void showPage(int index);
  int pageIndex() const;
  void setPageTitles(const std::array<QString, 6>& titles);
  QString pageTitle(int index) const;
  // Only "营养素摄入量" and "摄入量占参考值%".
  void useLabelModeTabs();

  // Enlarged: zoom button image 0; reduced: image 1.
  void zoom(bool enlarge);
  bool enlarged() const { return enlarged_; }
  // The height the area asks of its splitter.
  int wantedHeight() const { return height_; }
  void setWantedHeight(int height);

 signals:
  void pageClicked(int index);
  void wantedHeightChanged(int height);

 private:
  QTabBar* tabs_;
  QStackedWidget* pages_;
  QToolButton* zoomButton_;
  std::array<QLabel*, 6> titles_{};
  bool enlarged_ = false;
  int height_ = kReducedHeight;
};
