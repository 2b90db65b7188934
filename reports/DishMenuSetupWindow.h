#pragma once
// The set-up window of the dish nutrition menu TForm_CYKXPrint
// ("菜肴营养标签编辑窗口"): marks the dishes of the menu (the same PrintBJ
// marks as the labels) by category, chooses the fifth nutrient, the extra
// foods and the free text below the dishes, the title and the margins, and
// prints or previews the menu. It works on the dish library as the library
// window has it open, unsaved edits included; the extra-food table is open
// while the window is and closed with it.
#include "reports/DishReports.h"

#include <QDialog>

#include <array>
#include <functional>
#include <memory>

class DataModule;
class QComboBox;
class QGroupBox;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QPushButton;
class QSpinBox;
class QTableView;
class QTabWidget;

namespace db {
class TableModel;
}

namespace reports {

class DishMenuSetupWindow : public QDialog {
 public:
  DishMenuSetupWindow(DataModule& dm, std::function<void()> libraryChanged, QWidget* parent = nullptr);
  ~DishMenuSetupWindow() override;

  ReportOutput output;
  // "日期：" of the title band.
  QString date;

  // What its controls run.
  void showCategory(int position);  // the eight category buttons
  void ToggleDishMark(int row);
  void resetMarks();                       // "选项还原"
  void AddExtraFood(const QString& name);  // a food typed below the extra-food grid
  void ExtraFoodPosted(const QString& field);
  void PrintMenu(bool preview);            // "打 印", "预 览"

  // What the report is made from now, or why the tables could not be read.
  zelk::Result<DishMenuInput> menuInput() const;
  int listedCategory() const { return listedCategory_; }

 protected:
  void closeEvent(QCloseEvent* e) override;

 private:
  void buildLayout();
  void refreshSelected();

  DataModule& dm_;
  std::function<void()> libraryChanged_;
  std::unique_ptr<db::TableModel> foodsModel_;
  std::array<QPushButton*, 8> buttons_{};
  QTabWidget* tabs_ = nullptr;
  QListWidget* checks_ = nullptr;
  QListWidget* selected_ = nullptr;
  QComboBox* fifth_ = nullptr;
  QGroupBox* extraBox_ = nullptr;
  QLineEdit* extraTitle_ = nullptr;
  QTableView* foodsGrid_ = nullptr;
  QLineEdit* foodName_ = nullptr;
  QGroupBox* textBox_ = nullptr;
  QLineEdit* textTitle_ = nullptr;
  QPlainTextEdit* memo_ = nullptr;
  std::array<QSpinBox*, 4> margins_{};  // top, bottom, left, right
  QLineEdit* title_ = nullptr;
  QPushButton* quit_ = nullptr;
  int listedCategory_ = -1;
  bool closed_ = false;
};

}  // namespace reports
