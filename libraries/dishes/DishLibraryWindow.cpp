/*
 * Runs the dish library as a modal dialog and turns clicks, keys and cell edits into calls on
 * model_, files_ and sets_. Their outcomes go through the prompter, and after a success the panel
 * and status are read anew from the model. Table cursors and grid rows follow each other in both
 * directions; syncing_ and busy_ keep one side's move from coming back as the other's. Entry runs
 * from dish name to ingredient name, amount, price and the next ingredient, each step opening the
 * next cell. Closing goes through closeEvent, which may refuse.
 */
#include "libraries/dishes/DishLibraryWindow.h"

#include "core/tables/DayFields.h"
#include "libraries/dishes/BusyPanel.h"
#include "libraries/dishes/CategoryEditorWindow.h"
#include "libraries/dishes/DishGrids.h"
#include "libraries/dishes/DishMoveWindow.h"
#include "libraries/dishes/ReferenceWeightBox.h"
#include "libraries/dishes/ReferenceWeightWindow.h"
#include "libraries/calculator/CalculatorDialog.h"
#include "libraries/picking/PickList.h"
#include "libraries/dishes/DishSetCommands.h"
#include "libraries/dishes/DishTextPages.h"
#include "libraries/dishes/DishPrintCommands.h"

#include "core/basedata/Folders.h"
#include "core/context/AppContext.h"
#include "core/context/FlagGuard.h"
#include "core/datamodule/DataModule.h"
#include "core/datamodule/DayTableOps.h"
#include "core/dishes/CategoryFile.h"
#include "core/dishes/DishEditing.h"
#include "core/foodentry/FoodEntryChecks.h"
#include "core/foodentry/FoodLookup.h"
#include "core/foodentry/NameLists.h"
#include "core/routines/UnitsAndText.h"
#include "core/settings/Settings.h"
#include "platform/table/Editing.h"
#include "platform/table/Table.h"
#include "platform/table/TableFreeze.h"
#include "platform/table/TableModel.h"

#include <QCloseEvent>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QScrollBar>
#include <QSpinBox>
#include <QStatusBar>
#include <QStyle>
#include <QTableView>
#include <QTableWidget>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <functional>

namespace {

using zelk::dayfields::kName;
using zelk::dayfields::kIngredientName;
using zelk::dayfields::kAmount;
using zelk::dayfields::kUnitPrice;

// Column numbers pass between the grids and the model unconverted, for instance in
// afterIngredientValueEntered, so the two sets of constants must agree.
static_assert(dishgrid::kNameColumn == zelk::DishLibraryModel::kNameColumn &&
              dishgrid::kAmountColumn == zelk::DishLibraryModel::kAmountColumn &&
              dishgrid::kPriceColumn == zelk::DishLibraryModel::kPriceColumn);

// The dish row colours: the current row, the others.
const QColor kOtherDish(242, 248, 231);

// QColor::name() gives the colour as hex text: 242, 248, 231 becomes #f2f8e7 in place of %1.
QString styleFor(const QColor& others) {
  return QStringLiteral(
             "QTableView { background: %1; selection-background-color: rgb(234,237,99);"
             " selection-color: black; color: black; }")
      .arg(others.name());
}

}  // namespace

// The order counts here: the files start before the models sit on their tables, sets_ exists
// before buildLayout asks it for widgets, and the category buttons have their captions before one
// of them is chosen.
DishLibraryWindow::DishLibraryWindow(zelk::AppContext& ctx, DataModule& dm, QWidget* parent)
    : QDialog(parent), ctx_(ctx), dm_(dm), files_(ctx, dm), model_(ctx, dm, files_) {
  setObjectName(QStringLiteral("Form_CYBase"));
  setWindowTitle(QStringLiteral("成品菜肴库管理窗口"));
  setModal(true);
  // Handed over before start(), so that the files begin with the category remembered in the
  // context.
  files_.dishCategory = ctx_.dishCategory;
  dm_.prompter().show(files_.start());
  dishModel_ = std::make_unique<dishgrid::DishModel>(dm_.dishLibrary.dishes, dm_.prompter());
  dishModel_->setColumns({{kName, QStringLiteral("菜肴名称")}});
  // The dish grid stays read-only except while a name is being entered; startDishRow and
  // RenameDishClick open it through setDishGridEditing.
  dishModel_->setReadOnly(true);
  dishModel_->named = [this](const QString& name) { return nameDish(name); };
  ingredientModel_ = std::make_unique<dishgrid::IngredientModel>(dm_.dishLibrary.ingredients);
  ingredientModel_->setColumns({{kIngredientName, QStringLiteral("主料名称")},
                                {kAmount, QStringLiteral("用量(克)")},
                                {kUnitPrice, QStringLiteral("净料单价(元/千克)")}});
  ingredientModel_->posted = [this](const QString& field) { afterIngredientPosted(field); };
  sets_ = new DishSetCommands(dm_.dishLibrary, dm_.context(), dm_.prompter(), files_, this);
  sets_->categoriesShown = [this] {
    loadCategoryButtons();
    showCategoryAgain();
  };
  sets_->refresh = [this] { refreshPanel(); };
  // While held, the right half of the status bar belongs to the command that holds it and
  // showStatus leaves it alone; letting go shows the usual text again.
  sets_->holdStatus = [this](bool on) {
    statusHeld_ = on;
    if (!on) showStatus();
  };
  sets_->save = [this] { N_SaveClick(); };
  buildLayout();
  print_ = new DishPrintCommands(dm_, files_, this);
  // Push buttons in a dialog are auto-default and would react to Enter, which here belongs to the
  // grids. The loop reaches the buttons that exist by now, so it has to follow buildLayout.
  for (QPushButton* b : findChildren<QPushButton*>()) b->setAutoDefault(false);
  busyPanel_ = new BusyPanel(this);
  loadCategoryButtons();
  // Position -1 stands for the category already shown and 16 for all dishes, as
  // checkCategoryButton reads them. A remembered category of 5 gives -1; one outside 0 to 15 gives
  // 16.
  FlatSpeedButtonClick(files_.dishCategory >= 0 && files_.dishCategory < 16 ? -1 : 16);
  resize(1260, 760);
}

// The models are members and are destroyed before the grids, which are child widgets deleted later
// by the base class. Taking the models off first leaves no view on a model that is gone.
DishLibraryWindow::~DishLibraryWindow() {
  dishGrid_->setModel(nullptr);
  ingredientGrid_->setModel(nullptr);
}

