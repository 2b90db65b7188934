/*
 * Shows the settings model in a modal dialog of five tabs and passes the user's edits back to it.
 * The constructor builds the widgets, creates the model, connects the signals and then runs the
 * model's create(); the first showing fills the controls. An edit goes through change(), which
 * calls a model setter and then showModel(), so the settings live in the model and the widgets
 * only mirror it. showing_ keeps signals raised by that mirroring from counting as edits, and
 * finished_ shuts the handlers off once the dialog is closing. Confirming and cancelling both end
 * in finish(), which closes the model before the dialog. guarded() turns exceptions from these
 * steps into messages.
 */
#include "daywindow/settings/SettingsDialog.h"

#include "core/context/AppContext.h"
#include "core/datamodule/DataModule.h"
#include "core/intake/Person.h"
#include "core/routines/Outcome.h"
#include "daywindow/settings/SettingsCaptions.h"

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
    // A range of 0 to 0 would make Qt draw a busy indicator instead of a bar, so a loop with
    // nothing to do gets a maximum of 1.
    bar_->setRange(0, maximum > 0 ? maximum : 1);
    bar_->setValue(0);
    bar_->show();
  }
  // QProgressBar ignores a value above its maximum, so surplus steps leave the bar full instead of
  // failing.
  void step() override { bar_->setValue(bar_->value() + 1); }
  void finish() override { bar_->hide(); }

 private:
  // Borrowed: the bar is a child widget of the dialog, which deletes it.
  QProgressBar* bar_;
};

// Hands back the pointer it was given, with its own type, so that a widget can be created, named
// and stored in one expression. The name is more than a label: the style sheet for Panel_XGRNI in
// showModel() finds its frame by it.
template <typename W>
W* named(W* w, const char* name) {
  w->setObjectName(QString::fromLatin1(name));
  return w;
}

// The narrow literals passed here are read as UTF-8, so the compiler has to emit them in that
// encoding. The results are also compared with strings of the model, where a wrong encoding would
// make the matches fail.
QString u(const char* s) { return QString::fromUtf8(s); }

QRadioButton* radio(const char* caption, const QString& name, QWidget* parent = nullptr) {
  auto* b = new QRadioButton(u(caption), parent);
  b->setObjectName(name);
  return b;
}

// The range has to come before the value. A new QSpinBox runs from 0 to 99, so a height of 170 set
// first would be cut to 99.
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

// Shows a state without telling listeners about it. The blocker restores the button's previous
// signal state when it goes out of scope.
void setChecked(QAbstractButton* b, bool on) {
  const QSignalBlocker block(b);
  b->setChecked(on);
}

void setChecked(QGroupBox* g, bool on) {
  const QSignalBlocker block(g);
  g->setChecked(on);
}

void setText(QLineEdit* e, const QString& text) {
  // QLineEdit::setText moves the cursor to the end and drops the selection. As showModel() runs
  // after each keystroke, rewriting an equal text would disturb the user in the middle of a field.
  if (e->text() == text) return;
  const QSignalBlocker block(e);
  e->setText(text);
}

// A number box shown again while the user types in it keeps what was typed
// ("72." on the way to "72.5") unless the value itself changed.
void setValue(QSpinBox* box, int value) {
  if (box->value() == value) return;
  const QSignalBlocker block(box);
  box->setValue(value);
}

void setValue(QDoubleSpinBox* box, double value) {
  // The values are compared as the box would display them. With one decimal, 60.04 and 60.0 both
  // read "60.0", so the box is left alone; comparing the raw numbers would rewrite it at each
  // showing.
  const auto shown = [box](double v) { return QString::number(v, 'f', box->decimals()); };
  if (shown(box->value()) == shown(value)) return;
  const QSignalBlocker block(box);
  box->setValue(value);
}

// These captions are also the values: connectControls() passes the text to the model and
// showModel() compares the model's text with it, so rewording one changes what the model receives.
// Positions do not carry over between the two activity lists: 轻体力 is index 1 in the first and 0 in
// the second.
const char* const kHwActivities[4] = {"极轻体力", "轻体力", "中体力", "重体力"};
const char* const kDriActivities[3] = {"轻体力", "中体力", "重体力"};
const char* const kStages[3] = {"早期", "中期", "晚期"};

}  // namespace

// dm is used at once to get the prompter, so it must not be null. menuTag is only kept here; the
// first showEvent() hands it to the model.
SettingsDialog::SettingsDialog(zelk::AppContext& ctx, DataModule* dm,
                               zelk::SettingsWindowHooks hooks, int menuTag, QWidget* parent)
    : QDialog(parent), prompter_(dm->prompter()), menuTag_(menuTag) {
  setObjectName(QStringLiteral("Form_Option"));
  setWindowTitle(QStringLiteral(" 计算设置"));
  setModal(true);

  auto* root = new QVBoxLayout(this);
  pages_ = named(new QTabWidget, "Page95Control1");
  root->addWidget(pages_, 1);
  calculationPage_ = named(new QWidget, "TabSheet1");
  personPage_ = named(new QWidget, "TabSheet2");
  intakePage_ = named(new QWidget, "TabSheet3");
  correctionPage_ = named(new QWidget, "TabSheet4");
  systemPage_ = named(new QWidget, "TabSheet5");
  // The tabs must be added in the order of the SettingsPage values, because showModel() and
  // changePage() convert between tab index and enumerator by a plain cast. A new tab in the middle
  // needs the enumerator moved with it.
  pages_->addTab(calculationPage_, QStringLiteral("计算设置"));
  pages_->addTab(personPage_, QStringLiteral("人员状况"));
  pages_->addTab(intakePage_, QStringLiteral("参考摄入量"));
  pages_->addTab(correctionPage_, QStringLiteral("数值修正"));
  pages_->addTab(systemPage_, QStringLiteral("系统设置"));

  buildCalculationPage();
  buildPersonPage();
  buildIntakePage();
  buildCorrectionPage();
  buildSystemPage();

  auto* bottom = new QHBoxLayout;
  autoOpenBox_ = named(new QCheckBox(QStringLiteral("自动打开设置窗口")), "CheckBox_Auto");
  progressBar_ = named(new QProgressBar, "ProgressBar1");
  progressBar_->setTextVisible(false);
  progressBar_->hide();
  okButton_ = button("确定", "fcImageBtn1");
  cancelButton_ = button("放弃", "fcImageBtn_Del");
  okButton_->setDefault(true);
  bottom->addWidget(autoOpenBox_);
  bottom->addWidget(progressBar_, 1);
  bottom->addStretch();
  bottom->addWidget(okButton_);
  bottom->addWidget(cancelButton_);
  root->addLayout(bottom);

  // The model receives a bare pointer to this object, so it has to exist before setProgressView()
  // and must not be replaced while the model can still report progress.
  progress_ = std::make_unique<BarProgress>(progressBar_);
  // A handler supplied by the caller is kept; only an empty one is filled in. This has to happen
  // before hooks is moved into the model below, after which the local copy must not be relied on.
  if (!hooks.recomputeFailed)
    hooks.recomputeFailed = [this](const zelk::Outcome& failed) { prompter_.show(failed); };
  model_ = std::make_unique<zelk::SettingsModel>(ctx, dm->prompter(), dm, std::move(hooks));
  model_->setProgressView(progress_.get());
  // Comes after the widgets have their start values and model_ exists. The handlers dereference
  // model_, and with earlier connections start values such as age 18 or height 170 would reach the
  // model as if the user had entered them.
  connectControls();
  resize(800, 600);

  // FormCreate.
  guarded([&] {
    // The controls still carry their start values after this call. They take the model's values
    // when the dialog is first shown and showOnMenuPage() runs.
    model_->create();
    intakeScroll_->verticalScrollBar()->setValue(0);
  });
}

