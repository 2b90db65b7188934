/*
 * Runs the modal window in which the food library is browsed, edited, searched and saved, with a
 * FoodEditorModel holding the data and making the changes. A command such as save or add first
 * checks and posts pending text, then calls the model and refreshes through rowChanged, which
 * reloads the edit box, the read-only state and the row label. The current row travels both ways,
 * from the grid's selection to the model and from the table back to the grid, with signals blocked
 * where they would echo. Built-in foods can be read and copied, while user foods can also be
 * changed.
 */
#include "libraries/FoodEditorWindow.h"

#include "core/datamodule/DataModule.h"
#include "core/datamodule/DayGridView.h"
#include "core/foods/FoodCategories.h"
#include "core/foods/FoodLibraryNames.h"
#include "core/tables/Nutrients.h"
#include "platform/os/ShellOpen.h"
#include "platform/table/TableModel.h"

#include <QAction>
#include <QBrush>
#include <QCheckBox>
#include <QCloseEvent>
#include <QColor>
#include <QComboBox>
#include <QFileInfo>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPalette>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QSplitter>
#include <QStatusBar>
#include <QTabWidget>
#include <QTableView>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <QWheelEvent>

#include <algorithm>

using namespace zelk;
using zelk::foodlib::kUserFoodCode;

namespace {

// Used both to build the status text and to cut it off again: openLibraryFolder takes whatever
// follows this prefix as the path, so the two places must share the constant.
const QString kFilePrefix = QStringLiteral("  文件名称：");
const QColor kBuiltInRow(242, 248, 231);
// Used by the model for the current row's background and by the views' palettes for the selection,
// so that the row looks the same whichever of the two paints it.
const QColor kCurrentRow(222, 238, 159);

// Captions of the column check boxes, in grid order from position 1.
const char* const kBoxCaptions[] = {
    "食部",         "水分(g)",      "能量(kcal)",    "蛋白质(g)",     "脂肪(g)",     "碳水化合物",
    "膳食纤维(g)",  "胆固醇(mg)",   "VA(μgRE)",      "VD(μg)",        "VE(mg)",      "维生素K(μg)",
    "维生素B1(mg)", "维生素B2(mg)", "维生素B6(mg)",  "维生素B12(μg)", "维生素C(mg)", "泛酸(mg)",
    "叶酸(μg)",     "烟酸(mg)",     "钙(mg)",        "磷(mg)",        "钾(mg)",      "钠(mg)",
    "镁(mg)",       "氯(mg)",       "铁(mg)",        "碘(μg)",        "锌(mg)",      "硒(μg)",
    "铜(mg)",       "氟(mg)",       "铬(μg)",        "锰(mg)",        "钼(μg)",      "烟酰胺(mg)",
    "胆碱(mg)",     "生物素(μg)",   "大豆异黄酮(mg)"};

struct MarkerItem {
  nutrients::Marker marker;
  const char* caption;
};
const MarkerItem kMarkerItems[] = {
    {nutrients::Marker::Trace, "Tr  微量"},
    {nutrients::Marker::NotDetected, "... 未检出"},
    {nutrients::Marker::NotMeasured, "－ 未检测"},
    {nutrients::Marker::EstimatedZero, "(0) 估计零值"},
    {nutrients::Marker::Estimated, "() 估计数值"},
    {nutrients::Marker::NotComputable, "un 不能计算"},
};

// The legend's symbols, their words and their hints.
struct LegendItem {
  const char* symbol;
  const char* word;
  const char* hint;
};
const LegendItem kLegendItems[] = {
    {" Tr ", "微量", "微量：低于目前应用的检测方法的检出限或未检出。"},
    {"···", "未检出", "未检出 (此为2002版的标注方法)"},
    {"－", "未检测", "未检测：理论上食物中应该存在一定量的该种成分，但未实际检测。"},
    {"(0)", "估计零值", "估计零值：理论上估计不存在该营养素，未实际检测。"},
    {"()", "估计数值", "估计数值：参照相同或相似食物的给出值，未实际检测。"},
    {"un", "不能计算", "不能计算"},
};

// The search's progress in the status bar; the grid is not redrawn while
// it runs.
class StatusProgress : public ProgressView {
 public:
  StatusProgress(QProgressBar* bar, QTableView* grid, QTableView* frozen)
      : bar_(bar), grids_{grid, frozen} {}
  void start(int maximum) override {
    // Both grids stop painting while the search moves through the rows; finish has to follow every
    // start, or they stay frozen on the screen.
    for (QTableView* v : grids_) v->setUpdatesEnabled(false);
    // The maximum is at least 1 because a range of 0 to 0 turns a QProgressBar into a busy
    // indicator without a value.
    bar_->setRange(0, std::max(maximum, 1));
    bar_->setValue(0);
    bar_->show();
    bar_->repaint();
  }
  void step() override {
    bar_->setValue(bar_->value() + 1);
    // Forcing a repaint on every step would slow the search; 200 steps force it at 64, 128 and
    // 192.
    if (bar_->value() % 64 == 0) bar_->repaint();
  }
  void finish() override {
    bar_->hide();
    bar_->reset();
    for (QTableView* v : grids_) v->setUpdatesEnabled(true);
  }

 private:
  QProgressBar* bar_;
  QTableView* grids_[2];
};

}  // namespace

// The grid's columns over the working table: markers as their symbols,
// built-in foods on their own background, the current row marked.
class FoodGridModel : public db::TableModel {
 public:
  explicit FoodGridModel(db::Table& t) : db::TableModel(t) {
    QList<Column> columns;
    // Column 0 is the name, column 1 the edible part, and from column 2 on column k shows nutrient
    // k - 2, so nutrient 3 stands in column 5. The edit fields and the marker menu use the same
    // offset.
    for (int k = 0; k < kFoodGridColumns; ++k) {
      QString title = k == 0   ? QStringLiteral("食物名称")
                      : k == 1 ? QStringLiteral("食部")
                               : nutrients::name(k - 2);
      columns.append({FoodGridField(k), title});
    }
    setColumns(columns);
    setReadOnly(true);
    setFormatter([](const QString& field, const QVariant& v) {
      if (v.isNull()) return QString();
      // Fields whose names begin with Y can hold a marker stored as a number. markerText gives an
      // empty string for an ordinary value, which then falls through to the default text.
      if (field.startsWith(QLatin1Char('Y'))) {
        const QString symbol = nutrients::markerText(v.toDouble());
        if (!symbol.isEmpty()) return symbol;
      }
      return db::TableModel::defaultText(v);
    });
  }

  QVariant data(const QModelIndex& index, int role) const override {
    if (role == Qt::BackgroundRole && index.isValid()) {
      // The current row is tested first, so its colour wins over the built-in background.
      if (index.row() == currentRow()) return QBrush(kCurrentRow);
      // A food counts as built-in when its code differs from kUserFoodCode. If the table has no
      // code field, the index is negative and no row gets the built-in colour.
      const int code = table().fieldIndex(foodlib::kCode);
      if (code >= 0 && table().valueAt(index.row(), code).toString() != kUserFoodCode)
        return QBrush(kBuiltInRow);
      return QVariant();
    }
    // The row backgrounds are fixed light colours, so the text is fixed to black instead of
    // following the desktop's palette.
    if (role == Qt::ForegroundRole) return QBrush(Qt::black);
    return db::TableModel::data(index, role);
  }
};

