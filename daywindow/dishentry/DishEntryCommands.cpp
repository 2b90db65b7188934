/*
 * Carries out the dish and food commands of the day window: rename, edit, delete, move, store, and
 * entry from the finished dishes. The constructor hangs them on the two grid menus, the entry box
 * and the name editor, and most of them pass the work to zelk::dishentry and hand its outcome to
 * the prompter. The entry method lives in the context; four actions and two hidden buttons mirror
 * it through showMethod. Row colours are callbacks installed on models that outlive this object,
 * so the destructor has to take them back.
 */
#include "daywindow/dishentry/DishEntryCommands.h"

#include "core/context/AppContext.h"
#include "core/datamodule/DataModule.h"
#include "core/dishentry/DishEntry.h"
#include "core/dishes/CategoryFile.h"
#include "core/foodentry/FoodEntryChecks.h"
#include "core/meals/MealViews.h"
#include "core/routines/Attempt.h"
#include "core/tables/DayFields.h"
#include "core/workspace/MainWindowView.h"
#include "daywindow/DayGrids.h"
#include "daywindow/FoodEntryController.h"
#include "daywindow/MealsController.h"
#include "daywindow/dishentry/FinishedDishPanel.h"
#include "daywindow/dishentry/FoodMoveWindow.h"
#include "daywindow/dishentry/MealRowColours.h"
#include "platform/table/TableModel.h"
#include "platform/widgets/EllipsisIcon.h"

#include <QAction>
#include <QActionGroup>
#include <QBrush>
#include <QEvent>
#include <QIcon>
#include <QLayout>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QProxyStyle>
#include <QStyleOptionViewItem>
#include <QPushButton>
#include <QTableView>
#include <QToolButton>

namespace {

using zelk::dayfields::kMeal;

// The dish grid's name editor gets the ellipsis button.
class EditButtonInstaller : public QObject {
 public:
  EditButtonInstaller(QObject* parent, std::function<void()> clicked)
      : QObject(parent), clicked_(std::move(clicked)) {}

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    // ChildPolished arrives once the child is fully constructed, so the cast to QLineEdit works;
    // at ChildAdded it might not yet. The name check keeps an editor from getting a second button.
    if (event->type() == QEvent::ChildPolished) {
      auto* editor = qobject_cast<QLineEdit*>(static_cast<QChildEvent*>(event)->child());
      if (editor && !editor->findChild<QAction*>(QStringLiteral("DBGrid_MEditButton"))) {
        QAction* button = editor->addAction(ui::EllipsisIcon(), QLineEdit::TrailingPosition);
        button->setObjectName(QStringLiteral("DBGrid_MEditButton"));
        button->setToolTip(QStringLiteral("成品菜肴库录入"));
        connect(button, &QAction::triggered, this, [this] { clicked_(); });
      }
    }
    return QObject::eventFilter(watched, event);
  }

 private:
  std::function<void()> clicked_;
};

// A row colour is painted on the selected row as well, where the style
// would paint its highlight instead.
class RowColourStyle : public QProxyStyle {
 public:
  void drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                     const QWidget* widget) const override {
    if (element == PE_PanelItemViewItem) {
      const auto* item = qstyleoption_cast<const QStyleOptionViewItem*>(option);
      // Only a selected cell that has a colour of its own is filled here. One without a background
      // brush goes on to the base style and gets the usual highlight.
      if (item && (item->state & State_Selected) && item->backgroundBrush.style() != Qt::NoBrush) {
        painter->fillRect(item->rect, item->backgroundBrush);
        return;
      }
    }
    QProxyStyle::drawPrimitive(element, option, painter, widget);
  }
};

}  // namespace

