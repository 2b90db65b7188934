/*
 * Builds the finished-dish entry panel and keeps its widgets in step with a zelk::FinishedDishes
 * model, which does the searching, the totals and the entering. A category button, a search or a
 * list row calls the model first, shows the outcome through the data module's prompter, and then
 * copies the model's state back into the widgets. openLibrary() must run before there are dishes
 * to show: the embedded window calls it while being constructed, the dialog at its first show. The
 * panel asks to be closed by signal, and the two hosts at the end act on it.
 */
#include "daywindow/dishentry/FinishedDishPanel.h"

#include "core/datamodule/DataModule.h"
#include "core/datamodule/DishTotals.h"
#include "core/routines/Outcome.h"
#include "daywindow/panels/PanelProgress.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSpinBox>
#include <QStatusBar>
#include <QTableWidget>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

const QString kCaption = QStringLiteral("成品菜肴库录入窗口");
const QColor kActualTotalColour(242, 250, 228);
const char* const kNutrientNames[4] = {"能量", "蛋白质", "脂肪", "碳水化合物"};

// Key_Return is the main key and Key_Enter the one on the keypad; both count.
bool isEnter(QEvent* event) {
  if (event->type() != QEvent::KeyPress) return false;
  const int key = static_cast<QKeyEvent*>(event)->key();
  return key == Qt::Key_Return || key == Qt::Key_Enter;
}

// Fifteen significant digits hide binary rounding and drop trailing zeros: 0.1 + 0.2 reads 0.3 and
// 250.0 reads 250.
QString plainNumber(double v) { return QString::number(v, 'g', 15); }

}  // namespace

// The kind picks the model's policy. The model is made before build(), because the connections and
// event filters set up there use it.
FinishedDishPanel::FinishedDishPanel(DataModule& dm, Kind kind, QWidget* parent)
    : QWidget(parent),
      dm_(dm),
      kind_(kind),
      model_(std::make_unique<zelk::FinishedDishes>(
          dm, kind == Kind::Embedded ? zelk::FinishedDishPolicy::embedded() : zelk::FinishedDishPolicy::modal())) {
  build();
}

FinishedDishPanel::~FinishedDishPanel() = default;