// Members are destroyed before the child widgets, so the progress bar still exists while the model
// and the progress view go.
SettingsDialog::~SettingsDialog() = default;

// Keeps exceptions from travelling through Qt's event loop, which does not support them, by
// showing them as an error message. Whatever body had left to do is skipped: if a setter throws
// inside change(), the showModel() after it does not run.
template <typename F>
void SettingsDialog::guarded(F&& body) {
  try {
    body();
  } catch (const std::exception& e) {
    // what() returns plain bytes, which are read here in the system's local encoding.
    prompter_.message(zelk::PromptKind::Error, QString(), QString::fromLocal8Bit(e.what()),
                      zelk::PromptButtons::Ok);
  } catch (...) {
    // Something thrown that is not a std::exception carries no text that could be read, so a fixed
    // sentence is shown.
    prompter_.message(zelk::PromptKind::Error, QString(), QStringLiteral("设置窗口运行异常。"),
                      zelk::PromptButtons::Ok);
  }
}

// The common path of an edit. All controls are shown again after the setter, not just the one
// touched, because one setting can alter others: the model also decides which tabs are visible and
// which fields are enabled. Calls that arrive while showModel() is writing, or after finish() has
// begun, are dropped.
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
  auto* grid = new QGridLayout(calculationPage_);

  auto* mode = named(new QGroupBox(QStringLiteral("工作模式")), "GroupBox_Mode");
  auto* modeLayout = new QVBoxLayout(mode);
  recipeModeButton_ = radio("带量食谱", QStringLiteral("RadioButton1"));
  ingredientListButton_ = radio("食材列表", QStringLiteral("RadioButton2"));
  recipeModeButton_->setToolTip(
      QStringLiteral("在“带量食谱”模式下，可做三餐食谱，有“菜肴名称”\n与“菜肴配料”两个录入框。"));
  ingredientListButton_->setToolTip(QStringLiteral(
      "在“食材列表”模式下，仅可录入菜肴配料，没有\n“菜肴名称”栏，用于快速进行营养分析。"));
  modeLayout->addWidget(recipeModeButton_);
  modeLayout->addWidget(ingredientListButton_);

  auto* weight = named(new QGroupBox(QStringLiteral("设置重量单位")), "RadioGroup2_1");
  auto* weightLayout = new QVBoxLayout(weight);
  // The position is the unit number given to setWeightUnit() and compared in showModel(): 0 is
  // gram, 1 kilogram, 2 市两, 3 市斤. Reordering the captions would change what a stored number means.
  const char* const weights[4] = {"克(g)", "公斤(kg)", "市两(两)", "市斤(斤)"};
  for (int i = 0; i < 4; ++i) {
    weightUnitButtons_[size_t(i)] = radio(weights[i], QStringLiteral("RadioGroup2_1_%1").arg(i));
    weightLayout->addWidget(weightUnitButtons_[size_t(i)]);
  }

  auto* energy = named(new QGroupBox(QStringLiteral("能量单位")), "RadioGroup2_2");
  auto* energyLayout = new QVBoxLayout(energy);
  // As with the weights, the position is the model's number: 0 Kcal, 1 Kj, 2 Mj.
  const char* const energies[3] = {"千卡(Kcal)", "千焦(Kj)", "兆焦(Mj)"};
  for (int i = 0; i < 3; ++i) {
    energyUnitButtons_[size_t(i)] = radio(energies[i], QStringLiteral("RadioGroup2_2_%1").arg(i));
    energyLayout->addWidget(energyUnitButtons_[size_t(i)]);
  }

  auto* basis = named(new QGroupBox(QStringLiteral("重量属性")), "RadioGroup2_3");
  auto* basisLayout = new QVBoxLayout(basis);
  weightBasisButtons_[0] = radio("净重(可食部重量)", QStringLiteral("RadioGroup2_3_0"));
  weightBasisButtons_[1] = radio("毛重(市品重量)", QStringLiteral("RadioGroup2_3_1"));
  basisLayout->addWidget(weightBasisButtons_[0]);
  basisLayout->addWidget(weightBasisButtons_[1]);

  auto* extra = named(new QGroupBox(QStringLiteral("加餐设置")), "GroupBox_JC");
  auto* extraLayout = new QVBoxLayout(extra);
  const char* const meals[3] = {"早加餐", "午加餐", "晚加餐"};
  for (int i = 0; i < 3; ++i) {
    extraMealBoxes_[size_t(i)] = new QCheckBox(u(meals[i]));
    // Object names and setExtraMeal() count from 1, while this array and the model's extraMeals
    // count from 0. 午加餐 is therefore index 1, CheckBox_JC2 and extra meal 2.
    extraMealBoxes_[size_t(i)]->setObjectName(QStringLiteral("CheckBox_JC%1").arg(i + 1));
    extraLayout->addWidget(extraMealBoxes_[size_t(i)]);
  }

  auto* ratios = named(new QGroupBox(QStringLiteral("设置三餐能量比")), "GroupBox_Ratio");
  auto* ratioLayout = new QGridLayout(ratios);
  breakfastRatioEdit_ = named(new QLineEdit, "Edit_BF");
  lunchRatioEdit_ = named(new QLineEdit, "Edit_LC");
  supperRatioEdit_ = named(new QLineEdit, "Edit_SP");
  const char* const mealNames[3] = {"早餐", "午餐", "晚餐"};
  // The order breakfast, lunch, supper is also the index into the model's mealRatios, and
  // connectControls() repeats it.
  QLineEdit* const edits[3] = {breakfastRatioEdit_, lunchRatioEdit_, supperRatioEdit_};
  for (int i = 0; i < 3; ++i) {
    edits[i]->setFixedWidth(110);
    ratioLayout->addWidget(label(mealNames[i]), i, 0);
    ratioLayout->addWidget(edits[i], i, 1);
    ratioLayout->addWidget(label("％"), i, 2);
  }
  defaultRatiosButton_ = button("默认值", "SpeedButton1");
  ratioLayout->addWidget(defaultRatiosButton_, 3, 1);
  // The empty fourth column takes the spare width, which keeps label, field and percent sign
  // together on the left.
  ratioLayout->setColumnStretch(3, 1);

  auto* method = named(new QGroupBox(QStringLiteral("参考摄入量")), "GroupBox_CK");
  auto* methodLayout = new QVBoxLayout(method);
  const char* const methods[4] = {"按身高体重计算(参考)", "营养学会推荐(DRIs)", "中小学生营养午餐", "营养标签(NRV)"};
  for (int i = 0; i < 4; ++i) {
    // Names and the model's method number start at 1, the array and the tag at 0. 营养学会推荐(DRIs) is
    // index 1, RButton_CK2 and method 2.
    methodButtons_[size_t(i)] = radio(methods[i], QStringLiteral("RButton_CK%1").arg(i + 1));
    methodButtons_[size_t(i)]->setProperty("tag", i);
    methodLayout->addWidget(methodButtons_[size_t(i)]);
  }
  methodNote_ = label("", "Label_Sm1");
  methodNote_->setWordWrap(true);
  methodNote_->setFrameShape(QFrame::StyledPanel);
  methodNote_->setMinimumHeight(48);

  grid->addWidget(mode, 0, 0);
  grid->addWidget(weight, 0, 1);
  grid->addWidget(energy, 0, 2);
  grid->addWidget(basis, 1, 0);
  grid->addWidget(extra, 1, 1);
  grid->addWidget(ratios, 1, 2);
  grid->addWidget(method, 2, 0, 1, 3);
  grid->addWidget(methodNote_, 3, 0, 1, 3);
  grid->setRowStretch(4, 1);
}

