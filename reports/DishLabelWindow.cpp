/*
 * Lets the user mark dishes for label printing, set how the labels look, and print or preview
 * them. A category button or a search fills the check list; ticking a row writes the mark to the
 * library, and the list of chosen dishes is then read back from there. Mark changes made by
 * ticking, selecting all or resetting go through marksChanged, which shows errors and notifies the
 * owner. The settings controls write to the context at once, and printing reads marks and settings
 * afresh instead of looking at the widgets.
 */
#include "reports/DishLabelWindow.h"

#include "reports/DishCheckList.h"
#include "core/context/AppContext.h"
#include "core/datamodule/DishLibraryTables.h"
#include "core/dishes/CategoryFile.h"
#include "core/dishes/DishLibraryFiles.h"
#include "core/printing/DishMarks.h"
#include "core/printing/ReportFacts.h"
#include "core/routines/Prompter.h"
#include "platform/os/WinPath.h"

#include <QCheckBox>
#include <QEvent>
#include <QFontDialog>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QTabWidget>
#include <QVBoxLayout>

namespace reports {

namespace {

using zelk::printing::ListedDish;

const QString kCategoryFileMissing = QStringLiteral("文件 CyButton.lbs 丢失 (Error: 0202)");
const QString kNameFontCaption = QStringLiteral("菜名");

// On cancel getFont hands back the initial font, so only the ok flag tells a cancelled dialog from
// an accepted one.
std::optional<QFont> fontDialog(const QFont& initial, QWidget* parent) {
  bool ok = false;
  const QFont f = QFontDialog::getFont(&ok, initial, parent, QStringLiteral("字体"));
  if (!ok) return std::nullopt;
  return f;
}

QString folder() { return zelk::DishLibraryFiles::categoryFolder(); }

}  // namespace

// The window keeps a reference to the library, which must outlive it. The order below matters: the
// widgets must exist before they are filled, and the captions must be on the buttons before the
// first one is pressed.
DishLabelWindow::DishLabelWindow(DishLibraryTables& library, std::function<void()> libraryChanged,
                                 QWidget* parent)
    : QDialog(parent), library_(library), libraryChanged_(std::move(libraryChanged)) {
  setObjectName(QStringLiteral("Form_CYBQ"));
  setWindowTitle(QStringLiteral(" 食品营养标签制作窗口"));
  setModal(true);
  chooseFont = fontDialog;
  buildLayout();
  // Push buttons in a dialog are auto-default, so Enter in the search field would also press one
  // of them. This has to follow buildLayout, which creates the buttons.
  for (QPushButton* b : findChildren<QPushButton*>()) b->setAutoDefault(false);
  tabs_->setCurrentIndex(0);
  LoadCategoryButtons();
  pressFirstButton();

  // A bottomMode other than 1 counts as the signature and a weightBasis other than 1 as the set
  // total, so one control of each pair is checked. The handlers listen to clicked, which
  // setChecked does not emit, so showing the settings does not write them back.
  const zelk::printing::LabelSettings s = zelk::printing::ReadLabelSettings(library_.context());
  signature_->setText(zelk::printing::ReportSignature(library_.context()));
  (s.bottomMode == 1 ? featureMode_ : signatureMode_)->setChecked(true);
  signature_->setEnabled(s.bottomMode != 1);
  actual_->setChecked(s.weightBasis == 1);
  scaled_->setChecked(s.weightBasis != 1);
  nameFontEdit_->setText(QStringLiteral("%1,%2").arg(s.nameSize).arg(s.nameFont));
  otherFontEdit_->setText(s.otherFont);
  resize(820, 600);
}

DishLabelWindow::~DishLabelWindow() = default;

// Creates the widgets and connects them; the member pointers are null until it has run. Widgets
// and layouts belong to the dialog through their Qt parents, so nothing is deleted by hand.
void DishLabelWindow::buildLayout() {
  auto* column = new QVBoxLayout(this);

  auto* categories = new QGroupBox(QStringLiteral("菜肴类别"), this);
  auto* grid = new QGridLayout(categories);
  grid->setSpacing(3);
  for (int i = 0; i < 16; ++i) {
    auto* b = new QPushButton(this);
    b->setObjectName(QStringLiteral("SButton_%1").arg(i));
    b->setCheckable(true);
    connect(b, &QPushButton::clicked, this, [this, i] { showCategory(i); });
    buttons_[size_t(i)] = b;
    // Two rows of eight: button 9 lands in row 1, column 1.
    grid->addWidget(b, i / 8, i % 8);
  }
  column->addWidget(categories);

  auto* middle = new QHBoxLayout;
  auto* listBox = new QGroupBox(QStringLiteral("菜肴列表"), this);
  auto* listColumn = new QVBoxLayout(listBox);
  checks_ = new QListWidget(this);
  checks_->setObjectName(QStringLiteral("CheckListBox1"));
  listColumn->addWidget(checks_);
  auto* searchRow = new QHBoxLayout;
  search_ = new QLineEdit(this);
  search_->setObjectName(QStringLiteral("Edit_Find"));
  search_->setPlaceholderText(QStringLiteral("输入菜名查找"));
  auto* find = new QPushButton(QStringLiteral("查找"), this);
  find->setObjectName(QStringLiteral("SpeedButton_Find"));
  searchRow->addWidget(search_, 1);
  searchRow->addWidget(find);
  listColumn->addLayout(searchRow);
  auto* listButtons = new QHBoxLayout;
  auto* all = new QPushButton(QStringLiteral("全部选择"), this);
  all->setObjectName(QStringLiteral("FlatButton_All"));
  auto* reset = new QPushButton(QStringLiteral("重新选择"), this);
  reset->setObjectName(QStringLiteral("FlatButton_Reset"));
  listButtons->addWidget(all);
  listButtons->addWidget(reset);
  listColumn->addLayout(listButtons);
  middle->addWidget(listBox, 1);

  auto* chosenBox = new QGroupBox(QStringLiteral("已选择"), this);
  auto* chosenColumn = new QVBoxLayout(chosenBox);
  selected_ = new QListWidget(this);
  selected_->setObjectName(QStringLiteral("ListBox1"));
  chosenColumn->addWidget(selected_);
  dishName_ = new QLabel(QStringLiteral("菜名："), this);
  dishName_->setObjectName(QStringLiteral("Label_CM"));
  dishCategory_ = new QLabel(QStringLiteral("类别："), this);
  dishCategory_->setObjectName(QStringLiteral("Label_LB"));
  chosenColumn->addWidget(dishName_);
  chosenColumn->addWidget(dishCategory_);
  middle->addWidget(chosenBox, 1);

  auto* settings = new QVBoxLayout;
  auto* bottom = new QGroupBox(QStringLiteral("标签底行显示内容"), this);
  auto* bottomColumn = new QVBoxLayout(bottom);
  featureMode_ = new QRadioButton(QStringLiteral("显示菜肴特色"), this);
  featureMode_->setObjectName(QStringLiteral("RadioButton1"));
  signatureMode_ = new QRadioButton(QStringLiteral("显示软件签名"), this);
  signatureMode_->setObjectName(QStringLiteral("RadioButton2"));
  signature_ = new QLineEdit(this);
  signature_->setObjectName(QStringLiteral("Edit_QM"));
  signature_->setReadOnly(true);
  signature_->setToolTip(QStringLiteral("修改软件签名，可在主窗口点击顶行[设置]->“软件签名”"));
  bottomColumn->addWidget(featureMode_);
  bottomColumn->addWidget(signatureMode_);
  bottomColumn->addWidget(signature_);
  settings->addWidget(bottom);

  tabs_ = new QTabWidget(this);
  tabs_->setObjectName(QStringLiteral("PageControl1"));
  auto* weightPage = new QWidget(this);
  auto* weightColumn = new QVBoxLayout(weightPage);
  actual_ = new QCheckBox(QStringLiteral("实际总量"), this);
  actual_->setObjectName(QStringLiteral("CheckBox1"));
  scaled_ = new QCheckBox(QStringLiteral("设定总量"), this);
  scaled_->setObjectName(QStringLiteral("CheckBox2"));
  weightColumn->addWidget(actual_);
  weightColumn->addWidget(scaled_);
  weightColumn->addStretch(1);
  tabs_->addTab(weightPage, QStringLiteral("选择菜肴总量"));
  auto* fontPage = new QWidget(this);
  auto* fontGrid = new QGridLayout(fontPage);
  auto* nameFont = new QPushButton(kNameFontCaption, this);
  nameFont->setObjectName(QStringLiteral("SpeedButton_Font1"));
  auto* otherFont = new QPushButton(QStringLiteral("其它"), this);
  otherFont->setObjectName(QStringLiteral("SpeedButton_Font2"));
  nameFontEdit_ = new QLineEdit(this);
  nameFontEdit_->setObjectName(QStringLiteral("Edit_Font1"));
  nameFontEdit_->setReadOnly(true);
  otherFontEdit_ = new QLineEdit(this);
  otherFontEdit_->setObjectName(QStringLiteral("Edit_Font2"));
  otherFontEdit_->setReadOnly(true);
  // The filter is installed on the two font fields only; see eventFilter.
  for (QLineEdit* e : {nameFontEdit_, otherFontEdit_}) e->installEventFilter(this);
  fontGrid->addWidget(nameFont, 0, 0);
  fontGrid->addWidget(nameFontEdit_, 0, 1);
  fontGrid->addWidget(otherFont, 1, 0);
  fontGrid->addWidget(otherFontEdit_, 1, 1);
  fontGrid->setRowStretch(2, 1);
  tabs_->addTab(fontPage, QStringLiteral("打印标签字体"));
  settings->addWidget(tabs_);
  settings->addStretch(1);
  middle->addLayout(settings, 1);
  column->addLayout(middle, 1);

  auto* commands = new QHBoxLayout;
  commands->addStretch(1);
  auto* print = new QPushButton(QStringLiteral("打印"), this);
  print->setObjectName(QStringLiteral("FlatButton_Print"));
  auto* preview = new QPushButton(QStringLiteral("预览"), this);
  preview->setObjectName(QStringLiteral("FlatButton_Preview"));
  auto* closeButton = new QPushButton(QStringLiteral("关闭"), this);
  closeButton->setObjectName(QStringLiteral("FlatButton_Close"));
  for (QPushButton* b : {print, preview, closeButton}) commands->addWidget(b);
  column->addLayout(commands);

  // itemChanged also fires when code changes a check state, so code that sets checks in bulk must
  // block the list's signals, or each row would write its own mark.
  connect(checks_, &QListWidget::itemChanged, this,
          [this](QListWidgetItem* item) { ToggleDishMark(checks_->row(item)); });
  connect(selected_, &QListWidget::itemClicked, this,
          [this](QListWidgetItem* item) { showSelectedDish(selected_->row(item)); });
  connect(find, &QPushButton::clicked, this, [this] { SearchLabelDishes(); });
  connect(search_, &QLineEdit::returnPressed, this, [this] { SearchLabelDishes(); });
  connect(all, &QPushButton::clicked, this, [this] { selectAllDishes(); });
  connect(reset, &QPushButton::clicked, this, [this] { resetChoice(); });
  connect(featureMode_, &QRadioButton::clicked, this, [this] { setBottomMode(1); });
  connect(signatureMode_, &QRadioButton::clicked, this, [this] { setBottomMode(2); });
  // These are check boxes that behave like a radio pair. Clicking the checked one would clear it,
  // but setWeightBasis sets both boxes again.
  connect(actual_, &QCheckBox::clicked, this, [this] { setWeightBasis(1); });
  connect(scaled_, &QCheckBox::clicked, this, [this] { setWeightBasis(2); });
  connect(nameFont, &QPushButton::clicked, this, [this] { chooseNameFont(); });
  connect(otherFont, &QPushButton::clicked, this, [this] { chooseOtherFont(); });
  connect(print, &QPushButton::clicked, this, [this] { PrintDishLabels(false); });
  connect(preview, &QPushButton::clicked, this, [this] { PrintDishLabels(true); });
  connect(closeButton, &QPushButton::clicked, this, &QDialog::close);
}

// Gives a font field the focus when the mouse enters it. The event is still passed on, so the
// field handles it as usual.
bool DishLabelWindow::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::Enter)
    if (auto* edit = qobject_cast<QLineEdit*>(watched)) edit->setFocus();
  return QDialog::eventFilter(watched, event);
}

