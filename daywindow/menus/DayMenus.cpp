/*
 * Fills the day window's menus with items, puts them in order and refreshes a menu each time it
 * opens. Opening runs a prepare method, which reads a MenuState and applies rules to the items by
 * name; some also set captions and category items. The functions in commands_ may be empty, and
 * needs_ pairs an item with a test for its function, so an item without its command is disabled
 * whatever the rules say. Object names tie items to rules, captions and positions, so a renamed
 * item loses all three.
 */
#include "daywindow/menus/DayMenus.h"

#include "core/context/AppContext.h"
#include "core/datamodule/DayTables.h"
#include "core/dishentry/DishEntry.h"
#include "core/meals/MealViews.h"
#include "core/menus/CategoryMenu.h"
#include "core/menus/DayFolder.h"
#include "core/menus/DayMenuState.h"
#include "core/menus/HelpPages.h"
#include "core/menus/WebLinks.h"
#include "core/workspace/MainWindowView.h"
#include "core/routines/Outcome.h"
#include "daywindow/DayGrids.h"
#include "daywindow/DayWindowParts.h"
#include "daywindow/FoodEntryController.h"
#include "daywindow/PrintCommands.h"
#include "daywindow/query/QueryMenu.h"
#include "daywindow/MainStatusBar.h"
#include "daywindow/SideButtons.h"
#include "daywindow/help/HelpWindow.h"
#include "libraries/calculator/CalculatorDialog.h"
#include "daywindow/menus/MenuCaptions.h"
#include "platform/os/ShellOpen.h"

#include <QActionGroup>
#include <QDesktopServices>
#include <QMainWindow>
#include <QMenu>
#include <QShortcut>
#include <QTabBar>
#include <QToolButton>
#include <QUrl>

namespace {

using zelk::menus::MenuRules;
using zelk::menus::MenuState;

// Walks the whole menu at each call and gives null when no item has the name.
QAction* findItem(QMenu* menu, const QString& name) { return MenuItemsByName(menu).value(name); }

}  // namespace

// Collects the named items of a menu and its submenus. A submenu's name leads to the action that
// opens it, so a rule can hide or disable the submenu as one item. Unnamed items are left out, and
// of two with the same name the one met later is kept.
QHash<QString, QAction*> MenuItemsByName(QMenu* menu) {
  QHash<QString, QAction*> items;
  // A std::function rather than auto, because the lambda has to call itself.
  std::function<void(QMenu*)> walk = [&](QMenu* m) {
    for (QAction* a : m->actions()) {
      if (!a->objectName().isEmpty()) items.insert(a->objectName(), a);
      if (QMenu* sub = a->menu()) {
        if (!sub->objectName().isEmpty()) items.insert(sub->objectName(), a);
        walk(sub);
      }
    }
  };
  walk(menu);
  return items;
}

