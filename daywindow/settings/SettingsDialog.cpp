#include "daywindow/settings/SettingsDialog.h"

#include "core/context/AppContext.h"
#include "core/datamodule/DataModule.h"
#include "core/intake/Person.h"
#include "core/routines/Outcome.h"
#include "daywindow/settings/SettingsCaptions.h"
#include "platform/dialogs/Dialogs.h"
#include "prompting/DialogPrompter.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QDoubleValidator>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QStackedWidget>
#include <QTabWidget>
#include <QVBoxLayout>

#include <exception>

using zelk::SettingsPage;

namespace {

constexpr int kIntakeRows = 13;  // fields per column of the intake page

// The window's progress bar, shown only while a loop runs.
class BarProgress : public zelk::ProgressView {
 public:
  explicit BarProgress(QProgressBar* bar) : bar_(bar) {}
  void start(int maximum) override {
    bar_->setRange(0, maximum > 0 ? maximum : 1);
    bar_->setValue(0);
    bar_->show();
  }
  void step() override { bar_->setValue(bar_->value() + 1); }
  void finish() override { bar_->hide(); }

 private:
  QProgressBar* bar_;
};

template <typename W>
W* named(W* w, const char* name) {
  w->setObjectName(QString::fromLatin1(name));
  return w;
}

QString u(const char* s) { return QString::fromUtf8(s); }

QRadioButton* radio(const char* caption, const QString& name, QWidget* parent = nullptr) {
  auto* b = new QRadioButton(u(caption), parent);
  b->setObjectName(name);
  return b;
}

QSpinBox* spin(const char* name, int lo, int hi, int value) {
  auto* s = named(new QSpinBox, name);
  s->setRange(lo, hi);
  s->setValue(value);
  return s;
}

QPushButton* button(const char* caption, const char* name) {
  auto* b = named(new QPushButton(u(caption)), name);
  // A focused button does not become the default one: Enter presses 确定,
  // except in the fields that pass it on to the next field.
  b->setAutoDefault(false);
  b->setDefault(false);
  return b;
}

QLabel* label(const char* caption, const char* name = nullptr) {
  auto* l = new QLabel(u(caption));
  if (name) l->setObjectName(QString::fromLatin1(name));
  return l;
}

void setChecked(QAbstractButton* b, bool on) {
  const QSignalBlocker block(b);
  b->setChecked(on);
}

void setChecked(QGroupBox* g, bool on) {
  const QSignalBlocker block(g);
  g->setChecked(on);
}

void setText(QLineEdit* e, const QString& text) {
  if (e->text() == text) return;
  const QSignalBlocker block(e);
  e->setText(text);
}

const char* const kHwActivities[4] = {"极轻体力", "轻体力", "中体力", "重体力"};
const char* const kDriActivities[3] = {"轻体力", "中体力", "重体力"};
const char* const kStages[3] = {"早期", "中期", "晚期"};

}  // namespace

SettingsDialog::SettingsDialog(zelk::AppContext& ctx, DataModule* dm,
                               zelk::SettingsWindowHooks hooks, int menuTag, QWidget* parent)
    : QDialog(parent), menuTag_(menuTag) {
  setObjectName(QStringLiteral("Form_Option"));
  setWindowTitle(QStringLiteral(" 计算设置"));
  setModal(true);

  auto* root = new QVBoxLayout(this);
  Page95Control1 = named(new QTabWidget, "Page95Control1");
  root->addWidget(Page95Control1, 1);
  TabSheet1 = named(new QWidget, "TabSheet1");
  TabSheet2 = named(new QWidget, "TabSheet2");
  TabSheet3 = named(new QWidget, "TabSheet3");
  TabSheet4 = named(new QWidget, "TabSheet4");
  TabSheet5 = named(new QWidget, "TabSheet5");
  Page95Control1->addTab(TabSheet1, QStringLiteral("计算设置"));
  Page95Control1->addTab(TabSheet2, QStringLiteral("人员状况"));
  Page95Control1->addTab(TabSheet3, QStringLiteral("参考摄入量"));
  Page95Control1->addTab(TabSheet4, QStringLiteral("数值修正"));
  Page95Control1->addTab(TabSheet5, QStringLiteral("系统设置"));

  buildCalculationPage();
  buildPersonPage();
  buildIntakePage();
  buildCorrectionPage();
  buildSystemPage();

  auto* bottom = new QHBoxLayout;
  CheckBox_Auto = named(new QCheckBox(QStringLiteral("自动打开设置窗口")), "CheckBox_Auto");
  ProgressBar1 = named(new QProgressBar, "ProgressBar1");
  ProgressBar1->setTextVisible(false);
  ProgressBar1->hide();
  fcImageBtn1 = button("确定", "fcImageBtn1");
  fcImageBtn_Del = button("放弃", "fcImageBtn_Del");
  fcImageBtn1->setDefault(true);
  bottom->addWidget(CheckBox_Auto);
  bottom->addWidget(ProgressBar1, 1);
  bottom->addStretch();
  bottom->addWidget(fcImageBtn1);
  bottom->addWidget(fcImageBtn_Del);
  root->addLayout(bottom);

  progress_ = std::make_unique<BarProgress>(ProgressBar1);
  if (!hooks.recomputeFailed)
    hooks.recomputeFailed = [](const zelk::Outcome& failed) { zelk::ShowFailure(failed); };
  model_ = std::make_unique<zelk::SettingsModel>(ctx, dm->prompter(), dm, std::move(hooks));
  model_->setProgressView(progress_.get());
  connectControls();
  resize(800, 600);

  // FormCreate.
  guarded([&] {
    model_->create();
    ScrollBox_RN->verticalScrollBar()->setValue(0);
  });
}

SettingsDialog::~SettingsDialog() = default;

template <typename F>
void SettingsDialog::guarded(F&& body) {
  try {
    body();
  } catch (const std::exception& e) {
    ui::dialogs().message(ui::MsgKind::Error, QString(), QString::fromLocal8Bit(e.what()), ui::MsgButtons::Ok);
  } catch (...) {
    ui::dialogs().message(ui::MsgKind::Error, QString(), QStringLiteral("设置窗口运行异常。"), ui::MsgButtons::Ok);
  }
}