void SettingsDialog::buildPersonPage() {
  auto* layout = new QVBoxLayout(personPage_);
  personPages_ = named(new QStackedWidget, "Notebook2");
  // The stack order is a contract with the model: showModel() uses personSubPage() directly as the
  // index. 0 is height and weight, 1 the DRIs, 2 the school lunch, and 3 the page with just a
  // caption that is added last.
  personPages_->addWidget(buildHeightWeightPage());
  personPages_->addWidget(buildDriPage());
  personPages_->addWidget(buildSchoolLunchPage());
  auto* label4 = new QWidget;
  label4->setObjectName(QStringLiteral("Notebook2_3"));
  auto* l4 = new QVBoxLayout(label4);
  auto* caption = label("特定人群");
  caption->setAlignment(Qt::AlignCenter);
  QFont f = caption->font();
  f.setPointSize(f.pointSize() + 6);
  caption->setFont(f);
  l4->addWidget(caption);
  personPages_->addWidget(label4);
  layout->addWidget(personPages_);
}

QWidget* SettingsDialog::buildHeightWeightPage() {
  auto* page = new QWidget;
  page->setObjectName(QStringLiteral("Notebook2_0"));
  auto* outer = new QVBoxLayout(page);
  auto* title = label("身高体重计算方式");
  outer->addWidget(title);
  auto* grid = new QGridLayout;
  outer->addLayout(grid);

  hwDinersBox_ = spin("SpinEdit_RS", 1, 10000, 1);
  ageBox_ = spin("SpinEdit_Age", 0, 10000, 18);
  sexBox_ = named(new QComboBox, "ComboBox_XB");
  sexBox_->addItems({QStringLiteral("男"), QStringLiteral("女")});
  heightBox_ = spin("SpinEdit_SG", 1, 10000, 170);
  weightBox_ = named(new QDoubleSpinBox, "SpinEdit_TZ");
  weightBox_->setDecimals(1);
  weightBox_->setRange(1, 10000);
  weightBox_->setValue(60);
  standardWeightEdit_ = named(new QLineEdit, "Edit_BZTZ");
  // An output field: the 计算 button asks the model to compute the weight, and showModel() writes
  // the result here.
  standardWeightEdit_->setReadOnly(true);
  standardWeightButton_ = button("计算", "Button_JSBZTZ");
  standardWeightButton_->setToolTip(QStringLiteral("计算标准体重"));
  heightLabel_ = label("身高(cm):", "Label_SG");
  weightLabel_ = label("体重(kg):", "Label_TZ");

  grid->addWidget(label("就餐人数:"), 0, 0);
  grid->addWidget(hwDinersBox_, 0, 1);
  grid->addWidget(label("年龄(岁):"), 1, 0);
  grid->addWidget(ageBox_, 1, 1);
  grid->addWidget(label("性别:"), 2, 0);
  grid->addWidget(sexBox_, 2, 1);
  grid->addWidget(heightLabel_, 3, 0);
  grid->addWidget(heightBox_, 3, 1);
  grid->addWidget(weightLabel_, 4, 0);
  grid->addWidget(weightBox_, 4, 1);
  grid->addWidget(label("标准体重(kg):"), 5, 0);
  auto* standard = new QHBoxLayout;
  standard->addWidget(standardWeightEdit_);
  standard->addWidget(standardWeightButton_);
  grid->addLayout(standard, 5, 1);

  auto* evaluation = named(new QGroupBox(QStringLiteral("体重评价(18岁以上)")), "GroupBox_PJ");
  auto* evalLayout = new QGridLayout(evaluation);
  bmiEdit_ = named(new QLineEdit, "Edit_BMI");
  evaluationEdit_ = named(new QLineEdit, "Edit_PJ");
  bmiEdit_->setReadOnly(true);
  evaluationEdit_->setReadOnly(true);
  bmiLabel_ = label("体重指数(BMI):", "Label_BMI");
  evaluationLabel_ = label("评价:", "Label_PJ");
  evalLayout->addWidget(bmiLabel_, 0, 0);
  evalLayout->addWidget(bmiEdit_, 0, 1);
  evalLayout->addWidget(evaluationLabel_, 1, 0);
  evalLayout->addWidget(evaluationEdit_, 1, 1);
  // The evaluation box covers grid rows 0 to 2 and the activity box rows 3 to 5, so together they
  // stand beside the six rows of fields.
  grid->addWidget(evaluation, 0, 2, 3, 1);

  auto* activity = named(new QGroupBox(QStringLiteral("劳动强度")), "GroupBox5");
  auto* actLayout = new QVBoxLayout(activity);
  // Shown from the lightest level; the component numbers follow the
  // original button order (1 very light, 2 light, 3 moderate, 4 heavy).
  for (int i = 0; i < 4; ++i) {
    hwActivityButtons_[size_t(i)] =
        radio(kHwActivities[i], QStringLiteral("RadButt_LDQD%1").arg(i + 1));
    actLayout->addWidget(hwActivityButtons_[size_t(i)]);
  }
  grid->addWidget(activity, 3, 2, 3, 1);
  grid->setColumnStretch(3, 1);
  outer->addStretch();

  // The dialog watches these five inputs so that eventFilter() can turn Enter into a move to the
  // next field. They are the same five, in the same order, as its page0 array. The casts give the
  // list a single element type, which the range loop needs.
  for (QWidget* w : {static_cast<QWidget*>(hwDinersBox_), static_cast<QWidget*>(ageBox_),
                     static_cast<QWidget*>(sexBox_), static_cast<QWidget*>(heightBox_),
                     static_cast<QWidget*>(weightBox_)})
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
  driDinersBox_ = spin("RxSpinEdit1", 1, 10000, 1);
  top->addWidget(driDinersBox_);
  top->addStretch();
  outer->addLayout(top);

  auto* row = new QHBoxLayout;
  auto* bands = named(new QGroupBox(QStringLiteral("年龄段")), "RadioGroup1");
  auto* bandGrid = new QGridLayout(bands);
  for (int b = 0; b < intake::kDriBandCount; ++b) {
    driBandButtons_[size_t(b)] = new QRadioButton(intake::driBandCaption(b));
    driBandButtons_[size_t(b)]->setObjectName(QStringLiteral("RadioGroup1_%1").arg(b));
    // Fills columns of six from top to bottom: band 5 is the last of column 0, band 6 starts
    // column 1, and band 7 stands in row 1 of column 1.
    bandGrid->addWidget(driBandButtons_[size_t(b)], b % 6, b / 6);
  }
  row->addWidget(bands);

  auto* right = new QVBoxLayout;
  // Two pages share one place: index 0 asks for the sex and index 1 for an infant's weight.
  // showModel() picks the page by driShowsInfantWeight().
  driSexOrWeightPages_ = named(new QStackedWidget, "Notebook1");
  auto* sexPage = named(new QGroupBox(QStringLiteral("性别")), "Notebook1_0");
  auto* sexLayout = new QHBoxLayout(sexPage);
  driMaleButton_ = radio("男", QStringLiteral("RadButton_XB1"));
  driFemaleButton_ = radio("女", QStringLiteral("RadButton_XB0"));
  sexLayout->addWidget(driMaleButton_);
  sexLayout->addWidget(driFemaleButton_);
  auto* infantPage = named(new QGroupBox(QStringLiteral("婴儿体重")), "Notebook1_1");
  auto* infantLayout = new QHBoxLayout(infantPage);
  // A line edit can be empty, which a number box cannot express. An empty or unreadable text
  // reaches the model as no weight at all.
  infantWeightEdit_ = named(new QLineEdit, "SpinEdit_TZ0");
  auto* validator = new QDoubleValidator(infantWeightEdit_);
  validator->setDecimals(1);
  validator->setNotation(QDoubleValidator::StandardNotation);
  infantWeightEdit_->setValidator(validator);
  infantLayout->addWidget(infantWeightEdit_);
  infantLayout->addWidget(label("kg"));
  driSexOrWeightPages_->addWidget(sexPage);
  driSexOrWeightPages_->addWidget(infantPage);
  right->addWidget(driSexOrWeightPages_);

  auto* activity = named(new QGroupBox(QStringLiteral("劳动强度")), "GroupBox1");
  auto* actLayout = new QHBoxLayout(activity);
  for (int i = 0; i < 3; ++i) {
    driActivityButtons_[size_t(i)] =
        radio(kDriActivities[i], QStringLiteral("RadioButton_L%1").arg(i + 1));
    actLayout->addWidget(driActivityButtons_[size_t(i)]);
  }
  right->addWidget(activity);

  pregnancyGroup_ = named(new QGroupBox(QStringLiteral("孕妇、乳母")), "CheckGroupBox2000X1");
  // Qt disables the children of a checkable group box while it is unchecked, so the choices inside
  // can be used only when the group is on.
  pregnancyGroup_->setCheckable(true);
  pregnancyGroup_->setChecked(false);
  auto* pg = new QGridLayout(pregnancyGroup_);
  pregnantBox_ = named(new QCheckBox(QStringLiteral("孕妇")), "CheckBox2");
  lactatingBox_ = named(new QCheckBox(QStringLiteral("乳母")), "CheckBox1");
  stageLabel_ = label("孕期:", "Label5");
  pg->addWidget(pregnantBox_, 0, 0);
  pg->addWidget(stageLabel_, 0, 1);
  for (int i = 0; i < 3; ++i) {
    // Indices 0 to 2 become RadioButton4 to RadioButton6; RadioButton1 and RadioButton2 are the
    // work mode buttons of the calculation page.
    stageButtons_[size_t(i)] = radio(kStages[i], QStringLiteral("RadioButton%1").arg(i + 4));
    pg->addWidget(stageButtons_[size_t(i)], 0, 2 + i);
  }
  pg->addWidget(lactatingBox_, 1, 0);
  right->addWidget(pregnancyGroup_);
  right->addStretch();
  row->addLayout(right, 1);
  outer->addLayout(row);
  outer->addStretch();

  // The groups' own exclusivity would fight the model's rules.
  for (auto* b : driBandButtons_) b->setAutoExclusive(false);
  // A radio button that is not exclusive unchecks itself when it is clicked a second time. The
  // showModel() that follows each click puts it back to what the model says, so these buttons
  // depend on that call.
  for (auto* b : driActivityButtons_) b->setAutoExclusive(false);
  for (auto* b : stageButtons_) b->setAutoExclusive(false);
  driMaleButton_->setAutoExclusive(false);
  driFemaleButton_->setAutoExclusive(false);
  return page;
}