FoodEditorWindow::FoodEditorWindow(DataModule& dm, QWidget* parent)
    : QDialog(parent), prompter_(dm.prompter()), model_(std::make_unique<FoodEditorModel>(dm)) {
  setObjectName(QStringLiteral("Form_SWBase"));
  setWindowTitle(QStringLiteral("食物成分库管理窗口"));
  setModal(true);
  resize(1200, 760);
  // The grid model works directly on the editor model's working table, so model_ has to exist
  // before this line.
  gridModel_ = std::make_unique<FoodGridModel>(model_->workingFoods());

  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(4, 4, 4, 4);
  column->setSpacing(3);
  auto* bar = new QMenuBar(this);
  bar->setObjectName(QStringLiteral("MainMenu1"));
  column->setMenuBar(bar);

  // Buttons and search.
  auto* top = new QHBoxLayout;
  auto* add = new QPushButton(QStringLiteral("添加"), this);
  add->setObjectName(QStringLiteral("Button_Add"));
  editButton_ = new QPushButton(QStringLiteral("修改"), this);
  editButton_->setObjectName(QStringLiteral("Button_Edit"));
  deleteButton_ = new QPushButton(QStringLiteral("删除"), this);
  deleteButton_->setObjectName(QStringLiteral("Button_Delete"));
  auto* close = new QPushButton(QStringLiteral("关闭"), this);
  close->setObjectName(QStringLiteral("Button_Close"));
  findEdit_ = new QLineEdit(this);
  findEdit_->setObjectName(QStringLiteral("Edit_Find"));
  findEdit_->setPlaceholderText(QStringLiteral("食物名称"));
  auto* find = new QPushButton(QStringLiteral("查找食物"), this);
  find->setObjectName(QStringLiteral("Button_Find"));
  for (QWidget* w : {static_cast<QWidget*>(add), static_cast<QWidget*>(editButton_),
                     static_cast<QWidget*>(deleteButton_), static_cast<QWidget*>(close)})
    top->addWidget(w);
  top->addStretch(1);
  top->addWidget(findEdit_);
  top->addWidget(find);
  column->addLayout(top);
  // userOnly_ collects the widgets that depend on the kind of the current food; buildEditBox adds
  // its own, and applyReadOnly walks the list for each row.
  userOnly_ << editButton_ << deleteButton_;

  // Tree | grid.
  auto* split = new QSplitter(Qt::Horizontal, this);
  auto* left = new QWidget(split);
  auto* leftColumn = new QVBoxLayout(left);
  leftColumn->setContentsMargins(0, 0, 0, 0);
  rowLabel_ = new QLabel(left);
  rowLabel_->setObjectName(QStringLiteral("Label_Rows"));
  leftColumn->addWidget(rowLabel_);
  tree_ = new QTreeWidget(left);
  tree_->setObjectName(QStringLiteral("TreeView1"));
  tree_->setHeaderHidden(true);
  // The tree has exactly two levels, main categories with their sub-categories below. showTreeNode
  // relies on this when it tells them apart by whether an item has a parent.
  for (const auto& c : foodcategories::Tree()) {
    auto* node = new QTreeWidgetItem(tree_, {c.name});
    for (const QString& s : c.subCategories) new QTreeWidgetItem(node, {s});
  }
  leftColumn->addWidget(tree_, 1);
  auto* expandAll = new QRadioButton(QStringLiteral("全部打开"), left);
  expandAll->setObjectName(QStringLiteral("RadioButton_Open"));
  auto* collapseAll = new QRadioButton(QStringLiteral("全部折叠"), left);
  collapseAll->setObjectName(QStringLiteral("RadioButton_Close"));
  collapseAll->setChecked(true);
  auto* radios = new QHBoxLayout;
  radios->addWidget(expandAll);
  radios->addWidget(collapseAll);
  leftColumn->addLayout(radios);

  auto* right = new QWidget(split);
  auto* rightColumn = new QVBoxLayout(right);
  rightColumn->setContentsMargins(0, 0, 0, 0);
  auto* grids = new QHBoxLayout;
  grids->setSpacing(0);
  frozen_ = new QTableView(right);
  frozen_->setObjectName(QStringLiteral("DBGrid1Fixed"));
  grid_ = new QTableView(right);
  grid_->setObjectName(QStringLiteral("DBGrid1"));
  // Two views show one model: the narrow one keeps the name column in place while the wide one
  // scrolls sideways. Row height and selection rules must be equal in both, or the rows would not
  // line up.
  for (QTableView* v : {frozen_, grid_}) {
    v->setModel(gridModel_.get());
    v->setSelectionBehavior(QAbstractItemView::SelectRows);
    v->setSelectionMode(QAbstractItemView::SingleSelection);
    v->setEditTriggers(QAbstractItemView::NoEditTriggers);
    v->verticalHeader()->setDefaultSectionSize(22);
    v->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    v->setContextMenuPolicy(Qt::CustomContextMenu);
  }
  // One shared selection model makes a click in either view move the current row in both. It must
  // come after setModel, which gives a view a fresh selection model of its own.
  frozen_->setSelectionModel(grid_->selectionModel());
  for (QTableView* v : {frozen_, grid_}) {
    // The current row in its own colour, whatever kind of food it is.
    QPalette p = v->palette();
    p.setColor(QPalette::Highlight, kCurrentRow);
    p.setColor(QPalette::HighlightedText, Qt::black);
    v->setPalette(p);
  }
  frozen_->verticalHeader()->hide();
  // The permanent horizontal bar takes up height below the names as the main grid's bar does below
  // its rows, so that both views can reach the same last rows.
  frozen_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  frozen_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  for (int k = 1; k < kFoodGridColumns; ++k) frozen_->setColumnHidden(k, true);
  frozen_->setColumnWidth(0, 160);
  frozen_->setFixedWidth(162);
  grid_->setColumnWidth(0, 160);
  grid_->verticalHeader()->hide();
  // The two connections tie the vertical positions together in both directions. They do not loop,
  // because setValue with an unchanged value emits nothing.
  connect(grid_->verticalScrollBar(), &QScrollBar::valueChanged, frozen_->verticalScrollBar(),
          &QScrollBar::setValue);
  connect(frozen_->verticalScrollBar(), &QScrollBar::valueChanged, grid_->verticalScrollBar(),
          &QScrollBar::setValue);
  grids->addWidget(frozen_);
  grids->addWidget(grid_, 1);
  rightColumn->addLayout(grids, 1);

  rightColumn->addWidget(buildLegend(right));
  editBox_ = buildEditBox();
  rightColumn->addWidget(editBox_);
  split->addWidget(left);
  split->addWidget(right);
  split->setStretchFactor(1, 1);
  split->setSizes({220, 980});
  column->addWidget(split, 1);

  auto* status = new QStatusBar(this);
  status->setObjectName(QStringLiteral("StatusBar1"));
  filePanel_ = new QLabel(kFilePrefix, status);
  filePanel_->setObjectName(QStringLiteral("StatusBar1Panel0"));
  filePanel_->setToolTip(QStringLiteral("点击打开文件夹"));
  // A QLabel has no clicked signal, so eventFilter watches for the mouse release on it.
  filePanel_->installEventFilter(this);
  infoPanel_ = new QLabel(status);
  infoPanel_->setObjectName(QStringLiteral("StatusBar1Panel1"));
  progress_ = new QProgressBar(status);
  progress_->setObjectName(QStringLiteral("ProgressBar1"));
  progress_->setTextVisible(false);
  progress_->setMaximumWidth(240);
  progress_->hide();
  status->addWidget(filePanel_, 3);
  status->addWidget(infoPanel_, 1);
  status->addPermanentWidget(progress_);
  column->addWidget(status);

  // The menus have to exist before the lookups below, which find the two add actions by object
  // name, and before setEditBoxOpen, which writes captions into the menu actions.
  buildMenus();
  auto* addMenu = new QMenu(add);
  addMenu->addAction(findChild<QAction*>(QStringLiteral("N_AddNew")));
  addMenu->addAction(findChild<QAction*>(QStringLiteral("N_CopyAdd")));
  add->setMenu(addMenu);

  connect(editButton_, &QPushButton::clicked, this, [this] { Button_EditClick(); });
  connect(deleteButton_, &QPushButton::clicked, this, [this] { Button_DeleteClick(); });
  connect(close, &QPushButton::clicked, this, &QDialog::close);
  connect(find, &QPushButton::clicked, this, [this] { Button_FindClick(); });
  connect(findEdit_, &QLineEdit::returnPressed, this, [this] { Button_FindClick(); });
  connect(tree_, &QTreeWidget::itemClicked, this,
          [this](QTreeWidgetItem* item) { TreeView1Click(item); });
  connect(expandAll, &QRadioButton::clicked, tree_, &QTreeWidget::expandAll);
  connect(collapseAll, &QRadioButton::clicked, tree_, &QTreeWidget::collapseAll);
  // A row chosen in either view moves the model. View rows count from 0 and moveToRow from 1, so
  // the first row is passed as 1.
  connect(grid_->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
          [this](const QModelIndex& current) {
            if (current.isValid()) prompter_.show(model_->moveToRow(current.row() + 1));
          });
  // The opposite direction: when the table moves by itself, for example after a wheel step, the
  // views follow.
  connect(gridModel_.get(), &db::TableModel::currentRowChanged, this,
          [this](int) { syncGridToTable(); });
  for (QTableView* v : {frozen_, grid_}) {
    connect(v, &QTableView::doubleClicked, this, [this] { N_EditBoxClick(); });
    connect(v, &QWidget::customContextMenuRequested, this, [this, v](const QPoint& p) {
      if (QMenu* m = findChild<QMenu*>(QStringLiteral("PopupMenu1")))
        m->popup(v->viewport()->mapToGlobal(p));
    });
  }
  grid_->viewport()->installEventFilter(this);
  frozen_->viewport()->installEventFilter(this);
  // The model reports row moves through this callback; those arriving while loadRecord fills the
  // fields are ignored, so that a load does not start another one.
  model_->setRowMoved([this] {
    if (!loading_) rowChanged();
  });
  // Enter belongs to the fields (and to the search box), never to a button.
  for (QPushButton* b : findChildren<QPushButton*>()) {
    b->setAutoDefault(false);
    b->setDefault(false);
  }
  setEditBoxOpen(false);
  // Until activate has loaded a row, everything reserved for user foods stays disabled, whatever
  // applyReadOnly has just set.
  for (QWidget* w : userOnly_) w->setEnabled(false);
  for (QAction* a : userOnlyActions_) a->setEnabled(false);
}