template <typename F>
void SettingsDialog::change(F&& body) {
  if (showing_ || finished_) return;
  guarded([&] {
    body();
    showModel();
  });
}

// ---- pages -------------------------------------------------------------------------

void SettingsDialog::buildCalculationPage() {
  auto* grid = new QGridLayout(TabSheet1);

  auto* mode = named(new QGroupBox(QStringLiteral("工作模式")), "GroupBox_Mode");
  auto* modeLayout = new QVBoxLayout(mode);
  RadioButton1 = radio("带量食谱", QStringLiteral("RadioButton1"));
  RadioButton2 = radio("食材列表", QStringLiteral("RadioButton2"));
  RadioButton1->setToolTip(QStringLiteral("在“带量食谱”模式下，可做三餐食谱，有“菜肴名称”\n与“菜肴配料”两个录入框。"));
  RadioButton2->setToolTip(QStringLiteral("在“食材列表”模式下，仅可录入菜肴配料，没有\n“菜肴名称”栏，用于快速进行营养分析。"));
  modeLayout->addWidget(RadioButton1);
  modeLayout->addWidget(RadioButton2);

  auto* weight = named(new QGroupBox(QStringLiteral("设置重量单位")), "RadioGroup2_1");
  auto* weightLayout = new QVBoxLayout(weight);
  const char* const weights[4] = {"克(g)", "公斤(kg)", "市两(两)", "市斤(斤)"};
  for (int i = 0; i < 4; ++i) {
    RadioGroup2_1[size_t(i)] = radio(weights[i], QStringLiteral("RadioGroup2_1_%1").arg(i));
    weightLayout->addWidget(RadioGroup2_1[size_t(i)]);
  }

  auto* energy = named(new QGroupBox(QStringLiteral("能量单位")), "RadioGroup2_2");
  auto* energyLayout = new QVBoxLayout(energy);
  const char* const energies[3] = {"千卡(Kcal)", "千焦(Kj)", "兆焦(Mj)"};
  for (int i = 0; i < 3; ++i) {
    RadioGroup2_2[size_t(i)] = radio(energies[i], QStringLiteral("RadioGroup2_2_%1").arg(i));
    energyLayout->addWidget(RadioGroup2_2[size_t(i)]);
  }

  auto* basis = named(new QGroupBox(QStringLiteral("重量属性")), "RadioGroup2_3");
  auto* basisLayout = new QVBoxLayout(basis);
  RadioGroup2_3[0] = radio("净重(可食部重量)", QStringLiteral("RadioGroup2_3_0"));
  RadioGroup2_3[1] = radio("毛重(市品重量)", QStringLiteral("RadioGroup2_3_1"));
  basisLayout->addWidget(RadioGroup2_3[0]);
  basisLayout->addWidget(RadioGroup2_3[1]);

  auto* extra = named(new QGroupBox(QStringLiteral("加餐设置")), "GroupBox_JC");
  auto* extraLayout = new QVBoxLayout(extra);
  const char* const meals[3] = {"早加餐", "午加餐", "晚加餐"};
  for (int i = 0; i < 3; ++i) {
    CheckBox_JC[size_t(i)] = new QCheckBox(u(meals[i]));
    CheckBox_JC[size_t(i)]->setObjectName(QStringLiteral("CheckBox_JC%1").arg(i + 1));
    extraLayout->addWidget(CheckBox_JC[size_t(i)]);
  }

  auto* ratios = named(new QGroupBox(QStringLiteral("设置三餐能量比")), "GroupBox_Ratio");
  auto* ratioLayout = new QGridLayout(ratios);
  Edit_BF = named(new QLineEdit, "Edit_BF");
  Edit_LC = named(new QLineEdit, "Edit_LC");
  Edit_SP = named(new QLineEdit, "Edit_SP");
  const char* const mealNames[3] = {"早餐", "午餐", "晚餐"};
  QLineEdit* const edits[3] = {Edit_BF, Edit_LC, Edit_SP};
  for (int i = 0; i < 3; ++i) {
    edits[i]->setFixedWidth(110);
    ratioLayout->addWidget(label(mealNames[i]), i, 0);
    ratioLayout->addWidget(edits[i], i, 1);
    ratioLayout->addWidget(label("％"), i, 2);
  }
  SpeedButton1 = button("默认值", "SpeedButton1");
  ratioLayout->addWidget(SpeedButton1, 3, 1);
  ratioLayout->setColumnStretch(3, 1);

  auto* method = named(new QGroupBox(QStringLiteral("参考摄入量")), "GroupBox_CK");
  auto* methodLayout = new QVBoxLayout(method);
  const char* const methods[4] = {"按身高体重计算(参考)", "营养学会推荐(DRIs)", "中小学生营养午餐", "营养标签(NRV)"};
  for (int i = 0; i < 4; ++i) {
    RButton_CK[size_t(i)] = radio(methods[i], QStringLiteral("RButton_CK%1").arg(i + 1));
    RButton_CK[size_t(i)]->setProperty("tag", i);
    methodLayout->addWidget(RButton_CK[size_t(i)]);
  }
  Label_Sm1 = label("", "Label_Sm1");
  Label_Sm1->setWordWrap(true);
  Label_Sm1->setFrameShape(QFrame::StyledPanel);
  Label_Sm1->setMinimumHeight(48);

  grid->addWidget(mode, 0, 0);
  grid->addWidget(weight, 0, 1);
  grid->addWidget(energy, 0, 2);
  grid->addWidget(basis, 1, 0);
  grid->addWidget(extra, 1, 1);
  grid->addWidget(ratios, 1, 2);
  grid->addWidget(method, 2, 0, 1, 3);
  grid->addWidget(Label_Sm1, 3, 0, 1, 3);
  grid->setRowStretch(4, 1);
}

void SettingsDialog::buildPersonPage() {
  auto* layout = new QVBoxLayout(TabSheet2);
  Notebook2 = named(new QStackedWidget, "Notebook2");
  Notebook2->addWidget(buildHeightWeightPage());
  Notebook2->addWidget(buildDriPage());
  Notebook2->addWidget(buildSchoolLunchPage());
  auto* label4 = new QWidget;
  label4->setObjectName(QStringLiteral("Notebook2_3"));
  auto* l4 = new QVBoxLayout(label4);
  auto* caption = label("特定人群");
  caption->setAlignment(Qt::AlignCenter);
  QFont f = caption->font();
  f.setPointSize(f.pointSize() + 6);
  caption->setFont(f);
  l4->addWidget(caption);
  Notebook2->addWidget(label4);
  layout->addWidget(Notebook2);
}

