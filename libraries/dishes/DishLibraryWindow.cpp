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
#include "core/routines/Reported.h"
#include "core/routines/UnitsAndText.h"
#include "core/settings/Settings.h"
#include "platform/dialogs/Dialogs.h"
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
using zelk::dayfields::kLink;
using zelk::dayfields::kCategory;
using zelk::dayfields::kIngredientName;
using zelk::dayfields::kAmount;
const QString kUnitPrice = QStringLiteral("单价");

// The dish row colours: the current row, the others.
const QColor kOtherDish(242, 248, 231);

QString styleFor(const QColor& others) {
  return QStringLiteral(
             "QTableView { background: %1; selection-background-color: rgb(234,237,99);"
             " selection-color: black; color: black; }")
      .arg(others.name());
}

// Whether the table has a current row (a new one being entered counts).
bool hasRow(const db::Table& t) { return t.isOpen() && (!t.isEmpty() || t.state() == db::State::Insert); }

}  // namespace

DishLibraryWindow::DishLibraryWindow(zelk::AppContext& ctx, DataModule& dm, QWidget* parent)
    : QDialog(parent), ctx_(ctx), dm_(dm), files_(ctx, dm) {
  setObjectName(QStringLiteral("Form_CYBase"));
  setWindowTitle(QStringLiteral("成品菜肴库管理窗口"));
  setModal(true);
  referenceWeight_ = zelk::ReadReferenceWeight();
  files_.dishCategory = ctx_.dishCategory;
  zelk::ShowFailure(files_.start());
  dishModel_ = std::make_unique<dishgrid::DishModel>(dm_.DBTable_CyBaseM);
  dishModel_->setColumns({{kName, QStringLiteral("菜肴名称")}});
  dishModel_->setReadOnly(true);
  dishModel_->named = [this](const QString& name) { return nameDish(name); };
  ingredientModel_ = std::make_unique<dishgrid::IngredientModel>(dm_.DBTable_CyBaseS);
  ingredientModel_->setColumns({{kIngredientName, QStringLiteral("主料名称")},
                                {kAmount, QStringLiteral("用量(克)")},
                                {kUnitPrice, QStringLiteral("净料单价(元/千克)")}});
  ingredientModel_->posted = [this](const QString& field) { afterIngredientPosted(field); };
  sets_ = new DishSetCommands(dm_, files_, this);
  sets_->categoriesShown = [this] {
    loadCategoryButtons();
    FlatSpeedButtonClick(files_.dishCategory == 16 ? 16 : -1);
  };
  sets_->refresh = [this] { refreshPanel(); };
  sets_->holdStatus = [this](bool on) {
    statusHeld_ = on;
    if (!on) showStatus();
  };
  sets_->save = [this] { N_SaveClick(); };
  buildLayout();
  print_ = new DishPrintCommands(dm_, files_, this);
  for (QPushButton* b : findChildren<QPushButton*>()) b->setAutoDefault(false);
  busyPanel_ = new BusyPanel(this);
  loadCategoryButtons();
  FlatSpeedButtonClick(files_.dishCategory >= 0 && files_.dishCategory < 16 ? -1 : 16);
  resize(1260, 760);
}

DishLibraryWindow::~DishLibraryWindow() {
  dishGrid_->setModel(nullptr);
  ingredientGrid_->setModel(nullptr);
}