// After a confirmed close, done has already released the model, so release can run a second time
// here. This call covers a window destroyed without having been closed.
FoodEditorWindow::~FoodEditorWindow() { model_->release(); }

void FoodEditorWindow::buildMenus() {
  auto* bar = findChild<QMenuBar*>(QStringLiteral("MainMenu1"));
  // Adds a menu entry under an object name, by which findChild can look it up, and binds it to a
  // member function. The member pointer is captured by value because the connection outlives this
  // call.
  auto action = [this](QMenu* menu, const char* name, const QString& caption, auto&& slot) {
    QAction* a = menu->addAction(caption);
    a->setObjectName(QString::fromLatin1(name));
    connect(a, &QAction::triggered, this, [this, slot] { (this->*slot)(); });
    return a;
  };
  QMenu* file = bar->addMenu(QStringLiteral("文件"));
  action(file, "N2", QStringLiteral("打开"), &FoodEditorWindow::N2Click);
  action(file, "N11", QStringLiteral("追加打开"), &FoodEditorWindow::N11Click);
  file->addSeparator();
  action(file, "N1_Save", QStringLiteral("保存"), &FoodEditorWindow::N1_SaveClick);
  action(file, "N1_LSave", QStringLiteral("另存为"), &FoodEditorWindow::N1_LSaveClick);
  file->addSeparator();
  QAction* quit = file->addAction(QStringLiteral("关闭"));
  quit->setObjectName(QStringLiteral("N_Close"));
  connect(quit, &QAction::triggered, this, &QDialog::close);

  QMenu* ops = bar->addMenu(QStringLiteral("操作"));
  editBoxAction_ =
      action(ops, "N_EditBox", QStringLiteral("展开编辑框"), &FoodEditorWindow::N_EditBoxClick);
  action(ops, "N_ClearUser", QStringLiteral("清除用户食物"), &FoodEditorWindow::N_ClearUserClick);
  fixAction_ =
      action(ops, "N_GridFix", QStringLiteral("固定食物名称列"), &FoodEditorWindow::N_GridFixClick);
  fixAction_->setCheckable(true);

  QMenu* addMenu = bar->addMenu(QStringLiteral("添加"));
  action(addMenu, "N_AddNew", QStringLiteral("添加新食物"), &FoodEditorWindow::N_AddNewClick);
  action(addMenu, "N_CopyAdd", QStringLiteral("拷贝添加（拷贝当前食物成为用户可以自己编辑的食物）"),
         &FoodEditorWindow::N_CopyAddClick);

  auto* popup = new QMenu(this);
  popup->setObjectName(QStringLiteral("PopupMenu1"));
  action(popup, "N_PopAdd", QStringLiteral("添加"), &FoodEditorWindow::N_AddNewClick);
  action(popup, "N_PopCopyAdd", QStringLiteral("拷贝添加"), &FoodEditorWindow::N_CopyAddClick);
  // Actions put into userOnlyActions_ are switched by applyReadOnly along with the widgets; adding
  // and copying stay available on a built-in food.
  userOnlyActions_ << action(popup, "N_PopEdit", QStringLiteral("修改"),
                             &FoodEditorWindow::Button_EditClick);
  userOnlyActions_ << action(popup, "N_PopSave", QStringLiteral("保存"),
                             &FoodEditorWindow::N1_SaveClick);
  userOnlyActions_ << action(popup, "N_PopDelete", QStringLiteral("删除"),
                             &FoodEditorWindow::N_PopDeleteClick);
  popup->addSeparator();
  action(popup, "N_PopLSave", QStringLiteral("另存为"), &FoodEditorWindow::N1_LSaveClick);
  popupEditBoxAction_ = action(popup, "N_PopEditBox", QStringLiteral("展开编辑框"),
                               &FoodEditorWindow::N_EditBoxClick);
  popupFixAction_ = action(popup, "N_PopGridFix", QStringLiteral("固定食物名称列"),
                           &FoodEditorWindow::N_GridFixClick);
  popupFixAction_->setCheckable(true);
}