// Puts the non-empty captions on the buttons without gaps: captions "A", "", "B" give button 0 "A"
// and button 1 "B". A button's position is therefore not its category number. If the captions
// cannot be read, the user is warned and the buttons stay blank.
void DishLabelWindow::LoadCategoryButtons() {
  const auto captions =
      zelk::ReadCategoryCaptions(zelk::CategoryFilePath(library_.context().appFolder(), folder()));
  std::array<QString, 16> shown{};
  if (!captions) {
    library_.prompter().warn(kCategoryFileMissing);
  } else {
    int k = 0;
    for (const QString& c : *captions)
      if (!c.isEmpty()) shown[size_t(k++)] = c;
  }
  for (int i = 0; i < 16; ++i) {
    buttons_[size_t(i)]->setText(shown[size_t(i)]);
    // The first row stays visible even with blank buttons; a button of the second row shows only
    // when it has a caption.
    buttons_[size_t(i)]->setVisible(i < 8 || !shown[size_t(i)].isEmpty());
  }
}

void DishLabelWindow::pressFirstButton() { showCategory(0); }

// Positions outside 0 to 15 are ignored. The category number is looked up by the button's caption,
// since gaps were closed when the captions were loaded. A blank button or a failed lookup gives
// -1, which lists no dishes.
void DishLabelWindow::showCategory(int position) {
  if (position < 0 || position >= 16) return;
  // A click has already toggled the checkable button, so every button is set again; clicking the
  // current category leaves it pressed.
  for (int i = 0; i < 16; ++i) buttons_[size_t(i)]->setChecked(i == position);
  const QString caption = buttons_[size_t(position)]->text();
  int category = -1;
  if (!caption.isEmpty()) {
    const zelk::Result<int> found =
        zelk::FindCategoryNumber(library_.context().appFolder(), folder(), caption);
    if (found.ok()) category = found.value();
  }
  ListCategoryDishes(category);
}