// Runs once, from the constructor. The kind decides which widgets exist: continuous_, status_ and
// the nutrient labels stay null in the embedded kind, so code using them has to test the kind or
// the pointer first.
void FinishedDishPanel::build() {
  const bool embedded = kind_ == Kind::Embedded;
  const QString prefix = embedded ? QStringLiteral("FSButton_") : QStringLiteral("SButton_");
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(4, 4, 4, 4);

  auto* categories = new QGridLayout;
  categories->setSpacing(2);
  for (int i = 0; i <= 16; ++i) {
    auto* b = new QToolButton(this);
    b->setObjectName(prefix + QString::number(i));
    b->setCheckable(true);
    // Without auto-exclusion all the buttons can be up at once, as they must be when the model's
    // pressedButton() is none of 0 to 15.
    b->setAutoExclusive(false);
    b->setMinimumWidth(64);
    b->setToolButtonStyle(Qt::ToolButtonTextOnly);
    b->installEventFilter(this);
    buttons_[size_t(i)] = b;
    if (i == 16) {
      b->setText(QStringLiteral("全部"));
      b->setCheckable(false);
      categories->addWidget(b, 0, 8);
    } else {
      // Eight to a row: button 11 lands in row 1, column 3. Button 16 takes the ninth column of
      // row 0.
      categories->addWidget(b, i / 8, i % 8);
    }
    connect(b, &QToolButton::clicked, this, [this, i] { pressCategoryButton(i); });
  }
  column->addLayout(categories);

  auto* searchRow = new QHBoxLayout;
  nameBox_ = new QLineEdit(this);
  nameBox_->setObjectName(QStringLiteral("Edit_Name"));
  nameBox_->setAttribute(Qt::WA_InputMethodEnabled, true);
  nameBox_->installEventFilter(this);
  auto* find = new QPushButton(QStringLiteral("查找"), this);
  find->setObjectName(QStringLiteral("SpeedButton_CZ"));
  connect(find, &QPushButton::clicked, this, [this] { findDishes(); });
  searchRow->addWidget(new QLabel(QStringLiteral("菜肴名称："), this));
  searchRow->addWidget(nameBox_, 1);
  searchRow->addWidget(find);
  column->addLayout(searchRow);

  auto* middle = new QHBoxLayout;
  list_ = new QTableWidget(0, 1, this);
  list_->setObjectName(QStringLiteral("StringGrid1"));
  list_->setHorizontalHeaderLabels({QStringLiteral("菜肴名称")});
  list_->horizontalHeader()->setStretchLastSection(true);
  list_->verticalHeader()->hide();
  list_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  list_->setSelectionBehavior(QAbstractItemView::SelectRows);
  list_->setSelectionMode(QAbstractItemView::SingleSelection);
  list_->installEventFilter(this);
  connect(list_, &QTableWidget::cellClicked, this, [this] { showCurrentDish(); });
  // Covers moves by keyboard as well as by mouse. Row -1 means that the table has no current cell.
  // A click on another row also runs the cellClicked handler, which may move the focus; this one
  // leaves the focus alone, so the arrow keys keep working in the list.
  connect(list_, &QTableWidget::currentCellChanged, this, [this](int row) {
    if (row >= 0 && dm_.prompter().show(model_->showDish(currentName()))) showDishState();
  });
  connect(list_, &QTableWidget::cellDoubleClicked, this, [this] { EnterDish(); });
  middle->addWidget(list_, 1);

  auto* side = new QVBoxLayout;
  total_ = new QLabel(this);
  total_->setObjectName(QStringLiteral("Panel_ZL"));
  // A label paints its palette's Window colour only with this on; showBasis() relies on it to tint
  // the total.
  total_->setAutoFillBackground(true);
  total_->setFrameShape(QFrame::Panel);
  total_->setMinimumWidth(110);
  side->addWidget(new QLabel(embedded ? QStringLiteral("菜肴总量(g)：") : QStringLiteral("总量(g)："), this));
  side->addWidget(total_);
  actual_ = new QCheckBox(embedded ? QStringLiteral("菜肴实际总量") : QStringLiteral("实际总量"), this);
  actual_->setObjectName(QStringLiteral("xpCheckBox1"));
  set_ = new QCheckBox(embedded ? QStringLiteral("菜肴设定总量") : QStringLiteral("设定总量"), this);
  set_->setObjectName(QStringLiteral("xpCheckBox2"));
  // The two boxes act as one choice. Unticking either selects the other: unticking set_ passes
  // false, which becomes setActualBasis(true). The clicked signal comes only from the user, so the
  // setChecked() calls in showBasis() do not come back here.
  connect(actual_, &QCheckBox::clicked, this, [this](bool on) { setActualBasis(on); });
  connect(set_, &QCheckBox::clicked, this, [this](bool on) { setActualBasis(!on); });
  setTotal_ = new QSpinBox(this);
  setTotal_->setObjectName(QStringLiteral("Edit_CYZL"));
  setTotal_->setRange(1, 99999);
  setTotal_->setSuffix(QStringLiteral(" g"));
  setTotal_->setAutoFillBackground(true);
  setTotal_->installEventFilter(this);
  // A double click lands on the box's text field.
  if (!embedded)
    if (auto* text = setTotal_->findChild<QLineEdit*>()) text->installEventFilter(this);
  // Connected after setRange(), which lifts the box from 0 to 1; connected earlier, that change
  // would overwrite the model's set total.
  connect(setTotal_, &QSpinBox::valueChanged, this, [this](int v) { model_->setSetTotal(v); });
  side->addWidget(actual_);
  side->addWidget(set_);
  side->addWidget(setTotal_);
  if (!embedded) {
    auto* values = new QGridLayout;
    values->addWidget(new QLabel(QStringLiteral("每设定总量"), this), 0, 1);
    values->addWidget(new QLabel(QStringLiteral("菜肴合计"), this), 0, 2);
    for (int i = 0; i < 4; ++i) {
      values->addWidget(new QLabel(QString::fromUtf8(kNutrientNames[i]), this), i + 1, 0);
      perSetTotal_[size_t(i)] = new QLabel(this);
      // The names count from 2: i = 0 gives Label_YY2 and DBText_Y2, in grid row 1 below the
      // headings.
      perSetTotal_[size_t(i)]->setObjectName(QStringLiteral("Label_YY%1").arg(i + 2));
      dishValues_[size_t(i)] = new QLabel(this);
      dishValues_[size_t(i)]->setObjectName(QStringLiteral("DBText_Y%1").arg(i + 2));
      values->addWidget(perSetTotal_[size_t(i)], i + 1, 1);
      values->addWidget(dishValues_[size_t(i)], i + 1, 2);
    }
    side->addLayout(values);
    continuous_ = new QCheckBox(QStringLiteral("连续录入"), this);
    continuous_->setObjectName(QStringLiteral("CheckBox_LX"));
    side->addWidget(continuous_);
  }
  hint_ = new QLabel(QStringLiteral("录入完成"), this);
  hint_->setObjectName(QStringLiteral("Panel_Hint"));
  hint_->hide();
  side->addWidget(hint_);
  side->addStretch(1);
  middle->addLayout(side);
  column->addLayout(middle, 1);

  bar_ = new QProgressBar(this);
  bar_->setObjectName(QStringLiteral("FlatProgressBar1"));
  bar_->setTextVisible(false);
  bar_->setMaximumHeight(8);
  column->addWidget(bar_);

  auto* bottom = new QHBoxLayout;
  if (embedded) {
    count_ = new QLabel(this);
    count_->setObjectName(QStringLiteral("Label_Count"));
    bottom->addWidget(count_, 1);
  } else {
    bottom->addStretch(1);
  }
  enter_ = new QPushButton(embedded ? QStringLiteral("录入") : QStringLiteral("选定"), this);
  enter_->setObjectName(embedded ? QStringLiteral("fcImageBtn1") : QStringLiteral("SpeedButton1"));
  edit_ = new QPushButton(QStringLiteral("编辑"), this);
  edit_->setObjectName(embedded ? QStringLiteral("fcImageBtn2") : QStringLiteral("SpeedButton2"));
  close_ = new QPushButton(QStringLiteral("关闭"), this);
  close_->setObjectName(embedded ? QStringLiteral("fcImageBtn3") : QStringLiteral("SpeedButton4"));
  for (QPushButton* b : {enter_, edit_, close_}) bottom->addWidget(b);
  connect(enter_, &QPushButton::clicked, this, [this] { EnterDish(); });
  connect(edit_, &QPushButton::clicked, this, [this] { editLibrary(); });
  connect(close_, &QPushButton::clicked, this, [this] { emit closeRequested(); });
  column->addLayout(bottom);
  if (!embedded) {
    status_ = new QStatusBar(this);
    status_->setObjectName(QStringLiteral("StatusBar1"));
    status_->setSizeGripEnabled(false);
    // In this kind the count sits in the status bar, in the other in the button row. One of the
    // two branches always makes it, so showCount() needs no null check.
    count_ = new QLabel(status_);
    count_->setObjectName(QStringLiteral("StatusBar1Panel0"));
    status_->addWidget(count_, 1);
    column->addWidget(status_);
  }

  hintTimer_ = new QTimer(this);
  hintTimer_->setObjectName(QStringLiteral("Timer1"));
  hintTimer_->setInterval(1000);
  // Single shot, and start() restarts it: after several quick entries the hint goes one second
  // after the last.
  hintTimer_->setSingleShot(true);
  connect(hintTimer_, &QTimer::timeout, hint_, &QWidget::hide);
}

