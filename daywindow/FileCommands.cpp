#include "daywindow/FileCommands.h"
#include "core/tables/DayFields.h"
#include "daywindow/DayCaptions.h"

#include "core/context/AppContext.h"
#include "core/context/FlagGuard.h"
#include "core/dayfiles/DayFiles.h"
#include "core/datamodule/DayTables.h"
#include "core/routines/Outcome.h"
#include "core/settings/Settings.h"
#include "core/settingswindow/SettingsModel.h"
#include "core/workspace/MainLifecycle.h"
#include "core/workspace/Workspace.h"
#include "daywindow/DayGrids.h"
#include "daywindow/LongCommands.h"
#include "daywindow/MainToolbar.h"
#include "daywindow/MealArea.h"
#include "platform/os/WinPath.h"
#include "platform/table/Table.h"

#include <QMenu>
#include <QTableView>
#include <QTimer>
#include <QToolButton>

namespace {

using zelk::dayfields::kWholeDay;

// The three places that offer the save commands: the file menu, the dish
// grid menu and the food grid menu, each with the same four items.
struct SaveItemNames {
  const char* save;
  const char* other;      // the submenu "保存其他..."
  const char* otherMode;  // save in the other save mode
  const char* meal;       // save the pressed meal
};
constexpr SaveItemNames kSaveItems[] = {
    {"N_Save1", "N_LSave", "N_LSave1", "N_LSave2"},
    {"N1_Save", "N1_LSave", "N1_LSave1", "N1_LSave2"},
    {"N2_Save", "N2_LSave", "N2_LSave1", "N2_LSave2"},
};

}  // namespace

QAction* FileCommands::fileItem(const QString& name, const QString& caption, QMenu* menu) {
  QAction* a = (menu ? menu : fileMenu_)->addAction(caption);
  a->setObjectName(name);
  return a;
}

QAction* FileCommands::fileAction(const char* name) const {
  return window_->findChild<QAction*>(QString::fromLatin1(name));
}

// A grid's context menu, made on first use: other commands add their own
// items to the same menu.
QMenu* FileCommands::gridMenu(bool dishGrid) const {
  const QString name = dishGrid ? QStringLiteral("grid_M") : QStringLiteral("grid_S");
  if (QMenu* m = window_->findChild<QMenu*>(name, Qt::FindDirectChildrenOnly)) return m;
  auto* menu = new QMenu(window_);
  menu->setObjectName(name);
  QTableView* grid = dishGrid ? grids_->dishGrid() : grids_->foodGrid();
  grid->setContextMenuPolicy(Qt::CustomContextMenu);
  // The row clicked becomes the table's current row first: off a new row
  // being entered that move waits for the event loop, and the menu names
  // the row it acts on.
  connect(grid, &QWidget::customContextMenuRequested, menu, [menu, grid](const QPoint& at) {
    const QPoint global = grid->viewport()->mapToGlobal(at);
    QTimer::singleShot(0, menu, [menu, global] { menu->popup(global); });
  });
  return menu;
}

QMenu* FileCommands::operationsMenu() const {
  QToolButton* button = toolbar_->button(QStringLiteral("PopupMenu_js"));
  if (!button->menu()) {
    auto* menu = new QMenu(window_);
    menu->setObjectName(QStringLiteral("PopupMenu_jsMenu"));
    button->setMenu(menu);
  }
  return button->menu();
}