QWidget* SettingsDialog::buildSchoolLunchPage() {
  auto* page = new QWidget;
  page->setObjectName(QStringLiteral("Notebook2_2"));
  auto* outer = new QVBoxLayout(page);
  outer->addWidget(label("学生营养午餐"));
  auto* top = new QHBoxLayout;
  top->addWidget(label("就餐人数:"));
  schoolDinersBox_ = spin("SpinEdit_RS3", 1, 10000, 1);
  top->addWidget(schoolDinersBox_);
  top->addStretch();
  outer->addLayout(top);
  auto* bands = named(new QGroupBox(QStringLiteral("年龄段")), "RadioGroup_XSAge");
  auto* bandLayout = new QVBoxLayout(bands);
  for (int b = 0; b < intake::kSchoolBandCount; ++b) {
    schoolBandButtons_[size_t(b)] = new QRadioButton(intake::schoolBandCaption(b));
    schoolBandButtons_[size_t(b)]->setObjectName(QStringLiteral("RadioGroup_XSAge_%1").arg(b));
    // The model's band alone decides which button is lit, as on the DRIs page.
    schoolBandButtons_[size_t(b)]->setAutoExclusive(false);
    bandLayout->addWidget(schoolBandButtons_[size_t(b)]);
  }
  outer->addWidget(bands);
  outer->addStretch();
  return page;
}

void SettingsDialog::buildIntakePage() {
  auto* outer = new QVBoxLayout(intakePage_);
  outer->addWidget(label("平均每人每日营养素参考摄入量：", "Label_RNTitle"));
  intakeScroll_ = named(new QScrollArea, "ScrollBox_RN");
  intakeScroll_->setWidgetResizable(true);
  auto* inner = new QWidget;
  auto* grid = new QGridLayout(inner);
  grid->setHorizontalSpacing(4);
  grid->setVerticalSpacing(3);
  energyNote_ = label("", "Label_RN1");
  fatNote_ = label("", "Label_RN3");
  carbohydrateNote_ = label("", "Label_RN4");
  for (int k = nutrients::kFirstTarget; k < nutrients::kCount; ++k) {
    // Fields run down a column of 13 and then start the next one, counting from 1: k = 13 gives
    // column 0, row 12, and k = 14 gives column 1, row 0.
    const int column = (k - 1) / kIntakeRows;
    const int row = (k - 1) % kIntakeRows;
    auto* name = new QLabel(nutrients::name(k) + QLatin1Char('(') + nutrients::unit(k) + QLatin1Char(')'));
    name->setObjectName(QStringLiteral("CKLabel%1").arg(k));
    auto* edit = new QLineEdit;
    edit->setObjectName(QStringLiteral("Edit_RN%1").arg(k));
    edit->setFixedWidth(72);
    // Typing is locked until the model reports that editing is on; showModel() then lifts this.
    edit->setReadOnly(true);
    edit->installEventFilter(this);
    const QString type = settingscaptions::ReferenceType(k);
    auto* panel = button("", "FlatPanel");
    panel->setText(type);
    panel->setObjectName(QStringLiteral("FlatPanel_RN%1").arg(k));
    panel->setProperty("tag", k);
    panel->setFlat(true);
    // Clicking a type button must not take the focus from an intake field, since showModel()
    // spares the focused field while it is being edited.
    panel->setFocusPolicy(Qt::NoFocus);
    panel->setFixedWidth(46);
    panel->setToolTip(settingscaptions::ReferenceTypeHint(type));
    // The slots below kFirstTarget get no widget, so other loops over these arrays have to start
    // at kFirstTarget too.
    intakeLabels_[size_t(k)] = name;
    intakeEdits_[size_t(k)] = edit;
    referencePanels_[size_t(k)] = panel;
    // Each column of fields takes four grid columns: name, field, type button and note. Field 14,
    // the first of column 1, therefore starts at grid column 4.
    const int c = column * 4;
    grid->addWidget(name, row, c);
    grid->addWidget(edit, row, c + 1);
    grid->addWidget(panel, row, c + 2);
    // Three nutrients have a note in the fourth grid column; for the others that cell stays empty.
    if (k == nutrients::Energy) grid->addWidget(energyNote_, row, c + 3);
    if (k == nutrients::Fat) grid->addWidget(fatNote_, row, c + 3);
    if (k == nutrients::Carbohydrate) grid->addWidget(carbohydrateNote_, row, c + 3);
  }
  // Fields occupy rows 0 to 12 at most, so the empty row 13 can absorb the spare height and keep
  // them packed at the top.
  grid->setRowStretch(kIntakeRows, 1);
  intakeScroll_->setWidget(inner);
  outer->addWidget(intakeScroll_, 1);

  auto* bottom = new QHBoxLayout;
  editingPanel_ = named(new QFrame, "Panel_XGRNI");
  // This frame is the edit button's surround. showModel() colours it while editing is on, through
  // a style sheet that selects it by its object name.
  editingPanel_->setAutoFillBackground(true);
  auto* pl = new QHBoxLayout(editingPanel_);
  pl->setContentsMargins(3, 3, 3, 3);
  editButton_ = button("修 改", "SpeButton1");
  pl->addWidget(editButton_);
  refetchButton_ = button("重新获取", "SpeButton2");
  refetchButton_->setToolTip(QStringLiteral("按照计算设置，重新获取参考摄入量。"));
  autoComputeBox_ = named(new QCheckBox(QStringLiteral("自动计算")), "CheckBox_AutoJS");
  autoComputeBox_->setChecked(true);
  intakeNote_ = label("注：", "Label13");
  intakeNote_->setWordWrap(true);
  intakeNote_->hide();
  bottom->addWidget(intakeNote_, 1);
  bottom->addWidget(autoComputeBox_);
  bottom->addWidget(refetchButton_);
  bottom->addWidget(editingPanel_);
  outer->addLayout(bottom);
}