DayMenus::DayMenus(zelk::AppContext& ctx, zelk::DayTables& day, zelk::Prompter& prompter,
                   const zelk::MainWindowView& views, DayWindowParts* window)
    : ctx_(ctx), day_(day), prompter_(prompter), views_(views), window_(window) {
  // The items have to exist before arrangeMenus() can place them. An action that another command
  // adds to these menus afterwards is neither reused by item() nor put in order.
  buildOperationsMenu();
  buildFoodGridMenu();
  buildDishGridMenu();
  buildSettingsItems();
  buildHelpItems();
  arrangeMenus();
  // After the menus' own opening steps: the rules have the last word.
  connect(window_->fileMenu(), &QMenu::aboutToShow, this, &DayMenus::prepareFileMenu);
  // Qt runs slots in the order they were connected, so handlers connected earlier have finished
  // when these start.
  connect(window_->operationsMenu(), &QMenu::aboutToShow, this, &DayMenus::prepareOperationsMenu);
  connect(window_->queryMenu().queryMenu(), &QMenu::aboutToShow, this, &DayMenus::prepareQueryMenu);
  connect(window_->printCommands().printMenu(), &QMenu::aboutToShow, this,
          &DayMenus::preparePrintMenu);
  connect(window_->settingsMenu(), &QMenu::aboutToShow, this, &DayMenus::prepareSettingsMenu);
  connect(window_->helpMenu(), &QMenu::aboutToShow, this, &DayMenus::prepareHelpMenu);
  connect(window_->gridMenu(false), &QMenu::aboutToShow, this, &DayMenus::prepareFoodGridMenu);
  connect(window_->gridMenu(true), &QMenu::aboutToShow, this, &DayMenus::prepareDishGridMenu);

  QTabBar* tabs = window_->grids()->tabs();
  // The tab bar emits customContextMenuRequested only under this policy.
  tabs->setContextMenuPolicy(Qt::CustomContextMenu);
  connect(tabs, &QWidget::customContextMenuRequested, this,
          [this, tabs](const QPoint& at) { showTabMenu(tabs->mapToGlobal(at)); });

  connect(window_->statusBarPro(), &MainStatusBar::panelClicked, this, [this](int panel) {
    if (panel == 4) openDayFolder();
  });

  auto* f1 = new QShortcut(QKeySequence(Qt::Key_F1), window_->frame());
  f1->setObjectName(QStringLiteral("HelpKey"));
  f1->setContext(Qt::WindowShortcut);
  connect(f1, &QShortcut::activated, this, &DayMenus::FormKeyDownF1);
  // A command not set by now leaves its item disabled until this runs again or the menu opens.
  commandsChanged();
}

DayMenus::~DayMenus() {
  // The frame is the help window's parent and may have destroyed it already; the guarded pointer
  // is then null.
  if (help_) delete help_.data();
}

// ---- building the items ----------------------------------------------------------

QAction* DayMenus::item(QMenu* menu, const char* name, const QString& caption, QAction* before,
                        std::function<void()> run) {
  // The search covers submenus too, so a name can stand for one item only in a menu's whole tree.
  // When an item is found, `run` is dropped and `before` ignored: the item keeps its place until
  // arrange() moves it.
  const QString objectName = QString::fromLatin1(name);
  // An item another command made already keeps its handler; it takes the
  // menu's caption.
  if (QAction* made = findItem(menu, objectName)) {
    made->setText(caption);
    return made;
  }
  auto* a = new QAction(caption, menu);
  a->setObjectName(objectName);
  // With a null `before` the item is appended.
  menu->insertAction(before, a);
  // Each command shows its own failures.
  connect(a, &QAction::triggered, this, [run = std::move(run)] {
    // An empty `run` is allowed: the store items pass one and connect their own handler, which
    // needs the action itself.
    if (run) run();
  });
  return a;
}

QMenu* DayMenus::submenu(QMenu* menu, const char* name, const QString& caption, QAction* before) {
  const QString objectName = QString::fromLatin1(name);
  // An item is reused only if it really opens a submenu; for a plain action of that name a new
  // submenu is still made.
  if (QAction* made = findItem(menu, objectName); made && made->menu()) return made->menu();
  auto* sub = new QMenu(caption, menu);
  sub->setObjectName(objectName);
  menu->insertMenu(before, sub);
  return sub;
}

