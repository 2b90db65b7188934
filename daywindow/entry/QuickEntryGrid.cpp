/*
 * Shows the quick lists as a grid, one list per column, and hands the selected food to an
 * EntryTarget. The lists are files in the application folder: loadLists reads them on a worker
 * thread and fill puts them into the grid on the window thread. Entering goes through the target's
 * check and a food table lookup, while adding runs a modal FoodPicker whose target is the quick
 * lists themselves. After an add or a delete the files are read again, so the grid follows them
 * rather than keeping its own record. Closing is left to the owner through a signal.
 */
#include "daywindow/entry/QuickEntryGrid.h"

#include "core/datamodule/DataModule.h"
#include "core/entry/FoodPicks.h"
#include "daywindow/entry/EntryDialog.h"
#include "daywindow/entry/EntryTargets.h"
#include "daywindow/entry/FoodPicker.h"
#include "libraries/FoodEditorWindow.h"

#include <QCheckBox>
#include <QContextMenuEvent>
#include <QCursor>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QTableWidget>
#include <QThread>
#include <QVBoxLayout>

namespace {

const QString kCaption = QStringLiteral("快速录入窗口");

// The position here is the grid column and also the index into Lists::columns, so the order must
// match the order of the lists.
const char* const kHeaders[zelk::quicklists::kCount] = {"谷薯豆类",
                                                        "蔬菜类1\n（嫩茎叶花菜）",
                                                        "蔬菜类2\n（茄果瓜菜）",
                                                        "蔬菜类3\n（根茎菌藻）",
                                                        "干鲜果品类",
                                                        "畜禽肉类",
                                                        "蛋奶水产类",
                                                        "油糖调味品及其他"};

}  // namespace

// build has to come first, since the load started here ends by filling grid_. The constructor
// returns before the lists are in; `loaded` tells when they are. The target is held by reference
// and must outlive the grid.
QuickEntryGrid::QuickEntryGrid(DataModule& dm, EntryTarget& target, Place place,
                               std::function<void(QDialog&)> runModal, QWidget* parent)
    : QWidget(parent), dm_(dm), target_(target), place_(place), runModal_(std::move(runModal)) {
  setObjectName(place == Place::DayPanel ? QStringLiteral("Form_YYQSwlr")
                : place == Place::Modal  ? QStringLiteral("Form_QSwlr")
                                         : QStringLiteral("Form_CYQSwlr"));
  setWindowTitle(kCaption);
  build();
  loadLists();
}

QuickEntryGrid::~QuickEntryGrid() = default;

void QuickEntryGrid::build() {
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(4, 4, 4, 4);
  auto* left = new QVBoxLayout;
  if (place_ == Place::DishLibrary) {
    auto* head = new QLabel(QStringLiteral("快速添加主料"), this);
    head->setObjectName(QStringLiteral("Label_Head"));
    left->addWidget(head);
  }
  grid_ = new QTableWidget(zelk::quicklists::kMinRows, zelk::quicklists::kCount, this);
  grid_->setObjectName(QStringLiteral("StringGrid1"));
  QStringList headers;
  for (const char* h : kHeaders) headers << QString::fromUtf8(h);
  grid_->setHorizontalHeaderLabels(headers);
  grid_->verticalHeader()->hide();
  grid_->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
  grid_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  grid_->setSelectionMode(QAbstractItemView::SingleSelection);
  grid_->setContextMenuPolicy(Qt::DefaultContextMenu);
  // Both filters are needed: key presses arrive at the grid itself, context menu events at its
  // viewport.
  grid_->installEventFilter(this);
  grid_->viewport()->installEventFilter(this);
  left->addWidget(grid_, 1);
  // selection_ exists in the modal place alone and is null elsewhere; so is continuous_ further
  // down.
  if (place_ == Place::Modal) {
    selection_ = new QLabel(QStringLiteral("当前选择："), this);
    selection_->setObjectName(QStringLiteral("Panel_XZ"));
    left->addWidget(selection_);
    connect(grid_, &QTableWidget::cellClicked, this,
            [this] { selection_->setText(QStringLiteral("当前选择：") + selectedName()); });
  }
  row->addLayout(left, 1);
  connect(grid_, &QTableWidget::cellDoubleClicked, this, [this] { enterSelectedFood(); });

  // Kept as a member because the edit button opens it with popup, which returns at once; a local
  // menu would be gone before the user could choose.
  editMenu_ = new QMenu(this);
  editMenu_->setObjectName(QStringLiteral("PopupMenu1"));
  QAction* add = editMenu_->addAction(QStringLiteral("从食物库添加食物"));
  add->setObjectName(QStringLiteral("N_AddSW"));
  connect(add, &QAction::triggered, this, [this] { addFoods(); });
  QAction* del = editMenu_->addAction(QStringLiteral("删除食物"));
  del->setObjectName(QStringLiteral("N6"));
  // The dish library's picker deletes without a question.
  connect(del, &QAction::triggered, this,
          [this] { deleteSelectedLine(place_ != Place::DishLibrary); });

  auto* buttons = new QVBoxLayout;
  // The inner lambda holds its own copy of `run`, since the parameter ends with this call and the
  // clicks come later.
  auto button = [&](const char* name, const QString& caption, std::function<void()> run) {
    auto* b = new QPushButton(caption, this);
    b->setObjectName(QString::fromLatin1(name));
    buttons->addWidget(b);
    connect(b, &QPushButton::clicked, this, [run] { run(); });
    return b;
  };
  if (place_ == Place::Modal) {
    button("SpeedButton1", QStringLiteral("选定"), [this] { enterSelectedFood(); });
    button("SpeedButton2", QStringLiteral("添加"), [this] { addFoods(); });
    button("SpeedButton3", QStringLiteral("删除"), [this] { deleteSelectedLine(true); });
    button("SpeedButton4", QStringLiteral("关闭"), [this] { CloseClick(); });
    continuous_ = new QCheckBox(QStringLiteral("连续录入"), this);
    continuous_->setObjectName(QStringLiteral("CheckBox1"));
    buttons->addWidget(continuous_);
  } else {
    button("fcImageBtn1", QStringLiteral("录入"), [this] { enterSelectedFood(); });
    button("fcImageBtn_Del", QStringLiteral("编辑"), [this] { editMenu_->popup(QCursor::pos()); });
    button("fcImageBtn2", QStringLiteral("关闭"), [this] { CloseClick(); });
  }
  hint_ = new entry::EnteredHint(this);
  buttons->addWidget(hint_);
  buttons->addStretch(1);
  row->addLayout(buttons);
}