void SettingsDialog::buildCorrectionPage() {
  auto* outer = new QVBoxLayout(correctionPage_);
  auto* group = named(new QGroupBox(QStringLiteral("碳水化合物")), "GroupBox_XZ");
  auto* gl = new QVBoxLayout(group);
  correctButton_ = radio("修正", QStringLiteral("RButton_XZ1"));
  noCorrectButton_ = radio("不修正", QStringLiteral("RButton_XZ2"));
  gl->addWidget(correctButton_);
  gl->addWidget(noCorrectButton_);
  outer->addWidget(group);
  correctionNote_ = label("", "Label_Sm2");
  correctionNote_->setWordWrap(true);
  correctionNote_->setFrameShape(QFrame::StyledPanel);
  correctionNote_->setMinimumHeight(60);
  outer->addWidget(correctionNote_);
  outer->addStretch();
}

void SettingsDialog::buildSystemPage() {
  auto* outer = new QVBoxLayout(systemPage_);
  rememberWindowBox_ =
      named(new QCheckBox(QStringLiteral("记忆窗口位置及大小")), "CheckBox_Window");
  outer->addWidget(rememberWindowBox_);

  auto* save = named(new QGroupBox(QStringLiteral("文件保存模式")), "GroupBox_Save");
  auto* sl = new QVBoxLayout(save);
  auto* sr = new QHBoxLayout;
  dayModeButton_ = radio("保存当日数据", QStringLiteral("RadioButton_Mode1"));
  weekModeButton_ = radio("保存一周数据", QStringLiteral("RadioButton_Mode2"));
  sr->addWidget(dayModeButton_);
  sr->addWidget(weekModeButton_);
  sr->addStretch();
  sl->addLayout(sr);
  saveModeNote_ = label("", "Label7");
  sl->addWidget(saveModeNote_);
  outer->addWidget(save);

  checkMealsBox_ = named(new QCheckBox(QStringLiteral("检查餐别是否有误")), "CheckBox4");
  checkMealsBox_->setToolTip(QStringLiteral("在录入食物时，若发现餐别\n设置有误，则提示之。"));
  outer->addWidget(checkMealsBox_);

  auto* open = named(new QGroupBox(QStringLiteral("启动软件或变更工作区时，是否自动打开设置窗口")), "GroupBox_SzCK");
  auto* ol = new QHBoxLayout(open);
  // One value has three controls: this pair and CheckBox_Auto under the tabs. Each of them calls
  // setAutoOpen(), and the showModel() that follows brings the others into line.
  autoOpenButton_ = radio("自动打开", QStringLiteral("RadioButton_SzCK1"));
  noAutoOpenButton_ = radio("不打开，采用上次设置", QStringLiteral("RadioButton_SzCK2"));
  ol->addWidget(autoOpenButton_);
  ol->addWidget(noAutoOpenButton_);
  ol->addStretch();
  outer->addWidget(open);

  auto* ime = new QHBoxLayout;
  ime->addWidget(label("汉字输入法"));
  imeBox_ = named(new QComboBox, "ComboBox_Ime");
  // Editable, so a name that is not in the list can be typed and is passed on to the model as
  // well.
  imeBox_->setEditable(true);
  imeBox_->setMinimumWidth(220);
  ime->addWidget(imeBox_);
  ime->addStretch();
  outer->addLayout(ime);

  auto* update = named(new QGroupBox(QStringLiteral("升级")), "GroupBox_UPData");
  auto* ul = new QHBoxLayout(update);
  autoUpdateBox_ = named(new QCheckBox(QStringLiteral("自动升级")), "CheckBox_UPData");
  ul->addWidget(autoUpdateBox_);
  for (int i = 0; i < 3; ++i) {
    serverButtons_[size_t(i)] = new QRadioButton(QStringLiteral("服务器%1").arg(i + 1));
    serverButtons_[size_t(i)]->setObjectName(QStringLiteral("RadioButton_FWQ%1").arg(i + 1));
    ul->addWidget(serverButtons_[size_t(i)]);
  }
  ul->addStretch();
  outer->addWidget(update);
  outer->addStretch();
}

// ---- wiring ------------------------------------------------------------------------