QWidget* SettingsDialog::buildHeightWeightPage() {
  auto* page = new QWidget;
  page->setObjectName(QStringLiteral("Notebook2_0"));
  auto* outer = new QVBoxLayout(page);
  auto* title = label("身高体重计算方式");
  outer->addWidget(title);
  auto* grid = new QGridLayout;
  outer->addLayout(grid);

  SpinEdit_RS = spin("SpinEdit_RS", 1, 10000, 1);
  SpinEdit_Age = spin("SpinEdit_Age", 0, 10000, 18);
  ComboBox_XB = named(new QComboBox, "ComboBox_XB");
  ComboBox_XB->addItems({QStringLiteral("男"), QStringLiteral("女")});
  SpinEdit_SG = spin("SpinEdit_SG", 1, 10000, 170);
  SpinEdit_TZ = named(new QDoubleSpinBox, "SpinEdit_TZ");
  SpinEdit_TZ->setDecimals(1);
  SpinEdit_TZ->setRange(1, 10000);
  SpinEdit_TZ->setValue(60);
  Edit_BZTZ = named(new QLineEdit, "Edit_BZTZ");
  Edit_BZTZ->setReadOnly(true);
  Button_JSBZTZ = button("计算", "Button_JSBZTZ");
  Button_JSBZTZ->setToolTip(QStringLiteral("计算标准体重"));
  Label_SG = label("身高(cm):", "Label_SG");
  Label_TZ = label("体重(kg):", "Label_TZ");

  grid->addWidget(label("就餐人数:"), 0, 0);
  grid->addWidget(SpinEdit_RS, 0, 1);
  grid->addWidget(label("年龄(岁):"), 1, 0);
  grid->addWidget(SpinEdit_Age, 1, 1);
  grid->addWidget(label("性别:"), 2, 0);
  grid->addWidget(ComboBox_XB, 2, 1);
  grid->addWidget(Label_SG, 3, 0);
  grid->addWidget(SpinEdit_SG, 3, 1);
  grid->addWidget(Label_TZ, 4, 0);
  grid->addWidget(SpinEdit_TZ, 4, 1);
  grid->addWidget(label("标准体重(kg):"), 5, 0);
  auto* standard = new QHBoxLayout;
  standard->addWidget(Edit_BZTZ);
  standard->addWidget(Button_JSBZTZ);
  grid->addLayout(standard, 5, 1);

  auto* evaluation = named(new QGroupBox(QStringLiteral("体重评价(18岁以上)")), "GroupBox_PJ");
  auto* evalLayout = new QGridLayout(evaluation);
  Edit_BMI = named(new QLineEdit, "Edit_BMI");
  Edit_PJ = named(new QLineEdit, "Edit_PJ");
  Edit_BMI->setReadOnly(true);
  Edit_PJ->setReadOnly(true);
  Label_BMI = label("体重指数(BMI):", "Label_BMI");
  Label_PJ = label("评价:", "Label_PJ");
  evalLayout->addWidget(Label_BMI, 0, 0);
  evalLayout->addWidget(Edit_BMI, 0, 1);
  evalLayout->addWidget(Label_PJ, 1, 0);
  evalLayout->addWidget(Edit_PJ, 1, 1);
  grid->addWidget(evaluation, 0, 2, 3, 1);

  auto* activity = named(new QGroupBox(QStringLiteral("劳动强度")), "GroupBox5");
  auto* actLayout = new QVBoxLayout(activity);
  // Shown from the lightest level; the component numbers follow the
  // original button order (1 very light, 2 light, 3 moderate, 4 heavy).
  for (int i = 0; i < 4; ++i) {
    RadButt_LDQD[size_t(i)] = radio(kHwActivities[i], QStringLiteral("RadButt_LDQD%1").arg(i + 1));
    actLayout->addWidget(RadButt_LDQD[size_t(i)]);
  }
  grid->addWidget(activity, 3, 2, 3, 1);
  grid->setColumnStretch(3, 1);
  outer->addStretch();

  for (QWidget* w : {static_cast<QWidget*>(SpinEdit_RS), static_cast<QWidget*>(SpinEdit_Age),
                     static_cast<QWidget*>(ComboBox_XB), static_cast<QWidget*>(SpinEdit_SG),
                     static_cast<QWidget*>(SpinEdit_TZ)})
    w->installEventFilter(this);
  return page;
}