// Enter is used up here so that the table does not act on it too. The right-click menu can be a
// local, unlike editMenu_, because exec blocks until a choice is made and the chosen handler has
// run.
bool QuickEntryGrid::eventFilter(QObject* watched, QEvent* event) {
  if (watched == grid_ && event->type() == QEvent::KeyPress) {
    const int key = static_cast<QKeyEvent*>(event)->key();
    if (key == Qt::Key_Return || key == Qt::Key_Enter) {
      enterSelectedFood();
      return true;
    }
  }
  if (watched == grid_->viewport() && event->type() == QEvent::ContextMenu) {
    // The grid's own menu: the choice, an add and a delete without a question.
    QMenu menu(this);
    const QString pick = place_ == Place::DishLibrary ? QStringLiteral("录入当前所选食物")
                                                      : QStringLiteral("选定食物");
    connect(menu.addAction(pick), &QAction::triggered, this, [this] { enterSelectedFood(); });
    connect(menu.addAction(place_ == Place::DishLibrary ? QStringLiteral("从食物库添加食物")
                                                        : QStringLiteral("添加")),
            &QAction::triggered, this, [this] { addFoods(); });
    connect(menu.addAction(place_ == Place::DishLibrary ? QStringLiteral("删除食物")
                                                        : QStringLiteral("删除")),
            &QAction::triggered, this, [this] { deleteSelectedLine(false); });
    menu.exec(static_cast<QContextMenuEvent*>(event)->globalPos());
    return true;
  }
  return QWidget::eventFilter(watched, event);
}

// loading_ allows one read at a time: a call during a running read returns without starting
// another. It is read and set on the window thread only, so it needs no lock.
void QuickEntryGrid::loadLists() {
  if (loading_) return;
  loading_ = true;
  // Shared by the worker and the finished handler, so it lives until both are done. The worker
  // writes it before finishing and the handler reads it afterwards, so the two never touch it at
  // once.
  auto result = std::make_shared<zelk::quicklists::Lists>();
  // The folder is fetched here, on the window thread, and copied into the lambda; the worker never
  // touches dm_.
  QThread* worker = QThread::create(
      [result, app = dm_.context().appFolder()] { *result = zelk::quicklists::Read(app); });
  worker->setObjectName(QStringLiteral("Thread1"));
  // The grid is filled on the window thread; a window gone by then hears nothing.
  connect(worker, &QThread::finished, this, [this, result] {
    // Reset before `loaded` is emitted, so a receiver may call loadLists again straight away.
    loading_ = false;
    fill(*result);
    dm_.prompter().show(zelk::quicklists::MissingFiles(*result));
    emit loaded();
  });
  // The thread has no parent and is its own context here, so it is deleted even when the grid has
  // gone before it finished.
  connect(worker, &QThread::finished, worker, &QObject::deleteLater);
  worker->start();
}