FileCommands::FileCommands(zelk::AppContext& ctx, zelk::DayTables& day, zelk::Prompter& prompter,
                           zelk::MainLifecycle& lifecycle, zelk::DayFiles& dayFiles,
                           const LongCommands& commands, QWidget* window, MainToolbar* toolbar,
                           DayGrids* grids, MealArea* meals)
    : ctx_(ctx),
      day_(day),
      prompter_(prompter),
      lifecycle_(lifecycle),
      files_(dayFiles),
      commands_(commands),
      window_(window),
      toolbar_(toolbar),
      grids_(grids),
      meals_(meals) {
  fileMenu_ = new QMenu(window_);
  fileMenu_->setObjectName(QStringLiteral("PopupMenu_FileMenu"));
  toolbar_->button(QStringLiteral("PopupMenu_File"))->setMenu(fileMenu_);
  zelk::DayFiles& files = files_;
  // Every changed day is asked about first, as at close; 取消 or a save
  // that did not happen keeps the workspace.
  connect(fileItem(QStringLiteral("N_New"), QStringLiteral("新建（清空）")), &QAction::triggered,
          this, [this, &files] {
            commands_.run([&] {
              if (prompter_.show(lifecycle_.AskToSaveBeforeNew())) prompter_.show(files.clearAll());
            });
          });
  connect(fileItem(QStringLiteral("N_Open2"), QStringLiteral("打开")), &QAction::triggered, this,
          [this, &files] { commands_.run([&] { prompter_.show(files.open(false)); }); });
  connect(fileItem(QStringLiteral("N_Open3"), QStringLiteral("打开（数据追加）")),
          &QAction::triggered, this,
          [this, &files] { commands_.run([&] { prompter_.show(files.open(true)); }); });
  recentMenu_ = fileMenu_->addMenu(QStringLiteral("重新打开"));
  recentMenu_->setObjectName(QStringLiteral("N_ReOpen"));
  fileMenu_->addSeparator();

  // The same save commands in the file menu and in both grid menus.
  const std::array<QMenu*, 3> hosts{fileMenu_, gridMenu(true), gridMenu(false)};
  for (size_t k = 0; k < hosts.size(); ++k) {
    const SaveItemNames& n = kSaveItems[k];
    QMenu* host = hosts[k];
    if (k > 0) host->addSeparator();
    connect(fileItem(QString::fromLatin1(n.save), QStringLiteral("保存"), host),
            &QAction::triggered, this,
            [this, &files] { commands_.run([&] { prompter_.show(files.save()); }); });
    QMenu* other = host->addMenu(QStringLiteral("保存其他..."));
    other->setObjectName(QString::fromLatin1(n.other));
    if (k == 0) saveOtherMenu_ = other;
    connect(fileItem(QString::fromLatin1(n.otherMode), QStringLiteral("当日数据另存为..."), other),
            &QAction::triggered, this, [this, &files] {
              commands_.run([&] {
                if (ctx_.saveMode == 0 && !currentDayHasRows())
                  saveWeekFromAnEmptyDay();
                else
                  prompter_.show(files.saveOtherModeOrMeal(true));
              });
            });
    connect(fileItem(QString::fromLatin1(n.meal), QStringLiteral("保存三餐记录"), other),
            &QAction::triggered, this, [this, &files] {
              commands_.run(
                  [&] { prompter_.show(files.saveOtherModeOrMeal(false, meals_->pressedMeal())); });
            });
    if (k == 0)
      connect(fileItem(QStringLiteral("N0_LSave"), QStringLiteral("另存为...")),
              &QAction::triggered, this, [this, &files] {
                commands_.run([&] {
                  if (ctx_.saveMode != 0 && !currentDayHasRows())
                    saveWeekFromAnEmptyDay();
                  else
                    prompter_.show(files.saveAs());
                });
              });
    if (k > 0) connect(host, &QMenu::aboutToShow, this, [this] { showSaveItemStates(); });
  }
  connect(fileItem(QStringLiteral("N_Reset"), QStringLiteral("还原初始默认路径")),
          &QAction::triggered, this, &FileCommands::resetDefaultFolder);
  fileMenu_->addSeparator();
  connect(fileItem(QStringLiteral("N28"), QStringLiteral("退出")), &QAction::triggered, this,
          [this] { window_->close(); });
  connect(fileMenu_, &QMenu::aboutToShow, this, &FileCommands::fillRecentFiles);

  QMenu* operations = operationsMenu();
  connect(fileItem(QStringLiteral("N47"), QStringLiteral("按餐别重新排序"), operations), &QAction::triggered,
          this, &FileCommands::N47Click);
  connect(operations, &QMenu::aboutToShow, this,
          [this] { fileAction("N47")->setVisible(!ctx_.labelMode); });
}

// The save items' states and the recent files come from the day tables'
// emptiness and the settings files alone: nothing here reads a row.
void FileCommands::fillRecentFiles() {
  showSaveItemStates();
  // Actions owned by the menu go with clear().
  recentMenu_->clear();
  for (const QString& caption : files_.RecentFileCaptions()) {
    connect(recentMenu_->addAction(caption), &QAction::triggered, this,
            [this, caption] { commands_.run([&] { prompter_.show(files_.reopen(caption)); }); });
  }
}

bool FileCommands::currentDayHasRows() {
  const zelk::AppContext& ctx = ctx_;
  if (ctx.onSummaryTab()) return true;
  db::Table& dishes = day_.dishes;
  return (dishes.isOpen() && !dishes.isEmpty()) ||
         zelk::SettingsModel::dayHasFoodRows(ctx, ctx.currentTab);
}

// The day shown has nothing of its own, but other days of the week are
// unsaved: the week is saved under a name, as from a day with rows.
void FileCommands::saveWeekFromAnEmptyDay() {
  zelk::WriteWeekOption(ctx_, 0);
  prompter_.show(files_.SaveDayAs(ctx_.currentTab, zelk::kKindWeek).outcome());
}

