#pragma once
// The six pages of the results notebook. Each page builds its panels once,
// shows the figures of the results model, and lays itself out for the
// enlarged or reduced results area. Pages hold no figures of their own.
#include "core/evaluation/ResultsModel.h"
#include "core/routines/Prompter.h"
#include "daywindow/results/BarChart.h"

#include <QWidget>
#include <QString>
#include <array>
#include <vector>

class QGridLayout;
class QLabel;
class QScrollArea;
class QStackedWidget;
class QToolButton;

namespace results {
class IntakeTable;
}

namespace results {

// A page: its title panel over a scroll box with the page's content panel.
class ResultsPage : public QWidget {
  Q_OBJECT

 public:
  ResultsPage(const QString& name, const QString& titleName, QWidget* parent);
  QLabel* title() const { return title_; }
  QScrollArea* scrollBox() const { return scroll_; }
  virtual void showModel(const evaluation::ResultsModel& m) = 0;
  virtual void applyZoom(bool enlarged) = 0;
  // Centres the content panel in its scroll box (a wider one scrolls back to
  // its left edge), narrowed first when the page has a narrower form.
  void centre();

 protected:
  // The width the page's content has in its scroll box (0 while hidden).
  int room() const;
  // The height it has there (0 while hidden).
  int roomHeight() const;
  // Lays the content out for that room: a page that can narrows its grids
  // to it when they are wider.
  virtual void fitToRoom(int) {}
  void resizeEvent(QResizeEvent* event) override;
  // The content panel in the scroll box.
  void setContent(QWidget* content);
  QWidget* topBar() const { return topBar_; }
  QToolButton* addSubPageButton(const QString& name, const QString& caption, int tag);
  // Lays the notebook of a page with sub-pages out for the sub-page shown.
  void fitSubPage(bool chart);
  // A scroll box of its own for a sub-page's grid.
  static QScrollArea* scrolled(QWidget* content, QWidget* parent);
  // The scroll box of the content shown (a sub-page's own, when it has one).
  QScrollArea* currentScrollBox() const;

 private:
  QLabel* title_;
  QWidget* topBar_;
  QScrollArea* scroll_;
};

// Page 0: intake, reference intake and upper level of every nutrient, in
// one painted table.
class IntakeView : public ResultsPage {
  Q_OBJECT

 public:
  // The table's notes are shown through `prompter`.
  explicit IntakeView(zelk::Prompter& prompter, QWidget* parent = nullptr);
  void showModel(const evaluation::ResultsModel& m) override;
  void applyZoom(bool enlarged) override;
  void setEnergyCaption(const QString& caption);
  IntakeTable* table() const { return table_; }

 protected:
  void fitToRoom(int room) override;

 private:
  IntakeTable* table_ = nullptr;
};

// Page 1: percent of reference in three sub-pages.
class PercentView : public ResultsPage {
  Q_OBJECT

 public:
  explicit PercentView(QWidget* parent = nullptr);
  void showModel(const evaluation::ResultsModel& m) override;
  // Panel_2YB1 until a refresh names the energy row: "能 量(" + unit + ")".
  void setEnergyCaption(const QString& caption);
  void applyZoom(bool enlarged) override;
  int subPage() const;
  void setSubPage(int tag);
  BarChart* chart() const { return chart_; }

 signals:
  void subPageClicked(int tag);

 protected:
  void fitToRoom(int room) override;

 private:
  // Both grids at the zoom, narrowed to the room.
  void fitGrids();
  // The detailed grid at the zoom in the fewest rows of nutrients that fit
  // the room at the largest font that does.
  void fitDetails();
  // Lays the 37 nutrients of the detailed grid out down `rows` rows, a
  // column of groups after another, each column of groups under its headers.
  void arrangeDetails(int rows);