// The object name is more than a label: UpdateMenuStates looks up its items by it.
QAction* DishLibraryWindow::addItem(QMenu* menu, const char* name, const QString& caption,
                                    std::function<void()> run) {
  QAction* a = menu->addAction(caption);
  a->setObjectName(QString::fromLatin1(name));
  connect(a, &QAction::triggered, this, [run] { run(); });
  return a;
}

// Creates the widgets from top to bottom and leaves the grids' behaviour to buildGrids and the
// menus to buildMenus. Both come last because they work on grids created here.
void DishLibraryWindow::buildLayout() {
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(4, 4, 4, 0);

  // ---- toolbar
  auto* tools = new QHBoxLayout;
  auto* fileButton = new QToolButton(this);
  fileButton->setObjectName(QStringLiteral("ToolButton_File"));
  fileButton->setText(QStringLiteral("文件"));
  fileButton->setPopupMode(QToolButton::InstantPopup);
  auto* fileMenu = new QMenu(this);
  fileMenu->setObjectName(QStringLiteral("PopupMenu_File"));
  addItem(fileMenu, "N_New", QStringLiteral("新建"), [this] { N_NewClick(); });
  addItem(fileMenu, "N_Open", QStringLiteral("打开"), [this] { N_OpenClick(false); });
  addItem(fileMenu, "N_AppendOpen", QStringLiteral("追加打开"), [this] { N_OpenClick(true); });
  addItem(fileMenu, "N_Save", QStringLiteral("保存"), [this] { N_SaveClick(); });
  addItem(fileMenu, "N_SaveAs", QStringLiteral("另存为..."), [this] { N_SaveAsClick(); });
  fileMenu->addSeparator();
  addItem(fileMenu, "N_Exit", QStringLiteral("退出"), [this] { close(); });
  fileButton->setMenu(fileMenu);
  auto* editButton = new QToolButton(this);
  editButton->setObjectName(QStringLiteral("ToolButton_Edit"));
  editButton->setText(QStringLiteral("编辑"));
  editButton->setPopupMode(QToolButton::InstantPopup);
  editMenu_ = new QMenu(this);
  editMenu_->setObjectName(QStringLiteral("PopupMenu_Edit"));
  editButton->setMenu(editMenu_);
  auto* printButton = new QToolButton(this);
  printButton->setObjectName(QStringLiteral("ToolButton_Print"));
  printButton->setText(QStringLiteral("打印"));
  printButton->setEnabled(false);
  auto* closeButton = new QToolButton(this);
  closeButton->setObjectName(QStringLiteral("ToolButton_Close"));
  closeButton->setText(QStringLiteral("关闭"));
  connect(closeButton, &QToolButton::clicked, this, &QDialog::close);
  for (QToolButton* b : {fileButton, editButton, printButton, closeButton}) {
    b->setAutoRaise(true);
    tools->addWidget(b);
  }
  // Index 2 puts the search button between edit and print.
  tools->insertWidget(2, sets_->searchButton());
  tools->addStretch(1);
  column->addLayout(tools);

  // ---- category buttons
  auto* categories = new QGroupBox(QStringLiteral("菜肴类别"), this);
  categories->setObjectName(QStringLiteral("Panel_LB"));
  auto* grid = new QGridLayout(categories);
  grid->setSpacing(3);
  for (int i = 0; i <= 16; ++i) {
    auto* b = new QPushButton(this);
    b->setCheckable(true);
    // Auto-exclusive buttons with the same parent uncheck each other, so the code below only has
    // to check the one it wants.
    b->setAutoExclusive(true);
    b->setObjectName(i == 16 ? QStringLiteral("FlatSpeedButton_All")
                             : QStringLiteral("FlatSpeedButton_L%1").arg(i));
    if (i == 16) b->setText(QStringLiteral("全部菜肴"));
    connect(b, &QPushButton::clicked, this, [this, i] { FlatSpeedButtonClick(i); });
    // The index in the array is the button's position: 0 to 15 for the categories, 16 for all
    // dishes. Position 10 lies in row 1, column 3, since column 0 holds the button for all dishes
    // and the editor button.
    categoryButtons_[size_t(i)] = b;
    if (i == 16)
      grid->addWidget(b, 0, 0);
    else
      grid->addWidget(b, i / 8, 1 + i % 8);
  }
  // The category editor from the category page: its image button and the
  // page's pop-up item.
  auto* editCategories = new QToolButton(categories);
  editCategories->setObjectName(QStringLiteral("fcImageBtn_EditLB"));
  editCategories->setIcon(style()->standardIcon(QStyle::SP_FileDialogDetailedView));
  editCategories->setToolTip(QStringLiteral("编辑菜肴类别"));
  editCategories->setAutoRaise(true);
  connect(editCategories, &QToolButton::clicked, this, [this] { EditCategoriesClick(); });
  grid->addWidget(editCategories, 1, 0);
  auto* categoryMenu = new QMenu(categories);
  categoryMenu->setObjectName(QStringLiteral("PopupMenu_LB"));
  addItem(categoryMenu, "N_GhLB", QStringLiteral("更改菜肴类别"), [this] { EditCategoriesClick(); });
  categories->setContextMenuPolicy(Qt::CustomContextMenu);
  connect(categories, &QWidget::customContextMenuRequested, this,
          [categories, categoryMenu](const QPoint& at) {
            categoryMenu->popup(categories->mapToGlobal(at));
          });
  // The group box goes through sets_, which returns the widget that takes its place in the column.
  column->addWidget(sets_->categoryPages(categories));

  // ---- dishes and ingredients
  auto button = [this](const char* name, const QString& caption, const QString& hint,
                       std::function<void()> run) {
    auto* b = new QPushButton(caption, this);
    b->setObjectName(QString::fromLatin1(name));
    b->setToolTip(hint);
    connect(b, &QPushButton::clicked, this, [run] { run(); });
    return b;
  };
  auto* middle = new QHBoxLayout;
  auto* dishBox = new QGroupBox(QStringLiteral("菜肴"), this);
  auto* dishColumn = new QVBoxLayout(dishBox);
  dishGrid_ = new QTableView(this);
  dishGrid_->setObjectName(QStringLiteral("DBGrid1"));
  dishColumn->addWidget(dishGrid_);
  auto* dishButtons = new QHBoxLayout;
  dishButtons->addWidget(button("FlatButton_AddCY", QStringLiteral("添加菜肴"),
                                QStringLiteral("添加新菜肴"), [this] { AddDishClick(); }));
  dishButtons->addWidget(button("FlatButton_RenCY", QStringLiteral("修 改"),
                                QStringLiteral("修改菜肴名称"), [this] { RenameDishClick(); }));
  dishButtons->addWidget(button("FlatButton_DelCY", QStringLiteral("删 除"),
                                QStringLiteral("删除光标处菜肴"),
                                [this] { DeleteDishClick(true); }));
  dishColumn->addLayout(dishButtons);
  middle->addWidget(dishBox, 2);

  auto* partBox = new QGroupBox(QStringLiteral("主料"), this);
  auto* partColumn = new QVBoxLayout(partBox);
  ingredientGrid_ = new QTableView(this);
  ingredientGrid_->setObjectName(QStringLiteral("DBGrid2"));
  ingredientGrid_->setToolTip(QStringLiteral("双击鼠标录入原料"));
  partColumn->addWidget(ingredientGrid_);
  auto* partButtons = new QHBoxLayout;
  partButtons->addStretch(1);
  partButtons->addWidget(button("FlatButton_RenSW", QStringLiteral("修 改"),
                                QStringLiteral("修改光标处食物名称"),
                                [this] { EditIngredientNameClick(); }));
  partButtons->addWidget(button("FlatButton_DelSW", QStringLiteral("删 除"),
                                QStringLiteral("删除光标处一条食物记录"),
                                [this] { DeleteIngredientClick(true); }));
  partColumn->addLayout(partButtons);
  partColumn->addWidget(sets_->extrasPanel());
  auto* cost = new QHBoxLayout;
  cost->addWidget(new QLabel(QStringLiteral("成本核算  毛利率"), this));
  margin_ = new QSpinBox(this);
  margin_->setObjectName(QStringLiteral("DBEdit_MLL"));
  margin_->setRange(-999, 999);
  margin_->setSuffix(QStringLiteral(" %"));
  margin_->setToolTip(QStringLiteral("内扣毛利率"));
  cost->addWidget(margin_);
  cost->addWidget(new QLabel(QStringLiteral("售价"), this));
  price_ = new QLabel(this);
  price_->setObjectName(QStringLiteral("DBText_SJ"));
  price_->setMinimumWidth(80);
  price_->setToolTip(QStringLiteral("菜肴售价（元）＝总成本÷(1－毛利率)"));
  cost->addWidget(price_);
  cost->addWidget(new QLabel(QStringLiteral("元"), this));
  cost->addStretch(1);
  partColumn->addLayout(cost);
  // editingFinished comes when typing ends, not at each digit, and not when showDish sets the
  // value. It also comes when the focus merely leaves the box, which is why MarginChanged compares
  // first.
  connect(margin_, &QSpinBox::editingFinished, this, [this] { MarginChanged(margin_->value()); });
  middle->addWidget(partBox, 3);
  middle->addWidget(sets_->textPages(), 2);
  column->addLayout(middle, 1);

  // ---- nutrient panel
  auto* panelBox = new QGroupBox(QStringLiteral("营养成分"), this);
  auto* panelColumn = new QVBoxLayout(panelBox);
  auto* names = new QHBoxLayout;
  dishNamePanel_ = new QLabel(this);
  dishNamePanel_->setObjectName(QStringLiteral("Panel_CYName"));
  categoryLabel_ = new QLabel(this);
  categoryLabel_->setObjectName(QStringLiteral("Label_LB"));
  names->addWidget(dishNamePanel_, 1);
  names->addWidget(categoryLabel_);
  panelColumn->addLayout(names);
  auto* panelRow = new QHBoxLayout;
  referenceBox_ = new ReferenceWeightBox(this);
  // The box gets its weight from the model, so it agrees with the third row of the panel from the
  // start.
  referenceBox_->showWeight(model_.referenceWeight());
  referenceBox_->setFixedWidth(90);
  connect(referenceBox_, &ReferenceWeightBox::buttonPressed, this,
          [this] { ReferenceButtonClick(); });
  connect(referenceBox_, &ReferenceWeightBox::weightEntered, this,
          [this](double grams) { SetReferenceWeight(grams); });
  // Row 0 holds the titles, row 1 the actual amounts and row 2 those for the set weight. The extra
  // column is the first one, the total weight, so nutrient c stands in column c + 1.
  panel_ = new QTableWidget(3, zelk::kPanelColumns + 1, this);
  panel_->setObjectName(QStringLiteral("StringGrid_YY"));
  panel_->horizontalHeader()->hide();
  panel_->setVerticalHeaderLabels(
      {QString(), QStringLiteral("实际总量"), QStringLiteral("设定总量")});
  panel_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  QString energyUnit = zelk::ReadOptionString(ctx_, QStringLiteral("能量单位"), QStringLiteral("Name"));
  // Without a stored unit the energy title falls back to Kcal.
  if (energyUnit.isEmpty()) energyUnit = QStringLiteral("Kcal");
  const QStringList titles =
      QStringList{QStringLiteral("菜肴总量(g)")} + zelk::PanelTitles(energyUnit);
  for (int c = 0; c < titles.size(); ++c) panel_->setItem(0, c, new QTableWidgetItem(titles[c]));
  panel_->resizeColumnsToContents();
  // Room for the three rows and a horizontal scroll bar, so that the bar does not cover the last
  // row when it appears. The titles must be in place first, since the row heights are measured
  // here.
  panel_->setFixedHeight(panel_->verticalHeader()->length() +
                         panel_->horizontalScrollBar()->sizeHint().height() + 6);
  panelRow->addWidget(referenceBox_, 0, Qt::AlignBottom);
  panelRow->addWidget(panel_, 1);
  panelColumn->addLayout(panelRow);
  column->addWidget(panelBox);

  sets_->install(fileMenu, nullptr);

  // ---- status bar
  auto* status = new QStatusBar(this);
  status->setObjectName(QStringLiteral("StatusBar1"));
  status->setSizeGripEnabled(false);
  status0_ = new QLabel(this);
  status1_ = new QLabel(this);
  status->addWidget(status0_, 1);
  status->addWidget(status1_, 1);
  column->addWidget(status);

  buildGrids();
  buildMenus(editMenu_);
}