void DayMenus::buildOperationsMenu() {
  QMenu* menu = window_->operationsMenu();
  // The anchor for the insertions below, which therefore end up in call order ahead of it. If the
  // menu has no such item it is null and they are appended.
  QAction* resort = findItem(menu, QStringLiteral("N47"));
  // The lambdas refer to the member commands_, not to a copy. They look at a command when it is
  // used, so one set after the menus were built works without rebuilding them.
  Commands& c = commands_;
  // Stores the test that enableByCommands() asks to learn whether the item's command is there.
  auto need = [this](QAction* a, std::function<bool()> has) { needs_.insert(a, std::move(has)); };
  // The handler calls the command without testing it, and an empty function would throw. The test
  // beside it keeps the item disabled in that case, and a disabled action does not trigger.
  need(item(menu, "N2_CYLoad", QStringLiteral("添加整套菜肴（从菜肴库添加菜肴）"), resort,
            [&c] { c.openDishEntry(); }),
       [&c] { return bool(c.openDishEntry); });
  // No test is needed here, as this goes to the window's food entry and not through commands_.
  item(menu, "N2_CYAdd", QStringLiteral("添加菜肴名称"), resort,
       [this] { window_->foodEntry().startNewDish(); });
  need(item(menu, "N2_SwLoad", QStringLiteral("录入配料（从食物成分库录入）"), resort,
            [&c] { c.openFoodEntry(); }),
       [&c] { return bool(c.openFoodEntry); });
  need(item(menu, "N2_QSwLoad", QStringLiteral("速录配料（从快速录入窗口录入）"), resort,
            [&c] { c.openQuickEntry(); }),
       [&c] { return bool(c.openQuickEntry); });
  menu->insertSeparator(resort);
  QMenu* store = submenu(menu, "N2_SaveCy", QStringLiteral("当前菜肴复制到菜肴库"), resort);
  // Names the items N_CY1, N_CY2 and so on; FillCategoryMenu() finds them again by the same
  // prefix.
  addStoreItems(store, "N_CY");
  QMenu* move = submenu(menu, "N_ToSc", QStringLiteral("当前菜肴移到其它餐别中..."), resort);
  // The order counts: name i belongs to MealName(i), so swapping two names would give one meal's
  // item the rules of another.
  static const char* const moveItems[zelk::meals::kMealCount] = {"N67", "N66", "N50", "N45", "N35", "N38"};
  for (int i = 0; i < zelk::meals::kMealCount; ++i) {
    const QString meal = zelk::meals::MealName(i);
    // The meal name is copied into the handler because the loop variable is gone by the time of
    // the click.
    need(item(move, moveItems[i], meal, nullptr, [&c, meal] { c.moveDish(meal); }),
         [&c] { return bool(c.moveDish); });
  }
  menu->insertSeparator(resort);
  item(menu, "N2_HZ", QStringLiteral("一周汇总"), resort, [this] {
    // The week summary, as the side button "汇总" starts it.
    if (QToolButton* b = window_->sideButtons()->button(QStringLiteral("SpeedButton_HZ"))) b->click();
  });
  // The delete-all items of the two grid menus call the same window method, so the three act
  // alike.
  item(menu, "N2_AllDelete", QStringLiteral("删除 “周日” 全部食物"), resort,
       [this] { window_->N1_AllDeleteClick(); });
}

void DayMenus::buildFoodGridMenu() {
  QMenu* menu = window_->gridMenu(false);
  // Items inserted before this one stand ahead of what the menu already held, in call order. In an
  // empty menu it is null and they are appended.
  QAction* first = menu->actions().value(0);
  Commands& c = commands_;
  auto need = [this](QAction* a, std::function<bool()> has) { needs_.insert(a, std::move(has)); };
  need(item(menu, "N2_AddSW", QStringLiteral("录入配料（从食物成分库录入）"), first, [&c] { c.openFoodEntry(); }),
       [&c] { return bool(c.openFoodEntry); });
  need(item(menu, "N2_AddQSW", QStringLiteral("速录配料（从快速录入窗口录入）"), first, [&c] { c.openQuickEntry(); }),
       [&c] { return bool(c.openQuickEntry); });
  item(menu, "N2_CloseLRBox", QStringLiteral("关闭录入框"), first,
       [this] { views_.entryWindows().closeEntryWindows(); });
  menu->insertSeparator(first);
  need(item(menu, "N2_ToSc", QStringLiteral("移到其它菜肴中"), first, [&c] { c.moveFood(); }),
       [&c] { return bool(c.moveFood); });
  need(item(menu, "N52", QStringLiteral("修改"), first, [&c] { c.editFood(); }), [&c] { return bool(c.editFood); });
  // From here on things are appended, so they follow the items the menu already held.
  menu->addSeparator();
  need(item(menu, "N2_Del", QStringLiteral("删除当前一条记录"), nullptr, [&c] { c.deleteFood(); }),
       [&c] { return bool(c.deleteFood); });
  item(menu, "N2_DelAll", QStringLiteral("删除“周日”全部食物"), nullptr, [this] { window_->N1_AllDeleteClick(); });
  menu->addSeparator();
  // "返回" only closes the menu, as any item does.
  item(menu, "N4", QStringLiteral("返回"), nullptr, [] {});
}

