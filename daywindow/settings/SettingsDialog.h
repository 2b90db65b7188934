#pragma once
// The settings window Form_Option (" 计算设置"): calculation, person,
// reference-intake, correction and system pages over a SettingsModel, which
// holds the values and writes them on OK. The widgets only show the model
// and pass the user's choices to it; no handler lets an exception out.
#include "core/context/AppContext.h"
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

  // ---- events ----------------------------------------------------------------
  void FormShow();
  void fcImageBtn1Click();     // OK
  void fcImageBtn_DelClick();  // cancel
  void Page95Control1Change(int index);

  // ---- controls (named as the window lays them out) -------------------------------
  QTabWidget* Page95Control1 = nullptr;
  QWidget* TabSheet1 = nullptr;
  QWidget* TabSheet2 = nullptr;
  QWidget* TabSheet3 = nullptr;
  QWidget* TabSheet4 = nullptr;
  QWidget* TabSheet5 = nullptr;
  QCheckBox* CheckBox_Auto = nullptr;
  QPushButton* fcImageBtn1 = nullptr;
  QPushButton* fcImageBtn_Del = nullptr;
  QProgressBar* ProgressBar1 = nullptr;

  // Calculation page.
  QRadioButton* RadioButton1 = nullptr;
  QRadioButton* RadioButton2 = nullptr;
  std::array<QRadioButton*, 4> RadioGroup2_1{};
  std::array<QRadioButton*, 3> RadioGroup2_2{};
  std::array<QRadioButton*, 2> RadioGroup2_3{};
  std::array<QCheckBox*, 3> CheckBox_JC{};
  QLineEdit* Edit_BF = nullptr;
  QLineEdit* Edit_LC = nullptr;
  QLineEdit* Edit_SP = nullptr;
  QPushButton* SpeedButton1 = nullptr;
  std::array<QRadioButton*, 4> RButton_CK{};
  QLabel* Label_Sm1 = nullptr;

  // Person page.
  QStackedWidget* Notebook2 = nullptr;
  QSpinBox* SpinEdit_RS = nullptr;
  QSpinBox* SpinEdit_Age = nullptr;
  QComboBox* ComboBox_XB = nullptr;
  QSpinBox* SpinEdit_SG = nullptr;
  QDoubleSpinBox* SpinEdit_TZ = nullptr;
  QLineEdit* Edit_BZTZ = nullptr;
  QPushButton* Button_JSBZTZ = nullptr;
  QLineEdit* Edit_BMI = nullptr;
  QLineEdit* Edit_PJ = nullptr;
  QLabel* Label_SG = nullptr;
  QLabel* Label_TZ = nullptr;
  QLabel* Label_BMI = nullptr;
  QLabel* Label_PJ = nullptr;
  std::array<QRadioButton*, 4> RadButt_LDQD{};  // 极轻体力, 轻体力, 中体力, 重体力
  QSpinBox* RxSpinEdit1 = nullptr;
  std::array<QRadioButton*, 18> RadioGroup1{};
  QStackedWidget* Notebook1 = nullptr;
  QRadioButton* RadButton_XB1 = nullptr;  // 男
  QRadioButton* RadButton_XB0 = nullptr;  // 女
  QLineEdit* SpinEdit_TZ0 = nullptr;
  std::array<QRadioButton*, 3> RadioButton_L{};  // 轻体力, 中体力, 重体力
  QGroupBox* CheckGroupBox2000X1 = nullptr;
  QLabel* Label5 = nullptr;
  std::array<QRadioButton*, 3> RadioButton_Stage{};  // RadioButton4..6
  QCheckBox* CheckBox2 = nullptr;  // 孕妇
  QCheckBox* CheckBox1 = nullptr;  // 乳母
  QSpinBox* SpinEdit_RS3 = nullptr;
  std::array<QRadioButton*, 3> RadioGroup_XSAge{};

  // Intake page.
  QScrollArea* ScrollBox_RN = nullptr;
  std::array<QLineEdit*, 38> Edit_RN{};    // 1..37
  std::array<QLabel*, 38> CKLabel{};       // 1..37
  std::array<QPushButton*, 38> FlatPanel{};  // reference-type panels 1..37
  QLabel* Label_RN1 = nullptr;
  QLabel* Label_RN3 = nullptr;
  QLabel* Label_RN4 = nullptr;
  QFrame* Panel_XGRNI = nullptr;
  QPushButton* SpeButton1 = nullptr;
  QPushButton* SpeButton2 = nullptr;
  QCheckBox* CheckBox_AutoJS = nullptr;
  QLabel* Label13 = nullptr;

  // Correction page.
  QRadioButton* RButton_XZ1 = nullptr;
  QRadioButton* RButton_XZ2 = nullptr;
  QLabel* Label_Sm2 = nullptr;

  // System page.
  QCheckBox* CheckBox_Window = nullptr;
  QRadioButton* RadioButton_Mode1 = nullptr;
  QRadioButton* RadioButton_Mode2 = nullptr;
  QLabel* Label7 = nullptr;
  QCheckBox* CheckBox4 = nullptr;
  QRadioButton* RadioButton_SzCK1 = nullptr;
  QRadioButton* RadioButton_SzCK2 = nullptr;
  QComboBox* ComboBox_Ime = nullptr;
  QCheckBox* CheckBox_UPData = nullptr;
  std::array<QRadioButton*, 3> RadioButton_FWQ{};

 public slots:
  void reject() override;

 protected:
  void showEvent(QShowEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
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

  std::unique_ptr<zelk::SettingsModel> model_;
  std::unique_ptr<zelk::ProgressView> progress_;
  int menuTag_ = 0;
  bool showing_ = false;  // showModel runs: control signals are echoes
  bool finished_ = false;
  bool shownOnce_ = false;
  int shownEditing_ = -1;  // the editing state the intake fields are styled for
};

// Opens the settings window modally on the page of the settings menu's tag;
// on the summary tab it only warns. Gives whether OK closed it.
bool OpenSettingsWindow(zelk::AppContext& ctx, int menuTag, DataModule* dm,
                        const zelk::SettingsWindowHooks& hooks, QWidget* parent = nullptr);
