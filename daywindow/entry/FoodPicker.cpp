/*
 * Lists foods by category or name search and hands the chosen one to an EntryTarget, which decides
 * what a pick does. Tree clicks and searches both end in showNames, which puts recently picked
 * names first and selects the top row. EnterChosenFood then asks the target, looks the name up in
 * the food table, updates the recent names and enters the food. The place given at construction
 * sets the captions, the buttons and whether a pick closes the window. Closing and opening the
 * food editor are requested by signal, so the owner has to connect to both.
 */
#include "daywindow/entry/FoodPicker.h"

#include "core/datamodule/DataModule.h"
#include "core/entry/FoodPicks.h"
#include "core/foods/FoodCategories.h"
#include "daywindow/entry/EntryTargets.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

const QString kCaption = QStringLiteral("食物选定录入");

QString emptySearchWarning(FoodPicker::Place place) {
  return place == FoodPicker::Place::Modal ? QStringLiteral("请输入要查找的食物名")
                                           : QStringLiteral("请输入食物名称或其关键字");
}

}  // namespace

// The order matters: build makes the tree and the list that a listing fills, and recent_ is opened
// before the first listing, which sorts by its names. The target is held by reference, so it must
// outlive the picker.
FoodPicker::FoodPicker(DataModule& dm, EntryTarget& target, Place place, QWidget* parent)
    : QWidget(parent), dm_(dm), target_(target), place_(place), recent_(dm.context().tableSession) {
  setObjectName(place == Place::DayPanel ? QStringLiteral("Form_YYswIn")
                : place == Place::Modal  ? QStringLiteral("Form_SWIn")
                                         : QStringLiteral("Form_CYswIn"));
  setWindowTitle(kCaption);
  build();
  recent_.open();
  // The day's panel opens on the selected main category; the others wait
  // for a tree click or a search.
  if (place_ == Place::DayPanel && tree_->currentItem()) fcTreeView1Click();
}

FoodPicker::~FoodPicker() { recent_.close(); }

