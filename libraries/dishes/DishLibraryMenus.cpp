// The dish library window's pop-up menus of the dish and ingredient grids and
// its edit menu, with the states and captions they take for the current dish
// and the page shown.
#include "libraries/dishes/DishLibraryWindow.h"

#include <QAction>
#include <QMenu>
#include <QTableView>

namespace {

// Whether the keys of the window go to the grid or its open cell editor.
bool focusedIn(QWidget* window, QWidget* grid) {
  // An open cell editor is a descendant of the grid, so typing in a cell counts as being in the
  // grid.
  QWidget* f = window->focusWidget();
  return f && (f == grid || grid->isAncestorOf(f));
}

}  // namespace

// Fills the edit menu it is given and creates the two pop-up menus. Both grids must exist by now,
// since their context menu signals are connected at the end. The object names matter:
// UpdateMenuStates finds the items by them.
void DishLibraryWindow::buildMenus(QMenu* edit) {
  // The argument tells the deletion whether to ask first: the edit menu passes true, the grid's
  // own pop-up menu false.
  addItem(edit, "N_Delete", QStringLiteral("删除"), [this] { DeleteDishClick(true); });
  addItem(edit, "N_MoveCY", QStringLiteral("菜肴移动到..."), [this] { MoveDishClick(); });
  edit->addSeparator();
  addItem(edit, "N_EditCyLB", QStringLiteral("编辑菜肴类别"), [this] { EditCategoriesClick(); });
  addItem(edit, "N_SetCYZL", QStringLiteral("设定菜肴总量"), [this] { SetReferenceWeightClick(); });
  addItem(edit, "N_ClearCY", QStringLiteral("清空菜肴库"), [this] { clearLibraryRequested(); });
  edit->addSeparator();
  addItem(edit, "N_Calculator", QStringLiteral("数值计算器"), [this] { CalculatorClick(); });
  addItem(edit, "N_Refresh", QStringLiteral("刷新全部菜肴数据"), [this] { RefreshAllClick(); });
  // States and captions are worked out as the menu opens, so nothing has to update them when the
  // current dish changes.
  connect(edit, &QMenu::aboutToShow, this, [this] { UpdateMenuStates(); });

  dishMenu_ = new QMenu(this);
  dishMenu_->setObjectName(QStringLiteral("PopupMenu1"));
  addItem(dishMenu_, "N_AddCY", QStringLiteral("添加菜肴"), [this] { AddDishClick(); });
  addItem(dishMenu_, "N_RenCY", QStringLiteral("修改菜肴名称"), [this] { RenameDishClick(); });
  addItem(dishMenu_, "N_DelCY", QStringLiteral("删除"), [this] { DeleteDishClick(false); });
  addItem(dishMenu_, "N_MoveCY1", QStringLiteral("菜肴移动到..."), [this] { MoveDishClick(); });
  addItem(dishMenu_, "N_SearchCY", QStringLiteral("查询菜肴"), [this] { dishSearchRequested(); });
  dishMenu_->addSeparator();
  addItem(dishMenu_, "N_SaveCY", QStringLiteral("保存"), [this] { N_SaveClick(); });
  // Choosing this item just closes the menu, hence the empty action.
  addItem(dishMenu_, "N_ReturnCY", QStringLiteral("返回"), [] {});

  ingredientMenu_ = new QMenu(this);
  ingredientMenu_->setObjectName(QStringLiteral("PopupMenu2"));
  addItem(ingredientMenu_, "N_RenSW", QStringLiteral("修改主料名称"),
          [this] { EditIngredientNameClick(); });
  addItem(ingredientMenu_, "N_DelSW", QStringLiteral("删除当前一个配料"),
          [this] { DeleteIngredientClick(false); });
  addItem(ingredientMenu_, "N_ClosePicker", QStringLiteral("关闭添加主料窗口"),
          [this] { closeIngredientPickers(); });
  ingredientMenu_->addSeparator();
  // The pickers are closed before saving starts, so none stays open over the tables while the save
  // runs.
  addItem(ingredientMenu_, "N_SaveSW", QStringLiteral("保存"), [this] {
    closeIngredientPickers();
    N_SaveClick();
  });
  addItem(ingredientMenu_, "N_ReturnSW", QStringLiteral("返回"), [] {});

  // Pairs each grid with its menu. The lambda below copies both pointers by name, because
  // structured bindings cannot be captured directly before C++20.
  const std::pair<QTableView*, QMenu*> popups[] = {{dishGrid_, dishMenu_},
                                                   {ingredientGrid_, ingredientMenu_}};
  for (const auto& [grid, menu] : popups) {
    grid->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(grid, &QWidget::customContextMenuRequested, this,
            [this, grid = grid, menu = menu](const QPoint& at) {
              // The focus has to move first: UpdateMenuStates words the delete items by the grid
              // that has it.
              grid->setFocus();
              UpdateMenuStates();
              menu->popup(grid->viewport()->mapToGlobal(at));
            });
  }
}

// Sets what can be chosen and how it is worded from three things: whether the appended page is
// shown, the current dish and ingredient names, and the grid with the focus. Names are read from
// the model on every call, so no state is kept between calls.
void DishLibraryWindow::UpdateMenuStates() {
  const bool page = !appendedPageShown();
  const QString dish = model_.dishName();
  const QString ingredient = model_.ingredientName();
  const bool named = !dish.isEmpty();
  // Searches the window's children by object name. enable() skips a name it does not find, while
  // the setText calls below need their items to exist, so buildMenus must have run.
  auto action = [this](const char* name) {
    return findChild<QAction*>(QString::fromLatin1(name));
  };
  auto enable = [&](std::initializer_list<const char*> names, bool on) {
    for (const char* name : names)
      if (QAction* a = action(name)) a->setEnabled(on);
  };
  // These need the library page only; on the appended page they are greyed.
  enable({"N_AddCY", "N_SaveCY", "N_SearchCY", "N_RenCY", "N_SaveSW", "N_RenSW", "N_DelSW",
          "N_ClearCY", "N_SetCYZL", "N_EditCyLB"},
         page);
  // Moving and deleting also need a dish with a name: a new row still without one leaves them
  // grey.
  enable({"N_MoveCY", "N_MoveCY1", "N_Delete", "N_DelCY"}, page && named);

  // A dish named 豆腐 gives “豆腐”移动到..., and no name gives the plain caption.
  const QString moveCaption =
      named ? QStringLiteral("“") + dish + QStringLiteral("”移动到...") : QStringLiteral("菜肴移动到...");
  action("N_MoveCY")->setText(moveCaption);
  action("N_MoveCY1")->setText(moveCaption);
  action("N_Delete")->setText(named ? QStringLiteral("删除“") + dish + QStringLiteral("”")
                                    : QStringLiteral("删除"));
  // Without the focus in its grid the item keeps the caption it had; the pop-up handler has just
  // set the focus, so the menu about to open is worded anew.
  if (focusedIn(this, dishGrid_))
    action("N_DelCY")->setText(named ? QStringLiteral("删除 “") + dish + QStringLiteral("”")
                                     : QStringLiteral("删除当前菜肴"));
  if (focusedIn(this, ingredientGrid_))
    action("N_DelSW")->setText(!ingredient.isEmpty()
                                   ? QStringLiteral("删除 “") + ingredient + QStringLiteral("”")
                                   : QStringLiteral("删除当前配料"));
  // Hidden rather than greyed when there is no picker to close.
  action("N_ClosePicker")->setVisible(ingredientPickerOpen());
}