// Connects the grids, their models and their delegates. Signals from the models move the grids'
// current rows, and signals from the selections move the tables' cursors; the handlers for the
// second direction do nothing while syncing_ or busy_ is set.
void DishLibraryWindow::buildGrids() {
  using dishgrid::DishGridDelegate;
  dishGrid_->setModel(dishModel_.get());
  dishGrid_->setSelectionBehavior(QAbstractItemView::SelectRows);
  dishGrid_->setSelectionMode(QAbstractItemView::SingleSelection);
  // No key or click starts an edit here; an editor opens by an explicit edit() after the grid has
  // been made writable.
  dishGrid_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  dishGrid_->horizontalHeader()->setStretchLastSection(true);
  dishGrid_->verticalHeader()->hide();
  dishGrid_->setStyleSheet(styleFor(kOtherDish));
  // The grid owns its delegate and its mouse filter as their parent, so neither is deleted by
  // hand.
  auto* dishEditors = new DishGridDelegate(DishGridDelegate::Grid::Dishes, dishGrid_);
  dishGrid_->setItemDelegate(dishEditors);
  connect(dishEditors, &DishGridDelegate::enterPressed, this, [this](int) { DBGrid1Enter(); });
  // The filter sits on the viewport because a scroll area gets its wheel and mouse events there.
  dishGrid_->viewport()->installEventFilter(new dishgrid::GridMouse(
      dishGrid_, [this](int rows) { moveDishRows(rows); }, [this] { DBGrid1DblClick(); }));

  ingredientGrid_->setModel(ingredientModel_.get());
  ingredientGrid_->setSelectionBehavior(QAbstractItemView::SelectRows);
  ingredientGrid_->setSelectionMode(QAbstractItemView::SingleSelection);
  // Typing a character or pressing the edit key opens an ingredient cell; a double click does not,
  // as GridMouse takes it for the window's command.
  ingredientGrid_->setEditTriggers(QAbstractItemView::AnyKeyPressed |
                                   QAbstractItemView::EditKeyPressed);
  ingredientGrid_->verticalHeader()->hide();
  ingredientGrid_->horizontalHeader()->setStretchLastSection(true);
  ingredientGrid_->setColumnWidth(0, 200);
  ingredientGrid_->setColumnWidth(1, 100);
  ingredientGrid_->setStyleSheet(styleFor(Qt::white));
  auto* partEditors = new DishGridDelegate(DishGridDelegate::Grid::Ingredients, ingredientGrid_);
  ingredientGrid_->setItemDelegate(partEditors);
  connect(partEditors, &DishGridDelegate::nameEntered, this,
          [this](const QString& typed) { IngredientNameEnter(typed); });
  connect(partEditors, &DishGridDelegate::enterPressed, this,
          [this](int column) { DBGrid2Enter(column); });
  // Runs while the delegate holds refusing_, so the focus lost to this message does not post the
  // same text again.
  connect(partEditors, &DishGridDelegate::refused, this, [this](int column) {
    dm_.prompter().message(
        zelk::PromptKind::Warning, QString(),
        column == dishgrid::kAmountColumn ? zelk::kAmountRefused : zelk::kUnitPriceRefused,
        zelk::PromptButtons::Ok);
  });
  // Escape in an amount or price comes here too; it is left to the model to decide whether there
  // is an unnamed row to take back.
  connect(partEditors, &DishGridDelegate::escapePressed, this,
          [this](int) { dropUnnamedIngredientRow(); });
  connect(partEditors, &DishGridDelegate::editButtonClicked, this, [this](int column) {
    if (column == dishgrid::kNameColumn)
      IngredientNameButtonClick();
    else
      AmountButtonClick();
  });
  ingredientGrid_->viewport()->installEventFilter(new dishgrid::GridMouse(
      ingredientGrid_, [this](int rows) { moveIngredientRows(rows); },
      [this] { DBGrid2DblClick(); }));

  // The panel follows the current dish; one refresh per pass of the event
  // loop covers every change of the tables in it.
  // The grids' current rows follow the tables' cursors, also right after a
  // reset of their rows: a grid without a current row would take its first
  // row as current when it gets the focus back, and move the table there.
  connect(dishModel_.get(), &db::TableModel::currentRowChanged, this, [this](int row) {
    // While a new dish is being named the grid stays on its new row, even if the table reports
    // another one.
    if (row >= 0 && !model_.namingNewDish()) {
      zelk::FlagGuard syncing(syncing_);
      dishGrid_->setCurrentIndex(dishModel_->index(row, dishgrid::kNameColumn));
      dishGrid_->selectRow(row);
    }
    refreshPanel();
  });
  connect(ingredientModel_.get(), &db::TableModel::currentRowChanged, this, [this](int row) {
    // A row being entered keeps its place, as with a new dish above.
    if (row < 0 || model_.enteringNewIngredient()) return;
    zelk::FlagGuard syncing(syncing_);
    // The user's column is kept when the row changes; a grid without a current cell reports -1,
    // which becomes column 0.
    const int column = qMax(ingredientGrid_->currentIndex().column(), 0);
    ingredientGrid_->setCurrentIndex(ingredientModel_->index(row, column));
  });
  for (db::TableModel* m : {static_cast<db::TableModel*>(dishModel_.get()),
                            static_cast<db::TableModel*>(ingredientModel_.get())}) {
    connect(m, &QAbstractItemModel::dataChanged, this, [this] { queuePanelRefresh(); });
    // While a grid resets, the focus may come back to it from a cell editor
    // it let go; it then takes its first row as current, which is no move of
    // the user's. The current row is set from the cursor after the reset.
    connect(m, &QAbstractItemModel::modelAboutToBeReset, this, [this] { ++syncing_; });
    // The counterpart of the increment above. The two must stay paired: a missing decrement would
    // leave syncing_ set, and row moves by the user would no longer reach the tables.
    connect(m, &QAbstractItemModel::modelReset, this, [this] {
      --syncing_;
      queuePanelRefresh();
    });
  }
  connect(dishGrid_->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
          [this](const QModelIndex& now) {
            // Rows set by the program are passed over here; a move by the user takes the table's
            // cursor along.
            if (busy_ || syncing_ || !now.isValid()) return;
            dm_.prompter().show(model_.selectDish(now.row()));
          });
  connect(ingredientGrid_->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
          [this](const QModelIndex& now) {
            if (busy_ || syncing_ || !now.isValid()) return;
            dm_.prompter().show(model_.selectIngredient(now.row()));
          });
}