QWidget* SettingsDialog::buildDriPage() {
  auto* page = new QWidget;
  page->setObjectName(QStringLiteral("Notebook2_1"));
  auto* outer = new QVBoxLayout(page);
  outer->addWidget(label("营养学会推荐方式"));
  auto* top = new QHBoxLayout;
  top->addWidget(label("就餐人数:"));
  RxSpinEdit1 = spin("RxSpinEdit1", 1, 10000, 1);
  top->addWidget(RxSpinEdit1);
  top->addStretch();
  outer->addLayout(top);

  auto* row = new QHBoxLayout;
  auto* bands = named(new QGroupBox(QStringLiteral("年龄段")), "RadioGroup1");
  auto* bandGrid = new QGridLayout(bands);
  for (int b = 0; b < intake::kDriBandCount; ++b) {
    RadioGroup1[size_t(b)] = new QRadioButton(intake::driBandCaption(b));
    RadioGroup1[size_t(b)]->setObjectName(QStringLiteral("RadioGroup1_%1").arg(b));
    bandGrid->addWidget(RadioGroup1[size_t(b)], b % 6, b / 6);
  }
  row->addWidget(bands);

  auto* right = new QVBoxLayout;
  Notebook1 = named(new QStackedWidget, "Notebook1");
  auto* sexPage = named(new QGroupBox(QStringLiteral("性别")), "Notebook1_0");
  auto* sexLayout = new QHBoxLayout(sexPage);
  RadButton_XB1 = radio("男", QStringLiteral("RadButton_XB1"));
  RadButton_XB0 = radio("女", QStringLiteral("RadButton_XB0"));
  sexLayout->addWidget(RadButton_XB1);
  sexLayout->addWidget(RadButton_XB0);
  auto* infantPage = named(new QGroupBox(QStringLiteral("婴儿体重")), "Notebook1_1");
  auto* infantLayout = new QHBoxLayout(infantPage);
  SpinEdit_TZ0 = named(new QLineEdit, "SpinEdit_TZ0");
  auto* validator = new QDoubleValidator(SpinEdit_TZ0);
  validator->setDecimals(1);
  validator->setNotation(QDoubleValidator::StandardNotation);
  SpinEdit_TZ0->setValidator(validator);
  infantLayout->addWidget(SpinEdit_TZ0);
  infantLayout->addWidget(label("kg"));
  Notebook1->addWidget(sexPage);
  Notebook1->addWidget(infantPage);
  right->addWidget(Notebook1);

  auto* activity = named(new QGroupBox(QStringLiteral("劳动强度")), "GroupBox1");
  auto* actLayout = new QHBoxLayout(activity);
  for (int i = 0; i < 3; ++i) {
    RadioButton_L[size_t(i)] = radio(kDriActivities[i], QStringLiteral("RadioButton_L%1").arg(i + 1));
    actLayout->addWidget(RadioButton_L[size_t(i)]);
  }
  right->addWidget(activity);

  CheckGroupBox2000X1 = named(new QGroupBox(QStringLiteral("孕妇、乳母")), "CheckGroupBox2000X1");
  CheckGroupBox2000X1->setCheckable(true);
  CheckGroupBox2000X1->setChecked(false);
  auto* pg = new QGridLayout(CheckGroupBox2000X1);
  CheckBox2 = named(new QCheckBox(QStringLiteral("孕妇")), "CheckBox2");
  CheckBox1 = named(new QCheckBox(QStringLiteral("乳母")), "CheckBox1");
  Label5 = label("孕期:", "Label5");
  pg->addWidget(CheckBox2, 0, 0);
  pg->addWidget(Label5, 0, 1);
  for (int i = 0; i < 3; ++i) {
    RadioButton_Stage[size_t(i)] = radio(kStages[i], QStringLiteral("RadioButton%1").arg(i + 4));
    pg->addWidget(RadioButton_Stage[size_t(i)], 0, 2 + i);
  }
  pg->addWidget(CheckBox1, 1, 0);
  right->addWidget(CheckGroupBox2000X1);
  right->addStretch();
  row->addLayout(right, 1);
  outer->addLayout(row);
  outer->addStretch();

  // The groups' own exclusivity would fight the model's rules.
  for (auto* b : RadioGroup1) b->setAutoExclusive(false);
  for (auto* b : RadioButton_L) b->setAutoExclusive(false);
  for (auto* b : RadioButton_Stage) b->setAutoExclusive(false);
  RadButton_XB1->setAutoExclusive(false);
  RadButton_XB0->setAutoExclusive(false);
  return page;
}

QWidget* SettingsDialog::buildSchoolLunchPage() {
  auto* page = new QWidget;
  page->setObjectName(QStringLiteral("Notebook2_2"));
  auto* outer = new QVBoxLayout(page);
  outer->addWidget(label("学生营养午餐"));
  auto* top = new QHBoxLayout;
  top->addWidget(label("就餐人数:"));
  SpinEdit_RS3 = spin("SpinEdit_RS3", 1, 10000, 1);
  top->addWidget(SpinEdit_RS3);
  top->addStretch();
  outer->addLayout(top);
  auto* bands = named(new QGroupBox(QStringLiteral("年龄段")), "RadioGroup_XSAge");
  auto* bandLayout = new QVBoxLayout(bands);
  for (int b = 0; b < intake::kSchoolBandCount; ++b) {
    RadioGroup_XSAge[size_t(b)] = new QRadioButton(intake::schoolBandCaption(b));
    RadioGroup_XSAge[size_t(b)]->setObjectName(QStringLiteral("RadioGroup_XSAge_%1").arg(b));
    RadioGroup_XSAge[size_t(b)]->setAutoExclusive(false);
    bandLayout->addWidget(RadioGroup_XSAge[size_t(b)]);
  }
  outer->addWidget(bands);
  outer->addStretch();
  return page;
}

void SettingsDialog::buildIntakePage() {
  auto* outer = new QVBoxLayout(TabSheet3);
  outer->addWidget(label("平均每人每日营养素参考摄入量：", "Label_RNTitle"));
  ScrollBox_RN = named(new QScrollArea, "ScrollBox_RN");
  ScrollBox_RN->setWidgetResizable(true);
  auto* inner = new QWidget;
  auto* grid = new QGridLayout(inner);
  grid->setHorizontalSpacing(4);
  grid->setVerticalSpacing(3);
  Label_RN1 = label("", "Label_RN1");
  Label_RN3 = label("", "Label_RN3");
  Label_RN4 = label("", "Label_RN4");
  for (int k = nutrients::kFirstTarget; k < nutrients::kCount; ++k) {
    const int column = (k - 1) / kIntakeRows;
    const int row = (k - 1) % kIntakeRows;
    auto* name = new QLabel(nutrients::name(k) + QLatin1Char('(') + nutrients::unit(k) + QLatin1Char(')'));
    name->setObjectName(QStringLiteral("CKLabel%1").arg(k));
    auto* edit = new QLineEdit;
    edit->setObjectName(QStringLiteral("Edit_RN%1").arg(k));
    edit->setFixedWidth(72);
    edit->setReadOnly(true);
    edit->installEventFilter(this);
    const QString type = settingscaptions::ReferenceType(k);
    auto* panel = button("", "FlatPanel");
    panel->setText(type);
    panel->setObjectName(QStringLiteral("FlatPanel_RN%1").arg(k));
    panel->setProperty("tag", k);
    panel->setFlat(true);
    panel->setFocusPolicy(Qt::NoFocus);
    panel->setFixedWidth(46);
    panel->setToolTip(settingscaptions::ReferenceTypeHint(type));
    CKLabel[size_t(k)] = name;
    Edit_RN[size_t(k)] = edit;
    FlatPanel[size_t(k)] = panel;
    const int c = column * 4;
    grid->addWidget(name, row, c);
    grid->addWidget(edit, row, c + 1);
    grid->addWidget(panel, row, c + 2);
    if (k == nutrients::Energy) grid->addWidget(Label_RN1, row, c + 3);
    if (k == nutrients::Fat) grid->addWidget(Label_RN3, row, c + 3);
    if (k == nutrients::Carbohydrate) grid->addWidget(Label_RN4, row, c + 3);
  }
  grid->setRowStretch(kIntakeRows, 1);
  ScrollBox_RN->setWidget(inner);
  outer->addWidget(ScrollBox_RN, 1);

  auto* bottom = new QHBoxLayout;
  Panel_XGRNI = named(new QFrame, "Panel_XGRNI");
  Panel_XGRNI->setAutoFillBackground(true);
  auto* pl = new QHBoxLayout(Panel_XGRNI);
  pl->setContentsMargins(3, 3, 3, 3);
  SpeButton1 = button("修 改", "SpeButton1");
  pl->addWidget(SpeButton1);
  SpeButton2 = button("重新获取", "SpeButton2");
  SpeButton2->setToolTip(QStringLiteral("按照计算设置，重新获取参考摄入量。"));
  CheckBox_AutoJS = named(new QCheckBox(QStringLiteral("自动计算")), "CheckBox_AutoJS");
  CheckBox_AutoJS->setChecked(true);
  Label13 = label("注：", "Label13");
  Label13->setWordWrap(true);
  Label13->hide();
  bottom->addWidget(Label13, 1);
  bottom->addWidget(CheckBox_AutoJS);
  bottom->addWidget(SpeButton2);
  bottom->addWidget(Panel_XGRNI);
  outer->addLayout(bottom);
}