void DayMenus::buildDishGridMenu() {
  QMenu* menu = window_->gridMenu(true);
  QAction* first = menu->actions().value(0);
  Commands& c = commands_;
  auto need = [this](QAction* a, std::function<bool()> has) { needs_.insert(a, std::move(has)); };
  need(item(menu, "N2_AddCY", QStringLiteral("添加整套菜肴（从菜肴库添加菜肴）"), first, [&c] { c.openDishEntry(); }),
       [&c] { return bool(c.openDishEntry); });
  item(menu, "N43", QStringLiteral("添加菜肴名称"), first,
       [this] { window_->foodEntry().startNewDish(); });
  item(menu, "N1_CloseLRBox", QStringLiteral("关闭录入框"), first,
       [this] { views_.entryWindows().closeEntryWindows(); });
  menu->insertSeparator(first);
  QMenu* method = submenu(menu, "N1_CyLRMode", QStringLiteral("菜肴录入方式"), first);
  // The numbers are the tags setDishEntryMethod() takes: 1 means immediate entry, 2 entry by
  // search.
  addMethodItems(method, {{"N_Mov2_1", "通常录入", 1},
                          {"N_Mov2_2", "搜索录入（在菜肴库中若有同名菜名则优先录入）", 2}});
  // After the save items.
  menu->addSeparator();
  QMenu* store = submenu(menu, "N1_ToCY", QStringLiteral("当前菜肴存入菜肴库"), nullptr);
  addStoreItems(store, "N1_CY");
  // The meal controller's move submenu, whose items it enables by the view.
  QMenu* move = window_->moveDishMenu();
  // The submenu belongs to the window and is only shown here; the test avoids adding it when the
  // menu already has it.
  if (!findItem(menu, move->objectName())) menu->addMenu(move);
  for (int i = 0; i < zelk::meals::kMealCount; ++i)
    if (QAction* a = findItem(move, zelk::meals::MoveDishItemName(i))) {
      const QString meal = zelk::meals::MealName(i);
      // These actions were made elsewhere, so this handler is added to whatever they already do.
      // It tests the command itself because other code also enables these items.
      connect(a, &QAction::triggered, this, [&c, meal] {
        if (c.moveDish) c.moveDish(meal);
      });
      need(a, [&c] { return bool(c.moveDish); });
    }
  need(item(menu, "N63", QStringLiteral("修改菜名"), nullptr, [&c] { c.editDishName(); }),
       [&c] { return bool(c.editDishName); });
  menu->addSeparator();
  need(item(menu, "N1_Del", QStringLiteral("删除当前菜肴"), nullptr, [&c] { c.deleteDish(); }),
       [&c] { return bool(c.deleteDish); });
  item(menu, "N1_DelAll", QStringLiteral("清除“周日”工作区全部食物"), nullptr, [this] { window_->N1_AllDeleteClick(); });
  menu->addSeparator();
  item(menu, "MenuItem17", QStringLiteral("返回"), nullptr, [] {});
}

void DayMenus::buildSettingsItems() {
  QMenu* menu = window_->settingsMenu();
  QMenu* method = submenu(menu, "N_CYMove", QStringLiteral("菜肴录入方式"), nullptr);
  // The same two choices as in the dish grid's menu, under other names; setDishEntryMethod() keeps
  // the pairs alike.
  addMethodItems(method, {{"N_Mov1_2", "搜索录入（在菜肴库中若有同名菜肴则优先录入）", 2},
                          {"N_Mov1_1", "即刻录入（不从菜肴库录入菜肴）", 1}});
}

