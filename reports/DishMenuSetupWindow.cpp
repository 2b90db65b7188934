/*
 * Runs the dialog in which a menu of dishes is put together and printed. A category button fills
 * the check list, each tick is written straight to the dish library as a mark, and the list of
 * chosen dishes is read back from there, so the window keeps no selection of its own. Extra foods
 * go through a table model over the print tables, which have to be open before the model is built
 * and are closed after the grid has let go of it. Printing posts the food row, collects controls
 * and tables into one DishMenuInput, has a document made from it and hands that to the output.
 */
#include "reports/DishMenuSetupWindow.h"

#include "reports/DishCheckList.h"
#include "core/datamodule/DataModule.h"
#include "core/dishes/CategoryFile.h"
#include "core/dishes/DishLibraryFiles.h"
#include "core/printing/DishMarks.h"
#include "core/printing/DishMenuFoods.h"
#include "core/printing/ReportFacts.h"
#include "core/routines/Attempt.h"
#include "platform/table/TableModel.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QDate>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QTabWidget>
#include <QTableView>
#include <QVBoxLayout>

namespace reports {

namespace {

using zelk::printing::ListedDish;

// The caption is also the search key: showCategory looks the category number up by the button's
// text. Changing a string here therefore changes which category is found, while changing the order
// only moves the button.
const char* const kButtonCaptions[8] = {"面点主食类", "荤菜类", "素菜类", "荤素菜类",
                                        "冷菜类",     "汤煲类", "特色菜", "其他"};

// The extra-food grid: an amount entered computes the row.
class FoodsModel : public db::TableModel {
 public:
  using db::TableModel::TableModel;
  // Called with the field name of the edited column after a successful write. Left empty, the
  // model behaves like its base class.
  std::function<void(const QString& field)> posted;
  // The base class stores the value first, so posted runs only for a write that succeeded and can
  // work with the new value. The column is checked against columns() before it is used as an index
  // into it.
  bool setData(const QModelIndex& index, const QVariant& value, int role) override {
    const bool ok = db::TableModel::setData(index, value, role);
    if (ok && posted && index.column() < columns().size()) posted(columns()[index.column()].field);
    return ok;
  }
};

// The fallback is read as UTF-8. A title stored as blank cannot be told from one that was never
// stored, so both show the default.
QString orDefault(const QString& text, const char* fallback) {
  return text.isEmpty() ? QString::fromUtf8(fallback) : text;
}

}  // namespace

// The order of the steps matters: the tables are opened, then the model is built on them, then
// buildLayout hands that model to the grid, and only then are there controls to receive the stored
// settings.
DishMenuSetupWindow::DishMenuSetupWindow(DataModule& dm, std::function<void()> libraryChanged,
                                         QWidget* parent)
    : QDialog(parent), dm_(dm), libraryChanged_(std::move(libraryChanged)) {
  setObjectName(QStringLiteral("Form_CYKXPrint"));
  setWindowTitle(QStringLiteral("菜肴营养标签编辑窗口"));
  // Taken once, when the window is made. A window left open past midnight goes on printing the
  // earlier day unless the public field is set again.
  date = zelk::printing::MealDateText(QDate::currentDate());
  // A failure to open is shown to the user, but the window is built all the same.
  dm_.prompter().show(zelk::printing::OpenMenuFoods(dm_.context().appFolder(), dm_.printTables));
  auto foods = std::make_unique<FoodsModel>(dm_.printTables.menuFoods);
  foods->setColumns({{QStringLiteral("Name"), QStringLiteral("附加食物名称")},
                     {QStringLiteral("用量"), QStringLiteral("用量(g)")}});
  // Capturing this is sound because the window owns the model, and the destructor resets it while
  // the window's members still exist.
  foods->posted = [this](const QString& field) { ExtraFoodPosted(field); };
  foodsModel_ = std::move(foods);
  buildLayout();
  // Push buttons in a QDialog are auto-default, so Enter in a line edit would press one of them.
  // Enter in the food name field has to add the food instead. The loop finds only buttons that
  // exist already, hence its place after buildLayout.
  for (QPushButton* b : findChildren<QPushButton*>()) b->setAutoDefault(false);

  const zelk::printing::MenuSettings s = zelk::printing::ReadMenuSettings(dm_.context());
  // The combo box is not editable, so a stored name that is not in its list changes nothing and
  // the first entry stays chosen.
  fifth_->setCurrentText(s.fifthNutrient);
  extraBox_->setChecked(s.extraFoods);
  textBox_->setChecked(s.textBlock);
  title_->setText(orDefault(s.title, "今日套餐及其主要营养素含量"));
  extraTitle_->setText(orDefault(s.extraTitle, "常见食品营养及保健"));
  textTitle_->setText(orDefault(s.textTitle, "养生小贴士"));
  const int m[4] = {s.top, s.bottom, s.left, s.right};
  // The array m has the order of margins_: top, bottom, left, right. The spin boxes clamp to
  // 1–200, so a stored 0 appears, and is later printed, as 1.
  for (int i = 0; i < 4; ++i) margins_[size_t(i)]->setValue(m[i]);
  tabs_->setCurrentIndex(0);
  // Dishes marked before the window opened are listed at once, while the check list stays empty
  // until a category button is clicked.
  refreshSelected();
  resize(760, 560);
}

// The grid is a child widget, deleted only in the base class destructor, so it must drop the model
// before the model is destroyed here. The table under the model is closed last, and only if
// closeEvent has not already managed it.
DishMenuSetupWindow::~DishMenuSetupWindow() {
  foodsGrid_->setModel(nullptr);
  foodsModel_.reset();
  // On the way out a table that will not close has nothing left to lose.
  if (!closed_) (void)zelk::attempted([&] { dm_.printTables.menuFoods.close(); });
}

// Needs foodsModel_ to exist, and is meant to run once. Widgets belong to Qt's parent tree, so the
// member pointers do not own them. The title and the command buttons sit below the tabs and stay
// in reach from each page.
void DishMenuSetupWindow::buildLayout() {
  auto* column = new QVBoxLayout(this);
  tabs_ = new QTabWidget(this);
  tabs_->setObjectName(QStringLiteral("PageControl1"));

  // ---- 选择菜肴名称
  auto* dishPage = new QWidget(this);
  auto* dishColumn = new QVBoxLayout(dishPage);
  auto* buttonGrid = new QGridLayout;
  for (int i = 0; i < 8; ++i) {
    auto* b = new QPushButton(QString::fromUtf8(kButtonCaptions[i]), this);
    b->setObjectName(QStringLiteral("SpeedButton%1").arg(i + 1));
    b->setCheckable(true);
    // The index is captured by value, as each button needs its own. The signal clicked is not
    // emitted by setChecked, so showCategory can set the buttons without calling itself again.
    connect(b, &QPushButton::clicked, this, [this, i] { showCategory(i); });
    buttons_[size_t(i)] = b;
    // Two rows of four: button 5 lands in row 1, column 1.
    buttonGrid->addWidget(b, i / 4, i % 4);
  }
  dishColumn->addLayout(buttonGrid);
  auto* lists = new QHBoxLayout;
  checks_ = new QListWidget(this);
  checks_->setObjectName(QStringLiteral("CheckListBox1"));
  lists->addWidget(checks_, 1);
  auto* chosen = new QVBoxLayout;
  chosen->addWidget(new QLabel(QStringLiteral("已选菜肴："), this));
  selected_ = new QListWidget(this);
  selected_->setObjectName(QStringLiteral("ListBox1"));
  chosen->addWidget(selected_, 1);
  auto* reset = new QPushButton(QStringLiteral("还原"), this);
  reset->setObjectName(QStringLiteral("SpeedButton_Reset"));
  reset->setToolTip(QStringLiteral("选项还原"));
  chosen->addWidget(reset);
  lists->addLayout(chosen, 1);
  dishColumn->addLayout(lists, 1);
  auto* fifthRow = new QHBoxLayout;
  fifthRow->addWidget(new QLabel(QStringLiteral("改变报表右端营养素名称"), this));
  fifth_ = new QComboBox(this);
  fifth_->setObjectName(QStringLiteral("ComboBox1"));
  fifth_->addItems(zelk::printing::FifthNutrientNames());
  fifthRow->addWidget(fifth_);
  fifthRow->addStretch(1);
  dishColumn->addLayout(fifthRow);
  tabs_->addTab(dishPage, QStringLiteral("选择菜肴名称"));

  // ---- 编辑辅助内容
  auto* extraPage = new QWidget(this);
  auto* extraColumn = new QVBoxLayout(extraPage);
  extraBox_ = new QGroupBox(QStringLiteral("报表底行附加食物："), this);
  extraBox_->setObjectName(QStringLiteral("GroupBox_FJSW"));
  extraBox_->setCheckable(true);
  auto* extraInner = new QVBoxLayout(extraBox_);
  extraTitle_ = new QLineEdit(this);
  extraTitle_->setObjectName(QStringLiteral("Edit_FJTitle1"));
  extraInner->addWidget(extraTitle_);
  foodsGrid_ = new QTableView(this);
  foodsGrid_->setObjectName(QStringLiteral("DBGrid_CYPE"));
  // The view does not take ownership; foodsModel_ keeps the model alive.
  foodsGrid_->setModel(foodsModel_.get());
  foodsGrid_->verticalHeader()->hide();
  foodsGrid_->horizontalHeader()->setStretchLastSection(true);
  foodsGrid_->setColumnWidth(0, 240);
  extraInner->addWidget(foodsGrid_, 1);
  foodName_ = new QLineEdit(this);
  foodName_->setObjectName(QStringLiteral("Edit_FoodName"));
  foodName_->setPlaceholderText(QStringLiteral("录入附加食物名称，回车"));
  extraInner->addWidget(foodName_);
  extraColumn->addWidget(extraBox_, 1);
  textBox_ = new QGroupBox(QStringLiteral("报表底行附加说明："), this);
  textBox_->setObjectName(QStringLiteral("GroupBox_FJSM"));
  textBox_->setCheckable(true);
  auto* textInner = new QVBoxLayout(textBox_);
  textTitle_ = new QLineEdit(this);
  textTitle_->setObjectName(QStringLiteral("Edit_FJTitle2"));
  textInner->addWidget(textTitle_);
  memo_ = new QPlainTextEdit(this);
  memo_->setObjectName(QStringLiteral("Memo1"));
  textInner->addWidget(memo_, 1);
  extraColumn->addWidget(textBox_, 1);
  tabs_->addTab(extraPage, QStringLiteral("编辑辅助内容"));

  // ---- 页面设置
  auto* pagePage = new QWidget(this);
  auto* form = new QFormLayout(pagePage);
  const char* const marginNames[4] = {"上边距(mm)", "下边距(mm)", "左边距(mm)", "右边距(mm)"};
  const char* const marginIds[4] = {"SpinEdit_Top", "SpinEdit_Bottom", "SpinEdit_Left",
                                    "SpinEdit_Right"};
  for (int i = 0; i < 4; ++i) {
    auto* spin = new QSpinBox(this);
    spin->setObjectName(QString::fromLatin1(marginIds[i]));
    spin->setRange(1, 200);
    margins_[size_t(i)] = spin;
    form->addRow(QString::fromUtf8(marginNames[i]), spin);
  }
  tabs_->addTab(pagePage, QStringLiteral("页面设置"));
  column->addWidget(tabs_, 1);

  auto* titleRow = new QHBoxLayout;
  titleRow->addWidget(new QLabel(QStringLiteral("打印标题："), this));
  title_ = new QLineEdit(this);
  title_->setObjectName(QStringLiteral("Edit_Title"));
  titleRow->addWidget(title_, 1);
  column->addLayout(titleRow);

  auto* commands = new QHBoxLayout;
  commands->addStretch(1);
  auto* print = new QPushButton(QStringLiteral("打 印"), this);
  print->setObjectName(QStringLiteral("FlatButton_Print"));
  auto* preview = new QPushButton(QStringLiteral("预 览"), this);
  preview->setObjectName(QStringLiteral("FlatButton_Preview"));
  quit_ = new QPushButton(QStringLiteral("放 弃"), this);
  quit_->setObjectName(QStringLiteral("FlatButton_Close"));
  auto* save = new QPushButton(QStringLiteral("保 存"), this);
  save->setObjectName(QStringLiteral("FlatButton_Save"));
  for (QPushButton* b : {print, preview, quit_, save}) commands->addWidget(b);
  column->addLayout(commands);

  // itemChanged is emitted for changes made by code as well as by the user. Code that alters many
  // checks at once has to block the signals of checks_, as resetMarks does.
  connect(checks_, &QListWidget::itemChanged, this,
          [this](QListWidgetItem* item) { ToggleDishMark(checks_->row(item)); });
  connect(reset, &QPushButton::clicked, this, [this] { resetMarks(); });
  connect(foodName_, &QLineEdit::returnPressed, this, [this] { AddExtraFood(foodName_->text()); });
  connect(print, &QPushButton::clicked, this, [this] { PrintMenu(false); });
  connect(preview, &QPushButton::clicked, this, [this] { PrintMenu(true); });
  connect(quit_, &QPushButton::clicked, this, &QDialog::close);
}

// A position outside 0–7 is ignored. Setting all eight buttons makes them exclusive, and a second
// click on the current button, which would release it, leaves it pressed.
void DishMenuSetupWindow::showCategory(int position) {
  if (position < 0 || position >= 8) return;
  for (int i = 0; i < 8; ++i) buttons_[size_t(i)]->setChecked(i == position);
  // The library stores the category's number; the button names its caption.
  const zelk::Result<int> found =
      zelk::FindCategoryNumber(dm_.context().appFolder(), zelk::DishLibraryFiles::categoryFolder(),
                               buttons_[size_t(position)]->text());
  // With -1 for a category that was not found, the library is not asked and the check list is
  // filled from an empty vector.
  listedCategory_ = found.ok() ? found.value() : -1;
  const auto dishes = listedCategory_ < 0
                          ? zelk::Result(std::vector<ListedDish>{})
                          : zelk::printing::CategoryDishes(dm_.dishLibrary, listedCategory_);
  if (dm_.prompter().show(dishes.outcome())) reports::FillDishChecks(checks_, dishes.value());
}

// Read afresh from the library each time, without regard to the listed category. If the read
// fails, the list is left empty.
void DishMenuSetupWindow::refreshSelected() {
  selected_->clear();
  const zelk::Result<QStringList> marked = zelk::printing::MarkedDishNames(dm_.dishLibrary);
  if (dm_.prompter().show(marked.outcome())) selected_->addItems(marked.value());
}

// The item's text is the key by which the dish is marked. The owner is told only when at least one
// record was written, and the chosen list is refreshed even after a failure, so that it shows what
// the library really holds.
void DishMenuSetupWindow::ToggleDishMark(int row) {
  QListWidgetItem* item = checks_->item(row);
  if (!item) return;
  const zelk::Result<int> written = zelk::printing::SetDishMarks(dm_.dishLibrary, {item->text()},
                                                                 item->checkState() == Qt::Checked);
  if (dm_.prompter().show(written.outcome()) && written.value() > 0 && libraryChanged_)
    libraryChanged_();
  refreshSelected();
}

void DishMenuSetupWindow::resetMarks() {
  const zelk::Result<int> written = zelk::printing::ClearDishMarks(dm_.dishLibrary);
  if (dm_.prompter().show(written.outcome()) && written.value() > 0 && libraryChanged_)
    libraryChanged_();
  {
    // Without the blocker each row that loses its tick would run ToggleDishMark: five ticked
    // dishes would mean five more library writes and five refreshes.
    const QSignalBlocker quiet(checks_);
    for (int i = 0; i < checks_->count(); ++i) checks_->item(i)->setCheckState(Qt::Unchecked);
  }
  refreshSelected();
}

// If the food cannot be added, the typed name stays in the field for correction. Otherwise the
// field is cleared and the cursor moves to the amount of the model's current row.
void DishMenuSetupWindow::AddExtraFood(const QString& name) {
  if (!dm_.prompter().show(zelk::printing::AddMenuFood(dm_.printTables, name))) return;
  foodName_->clear();
  const int row = foodsModel_->currentRow();
  if (row >= 0) {
    const QModelIndex amount = foodsModel_->index(row, 1);
    foodsGrid_->setCurrentIndex(amount);
    foodsGrid_->setFocus();
    // Column 1 is the amount set up in the constructor. Its editor is opened only while the grid
    // is on screen.
    if (foodsGrid_->isVisible()) foodsGrid_->edit(amount);
  }
}

// Only an entered amount leads to computing; an edit of the food name in column 0 ends here.
void DishMenuSetupWindow::ExtraFoodPosted(const QString& field) {
  if (field != QStringLiteral("用量")) return;
  dm_.prompter().show(zelk::printing::ComputeMenuFoodRow(dm_.context(), dm_.prompter(),
                                                         dm_.printTables, dm_.foods.composition));
}

zelk::Result<DishMenuInput> DishMenuSetupWindow::menuInput() const {
  DishMenuInput in;
  in.title = title_->text();
  in.date = date;
  in.fifthNutrient = fifth_->currentText();
  // The tables are read by field, while the report heading prints the name, so both forms of the
  // choice are needed.
  const QString field = zelk::printing::FifthNutrientField(in.fifthNutrient);
  in.extraFoods = extraBox_->isChecked();
  zelk::Result<zelk::printing::MenuRows> rows =
      zelk::printing::ReadMenuRows(dm_.dishLibrary, dm_.printTables, field, in.extraFoods);
  if (!rows.ok()) return rows.outcome();
  in.dishes = std::move(rows).value().dishes;
  in.foods = std::move(rows).value().foods;
  in.extraTitle = extraTitle_->text();
  in.textBlock = textBox_->isChecked();
  in.textTitle = textTitle_->text();
  in.text = memo_->toPlainText();
  in.top = margins_[0]->value();
  in.bottom = margins_[1]->value();
  in.left = margins_[2]->value();
  in.right = margins_[3]->value();
  return in;
}

void DishMenuSetupWindow::PrintMenu(bool preview) {
  // Posts the food row still being edited, so that menuInput reads it with the rest. This and the
  // next step each show their message and stop on failure.
  if (!dm_.prompter().show(zelk::printing::PostMenuFood(dm_.printTables))) return;
  const zelk::Result<DishMenuInput> in = menuInput();
  if (!dm_.prompter().show(in.outcome())) return;
  std::unique_ptr<DishReportDocument> doc = MakeDishMenu(in.value());
  // Changed before sending, so the button reads "返 回" whether or not the printing then succeeds.
  // The document has to live until send returns, as send gets only a reference to its report.
  quit_->setText(QStringLiteral("返 回"));
  dm_.prompter().show(output.send(doc->report, preview, this));
}

// The grid lets go of the model before the table closes, so it cannot ask a closed table for rows.
// The window closes even if the table does not; closed_ then stays false and the destructor tries
// again.
void DishMenuSetupWindow::closeEvent(QCloseEvent* e) {
  foodsGrid_->setModel(nullptr);
  if (dm_.prompter().show(zelk::printing::CloseMenuFoods(dm_.printTables))) closed_ = true;
  QDialog::closeEvent(e);
}

}  // namespace reports