DishEntryCommands::DishEntryCommands(zelk::AppContext& ctx, DataModule& dm,
                                     const zelk::MainWindowView& views, MealsController& meals,
                                     FoodEntryController& entry, QWidget* window, DayGrids* grids, QMenu* dishMenu,
                                     QMenu* foodMenu, QMenu* settingsMenu,
                                     std::function<zelk::Outcome()> resortDay)
    : QObject(window),
      ctx_(ctx),
      dm_(dm),
      views_(views),
      meals_(meals),
      entry_(entry),
      window_(window),
      grids_(grids),
      resortDay_(std::move(resortDay)) {
  setObjectName(QStringLiteral("DishEntryCommands"));
  auto item = [](QMenu* menu, const char* name, const QString& caption) {
    QAction* a = menu->addAction(caption);
    a->setObjectName(QString::fromLatin1(name));
    return a;
  };

  // The dish grid's menu.
  dishMenu->addSeparator();
  connect(item(dishMenu, "N63", QStringLiteral("修改菜名")), &QAction::triggered, this,
          [this] { editDishName(); });
  connect(item(dishMenu, "N1_Del", QStringLiteral("删除当前菜肴")), &QAction::triggered, this,
          [this] { deleteDish(); });
  dishMenu->addMenu(meals_.moveDishMenu());
  // The dish grid's method pair, placed in its submenu by the day menus.
  immediateDishItem_ = new QAction(QStringLiteral("通常录入"), window_);
  immediateDishItem_->setObjectName(QStringLiteral("N_Mov2_1"));
  searchDishItem_ =
      new QAction(QStringLiteral("搜索录入（在菜肴库中若有同名菜名则优先录入）"), window_);
  searchDishItem_->setObjectName(QStringLiteral("N_Mov2_2"));

  // The food grid's menu.
  foodMenu->addSeparator();
  connect(item(foodMenu, "N2_Del", QStringLiteral("删除当前食物")), &QAction::triggered, this,
          [this] { deleteFood(false); });
  connect(item(foodMenu, "N52", QStringLiteral("修改")), &QAction::triggered, this,
          [this] { editFood(); });
  toOtherDish_ = item(foodMenu, "N2_ToSc", QStringLiteral("移到其它菜肴中"));
  connect(toOtherDish_, &QAction::triggered, this, [this] { moveFood(); });
  // The work mode can change between two openings, so the caption is chosen each time: another
  // dish in recipe mode, another meal otherwise.
  connect(foodMenu, &QMenu::aboutToShow, this, [this] {
    toOtherDish_->setText(ctx_.recipeMode() ? QStringLiteral("移到其它菜肴中") : QStringLiteral("移到其它餐别中"));
  });

  // The entry method: the settings menu's pair (placed by whoever lays that
  // menu out: methodItems()), the dish grid's pair, two hidden buttons.
  (void)settingsMenu;
  immediateSettingsItem_ = new QAction(QStringLiteral("即刻录入（不从菜肴库录入菜肴）"), window_);
  immediateSettingsItem_->setObjectName(QStringLiteral("N_Mov1_1"));
  searchSettingsItem_ =
      new QAction(QStringLiteral("搜索录入（在菜肴库中若有同名菜肴则优先录入）"), window_);
  searchSettingsItem_->setObjectName(QStringLiteral("N_Mov1_2"));
  int tag = 1;
  for (QAction* a :
       {immediateSettingsItem_, immediateDishItem_, searchSettingsItem_, searchDishItem_}) {
    // The tag follows from the position in the list: the first two actions get 1 (immediate), the
    // last two get 2 (search). Reordering the list would swap their meaning.
    const int t = tag++ <= 2 ? 1 : 2;
    if (!a) continue;
    a->setCheckable(true);
    a->setData(t);
    connect(a, &QAction::triggered, this, [this, t] { setEntryMethod(t); });
  }
  immediateButton_ = new QPushButton(window_);
  immediateButton_->setObjectName(QStringLiteral("FlatSpeedButton_Mov1"));
  searchButton_ = new QPushButton(window_);
  searchButton_->setObjectName(QStringLiteral("FlatSpeedButton_Mov2"));
  for (QPushButton* b : {immediateButton_, searchButton_}) {
    b->setCheckable(true);
    b->setAutoExclusive(true);
    b->hide();
  }
  connect(immediateButton_, &QPushButton::clicked, this, [this] { pressEntryMethodButton(true); });
  connect(searchButton_, &QPushButton::clicked, this, [this] { pressEntryMethodButton(false); });
  // Needs the actions and both buttons in place, since showMethod uses the buttons without a null
  // check.
  showMethod();

  // The two delete buttons of the entry box.
  if (auto* box = window_->findChild<QWidget*>(QStringLiteral("Panel_Box")); box && box->layout()) {
    auto button = [box](const char* name, const QString& hint) {
      auto* b = new QToolButton(box);
      b->setObjectName(QString::fromLatin1(name));
      b->setText(QStringLiteral("删除"));
      b->setToolTip(hint);
      b->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
      box->layout()->addWidget(b);
      return b;
    };
    // The button checks for an open, non-empty dish table itself; the menu item calls deleteDish
    // directly.
    connect(button("fcImageBtn_Del", QStringLiteral("删除当前光标处的菜肴")), &QToolButton::clicked,
            this, [this] {
              if (dm_.day.currentDishes().isOpen() && !dm_.day.currentDishes().isEmpty())
                deleteDish();
            });
    // Passes true, so a named food asks for confirmation here, while the menu item passes false.
    connect(button("fcImageBtn7", QStringLiteral("删除当前光标处的食物")), &QToolButton::clicked,
            this, [this] { deleteFood(true); });
  }

  installRowColours();
  installEditButton();
}