// Takes the sixteen captions from the model and hides the buttons beyond the visible count: with
// 10 visible, positions 0 to 9 are shown. If reading fails, the old captions stay.
void DishLibraryWindow::loadCategoryButtons() {
  const auto loaded = model_.categoryButtons();
  if (!dm_.prompter().show(loaded.outcome())) return;
  const zelk::CategoryButtons& b = loaded.value();
  for (int i = 0; i < 16; ++i) {
    categoryButtons_[size_t(i)]->setText(b.captions[size_t(i)]);
    categoryButtons_[size_t(i)]->setVisible(i < b.visible);
  }
}

// Resolves the position to a category first, and changes nothing on screen if that fails. Choosing
// a category also ends a held status text and an open dish name entry.
void DishLibraryWindow::showCategoryOfButton(int position) {
  const std::optional<int> category = checkCategoryButton(position);
  if (!category) return;
  statusHeld_ = false;
  setDishGridEditing(false);
  if (!dm_.prompter().show(model_.showCategory(*category))) return;
  showStatus();
  refreshPanel();
}

// Turns a button position into a category and checks the matching button: 16 and above mean all
// dishes, 0 to 15 a button, and a negative one the category already shown. Nothing is returned
// when the lookup fails, after its message.
std::optional<int> DishLibraryWindow::checkCategoryButton(int position) {
  if (position >= 16) {
    categoryButtons_[16]->setChecked(true);
    return zelk::kAllCategories;
  }
  if (position >= 0) {
    // The category is found by the caption on the button, not by its position, so the captions
    // must be up to date when this runs.
    const auto found = model_.categoryOfCaption(categoryButtons_[size_t(position)]->text());
    if (!dm_.prompter().show(found.outcome())) return std::nullopt;
    categoryButtons_[size_t(position)]->setChecked(true);
    return found.value();
  }
  // The button that shows the caption of the category shown.
  const int shown = model_.shownCategory();
  const QString caption = model_.categoryCaption(shown);
  // An empty caption matches nothing, so unused buttons are not checked by mistake. The button for
  // all dishes is left out in case its wording equals a caption.
  for (QPushButton* b : categoryButtons_)
    if (b != categoryButtons_[16] && !caption.isEmpty() && b->text() == caption)
      b->setChecked(true);
  return shown;
}