void SettingsDialog::buildCorrectionPage() {
  auto* outer = new QVBoxLayout(TabSheet4);
  auto* group = named(new QGroupBox(QStringLiteral("碳水化合物")), "GroupBox_XZ");
  auto* gl = new QVBoxLayout(group);
  RButton_XZ1 = radio("修正", QStringLiteral("RButton_XZ1"));
  RButton_XZ2 = radio("不修正", QStringLiteral("RButton_XZ2"));
  gl->addWidget(RButton_XZ1);
  gl->addWidget(RButton_XZ2);
  outer->addWidget(group);
  Label_Sm2 = label("", "Label_Sm2");
  Label_Sm2->setWordWrap(true);
  Label_Sm2->setFrameShape(QFrame::StyledPanel);
  Label_Sm2->setMinimumHeight(60);
  outer->addWidget(Label_Sm2);
  outer->addStretch();
}

void SettingsDialog::buildSystemPage() {
  auto* outer = new QVBoxLayout(TabSheet5);
  CheckBox_Window = named(new QCheckBox(QStringLiteral("记忆窗口位置及大小")), "CheckBox_Window");
  outer->addWidget(CheckBox_Window);

  auto* save = named(new QGroupBox(QStringLiteral("文件保存模式")), "GroupBox_Save");
  auto* sl = new QVBoxLayout(save);
  auto* sr = new QHBoxLayout;
  RadioButton_Mode1 = radio("保存当日数据", QStringLiteral("RadioButton_Mode1"));
  RadioButton_Mode2 = radio("保存一周数据", QStringLiteral("RadioButton_Mode2"));
  sr->addWidget(RadioButton_Mode1);
  sr->addWidget(RadioButton_Mode2);
  sr->addStretch();
  sl->addLayout(sr);
  Label7 = label("", "Label7");
  sl->addWidget(Label7);
  outer->addWidget(save);

  CheckBox4 = named(new QCheckBox(QStringLiteral("检查餐别是否有误")), "CheckBox4");
  CheckBox4->setToolTip(QStringLiteral("在录入食物时，若发现餐别\n设置有误，则提示之。"));
  outer->addWidget(CheckBox4);

  auto* open = named(new QGroupBox(QStringLiteral("启动软件或变更工作区时，是否自动打开设置窗口")), "GroupBox_SzCK");
  auto* ol = new QHBoxLayout(open);
  RadioButton_SzCK1 = radio("自动打开", QStringLiteral("RadioButton_SzCK1"));
  RadioButton_SzCK2 = radio("不打开，采用上次设置", QStringLiteral("RadioButton_SzCK2"));
  ol->addWidget(RadioButton_SzCK1);
  ol->addWidget(RadioButton_SzCK2);
  ol->addStretch();
  outer->addWidget(open);

  auto* ime = new QHBoxLayout;
  ime->addWidget(label("汉字输入法"));
  ComboBox_Ime = named(new QComboBox, "ComboBox_Ime");
  ComboBox_Ime->setEditable(true);
  ComboBox_Ime->setMinimumWidth(220);
  ime->addWidget(ComboBox_Ime);
  ime->addStretch();
  outer->addLayout(ime);

  auto* update = named(new QGroupBox(QStringLiteral("升级")), "GroupBox_UPData");
  auto* ul = new QHBoxLayout(update);
  CheckBox_UPData = named(new QCheckBox(QStringLiteral("自动升级")), "CheckBox_UPData");
  ul->addWidget(CheckBox_UPData);
  for (int i = 0; i < 3; ++i) {
    RadioButton_FWQ[size_t(i)] = new QRadioButton(QStringLiteral("服务器%1").arg(i + 1));
    RadioButton_FWQ[size_t(i)]->setObjectName(QStringLiteral("RadioButton_FWQ%1").arg(i + 1));
    ul->addWidget(RadioButton_FWQ[size_t(i)]);
  }
  ul->addStretch();
  outer->addWidget(update);
  outer->addStretch();
}

// ---- wiring ------------------------------------------------------------------------