// Makes a fixed number of hidden items without text. FillCategoryMenu() later gives captions to as
// many as there are categories and shows those.
void DayMenus::addStoreItems(QMenu* store, const char* prefix) {
  Commands& c = commands_;
  for (int k = 1; k <= zelk::menus::kCategoryItems; ++k) {
    const QByteArray name = prefix + QByteArray::number(k);
    QAction* a = item(store, name.constData(), QString(), nullptr, {});
    // The text is read at the click because it is set only when the menu is filled. The caption
    // itself is what storeDish receives as the category.
    connect(a, &QAction::triggered, this, [&c, a] {
      if (c.storeDish) c.storeDish(a->text());
    });
    a->setVisible(false);
    needs_.insert(a, [&c] { return bool(c.storeDish); });
  }
}

void DayMenus::addMethodItems(QMenu* method, std::initializer_list<MethodItem> items) {
  // A group is exclusive by default, so checking one item unchecks the other. Each submenu has its
  // own group, which does not reach the matching items of the other menu.
  auto* group = new QActionGroup(method);
  for (const MethodItem& m : items) {
    const int tag = m.tag;
    // The dish entry commands made the item already: placed here, it keeps
    // their handler.
    QAction* a = window_->frame()->findChild<QAction*>(QString::fromLatin1(m.name));
    if (a)
      method->addAction(a);
    else
      a = item(method, m.name, QString::fromUtf8(m.caption), nullptr,
               [this, tag] { setDishEntryMethod(tag); });
    // Without this a later setChecked() would have no effect.
    a->setCheckable(true);
    group->addAction(a);
  }
}

void DayMenus::buildHelpItems() {
  QMenu* menu = window_->helpMenu();
  QAction* first = menu->actions().value(0);
  item(menu, "N12", QStringLiteral("操作指南"), first, [this] { showGuide(); });
  item(menu, "N25", QStringLiteral("快速入门"), first, [this] { showQuickStart(); });
  menu->insertSeparator(first);
  item(menu, "N36", QStringLiteral("Zelkor官方网站"), first, [this] { openWebSite(); });
  // Starts hidden; applyRules() can still show it if the help rules name it.
  item(menu, "N42", QStringLiteral("新浪微博"), first, [this] {
    openMicroblog();
  })->setVisible(false);
  menu->insertSeparator(first);
  menu->addSeparator();
  item(menu, "N30", QStringLiteral("数值计算器"), nullptr, [this] { openCalculator(); });
}

// The items of the operations and grid menus in the order the menus list
// them, whichever command made them first; "-" is a separator, and what the
// list does not name stays at the end.
void DayMenus::arrangeMenus() {
  arrange(window_->operationsMenu(), {"N2_CYLoad", "N2_CYAdd", "N2_SwLoad", "N2_QSwLoad", "-",
                                      "N2_SaveCy", "N_ToSc", "-", "N2_HZ", "N2_AllDelete", "N47"});
  arrange(window_->gridMenu(true),
          {"N2_AddCY", "N43", "N1_CloseLRBox", "-", "N1_CyLRMode", "-", "N1_Save", "N1_LSave", "-",
           "N1_ToCY", "N1_ToSc", "N63", "-", "N1_Del", "N1_DelAll", "-", "MenuItem17"});
  arrange(window_->gridMenu(false),
          {"N2_AddSW", "N2_AddQSW", "N2_CloseLRBox", "-", "N2_ToSc", "N52", "-", "N2_Save",
           "N2_LSave", "-", "N2_Del", "N2_DelAll", "-", "N4"});
}