// A negative category gives an empty list without asking the library. The category and the two
// cleared labels are set before the result is checked, so after an error they have changed while
// both lists keep their rows.
void DishLabelWindow::ListCategoryDishes(int category) {
  listedCategory_ = category;
  dishName_->setText(QStringLiteral("菜名："));
  dishCategory_->setText(QStringLiteral("类别："));
  const auto dishes = category < 0 ? zelk::Result(std::vector<ListedDish>{})
                                   : zelk::printing::CategoryDishes(library_, category);
  if (!library_.prompter().show(dishes.outcome())) return;
  fillChecks(dishes.value());
  refreshSelected();
}

void DishLabelWindow::fillChecks(const std::vector<ListedDish>& dishes) {
  reports::FillDishChecks(checks_, dishes);
}

// Reads the names from the library, with no category given, so the result does not depend on the
// rows in the check list. The list is cleared first and stays empty if reading fails.
void DishLabelWindow::refreshSelected() {
  selected_->clear();
  const zelk::Result<QStringList> marked = zelk::printing::MarkedDishNames(library_);
  if (library_.prompter().show(marked.outcome())) selected_->addItems(marked.value());
}

// Takes the result of a mark change. An error is shown and ends it; the owner is notified only
// when the count is above zero, and an empty callback is allowed.
void DishLabelWindow::marksChanged(const zelk::Result<int>& written) {
  if (!library_.prompter().show(written.outcome())) return;
  if (written.value() > 0 && libraryChanged_) libraryChanged_();
}