// Fills the panel from the model in a fixed order: buttons, set total, list with its first dish,
// then count and basis. If the first dish cannot be shown, the count and basis are left as they
// were.
void FinishedDishPanel::openLibrary() {
  const zelk::Outcome opened = model_->open();
  // Its only failure is the engine's: the panel stays as it was.
  if (!opened) {
    dm_.prompter().show(opened);
    return;
  }
  const auto& buttons = model_->buttons();
  for (int i = 0; i < 16; ++i) {
    QToolButton* b = buttons_[size_t(i)];
    b->setText(buttons[size_t(i)].caption);
    b->setVisible(buttons[size_t(i)].visible);
    // A category without a caption cannot be clicked, whether or not the model has it visible.
    b->setEnabled(!buttons[size_t(i)].caption.isEmpty());
    b->setChecked(i == model_->pressedButton());
  }
  // Signals are live here, so a change of the box's value goes back to the model through
  // setSetTotal().
  setTotal_->setValue(model_->setTotal());
  if (!showList()) return;
  showCount();
  showBasis();
  dm_.prompter().show(opened);
  if (kind_ == Kind::Modal) nameBox_->setFocus();
}

// Any number from 16 up means all categories.
void FinishedDishPanel::pressCategoryButton(int button) {
  const zelk::Outcome pressed = button >= 16 ? model_->pressAll() : model_->pressButton(button);
  if (!dm_.prompter().show(pressed)) return;
  // Qt has already toggled the clicked button by itself, so the checks are set again from the
  // model. A second click on the pressed category would otherwise leave it up while its dishes are
  // still listed.
  for (int i = 0; i < 16; ++i) buttons_[size_t(i)]->setChecked(i == model_->pressedButton());
  if (!showList()) return;
  showCount();
}