void SettingsDialog::connectControls() {
  auto onClick = [this](QAbstractButton* b, auto body) {
    connect(b, &QAbstractButton::clicked, this, [this, body] { change(body); });
  };

  connect(fcImageBtn1, &QPushButton::clicked, this, [this] { fcImageBtn1Click(); });
  connect(fcImageBtn_Del, &QPushButton::clicked, this, [this] { fcImageBtn_DelClick(); });
  connect(Page95Control1, &QTabWidget::currentChanged, this, [this](int i) { Page95Control1Change(i); });

  // Calculation page.
  onClick(RadioButton1, [this] { model_->setRecipeMode(true); });
  onClick(RadioButton2, [this] { model_->setRecipeMode(false); });
  for (int i = 0; i < 4; ++i) onClick(RadioGroup2_1[size_t(i)], [this, i] { model_->setWeightUnit(i); });
  for (int i = 0; i < 3; ++i) onClick(RadioGroup2_2[size_t(i)], [this, i] { model_->setEnergyUnit(i); });
  for (int i = 0; i < 2; ++i) onClick(RadioGroup2_3[size_t(i)], [this, i] { model_->setWeightBasis(i); });
  for (int i = 0; i < 3; ++i)
    connect(CheckBox_JC[size_t(i)], &QCheckBox::clicked, this,
            [this, i](bool on) { change([&] { model_->setExtraMeal(i + 1, on); }); });
  QLineEdit* const ratios[3] = {Edit_BF, Edit_LC, Edit_SP};
  for (int i = 0; i < 3; ++i)
    connect(ratios[i], &QLineEdit::textEdited, this,
            [this, i](const QString& t) { change([&] { model_->setMealRatio(i, t); }); });
  onClick(SpeedButton1, [this] { model_->restoreDefaultRatios(); });
  for (int i = 0; i < 4; ++i) onClick(RButton_CK[size_t(i)], [this, i] { model_->setMethod(i + 1); });

  // Person page 0.
  connect(SpinEdit_RS, &QSpinBox::valueChanged, this, [this](int v) { change([&] { model_->setHwDiners(v); }); });
  connect(SpinEdit_Age, &QSpinBox::valueChanged, this, [this](int v) { change([&] { model_->setAge(v); }); });
  connect(ComboBox_XB, &QComboBox::currentTextChanged, this,
          [this](const QString& t) { change([&] { model_->setSex(t); }); });
  connect(SpinEdit_SG, &QSpinBox::valueChanged, this, [this](int v) { change([&] { model_->setHeight(v); }); });
  connect(SpinEdit_TZ, &QDoubleSpinBox::valueChanged, this,
          [this](double v) { change([&] { model_->setWeight(v); }); });
  for (int i = 0; i < 4; ++i)
    onClick(RadButt_LDQD[size_t(i)], [this, i] { model_->setHwActivity(u(kHwActivities[i])); });
  onClick(Button_JSBZTZ, [this] { model_->computeStandardWeight(); });

  // Person page 1.
  connect(RxSpinEdit1, &QSpinBox::valueChanged, this, [this](int v) { change([&] { model_->setDriDiners(v); }); });
  for (int b = 0; b < intake::kDriBandCount; ++b) onClick(RadioGroup1[size_t(b)], [this, b] { model_->setBand(b); });
  onClick(RadButton_XB1, [this] { model_->setDriMale(true); });
  onClick(RadButton_XB0, [this] { model_->setDriMale(false); });
  connect(SpinEdit_TZ0, &QLineEdit::textEdited, this, [this](const QString& t) {
    change([&] {
      bool ok = false;
      const double v = QLocale::c().toDouble(t.trimmed(), &ok);
      model_->setInfantWeight(ok ? std::optional<double>(v) : std::nullopt);
    });
  });
  for (int i = 0; i < 3; ++i)
    onClick(RadioButton_L[size_t(i)], [this, i] { model_->setDriActivity(u(kDriActivities[i])); });
  connect(CheckGroupBox2000X1, &QGroupBox::clicked, this,
          [this](bool on) { change([&] { model_->setPregnancyGroup(on); }); });
  connect(CheckBox2, &QCheckBox::clicked, this, [this](bool on) { change([&] { model_->setPregnant(on); }); });
  connect(CheckBox1, &QCheckBox::clicked, this, [this](bool on) { change([&] { model_->setLactating(on); }); });
  for (int i = 0; i < 3; ++i)
    onClick(RadioButton_Stage[size_t(i)], [this, i] { model_->setStage(u(kStages[i])); });

  // Person page 2.
  connect(SpinEdit_RS3, &QSpinBox::valueChanged, this, [this](int v) { change([&] { model_->setSchoolDiners(v); }); });
  for (int b = 0; b < intake::kSchoolBandCount; ++b)
    onClick(RadioGroup_XSAge[size_t(b)], [this, b] { model_->setSchoolBand(b); });

  // Intake page.
  for (int k = nutrients::kFirstTarget; k < nutrients::kCount; ++k) {
    connect(Edit_RN[size_t(k)], &QLineEdit::textEdited, this,
            [this, k](const QString& t) { change([&] { model_->setIntakeText(k, t); }); });
    onClick(FlatPanel[size_t(k)], [this, k] { model_->referencePanelClicked(k); });
  }
  onClick(SpeButton1, [this] { model_->toggleEditing(); });
  onClick(SpeButton2, [this] { model_->refetch(); });
  connect(CheckBox_AutoJS, &QCheckBox::clicked, this,
          [this](bool on) { change([&] { model_->setAutoCompute(on); }); });

  // Correction page.
  onClick(RButton_XZ1, [this] { model_->setCorrection(1); });
  onClick(RButton_XZ2, [this] { model_->setCorrection(2); });

  // System page.
  connect(CheckBox_Window, &QCheckBox::clicked, this,
          [this](bool on) { change([&] { model_->setRememberWindow(on); }); });
  onClick(RadioButton_Mode1, [this] { model_->setSaveMode(0); });
  onClick(RadioButton_Mode2, [this] { model_->setSaveMode(1); });
  connect(CheckBox4, &QCheckBox::clicked, this, [this](bool on) { change([&] { model_->setCheckMeals(on); }); });
  onClick(RadioButton_SzCK1, [this] { model_->setAutoOpen(true); });
  onClick(RadioButton_SzCK2, [this] { model_->setAutoOpen(false); });
  connect(CheckBox_Auto, &QCheckBox::clicked, this, [this](bool on) { change([&] { model_->setAutoOpen(on); }); });
  connect(ComboBox_Ime, &QComboBox::currentTextChanged, this,
          [this](const QString& t) { change([&] { model_->setImeName(t, ComboBox_Ime->findText(t)); }); });
  connect(CheckBox_UPData, &QCheckBox::clicked, this,
          [this](bool on) { change([&] { model_->setAutoUpdate(on); }); });
  for (int i = 0; i < 3; ++i) onClick(RadioButton_FWQ[size_t(i)], [this, i] { model_->setServer(i + 1); });
}