// Runs after the box has changed, so checkState is already the new state to store. The dish is
// addressed by its name, not by its row. A row outside the list gives no item and does nothing.
void DishLabelWindow::ToggleDishMark(int row) {
  QListWidgetItem* item = checks_->item(row);
  if (!item) return;
  marksChanged(
      zelk::printing::SetDishMarks(library_, {item->text()}, item->checkState() == Qt::Checked));
  refreshSelected();
}

// Marks the rows now listed, be they a category's or a search's.
void DishLabelWindow::selectAllDishes() {
  QStringList names;
  {
    // With signals blocked, the ticks do not call ToggleDishMark, and the names go to the library
    // in one write after the block. With 30 rows that is one write instead of up to 30.
    const QSignalBlocker quiet(checks_);
    for (int i = 0; i < checks_->count(); ++i) {
      names << checks_->item(i)->text();
      checks_->item(i)->setCheckState(Qt::Checked);
    }
  }
  if (!names.isEmpty()) marksChanged(zelk::printing::SetDishMarks(library_, names, true));
  refreshSelected();
}

// The marks must be cleared before the first category is listed again, because the refill takes
// its ticks from the library. The window returns to the first button whatever was shown before.
void DishLabelWindow::resetChoice() {
  marksChanged(zelk::printing::ClearDishMarks(library_));
  selected_->clear();
  pressFirstButton();
}