// Success and an Information notice both refill the list before the prompt. Any other refusal
// leaves the list alone, but the category buttons are still set from the model.
void FinishedDishPanel::findDishes() {
  const zelk::Outcome found = model_->search(nameBox_->text());
  // An error is the engine's, which ends the search with the panel as it
  // was; the search's own refusals are a notice and a warning.
  if (!found && found.failure().kind == zelk::FailureKind::Error) {
    dm_.prompter().show(found);
    return;
  }
  if ((found.ok() || found.failure().kind == zelk::FailureKind::Information) && !showList()) return;
  for (int i = 0; i < 16; ++i) buttons_[size_t(i)]->setChecked(i == model_->pressedButton());
  dm_.prompter().show(found);
  // With the focus on the list, a second Enter enters the first dish found, through eventFilter().
  if (found.ok() && kind_ == Kind::Embedded) list_->setFocus();
}

// In the embedded kind with the set total as basis, a click goes on to the set-total box, where
// Enter enters the dish.
void FinishedDishPanel::showCurrentDish() {
  if (!dm_.prompter().show(model_->showDish(currentName()))) return;
  showDishState();
  if (kind_ == Kind::Embedded && !model_->actualBasis()) setTotal_->setFocus();
}

// An entry can end without a dish going in, so entered and ended are kept apart: dishEntered, if
// due, goes out before entryEnded. The return value tells only whether a dish was entered.
bool FinishedDishPanel::EnterDish() {
  bool entered = false;
  bool ended = false;
  {
    // The block ends the progress object before the signals below go out, since their handlers may
    // close the window.
    PanelProgress progress(bar_);
    // The box is the authority for the amount. showDishState() fills it with signals blocked and
    // the box holds 1 to 99999, so a model total of 0 would read 1 there without the model
    // knowing.
    model_->setSetTotal(setTotal_->value());
    const zelk::FinishedDishes::Entry entry = model_->enterDish(currentName(), &progress);
    dm_.prompter().show(entry.outcome);
    entered = entry.entered;
    ended = entry.ended;
  }
  if (entered) {
    emit dishEntered();
    // continuous_ is null in the embedded kind, which therefore never shows the hint here.
    if (continuous_ && continuous_->isChecked()) {
      hint_->show();
      hintTimer_->start();
    }
  }
  if (ended) emit entryEnded();
  return entered;
}

void FinishedDishPanel::setActualBasis(bool actual) {
  model_->setActualBasis(actual);
  showBasis();
}

