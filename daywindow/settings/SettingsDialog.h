#pragma once
// The settings window Form_Option (" 计算设置"): calculation, person,
// reference-intake, correction and system pages over a SettingsModel, which
// holds the values and writes them on OK. The widgets only show the model
// and pass the user's choices to it; no handler lets an exception out.
#include "core/context/AppContext.h"
#include "core/routines/Prompter.h"
#include "core/settingswindow/SettingsModel.h"

#include <QDialog>
#include <array>
#include <memory>

class QAbstractButton;
class QButtonGroup;
class QCheckBox;
class QComboBox;
class QDoubleSpinBox;
class QFrame;
class QGroupBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QRadioButton;
class QScrollArea;
class QSpinBox;
class QStackedWidget;
class QTabWidget;
class DataModule;

class SettingsDialog : public QDialog {
  Q_OBJECT

 public:
  // menuTag: the settings menu's tag (0 or 1 calculation, 2 person,
  // 3 reference intakes, 4 correction, 5 system).
  SettingsDialog(zelk::AppContext& ctx, DataModule* dm, zelk::SettingsWindowHooks hooks,
                 int menuTag, QWidget* parent = nullptr);
  ~SettingsDialog() override;

  zelk::SettingsModel& model() { return *model_; }

 public slots:
  void reject() override;

 protected:
  void showEvent(QShowEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  // The window's own steps, which its buttons and tab bar run.
  void showOnMenuPage();  // the first show: the page of the menu's tag
  void confirm();         // 确定
  void cancel();          // 放弃
  void changePage(int index);

  template <typename F>
  void guarded(F&& body);
  // Runs a change of the model and shows the model again.
  template <typename F>
  void change(F&& body);
  void buildCalculationPage();
  void buildPersonPage();
  QWidget* buildHeightWeightPage();
  QWidget* buildDriPage();
  QWidget* buildSchoolLunchPage();
  void buildIntakePage();
  void buildCorrectionPage();
  void buildSystemPage();
  void connectControls();
  void showModel();
  void finish(int result);

  zelk::Prompter& prompter_;  // the data module's
  std::unique_ptr<zelk::SettingsModel> model_;
  std::unique_ptr<zelk::ProgressView> progress_;
  int menuTag_ = 0;
  bool showing_ = false;  // showModel runs: control signals are echoes
  bool finished_ = false;
  bool shownOnce_ = false;
  int shownEditing_ = -1;  // the editing state the intake fields are styled for

  // The controls in the order the window lays them out; each carries its
  // component name as its object name.
  QTabWidget* pages_ = nullptr;
  QWidget* calculationPage_ = nullptr;
  QWidget* personPage_ = nullptr;
  QWidget* intakePage_ = nullptr;
  QWidget* correctionPage_ = nullptr;
  QWidget* systemPage_ = nullptr;
  QCheckBox* autoOpenBox_ = nullptr;
  QPushButton* okButton_ = nullptr;
  QPushButton* cancelButton_ = nullptr;
  QProgressBar* progressBar_ = nullptr;

  // Calculation page.
  QRadioButton* recipeModeButton_ = nullptr;
  QRadioButton* ingredientListButton_ = nullptr;
  std::array<QRadioButton*, 4> weightUnitButtons_{};
  std::array<QRadioButton*, 3> energyUnitButtons_{};
  std::array<QRadioButton*, 2> weightBasisButtons_{};
  std::array<QCheckBox*, 3> extraMealBoxes_{};
  QLineEdit* breakfastRatioEdit_ = nullptr;
  QLineEdit* lunchRatioEdit_ = nullptr;
  QLineEdit* supperRatioEdit_ = nullptr;
  QPushButton* defaultRatiosButton_ = nullptr;
  std::array<QRadioButton*, 4> methodButtons_{};
  QLabel* methodNote_ = nullptr;

  // Person page.
  QStackedWidget* personPages_ = nullptr;
  QSpinBox* hwDinersBox_ = nullptr;
  QSpinBox* ageBox_ = nullptr;
  QComboBox* sexBox_ = nullptr;
  QSpinBox* heightBox_ = nullptr;
  QDoubleSpinBox* weightBox_ = nullptr;
  QLineEdit* standardWeightEdit_ = nullptr;
  QPushButton* standardWeightButton_ = nullptr;
  QLineEdit* bmiEdit_ = nullptr;
  QLineEdit* evaluationEdit_ = nullptr;
  QLabel* heightLabel_ = nullptr;
  QLabel* weightLabel_ = nullptr;
  QLabel* bmiLabel_ = nullptr;
  QLabel* evaluationLabel_ = nullptr;
  std::array<QRadioButton*, 4> hwActivityButtons_{};  // 极轻体力, 轻体力, 中体力, 重体力
  QSpinBox* driDinersBox_ = nullptr;
  std::array<QRadioButton*, 18> driBandButtons_{};
  QStackedWidget* driSexOrWeightPages_ = nullptr;
  QRadioButton* driMaleButton_ = nullptr;    // 男
  QRadioButton* driFemaleButton_ = nullptr;  // 女
  QLineEdit* infantWeightEdit_ = nullptr;
  std::array<QRadioButton*, 3> driActivityButtons_{};  // 轻体力, 中体力, 重体力
  QGroupBox* pregnancyGroup_ = nullptr;
  QLabel* stageLabel_ = nullptr;
  std::array<QRadioButton*, 3> stageButtons_{};
  QCheckBox* pregnantBox_ = nullptr;   // 孕妇
  QCheckBox* lactatingBox_ = nullptr;  // 乳母
  QSpinBox* schoolDinersBox_ = nullptr;
  std::array<QRadioButton*, 3> schoolBandButtons_{};

  // Intake page.
  QScrollArea* intakeScroll_ = nullptr;
  std::array<QLineEdit*, 38> intakeEdits_{};        // 1..37
  std::array<QLabel*, 38> intakeLabels_{};          // 1..37
  std::array<QPushButton*, 38> referencePanels_{};  // reference-type panels 1..37
  QLabel* energyNote_ = nullptr;
  QLabel* fatNote_ = nullptr;
  QLabel* carbohydrateNote_ = nullptr;
  QFrame* editingPanel_ = nullptr;
  QPushButton* editButton_ = nullptr;
  QPushButton* refetchButton_ = nullptr;
  QCheckBox* autoComputeBox_ = nullptr;
  QLabel* intakeNote_ = nullptr;

  // Correction page.
  QRadioButton* correctButton_ = nullptr;
  QRadioButton* noCorrectButton_ = nullptr;
  QLabel* correctionNote_ = nullptr;

  // System page.
  QCheckBox* rememberWindowBox_ = nullptr;
  QRadioButton* dayModeButton_ = nullptr;
  QRadioButton* weekModeButton_ = nullptr;
  QLabel* saveModeNote_ = nullptr;
  QCheckBox* checkMealsBox_ = nullptr;
  QRadioButton* autoOpenButton_ = nullptr;
  QRadioButton* noAutoOpenButton_ = nullptr;
  QComboBox* imeBox_ = nullptr;
  QCheckBox* autoUpdateBox_ = nullptr;
  std::array<QRadioButton*, 3> serverButtons_{};
};

// Opens the settings window modally on the page of the settings menu's tag;
// on the summary tab it only warns. Gives whether OK closed it.
bool OpenSettingsWindow(zelk::AppContext& ctx, int menuTag, DataModule* dm,
                        const zelk::SettingsWindowHooks& hooks, QWidget* parent = nullptr);