// The row look callbacks capture this object, and the style is its child, so both must be detached
// before it goes. The grids and the data module must still be alive at this point.
DishEntryCommands::~DishEntryCommands() {
  // The row style goes with this object; the grids may stay a little longer.
  for (QTableView* grid : {grids_->dishGrid(), grids_->foodGrid()}) grid->setStyle(nullptr);
  // The models belong to the data module, which outlives the window.
  for (db::TableModel* m : {&dm_.day.dishesModel, &dm_.day.summaryDishesModel, &dm_.day.foodsModel,
                            &dm_.day.summaryFoodsModel})
    m->setRowLook(nullptr);
}

void DishEntryCommands::editDishName() {
  QTableView* grid = grids_->dishGrid();
  if (entry_.refusedOnCategoryPage()) return;
  // The name is edited in column 0 whichever cell of the row is current. Without a current cell
  // the first row is taken; an empty grid gives an invalid index and nothing happens.
  const QModelIndex at = grid->currentIndex().isValid() ? grid->currentIndex().siblingAtColumn(0)
                                                        : grid->model()->index(0, 0);
  if (at.isValid()) grid->edit(at);
}

// Opens the current cell itself, in whatever column it lies, and has no fallback row as
// editDishName does.
void DishEntryCommands::editFood() {
  QTableView* grid = grids_->foodGrid();
  if (entry_.refusedOnCategoryPage() || !grid->currentIndex().isValid()) return;
  grid->edit(grid->currentIndex());
}

void DishEntryCommands::moveDishToMeal(const QString& caption) {
  dm_.prompter().show(zelk::dishentry::MoveDishToMeal(dm_, views_, caption.trimmed()));
}

void DishEntryCommands::deleteDish() {
  grids_->closeEditors();
  dm_.prompter().show(zelk::dishentry::DeleteCurrentDish(dm_, views_));
}

void DishEntryCommands::deleteFood(bool confirm) {
  grids_->closeEditors();
  db::Table& foods = dm_.day.currentFoods();
  // Reading the field may fail, so it runs inside attempt and a failure reaches the prompter
  // instead of the caller. A closed or empty table gives false before the field is touched.
  const zelk::Result<bool> named = zelk::attempt([&] {
    return foods.isOpen() && !foods.isEmpty() && !foods.field(zelk::dayfields::kName).asString().isEmpty();
  });
  if (!dm_.prompter().show(named.outcome())) return;
  // Confirmation is requested only for a row with a name; a row whose name is still empty passes
  // false even from the button.
  dm_.prompter().show(zelk::dishentry::DeleteCurrentFood(dm_, views_, confirm && named.value()));
}

void DishEntryCommands::storeDish(const QString& caption) {
  grids_->closeEditors();
  dm_.prompter().show(zelk::dishentry::StoreDishInLibrary(dm_, caption));
}

// The window works on the day's tables directly and gets resortDay_ to put the day in order again.
// A runner set in windows_ replaces the modal exec().
void DishEntryCommands::moveFood() {
  grids_->closeEditors();
  FoodMoveWindow move(dm_.day, dm_.prompter(), views_, resortDay_, window_);
  if (windows_.runFoodMove)
    windows_.runFoodMove(move);
  else
    move.exec();
}