QWidget* FoodEditorWindow::buildEditBox() {
  auto* box = new QWidget(this);
  box->setObjectName(QStringLiteral("Panel_Edit"));
  auto* column = new QVBoxLayout(box);
  column->setContentsMargins(2, 2, 2, 2);
  editTitle_ = new QLabel(QStringLiteral("食物名称："), box);
  editTitle_->setObjectName(QStringLiteral("Label_EditTitle"));
  column->addWidget(editTitle_);

  auto* head = new QHBoxLayout;
  nameEdit_ = new QLineEdit(box);
  nameEdit_->setObjectName(QStringLiteral("DBEdit_Name"));
  nameEdit_->setMaxLength(30);
  mainBox_ = new QComboBox(box);
  mainBox_->setObjectName(QStringLiteral("DBComboBox_LB1"));
  // The category boxes are editable so that a food can carry a category that is not in the list.
  mainBox_->setEditable(true);
  mainBox_->addItems(foodcategories::MainCategoryChoices());
  subBox_ = new QComboBox(box);
  subBox_->setObjectName(QStringLiteral("DBComboBox_LB2"));
  subBox_->setEditable(true);
  pagodaBox_ = new QComboBox(box);
  pagodaBox_->setObjectName(QStringLiteral("DBComboBox_LB3"));
  pagodaBox_->setEditable(true);
  pagodaBox_->addItems(foodcategories::PagodaChoices());
  head->addWidget(new QLabel(QStringLiteral("名称"), box));
  head->addWidget(nameEdit_, 2);
  head->addWidget(new QLabel(QStringLiteral("类别"), box));
  head->addWidget(mainBox_, 2);
  head->addWidget(new QLabel(QStringLiteral("亚类"), box));
  head->addWidget(subBox_, 2);
  head->addWidget(new QLabel(QStringLiteral("宝塔分类"), box));
  head->addWidget(pagodaBox_, 1);
  column->addLayout(head);
  userOnly_ << nameEdit_ << mainBox_ << subBox_ << pagodaBox_;

  pages_ = new QTabWidget(box);
  pages_->setObjectName(QStringLiteral("PageControl1"));
  QWidget* pageWidgets[2] = {new QWidget(pages_), new QWidget(pages_)};
  pages_->addTab(pageWidgets[0], QStringLiteral("常规营养素"));
  pages_->addTab(pageWidgets[1], QStringLiteral("其它营养素"));
  QGridLayout* layouts[2] = {new QGridLayout(pageWidgets[0]), new QGridLayout(pageWidgets[1])};
  for (QGridLayout* l : layouts) {
    l->setContentsMargins(2, 2, 2, 2);
    l->setHorizontalSpacing(4);
    l->setVerticalSpacing(1);
  }
  // Starts at 1 because the name, column 0, has its own field above the tabs. Position k is at
  // once the grid column, the index into boxes_ and fields_, and the number in the check box's
  // object name.
  for (int k = 1; k < kFoodGridColumns; ++k) {
    const int page = k <= kFoodFirstPageLast ? 0 : 1;
    // Counts again from 0 on the second page: the position right after kFoodFirstPageLast gets
    // index 0 there.
    const int index = page == 0 ? k - 1 : k - kFoodFirstPageLast - 1;
    QWidget* parent = pageWidgets[page];
    auto* check = new QCheckBox(QString::fromUtf8(kBoxCaptions[k - 1]), parent);
    check->setObjectName(QStringLiteral("CheckBox%1").arg(k));
    check->setChecked(true);
    auto* field = new QLineEdit(parent);
    field->setObjectName(QStringLiteral("DBEdit_%1").arg(FoodGridField(k)));
    field->setMaximumWidth(80);
    // Each row holds six pairs of check box and field, so index 7 lands in row 1 with its box in
    // column 2 and its field in column 3.
    const int row = index / 6;
    const int col = (index % 6) * 2;
    layouts[page]->addWidget(check, row, col);
    layouts[page]->addWidget(field, row, col + 1);
    boxes_[size_t(k)] = check;
    fields_[size_t(k)] = field;
    userOnly_ << field;
    // A toggle by the user hides or shows the column and stores the choice at once.
    // showGridColumns blocks this signal, because it only displays what was read from the
    // settings.
    connect(check, &QCheckBox::toggled, this, [this, k](bool on) {
      grid_->setColumnHidden(k, !on);
      WriteFoodGridColumn(model_->context(), k, on);
    });
    connect(field, &QLineEdit::returnPressed, this, [this, field] { enterPressed(field); });
    // Markers belong to nutrients, so position 1, the edible part, gets no marker menu. The
    // handler receives the nutrient number k - 2.
    if (k >= 2) {
      field->setContextMenuPolicy(Qt::CustomContextMenu);
      connect(field, &QWidget::customContextMenuRequested, this, [this, k, field](const QPoint& p) {
        QMenu menu(this);
        menu.setObjectName(QStringLiteral("PopupMenu_FH"));
        for (const MarkerItem& item : kMarkerItems) {
          QAction* a = menu.addAction(QString::fromUtf8(item.caption));
          const int m = int(item.marker);
          connect(a, &QAction::triggered, this, [this, k, m] { N_FH1Click(k - 2, m); });
          // The menu is built anew for each request, so its entries follow the current food. A
          // failed query disables them just as a built-in food does.
          const Result<bool> user = model_->currentIsUserFood();
          a->setEnabled(user.ok() && user.value());
        }
        menu.addSeparator();
        menu.addAction(QStringLiteral("返回"));
        menu.exec(field->mapToGlobal(p));
      });
    }
  }
  column->addWidget(pages_);
  connect(nameEdit_, &QLineEdit::returnPressed, this, [this] { enterPressed(nameEdit_); });
  for (QComboBox* b : {mainBox_, subBox_, pagodaBox_}) {
    // Typed text is taken as it is and never joins the choices.
    b->setInsertPolicy(QComboBox::NoInsert);
    connect(b->lineEdit(), &QLineEdit::returnPressed, this, [this, b] { enterPressed(b); });
  }
  // A main category picked from the list or typed into the box brings its
  // defaults alike.
  connect(mainBox_, &QComboBox::textActivated, this,
          [this](const QString& t) { mainCategoryEdited(t); });
  // Picking from the list changes the text too, so one pick can run the handler twice with the
  // same text; the second run fills in the same defaults.
  connect(mainBox_, &QComboBox::editTextChanged, this,
          [this](const QString& t) { mainCategoryEdited(t); });
  // Setting the read-only state again on a tab change keeps the fields of the page just opened in
  // step with the current food.
  connect(pages_, &QTabWidget::currentChanged, this, [this] { applyReadOnly(); });

  auto* small = new QHBoxLayout;
  struct Small {
    const char* name;
    const char* caption;
    void (FoodEditorWindow::*slot)();
    bool userOnly;
  };
  const Small smalls[] = {
      {"SpeedButton_Add", "添加食物", &FoodEditorWindow::SpeedButton_AddClick, false},
      {"SpeedButton_Post", "保存数据", &FoodEditorWindow::SpeedButton_PostClick, true},
      {"SpeedButton_Cancel", "撤销当前操作", &FoodEditorWindow::SpeedButton_CancelClick, true},
      {"SpeedButton_Delete", "删除当前食物", &FoodEditorWindow::Button_DeleteClick, true}};
  small->addStretch(1);
  for (const Small& s : smalls) {
    auto* b = new QPushButton(QString::fromUtf8(s.caption), box);
    b->setObjectName(QString::fromLatin1(s.name));
    // Copied out of the local table, which is gone by the time a click runs the lambda.
    const auto slot = s.slot;
    connect(b, &QPushButton::clicked, this, [this, slot] { (this->*slot)(); });
    if (s.userOnly) userOnly_ << b;
    small->addWidget(b);
  }
  column->addLayout(small);
  return box;
}