  bool enlarged_ = false;
  int room_ = 0;
  int roomHeight_ = 0;
  QWidget* detailsPanel_ = nullptr;
  int detailRows_ = 0;
  QString detailsKey_;  // the zoom and room the rows were chosen for
  std::vector<QLabel*> detailHeaders_;              // four a group of columns
  std::vector<std::array<QLabel*, 5>> detailRowsOf_;  // a nutrient's five panels
  std::vector<std::array<QLabel*, 5>> detailBlanks_;  // empty groups after the last
  struct Cell {
    QLabel* percent = nullptr;
    QLabel* mark = nullptr;
    QLabel* intake = nullptr;
    QLabel* reference = nullptr;
    QLabel* detailPercent = nullptr;
    QLabel* detailMark = nullptr;
  };
  std::array<Cell, nutrients::kCount> cells_{};
  QLabel* energyLabel_ = nullptr;  // Panel_2YB1
  QLabel* chartTitle_ = nullptr;
  QStackedWidget* notebook_ = nullptr;
  QGridLayout* numbers_ = nullptr;
  QGridLayout* details_ = nullptr;
  BarChart* chart_ = nullptr;
};

// Page 2: energy of each meal and its share.
class MealEnergyView : public ResultsPage {
  Q_OBJECT

 public:
  explicit MealEnergyView(QWidget* parent = nullptr);
  void showModel(const evaluation::ResultsModel& m) override;
  // The workspace's recommended shares ("40 ％"), shown where the model
  // has none.
  void setRecommendedShares(const std::array<QString, 3>& shares) { recommendedShares_ = shares; }
  void applyZoom(bool enlarged) override;
  // The meal panels for the shown extra meals: 470 wide with the extra
  // meal, else 260 or 256, all narrowed alike when the box is narrower.
  void layoutMealPanels(const std::array<bool, 3>& extraMealShown);

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  std::array<bool, 3> extraShown_{};
  std::array<QString, 3> recommendedShares_;
  std::array<QLabel*, 19> captions_{};       // FPanel_NB1 .. 18
  std::array<QWidget*, 3> mealPanels_{};     // Panel_ShowBF, Panel_ShowLC, Panel_ShowSP
  std::array<QWidget*, 3> extraGroups_{};    // the extra meal's panels inside them
  std::array<QLabel*, 19> values_{};         // FPanel_YNB1 .. 18
  std::array<QGridLayout*, 6> grids_{};
  QLabel* basisCaption_ = nullptr;           // FLabel3
  QLabel* basisText_ = nullptr;              // FLabel_QRZNL1
  QWidget* content_ = nullptr;
};

// Page 3: shares of energy from protein, fat and carbohydrate.
class MacroEnergyView : public ResultsPage {
  Q_OBJECT

 public:
  // The carbohydrate note is shown through `prompter`.
  explicit MacroEnergyView(zelk::Prompter& prompter, QWidget* parent = nullptr);
  void showModel(const evaluation::ResultsModel& m) override;
  void applyZoom(bool enlarged) override;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  zelk::Prompter& prompter_;
  std::array<QLabel*, 10> values_{};  // FPanel_YSB1 .. 9
  std::array<QGridLayout*, 3> grids_{};
  QLabel* note_ = nullptr;            // Label15
  QLabel* carbTitle_ = nullptr;       // FPanel_YT3
  QLabel* totalCaption_ = nullptr;    // FLabel4
  QLabel* totalText_ = nullptr;       // FPanel_QRZNL2
};

// Page 4: plant and animal shares of nine nutrients.
class FoodSourceView : public ResultsPage {
  Q_OBJECT

 public:
  explicit FoodSourceView(QWidget* parent = nullptr);
  void showModel(const evaluation::ResultsModel& m) override;
  void applyZoom(bool) override {}
  BarChart* chart() const { return chart_; }

 private:
  BarChart* chart_ = nullptr;
};

// Page 5: food groups against the pagoda, numbers and chart.
class PagodaView : public ResultsPage {
  Q_OBJECT

 public:
  explicit PagodaView(QWidget* parent = nullptr);
  void showModel(const evaluation::ResultsModel& m) override;
  void applyZoom(bool enlarged) override;
  int subPage() const;
  void setSubPage(int tag);
  BarChart* chart() const { return chart_; }
  QLabel* chartTitle() const { return chartTitle_; }

 signals:
  void subPageClicked(int tag);

 private:
  std::array<QLabel*, evaluation::kFoodGroupCount + 1> amounts_{};  // FPanel_BTL1 .. 10
  QStackedWidget* notebook_ = nullptr;
  QGridLayout* grid_ = nullptr;
  BarChart* chart_ = nullptr;
  QLabel* chartTitle_ = nullptr;  // Panel_T55
};

}  // namespace results