void DishEntryCommands::openFinishedDishes() {
  const zelk::Result<bool> may = zelk::CanEnterFood(dm_);
  // The outcome is tested first, because the value counts only when the check itself succeeded; a
  // plain "no" then ends the command as well.
  if (!dm_.prompter().show(may.outcome()) || !may.value()) return;
  grids_->closeEditors();
  FinishedDishDialog dialog(dm_, window_);
  // Save menus are enabled as soon as a dish is entered, while the dialog is still open, so they
  // stay enabled however it is closed.
  connect(dialog.panel(), &FinishedDishPanel::dishEntered, this,
          [this] { views_.saveMenus().enableSaveMenus(true); });
  if (windows_.runFinishedDishes)
    windows_.runFinishedDishes(dialog);
  else
    dialog.exec();
  // The library is opened only after the dialog has stopped running, so the two are not stacked.
  // The action is looked up by name in the window, and nothing opens if there is none.
  const bool library = dialog.libraryRequested();
  if (library)
    if (QAction* open = window_->findChild<QAction*>(QStringLiteral("N_CYBase"))) open->trigger();
}

// Tag 1 selects immediate entry, any other tag the search. Triggering a checkable action toggles
// it, so choosing the method already in force would uncheck its item; showMethod sets the check
// marks right again.
void DishEntryCommands::setEntryMethod(int tag) {
  zelk::dishentry::SetDishEntryMethod(ctx_, tag == 1);
  showMethod();
}

void DishEntryCommands::pressEntryMethodButton(bool firstDown) {
  zelk::dishentry::SetDishEntryMethod(ctx_, firstDown);
  showMethod();
}

// Reads the context rather than the control that was used, so all six controls agree. setChecked
// emits neither triggered nor clicked, so this does not lead back into setEntryMethod.
void DishEntryCommands::showMethod() {
  const bool immediate = ctx_.dishEntryFirstButtonDown;
  for (QAction* a : {immediateSettingsItem_, immediateDishItem_})
    if (a) a->setChecked(immediate);
  for (QAction* a : {searchSettingsItem_, searchDishItem_})
    if (a) a->setChecked(!immediate);
  // An auto-exclusive button that is checked ignores setChecked(false); checking its partner is
  // what releases it. Both calls together therefore work in either direction.
  immediateButton_->setChecked(immediate);
  searchButton_->setChecked(!immediate);
}

// Each model gets a callback that is asked per row and role. It fixes the text to black, answers
// the background from the row's meal, and leaves other roles to the model by returning an empty
// QVariant.
void DishEntryCommands::installRowColours() {
  auto look = [this](db::TableModel& model, dishentry::DayGrid grid) {
    model.setRowLook([this, &model, grid](int row, int role) -> QVariant {
      if (role == Qt::ForegroundRole) return QBrush(Qt::black);
      if (role != Qt::BackgroundRole) return QVariant();
      db::Table& t = model.table();
      // A closed table or one without the meal field gives -1, and its rows stay uncoloured.
      const int column = t.isOpen() ? t.fieldIndex(kMeal) : -1;
      if (column < 0) return QVariant();
      // During an insert the row being added counts as the current one and is taken to be the
      // last: with 5 rows shown, row 4 gets the current row's colour.
      const int current = t.state() == db::State::Insert ? model.rowCount() - 1 : model.currentRow();
      const QColor colour = dishentry::MealRowColour(grid, ctx_.recipeMode(),
                                                     t.valueAt(row, column).toString(), row == current);
      return colour.isValid() ? QVariant(QBrush(colour)) : QVariant();
    });
  };
  look(dm_.day.dishesModel, dishentry::DayGrid::Dishes);
  look(dm_.day.summaryDishesModel, dishentry::DayGrid::Dishes);
  look(dm_.day.foodsModel, dishentry::DayGrid::Foods);
  look(dm_.day.summaryFoodsModel, dishentry::DayGrid::Foods);
  // The selected row shows its meal's colour, not the style's highlight.
  auto* style = new RowColourStyle;
  // QWidget::setStyle does not take ownership, so the style is parented here and shared by both
  // grids.
  style->setParent(this);
  for (QTableView* grid : {grids_->dishGrid(), grids_->foodGrid()}) {
    QPalette p = grid->palette();
    // Selected text would otherwise keep the palette's highlight colour, which is chosen for the
    // highlight background that RowColourStyle replaces.
    p.setColor(QPalette::HighlightedText, Qt::black);
    grid->setPalette(p);
    grid->setStyle(style);
  }
}

void DishEntryCommands::installEditButton() {
  // Cell editors are created as children of the viewport, not of the grid, so the filter has to
  // sit there to see them polished.
  grids_->dishGrid()->viewport()->installEventFilter(
      new EditButtonInstaller(this, [this] { openFinishedDishes(); }));
}