// ---- showing the model -------------------------------------------------------------

void SettingsDialog::showModel() {
  const zelk::SettingsModel& m = *model_;
  showing_ = true;
  struct Done {
    bool& flag;
    ~Done() { flag = false; }
  } done{showing_};

  const zelk::CalculationValues& c = m.calculation();
  setChecked(RadioButton1, c.recipeMode);
  setChecked(RadioButton2, !c.recipeMode);
  for (int i = 0; i < 4; ++i) setChecked(RadioGroup2_1[size_t(i)], c.weightUnit == i);
  for (int i = 0; i < 3; ++i) setChecked(RadioGroup2_2[size_t(i)], c.energyUnit == i);
  for (int i = 0; i < 2; ++i) setChecked(RadioGroup2_3[size_t(i)], c.weightBasis == i);
  for (int i = 0; i < 3; ++i) setChecked(CheckBox_JC[size_t(i)], c.extraMeals[size_t(i)]);
  setText(Edit_BF, c.mealRatios[0]);
  setText(Edit_LC, c.mealRatios[1]);
  setText(Edit_SP, c.mealRatios[2]);
  for (int i = 0; i < 4; ++i) setChecked(RButton_CK[size_t(i)], c.method == i + 1);
  Label_Sm1->setText(settingscaptions::MethodDescription(c.method));

  // Pages.
  {
    const QSignalBlocker block(Page95Control1);
    Page95Control1->setTabVisible(int(SettingsPage::Person), m.pageVisible(SettingsPage::Person));
    Page95Control1->setTabVisible(int(SettingsPage::Correction), m.pageVisible(SettingsPage::Correction));
    Page95Control1->setCurrentIndex(int(m.page()));
  }
  Notebook2->setCurrentIndex(m.personSubPage());

  // Page 0.
  const zelk::HeightWeightValues& hw = m.heightWeight();
  {
    const QSignalBlocker b1(SpinEdit_RS), b2(SpinEdit_Age), b3(ComboBox_XB), b4(SpinEdit_SG), b5(SpinEdit_TZ);
    SpinEdit_RS->setValue(hw.diners);
    SpinEdit_Age->setValue(hw.age);
    ComboBox_XB->setCurrentText(hw.sex);
    SpinEdit_SG->setValue(hw.height);
    SpinEdit_TZ->setValue(hw.weight);
  }
  setText(Edit_BZTZ, hw.standardWeight);
  setText(Edit_BMI, hw.bmi);
  setText(Edit_PJ, hw.evaluation);
  const bool body = m.bodyFieldsEnabled();
  const bool bmi = m.bmiEnabled();
  for (QWidget* w : {static_cast<QWidget*>(SpinEdit_SG), static_cast<QWidget*>(SpinEdit_TZ),
                     static_cast<QWidget*>(Label_SG), static_cast<QWidget*>(Label_TZ)})
    w->setEnabled(body);
  for (QWidget* w : {static_cast<QWidget*>(Edit_BMI), static_cast<QWidget*>(Edit_PJ),
                     static_cast<QWidget*>(Label_BMI), static_cast<QWidget*>(Label_PJ)})
    w->setEnabled(bmi);
  for (int i = 0; i < 4; ++i) setChecked(RadButt_LDQD[size_t(i)], hw.activity == u(kHwActivities[i]));
  Button_JSBZTZ->setEnabled(m.standardWeightButtonEnabled());

  // Page 1.
  const zelk::DriValues& d = m.dri();
  {
    const QSignalBlocker block(RxSpinEdit1);
    RxSpinEdit1->setValue(d.diners);
  }
  for (int b = 0; b < intake::kDriBandCount; ++b) setChecked(RadioGroup1[size_t(b)], d.band == b);
  Notebook1->setCurrentIndex(m.driShowsInfantWeight() ? 1 : 0);
  setChecked(RadButton_XB1, d.male);
  setChecked(RadButton_XB0, !d.male);
  RadButton_XB1->setEnabled(m.driMaleEnabled());
  if (!SpinEdit_TZ0->hasFocus() || !d.infantWeight)
    setText(SpinEdit_TZ0, d.infantWeight ? intake::formatValue(*d.infantWeight) : QString());
  for (int i = 0; i < 3; ++i) {
    const QString a = u(kDriActivities[i]);
    setChecked(RadioButton_L[size_t(i)], d.activity == a);
    RadioButton_L[size_t(i)]->setEnabled(m.driActivityEnabled(a));
  }
  setChecked(CheckGroupBox2000X1, d.pregnancyGroup);
  setChecked(CheckBox2, d.pregnant);
  setChecked(CheckBox1, d.lactating);
  Label5->setEnabled(m.stageEnabled());
  for (int i = 0; i < 3; ++i) {
    setChecked(RadioButton_Stage[size_t(i)], d.stage == u(kStages[i]));
    RadioButton_Stage[size_t(i)]->setEnabled(m.stageEnabled());
  }

  // Page 2.
  {
    const QSignalBlocker block(SpinEdit_RS3);
    SpinEdit_RS3->setValue(m.schoolLunch().diners);
  }
  for (int b = 0; b < intake::kSchoolBandCount; ++b)
    setChecked(RadioGroup_XSAge[size_t(b)], m.schoolLunch().band == b);

  // Intake page.
  const zelk::IntakeValues& in = m.intakes();
  CKLabel[nutrients::Energy]->setText(settingscaptions::EnergyFieldCaption(m.energyUnitText()));
  // Read-only fields take the window's colour, editable ones are white.
  const int editing = in.editing ? 1 : 0;
  const bool restyle = editing != shownEditing_;
  shownEditing_ = editing;
  const QString readOnlyColour = palette().color(QPalette::Window).name();
  for (int k = nutrients::kFirstTarget; k < nutrients::kCount; ++k) {
    QLineEdit* e = Edit_RN[size_t(k)];
    if (!e->hasFocus() || !in.editing) setText(e, in.fields[size_t(k)]);
    e->setReadOnly(!in.editing);
    if (restyle)
      e->setStyleSheet(in.editing ? QStringLiteral("QLineEdit{background:white;}")
                                  : QStringLiteral("QLineEdit{background:%1;}").arg(readOnlyColour));
  }
  Label_RN1->setText(in.energyNote);
  Label_RN3->setText(in.fatNote);
  Label_RN4->setText(in.carbohydrateNote);
  SpeButton1->setText(settingscaptions::EditButtonCaption(in.editButton));
  SpeButton1->setToolTip(settingscaptions::EditHint(in.editing));
  Panel_XGRNI->setStyleSheet(in.editing ? QStringLiteral("QFrame#Panel_XGRNI{background:rgb(254,190,186);}")
                                        : QString());
  SpeButton2->setEnabled(m.refetchEnabled());
  setChecked(CheckBox_AutoJS, in.autoCompute);
  Label13->setText(settingscaptions::IntakeNote(in.noteMethod));
  Label13->setVisible(in.noteVisible);

  // Correction page.
  setChecked(RButton_XZ1, c.correction == 1);
  setChecked(RButton_XZ2, c.correction == 2);
  Label_Sm2->setText(settingscaptions::CorrectionDescription(c.correction));

  // System page.
  const zelk::SystemValues& s = m.system();
  setChecked(CheckBox_Window, s.rememberWindow);
  setChecked(RadioButton_Mode1, s.saveMode == 0);
  setChecked(RadioButton_Mode2, s.saveMode == 1);
  RadioButton_Mode2->setEnabled(m.weekModeEnabled());
  Label7->setText(settingscaptions::SaveModeNote(s.saveMode));
  setChecked(CheckBox4, s.checkMeals);
  CheckBox4->setEnabled(m.checkMealsEnabled());
  setChecked(RadioButton_SzCK1, s.autoOpen);
  setChecked(RadioButton_SzCK2, !s.autoOpen);
  setChecked(CheckBox_Auto, s.autoOpen);
  CheckBox_Auto->setToolTip(settingscaptions::AutoOpenHint(s.autoOpen));
  {
    const QSignalBlocker block(ComboBox_Ime);
    const QStringList names = m.inputMethodNames();
    for (const QString& n : names)
      if (ComboBox_Ime->findText(n) < 0) ComboBox_Ime->addItem(n);
    if (ComboBox_Ime->currentText() != s.imeName) ComboBox_Ime->setEditText(s.imeName);
  }
  setChecked(CheckBox_UPData, s.autoUpdate);
  for (int i = 0; i < 3; ++i) {
    setChecked(RadioButton_FWQ[size_t(i)], s.server == i + 1);
    RadioButton_FWQ[size_t(i)]->setEnabled(m.serversEnabled());
  }
}

