#pragma once
// The label window TForm_CYBQ (" 食品营养标签制作窗口"): marks the dishes of
// the dish library whose labels are printed (the mark is the dish's PrintBJ,
// saved with the library), and chooses the labels' bottom line, weight basis
// and fonts; prints and previews the labels of all marked dishes. It works
// on the library the dish library window has open and tells that window
// when a mark changed, so that closing the library asks to save.
#include "core/printing/DishMarks.h"
#include "reports/DishReports.h"

#include <QDialog>
#include <QFont>

#include <array>
#include <functional>
#include <optional>

class DishLibraryTables;
class QCheckBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QListWidgetItem;
class QPushButton;
class QRadioButton;
class QTabWidget;

namespace reports {

class DishLabelWindow : public QDialog {
 public:
  DishLabelWindow(DishLibraryTables& library, std::function<void()> libraryChanged,
                  QWidget* parent = nullptr);
  ~DishLabelWindow() override;

  // How the labels go out; tests write PDF files.
  ReportOutput output;
  // The font dialog ("菜名", "其它"): the chosen font, nothing when cancelled.
  std::function<std::optional<QFont>(const QFont& initial, QWidget* parent)> chooseFont;

  // What its controls run.
  void showCategory(int position);     // a category button
  void ToggleDishMark(int row);        // the check box of a dish in "菜肴列表"
  void selectAllDishes();              // "全部选择"
  void resetChoice();                  // "重新选择"
  void SearchLabelDishes();            // the search button
  void showSelectedDish(int row);      // a name in "已选择"
  void setBottomMode(int mode);        // 1 "显示菜肴特色", 2 "显示软件签名"
  void setWeightBasis(int basis);      // 1 "实际总量", 2 "设定总量"
  void chooseNameFont();               // "菜名"
  void chooseOtherFont();              // "其它"
  void PrintDishLabels(bool preview);  // "打印", "预览"

  // The category the check list shows (-1: a search).
  int listedCategory() const { return listedCategory_; }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void buildLayout();
  void LoadCategoryButtons();
  void ListCategoryDishes(int category);
  void fillChecks(const std::vector<zelk::printing::ListedDish>& dishes);
  void refreshSelected();
  void pressFirstButton();
  void marksChanged(const zelk::Result<int>& written);

  DishLibraryTables& library_;
  std::function<void()> libraryChanged_;
  std::array<QPushButton*, 16> buttons_{};
  QListWidget* checks_ = nullptr;
  QListWidget* selected_ = nullptr;
  QLineEdit* search_ = nullptr;
  QLabel* dishName_ = nullptr;
  QLabel* dishCategory_ = nullptr;
  QRadioButton* featureMode_ = nullptr;
  QRadioButton* signatureMode_ = nullptr;
  QLineEdit* signature_ = nullptr;
  QTabWidget* tabs_ = nullptr;
  QCheckBox* actual_ = nullptr;
  QCheckBox* scaled_ = nullptr;
  QLineEdit* nameFontEdit_ = nullptr;
  QLineEdit* otherFontEdit_ = nullptr;
  int listedCategory_ = -1;
  int filling_ = 0;
};

}  // namespace reports