// Position -1 cannot stand for the view of all dishes, because its button is not searched by
// caption; it is asked for as 16.
void DishLibraryWindow::showCategoryAgain() {
  FlatSpeedButtonClick(model_.shownCategory() == zelk::kAllCategories ? 16 : -1);
}

// The left text is renewed on every call, the right one only when no command holds it. The right
// one counts the appended dishes while their page is shown.
void DishLibraryWindow::showStatus() {
  status0_->setText(model_.libraryStatus());
  if (statusHeld_) return;
  status1_->setText(sets_->appendedShown() ? sets_->appendedStatus(model_.shownDishCount())
                                           : model_.dishCountStatus());
}

// Several table changes in one pass of the event loop ask for one refresh: the first starts a
// timer of 0 ms and the others find panelQueued_ set. The flag is cleared before the refresh, so a
// change made during it can queue another.
void DishLibraryWindow::queuePanelRefresh() {
  if (panelQueued_) return;
  panelQueued_ = true;
  QTimer::singleShot(0, this, [this] {
    panelQueued_ = false;
    refreshPanel();
  });
}

// Reads the current dish once and shows it in the panel, the margin, the price and the status.
// busy_ is held meanwhile, because showDish selects a row and that must not move the table or
// start a second refresh. A call that finds busy_ set is dropped, not put off.
void DishLibraryWindow::refreshPanel() {
  if (busy_) return;
  zelk::FlagGuard busy(busy_);
  const zelk::Result<zelk::DishLibraryView> dish = model_.currentDish();
  if (!dm_.prompter().show(dish.outcome())) return;
  showNutrientPanel(dish.value().panel);
  showDish(dish.value());
  showStatus();
}

// Columns shift by one against the arrays of the panel, since column 0 holds the total weight.
void DishLibraryWindow::showNutrientPanel(const zelk::DishPanel& panel) {
  auto put = [this](int row, int column, const QString& text) {
    QTableWidgetItem* item = panel_->item(row, column);
    // Cells are created when first written and reused afterwards.
    if (!item) panel_->setItem(row, column, item = new QTableWidgetItem);
    item->setText(text);
  };
  put(1, 0, panel.total);
  put(2, 0, QString::number(model_.referenceWeight()));
  for (int c = 0; c < zelk::kPanelColumns; ++c) {
    put(1, c + 1, panel.actual[size_t(c)]);
    put(2, c + 1, panel.scaled[size_t(c)]);
  }
}

void DishLibraryWindow::showDish(const zelk::DishLibraryView& dish) {
  margin_->setEnabled(dish.hasDish);
  margin_->setValue(dish.margin);
  price_->setText(dish.price);
  // A negative row means there is none to select, and the selection stays as it is.
  if (dish.row >= 0) dishGrid_->selectRow(dish.row);
  dishNamePanel_->setText(QStringLiteral(" ") + dish.name);
  categoryLabel_->setText(dish.categoryCaption);
}

void DishLibraryWindow::changed() { model_.changed(); }

// ---- dishes ------------------------------------------------------------------------

void DishLibraryWindow::setDishGridEditing(bool on) { dishModel_->setReadOnly(!on); }

// Starts a new dish in the model and opens its name cell. busy_ covers the whole method, so the
// move to the new row does not send the table's cursor elsewhere.
void DishLibraryWindow::startDishRow() {
  zelk::FlagGuard busy(busy_);
  dishGrid_->setFocus();
  const zelk::Result<std::optional<int>> started = model_.startDish();
  if (!dm_.prompter().show(started.outcome())) return;
  const std::optional<int> row = started.value();
  // No row and no failure means that nothing was started, so there is no cell to open.
  if (!row) return;
  // Must come before edit(), which opens no editor on a read-only model.
  setDishGridEditing(true);
  const QModelIndex at = dishModel_->index(*row, dishgrid::kNameColumn);
  dishGrid_->setCurrentIndex(at);
  dishGrid_->edit(at);
}