// ---- events ------------------------------------------------------------------------

void SettingsDialog::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  if (shownOnce_) return;
  shownOnce_ = true;
  FormShow();
}

void SettingsDialog::FormShow() {
  guarded([&] {
    model_->show(menuTag_);
    showModel();
    if (model_->page() == SettingsPage::Intakes) Edit_RN[nutrients::Energy]->setFocus();
  });
}

void SettingsDialog::Page95Control1Change(int index) {
  if (showing_ || finished_) return;
  guarded([&] {
    model_->changePage(SettingsPage(index));
    showModel();
    if (model_->page() == SettingsPage::Intakes) Edit_RN[nutrients::Energy]->setFocus();
  });
}

void SettingsDialog::fcImageBtn1Click() {
  if (finished_) return;
  guarded([&] {
    const zelk::SettingsModel::Confirmed confirmed = model_->confirm();
    zelk::ShowFailure(confirmed.said);
    if (confirmed == zelk::SettingsModel::Outcome::Closed)
      finish(QDialog::Accepted);
    else
      showModel();
  });
}

void SettingsDialog::fcImageBtn_DelClick() {
  if (finished_) return;
  guarded([&] {
    model_->cancel();
    finish(QDialog::Rejected);
  });
}

void SettingsDialog::reject() { fcImageBtn_DelClick(); }

void SettingsDialog::finish(int result) {
  finished_ = true;
  guarded([&] { model_->close(); });
  QDialog::done(result);
}

bool SettingsDialog::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() != QEvent::KeyPress) return QDialog::eventFilter(watched, event);
  auto* key = static_cast<QKeyEvent*>(event);
  if (key->key() != Qt::Key_Return && key->key() != Qt::Key_Enter) return QDialog::eventFilter(watched, event);

  QWidget* const page0[5] = {SpinEdit_RS, SpinEdit_Age, ComboBox_XB, SpinEdit_SG, SpinEdit_TZ};
  for (int i = 0; i < 5; ++i) {
    if (watched == page0[i]) {
      int next = zelk::SettingsModel::nextHeightWeightField(i);
      // A disabled field is passed over.
      for (int n = 0; n < 5 && !page0[next]->isEnabled(); ++n) next = zelk::SettingsModel::nextHeightWeightField(next);
      page0[next]->setFocus();
      return true;
    }
  }
  for (int k = nutrients::kFirstTarget; k < nutrients::kCount; ++k) {
    if (watched == Edit_RN[size_t(k)]) {
      QLineEdit* next = Edit_RN[size_t(zelk::SettingsModel::nextIntakeField(k))];
      next->setFocus();
      next->selectAll();
      ScrollBox_RN->ensureWidgetVisible(next);
      return true;
    }
  }
  return QDialog::eventFilter(watched, event);
}

// ---- opening -----------------------------------------------------------------------

bool OpenSettingsWindow(zelk::AppContext& ctx, int menuTag, DataModule* dm,
                        const zelk::SettingsWindowHooks& hooks, QWidget* parent) {
  if (ctx.onSummaryTab()) {
    ui::dialogs().message(ui::MsgKind::Warning, QString(), QStringLiteral("在汇总时不能进行计算设置"),
                          ui::MsgButtons::Ok);
    return false;
  }
  SettingsDialog form(ctx, dm, hooks, menuTag, parent);
  return form.exec() == QDialog::Accepted;
}