void FinishedDishPanel::editLibrary() {
  const QString question = kind_ == Kind::Embedded
                               ? QStringLiteral("在编辑成品菜肴库前，需关闭菜肴录入窗口\r\r继续吗？")
                               : QStringLiteral("在打开成品菜肴库前，将要关闭本窗口\r\r继续吗？");
  if (dm_.prompter().message(zelk::PromptKind::Question, QString(), question,
                             zelk::PromptButtons::YesNo) != zelk::PromptAnswer::Yes)
    return;
  // The window goes first: the dish library is modal.
  emit closeRequested();
  // The panel still exists after the first signal: WA_DeleteOnClose frees the window through
  // deleteLater(), and reject() only hides the dialog.
  emit libraryRequested();
}

// Null for an index outside 0 to 3, and for every index in the embedded kind, where the labels are
// never made.
QLabel* FinishedDishPanel::nutrientLabel(int i, bool perSetTotal) const {
  if (i < 0 || i >= 4) return nullptr;
  return perSetTotal ? perSetTotal_[size_t(i)] : dishValues_[size_t(i)];
}

// Empty when there is no current row and also on a blanked row; callers pass that empty name on to
// the model.
QString FinishedDishPanel::currentName() const {
  const int row = list_->currentRow();
  const QTableWidgetItem* item = row >= 0 ? list_->item(row, 0) : nullptr;
  return item ? item->text() : QString();
}

bool FinishedDishPanel::showList() {
  const QStringList& names = model_->names();
  // Keeps currentCellChanged from running showDish() while rows are replaced. The first dish is
  // therefore shown by the explicit call below, with an empty name when the list has none.
  const QSignalBlocker quiet(list_);
  // Without names the old rows stay, emptied.
  if (!names.isEmpty()) list_->setRowCount(int(names.size()));
  for (int r = 0; r < list_->rowCount(); ++r)
    list_->setItem(r, 0, new QTableWidgetItem(r < names.size() ? names[r] : QString()));
  if (!names.isEmpty()) list_->setCurrentCell(0, 0);
  if (!dm_.prompter().show(model_->showDish(names.isEmpty() ? QString() : names.front())))
    return false;
  showDishState();
  return true;
}

void FinishedDishPanel::showDishState() {
  const double total = model_->shownTotal();
  total_->setText(model_->shownName().isEmpty() ? QString() : plainNumber(total));
  {
    // Blocked so that showing the model's total does not write it back, possibly clamped to the
    // box's range.
    const QSignalBlocker quiet(setTotal_);
    setTotal_->setValue(model_->setTotal());
  }
  if (kind_ != Kind::Modal) return;
  const zelk::FinishedDishes::Nutrients& n = model_->nutrients();
  // A value the shown dish has no data for reads "－"; without a dish the
  // labels are blank.
  const QString unknown = model_->shownName().isEmpty() ? QString() : zelk::kNoDishValue;
  for (int i = 0; i < 4; ++i) {
    // Energy has no decimals and the others one: 123.46 reads 123 for i = 0 and 123.5 for the
    // rest. The value_or(0) only keeps the formatting valid; without a value, perText is dropped
    // for the unknown text.
    const auto& per = n.perSetTotal[size_t(i)];
    const auto& own = n.dish[size_t(i)];
    const QString perText = n.withoutTotal ? QStringLiteral("0")
                                           : QString::number(per.value_or(0), 'f', i == 0 ? 0 : 1);
    perSetTotal_[size_t(i)]->setText(per ? perText : unknown);
    dishValues_[size_t(i)]->setText(own ? plainNumber(*own) : unknown);
  }
}

// For a caption X and 12 dishes the embedded kind reads "X: 12 种", the modal one "  X:  12 种菜肴".
void FinishedDishPanel::showCount() {
  const QString caption = model_->categoryCaption();
  const int n = model_->count();
  if (kind_ == Kind::Embedded)
    count_->setText(caption + QStringLiteral(": ") + QString::number(n) + QStringLiteral(" 种"));
  else
    count_->setText(QStringLiteral("  ") + caption + QStringLiteral(":  ") + QString::number(n) +
                    QStringLiteral(" 种菜肴"));
}

