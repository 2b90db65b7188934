#include "libraries/dishes/DishLibraryWindow.h"

#include "libraries/dishes/CategoryEditorWindow.h"
#include "libraries/dishes/DishMoveWindow.h"
#include "libraries/dishes/DishPrintCommands.h"

#include "core/basedata/Folders.h"
#include "core/context/AppContext.h"
#include "core/context/FlagGuard.h"
#include "core/datamodule/DataModule.h"
#include "core/dishes/CategoryFile.h"
#include "core/dishes/DishEditing.h"
#include "core/foodentry/NameLists.h"
#include "core/routines/Reported.h"
#include "core/settings/Settings.h"
#include "platform/dialogs/Dialogs.h"
#include "platform/table/Table.h"
#include "platform/table/TableModel.h"

#include <QCloseEvent>
#include <QKeyEvent>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QScrollBar>
#include <QSpinBox>
#include <QStatusBar>
#include <QTableView>
#include <QTableWidget>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <functional>

namespace {

const QString kLink = QStringLiteral("关联");

// The ingredient grid's model: a posted name or amount recomputes the row,
// a posted unit price the selling price, however the cell was left.
class IngredientModel : public db::TableModel {
 public:
  using db::TableModel::TableModel;
  std::function<void(const QString& field)> posted;
  bool setData(const QModelIndex& index, const QVariant& value, int role) override {
    const bool ok = db::TableModel::setData(index, value, role);
    if (ok && posted && index.column() < columns().size()) posted(columns()[index.column()].field);
    return ok;
  }
};

// The dish row colours: the current row, the others.
const QColor kCurrentRow(234, 237, 99);
const QColor kOtherDish(242, 248, 231);

QString styleFor(const QColor& others) {
  return QStringLiteral(
             "QTableView { background: %1; selection-background-color: rgb(234,237,99);"
             " selection-color: black; color: black; }")
      .arg(others.name());
}

}  // namespace

DishLibraryWindow::DishLibraryWindow(zelk::AppContext& ctx, DataModule& dm, QWidget* parent)
    : QDialog(parent), ctx_(ctx), dm_(dm), files_(ctx, dm) {
  setObjectName(QStringLiteral("Form_CYBase"));
  setWindowTitle(QStringLiteral("成品菜肴库管理窗口"));
  setModal(true);
  referenceWeight_ = zelk::ReadReferenceWeight();
  files_.dishCategory = ctx_.dishCategory;
  zelk::ShowFailure(files_.start());
  dishModel_ = std::make_unique<db::TableModel>(dm_.DBTable_CyBaseM);
  dishModel_->setColumns({{QStringLiteral("Name"), QStringLiteral("菜肴名称")}});
  dishModel_->setReadOnly(true);
  auto ingredients = std::make_unique<IngredientModel>(dm_.DBTable_CyBaseS);
  ingredients->setColumns({{QStringLiteral("原料名称"), QStringLiteral("主料名称")},
                           {QStringLiteral("用量"), QStringLiteral("用量(克)")},
                           {QStringLiteral("单价"), QStringLiteral("净料单价(元/千克)")}});
  ingredients->posted = [this](const QString& field) { afterIngredientPosted(field); };
  ingredientModel_ = std::move(ingredients);
  buildLayout();
  print_ = new DishPrintCommands(dm_, files_, this);
  for (QPushButton* b : findChildren<QPushButton*>()) b->setAutoDefault(false);
  loadCategoryButtons();
  FlatSpeedButtonClick(files_.dishCategory >= 0 && files_.dishCategory < 16 ? -1 : 16);
  resize(1260, 760);
}