// continuous_ is created for the modal place alone and stays null in the other two, so code that
// reads it must check place_ first.
void FoodPicker::build() {
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(4, 4, 4, 4);

  auto* treeColumn = new QVBoxLayout;
  auto* radios = new QHBoxLayout;
  const bool modal = place_ == Place::Modal;
  expand_ = new QRadioButton(modal ? QStringLiteral("全部打开") : QStringLiteral("类别展开"), this);
  collapse_ =
      new QRadioButton(modal ? QStringLiteral("全部折叠") : QStringLiteral("类别折叠"), this);
  expand_->setObjectName(QStringLiteral("RadioButton1"));
  collapse_->setObjectName(QStringLiteral("RadioButton2"));
  // Checked before the toggled handler is connected, so it triggers nothing; it matches the tree,
  // which starts out collapsed.
  collapse_->setChecked(true);
  radios->addWidget(expand_);
  radios->addWidget(collapse_);
  treeColumn->addLayout(radios);
  tree_ = new QTreeWidget(this);
  tree_->setObjectName(QStringLiteral("fcTreeView1"));
  tree_->setHeaderHidden(true);
  for (const auto& main : zelk::foodcategories::Tree()) {
    auto* item = new QTreeWidgetItem(tree_, QStringList{main.name});
    for (const QString& sub : main.subCategories) new QTreeWidgetItem(item, QStringList{sub});
  }
  if (tree_->topLevelItemCount() > 0) tree_->setCurrentItem(tree_->topLevelItem(0));
  treeColumn->addWidget(tree_);
  row->addLayout(treeColumn, 2);
  // One connection serves both buttons: they share a parent and exclude each other, so choosing
  // collapse_ switches expand_ off and runs this with `on` false.
  connect(expand_, &QRadioButton::toggled, this,
          [this](bool on) { on ? tree_->expandAll() : tree_->collapseAll(); });
  connect(tree_, &QTreeWidget::itemClicked, this, [this] { fcTreeView1Click(); });

  auto* listColumn = new QVBoxLayout;
  auto* searchRow = new QHBoxLayout;
  search_ = new QLineEdit(this);
  search_->setObjectName(QStringLiteral("Edit_CZ"));
  search_->setPlaceholderText(QStringLiteral("食物名称或其关键字"));
  auto* find = new QPushButton(QStringLiteral("查找"), this);
  find->setObjectName(QStringLiteral("SpeedButton_CZ"));
  searchRow->addWidget(search_, 1);
  searchRow->addWidget(find);
  listColumn->addLayout(searchRow);
  list_ = new QTableWidget(0, 1, this);
  list_->setObjectName(QStringLiteral("StringGrid1"));
  list_->horizontalHeader()->hide();
  list_->verticalHeader()->hide();
  list_->horizontalHeader()->setStretchLastSection(true);
  // The cells stay read-only because their text is the key a pick looks up, and a double click
  // must enter the food rather than open an editor.
  list_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  list_->setSelectionBehavior(QAbstractItemView::SelectRows);
  list_->setSelectionMode(QAbstractItemView::SingleSelection);
  list_->installEventFilter(this);
  listColumn->addWidget(list_, 1);
  row->addLayout(listColumn, 3);
  connect(find, &QPushButton::clicked, this, [this] { findFoods(); });
  connect(search_, &QLineEdit::returnPressed, this, [this] { findFoods(); });
  connect(list_, &QTableWidget::cellDoubleClicked, this, [this] { EnterChosenFood(); });

  auto* buttons = new QVBoxLayout;
  // `run` is captured by value, since a click comes after this local lambda and its arguments are
  // gone.
  auto button = [&](const char* name, const QString& caption, void (FoodPicker::*run)()) {
    auto* b = new QPushButton(caption, this);
    b->setObjectName(QString::fromLatin1(name));
    buttons->addWidget(b);
    connect(b, &QPushButton::clicked, this, [this, run] { (this->*run)(); });
  };
  if (modal) {
    button("SpeedButton1", QStringLiteral("选定"), &FoodPicker::EnterChosenFood);
    button("SpeedButton2", QStringLiteral("编辑"), &FoodPicker::editChosenFood);
    button("SpeedButton3", QStringLiteral("关闭"), &FoodPicker::CloseClick);
    continuous_ = new QCheckBox(QStringLiteral("连续录入"), this);
    continuous_->setObjectName(QStringLiteral("CheckBox1"));
    buttons->addWidget(continuous_);
  } else {
    button("fcImageBtn1", QStringLiteral("录入"), &FoodPicker::EnterChosenFood);
    button("fcImageBtn_Del", QStringLiteral("编辑"), &FoodPicker::editChosenFood);
    button("fcImageBtn2", QStringLiteral("关闭"), &FoodPicker::CloseClick);
  }
  hint_ = new entry::EnteredHint(this);
  buttons->addWidget(hint_);
  buttons->addStretch(1);
  row->addLayout(buttons);
}

// Makes Enter in the list a pick and uses the key up, so that the table does not handle it as
// well.
bool FoodPicker::eventFilter(QObject* watched, QEvent* event) {
  if (watched == list_ && event->type() == QEvent::KeyPress) {
    const int key = static_cast<QKeyEvent*>(event)->key();
    if (key == Qt::Key_Return || key == Qt::Key_Enter) {
      EnterChosenFood();
      return true;
    }
  }
  return QWidget::eventFilter(watched, event);
}

QStringList FoodPicker::listedNames() const {
  QStringList names;
  for (int r = 0; r < list_->rowCount(); ++r)
    if (const QTableWidgetItem* item = list_->item(r, 0)) names << item->text();
  return names;
}