// ---- activation and the current row ------------------------------------------------

void FoodEditorWindow::showEvent(QShowEvent* e) {
  QDialog::showEvent(e);
  // Showing the window again, for instance after it was minimised, must not reset the category and
  // row, so activation runs on the first show alone.
  if (!activated_) FormActivate();
}

void FoodEditorWindow::FormActivate() { activate(); }

void FoodEditorWindow::activate() {
  activated_ = true;
  showFirstPage();
  // The outcome is kept until the window is filled, so that a message appears over a complete
  // window. If a later step fails, that step has already shown its own message and this one is
  // dropped.
  const Outcome o = model_->activate();
  showFilePath();
  // Only marks the node: itemClicked does not fire for setCurrentItem, so no filter runs from
  // here.
  if (QTreeWidgetItem* first = tree_->topLevelItem(0)) tree_->setCurrentItem(first);
  if (!setEditBoxOpen(false)) return;
  showGridColumns(ReadFoodGridColumns(model_->context()));
  if (!rowChanged()) return;
  showOutcome(o);
}

void FoodEditorWindow::showFirstPage() {
  pages_->setCurrentIndex(0);
  infoPanel_->clear();
  progress_->hide();
}

void FoodEditorWindow::showGridColumns(const FoodGridColumns& columns) {
  for (int k = 1; k < kFoodGridColumns; ++k) {
    // Without the blocker each setChecked that changes a box would fire toggled and write the
    // setting back while it is being loaded. applyColumns then does the hiding that the blocked
    // signal left out.
    QSignalBlocker quiet(boxes_[size_t(k)]);
    boxes_[size_t(k)]->setChecked(columns.shown[size_t(k)]);
  }
  applyColumns();
  setFrozen(columns.frozen);
}

void FoodEditorWindow::applyColumns() {
  for (int k = 1; k < kFoodGridColumns; ++k)
    grid_->setColumnHidden(k, !boxes_[size_t(k)]->isChecked());
}

void FoodEditorWindow::setFrozen(bool frozen) {
  frozenOn_ = frozen;
  // setChecked does not emit triggered, so bringing both menu entries in line does not run the
  // toggle command again.
  fixAction_->setChecked(frozen);
  popupFixAction_->setChecked(frozen);
  frozen_->setVisible(frozen);
  // The name column is hidden in the main grid exactly while the frozen view is shown, so that the
  // name appears once.
  grid_->setColumnHidden(0, frozen);
}