// Rebuilds the menu from the list, making new separators for the "-" entries. With the order A, -,
// B, -, C, a menu that lacks B but also holds an unlisted D becomes A, separator, C, separator, D.
void DayMenus::arrange(QMenu* menu, std::initializer_list<const char*> order) {
  const QList<QAction*> old = menu->actions();
  // A submenu's action may have no name of its own, so the name of its menu stands in.
  auto nameOf = [](const QAction* a) {
    if (!a->objectName().isEmpty()) return a->objectName();
    return a->menu() ? a->menu()->objectName() : QString();
  };
  QList<QAction*> placed;
  auto separate = [&] {
    // Keeps a separator from coming first or following another, which would happen when the items
    // between two "-" entries are absent.
    if (placed.isEmpty() || placed.last()->isSeparator()) return;
    auto* s = new QAction(menu);
    s->setSeparator(true);
    placed << s;
  };
  for (const char* name : order) {
    if (qstrcmp(name, "-") == 0) {
      separate();
      continue;
    }
    // A name without an item adds nothing. Items sharing a name are all placed in their old order,
    // and a name listed twice does not place an item twice.
    for (QAction* a : old)
      if (nameOf(a) == QLatin1String(name) && !placed.contains(a)) placed << a;
  }
  bool restSeparated = false;
  for (QAction* a : old)
    if (!a->isSeparator() && !placed.contains(a)) {
      if (!restSeparated) separate();
      restSeparated = true;
      placed << a;
    }
  // Everything is taken out first because addActions() only appends. Removing an action does not
  // delete it, so old separators owned by the menu are deleted here; those with another parent are
  // left to it.
  for (QAction* a : old) {
    menu->removeAction(a);
    if (a->isSeparator() && a->parent() == menu && !placed.contains(a)) delete a;
  }
  menu->addActions(placed);
}

// ---- applying the rules ----------------------------------------------------------------

void DayMenus::commandsChanged() {
  // The menus' rules run again as each one opens.
  for (QMenu* menu : {window_->operationsMenu(), window_->gridMenu(false), window_->gridMenu(true)})
    enableByCommands(menu, {});
}

// Touches only items that have a test in needs_. A missing command disables the item even if a
// rule enabled it. With the command there, an item named in `rules` keeps the state applyRules()
// gave it, and one not named is enabled. With empty rules, each item whose command exists is
// therefore enabled.
void DayMenus::enableByCommands(QMenu* menu, const MenuRules& rules) {
  const QHash<QString, QAction*> items = MenuItemsByName(menu);
  for (auto i = items.cbegin(); i != items.cend(); ++i) {
    const auto need = needs_.constFind(i.value());
    if (need == needs_.cend()) continue;
    // A ruled item keeps its rule's state while its command is there.
    if (!need.value()())
      i.value()->setEnabled(false);
    else if (!rules.contains(i.key()))
      i.value()->setEnabled(true);
  }
}

void DayMenus::applyRules(QMenu* menu, const MenuRules& rules) {
  const QHash<QString, QAction*> items = MenuItemsByName(menu);
  for (auto r = rules.cbegin(); r != rules.cend(); ++r) {
    QAction* a = items.value(r.key());
    // A rule may name an item this menu does not have; it is passed over.
    if (!a) continue;
    a->setVisible(r->visible);
    a->setEnabled(r->enabled);
    // Tests whether the rule has a check state at all, not whether it is true: a present false
    // unchecks the item, and an absent one leaves the mark as it is.
    if (r->checked) {
      a->setCheckable(true);
      a->setChecked(*r->checked);
    }
  }
  // Has to come after the rules, so that a missing command overrides a rule that enabled its item.
  enableByCommands(menu, rules);
}

void DayMenus::applyCaptions(QMenu* menu, const QHash<QString, QString>& captions) {
  const QHash<QString, QAction*> items = MenuItemsByName(menu);
  for (auto c = captions.cbegin(); c != captions.cend(); ++c)
    if (QAction* a = items.value(c.key())) a->setText(c.value());
}

QString DayMenus::currentDish() const { return zelk::menus::CurrentDishName(day_); }

QString DayMenus::currentFood() const { return zelk::menus::CurrentFoodName(day_); }