void DishLibraryWindow::AddDishClick() {
  const zelk::Result<bool> returned = model_.addDish();
  if (!dm_.prompter().show(returned.outcome())) return;
  // True asks for the status and panel to be brought up to date before the new row starts, because
  // startDishRow does not do it.
  if (returned.value()) {
    showStatus();
    refreshPanel();
  }
  startDishRow();
}

// Adding from the grid goes by its own model call and is refused on the appended page, while
// AddDishClick may be used there.
void DishLibraryWindow::addDishFromGrid() {
  if (appendedPageShown()) return;
  if (!dm_.prompter().show(model_.addDishByGrid())) return;
  startDishRow();
}

void DishLibraryWindow::RenameDishClick() {
  if (appendedPageShown()) return;
  const std::optional<int> row = model_.renameDish();
  if (!row) return;
  dishGrid_->setFocus();
  setDishGridEditing(true);
  const QModelIndex at = dishModel_->index(*row, dishgrid::kNameColumn);
  dishGrid_->setCurrentIndex(at);
  dishGrid_->edit(at);
}

// Called by the dish model when a name is written into the grid; the answer goes back as the
// result of setData. A refused name makes the grid read-only again before its message is shown, so
// the edit is over when the focus changes.
bool DishLibraryWindow::nameDish(const QString& name) {
  // A message shown below takes the focus from the editor, which writes
  // its text again: once is enough.
  if (naming_) return true;
  zelk::FlagGuard naming(naming_);
  const zelk::Outcome named = model_.nameDish(name);
  if (!named) setDishGridEditing(false);
  dm_.prompter().show(named);
  if (named) showStatus();
  // Queued and not direct, because this still runs inside the editor's commit.
  queuePanelRefresh();
  return named.ok();
}

// Goes on from a finished dish name by what the model answers. Refused and Empty put the focus
// back on the dish grid, and Refused stops there. After the refresh, NewIngredient opens a new
// ingredient row and IngredientRows goes to the existing ones.
void DishLibraryWindow::afterDishNameEntered() {
  setDishGridEditing(false);
  zelk::Outcome refused;
  const zelk::DishNameStep step = model_.finishDishName(refused);
  dm_.prompter().show(refused);
  if (step == zelk::DishNameStep::Refused || step == zelk::DishNameStep::Empty)
    dishGrid_->setFocus();
  if (step == zelk::DishNameStep::Refused) return;
  refreshPanel();
  if (step == zelk::DishNameStep::NewIngredient) startIngredientRow();
  if (step == zelk::DishNameStep::IngredientRows) showIngredientRows();
}

void DishLibraryWindow::showIngredientRows() {
  ingredientGrid_->setFocus();
  ingredientGrid_->setCurrentIndex(
      ingredientModel_->index(model_.ingredientRecordRow(), dishgrid::kNameColumn));
}

void DishLibraryWindow::moveDishRows(int rows) {
  if (busy_) return;
  const zelk::Result<bool> moved = model_.moveDish(rows);
  // A move that leaves the cursor where it was, as at an end of the list, needs no refresh.
  if (!dm_.prompter().show(moved.outcome()) || !moved.value()) return;
  refreshPanel();
}

// ---- ingredients ------------------------------------------------------------------

void DishLibraryWindow::editIngredientCell(int row, int column) {
  // Setting the current cell would move the ingredient table through the selection handler; busy_
  // prevents that, so the caller must have the cursor on the row already.
  zelk::FlagGuard busy(busy_);
  const QModelIndex at = ingredientModel_->index(row, column);
  if (!at.isValid()) return;
  ingredientGrid_->setFocus();
  ingredientGrid_->setCurrentIndex(at);
  // A cell that is already open gets the focus back and keeps its typed text; edit() is for a
  // closed one.
  if (QWidget* open = ingredientGrid_->indexWidget(at))
    open->setFocus();
  else
    ingredientGrid_->edit(at);
}

// Writes and closes the open editor of the current cell, as leaving the cell would. The commit may
// reset the rows and delete the editor, so it is looked up again before closing.
void DishLibraryWindow::finishEditing(QTableView* grid) {
  QWidget* open = grid->indexWidget(grid->currentIndex());
  if (!open) return;
  const QPointer<QWidget> alive(open);
  emit grid->itemDelegate()->commitData(open);
  if (alive && grid->indexWidget(grid->currentIndex()) == alive)
    emit grid->itemDelegate()->closeEditor(alive, QAbstractItemDelegate::NoHint);
}

void DishLibraryWindow::startIngredientRow() {
  // The lambda limits busy_ to the model call; the message and the cell editor below come after
  // the flag is released.
  const zelk::Result<std::optional<int>> started = [this] {
    zelk::FlagGuard busy(busy_);
    return model_.startIngredient();
  }();
  if (!dm_.prompter().show(started.outcome())) return;
  if (const std::optional<int> row = started.value())
    editIngredientCell(*row, dishgrid::kNameColumn);
}

// A row started for an ingredient and left without a name is taken back,
// as leaving a new grid row by Escape does.
void DishLibraryWindow::dropUnnamedIngredientRow() {
  const zelk::Result<std::optional<int>> dropped = [this] {
    zelk::FlagGuard busy(busy_);
    return model_.dropUnnamedIngredient();
  }();
  if (!dm_.prompter().show(dropped.outcome())) return;
  const std::optional<int> row = dropped.value();
  // The model names the row to go to after the removal; a negative one means there is none left to
  // stand on.
  if (row && *row >= 0)
    ingredientGrid_->setCurrentIndex(ingredientModel_->index(*row, dishgrid::kNameColumn));
}

void DishLibraryWindow::addIngredientFromGrid() {
  if (appendedPageShown()) return;
  // The model is told that rows are being added before the first one starts.
  model_.markAdding();
  startIngredientRow();
}

void DishLibraryWindow::EditIngredientNameClick() { editIngredientName(); }

// With no ingredient to rename, the same command starts a new one; otherwise it opens the name
// cell of the current row.
void DishLibraryWindow::editIngredientName() {
  if (!model_.ingredientsOpen() || appendedPageShown()) return;
  if (!model_.hasIngredient()) {
    startIngredientRow();
    return;
  }
  editIngredientCell(model_.ingredientRow(), dishgrid::kNameColumn);
}

// runPickList, when set, takes the place of the modal loop and gets the same list, so the answer
// is read from the list either way.
bool DishLibraryWindow::pickIngredient() {
  PickList list(dm_, this);
  if (runPickList)
    runPickList(list);
  else
    list.exec();
  return list.picked();
}