void FoodEditorWindow::syncGridToTable() {
  const int row = gridModel_->currentRow();
  // With no current row, as in an empty table, there is nothing to select or scroll to.
  if (row < 0) return;
  const QModelIndex current = grid_->currentIndex();
  if (current.row() != row) {
    // Unblocked, the selection change would call moveToRow and send the same move back to the
    // model.
    QSignalBlocker quiet(grid_->selectionModel());
    // The user's column is kept where there is one. Otherwise the choice is column 0, or column 1
    // while the name column is frozen and therefore hidden here.
    const int column = current.isValid() ? current.column() : (frozen_->isVisible() ? 1 : 0);
    grid_->selectionModel()->setCurrentIndex(
        gridModel_->index(row, column),
        QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
  }
  grid_->scrollTo(gridModel_->index(row, 1));
  // The blocked selection model told the views nothing, so both are repainted by hand to move the
  // current row's colour.
  grid_->viewport()->update();
  frozen_->viewport()->update();
}

// The common refresh after a move or a command. False means that reading the row failed and the
// message has been shown, so callers stop instead of working on stale fields. The label and the
// grid follow only after the record has loaded.
bool FoodEditorWindow::rowChanged() {
  model_->endEditingInBrowse();
  showEditButton();
  if (!loadRecord() || !applyReadOnly()) return false;
  rowLabel_->setText(model_->rowPosition());
  syncGridToTable();
  return true;
}

bool FoodEditorWindow::loadRecord() {
  // Both reads come before the first widget is touched, so a failure leaves the previous food's
  // text complete instead of mixing two foods.
  const Result<FoodRecord> read = model_->currentRecord();
  if (!prompter_.show(read.outcome())) return false;
  const FoodRecord& r = read.value();
  const Result<QStringList> subCategories = model_->subCategoriesOf(r.mainCategory);
  if (!prompter_.show(subCategories.outcome())) return false;
  // While set, it silences mainCategoryEdited and the row callback; otherwise the load could put a
  // category's default choices over the stored ones.
  loading_ = true;
  editTitle_->setText(QStringLiteral("食物名称：") + r.name);
  nameEdit_->setText(r.name);
  {
    QSignalBlocker quiet(mainBox_);
    mainBox_->setCurrentText(r.mainCategory);
  }
  // Filling an emptied combo box selects its first entry, so the stored sub-category is set last.
  // It shows even when it is not among the choices.
  subBox_->clear();
  subBox_->addItems(subCategories.value());
  subBox_->setCurrentText(r.subCategory);
  pagodaBox_->setCurrentText(r.pagodaCategory);
  fields_[1]->setText(r.edible);
  // Nutrient k goes to field k + 2, since position 0 is the name and position 1 the edible part.
  for (int k = 0; k < nutrients::kCount; ++k)
    fields_[size_t(k + 2)]->setText(FoodValueText(r.values[size_t(k)]));
  loading_ = false;
  return true;
}

// Locks or opens the entry widgets according to whether the current food is the user's own. When
// that cannot be read, the message is shown and the widgets stay as they were.
bool FoodEditorWindow::applyReadOnly() {
  const Result<bool> userFood = model_->currentIsUserFood();
  if (!prompter_.show(userFood.outcome())) return false;
  const bool user = userFood.value();
  nameEdit_->setReadOnly(!user);
  for (QComboBox* b : {mainBox_, subBox_, pagodaBox_}) b->setEnabled(user);
  for (int k = 1; k < kFoodGridColumns; ++k) fields_[size_t(k)]->setReadOnly(!user);
  // Fields stay enabled and readable; read-only keeps them from changing.
  for (QWidget* w : userOnly_) w->setEnabled(qobject_cast<QLineEdit*>(w) ? true : user);
  for (QAction* a : userOnlyActions_) a->setEnabled(user);
  return true;
}

bool FoodEditorWindow::editBoxOpen() const {
  // isHidden reports only an explicit hide, so the box counts as open even before the window
  // itself is on the screen, when isVisible is still false.
  return editBox_->isVisible() || !editBox_->isHidden();
}

// Shows or hides the edit box and keeps both menu captions and both grid hints in step with it.
// The result is that of applyReadOnly, so false means a failure already shown to the user.
bool FoodEditorWindow::setEditBoxOpen(bool open) {
  editBox_->setHidden(!open);
  const QString caption = open ? QStringLiteral("收回编辑框") : QStringLiteral("展开编辑框");
  editBoxAction_->setText(caption);
  popupEditBoxAction_->setText(caption);
  const QString hint =
      open ? QStringLiteral("双击鼠标，取消编辑") : QStringLiteral("双击鼠标，进入编辑");
  grid_->setToolTip(hint);
  frozen_->setToolTip(hint);
  return applyReadOnly();
}

QString FoodEditorWindow::editButtonCaption() const { return editButton_->text(); }

void FoodEditorWindow::setEditing(bool editing) {
  model_->setEditing(editing);
  showEditButton();
}

// The caption is derived from the model's editing state and copied to the popup entry. Code that
// changes that state by another way than setEditing has to call this as well, as editOrSaveFood
// does after startEditing.
void FoodEditorWindow::showEditButton() {
  editButton_->setText(model_->editing() ? QStringLiteral("保存") : QStringLiteral("修改"));
  if (QAction* a = findChild<QAction*>(QStringLiteral("N_PopEdit")))
    a->setText(editButton_->text());
}

// Collects the raw text of the fields without checking it. Slot 0 of the boxes is not filled,
// because the name travels separately. Both the check and the stored record start from this, so
// they see the same text.
FoodEntry FoodEditorWindow::entry() const {
  FoodEntry e;
  e.name = nameEdit_->text();
  e.mainCategory = mainBox_->currentText();
  e.subCategory = subBox_->currentText();
  e.pagodaCategory = pagodaBox_->currentText();
  for (int k = 1; k < kFoodGridColumns; ++k) e.boxes[size_t(k)] = fields_[size_t(k)]->text();
  return e;
}

FoodRecord FoodEditorWindow::editedRecord() const { return FoodRecordOf(entry()); }

void FoodEditorWindow::refuseBox(const RefusedBox& refused) {
  QLineEdit* box = fields_[size_t(refused.position)];
  // The page of the box first, so that it can keep the focus.
  if (!box->isVisible()) pages_->setCurrentIndex(FoodBoxPage(refused.position));
  prompter_.show(refused.why);
  // The focus is set after the message has closed, and the text is selected so that the next key
  // typed replaces the refused value.
  box->setFocus(Qt::OtherFocusReason);
  box->selectAll();
}

bool FoodEditorWindow::valueBoxFits(int position) {
  const auto checked = CheckFoodBoxText(position, fields_[size_t(position)]->text());
  if (checked) return true;
  refuseBox({position, checked.outcome()});
  return false;
}

bool FoodEditorWindow::valueBoxesFit() {
  // Only the first refused box is reported; the user meets the next one on the following try.
  const auto refused = FirstRefusedBox(entry());
  if (refused) refuseBox(*refused);
  return !refused;
}

void FoodEditorWindow::setEditedName(const QString& name) { nameEdit_->setText(name); }

QLineEdit* FoodEditorWindow::valueField(int position) const {
  // Gives null for position 0, the name, and for positions outside the grid, so callers can pass
  // unchecked numbers.
  return position >= 1 && position < kFoodGridColumns ? fields_[size_t(position)] : nullptr;
}

QCheckBox* FoodEditorWindow::columnBox(int position) const {
  return position >= 1 && position < kFoodGridColumns ? boxes_[size_t(position)] : nullptr;
}

std::optional<FoodRecord> FoodEditorWindow::pendingRecord() const {
  // An empty result means that nothing typed is waiting; postPending and closeConfirmed then skip
  // the box checks.
  if (model_->editPending()) return editedRecord();
  return std::nullopt;
}

bool FoodEditorWindow::showFirstCategory() {
  // The model is filtered first and the tree marked after it, so a failed filter does not leave
  // the tree pointing at a category that is not shown.
  if (!prompter_.show(model_->showFirstCategory())) return false;
  if (QTreeWidgetItem* first = tree_->topLevelItem(0)) tree_->setCurrentItem(first);
  return true;
}

void FoodEditorWindow::showFilePath() {
  filePanel_->setText(kFilePrefix + model_->currentLibraryFile());
}

void FoodEditorWindow::showOutcome(const Outcome& o) {
  // A failure without text passes silently, which lets the model end a command without raising a
  // message.
  if (!o && !o.failure().text.isEmpty()) prompter_.show(o);
}

void FoodEditorWindow::mainCategoryEdited(const QString& main) {
  if (loading_) return;
  const Result<std::optional<CategoryChoice>> chosen = model_->categoryChoiceOf(main);
  if (!prompter_.show(chosen.outcome())) return;
  // When the model knows no choice for the text, as can happen with a half-typed category, the
  // sub-category and the pagoda class keep what they hold.
  if (const std::optional<CategoryChoice>& choice = chosen.value()) {
    subBox_->clear();
    subBox_->addItems(choice->subCategories);
    subBox_->setCurrentText(choice->subCategory);
    pagodaBox_->setCurrentText(choice->pagodaCategory);
  }
}

// ---- commands ----------------------------------------------------------------------

bool FoodEditorWindow::saveLibrary() {
  const Outcome o = model_->save();
  // The path is refreshed before the outcome is shown, so the status bar already names the model's
  // current file when a message comes up.
  showFilePath();
  showOutcome(o);
  return o.ok();
}

bool FoodEditorWindow::postPending() {
  // With nothing waiting the caller may go on. False comes back for a box that does not fit, with
  // the focus already placed on it.
  if (!pendingRecord()) return true;
  if (!valueBoxesFit()) return false;
  showOutcome(model_->postFood(editedRecord()));
  return true;
}

void FoodEditorWindow::N1_SaveClick() { saveFoods(); }

void FoodEditorWindow::saveFoods() {
  if (!postPending()) return;
  // After a successful save the list returns to the first category. After a failed one the filter
  // stays, and the refresh below reloads the current row.
  if (saveLibrary() && !showFirstCategory()) return;
  rowChanged();
}

void FoodEditorWindow::N1_LSaveClick() { saveFoodsAs(); }

void FoodEditorWindow::saveFoodsAs() {
  if (!postPending()) return;
  const Outcome o = model_->saveAs();
  showFilePath();
  showOutcome(o);
  // A save-as that did not succeed keeps the present category; rowChanged still runs to bring the
  // fields back in step.
  if (o && !showFirstCategory()) return;
  rowChanged();
}

void FoodEditorWindow::afterImport(const Result<LibraryImport>& r, LibraryMode mode) {
  showFilePath();
  // The imported rows are displayed before any message, so that the user reads it over the new
  // contents.
  if (!showFirstCategory() || !rowChanged()) return;
  showOutcome(r.outcome());
  // The count is reported only for an append that succeeded, ran to its end and brought at least
  // one new name. r is tested first because a failed result has no value to read.
  if (r && mode == LibraryMode::Append && r.value().newNames > 0 && !r.value().stoppedByUser)
    prompter_.inform(QStringLiteral("追加完毕\r（%1个食物已追加）").arg(r.value().newNames));
}

void FoodEditorWindow::N2Click() { openLibrary(LibraryMode::Open); }

void FoodEditorWindow::N11Click() { openLibrary(LibraryMode::Append); }

void FoodEditorWindow::openLibrary(LibraryMode mode) { afterImport(model_->openFile(mode), mode); }

void FoodEditorWindow::N_AddNewClick() { addFood(true); }

void FoodEditorWindow::SpeedButton_AddClick() { addFood(false); }

void FoodEditorWindow::addFood(bool openEditBox) {
  // What was typed for the current food is posted before the new row comes.
  if (!postPending()) return;
  // Each step depends on the one before: the row is added, then loaded into the fields, and only
  // then may the edit box open on it.
  if (!prompter_.show(model_->addFood()) || !rowChanged()) return;
  if (openEditBox && !setEditBoxOpen(true)) return;
  // Comes after rowChanged, because that passes through endEditingInBrowse and sets the button's
  // caption again.
  setEditing(true);
  nameEdit_->setFocus();
}

void FoodEditorWindow::N_CopyAddClick() { copyFood(); }

void FoodEditorWindow::copyFood() {
  showOutcome(model_->copyAddFood());
  if (!rowChanged()) return;
  setEditing(true);
}

void FoodEditorWindow::Button_EditClick() { editOrSaveFood(); }

void FoodEditorWindow::editOrSaveFood() {
  // One button has two roles: the first click starts editing and opens the box, the next one
  // checks, posts and saves.
  if (!model_->editing()) {
    const Outcome started = model_->startEditing();
    if (!started) {
      showOutcome(started);
      return;
    }
    showEditButton();
    if (!setEditBoxOpen(true)) return;
    nameEdit_->setFocus();
    return;
  }
  // Checked before the editing state ends, so that a refused value leaves the user in the open box
  // with the text intact.
  if (!valueBoxesFit()) return;
  setEditing(false);
  if (!setEditBoxOpen(false)) return;
  // The box is hidden by now, but hidden fields keep their text, so the record can still be read
  // from them.
  const Outcome posted = model_->postFood(editedRecord());
  showOutcome(posted);
  // The chain stops at the first step that fails: no save without a post, and no change of
  // category without a save. The early return is taken only when the first category could not be
  // shown.
  if (posted && saveLibrary() && !showFirstCategory()) return;
  rowChanged();
}

void FoodEditorWindow::SpeedButton_PostClick() { postFood(); }

// Posts and saves like the edit button, but leaves the box open and the category as it is, so that
// the user can go on with the same food.
void FoodEditorWindow::postFood() {
  if (!valueBoxesFit()) return;
  const Outcome posted = model_->postFood(editedRecord());
  showOutcome(posted);
  if (posted) saveLibrary();
  rowChanged();
}

void FoodEditorWindow::SpeedButton_CancelClick() { cancelEdit(); }

void FoodEditorWindow::cancelEdit() {
  // The model drops the edit first; rowChanged then reloads the stored values over the typed ones.
  model_->cancelEdit();
  setEditing(false);
  rowChanged();
}

void FoodEditorWindow::Button_DeleteClick() { deleteFood(true); }

void FoodEditorWindow::N_PopDeleteClick() { deleteFood(false); }

// The delete buttons pass true and the popup entry passes false; the model receives the flag with
// the request. The refresh runs in either case, because another row may now be the current one.
void FoodEditorWindow::deleteFood(bool ask) {
  showOutcome(model_->deleteCurrent(ask));
  rowChanged();
}

void FoodEditorWindow::N_ClearUserClick() { clearUserFoods(); }

void FoodEditorWindow::clearUserFoods() {
  showOutcome(model_->clearUserFoods());
  if (QTreeWidgetItem* first = tree_->topLevelItem(0)) tree_->setCurrentItem(first);
  rowChanged();
}

void FoodEditorWindow::N_GridFixClick() { toggleFrozenNameColumn(); }

void FoodEditorWindow::toggleFrozenNameColumn() {
  // Uses the window's own flag, not the check mark, since Qt has already flipped the entry that
  // was clicked and not its twin in the other menu. setFrozen then sets both.
  const bool frozen = !frozenOn_;
  setFrozen(frozen);
  // Stored here and not in setFrozen, which also runs when the setting is only being read.
  WriteFoodGridFrozen(model_->context(), frozen);
}

bool FoodEditorWindow::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::MouseButtonRelease) {
    // The release is not consumed here: it goes on to the default handling after the folder has
    // been opened.
    if (watched == filePanel_) openLibraryFolder();
    auto* w = qobject_cast<QWidget*>(watched);
    // The legend's labels lie inside its panel, so a release on the panel or on any widget in it
    // counts. legend_ is tested because it is set only at the end of buildLegend.
    if (w && legend_ && (w == legend_ || legend_->isAncestorOf(w))) {
      // Taken here, so that a symbol's click does not reach the panel too.
      toggleEditBox();
      return true;
    }
  }
  // Wheel events arrive at a view's viewport and not at the view itself, hence the comparison with
  // the viewports.
  if (event->type() == QEvent::Wheel &&
      (watched == grid_->viewport() || watched == frozen_->viewport()) &&
      wheelOverGrid(static_cast<QWheelEvent*>(event)))
    return true;
  return QDialog::eventFilter(watched, event);
}