MenuState DayMenus::state() const {
  MenuState s = zelk::menus::ReadDayMenuState(ctx_, day_);
  // When set, this command tells which entry window is open. Without it, all that can be learned
  // is that some window is open, which becomes Other; if none is, the value read with the day's
  // state stands.
  if (commands_.openEntry)
    s.openEntry = commands_.openEntry();
  else if (views_.entryWindows().anyEntryWindowOpen())
    s.openEntry = MenuState::Entry::Other;
  return s;
}

// ---- the menus open ---------------------------------------------------------------------

void DayMenus::prepareFileMenu() {
  applyRules(window_->fileMenu(), zelk::menus::FileMenuRules(state()));
}

void DayMenus::prepareOperationsMenu() {
  // The state is read once, so rules, captions and the category test below work from the same
  // picture of the day.
  const MenuState s = state();
  QMenu* menu = window_->operationsMenu();
  applyRules(menu, zelk::menus::OperationsMenuRules(s));
  applyCaptions(
      menu, daywindow::OperationsMenuCaptions(s, {currentDish(), currentFood(), ctx_.currentTab}));
  // Outside recipe mode the categories are not fetched, so opening the menu cannot bring up a
  // message about them.
  if (s.recipeMode) FillCategoryMenu(QStringLiteral("N_CY"));
}

void DayMenus::prepareQueryMenu() {
  applyRules(window_->queryMenu().queryMenu(), zelk::menus::QueryMenuRules(state()));
}

void DayMenus::preparePrintMenu() {
  applyRules(window_->printCommands().printMenu(), zelk::menus::PrintMenuRules(state()));
}

void DayMenus::prepareSettingsMenu() {
  applyRules(window_->settingsMenu(), zelk::menus::SettingsMenuRules(state()));
}

void DayMenus::prepareHelpMenu() {
  applyRules(window_->helpMenu(), zelk::menus::HelpMenuRules(state()));
}

void DayMenus::prepareFoodGridMenu() {
  const MenuState s = state();
  QMenu* menu = window_->gridMenu(false);
  applyRules(menu, zelk::menus::FoodGridMenuRules(s));
  applyCaptions(
      menu, daywindow::FoodGridMenuCaptions(s, {currentDish(), currentFood(), ctx_.currentTab}));
}

void DayMenus::prepareDishGridMenu() {
  const MenuState s = state();
  QMenu* menu = window_->gridMenu(true);
  applyRules(menu, zelk::menus::DishGridMenuRules(s));
  applyCaptions(
      menu, daywindow::DishGridMenuCaptions(s, {currentDish(), currentFood(), ctx_.currentTab}));
  // The categories are fetched only off the summary tab and when the current dish has a name to be
  // stored under.
  if (!s.summaryTab && s.dayHasDishes && s.currentDishNamed)
    FillCategoryMenu(QStringLiteral("N1_CY"));
}

QMenu* DayMenus::dayTabsMenu() const {
  // gridMenu(true) is the dish grid's menu and gridMenu(false) the food grid's, so the answer is
  // turned round.
  return window_->gridMenu(zelk::menus::DayTabsUseFoodGridMenu(state()) ? false : true);
}

void DayMenus::showTabMenu(const QPoint& globalPos) {
  // popup() emits aboutToShow first, so the menu's prepare method has run before it is seen.
  if (QMenu* menu = dayTabsMenu()) menu->popup(globalPos);
}

// Gives the items of one prefix the category names in order. Both menus are searched because the
// prefix alone tells them apart: N_CY items are in the operations menu, N1_CY items in the dish
// grid's. With three categories, items 1 to 3 take captions 0 to 2 and the rest stay hidden.
bool DayMenus::FillCategoryMenu(const QString& prefix) {
  QHash<QString, QAction*> items;
  for (QMenu* menu : {window_->operationsMenu(), window_->gridMenu(true)})
    items.insert(MenuItemsByName(menu));
  // Hiding all of them first means that a failed read shows none, and a list that became shorter
  // leaves no old item behind.
  for (int k = 1; k <= zelk::menus::kCategoryItems; ++k)
    if (QAction* a = items.value(prefix + QString::number(k))) a->setVisible(false);
  const zelk::Result<QStringList> captions = zelk::menus::CategoryMenuCaptions(ctx_.appFolder());
  if (!prompter_.show(captions.outcome())) return false;
  const QStringList& shown = captions.value();
  // Bounded on both sides: captions beyond the number of items are dropped.
  for (int k = 1; k <= zelk::menus::kCategoryItems && k <= shown.size(); ++k)
    if (QAction* a = items.value(prefix + QString::number(k))) {
      a->setText(shown[k - 1]);
      a->setVisible(true);
    }
  return true;
}