// Old items are deleted first and the row count is set before any item, because setItem needs an
// existing row. Columns shorter than rowCount keep cells without items below their last name,
// which selectedName reads as an empty string.
void QuickEntryGrid::fill(const zelk::quicklists::Lists& lists) {
  grid_->setUpdatesEnabled(false);
  grid_->clearContents();
  grid_->setRowCount(lists.rowCount);
  for (int c = 0; c < zelk::quicklists::kCount; ++c) {
    const QStringList& column = lists.columns[size_t(c)];
    for (int r = 0; r < column.size(); ++r) grid_->setItem(r, c, new QTableWidgetItem(column[r]));
  }
  grid_->setUpdatesEnabled(true);
}

QString QuickEntryGrid::selectedName() const {
  const QTableWidgetItem* item = grid_->currentItem();
  return item ? item->text() : QString();
}

void QuickEntryGrid::enterSelectedFood() {
  // Copied before the target runs, so the hint names the food that was picked even if the grid
  // changes meanwhile.
  const QString name = selectedName();
  bool entered = false;
  // An empty cell enters nothing; a name the food table no longer holds is
  // said so. The modal window closes after either as after an entry.
  if (!name.isEmpty()) {
    // A refusal here, or a failed lookup below, returns before the closing step, so the modal
    // window stays open.
    if (!target_.mayEnter()) return;
    const zelk::Result<std::optional<zelk::PickedFood>> food = zelk::LookUpFood(dm_.foods, name);
    if (!dm_.prompter().show(food.outcome())) return;
    if (food.value())
      entered = target_.enter(name);
    else
      dm_.prompter().warn(zelk::kFoodNotLocated);
  }
  // Guards the next line: continuous_ is null outside the modal place.
  if (place_ != Place::Modal) return;
  if (!continuous_->isChecked()) {
    emit closeRequested();
    return;
  }
  if (entered) hint_->showEntered(name);
}

// The picker's own handlers show their failures.
void QuickEntryGrid::addFoods() {
  // Lives outside the block because the signal handler sets it while the dialog runs, and it is
  // read once the dialog has been destroyed.
  bool editFoods = false;
  {
    // Declared before the dialog so that it is destroyed after it: the picker shown there keeps a
    // reference to this target.
    QuickListsTarget lists(dm_);
    auto* picker = new FoodPicker(dm_, lists, FoodPicker::Place::Modal);
    EntryDialog dialog(picker, window());
    // "编辑" closes the picker; the food composition editor opens once it has gone.
    connect(picker, &FoodPicker::editRequested, &dialog, [&editFoods, &dialog] {
      editFoods = true;
      dialog.accept();
    });
    // A runner given to the constructor takes the place of exec. It has to return only when the
    // dialog is done, as the dialog is destroyed right after.
    if (runModal_)
      runModal_(dialog);
    else
      dialog.exec();
  }
  if (editFoods) OpenFoodEditor(dm_, window());
  // Runs after each add, even one that picked nothing, because the grid is not told which lists
  // the picker's target changed.
  loadLists();
}

// The quick lists are text files: no table is read or written here.
void QuickEntryGrid::deleteSelectedLine(bool ask) {
  // The name serves the empty check and the question; the delete itself goes by column and row, so
  // equal names in a list are told apart.
  const QString name = selectedName();
  if (name.isEmpty()) {
    dm_.prompter().warn(QStringLiteral("没有选定所要删除的食物名称！"));
    return;
  }
  if (ask && dm_.prompter().message(zelk::PromptKind::Question, kCaption,
                                    QStringLiteral("要删除“") + name + QStringLiteral("”吗？"),
                                    zelk::PromptButtons::YesNo) != zelk::PromptAnswer::Yes)
    return;
  const int column = grid_->currentColumn();
  // DeleteLine gets the column counted from 1 but the row as the grid counts it, from 0: the third
  // name of the first column is passed as 1 and 2.
  const zelk::Outcome deleted =
      zelk::quicklists::DeleteLine(dm_.context().appFolder(), column + 1, grid_->currentRow());
  // A failure is shown but does not stop the method; the column is still read again, so the grid
  // shows what the file really holds.
  dm_.prompter().show(deleted);
  // The column as the file holds it now.
  const zelk::quicklists::Lists lists = zelk::quicklists::Read(dm_.context().appFolder());
  // takeItem hands the item over to the caller, hence the delete; a cell without an item gives
  // null, which delete ignores. With five names and the second deleted, rows 0 to 3 are refilled
  // and row 4 stays empty.
  for (int r = 0; r < grid_->rowCount(); ++r) delete grid_->takeItem(r, column);
  const QStringList& lines = lists.columns[size_t(column)];
  // The grid only grows here: the other columns are not refilled and may still need the lower
  // rows.
  if (lines.size() > grid_->rowCount()) grid_->setRowCount(int(lines.size()));
  for (int r = 0; r < lines.size(); ++r) grid_->setItem(r, column, new QTableWidgetItem(lines[r]));
}

void QuickEntryGrid::CloseClick() { emit closeRequested(); }