// Over the focused grid the wheel moves one row (towards the user down),
// instead of scrolling; over a grid without the focus it scrolls as ever.
bool FoodEditorWindow::wheelOverGrid(QWheelEvent* e) {
  if (!grid_->hasFocus() && !frozen_->hasFocus()) return false;
  const int turn = e->angleDelta().y();
  // A purely sideways turn has no vertical part and is left to the usual scrolling.
  if (turn == 0) return false;
  // One event moves one row however far the wheel turned: -120 and -240 both go one row down.
  prompter_.show(model_->stepRow(turn < 0 ? 1 : -1));
  e->accept();
  return true;
}

// Gives a number for each entry widget: the grid position for a value box, a named constant for
// the name and the categories, 0 for anything else. The constants must lie below 0, because
// enterPressed treats every number from 1 on as a value box.
int FoodEditorWindow::entryFieldOf(QWidget* w) const {
  // Inside an editable combo box the cursor sits in a line edit that is a child of the box, so
  // that child is traded for the box before the comparisons.
  if (w && w->parentWidget() && qobject_cast<QComboBox*>(w->parentWidget()) &&
      qobject_cast<QLineEdit*>(w))
    w = w->parentWidget();  // the edit line of a category box
  if (w == nameEdit_) return kNameField;
  if (w == mainBox_) return kMainCategoryField;
  if (w == subBox_) return kSubCategoryField;
  if (w == pagodaBox_) return kPagodaField;
  for (int k = 1; k < kFoodGridColumns; ++k)
    if (fields_[size_t(k)] == w) return k;
  return 0;
}