// Replaces the whole list. The row count is set before the items because setItem needs an existing
// row. The first row becomes current, so Enter in the list takes the top name at once; with no
// names nothing is current and chosenName gives an empty string.
void FoodPicker::showNames(const QStringList& names) {
  const QStringList ordered = zelk::OrderByRecentUse(names, recent_.names());
  list_->setUpdatesEnabled(false);
  list_->clearContents();
  list_->setRowCount(int(ordered.size()));
  for (int r = 0; r < ordered.size(); ++r) list_->setItem(r, 0, new QTableWidgetItem(ordered[r]));
  if (!ordered.isEmpty()) list_->setCurrentCell(0, 0);
  list_->setUpdatesEnabled(true);
}

// When the query fails the prompter reports it and the names listed before stay.
void FoodPicker::showCategory(int level, const QString& category) {
  const zelk::Result<QStringList> names = zelk::FoodsOfCategory(dm_.foods, level, category);
  if (dm_.prompter().show(names.outcome())) showNames(names.value());
}

void FoodPicker::fcTreeView1Click() {
  const QTreeWidgetItem* item = tree_->currentItem();
  if (!item) return;
  // The level comes from the shape of the tree: a top item has no parent and gives 0, a child
  // gives 1. A third depth would be passed as 1 too.
  showCategory(item->parent() ? 1 : 0, item->text(0));
}

// An empty box or a failed query keeps the names listed before, a search without a match clears
// them, and a match replaces them.
void FoodPicker::findFoods() {
  const QString text = search_->text();
  if (text.isEmpty()) {
    dm_.prompter().message(zelk::PromptKind::Warning, QString(), emptySearchWarning(place_),
                           zelk::PromptButtons::Ok);
    return;
  }
  const zelk::Result<QStringList> found = zelk::FoodsContaining(dm_.foods, text);
  if (!dm_.prompter().show(found.outcome())) return;
  if (found.value().isEmpty()) {
    // Cleared before the message, so no names from an earlier listing stand behind it or can be
    // picked afterwards.
    showNames({});
    dm_.prompter().message(zelk::PromptKind::Information, QString(), QStringLiteral("没有此食物"),
                           zelk::PromptButtons::Ok);
    return;
  }
  showNames(found.value());
}

QString FoodPicker::chosenName() const {
  const QTableWidgetItem* item = list_->currentItem();
  return item ? item->text() : QString();
}

// A refusal by the target or a failed lookup returns early and leaves even the modal window open,
// so the user can try again. After that point the modal window closes unless continuous_ is
// checked, whether or not a food was entered.
void FoodPicker::EnterChosenFood() {
  if (!target_.mayEnter()) return;
  const QString cell = chosenName();
  const zelk::Result<std::optional<zelk::PickedFood>> found = zelk::LookUpFood(dm_.foods, cell);
  if (!dm_.prompter().show(found.outcome())) return;
  // A name the table no longer holds enters nothing and is no recent food;
  // the modal window still closes as after a pick.
  bool entered = false;
  if (const std::optional<zelk::PickedFood>& food = found.value()) {
    recent_.moveToFront(food->name);
    entered = target_.enter(food->name);
    // Runs whatever enter returned: a food that was found stays at the front of the recent names
    // even if the target did not take it.
    recent_.store();
  }
  // Must come before the checkbox is read, because continuous_ is null in the embedded places.
  if (place_ != Place::Modal) return;
  if (!continuous_->isChecked()) {
    emit closeRequested();
    return;
  }
  if (entered) hint_->showEntered(cell);
}

// The dish library asks nothing; elsewhere any answer but Yes leaves the picker as it was.
void FoodPicker::editChosenFood() {
  if (place_ != Place::DishLibrary) {
    const QString question =
        place_ == Place::Modal
            ? QStringLiteral("将要关闭本窗口，打开食物成分库窗口，确定吗？")
            : QStringLiteral("在打开食物成分编辑窗口前，需关闭食物录入窗口，确定吗？");
    if (dm_.prompter().message(zelk::PromptKind::Question, kCaption, question,
                               zelk::PromptButtons::YesNo) != zelk::PromptAnswer::Yes)
      return;
  }
  // Its receivers only close the pickers and open the food editor later.
  emit editRequested();
}

void FoodPicker::CloseClick() { emit closeRequested(); }