void SettingsDialog::connectControls() {
  // Listens to clicked, which Qt emits for a press by the user but not for setChecked(), so
  // showing the model does not come back through here. body is captured by value because it is
  // called long after this function has returned.
  auto onClick = [this](QAbstractButton* b, auto body) {
    connect(b, &QAbstractButton::clicked, this, [this, body] { change(body); });
  };

  connect(okButton_, &QPushButton::clicked, this, [this] { confirm(); });
  connect(cancelButton_, &QPushButton::clicked, this, [this] { cancel(); });
  // currentChanged also fires when code switches tabs, which is why showModel() blocks it and
  // changePage() tests showing_.
  connect(pages_, &QTabWidget::currentChanged, this, [this](int i) { changePage(i); });

  // Calculation page.
  onClick(recipeModeButton_, [this] { model_->setRecipeMode(true); });
  onClick(ingredientListButton_, [this] { model_->setRecipeMode(false); });
  for (int i = 0; i < 4; ++i)
    onClick(weightUnitButtons_[size_t(i)], [this, i] { model_->setWeightUnit(i); });
  for (int i = 0; i < 3; ++i)
    onClick(energyUnitButtons_[size_t(i)], [this, i] { model_->setEnergyUnit(i); });
  for (int i = 0; i < 2; ++i)
    onClick(weightBasisButtons_[size_t(i)], [this, i] { model_->setWeightBasis(i); });
  for (int i = 0; i < 3; ++i)
    connect(extraMealBoxes_[size_t(i)], &QCheckBox::clicked, this,
            [this, i](bool on) { change([&] { model_->setExtraMeal(i + 1, on); }); });
  // textEdited reports typing only, whereas textChanged would also fire on setText(). The index i
  // has to match the order used in buildCalculationPage().
  QLineEdit* const ratios[3] = {breakfastRatioEdit_, lunchRatioEdit_, supperRatioEdit_};
  for (int i = 0; i < 3; ++i)
    connect(ratios[i], &QLineEdit::textEdited, this,
            [this, i](const QString& t) { change([&] { model_->setMealRatio(i, t); }); });
  onClick(defaultRatiosButton_, [this] { model_->restoreDefaultRatios(); });
  for (int i = 0; i < 4; ++i)
    onClick(methodButtons_[size_t(i)], [this, i] { model_->setMethod(i + 1); });

  // Person page 0.
  connect(hwDinersBox_, &QSpinBox::valueChanged, this,
          [this](int v) { change([&] { model_->setHwDiners(v); }); });
  connect(ageBox_, &QSpinBox::valueChanged, this,
          [this](int v) { change([&] { model_->setAge(v); }); });
  // This combo box signal fires on changes made by code too, so showModel() blocks it while
  // setting the sex.
  connect(sexBox_, &QComboBox::currentTextChanged, this,
          [this](const QString& t) { change([&] { model_->setSex(t); }); });
  connect(heightBox_, &QSpinBox::valueChanged, this,
          [this](int v) { change([&] { model_->setHeight(v); }); });
  connect(weightBox_, &QDoubleSpinBox::valueChanged, this,
          [this](double v) { change([&] { model_->setWeight(v); }); });
  for (int i = 0; i < 4; ++i)
    onClick(hwActivityButtons_[size_t(i)],
            [this, i] { model_->setHwActivity(u(kHwActivities[i])); });
  onClick(standardWeightButton_, [this] { model_->computeStandardWeight(); });

  // Person page 1.
  connect(driDinersBox_, &QSpinBox::valueChanged, this,
          [this](int v) { change([&] { model_->setDriDiners(v); }); });
  for (int b = 0; b < intake::kDriBandCount; ++b)
    onClick(driBandButtons_[size_t(b)], [this, b] { model_->setBand(b); });
  onClick(driMaleButton_, [this] { model_->setDriMale(true); });
  onClick(driFemaleButton_, [this] { model_->setDriMale(false); });
  connect(infantWeightEdit_, &QLineEdit::textEdited, this, [this](const QString& t) {
    change([&] {
      bool ok = false;
      // Reads the number by the rules of the C locale, with a point as decimal separator whatever
      // the system uses: " 3.5 " gives 3.5. If ok is false, as for an empty field, the model is
      // told there is no weight instead of receiving 0.
      const double v = QLocale::c().toDouble(t.trimmed(), &ok);
      model_->setInfantWeight(ok ? std::optional<double>(v) : std::nullopt);
    });
  });
  for (int i = 0; i < 3; ++i)
    onClick(driActivityButtons_[size_t(i)],
            [this, i] { model_->setDriActivity(u(kDriActivities[i])); });
  connect(pregnancyGroup_, &QGroupBox::clicked, this,
          [this](bool on) { change([&] { model_->setPregnancyGroup(on); }); });
  connect(pregnantBox_, &QCheckBox::clicked, this,
          [this](bool on) { change([&] { model_->setPregnant(on); }); });
  connect(lactatingBox_, &QCheckBox::clicked, this,
          [this](bool on) { change([&] { model_->setLactating(on); }); });
  for (int i = 0; i < 3; ++i)
    onClick(stageButtons_[size_t(i)], [this, i] { model_->setStage(u(kStages[i])); });

  // Person page 2.
  connect(schoolDinersBox_, &QSpinBox::valueChanged, this,
          [this](int v) { change([&] { model_->setSchoolDiners(v); }); });
  for (int b = 0; b < intake::kSchoolBandCount; ++b)
    onClick(schoolBandButtons_[size_t(b)], [this, b] { model_->setSchoolBand(b); });

  // Intake page.
  for (int k = nutrients::kFirstTarget; k < nutrients::kCount; ++k) {
    connect(intakeEdits_[size_t(k)], &QLineEdit::textEdited, this,
            [this, k](const QString& t) { change([&] { model_->setIntakeText(k, t); }); });
    onClick(referencePanels_[size_t(k)], [this, k] { model_->referencePanelClicked(k); });
  }
  onClick(editButton_, [this] { model_->toggleEditing(); });
  onClick(refetchButton_, [this] { model_->refetch(); });
  connect(autoComputeBox_, &QCheckBox::clicked, this,
          [this](bool on) { change([&] { model_->setAutoCompute(on); }); });

  // Correction page.
  onClick(correctButton_, [this] { model_->setCorrection(1); });
  onClick(noCorrectButton_, [this] { model_->setCorrection(2); });

  // System page.
  connect(rememberWindowBox_, &QCheckBox::clicked, this,
          [this](bool on) { change([&] { model_->setRememberWindow(on); }); });
  onClick(dayModeButton_, [this] { model_->setSaveMode(0); });
  onClick(weekModeButton_, [this] { model_->setSaveMode(1); });
  connect(checkMealsBox_, &QCheckBox::clicked, this,
          [this](bool on) { change([&] { model_->setCheckMeals(on); }); });
  onClick(autoOpenButton_, [this] { model_->setAutoOpen(true); });
  onClick(noAutoOpenButton_, [this] { model_->setAutoOpen(false); });
  connect(autoOpenBox_, &QCheckBox::clicked, this,
          [this](bool on) { change([&] { model_->setAutoOpen(on); }); });
  connect(imeBox_, &QComboBox::currentTextChanged, this, [this](const QString& t) {
    // The model gets the name together with its position in the list; findText() returns -1 for a
    // typed name that is not there. As the box is editable, this runs for each change of the text.
    change([&] { model_->setImeName(t, imeBox_->findText(t)); });
  });
  connect(autoUpdateBox_, &QCheckBox::clicked, this,
          [this](bool on) { change([&] { model_->setAutoUpdate(on); }); });
  for (int i = 0; i < 3; ++i)
    onClick(serverButtons_[size_t(i)], [this, i] { model_->setServer(i + 1); });
}

// ---- showing the model -------------------------------------------------------------