DishLibraryWindow::~DishLibraryWindow() {
  dishGrid_->setModel(nullptr);
  ingredientGrid_->setModel(nullptr);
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
  auto item = [this](QMenu* menu, const char* name, const QString& caption,
                     std::function<void()> run) {
    QAction* a = menu->addAction(caption);
    a->setObjectName(QString::fromLatin1(name));
    connect(a, &QAction::triggered, this, [run] { zelk::Reported([&] { run(); }); });
    return a;
  };
  item(fileMenu, "N_New", QStringLiteral("新建"), [this] { N_NewClick(); });
  item(fileMenu, "N_Open", QStringLiteral("打开"), [this] { N_OpenClick(false); });
  item(fileMenu, "N_AppendOpen", QStringLiteral("追加打开"), [this] { N_OpenClick(true); });
  item(fileMenu, "N_Save", QStringLiteral("保存"), [this] { N_SaveClick(); });
  item(fileMenu, "N_SaveAs", QStringLiteral("另存为..."), [this] { N_SaveAsClick(); });
  fileMenu->addSeparator();
  item(fileMenu, "N_Exit", QStringLiteral("退出"), [this] { close(); });
  fileButton->setMenu(fileMenu);
  auto* editButton = new QToolButton(this);
  editButton->setObjectName(QStringLiteral("ToolButton_Edit"));
  editButton->setText(QStringLiteral("编辑"));
  editButton->setPopupMode(QToolButton::InstantPopup);
  auto* editMenu = new QMenu(this);
  editMenu->setObjectName(QStringLiteral("PopupMenu_Edit"));
  item(editMenu, "N_Delete", QStringLiteral("删除"), [this] { DeleteDishClick(true); });
  item(editMenu, "N_EditCyLB", QStringLiteral("编辑菜肴类别"), [this] { EditCategoriesClick(); });
  item(editMenu, "N_MoveCY", QStringLiteral("菜肴移动到..."), [this] { MoveDishClick(); });
  item(editMenu, "N_Refresh", QStringLiteral("刷新全部菜肴数据"), [this] { RefreshAllClick(); });
  editButton->setMenu(editMenu);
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
  column->addWidget(categories);

  // ---- dishes and ingredients
  auto* middle = new QHBoxLayout;
  auto* dishBox = new QGroupBox(QStringLiteral("菜肴"), this);
  auto* dishColumn = new QVBoxLayout(dishBox);
  dishGrid_ = new QTableView(this);
  dishGrid_->setObjectName(QStringLiteral("DBGrid1"));
  dishGrid_->setModel(dishModel_.get());
  dishGrid_->setSelectionBehavior(QAbstractItemView::SelectRows);
  dishGrid_->setSelectionMode(QAbstractItemView::SingleSelection);
  dishGrid_->horizontalHeader()->setStretchLastSection(true);
  dishGrid_->verticalHeader()->hide();
  dishGrid_->setStyleSheet(styleFor(kOtherDish));
  dishColumn->addWidget(dishGrid_);
  dishName_ = new QLineEdit(this);
  dishName_->setObjectName(QStringLiteral("Edit_CYName"));
  dishName_->setPlaceholderText(QStringLiteral("菜肴名称（最多10个汉字）"));
  dishColumn->addWidget(dishName_);
  auto* dishButtons = new QHBoxLayout;
  auto button = [this](const char* name, const QString& caption, const QString& hint,
                       std::function<void()> run) {
    auto* b = new QPushButton(caption, this);
    b->setObjectName(QString::fromLatin1(name));
    b->setToolTip(hint);
    connect(b, &QPushButton::clicked, this, [run] { zelk::Reported([&] { run(); }); });
    return b;
  };
  dishButtons->addWidget(button("FlatButton_AddCY", QStringLiteral("添加菜肴"),
                                QStringLiteral("添加新菜肴"), [this] { AddDishClick(); }));
  dishButtons->addWidget(button("FlatButton_RenCY", QStringLiteral("修 改"),
                                QStringLiteral("修改菜肴名称"), [this] { RenameDishClick(); }));
  dishButtons->addWidget(button("FlatButton_DelCY", QStringLiteral("删 除"),
                                QStringLiteral("删除光标处菜肴"),
                                [this] { DeleteDishClick(true); }));
  dishColumn->addLayout(dishButtons);
  connect(dishName_, &QLineEdit::returnPressed, this,
          [this] { zelk::Reported([&] { AddDishClick(); }); });
  middle->addWidget(dishBox, 2);

  auto* partBox = new QGroupBox(QStringLiteral("主料"), this);
  auto* partColumn = new QVBoxLayout(partBox);
  ingredientGrid_ = new QTableView(this);
  ingredientGrid_->setObjectName(QStringLiteral("DBGrid2"));
  ingredientGrid_->setModel(ingredientModel_.get());
  ingredientGrid_->verticalHeader()->hide();
  ingredientGrid_->horizontalHeader()->setStretchLastSection(true);
  ingredientGrid_->setColumnWidth(0, 200);
  ingredientGrid_->setColumnWidth(1, 100);
  ingredientGrid_->setStyleSheet(styleFor(Qt::white));
  partColumn->addWidget(ingredientGrid_);
  auto* partEntry = new QHBoxLayout;
  ingredientName_ = new QLineEdit(this);
  ingredientName_->setObjectName(QStringLiteral("Edit_SWName"));
  ingredientName_->setPlaceholderText(QStringLiteral("录入主料名称，回车"));
  partEntry->addWidget(ingredientName_, 1);
  partEntry->addWidget(button("FlatButton_DelSW", QStringLiteral("删 除"),
                              QStringLiteral("删除光标处一条食物记录"),
                              [this] { DeleteIngredientClick(true); }));
  partColumn->addLayout(partEntry);
  connect(ingredientName_, &QLineEdit::returnPressed, this,
          [this] { zelk::Reported([&] { IngredientNameEnter(); }); });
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
  column->addLayout(middle, 1);

  // ---- nutrient panel
  auto* panelBox = new QGroupBox(QStringLiteral("营养成分"), this);
  auto* panelColumn = new QVBoxLayout(panelBox);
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
  panelColumn->addWidget(panel_);
  auto* referenceRow = new QHBoxLayout;
  referenceRow->addWidget(new QLabel(QStringLiteral("设定菜肴总量(g)"), this));
  reference_ = new QLineEdit(QString::number(referenceWeight_), this);
  reference_->setObjectName(QStringLiteral("Edit_CYZL"));
  reference_->setMaximumWidth(80);
  referenceRow->addWidget(reference_);
  referenceRow->addWidget(button("FlatButton_CYZL", QStringLiteral("设定总量"),
                                 QStringLiteral("点击设定菜肴总量"),
                                 [this] { SetReferenceWeight(reference_->text().toDouble()); }));
  referenceRow->addStretch(1);
  panelColumn->addLayout(referenceRow);
  column->addWidget(panelBox);

  // ---- status bar
  auto* status = new QStatusBar(this);
  status->setObjectName(QStringLiteral("StatusBar1"));
  status->setSizeGripEnabled(false);
  status0_ = new QLabel(this);
  status1_ = new QLabel(this);
  status->addWidget(status0_, 1);
  status->addWidget(status1_, 1);
  column->addWidget(status);

  // The panel follows the current dish; one refresh per pass of the event
  // loop covers every change of the tables in it.
  connect(dishModel_.get(), &db::TableModel::currentRowChanged, this, [this](int row) {
    if (row >= 0) dishGrid_->selectRow(row);
    refreshPanel();
  });
  for (db::TableModel* m : {dishModel_.get(), ingredientModel_.get()}) {
    connect(m, &QAbstractItemModel::dataChanged, this, [this] { queuePanelRefresh(); });
    connect(m, &QAbstractItemModel::modelReset, this, [this] { queuePanelRefresh(); });
  }
  connect(dishGrid_->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
          [this](const QModelIndex& now) {
            if (busy_ || !now.isValid()) return;
            db::Table& m = dm_.DBTable_CyBaseM;
            if (m.isOpen() && m.recNo() != now.row() + 1) {
              zelk::Reported([&] {
                m.setRecNo(now.row() + 1);
                files_.filterDetails();
              });
            }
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
  db::Table& m = dm_.DBTable_CyBaseM;
  const int count = m.isOpen() ? m.recordCount() : 0;
  const int c = files_.dishCategory;
  QString text;
  if (c == 16) {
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
  if (has) dishGrid_->selectRow(m.recNo() - 1);
  showStatus();
}

void DishLibraryWindow::changed() { files_.state = zelk::DishLibraryState::Changed; }

void DishLibraryWindow::AddDishClick() {
  if (files_.dishCategory == 16) {
    ui::warn(QStringLiteral("请选择菜肴类别"));
    return;
  }
  const QString name = dishName_->text().trimmed();
  db::Table& m = dm_.DBTable_CyBaseM;
  {
    zelk::FlagGuard rewriting(dm_.flags.dishRewrite);
    m.append();
  }
  const zelk::Outcome named = zelk::NameDish(dm_, name, files_.dishCategory);
  if (!named) {
    if (m.state() == db::State::Insert) m.cancel();
    zelk::ShowFailure(named);
    return;
  }
  dishName_->clear();
  files_.state = zelk::DishLibraryState::NameAccepted;
  files_.filterDetails();
  refreshPanel();
  ingredientName_->setFocus();
}

void DishLibraryWindow::RenameDishClick() {
  db::Table& m = dm_.DBTable_CyBaseM;
  if (!m.isOpen() || m.isEmpty()) return;
  const int category = m.field(QStringLiteral("类别")).asString().toInt();
  const zelk::Outcome named = zelk::NameDish(dm_, dishName_->text().trimmed(), category);
  if (!zelk::ShowFailure(named)) return;
  dishName_->clear();
  files_.state = zelk::DishLibraryState::NameAccepted;
  refreshPanel();
}

void DishLibraryWindow::DeleteDishClick(bool ask) {
  db::Table& m = dm_.DBTable_CyBaseM;
  if (!m.isOpen() || m.isEmpty()) return;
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

void DishLibraryWindow::IngredientNameEnter() {
  db::Table& m = dm_.DBTable_CyBaseM;
  if (!m.isOpen() || m.isEmpty() || m.field(QStringLiteral("Name")).isNull()) {
    ui::inform(QStringLiteral("菜肴名称不能为空\n先要在左框中添加菜肴名称。"));
    return;
  }
  const QString typed = ingredientName_->text().trimmed();
  if (typed.isEmpty()) return;
  // The food: exactly that name, else the only food whose name holds it.
  db::Table foods;
  db::Table& working = dm_.DBTable_SWCF;
  foods.bind(working.databaseName(), working.tableName());
  foods.open();
  foods.applyFilter(db::Filter::equals(QStringLiteral("食物名称"), typed));
  if (foods.isEmpty()) foods.applyFilter(db::Filter::contains(QStringLiteral("食物名称"), typed));
  if (foods.isEmpty()) {
    ui::inform(QStringLiteral("没有这个食物"));
    return;
  }
  if (foods.recordCount() > 1 && foods.field(QStringLiteral("食物名称")).asString() != typed) {
    QStringList names;
    for (int r = 0; r < foods.recordCount() && r < 12; ++r)
      names << foods.valueAt(r, foods.fieldIndex(QStringLiteral("食物名称"))).toString();
    ui::inform(QStringLiteral("有%1种食物含“%2”，请输入完整的名称：\n")
                   .arg(foods.recordCount())
                   .arg(typed) +
               names.join(QStringLiteral("、")));
    return;
  }
  db::Table& s = dm_.DBTable_CyBaseS;
  s.append();
  s.setValue(QStringLiteral("BH"), foods.value(QStringLiteral("编号")));
  s.setValue(QStringLiteral("原料名称"), foods.value(QStringLiteral("食物名称")));
  s.setValue(QStringLiteral("类别3"), foods.value(QStringLiteral("类别3")));
  s.setValue(QStringLiteral("类别"), m.field(QStringLiteral("类别")).asString());
  s.setValue(kLink, m.field(kLink).asString());
  s.post();
  zelk::ShowFailure(zelk::LookupIngredient(dm_));
  changed();
  ingredientName_->clear();
  const int row = ingredientModel_->currentRow();
  if (row >= 0) {
    const QModelIndex amount = ingredientModel_->index(row, 1);
    ingredientGrid_->setCurrentIndex(amount);
    ingredientGrid_->setFocus();
    ingredientGrid_->edit(amount);
  }
}

void DishLibraryWindow::afterIngredientPosted(const QString& field) {
  changed();
  if (field == QStringLiteral("单价")) {
    zelk::ShowFailure(zelk::CalcSellingPrice(dm_));
  } else {
    zelk::ShowFailure(zelk::LookupIngredient(dm_));
  }
  // The grid was reset by the recomputation. After an amount the unit price
  // is entered next; after a price the next ingredient's name.
  const int row = ingredientModel_->currentRow();
  if (row >= 0 && field == QStringLiteral("用量")) {
    const QModelIndex price = ingredientModel_->index(row, 2);
    ingredientGrid_->setCurrentIndex(price);
    // Once the amount's editor has gone.
    QTimer::singleShot(0, this, [this, row] {
      const QModelIndex at = ingredientModel_->index(row, 2);
      if (at.isValid() && ingredientGrid_->isVisible()) ingredientGrid_->edit(at);
    });
  } else if (field == QStringLiteral("单价")) {
    QTimer::singleShot(0, this, [this] { ingredientName_->setFocus(); });
  } else if (row >= 0) {
    ingredientGrid_->setCurrentIndex(ingredientModel_->index(row, 1));
  }
  queuePanelRefresh();
}

void DishLibraryWindow::DeleteIngredientClick(bool ask) {
  db::Table& s = dm_.DBTable_CyBaseS;
  if (!s.isOpen() || s.isEmpty()) return;
  const QString name = s.field(QStringLiteral("原料名称")).asString();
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
  const zelk::Outcome done = zelk::RefreshAllDishes(dm_);
  changed();
  FlatSpeedButtonClick(files_.dishCategory == 16 ? 16 : -1);
  if (!zelk::ShowFailure(done)) return;
  ui::inform(QStringLiteral(
      "全部数据刷新修正完毕。\n若中途有“食物名称有误”等提示而修改过数据者，则需再次刷新。"));
}

void DishLibraryWindow::SetReferenceWeight(double grams) {
  if (!zelk::WriteReferenceWeight(grams)) {
    ui::inform(QStringLiteral("总量不能小于1"));
    reference_->setText(QString::number(referenceWeight_));
    return;
  }
  referenceWeight_ = zelk::ReadReferenceWeight();
  reference_->setText(QString::number(referenceWeight_));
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
  const zelk::Outcome saved = files_.saveCommand();
  zelk::ShowFailure(saved);
  loadCategoryButtons();
  FlatSpeedButtonClick(files_.dishCategory == 16 ? 16 : -1);
}

void DishLibraryWindow::N_SaveAsClick() {
  zelk::ShowFailure(files_.saveAsCommand());
  FlatSpeedButtonClick(files_.dishCategory == 16 ? 16 : -1);
}

void DishLibraryWindow::N_OpenClick(bool append) {
  const auto opened =
      files_.openCommand(append ? zelk::DishOpenMode::Append : zelk::DishOpenMode::Open);
  if (!zelk::ShowFailure(opened.outcome())) {
    FlatSpeedButtonClick(files_.dishCategory == 16 ? 16 : -1);
    return;
  }
  for (const QString& notice : opened.value().notices) ui::inform(notice);
  if (append) {
    // The appended library has no page of its own here yet: back to ours.
    zelk::ShowFailure(files_.OpenWorkingDishLibrary());
  }
  loadCategoryButtons();
  FlatSpeedButtonClick(append ? (files_.dishCategory == 16 ? 16 : -1) : 0);
}

void DishLibraryWindow::N_NewClick() {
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
    const zelk::DishLibraryState before = files_.state;
    const zelk::Outcome asked = files_.closeCommand();
    if (!asked) {
      zelk::ShowFailure(asked);
      return;
    }
    closing = true;
    if (before == zelk::DishLibraryState::Clean) return;
    files_.closeTables();
    dm_.DBTable_PrintBJ.close();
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
