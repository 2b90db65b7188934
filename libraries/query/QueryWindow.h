#pragma once
// The nutrition query window Form_YYCX ("食物营养查询"): one food's
// composition, foods ranked by a nutrient, the reference intakes of a
// population group, foods similar to a base food, and the dietary-guideline
// documents with the pagoda picture. It answers without touching the day;
// the only table it writes is the list table ListCx. The questions and what
// the pages hold between them are QueryModel's; this window shows its
// answers and hands it the user's choices.
#include "core/query/QueryModel.h"
#include "core/routines/Prompter.h"

#include <QDialog>
#include <QHash>
#include <QString>
#include <QTextBrowser>

#include <vector>

class DataModule;
class QAbstractButton;
class QButtonGroup;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QProgressBar;
class QPushButton;
class QRadioButton;
class QSpinBox;
class QStackedWidget;
class QTabWidget;
class QTableWidget;
class QToolButton;

namespace zelk {
struct AppContext;
}

namespace query {

// A read-only view of a guideline document; its text area keeps margins
// inside the view's own.
class DocumentView : public QTextBrowser {
  Q_OBJECT
 public:
  explicit DocumentView(QWidget* parent = nullptr);
  // Shows the document; an empty one clears the view.
  void showDocument(const RtfDocument& doc);
  // Left 22, right 17 and bottom 19 pixels inside the default text area;
  // set anew each time, so repeated loadings never narrow it further.
  void setTextArea();
  QMargins textArea() const { return viewportMargins(); }
};

class QueryWindow : public QDialog {
  Q_OBJECT

 public:
  QueryWindow(zelk::AppContext& ctx, DataModule& dm, int page, QWidget* parent = nullptr);
  ~QueryWindow() override;

  int page() const { return page_; }
  // A toolbar button or menu item: shows and prepares the page.
  void showPage(int page);
  const DriViewerState& driState() const { return model_.dri(); }

  // ---- entry points under the names the pages' controls are known by -------
  void SearchFoodNames();            // Enter in the name box, or its search button
  void QueryButtonClick();           // the similar foods of the base food
  void TopicButtonClick(int topic);  // 0: back to the guidelines

 protected:
  void showEvent(QShowEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;

 private:
  QWidget* buildToolbar();
  QWidget* buildFoodPage();
  QWidget* buildRankingPage();
  QWidget* buildIntakePage();
  QWidget* buildSimilarPage();
  QWidget* buildGuidelinePage();
  QWidget* buildDocumentPage(const QString& name, DocumentView*& view);
  void preparePage(int page);
  // The widgets of a page as it is shown anew.
  void showFoodPage();
  void showRankingPage();
  void showIntakePage();
  void showSimilarPage();

  // page 0
  void searchFoodNames();
  void showAllFoodNames();
  void selectFoodName(const QString& name);  // a click in the name list
  void fillNameList(const QStringList& names);
  // page 1
  void selectRankingNutrient(int position);  // a nutrient button
  void rankFoods();
  void fillRankingGrid(QTableWidget* grid, const std::vector<RankedFood>& foods);
  // page 2
  void selectDriAge(double age);
  void showDriRow();
  void showDriControls();
  // The sex and activity buttons, the group's and its stages'.
  void showDriPerson(const DriChoice& c, const DriControls& e);
  void showDriGroup(const DriChoice& c, const DriControls& e);
  // page 3
  void searchBaseFood();
  void selectBaseFood(int index);
  void showSimilarFoods();
  void selectSimilarFood(const QString& name);
  void fillNutrientGrid(QTableWidget* grid, const std::vector<NutrientLine>& lines);
  std::vector<int> selectedNutrients() const;
  // pages 4 to 7
  void loadGuidelineDocuments();
  void showTopic(int topic);

  zelk::Prompter& prompter_;  // the data module's
  QueryModel model_;
  int page_ = 0;
  bool prepared_ = false;

  QStackedWidget* pages_ = nullptr;
  QHash<int, QToolButton*> pageButtons_;

  // page 0
  QComboBox* nameBox_ = nullptr;
  QPushButton* listAll_ = nullptr;
  QListWidget* names_ = nullptr;
  QLabel* edible_ = nullptr;
  std::vector<QLabel*> values_;

  // page 1
  QComboBox* categoryBox_ = nullptr;
  QComboBox* mostBox_ = nullptr;
  QComboBox* leastBox_ = nullptr;
  QButtonGroup* nutrientButtons_ = nullptr;
  QTableWidget* mostGrid_ = nullptr;
  QTableWidget* leastGrid_ = nullptr;
  QProgressBar* progress_ = nullptr;
  bool ranking_ = false;

  // page 2
  QRadioButton* male_ = nullptr;
  QRadioButton* female_ = nullptr;
  QRadioButton* light_ = nullptr;
  QRadioButton* moderate_ = nullptr;
  QRadioButton* heavy_ = nullptr;
  QHash<int, QPushButton*> ageButtons_;  // by age × 2
  QCheckBox* group_ = nullptr;
  QRadioButton* pregnant_ = nullptr;
  QRadioButton* lactating_ = nullptr;
  std::vector<QRadioButton*> stages_;
  QTabWidget* driTabs_ = nullptr;
  QTableWidget* driCommon_ = nullptr;
  QTableWidget* driOther_ = nullptr;
  int showingDri_ = 0;

  // page 3
  QLineEdit* baseName_ = nullptr;
  QLabel* basePrompt_ = nullptr;
  QListWidget* baseList_ = nullptr;
  QTabWidget* similarTabs_ = nullptr;
  std::vector<std::pair<int, QCheckBox*>> nutrientChecks_;
  QSpinBox* similarity_ = nullptr;
  QListWidget* similarList_ = nullptr;
  QLabel* similarTitle_ = nullptr;
  QTableWidget* baseGrid_ = nullptr;
  QTableWidget* compareGrid_ = nullptr;
  QLabel* baseGridTitle_ = nullptr;
  QLabel* compareGridTitle_ = nullptr;
  QLabel* compareCategory_ = nullptr;

  // pages 4 to 7
  DocumentView* guideline_ = nullptr;
  DocumentView* pagodaNotes_ = nullptr;
  DocumentView* specificGroups_ = nullptr;
  std::vector<QPushButton*> topics_;
};

}  // namespace query