// The model looks up the typed text and calls back pickIngredient when it needs the user to
// choose. After Entered the amount cell of the same record opens; after NotEntered the grid just
// gets the focus back.
void DishLibraryWindow::IngredientNameEnter(const QString& typed) {
  zelk::Outcome outcome;
  const zelk::IngredientNameStep step = model_.enterIngredientName(
      typed, ingredientGrid_->currentIndex().row(), [this] { return pickIngredient(); }, outcome);
  dm_.prompter().show(outcome);
  if (step == zelk::IngredientNameStep::NotEntered) ingredientGrid_->setFocus();
  if (step != zelk::IngredientNameStep::Entered) return;
  queuePanelRefresh();
  editIngredientCell(model_.ingredientRecordRow(), dishgrid::kAmountColumn);
}

// Runs after a posted amount or price however its cell was left, so the recomputing does not
// depend on Enter. Moving on to the next cell does, and is done in afterIngredientValueEntered.
void DishLibraryWindow::afterIngredientPosted(const QString& field) {
  dm_.prompter().show(model_.ingredientPosted(field));
  queuePanelRefresh();
}

// Decides where Enter leads after a number: from an amount to the cell the model names, from a
// price to the next ingredient or to a new row. No next cell means that the entry stops.
void DishLibraryWindow::afterIngredientValueEntered(int column) {
  zelk::Outcome recomputed;
  const std::optional<zelk::IngredientCell> next = model_.ingredientEnter(column, recomputed);
  dm_.prompter().show(recomputed);
  if (!next) return;
  if (column == dishgrid::kAmountColumn) {
    editIngredientCell(next->row, next->column);
    queuePanelRefresh();
    return;
  }
  queuePanelRefresh();
  if (next->newRow) {
    startIngredientRow();
    return;
  }
  zelk::Outcome selected;
  {
    // The row is selected here directly, with the grid's own handler held off; the flag is
    // released before a failure is shown.
    zelk::FlagGuard busy(busy_);
    selected = model_.selectIngredient(next->row);
  }
  if (dm_.prompter().show(selected)) editIngredientCell(next->row, next->column);
}

void DishLibraryWindow::moveIngredientRows(int rows) {
  if (!busy_) dm_.prompter().show(model_.moveIngredient(rows).outcome());
}

void DishLibraryWindow::IngredientNameButtonClick() { ingredientPickerRequested(); }

// Returns the number, or nothing when the calculator is closed without "确定". runCalculator, when
// set, answers in place of the dialog.
std::optional<double> DishLibraryWindow::calculator(double current) {
  if (runCalculator) return runCalculator(current);
  zelk::CalculatorDialog calculator(this, current);
  if (calculator.exec() != QDialog::Accepted) return std::nullopt;
  return calculator.result();
}

void DishLibraryWindow::AmountButtonClick() { calculateAmount(); }

void DishLibraryWindow::calculateAmount() {
  if (!model_.ingredientsOpen()) return;
  // An amount needs a named ingredient; without one the name cell opens in place of the
  // calculator.
  if (!dm_.prompter().show(model_.checkIngredientNamed())) {
    editIngredientCell(model_.ingredientRow(), dishgrid::kNameColumn);
    return;
  }
  // A typed amount is written first; the editor would otherwise write its
  // old text over the calculator's result.
  finishEditing(ingredientGrid_);
  // The amount is read only now, after the typed text has been posted, so a 50 just typed over a
  // 20 starts the calculator at 50.
  ingredientGrid_->setFocus();
  const zelk::Result<double> amount = model_.currentAmount();
  if (!dm_.prompter().show(amount.outcome())) return;
  const std::optional<double> value = calculator(amount.value());
  if (!value) return;
  dm_.prompter().show(model_.setAmount(*value));
  queuePanelRefresh();
  // Goes on to the price, as Enter on a typed amount does.
  editIngredientCell(model_.ingredientRecordRow(), dishgrid::kPriceColumn);
}

// Here the calculator serves by itself, and its number is dropped.
void DishLibraryWindow::CalculatorClick() { (void)calculator(0.0); }

void DishLibraryWindow::DeleteDishClick(bool ask) {
  if (!model_.hasDish() || appendedPageShown()) return;
  // An open name entry ends before its dish is deleted.
  setDishGridEditing(false);
  if (!dm_.prompter().show(model_.deleteDish(ask))) return;
  refreshPanel();
}

void DishLibraryWindow::DeleteIngredientClick(bool ask) {
  if (!model_.hasIngredient() || appendedPageShown()) return;
  // An outcome that is not ok and has no text is the answer No; a failure with a text is shown
  // below, and the panel is refreshed then too.
  const zelk::Outcome deleted = model_.deleteIngredient(ask);
  // Only the answer No leaves the window as it was.
  if (!deleted.ok() && deleted.failure().text.isEmpty()) return;
  dm_.prompter().show(deleted);
  refreshPanel();
}

void DishLibraryWindow::RefreshAllClick() { refreshAllDishes(); }

void DishLibraryWindow::refreshAllDishes() {
  if (!dm_.prompter().confirm(
          QStringLiteral("此操作将重新计算全部菜肴数据，以修正由于导入旧版数据而造成的数据误差。\n"
                         "这会耗费几分钟的时间，要继续吗？")))
    return;
  zelk::Outcome done;
  {
    // The flag lasts to the end of this block and no further. The busy panel lets queued events
    // run, so refreshes must be held off during the work, but showCategoryAgain after it needs
    // refreshPanel to act.
    zelk::FlagGuard busy(busy_);
    const auto prepared = model_.prepareRefresh();
    if (!dm_.prompter().show(prepared.outcome())) return;
    const auto& range = prepared.value();
    // No range means there is nothing to recompute; the busy panel is not opened then.
    if (!range) return;
    busyPanel_->begin(QStringLiteral(" 刷新菜肴库"), QStringLiteral("正在重新计算菜肴数据，请稍后...."),
                      range->count, range->start);
    // The callbacks run inside the work: the first moves the bar by dishes, the second shows the
    // ingredient count of the dish in hand.
    done = model_.refreshAll([this](int dish, int) { busyPanel_->setPosition(dish); },
                             [this](int ingredients) { busyPanel_->setSecondCount(ingredients); });
    busyPanel_->end();
  }
  // The list is shown anew before the outcome is reported, and also after a failure, since some
  // dishes may already have been recomputed.
  showCategoryAgain();
  dm_.prompter().show(done);
}