void SettingsDialog::showModel() {
  const zelk::SettingsModel& m = *model_;
  showing_ = true;
  // Clears showing_ on leaving the function, by exception as well. If it stayed set, change() and
  // changePage() would ignore the user from then on.
  struct Done {
    bool& flag;
    ~Done() { flag = false; }
  } done{showing_};

  const zelk::CalculationValues& c = m.calculation();
  setChecked(recipeModeButton_, c.recipeMode);
  setChecked(ingredientListButton_, !c.recipeMode);
  // These buttons keep Qt's exclusivity among siblings, so switching off the lit one is ignored
  // and it goes out when another is lit. Going from unit 0 to unit 2, button 0 stays on until the
  // loop reaches button 2.
  for (int i = 0; i < 4; ++i) setChecked(weightUnitButtons_[size_t(i)], c.weightUnit == i);
  for (int i = 0; i < 3; ++i) setChecked(energyUnitButtons_[size_t(i)], c.energyUnit == i);
  for (int i = 0; i < 2; ++i) setChecked(weightBasisButtons_[size_t(i)], c.weightBasis == i);
  for (int i = 0; i < 3; ++i) setChecked(extraMealBoxes_[size_t(i)], c.extraMeals[size_t(i)]);
  setText(breakfastRatioEdit_, c.mealRatios[0]);
  setText(lunchRatioEdit_, c.mealRatios[1]);
  setText(supperRatioEdit_, c.mealRatios[2]);
  for (int i = 0; i < 4; ++i) setChecked(methodButtons_[size_t(i)], c.method == i + 1);
  methodNote_->setText(settingscaptions::MethodDescription(c.method));

  // Pages.
  {
    // Hiding the current tab makes Qt select another one and emit currentChanged, so the signals
    // are blocked for the whole step. The index is set last, to undo any such move and land on the
    // model's page.
    const QSignalBlocker block(pages_);
    pages_->setTabVisible(int(SettingsPage::Person), m.pageVisible(SettingsPage::Person));
    pages_->setTabVisible(int(SettingsPage::Correction), m.pageVisible(SettingsPage::Correction));
    pages_->setCurrentIndex(int(m.page()));
  }
  personPages_->setCurrentIndex(m.personSubPage());

  // Page 0.
  const zelk::HeightWeightValues& hw = m.heightWeight();
  setValue(hwDinersBox_, hw.diners);
  setValue(ageBox_, hw.age);
  {
    const QSignalBlocker block(sexBox_);
    // A combo box that is not editable changes only for a text in its list; with any other text it
    // keeps the entry it shows.
    sexBox_->setCurrentText(hw.sex);
  }
  setValue(heightBox_, hw.height);
  setValue(weightBox_, hw.weight);
  setText(standardWeightEdit_, hw.standardWeight);
  setText(bmiEdit_, hw.bmi);
  setText(evaluationEdit_, hw.evaluation);
  const bool body = m.bodyFieldsEnabled();
  const bool bmi = m.bmiEnabled();
  // The captions are switched together with their fields, so a field that does not apply is greyed
  // as a whole.
  for (QWidget* w : {static_cast<QWidget*>(heightBox_), static_cast<QWidget*>(weightBox_),
                     static_cast<QWidget*>(heightLabel_), static_cast<QWidget*>(weightLabel_)})
    w->setEnabled(body);
  for (QWidget* w : {static_cast<QWidget*>(bmiEdit_), static_cast<QWidget*>(evaluationEdit_),
                     static_cast<QWidget*>(bmiLabel_), static_cast<QWidget*>(evaluationLabel_)})
    w->setEnabled(bmi);
  for (int i = 0; i < 4; ++i)
    setChecked(hwActivityButtons_[size_t(i)], hw.activity == u(kHwActivities[i]));
  standardWeightButton_->setEnabled(m.standardWeightButtonEnabled());

  // Page 1.
  const zelk::DriValues& d = m.dri();
  setValue(driDinersBox_, d.diners);
  for (int b = 0; b < intake::kDriBandCount; ++b)
    setChecked(driBandButtons_[size_t(b)], d.band == b);
  driSexOrWeightPages_->setCurrentIndex(m.driShowsInfantWeight() ? 1 : 0);
  setChecked(driMaleButton_, d.male);
  setChecked(driFemaleButton_, !d.male);
  // Of the two sex buttons, this one alone can be disabled by the model; 女 stays available.
  driMaleButton_->setEnabled(m.driMaleEnabled());
  // While the user is typing, the field is not rewritten in the form formatValue() gives. When the
  // model has no weight the field is emptied even with the focus in it, which also removes typed
  // text that could not be read.
  if (!infantWeightEdit_->hasFocus() || !d.infantWeight)
    setText(infantWeightEdit_, d.infantWeight ? intake::formatValue(*d.infantWeight) : QString());
  for (int i = 0; i < 3; ++i) {
    const QString a = u(kDriActivities[i]);
    setChecked(driActivityButtons_[size_t(i)], d.activity == a);
    driActivityButtons_[size_t(i)]->setEnabled(m.driActivityEnabled(a));
  }
  setChecked(pregnancyGroup_, d.pregnancyGroup);
  setChecked(pregnantBox_, d.pregnant);
  setChecked(lactatingBox_, d.lactating);
  // The stage controls have a switch of their own, in addition to the group box that disables
  // everything inside it when unchecked.
  stageLabel_->setEnabled(m.stageEnabled());
  for (int i = 0; i < 3; ++i) {
    setChecked(stageButtons_[size_t(i)], d.stage == u(kStages[i]));
    stageButtons_[size_t(i)]->setEnabled(m.stageEnabled());
  }

  // Page 2.
  setValue(schoolDinersBox_, m.schoolLunch().diners);
  for (int b = 0; b < intake::kSchoolBandCount; ++b)
    setChecked(schoolBandButtons_[size_t(b)], m.schoolLunch().band == b);

  // Intake page.
  const zelk::IntakeValues& in = m.intakes();
  // The name given in buildIntakePage() is replaced for this one field, because its unit follows
  // the energy unit chosen on the calculation page.
  intakeLabels_[nutrients::Energy]->setText(
      settingscaptions::EnergyFieldCaption(m.energyUnitText()));
  // Read-only fields take the window's colour, editable ones are white.
  const int editing = in.editing ? 1 : 0;
  // Setting a style sheet makes Qt restyle the widget, and showModel() runs on each keystroke. The
  // fields are therefore restyled only when editing has been switched on or off since the last
  // showing.
  const bool restyle = editing != shownEditing_;
  shownEditing_ = editing;
  const QString readOnlyColour = palette().color(QPalette::Window).name();
  for (int k = nutrients::kFirstTarget; k < nutrients::kCount; ++k) {
    QLineEdit* e = intakeEdits_[size_t(k)];
    // During editing the field with the focus keeps what the user typed. The others, and the
    // focused one too once editing is off, take the model's text.
    if (!e->hasFocus() || !in.editing) setText(e, in.fields[size_t(k)]);
    e->setReadOnly(!in.editing);
    if (restyle)
      e->setStyleSheet(in.editing ? QStringLiteral("QLineEdit{background:white;}")
                                  : QStringLiteral("QLineEdit{background:%1;}").arg(readOnlyColour));
  }
  energyNote_->setText(in.energyNote);
  fatNote_->setText(in.fatNote);
  carbohydrateNote_->setText(in.carbohydrateNote);
  editButton_->setText(settingscaptions::EditButtonCaption(in.editButton));
  editButton_->setToolTip(settingscaptions::EditHint(in.editing));
  // The empty style sheet removes the colour again when editing ends.
  editingPanel_->setStyleSheet(
      in.editing ? QStringLiteral("QFrame#Panel_XGRNI{background:rgb(254,190,186);}") : QString());
  refetchButton_->setEnabled(m.refetchEnabled());
  setChecked(autoComputeBox_, in.autoCompute);
  intakeNote_->setText(settingscaptions::IntakeNote(in.noteMethod));
  intakeNote_->setVisible(in.noteVisible);

  // Correction page.
  setChecked(correctButton_, c.correction == 1);
  setChecked(noCorrectButton_, c.correction == 2);
  correctionNote_->setText(settingscaptions::CorrectionDescription(c.correction));

  // System page.
  const zelk::SystemValues& s = m.system();
  setChecked(rememberWindowBox_, s.rememberWindow);
  setChecked(dayModeButton_, s.saveMode == 0);
  setChecked(weekModeButton_, s.saveMode == 1);
  weekModeButton_->setEnabled(m.weekModeEnabled());
  saveModeNote_->setText(settingscaptions::SaveModeNote(s.saveMode));
  setChecked(checkMealsBox_, s.checkMeals);
  checkMealsBox_->setEnabled(m.checkMealsEnabled());
  setChecked(autoOpenButton_, s.autoOpen);
  setChecked(noAutoOpenButton_, !s.autoOpen);
  setChecked(autoOpenBox_, s.autoOpen);
  autoOpenBox_->setToolTip(settingscaptions::AutoOpenHint(s.autoOpen));
  {
    // Adding the first item to an empty combo box makes it the current one, which would reach the
    // model as a choice by the user. The blocker covers that and the text set at the end.
    const QSignalBlocker block(imeBox_);
    const QStringList names = m.inputMethodNames();
    // Names are added only when missing, so repeated showings do not pile up duplicates. Entries
    // already in the list are not removed.
    for (const QString& n : names)
      if (imeBox_->findText(n) < 0) imeBox_->addItem(n);
    // Left alone when equal, since setting the text would move the cursor of someone typing in the
    // box.
    if (imeBox_->currentText() != s.imeName) imeBox_->setEditText(s.imeName);
  }
  setChecked(autoUpdateBox_, s.autoUpdate);
  for (int i = 0; i < 3; ++i) {
    setChecked(serverButtons_[size_t(i)], s.server == i + 1);
    serverButtons_[size_t(i)]->setEnabled(m.serversEnabled());
  }
}