// ---- the commands ----------------------------------------------------------------------

void DayMenus::setDishEntryMethod(int tag) {
  const bool immediate = tag == 1;
  // The choice is stored first, then the marks are set in both menus. The items are looked up from
  // the frame because they may have been made outside these menus. setChecked() does not emit
  // triggered, so it does not call back into this method.
  zelk::dishentry::SetDishEntryMethod(ctx_, immediate);
  for (const char* name : {"N_Mov1_1", "N_Mov2_1"})
    if (QAction* a = window_->frame()->findChild<QAction*>(QString::fromLatin1(name)))
      a->setChecked(immediate);
  for (const char* name : {"N_Mov1_2", "N_Mov2_2"})
    if (QAction* a = window_->frame()->findChild<QAction*>(QString::fromLatin1(name)))
      a->setChecked(!immediate);
}

bool DayMenus::showHelp(const QString& page) {
  const zelk::Result<QString> path = zelk::menus::HelpPagePath(ctx_.appFolder(), page);
  // The path is settled before a window is made, so a failed lookup gives a message and no empty
  // window.
  if (!prompter_.show(path.outcome())) return false;
  // Made at the first request and used again after that. Closing the window only hides it, so the
  // next request finds it with its history.
  if (!help_) help_ = new help::HelpWindow(ctx_.appFolder(), window_->frame());
  help_->showPage(path.value());
  return true;
}

void DayMenus::FormKeyDownF1() { showHelp(zelk::menus::kHelpStartPage); }
void DayMenus::showGuide() { showHelp(zelk::menus::kHelpGuidePage); }
void DayMenus::showQuickStart() { showHelp(zelk::menus::kHelpQuickStartPage); }

void DayMenus::openLink(const QString& address) {
  const QUrl url(address);
  // A function in openUrl takes the place of the system call, and its answer is treated in the
  // same way.
  const bool opened = openUrl ? openUrl(url) : winpath::ShellOpen(address);
  // Without a browser the user still gets the address to type elsewhere.
  if (!opened)
    prompter_.show(
        zelk::Outcome::warning(QStringLiteral("无法打开网页，请在浏览器中访问：\n") + address));
}

void DayMenus::openWebSite() { openLink(zelk::menus::kWebSite); }
void DayMenus::openMicroblog() { openLink(zelk::menus::kWebMicroblog); }

void DayMenus::openCalculator() {
  // The result goes nowhere: this calculator never writes into a grid.
  zelk::CalculatorDialog calculator(window_->frame());
  // The dialog lives on the stack, so a function set here must be done with it when it returns.
  if (runCalculator)
    runCalculator(calculator);
  else
    calculator.exec();
}

void DayMenus::openDayFolder() {
  const zelk::Result<QString> folder = zelk::menus::CurrentDayFolder(ctx_);
  // An accepted outcome with an empty path ends here quietly, since there is no folder to open.
  if (!prompter_.show(folder.outcome()) || folder.value().isEmpty()) return;
  const QUrl url = QUrl::fromLocalFile(folder.value());
  // The folder goes out as a file URL through Qt, while web addresses go to ShellOpen as text;
  // openUrl stands in for both.
  const bool opened = openUrl ? openUrl(url) : QDesktopServices::openUrl(url);
  if (!opened) prompter_.show(zelk::Outcome::warning(QStringLiteral("路径错误！")));
}

// Null until help has been asked for once, and again after the window is destroyed.
help::HelpWindow* DayMenus::helpWindow() const { return help_.data(); }