void DishLibraryWindow::ReferenceButtonClick() {
  referenceBox_->flip(zelk::ReadReferenceWeight(ctx_));
}

void DishLibraryWindow::SetReferenceWeight(double grams) {
  // A weight the model does not take over leaves the box and the panel as they are.
  if (!model_.setReferenceWeight(grams)) return;
  referenceBox_->showWeight(model_.referenceWeight());
  refreshPanel();
}

void DishLibraryWindow::SetReferenceWeightClick() {
  ReferenceWeightWindow dialog(ctx_, dm_.prompter(), this);
  if (runReferenceWindow)
    runReferenceWindow(dialog);
  else
    dialog.exec();
  // The dialog's result is not looked at; the stored weight is read again however it was closed.
  model_.reloadReferenceWeight();
  referenceBox_->showWeight(model_.referenceWeight());
  refreshPanel();
}

void DishLibraryWindow::MarginChanged(int margin) {
  // A refresh that sets the box itself must not be taken for an entry.
  if (busy_) return;
  // Compared first because leaving the box without a change comes here too, and that must not
  // write to the dish.
  const zelk::Result<bool> differs = model_.marginDiffers(margin);
  if (!dm_.prompter().show(differs.outcome()) || !differs.value()) return;
  dm_.prompter().show(model_.setMargin(margin));
  refreshPanel();
}

void DishLibraryWindow::EditCategoriesClick() { editCategories(); }

void DishLibraryWindow::editCategories() {
  CategoryEditorWindow editor(dm_.context().appFolder(), zelk::DishLibraryFiles::categoryFolder(),
                              dm_.prompter(), this);
  editor.exec();
  // The library is marked as changed only if the editor wrote something, but the buttons are read
  // again in either case.
  if (editor.changed()) changed();
  loadCategoryButtons();
  showCategoryAgain();
}

void DishLibraryWindow::MoveDishClick() {
  DishMoveWindow move(dm_.dishLibrary, zelk::DishLibraryFiles::categoryFolder(), this);
  if (!move.ready()) return;
  move.exec();
  if (move.moved()) changed();
  // Dishes may have left the category on view, so its list is shown again.
  showCategoryAgain();
}

// sets_ gets its turn before the file is written, so that what it still holds can be dealt with
// first. Buttons and list are shown again after a failure as well.
void DishLibraryWindow::save() {
  sets_->beforeFileCommand();
  const zelk::Outcome saved = files_.saveCommand();
  dm_.prompter().show(saved);
  // Saved or not, the command ends the ingredient entry.
  closeIngredientPickers();
  loadCategoryButtons();
  showCategoryAgain();
}

void DishLibraryWindow::saveAs() {
  // The link is taken before saving because showing the category again loses the current dish;
  // returnToDish finds it again by this link.
  const zelk::Result<QString> link = model_.currentDishLink();
  if (!dm_.prompter().show(link.outcome())) return;
  dm_.prompter().show(files_.saveAsCommand());
  showCategoryAgain();
  returnToDish(link.value());
}

void DishLibraryWindow::returnToDish(const QString& link) {
  const zelk::Result<bool> returned = model_.returnToDish(link);
  if (!dm_.prompter().show(returned.outcome()) || !returned.value()) return;
  showStatus();
  refreshPanel();
}

// Opens a library or appends one to the present one. After a failure the shown category is read
// again; after appending, the page of the appended dishes comes up; after a plain open, the new
// captions are loaded before the first category is chosen.
void DishLibraryWindow::open(bool append) {
  sets_->beforeFileCommand();
  const auto opened =
      files_.openCommand(append ? zelk::DishOpenMode::Append : zelk::DishOpenMode::Open);
  if (!dm_.prompter().show(opened.outcome())) {
    showCategoryAgain();
    return;
  }
  for (const QString& notice : opened.value().notices) dm_.prompter().inform(notice);
  if (append) {
    sets_->showAppendedPage();
    return;
  }
  loadCategoryButtons();
  FlatSpeedButtonClick(0);
}

void DishLibraryWindow::newLibrary() {
  sets_->beforeFileCommand();
  dm_.prompter().show(files_.newCommand());
  // Done whether or not the command succeeded, so the window shows the tables as they now are.
  loadCategoryButtons();
  FlatSpeedButtonClick(0);
}

QString DishLibraryWindow::panelText(int row, int column) const {
  const QTableWidgetItem* item = panel_->item(row, column);
  // A cell not yet written has no item and reads as empty text.
  return item ? item->text() : QString();
}

QString DishLibraryWindow::statusText(int panel) const {
  return panel == 0 ? status0_->text() : status1_->text();
}

void DishLibraryWindow::keyPressEvent(QKeyEvent* e) {
  if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) {
    // Enter is used up here in every case, so it cannot reach the dialog's default button.
    e->accept();
    // Enter on a dish of the grid (not in its editor) leads on to the
    // dish's ingredients, as Enter after its name does.
    if (focusWidget() == dishGrid_ && !busy_ && !appendedPageShown()) DBGrid1Enter();
    return;
  }
  QDialog::keyPressEvent(e);
}

// Escape in a dialog calls reject(), which would hide it without asking; through close() it takes
// the path of closeEvent, where closing can be refused.
void DishLibraryWindow::reject() { close(); }

void DishLibraryWindow::showEvent(QShowEvent* e) {
  QDialog::showEvent(e);
  // The dish grid starts with the focus, so the arrow keys and Enter work at once.
  dishGrid_->setFocus();
}

// First sets_ finishes its part, then the model may refuse, which keeps the window open with its
// tables. They are closed only after that, because a window that stays open still needs them.
void DishLibraryWindow::closeEvent(QCloseEvent* e) {
  sets_->beforeClose();
  if (!dm_.prompter().show(model_.close())) {
    e->ignore();
    return;
  }
  files_.closeTables();
  e->accept();
  // Ends exec() without asking again (the base close would reject, which
  // comes back here).
  QDialog::done(QDialog::Rejected);
}

// Before the constructor has made sets_ there is no appended page, and the answer is false.
bool DishLibraryWindow::appendedPageShown() const { return sets_ && sets_->appendedShown(); }

void DishLibraryWindow::dishSearchRequested() { sets_->SearchClick(); }

void DishLibraryWindow::clearLibraryRequested() { sets_->ClearClick(); }
