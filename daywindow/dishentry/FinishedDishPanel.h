#pragma once
// The finished-dish entry windows "成品菜肴库录入窗口": one panel over
// zelk::FinishedDishes, made in two kinds. FinishedDishWindow
// (Form_YYCyName) is a plain widget an entry-panel host holds; it stays
// open after each entry. FinishedDishDialog (Form_CYName) is the modal
// window of the dish grid's ellipsis button; it closes after an entry
// unless "连续录入" is ticked. What differs between them is the policy
// and the look given to the panel.
#include "core/dishentry/FinishedDishes.h"

#include <QDialog>
#include <QWidget>

#include <array>
#include <memory>

class DataModule;
class QCheckBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QSpinBox;
class QStatusBar;
class QTableWidget;
class QTimer;
class QToolButton;

class FinishedDishPanel : public QWidget {
  Q_OBJECT

 public:
  enum class Kind { Embedded, Modal };

  FinishedDishPanel(DataModule& dm, Kind kind, QWidget* parent = nullptr);
  ~FinishedDishPanel() override;

  zelk::FinishedDishes& model() { return *model_; }
  Kind kind() const { return kind_; }

  // The first show (FormShow): the library, the buttons, the first dish.
  void FormShow() { openLibrary(); }
  void openLibrary();
  // A category button (16 "全部").
  void pressCategoryButton(int button);
  // "查找" and Enter in the name box.
  void SpeedButton_CZClick() { findDishes(); }
  void findDishes();
  // The list's current dish.
  void showCurrentDish();
  // "录入" / "选定", a double click or Enter on the list (in the modal kind
  // also a double click on the set-total box): true when entered.
  bool EnterDish();
  void setActualBasis(bool actual);
  // "编辑": after the question, the dish library is to be opened.
  void editLibrary();

  QTableWidget* list() const { return list_; }
  QLineEdit* nameBox() const { return nameBox_; }
  QSpinBox* setTotalBox() const { return setTotal_; }
  QCheckBox* actualBox() const { return actual_; }
  QCheckBox* setBox() const { return set_; }
  QCheckBox* continuousBox() const { return continuous_; }
  QLabel* totalLabel() const { return total_; }
  QLabel* countLabel() const { return count_; }
  QLabel* hintLabel() const { return hint_; }
  QToolButton* categoryButton(int i) const { return buttons_[size_t(i)]; }
  QPushButton* enterButton() const { return enter_; }
  QPushButton* closeButton() const { return close_; }
  QStatusBar* statusBar() const { return status_; }
  // The nutrient labels of the modal kind: per set total, then the dish's.
  QLabel* nutrientLabel(int i, bool perSetTotal) const;

 signals:
  // A dish went into the day.
  void dishEntered();
  // An entry ran to its end: after dishEntered, or after the warning that
  // the meal already has the dish.
  void entryEnded();
  // "关闭".
  void closeRequested();
  // "编辑" answered yes: the window closes and the dish library opens.
  void libraryRequested();

 protected:
  bool eventFilter(QObject* object, QEvent* event) override;

 private:
  void build();
  // The names of the model; false (the failure shown) when the first one
  // could not be shown.
  bool showList();
  void showDishState();
  void showCount();
  void showBasis();
  QString currentName() const;

  DataModule& dm_;
  Kind kind_;
  std::unique_ptr<zelk::FinishedDishes> model_;
  std::array<QToolButton*, 17> buttons_{};
  QLineEdit* nameBox_ = nullptr;
  QTableWidget* list_ = nullptr;
  QLabel* total_ = nullptr;
  QLabel* count_ = nullptr;
  QLabel* hint_ = nullptr;
  QStatusBar* status_ = nullptr;
  QCheckBox* actual_ = nullptr;
  QCheckBox* set_ = nullptr;
  QCheckBox* continuous_ = nullptr;
  QSpinBox* setTotal_ = nullptr;
  QProgressBar* bar_ = nullptr;
  QPushButton* enter_ = nullptr;
  QPushButton* edit_ = nullptr;
  QPushButton* close_ = nullptr;
  QTimer* hintTimer_ = nullptr;
  std::array<QLabel*, 4> perSetTotal_{};
  std::array<QLabel*, 4> dishValues_{};
};

// The embedded kind, for the day window's entry panel: shown in its parent,
// freed when it closes.
class FinishedDishWindow : public FinishedDishPanel {
  Q_OBJECT

 public:
  explicit FinishedDishWindow(DataModule& dm, QWidget* parent = nullptr);
};

// The modal kind.
class FinishedDishDialog : public QDialog {
  Q_OBJECT

 public:
  explicit FinishedDishDialog(DataModule& dm, QWidget* parent = nullptr);
  FinishedDishPanel* panel() const { return panel_; }
  // Set when "编辑" closed the window to open the dish library.
  bool libraryRequested() const { return libraryRequested_; }

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  FinishedDishPanel* panel_;
  bool shown_ = false;
  bool libraryRequested_ = false;
};