// Colours are taken from the panel's own palette, which stays unchanged, so switching back
// restores the normal look. The set-total box is only tinted under the actual basis; it still
// accepts input.
void FinishedDishPanel::showBasis() {
  const bool actual = model_->actualBasis();
  actual_->setChecked(actual);
  set_->setChecked(!actual);
  QPalette box = setTotal_->palette();
  box.setColor(QPalette::Base, actual ? palette().color(QPalette::Window) : palette().color(QPalette::Base));
  setTotal_->setPalette(box);
  if (kind_ == Kind::Modal) {
    QPalette panel = total_->palette();
    panel.setColor(QPalette::Window, actual ? kActualTotalColour : palette().color(QPalette::Window));
    total_->setPalette(panel);
  }
}

// Enter is consumed by returning true; passed on, it could reach the dialog, which presses its
// default button on that key.
bool FinishedDishPanel::eventFilter(QObject* object, QEvent* event) {
  if (object == nameBox_ && isEnter(event)) {
    findDishes();
    return true;
  }
  if (object == list_ && isEnter(event)) {
    // In the modal kind with a set total, the first Enter only moves to the box so the amount can
    // be checked; Enter there makes the entry.
    if (kind_ == Kind::Embedded || model_->actualBasis()) EnterDish();
    else setTotal_->setFocus();
    return true;
  }
  if (object == setTotal_ && isEnter(event)) {
    EnterDish();
    return true;
  }
  if (kind_ == Kind::Modal && event->type() == QEvent::MouseButtonDblClick &&
      object->parent() == setTotal_) {
    EnterDish();
    return true;
  }
  // The count is written into the pressed button's tooltip just before it is needed. The event is
  // not consumed, so Qt then shows the new text.
  if (event->type() == QEvent::Enter || event->type() == QEvent::ToolTip) {
    const int pressed = model_->pressedButton();
    if (pressed >= 0 && object == buttons_[size_t(pressed)])
      buttons_[size_t(pressed)]->setToolTip(QStringLiteral(" 此类菜肴数量：") + QString::number(model_->count()) +
                                            QStringLiteral(" "));
  }
  return QWidget::eventFilter(object, event);
}

// ---- the two kinds ------------------------------------------------------------------

FinishedDishWindow::FinishedDishWindow(DataModule& dm, QWidget* parent)
    : FinishedDishPanel(dm, Kind::Embedded, parent) {
  setObjectName(QStringLiteral("Form_YYCyName"));
  setWindowTitle(kCaption);
  setAttribute(Qt::WA_DeleteOnClose);
  connect(this, &FinishedDishPanel::closeRequested, this, &QWidget::close);
  // A failure to open is prompted for during construction, before the host has the widget.
  openLibrary();
}

FinishedDishDialog::FinishedDishDialog(DataModule& dm, QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("Form_CYName"));
  setWindowTitle(kCaption);
  setModal(true);
  setWindowFlag(Qt::WindowStaysOnTopHint);
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  panel_ = new FinishedDishPanel(dm, FinishedDishPanel::Kind::Modal, this);
  column->addWidget(panel_);
  resize(620, 460);
  connect(panel_, &FinishedDishPanel::closeRequested, this, &QDialog::reject);
  // Arrives after closeRequested has already rejected the dialog, but within the same call, so the
  // flag is set before exec() returns to its caller.
  connect(panel_, &FinishedDishPanel::libraryRequested, this, [this] { libraryRequested_ = true; });
  connect(panel_, &FinishedDishPanel::entryEnded, this, [this] {
    if (!panel_->continuousBox()->isChecked()) accept();
  });
  // Accept, reject and the title bar's close all end in finished, so the model is closed on each
  // way out.
  connect(this, &QDialog::finished, this, [this] { panel_->model().close(); });
}

void FinishedDishDialog::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  // Show events can come again, for example after minimising; a reload would lose the selection.
  // Nothing here reopens the model after finished, so each run needs a new dialog.
  if (shown_) return;
  shown_ = true;
  panel_->openLibrary();
}