// ---- events ------------------------------------------------------------------------

void SettingsDialog::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  // Qt sends a show event each time the dialog becomes visible again. Only the first may open the
  // page of the menu, or a later one would throw the user off the current tab.
  if (shownOnce_) return;
  shownOnce_ = true;
  showOnMenuPage();
}

void SettingsDialog::showOnMenuPage() {
  guarded([&] {
    // The model chooses the page from the menu tag first; showModel() then brings that tab to the
    // front along with the other values.
    model_->show(menuTag_);
    showModel();
    // Done after showModel(), when the intake tab is already in front and the field is visible.
    if (model_->page() == SettingsPage::Intakes) intakeEdits_[nutrients::Energy]->setFocus();
  });
}

// Takes the user's tab change to the model, which has the last word: showModel() selects the page
// the model reports, so if that is another one, the tabs move there. It does not use change(),
// because the focus has to be set after the showing.
void SettingsDialog::changePage(int index) {
  if (showing_ || finished_) return;
  guarded([&] {
    model_->changePage(SettingsPage(index));
    showModel();
    if (model_->page() == SettingsPage::Intakes) intakeEdits_[nutrients::Energy]->setFocus();
  });
}

void SettingsDialog::confirm() {
  if (finished_) return;
  guarded([&] {
    const zelk::SettingsModel::Confirmed confirmed = model_->confirm();
    // What the model has to say is shown in either case, before the dialog closes or stays.
    prompter_.show(confirmed.said);
    // Any result other than Closed keeps the dialog open, and the controls are shown again in case
    // confirming changed values or the page. An exception from confirm() also leaves it open,
    // after the message.
    if (confirmed == zelk::SettingsModel::Outcome::Closed)
      finish(QDialog::Accepted);
    else
      showModel();
  });
}

void SettingsDialog::cancel() {
  if (finished_) return;
  guarded([&] {
    // The model is told first; finish() closes it afterwards, just as it does after a
    // confirmation.
    model_->cancel();
    finish(QDialog::Rejected);
  });
}

// Qt calls reject() for the Escape key and for the window's close button. Sending both through
// cancel() makes sure the model hears of it.
void SettingsDialog::reject() { cancel(); }

void SettingsDialog::finish(int result) {
  // Set before anything else, so that a second press of a button or a signal raised during close()
  // finds the handlers shut.
  finished_ = true;
  // Has a guard of its own so that an exception from close() is reported and the dialog still ends
  // with the line below.
  guarded([&] { model_->close(); });
  // Calls the base class directly and does not pass through reject(), so finishing cannot start
  // another cancel.
  QDialog::done(result);
}

// Turns Enter into a move to the next field for the inputs that installed this filter. Returning
// true consumes the key; otherwise it would go on to the dialog and press 确定, its default button.
bool SettingsDialog::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() != QEvent::KeyPress) return QDialog::eventFilter(watched, event);
  auto* key = static_cast<QKeyEvent*>(event);
  if (key->key() != Qt::Key_Return && key->key() != Qt::Key_Enter) return QDialog::eventFilter(watched, event);

  // The index in this array is the field number the model's nextHeightWeightField() works with, so
  // the order is fixed.
  QWidget* const page0[5] = {hwDinersBox_, ageBox_, sexBox_, heightBox_, weightBox_};
  for (int i = 0; i < 5; ++i) {
    if (watched == page0[i]) {
      // The model defines the order of the fields, and the loop below repeats the step while the
      // target is disabled. It stops after five moves, so it ends even if no field is enabled.
      int next = zelk::SettingsModel::nextHeightWeightField(i);
      // A disabled field is passed over.
      for (int n = 0; n < 5 && !page0[next]->isEnabled(); ++n) next = zelk::SettingsModel::nextHeightWeightField(next);
      page0[next]->setFocus();
      return true;
    }
  }
  for (int k = nutrients::kFirstTarget; k < nutrients::kCount; ++k) {
    if (watched == intakeEdits_[size_t(k)]) {
      // The result is used as an index unchecked, so it has to be a field that exists, from
      // kFirstTarget up to but not including kCount.
      QLineEdit* next = intakeEdits_[size_t(zelk::SettingsModel::nextIntakeField(k))];
      next->setFocus();
      // With the old figure selected, the next digit typed replaces it.
      next->selectAll();
      // Fields can lie outside the visible part of the scroll area, so the new one is scrolled
      // into view.
      intakeScroll_->ensureWidgetVisible(next);
      return true;
    }
  }
  return QDialog::eventFilter(watched, event);
}

// ---- opening -----------------------------------------------------------------------

bool OpenSettingsWindow(zelk::AppContext& ctx, int menuTag, DataModule* dm,
                        const zelk::SettingsWindowHooks& hooks, QWidget* parent) {
  // Tested before a dialog or its model is created. The caller gets false, the same answer as
  // after a cancel; the message is what tells the user the difference.
  if (ctx.onSummaryTab()) {
    dm->prompter().message(zelk::PromptKind::Warning, QString(),
                           QStringLiteral("在汇总时不能进行计算设置"), zelk::PromptButtons::Yes);
    return false;
  }
  // The constructor takes hooks by value, so the caller's object is copied and stays as it was.
  // The dialog lives on the stack and is gone, with its model, when this function returns.
  SettingsDialog form(ctx, dm, hooks, menuTag, parent);
  // exec() blocks until finish() calls done(). Accepted comes from confirm() alone, so true means
  // the model reported Closed there.
  return form.exec() == QDialog::Accepted;
}