// Blank text only warns and keeps the current list. Otherwise the matches replace the check list,
// no category button stays pressed and listedCategory_ becomes -1. The chosen dishes are not read
// again, since a search changes no marks.
void DishLabelWindow::SearchLabelDishes() {
  const QString text = search_->text().trimmed();
  if (text.isEmpty()) {
    library_.prompter().warn(QStringLiteral("请输入要查找的食物名"));
    return;
  }
  const auto found = zelk::printing::SearchDishes(library_, text);
  if (!library_.prompter().show(found.outcome())) return;
  for (QPushButton* b : buttons_) b->setChecked(false);
  listedCategory_ = -1;
  fillChecks(found.value());
  // The list has already been emptied when this message appears.
  if (found.value().empty()) library_.prompter().inform(QStringLiteral(" 没有此菜肴"));
}

// The labels change only after the lookup has succeeded, so an error leaves the previous dish on
// show. A negative category leaves the text after the category label blank.
void DishLabelWindow::showSelectedDish(int row) {
  QListWidgetItem* item = selected_->item(row);
  if (!item) return;
  const zelk::Result<int> first = zelk::printing::FirstDishCategory(library_, item->text());
  if (!library_.prompter().show(first.outcome())) return;
  const int category = first.value();
  dishName_->setText(QStringLiteral("菜名：") + item->text());
  dishCategory_->setText(QStringLiteral("类别：") +
                         (category < 0 ? QString()
                                       : zelk::ReadCategoryCaption(library_.context().appFolder(),
                                                                   folder(), category)));
}

// Stores the mode at once, then sets both buttons so that a call from code shows the same state as
// a click. The signature field is enabled only while the signature is the chosen bottom line.
void DishLabelWindow::setBottomMode(int mode) {
  zelk::printing::WriteBottomMode(library_.context(), mode);
  featureMode_->setChecked(mode == 1);
  signatureMode_->setChecked(mode != 1);
  signature_->setEnabled(mode != 1);
}

void DishLabelWindow::setWeightBasis(int basis) {
  zelk::printing::WriteWeightBasis(library_.context(), basis);
  actual_->setChecked(basis == 1);
  scaled_->setChecked(basis != 1);
}

// The dialog starts from a fixed bold 36 point font, not from the stored choice. Only family and
// size are kept, so a style picked in the dialog is dropped: Arial bold 20 is stored as Arial and
// 20 and shown as "20,Arial". Cancelling, or an empty chooseFont, changes nothing.
void DishLabelWindow::chooseNameFont() {
  QFont initial = report::resolveFont({QStringLiteral("楷体"), 36, true});
  const std::optional<QFont> f = chooseFont ? chooseFont(initial, this) : std::nullopt;
  if (!f) return;
  // pointSize is -1 for a font sized in pixels; 36 is used then.
  const int size = f->pointSize() > 0 ? f->pointSize() : 36;
  zelk::printing::WriteNameFont(library_.context(), f->family(), size);
  nameFontEdit_->setText(QStringLiteral("%1,%2").arg(size).arg(f->family()));
}

// Only the family is stored. A size picked in the dialog has no effect, and the field shows 14 in
// front of the family whatever was picked.
void DishLabelWindow::chooseOtherFont() {
  QFont initial = report::resolveFont({QStringLiteral("宋体"), 14, true});
  const std::optional<QFont> f = chooseFont ? chooseFont(initial, this) : std::nullopt;
  if (!f) return;
  zelk::printing::WriteOtherFont(library_.context(), f->family());
  otherFontEdit_->setText(QStringLiteral("14,") + f->family());
}

// Works from the marks in the library, so dishes outside the current check list are included. The
// same settings are used to read the labels and to lay them out. With nothing marked, the user
// gets a hint and no report is made.
void DishLabelWindow::PrintDishLabels(bool preview) {
  const zelk::printing::LabelSettings settings = zelk::printing::ReadLabelSettings(library_.context());
  auto labels = zelk::printing::ReadDishLabels(library_, settings);
  if (!library_.prompter().show(labels.outcome())) return;
  if (labels.value().empty()) {
    library_.prompter().inform(QStringLiteral("首先在“菜肴列表”中选择要打印的菜名"));
    return;
  }
  // doc owns the report and has to live until send returns. The labels are moved into it and must
  // not be used afterwards.
  std::unique_ptr<DishReportDocument> doc =
      MakeDishLabels(std::move(labels).value(), settings, zelk::printing::ReportSignature(library_.context()));
  library_.prompter().show(output.send(doc->report, preview, this));
}

}  // namespace reports