QAction* DishLibraryWindow::addItem(QMenu* menu, const char* name, const QString& caption,
                                    std::function<void()> run) {
  QAction* a = menu->addAction(caption);
  a->setObjectName(QString::fromLatin1(name));
  connect(a, &QAction::triggered, this, [run] { zelk::Reported([&] { run(); }); });
  return a;
}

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
    b->setAutoExclusive(true);
    b->setObjectName(i == 16 ? QStringLiteral("FlatSpeedButton_All")
                             : QStringLiteral("FlatSpeedButton_L%1").arg(i));
    if (i == 16) b->setText(QStringLiteral("全部菜肴"));
    connect(b, &QPushButton::clicked, this,
            [this, i] { zelk::Reported([&] { FlatSpeedButtonClick(i); }); });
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
  connect(editCategories, &QToolButton::clicked, this,
          [this] { zelk::Reported([&] { EditCategoriesClick(); }); });
  grid->addWidget(editCategories, 1, 0);
  auto* categoryMenu = new QMenu(categories);
  categoryMenu->setObjectName(QStringLiteral("PopupMenu_LB"));
  addItem(categoryMenu, "N_GhLB", QStringLiteral("更改菜肴类别"), [this] { EditCategoriesClick(); });
  categories->setContextMenuPolicy(Qt::CustomContextMenu);
  connect(categories, &QWidget::customContextMenuRequested, this,
          [categories, categoryMenu](const QPoint& at) {
            categoryMenu->popup(categories->mapToGlobal(at));
          });
  column->addWidget(sets_->categoryPages(categories));

  // ---- dishes and ingredients
  auto button = [this](const char* name, const QString& caption, const QString& hint,
                       std::function<void()> run) {
    auto* b = new QPushButton(caption, this);
    b->setObjectName(QString::fromLatin1(name));
    b->setToolTip(hint);
    connect(b, &QPushButton::clicked, this, [run] { zelk::Reported([&] { run(); }); });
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
  connect(margin_, &QSpinBox::editingFinished, this,
          [this] { zelk::Reported([&] { MarginChanged(margin_->value()); }); });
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
  referenceBox_->showWeight(referenceWeight_);
  referenceBox_->setFixedWidth(90);
  connect(referenceBox_, &ReferenceWeightBox::buttonPressed, this,
          [this] { zelk::Reported([&] { ReferenceButtonClick(); }); });
  connect(referenceBox_, &ReferenceWeightBox::weightEntered, this,
          [this](double grams) { zelk::Reported([&] { SetReferenceWeight(grams); }); });
  panel_ = new QTableWidget(3, zelk::kPanelColumns + 1, this);
  panel_->setObjectName(QStringLiteral("StringGrid_YY"));
  panel_->horizontalHeader()->hide();
  panel_->setVerticalHeaderLabels(
      {QString(), QStringLiteral("实际总量"), QStringLiteral("设定总量")});
  panel_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  QString energyUnit = zelk::ReadOptionString(QStringLiteral("能量单位"), QStringLiteral("Name"));
  if (energyUnit.isEmpty()) energyUnit = QStringLiteral("Kcal");
  const QStringList titles =
      QStringList{QStringLiteral("菜肴总量(g)")} + zelk::PanelTitles(energyUnit);
  for (int c = 0; c < titles.size(); ++c) panel_->setItem(0, c, new QTableWidgetItem(titles[c]));
  panel_->resizeColumnsToContents();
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

void DishLibraryWindow::buildGrids() {
  using dishgrid::DishGridDelegate;
  dishGrid_->setModel(dishModel_.get());
  dishGrid_->setSelectionBehavior(QAbstractItemView::SelectRows);
  dishGrid_->setSelectionMode(QAbstractItemView::SingleSelection);
  dishGrid_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  dishGrid_->horizontalHeader()->setStretchLastSection(true);
  dishGrid_->verticalHeader()->hide();
  dishGrid_->setStyleSheet(styleFor(kOtherDish));
  auto* dishEditors = new DishGridDelegate(DishGridDelegate::Grid::Dishes, dishGrid_);
  dishGrid_->setItemDelegate(dishEditors);
  connect(dishEditors, &DishGridDelegate::enterPressed, this,
          [this](int) { zelk::Reported([&] { DBGrid1Enter(); }); });
  dishGrid_->viewport()->installEventFilter(new dishgrid::GridMouse(
      dishGrid_, [this](int rows) { zelk::Reported([&] { moveDishRows(rows); }); },
      [this] { zelk::Reported([&] { DBGrid1DblClick(); }); }));

  ingredientGrid_->setModel(ingredientModel_.get());
  ingredientGrid_->setSelectionBehavior(QAbstractItemView::SelectRows);
  ingredientGrid_->setSelectionMode(QAbstractItemView::SingleSelection);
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
          [this](const QString& typed) { zelk::Reported([&] { IngredientNameEnter(typed); }); });
  connect(partEditors, &DishGridDelegate::enterPressed, this,
          [this](int column) { zelk::Reported([&] { DBGrid2Enter(column); }); });
  connect(partEditors, &DishGridDelegate::refused, this, [](int column) {
    ui::dialogs().message(ui::MsgKind::Warning, QString(),
                          column == dishgrid::kAmountColumn ? zelk::kAmountRefused
                                                            : zelk::kUnitPriceRefused,
                          ui::MsgButtons::Ok);
  });
  connect(partEditors, &DishGridDelegate::escapePressed, this,
          [this](int) { zelk::Reported([&] { dropUnnamedIngredientRow(); }); });
  connect(partEditors, &DishGridDelegate::editButtonClicked, this, [this](int column) {
    zelk::Reported([&] {
      if (column == dishgrid::kNameColumn)
        IngredientNameButtonClick();
      else
        AmountButtonClick();
    });
  });
  ingredientGrid_->viewport()->installEventFilter(new dishgrid::GridMouse(
      ingredientGrid_, [this](int rows) { zelk::Reported([&] { moveIngredientRows(rows); }); },
      [this] { zelk::Reported([&] { DBGrid2DblClick(); }); }));

  // The panel follows the current dish; one refresh per pass of the event
  // loop covers every change of the tables in it.
  // The grids' current rows follow the tables' cursors, also right after a
  // reset of their rows: a grid without a current row would take its first
  // row as current when it gets the focus back, and move the table there.
  connect(dishModel_.get(), &db::TableModel::currentRowChanged, this, [this](int row) {
    if (row >= 0 && dm_.DBTable_CyBaseM.state() != db::State::Insert) {
      zelk::FlagGuard syncing(syncing_);
      dishGrid_->setCurrentIndex(dishModel_->index(row, dishgrid::kNameColumn));
      dishGrid_->selectRow(row);
    }
    refreshPanel();
  });
  connect(ingredientModel_.get(), &db::TableModel::currentRowChanged, this, [this](int row) {
    if (row < 0 || dm_.DBTable_CyBaseS.state() == db::State::Insert) return;
    zelk::FlagGuard syncing(syncing_);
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
    connect(m, &QAbstractItemModel::modelReset, this, [this] {
      --syncing_;
      queuePanelRefresh();
    });
  }
  connect(dishGrid_->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
          [this](const QModelIndex& now) {
            if (busy_ || syncing_ || !now.isValid()) return;
            db::Table& m = dm_.DBTable_CyBaseM;
            // The new row being named is not a row to move to.
            if (!m.isOpen() || (m.state() == db::State::Insert && now.row() == m.recordCount()))
              return;
            if (m.recNo() != now.row() + 1) {
              zelk::Reported([&] {
                m.setRecNo(now.row() + 1);
                files_.filterDetails();
              });
            }
          });
  connect(ingredientGrid_->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
          [this](const QModelIndex& now) {
            if (busy_ || syncing_ || !now.isValid()) return;
            db::Table& s = dm_.DBTable_CyBaseS;
            if (!s.isOpen() || (s.state() == db::State::Insert && now.row() == s.recordCount()))
              return;
            if (s.recNo() != now.row() + 1) zelk::Reported([&] { s.setRecNo(now.row() + 1); });
          });
}

void DishLibraryWindow::loadCategoryButtons() {
  const auto loaded =
      zelk::LoadCategoryButtons(zelk::DishLibraryFiles::categoryFolder(), QString());
  if (!zelk::ShowFailure(loaded.outcome())) return;
  const zelk::CategoryButtons& b = loaded.value();
  for (int i = 0; i < 16; ++i) {
    categoryButtons_[size_t(i)]->setText(b.captions[size_t(i)]);
    categoryButtons_[size_t(i)]->setVisible(i < b.visible);
  }
}

void DishLibraryWindow::FlatSpeedButtonClick(int position) {
  int category = 16;
  if (position < 0) {
    category = files_.dishCategory;
    // The button that shows this category's caption.
    const QString caption =
        zelk::ReadCategoryCaption(zelk::DishLibraryFiles::categoryFolder(), category);
    for (int i = 0; i < 16; ++i)
      if (!caption.isEmpty() && categoryButtons_[size_t(i)]->text() == caption)
        categoryButtons_[size_t(i)]->setChecked(true);
  } else if (position < 16) {
    const auto found = zelk::FindCategoryNumber(zelk::DishLibraryFiles::categoryFolder(),
                                                categoryButtons_[size_t(position)]->text());
    if (!zelk::ShowFailure(found.outcome())) return;
    category = found.value() < 0 ? 16 : found.value();
    categoryButtons_[size_t(position)]->setChecked(true);
  } else {
    categoryButtons_[16]->setChecked(true);
  }
  files_.dishCategory = category;
  ctx_.dishCategory = category;
  statusHeld_ = false;
  setDishGridEditing(false);
  {
    zelk::FlagGuard rewriting(dm_.flags.dishRewrite);
    files_.FilterDishCategory(category);
    files_.filterDetails();
  }
  showStatus();
  refreshPanel();
}

void DishLibraryWindow::showStatus() {
  status0_->setText(QStringLiteral(" 菜肴库名: ") + QFileInfo(files_.libraryFile).fileName());
  if (statusHeld_) return;
  db::Table& m = dm_.DBTable_CyBaseM;
  const int count = m.isOpen() ? m.recordCount() : 0;
  const int c = files_.dishCategory;
  QString text;
  if (sets_->appendedShown()) {
    text = sets_->appendedStatus(count);
  } else if (c == 16) {
    text = QStringLiteral(" 全部 %1 种菜肴").arg(count);
  } else if (count > 0) {
    const QString caption = zelk::ReadCategoryCaption(zelk::DishLibraryFiles::categoryFolder(), c);
    text = caption.isEmpty() ? QStringLiteral(" 分类%1(暂未命名) %2 种菜肴").arg(c + 1).arg(count)
                             : QStringLiteral(" %1 %2 种菜肴").arg(caption).arg(count);
  }
  status1_->setText(text);
}

void DishLibraryWindow::queuePanelRefresh() {
  if (panelQueued_) return;
  panelQueued_ = true;
  QTimer::singleShot(0, this, [this] {
    panelQueued_ = false;
    refreshPanel();
  });
}

void DishLibraryWindow::refreshPanel() {
  if (busy_) return;
  zelk::FlagGuard busy(busy_);
  const zelk::DishPanel p = zelk::CurrentDishPanel(dm_, referenceWeight_);
  auto put = [this](int row, int column, const QString& text) {
    QTableWidgetItem* item = panel_->item(row, column);
    if (!item) panel_->setItem(row, column, item = new QTableWidgetItem);
    item->setText(text);
  };
  put(1, 0, p.total);
  put(2, 0, QString::number(referenceWeight_));
  for (int c = 0; c < zelk::kPanelColumns; ++c) {
    put(1, c + 1, p.actual[size_t(c)]);
    put(2, c + 1, p.scaled[size_t(c)]);
  }
  db::Table& m = dm_.DBTable_CyBaseM;
  const bool has = m.isOpen() && !m.isEmpty();
  margin_->setEnabled(has);
  margin_->setValue(has ? m.field(QStringLiteral("毛利率")).asInteger() : 0);
  price_->setText(has ? m.field(QStringLiteral("售价")).asString() : QString());
  if (has && m.state() != db::State::Insert) dishGrid_->selectRow(m.recNo() - 1);
  const QString dishName = has ? m.field(kName).asString() : QString();
  dishNamePanel_->setText(QStringLiteral(" ") + dishName);
  const QString category = has ? m.field(kCategory).asString() : QString();
  categoryLabel_->setText(category.isEmpty() ? QString()
                                             : zelk::ReadCategoryCaption(
                                                   zelk::DishLibraryFiles::categoryFolder(),
                                                   category.toInt()));
  showStatus();
}

void DishLibraryWindow::changed() { files_.state = zelk::DishLibraryState::Changed; }

// ---- dishes ------------------------------------------------------------------------

void DishLibraryWindow::setDishGridEditing(bool on) { dishModel_->setReadOnly(!on); }

void DishLibraryWindow::startDishRow() {
  db::Table& m = dm_.DBTable_CyBaseM;
  if (!m.isOpen()) return;
  {
    zelk::FlagGuard busy(busy_);
    zelk::FlagGuard rewriting(dm_.flags.dishRewrite);
    dishGrid_->setFocus();
    if (m.state() != db::State::Insert) {
      setDishGridEditing(true);
      m.append();
    }
    // A dish without a name has no ingredients yet.
    if (dm_.DBTable_CyBaseS.isOpen()) dm_.DBTable_CyBaseS.applyFilter(db::Filter::nothing());
    const QModelIndex at = dishModel_->index(m.recordCount(), dishgrid::kNameColumn);
    dishGrid_->setCurrentIndex(at);
    dishGrid_->edit(at);
  }
  changed();
  dishAddMode_ = 1;
}

void DishLibraryWindow::AddDishClick() {
  if (files_.dishCategory == 16) {
    ui::warn(QStringLiteral("请选择菜肴类别"));
    return;
  }
  if (dm_.DBTable_CyBaseM.state() != db::State::Insert) {
    // A new name refused or taken back leaves the grid on this dish.
    const QString link = currentDishLink();
    {
      zelk::FlagGuard rewriting(dm_.flags.dishRewrite);
      files_.FilterDishCategory(files_.dishCategory);
    }
    returnToDish(link);
  }
  startDishRow();
}

void DishLibraryWindow::DBGrid1DblClick() {
  if (appendedPageShown()) return;
  if (files_.dishCategory == 16) {
    ui::inform(QStringLiteral("请选择菜肴类别"));
    return;
  }
  startDishRow();
}

void DishLibraryWindow::RenameDishClick() {
  db::Table& m = dm_.DBTable_CyBaseM;
  if (!m.isOpen() || m.isEmpty() || appendedPageShown()) return;
  dishGrid_->setFocus();
  setDishGridEditing(true);
  const QModelIndex at = dishModel_->index(m.recNo() - 1, dishgrid::kNameColumn);
  dishGrid_->setCurrentIndex(at);
  dishGrid_->edit(at);
  dishAddMode_ = 0;
}

bool DishLibraryWindow::nameDish(const QString& name) {
  // A message shown below takes the focus from the editor, which writes
  // its text again: once is enough.
  if (naming_) return true;
  zelk::FlagGuard naming(naming_);
  dishNameRefused_ = false;
  db::Table& m = dm_.DBTable_CyBaseM;
  const bool adding = m.state() == db::State::Insert;
  const int category = adding ? files_.dishCategory : m.field(kCategory).asString().toInt();
  const zelk::Outcome named = zelk::NameDish(dm_, name, category);
  if (!named) {
    dishNameRefused_ = true;
    {
      zelk::FlagGuard rewriting(dm_.flags.dishRewrite);
      if (editing(m)) m.cancel();
    }
    setDishGridEditing(false);
    files_.filterDetails();
    zelk::ShowFailure(named);
    queuePanelRefresh();
    return false;
  }
  files_.state = zelk::DishLibraryState::NameAccepted;
  showStatus();
  queuePanelRefresh();
  return true;
}

void DishLibraryWindow::DBGrid1Enter() {
  setDishGridEditing(false);
  if (dishNameRefused_) {
    dishNameRefused_ = false;
    dishGrid_->setFocus();
    return;
  }
  db::Table& m = dm_.DBTable_CyBaseM;
  if (!m.isOpen()) return;
  if (!hasRow(m) || m.field(kName).asString().isEmpty()) {
    ui::inform(QStringLiteral("菜肴名称不能为空！"));
    {
      zelk::FlagGuard rewriting(dm_.flags.dishRewrite);
      if (m.state() == db::State::Insert) m.cancel();
    }
    files_.filterDetails();
    dishGrid_->setFocus();
    refreshPanel();
    return;
  }
  changed();
  files_.filterDetails();
  refreshPanel();
  // On to the ingredients: the first one's name of a new dish.
  db::Table& s = dm_.DBTable_CyBaseS;
  if (dishAddMode_ == 1 || s.isEmpty()) {
    startIngredientRow();
  } else {
    ingredientGrid_->setFocus();
    ingredientGrid_->setCurrentIndex(ingredientModel_->index(s.recNo() - 1, dishgrid::kNameColumn));
  }
}

void DishLibraryWindow::moveDishRows(int rows) {
  db::Table& m = dm_.DBTable_CyBaseM;
  if (busy_ || !m.isOpen() || m.isEmpty() || m.state() == db::State::Insert) return;
  const int to = qBound(1, m.recNo() + rows, m.recordCount());
  if (to == m.recNo()) return;
  m.setRecNo(to);
  files_.filterDetails();
  refreshPanel();
}

// ---- ingredients ------------------------------------------------------------------

void DishLibraryWindow::editIngredientCell(int row, int column) {
  zelk::FlagGuard busy(busy_);
  const QModelIndex at = ingredientModel_->index(row, column);
  if (!at.isValid()) return;
  ingredientGrid_->setFocus();
  ingredientGrid_->setCurrentIndex(at);
  if (QWidget* open = ingredientGrid_->indexWidget(at))
    open->setFocus();
  else
    ingredientGrid_->edit(at);
}

void DishLibraryWindow::finishEditing(QTableView* grid) {
  QWidget* open = grid->indexWidget(grid->currentIndex());
  if (!open) return;
  const QPointer<QWidget> alive(open);
  emit grid->itemDelegate()->commitData(open);
  if (alive && grid->indexWidget(grid->currentIndex()) == alive)
    emit grid->itemDelegate()->closeEditor(alive, QAbstractItemDelegate::NoHint);
}

void DishLibraryWindow::startIngredientRow() {
  db::Table& s = dm_.DBTable_CyBaseS;
  if (!s.isOpen()) return;
  {
    zelk::FlagGuard busy(busy_);
    if (s.state() != db::State::Insert) {
      s.checkBrowseMode();
      s.append();
    }
  }
  editIngredientCell(s.recordCount(), dishgrid::kNameColumn);
}

// A row started for an ingredient and left without a name is taken back,
// as leaving a new grid row by Escape does.
void DishLibraryWindow::dropUnnamedIngredientRow() {
  db::Table& s = dm_.DBTable_CyBaseS;
  if (!s.isOpen() || s.state() != db::State::Insert ||
      !s.field(kIngredientName).asString().isEmpty())
    return;
  {
    zelk::FlagGuard busy(busy_);
    s.cancel();
  }
  if (!s.isEmpty())
    ingredientGrid_->setCurrentIndex(ingredientModel_->index(s.recNo() - 1, dishgrid::kNameColumn));
}

void DishLibraryWindow::DBGrid2DblClick() {
  if (appendedPageShown()) return;
  dishAddMode_ = 1;
  startIngredientRow();
}

void DishLibraryWindow::EditIngredientNameClick() {
  db::Table& s = dm_.DBTable_CyBaseS;
  if (!s.isOpen() || appendedPageShown()) return;
  if (s.isEmpty() && s.state() != db::State::Insert) {
    startIngredientRow();
    return;
  }
  const int row = s.state() == db::State::Insert ? s.recordCount() : s.recNo() - 1;
  editIngredientCell(row, dishgrid::kNameColumn);
}

void DishLibraryWindow::IngredientNameEnter(const QString& typed) {
  db::Table& m = dm_.DBTable_CyBaseM;
  db::Table& s = dm_.DBTable_CyBaseS;
  if (!s.isOpen()) return;
  auto takeBack = [&s] {
    if (editing(s)) s.cancel();
  };
  if (!m.isOpen() || m.isEmpty() || m.state() == db::State::Insert ||
      m.field(kName).asString().isEmpty()) {
    takeBack();
    ui::inform(QStringLiteral("菜肴名称不能为空\n先要在左框中添加菜肴名称。"));
    return;
  }
  if (typed.isEmpty()) {
    takeBack();
    return;
  }
  changed();
  // The row whose name was typed: a new one, or the grid's current one.
  const QModelIndex at = ingredientGrid_->currentIndex();
  if (s.state() != db::State::Insert && at.isValid() && at.row() < s.recordCount() &&
      s.recNo() != at.row() + 1)
    s.setRecNo(at.row() + 1);
  if (!zelk::ResetQueryList(dm_)) {
    takeBack();
    return;
  }
  // The entered food is filed under its dish's category, also in the
  // view of all categories.
  const int shownCategory = ctx_.dishCategory;
  ctx_.dishCategory = m.field(kCategory).asString().toInt();
  bool entered = false;
  const bool done = zelk::Reported([&] {
    const zelk::FoodLookupResult found = zelk::SearchFoodTable(dm_, typed, 1);
    switch (found.action) {
      case zelk::FoodLookupResult::Action::EnterFood:
        zelk::EnterCandidate(dm_, 1);
        entered = true;
        break;
      case zelk::FoodLookupResult::Action::ShowPickList: {
        PickList list(dm_, this);
        if (runPickList)
          runPickList(list);
        else
          list.exec();
        entered = list.picked();
        break;
      }
      case zelk::FoodLookupResult::Action::ShowMessage: ui::warn(found.message); break;
      case zelk::FoodLookupResult::Action::Nothing: break;
    }
  });
  ctx_.dishCategory = shownCategory;
  if (!done || !entered) {
    takeBack();
    ingredientGrid_->setFocus();
    return;
  }
  // The new food's values for the amount the row has (none yet on a new row).
  zelk::ShowFailure(zelk::LookupIngredient(dm_));
  queuePanelRefresh();
  editIngredientCell(s.recNo() - 1, dishgrid::kAmountColumn);
}

void DishLibraryWindow::afterIngredientPosted(const QString& field) {
  changed();
  db::Table& s = dm_.DBTable_CyBaseS;
  lastPostedField_ = field;
  lastPostedRow_ = s.recNo();
  if (field == kUnitPrice) {
    zelk::ShowFailure(zelk::CalcSellingPrice(dm_));
  } else if (field == kAmount) {
    db::TableFreeze frozen(s);
    zelk::ShowFailure(zelk::LookupIngredient(dm_));
  }
  queuePanelRefresh();
}

void DishLibraryWindow::DBGrid2Enter(int column) {
  db::Table& s = dm_.DBTable_CyBaseS;
  if (!s.isOpen()) return;
  const QString field = column == dishgrid::kAmountColumn ? kAmount : kUnitPrice;
  const bool recomputed = lastPostedField_ == field && lastPostedRow_ == s.recNo();
  lastPostedField_.clear();
  const bool named = hasRow(s) && !s.field(kIngredientName).asString().isEmpty();
  if (column == dishgrid::kAmountColumn) {
    if (named && !recomputed) {
      changed();
      db::TableFreeze frozen(s);
      zelk::ShowFailure(zelk::LookupIngredient(dm_));
    }
    editIngredientCell(s.recNo() - 1, dishgrid::kPriceColumn);
    queuePanelRefresh();
    return;
  }
  if (column != dishgrid::kPriceColumn) return;
  changed();
  if (named && !recomputed && !s.field(kUnitPrice).isNull() && !s.field(kAmount).isNull())
    zelk::ShowFailure(zelk::CalcSellingPrice(dm_));
  queuePanelRefresh();
  // The next row's amount, or past the last row a new row's name.
  const int row = s.recNo();
  if (s.state() != db::State::Insert && row < s.recordCount()) {
    {
      zelk::FlagGuard busy(busy_);
      s.setRecNo(row + 1);
    }
    editIngredientCell(row, dishgrid::kAmountColumn);
  } else {
    startIngredientRow();
  }
}

void DishLibraryWindow::moveIngredientRows(int rows) {
  db::Table& s = dm_.DBTable_CyBaseS;
  if (busy_ || !s.isOpen() || s.isEmpty() || s.state() == db::State::Insert) return;
  const int to = qBound(1, s.recNo() + rows, s.recordCount());
  if (to != s.recNo()) s.setRecNo(to);
}

void DishLibraryWindow::IngredientNameButtonClick() { ingredientPickerRequested(); }

std::optional<double> DishLibraryWindow::calculator(double current) {
  if (runCalculator) return runCalculator(current);
  zelk::CalculatorDialog calculator(this, current);
  if (calculator.exec() != QDialog::Accepted) return std::nullopt;
  return calculator.result();
}

void DishLibraryWindow::AmountButtonClick() {
  db::Table& s = dm_.DBTable_CyBaseS;
  if (!s.isOpen()) return;
  if (!hasRow(s) || s.field(kIngredientName).asString().isEmpty()) {
    ui::warn(QStringLiteral(" 请先录入食物名称！"));
    editIngredientCell(s.state() == db::State::Insert ? s.recordCount() : qMax(s.recNo() - 1, 0),
                       dishgrid::kNameColumn);
    return;
  }
  // A typed amount is written first; the editor would otherwise write its
  // old text over the calculator's result.
  finishEditing(ingredientGrid_);
  ingredientGrid_->setFocus();
  zelk::FlagGuard target(calculatorTarget_);
  const std::optional<double> value =
      calculator(s.field(kAmount).isNull() ? 0.0 : s.field(kAmount).asFloat());
  if (!value) return;
  changed();
  {
    db::TableFreeze frozen(s);
    if (!editing(s)) s.edit();
    s.setValue(kAmount, zelk::RoundDecimals(10, *value));
    zelk::ShowFailure(zelk::LookupIngredient(dm_));
  }
  queuePanelRefresh();
  editIngredientCell(s.recNo() - 1, dishgrid::kPriceColumn);
}

void DishLibraryWindow::CalculatorClick() { (void)calculator(0.0); }

void DishLibraryWindow::DeleteDishClick(bool ask) {
  db::Table& m = dm_.DBTable_CyBaseM;
  if (!hasRow(m) || appendedPageShown()) return;
  setDishGridEditing(false);
  const QString name = m.field(QStringLiteral("Name")).asString();
  if (ask && !name.isEmpty() &&
      ui::dialogs().message(
          ui::MsgKind::Information, QString(),
          QStringLiteral("将要删除“") + name + QStringLiteral("”及其全部配料，\n确定删除吗？"),
          ui::MsgButtons::YesNo) != ui::MsgResult::Yes)
    return;
  if (!zelk::ShowFailure(zelk::DeleteDish(dm_))) return;
  changed();
  files_.filterDetails();
  refreshPanel();
}

void DishLibraryWindow::DeleteIngredientClick(bool ask) {
  db::Table& s = dm_.DBTable_CyBaseS;
  if (!hasRow(s) || appendedPageShown()) return;
  const QString name = s.field(kIngredientName).asString();
  if (ask && !name.isEmpty() &&
      ui::dialogs().message(ui::MsgKind::Information, QString(),
                            QStringLiteral("将要删除“") + name + QStringLiteral("”\n\n继续吗？"),
                            ui::MsgButtons::YesNo) != ui::MsgResult::Yes)
    return;
  zelk::ShowFailure(zelk::DeleteIngredient(dm_));
  changed();
  refreshPanel();
}

void DishLibraryWindow::RefreshAllClick() {
  if (!ui::confirm(
          QStringLiteral("此操作将重新计算全部菜肴数据，以修正由于导入旧版数据而造成的数据误差。\n"
                         "这会耗费几分钟的时间，要继续吗？")))
    return;
  db::Table& m = dm_.DBTable_CyBaseM;
  if (!m.isOpen()) return;
  zelk::Outcome done;
  {
    zelk::FlagGuard busy(busy_);
    int count = 0;
    {
      zelk::FlagGuard rewriting(dm_.flags.dishRewrite);
      m.checkBrowseMode();
      m.setFiltered(false);
      count = m.recordCount();
    }
    int start = dm_.libraryRecalcResumeRecNo;
    if (start < 1 || start > count) start = 1;
    busyPanel_->begin(QStringLiteral(" 刷新菜肴库"), QStringLiteral("正在重新计算菜肴数据，请稍后...."),
                      count, start - 1);
    done = zelk::RefreshAllDishes(
        dm_, [this](int dish, int) { busyPanel_->setPosition(dish); },
        [this](int ingredients) { busyPanel_->setSecondCount(ingredients); });
    busyPanel_->end();
  }
  changed();
  FlatSpeedButtonClick(files_.dishCategory == 16 ? 16 : -1);
  if (!zelk::ShowFailure(done)) return;
  ui::inform(QStringLiteral(
      "全部数据刷新修正完毕。\n若中途有“食物名称有误”等提示而修改过数据者，则需再次刷新。"));
}

void DishLibraryWindow::ReferenceButtonClick() {
  referenceBox_->flip(zelk::ReadReferenceWeight());
}

void DishLibraryWindow::SetReferenceWeight(double grams) {
  // Below one gram nothing changes.
  if (!zelk::WriteReferenceWeight(grams)) return;
  referenceWeight_ = zelk::ReadReferenceWeight();
  referenceBox_->showWeight(referenceWeight_);
  refreshPanel();
}

void DishLibraryWindow::SetReferenceWeightClick() {
  ReferenceWeightWindow dialog(this);
  if (runReferenceWindow)
    runReferenceWindow(dialog);
  else
    dialog.exec();
  referenceWeight_ = zelk::ReadReferenceWeight();
  referenceBox_->showWeight(referenceWeight_);
  refreshPanel();
}

void DishLibraryWindow::MarginChanged(int margin) {
  db::Table& m = dm_.DBTable_CyBaseM;
  if (busy_ || !m.isOpen() || m.isEmpty()) return;
  const int before = m.field(QStringLiteral("毛利率")).asInteger();
  if (before == margin) return;
  if (margin >= 100) {
    ui::inform(QStringLiteral("毛利率须小于100%，售价未改。"));
    refreshPanel();
    return;
  }
  m.edit();
  m.setValue(QStringLiteral("毛利率"), margin);
  m.post();
  zelk::ShowFailure(zelk::CalcSellingPrice(dm_));
  changed();
  refreshPanel();
}

void DishLibraryWindow::EditCategoriesClick() {
  CategoryEditorWindow editor(zelk::DishLibraryFiles::categoryFolder(), this);
  editor.exec();
  if (editor.changed()) changed();
  loadCategoryButtons();
  FlatSpeedButtonClick(files_.dishCategory == 16 ? 16 : -1);
}

void DishLibraryWindow::MoveDishClick() {
  DishMoveWindow move(dm_, zelk::DishLibraryFiles::categoryFolder(), this);
  move.exec();
  if (move.moved()) changed();
  FlatSpeedButtonClick(files_.dishCategory == 16 ? 16 : -1);
}

void DishLibraryWindow::N_SaveClick() {
  sets_->beforeFileCommand();
  const zelk::Outcome saved = files_.saveCommand();
  zelk::ShowFailure(saved);
  loadCategoryButtons();
  FlatSpeedButtonClick(files_.dishCategory == 16 ? 16 : -1);
}

void DishLibraryWindow::N_SaveAsClick() {
  const QString link = currentDishLink();
  zelk::ShowFailure(files_.saveAsCommand());
  FlatSpeedButtonClick(files_.dishCategory == 16 ? 16 : -1);
  returnToDish(link);
}

QString DishLibraryWindow::currentDishLink() {
  db::Table& m = dm_.DBTable_CyBaseM;
  if (!m.isOpen() || m.isEmpty() || m.state() == db::State::Insert) return QString();
  return m.field(kLink).asString();
}

void DishLibraryWindow::returnToDish(const QString& link) {
  db::Table& m = dm_.DBTable_CyBaseM;
  if (link.isEmpty() || !m.isOpen()) return;
  const int column = m.fieldIndex(kLink);
  for (int r = 0; r < m.recordCount(); ++r) {
    if (m.valueAt(r, column).toString() != link) continue;
    {
      zelk::FlagGuard rewriting(dm_.flags.dishRewrite);
      m.setRecNo(r + 1);
      files_.filterDetails();
    }
    showStatus();
    refreshPanel();
    return;
  }
}

void DishLibraryWindow::N_OpenClick(bool append) {
  sets_->beforeFileCommand();
  const auto opened =
      files_.openCommand(append ? zelk::DishOpenMode::Append : zelk::DishOpenMode::Open);
  if (!zelk::ShowFailure(opened.outcome())) {
    FlatSpeedButtonClick(files_.dishCategory == 16 ? 16 : -1);
    return;
  }
  for (const QString& notice : opened.value().notices) ui::inform(notice);
  if (append) {
    sets_->showAppendedPage();
    return;
  }
  loadCategoryButtons();
  FlatSpeedButtonClick(append ? (files_.dishCategory == 16 ? 16 : -1) : 0);
}

void DishLibraryWindow::N_NewClick() {
  sets_->beforeFileCommand();
  zelk::ShowFailure(files_.newCommand());
  loadCategoryButtons();
  FlatSpeedButtonClick(0);
}

QString DishLibraryWindow::panelText(int row, int column) const {
  const QTableWidgetItem* item = panel_->item(row, column);
  return item ? item->text() : QString();
}

QString DishLibraryWindow::statusText(int panel) const {
  return panel == 0 ? status0_->text() : status1_->text();
}

void DishLibraryWindow::keyPressEvent(QKeyEvent* e) {
  if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) {
    e->accept();
    return;
  }
  QDialog::keyPressEvent(e);
}

void DishLibraryWindow::reject() { close(); }

void DishLibraryWindow::showEvent(QShowEvent* e) {
  QDialog::showEvent(e);
  dishGrid_->setFocus();
}

void DishLibraryWindow::closeEvent(QCloseEvent* e) {
  bool closing = false;
  zelk::Reported([&] {
    sets_->beforeClose();
    const zelk::DishLibraryState before = files_.state;
    const zelk::Outcome asked = files_.closeCommand();
    if (!asked) {
      zelk::ShowFailure(asked);
      return;
    }
    closing = true;
    if (before == zelk::DishLibraryState::Clean) return;
    files_.closeTables();
    dm_.printTables.printSelection.close();
    zelk::LoadDishNames(dm_);
  });
  if (!closing) {
    e->ignore();
    return;
  }
  files_.closeTables();
  e->accept();
  // Ends exec() without asking again (the base close would reject, which
  // comes back here).
  QDialog::done(QDialog::Rejected);
}

bool DishLibraryWindow::appendedPageShown() const { return sets_ && sets_->appendedShown(); }

void DishLibraryWindow::dishSearchRequested() { sets_->SearchClick(); }

void DishLibraryWindow::clearLibraryRequested() { sets_->ClearClick(); }