QWidget* FoodEditorWindow::entryFieldWidget(int field) const {
  switch (field) {
    case kNameField: return nameEdit_;
    case kMainCategoryField: return mainBox_;
    case kSubCategoryField: return subBox_;
    case kPagodaField: return pagodaBox_;
    default: return field >= 1 && field < kFoodGridColumns ? fields_[size_t(field)] : nullptr;
  }
}

QWidget* FoodEditorWindow::nextEntryField(QWidget* from) const {
  const int field = entryFieldOf(from);
  // The open tab takes part in the choice, so the field after a given one can differ between the
  // two pages.
  return field == 0 ? nullptr : entryFieldWidget(NextFoodEntryField(field, pages_->currentIndex()));
}

void FoodEditorWindow::enterPressed(QWidget* from) {
  const int field = entryFieldOf(from);
  // A value that does not fit keeps the cursor where it is; the name and category fields are not
  // checked here.
  if (field >= 1 && !valueBoxFits(field)) return;
  // A built-in food's category boxes are disabled: Enter passes them by.
  QWidget* next = nextEntryField(from);
  // The guard ends the search after more steps than there are entry fields, so a round of disabled
  // fields cannot loop for ever.
  for (int guard = 0; next && !next->isEnabled() && guard < kFoodGridColumns + 4; ++guard)
    next = nextEntryField(next);
  if (!next) return;
  next->setFocus(Qt::TabFocusReason);
  // Value boxes and the name are selected whole for overwriting; a combo box is not a QLineEdit,
  // so its text stays unselected.
  if (auto* line = qobject_cast<QLineEdit*>(next)) line->selectAll();
}

QWidget* FoodEditorWindow::buildLegend(QWidget* parent) {
  auto* panel = new QFrame(parent);
  panel->setObjectName(QStringLiteral("Panel1"));
  panel->setFrameShape(QFrame::StyledPanel);
  auto* row = new QHBoxLayout(panel);
  row->setContentsMargins(6, 2, 6, 2);
  row->setSpacing(4);
  auto* caption = new QLabel(QStringLiteral("符号说明："), panel);
  caption->setObjectName(QStringLiteral("Label_Legend"));
  row->addWidget(caption);
  int n = 0;
  for (const LegendItem& item : kLegendItems) {
    ++n;
    const QString hint = QString::fromUtf8(item.hint);
    auto* symbol = new QLabel(QString::fromUtf8(item.symbol), panel);
    symbol->setObjectName(QStringLiteral("Label_FH%1").arg(n));
    QFont bold = symbol->font();
    bold.setBold(true);
    symbol->setFont(bold);
    auto* word = new QLabel(QString::fromUtf8(item.word), panel);
    word->setObjectName(QStringLiteral("Label_FHWord%1").arg(n));
    for (QLabel* l : {symbol, word}) {
      l->setToolTip(hint);
      // Symbol, word and panel each get the filter, so that a click anywhere in the legend opens
      // or closes the edit box.
      l->installEventFilter(this);
      row->addWidget(l);
    }
    row->addSpacing(10);
  }
  row->addStretch(1);
  panel->installEventFilter(this);
  legend_ = panel;
  return panel;
}

void FoodEditorWindow::N_EditBoxClick() { toggleEditBox(); }

void FoodEditorWindow::toggleEditBox() { setEditBoxOpen(editBox_->isHidden()); }

void FoodEditorWindow::Button_FindClick() { searchFoods(); }

void FoodEditorWindow::searchFoods() {
  // The progress object lives on the stack for the length of the search; the grids draw again once
  // the model has called its finish.
  StatusProgress bar(progress_, grid_, frozen_);
  const Outcome o = model_->search(findEdit_->text(), &bar);
  // The found row is loaded before the outcome is shown, so that it already stands behind any
  // message.
  if (!rowChanged()) return;
  showOutcome(o);
}

void FoodEditorWindow::N_FH1Click(int nutrient, int marker) { setMarker(nutrient, marker); }

void FoodEditorWindow::setMarker(int nutrient, int marker) {
  const auto m = nutrients::Marker(marker);
  const Outcome o = model_->setMarker(nutrient, m);
  // The field changes only after the model has accepted the marker. Nutrient 3, for example,
  // writes to fields_[5].
  if (o) fields_[size_t(nutrient + 2)]->setText(nutrients::markerText(m));
  showOutcome(o);
}

void FoodEditorWindow::TreeView1Click(QTreeWidgetItem* item) { showTreeNode(item); }

void FoodEditorWindow::showTreeNode(QTreeWidgetItem* item) {
  if (!item) return;
  // A node with a parent is a sub-category and one without is a main category; the node's text
  // itself is the filter value.
  const Outcome filtered = item->parent() ? model_->filterSubCategory(item->text(0))
                                          : model_->filterMainCategory(item->text(0));
  // A failed filter shows its message and leaves the fields on the food they already hold.
  if (!prompter_.show(filtered)) return;
  rowChanged();
}

void FoodEditorWindow::StatusBar1Click() { openLibraryFolder(); }

void FoodEditorWindow::openLibraryFolder() {
  // The path is read back from the status label, so it is the file the user sees there.
  const QString path = filePanel_->text().mid(kFilePrefix.size());
  const QString folder = QFileInfo(path).absolutePath();
  // The tests run from left to right, so ShellOpen is called only for a folder that exists, and
  // its own failure gives the same warning.
  if (path.isEmpty() || !QFileInfo(folder).isDir() || !winpath::ShellOpen(folder))
    prompter_.warn(QStringLiteral("路径错误！"));
}

// ---- closing -----------------------------------------------------------------------

void FoodEditorWindow::done(int result) {
  // The close button, the menu entry and Escape all reach a QDialog's done, so the question about
  // unsaved foods sits here. closing_ lets it be asked and the model released once, even if done
  // is called again.
  if (!closing_) {
    // Returning without QDialog::done is what keeps the window open.
    if (!closeConfirmed()) return;
    closing_ = true;
    // Comes after the confirmation, which may still have to save from the model's tables.
    model_->release();
  }
  QDialog::done(result);
}

bool FoodEditorWindow::closeConfirmed() {
  // A box that does not fit keeps the window open on it.
  if (pendingRecord() && !valueBoxesFit()) return false;
  // A cancelled save-as or a failed save keeps the window and its foods.
  const Outcome o = model_->confirmClose(pendingRecord());
  // A refusal without text stays silent; the window simply remains open.
  showOutcome(o);
  return o.ok();
}

void OpenFoodEditor(DataModule& dm, QWidget* parent) {
  FoodEditorWindow window(dm, parent);
  // exec returns when the window has closed; its destructor then runs at the end of this function.
  window.exec();
}