void FileCommands::showSaveItemStates() {
  const zelk::AppContext& ctx = ctx_;
  const bool weekMode = ctx.saveMode != 0;
  if (ctx.onSummaryTab()) {
    enableSaveMenus(true);
    if (day_.summaryFoods.isOpen() && !day_.summaryFoods.isEmpty()) CaptionMealSaveMenus();
  } else {
    // The meal shown may hide the day's rows; the day and the week are
    // still there to be saved.
    db::Table& shown = ctx.recipeMode() ? day_.dishes : day_.foods;
    const bool mealRows = shown.isOpen() && !shown.isEmpty();
    const bool dayRows = mealRows || zelk::SettingsModel::dayHasFoodRows(ctx, ctx.currentTab);
    // Saving the day writes it also when its rows were all deleted since
    // it was loaded: its own change mark keeps "保存" on.
    const bool dayChanged = !weekMode && zelk::FlagSet(zelk::ReadSaveAlter(ctx_, ctx.currentTab));
    enableSaveMenus(dayRows);
    const bool anyChanged = lifecycle_.workspace().AnyDayChanged();
    const bool week = dayRows || anyChanged;  // the items that save the week
    for (const SaveItemNames& n : kSaveItems) {
      fileAction(n.save)->setEnabled(weekMode ? week : dayRows || dayChanged);
      if (!weekMode) fileAction(n.otherMode)->setEnabled(week);
      window_->findChild<QMenu*>(QString::fromLatin1(n.other))->menuAction()->setEnabled(weekMode ? dayRows : week);
    }
    if (weekMode) fileAction("N0_LSave")->setEnabled(week);
    if (mealRows)
      CaptionMealSaveMenus();
    else
      for (const SaveItemNames& n : kSaveItems) fileAction(n.meal)->setEnabled(false);
  }

  const DayCaptions::SaveItems c = DayCaptions::saveItemsFor(ctx_.saveMode, ctx_.onSummaryTab());
  fileAction("N_Save1")->setText(c.save);
  fileAction("N0_LSave")->setText(c.saveAs);
  fileAction("N1_Save")->setText(weekMode ? QStringLiteral("保存(一周)") : QStringLiteral("保存(当日)"));
  fileAction("N2_Save")->setText(weekMode ? QStringLiteral("保存(一周)") : QStringLiteral("保存(当日)"));
  fileAction("N_LSave1")->setText(c.otherMode);
  const QString other = weekMode ? QStringLiteral("保存当日数据") : QStringLiteral("保存一周数据");
  fileAction("N1_LSave1")->setText(other);
  fileAction("N2_LSave1")->setText(other);
  saveOtherMenu_->menuAction()->setVisible(!ctx.labelMode);
}

void FileCommands::CaptionMealSaveMenus() {
  const bool label = ctx_.labelMode;
  const QString pressed = meals_->pressedMeal();
  const bool wholeDay = pressed.isEmpty() || pressed == kWholeDay;
  for (const SaveItemNames& n : kSaveItems) {
    QAction* meal = fileAction(n.meal);
    meal->setVisible(!label);
    if (label) continue;
    meal->setText(wholeDay ? QStringLiteral("保存三餐记录") : QStringLiteral("保存") + pressed + QStringLiteral("数据"));
    meal->setEnabled(!wholeDay);
  }
}

void FileCommands::enableSaveMenus(bool enabled) {
  for (const SaveItemNames& n : kSaveItems) {
    for (const char* name : {n.save, n.otherMode, n.meal}) fileAction(name)->setEnabled(enabled);
    window_->findChild<QMenu*>(QString::fromLatin1(n.other))->menuAction()->setEnabled(enabled);
  }
  fileAction("N0_LSave")->setEnabled(enabled);
  // The clearing items of the grid and operations menus go with them.
  for (const char* name : {"N2_AllDelete", "N1_DelAll"})
    if (QAction* a = fileAction(name)) a->setEnabled(enabled);
  if (ctx_.labelMode)
    for (const SaveItemNames& n : kSaveItems) fileAction(n.meal)->setVisible(false);
}

void FileCommands::resetDefaultFolder() {
  commands_.run([&] {
    const QString question = QStringLiteral(
        "此操作可使在打开或保存文件时，使用初始的默认文件夹：“\\UserFile”\r需重启软件才能生效。\r\r点击[Yes]按钮立即重启，点击[No]放弃。");
    if (prompter_.message(zelk::PromptKind::Information, QString(), question,
                          zelk::PromptButtons::YesNo) != zelk::PromptAnswer::Yes)
      return;
    zelk::WriteFilePath(ctx_, ctx_.appFolder() + QStringLiteral("UserFile/"));
    zelk::WriteOptionString(ctx_, QStringLiteral("Option"), QStringLiteral("Reset"), QStringLiteral("88"));
    ctx_.restartFlag = QStringLiteral("88");
    window_->close();
  });
}

void FileCommands::setOtherModeSaveCaption(const QString& caption) {
  if (QAction* other = fileMenu_->findChild<QAction*>(QStringLiteral("N_LSave1"))) other->setText(caption);
}

void FileCommands::N47Click() {
  commands_.run([&] { prompter_.show(files_.summary().ResortDayByMeal()); });
}
