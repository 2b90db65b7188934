// Every item of the day record window's menus started once, as the window
// wires it: the toolbar's drop-downs, the dish and food grids' menus, the day
// tabs' menu and the clickable status panels, on a day with dishes in two
// meals and a second day for the week's summary, in both work modes, and
// again on the summary tab and in the label mode. Each item runs with the
// dialogs answered and a timer that closes whatever modal window it opens;
// the windows it leaves open are closed after it. An item must have a
// handler, leave the main window usable and the day's tables open, raise no
// error and do something that can be seen: a window, a dialog, a page or
// folder handed to the desktop, a file written, or a change of the day or
// the window. ZELK_WALK_TABLE=1 prints the table of what each item did.
#include "core/datamodule/DataModule.h"
#include "core/entry/FoodPicks.h"
#include "core/meals/MealViews.h"
#include "core/settings/Settings.h"
#include "core/settingswindow/SettingsModel.h"
#include "daywindow/DayGrids.h"
#include "daywindow/DayWindow.h"
#include "daywindow/ExcelMenu.h"
#include "daywindow/MainStatusBar.h"
#include "daywindow/MainToolbar.h"
#include "daywindow/MealArea.h"
#include "daywindow/SideButtons.h"
#include "daywindow/entry/EntryPanelHost.h"
#include "daywindow/menus/DayMenus.h"
#include "daywindow/panels/OptionPanel.h"
#include "daywindow/settings/SettingsDialog.h"
#include "platform/dialogs/ScriptedDialogs.h"
#include "platform/table/Table.h"
#include "platform/table/TableModel.h"
#include "tests/support/BuiltInAppFolder.h"
#include "tests/support/DayWindowFixture.h"
#include "tests/daywindow/DayRowsSupport.h"
#include "tests/support/TempAppDir.h"
#include "tests/support/Controls.h"

#include <QAbstractButton>
#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QContextMenuEvent>
#include <QCryptographicHash>
#include <QDialog>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QLabel>
#include <QMenu>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QTabBar>
#include <QTableView>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QUrl>

#include <gtest/gtest.h>

#include <functional>
#include <iostream>

using testsupport::control;

namespace {

const QString kMeal = QStringLiteral("餐别");

// Dialogs answered from the queue that also keep the errors shown: an error
// box is how a handler's exception reaches the user.
class WalkDialogs : public ui::ScriptedDialogs {
 public:
  ui::MsgResult message(ui::MsgKind kind, const QString& title, const QString& text,
                        ui::MsgButtons buttons) override {
    if (kind == ui::MsgKind::Error) errors << text;
    return ScriptedDialogs::message(kind, title, text, buttons);
  }
  QStringList errors;
};

// How many handlers an action's triggered() reaches.
struct SignalPeek : QObject {
  static int receiversOf(const QObject* o, const char* signal) {
    return (o->*(&SignalPeek::receivers))(signal);
  }
};

int handlersOf(const QAction* a) {
  // An action group listens to its actions itself.
  return SignalPeek::receiversOf(a, SIGNAL(triggered(bool))) - (a->actionGroup() ? 1 : 0);
}

QString describe(const QWidget* w) {
  QString s = QString::fromLatin1(w->metaObject()->className());
  if (!w->objectName().isEmpty()) s += QLatin1Char('/') + w->objectName();
  if (!w->windowTitle().isEmpty())
    s += QStringLiteral(" \"") + w->windowTitle().trimmed() + QLatin1Char('"');
  return s;
}

// Closes every modal window that comes up while it runs: a message box by
// its cancel (or no, or only) button, a dialog by rejecting it, anything
// else by Escape and then by closing it.
class ModalCloser : public QObject {
 public:
  ModalCloser() {
    timer_.setInterval(0);
    connect(&timer_, &QTimer::timeout, this, &ModalCloser::tick);
  }
  void start() {
    seen.clear();
    panels_.clear();
    current_ = nullptr;
    attempts_ = 0;
    timer_.start();
  }
  void stop() { timer_.stop(); }
  QStringList seen;

 private:
  void tick() {
    QWidget* w = QApplication::activeModalWidget();
    if (!w || !w->isVisible()) {
      // The status bar's panels wait in a loop of their own, over the
      // window: "放弃".
      for (QWidget* top : QApplication::topLevelWidgets())
        for (OptionPanel* p : top->findChildren<OptionPanel*>())
          if (p->isVisible() && p->cancelButton()->isEnabled() && !panels_.contains(p)) {
            panels_ << p;
            seen << QStringLiteral("panel ") + describe(p);
            p->cancelButton()->click();
            return;
          }
      return;
    }
    if (w != current_.data()) {
      current_ = w;
      attempts_ = 0;
      seen << describe(w);
    }
    switch (attempts_++) {
      case 0:
        if (auto* box = qobject_cast<QMessageBox*>(w)) {
          QAbstractButton* b = box->escapeButton();
          for (auto which :
               {QMessageBox::Cancel, QMessageBox::No, QMessageBox::Close, QMessageBox::Ok})
            if (!b) b = box->button(which);
          if (!b && !box->buttons().isEmpty()) b = box->buttons().last();
          if (b) {
            b->click();
            return;
          }
        }
        if (auto* d = qobject_cast<QDialog*>(w)) {
          d->reject();
          return;
        }
        [[fallthrough]];
      case 1: QTest::keyClick(w, Qt::Key_Escape); return;
      default: w->close(); return;
    }
  }
  QTimer timer_;
  QList<QPointer<OptionPanel>> panels_;
  QPointer<QWidget> current_;
  int attempts_ = 0;
};

// An item as reached from its menu: the names (or captions) of the
// submenus down to it.
struct Leaf {
  QString menu;      // the root menu's name
  QStringList path;  // down to the item
  QString key() const { return menu + QLatin1Char('/') + path.join(QLatin1Char('/')); }
  QString name() const { return path.last(); }
};

QString idOf(const QAction* a) {
  if (!a->objectName().isEmpty()) return a->objectName();
  if (a->menu() && !a->menu()->objectName().isEmpty()) return a->menu()->objectName();
  return a->text();
}

// What one item did, and what is wrong with it.
struct Row {
  QString key;
  QString pass;
  QString caption;
  QStringList happened;
  QStringList problems;
};

class MenuWalkTest : public testsupport::DayWindowFixture<ui::DialogsScope<WalkDialogs>> {
 protected:
  bool walking = false;  // an item runs: the settings window runs as the program runs it
  QStringList handed;    // pages, folders and files given to the desktop
  ModalCloser closer;
  QList<Row> rows;
  QString saveFolder;
  // The state every item of a walk starts from, after the day is there.
  std::function<void()> inState;
  // What the next settings window confirmed outside a walk is given first.
  std::function<void(SettingsDialog&)> settingsScript;
  // Items that are to leave everything as it is in a walk, and why.
  QHash<QString, QString> quiet;

  void SetUp() override {
    DayWindowFixture::SetUp();
    ASSERT_NO_FATAL_FAILURE(makeWindow(testsupport::QuietSaveHooks()));
    // The settings window a new day asks for is confirmed while the day is
    // being laid out; while an item runs it is the program's own.
    window->connectSettingsWindow([this](SettingsDialog& f) {
      if (walking) return f.exec();
      f.show();
      if (auto script = std::exchange(settingsScript, nullptr)) script(f);
      control<QPushButton>(f, "fcImageBtn1")->click();
      return f.result();
    });
    window->dayMenus().openUrl = [this](const QUrl& url) {
      handed << url.toString();
      return true;
    };
    window->excelMenu().openFile = [this](const QString& path) {
      handed << path;
      return true;
    };
    for (const char* folder : {"Help", "XsznText"})
      ASSERT_NO_FATAL_FAILURE(install(QString::fromLatin1(folder)));
    saveFolder = app.mkdir(QStringLiteral("UserFile\\walk"));
    window->resize(1000, 730);
    showWindow();
    settle();
  }

  void settle() {
    for (int i = 0; i < 3; ++i) QApplication::processEvents();
  }

  void install(const QString& folder) { testsupport::InstallBuiltFolder(app, folder); }

  // A dish and one food of it, typed into the current tab.
  void enter(const QString& meal, const QString& dishName, const QString& food, double amount) {
    window->mealsController().selectMeal(meal);
    daytest::appendDish(*dm, meal, dishName);
    // As a pick from the food entry window: the food's code and categories
    // come from the library.
    const zelk::Result<bool> entered =
        zelk::EnterFoodIntoDay(*dm, food, zelk::QuickListUpdate::None);
    ASSERT_TRUE(entered.ok() && entered.value()) << food.toStdString();
    daytest::typeAmount(*dm, food, amount);
  }

  // The day the items work on: Sunday with a breakfast and a lunch dish,
  // Monday with a lunch for the week's summary, shown whole with the
  // cursors on the first rows. What an item took away comes back.
  void ensureDay() {
    window->grids()->closeEditors();
    if (ctx.currentTab != 0) pickTab(0);
    settle();
    if (!ctx.labelMode && !zelk::SettingsModel::dayHasFoodRows(ctx, 1)) {
      pickTab(1);
      settle();
      ASSERT_NO_FATAL_FAILURE(enter(QStringLiteral("午餐"), QStringLiteral("米饭"),
                                    QStringLiteral("粳米（标一）"), 150));
      window->grids()->closeEditors();
      pickTab(0);
      settle();
    }
    if (dm->day.dishes.isEmpty() || dm->day.foods.isEmpty()) {
      ASSERT_NO_FATAL_FAILURE(
          enter(QStringLiteral("早餐"), QStringLiteral("面条"), QStringLiteral("小麦"), 100));
      ASSERT_NO_FATAL_FAILURE(enter(QStringLiteral("午餐"), QStringLiteral("炒青菜"),
                                    QStringLiteral("油菜（小）"), 150));
    }
    window->grids()->closeEditors();
    press("FlatButton_0");
    for (db::Table* t : {&dm->day.dishes, &dm->day.foods}) {
      if (t->state() != db::State::Browse) t->cancel();
      t->first();
    }
    settle();
    window->grids()->closeEditors();
  }

  // A meal button, clicked.
  void press(const char* button) {
    auto* b = window->meals()->findChild<QAbstractButton*>(QString::fromLatin1(button));
    ASSERT_NE(b, nullptr) << button;
    b->click();
    settle();
  }

  // The dish cursor on a dish of another meal than the target's.
  void onDishOutside(const QString& meal) {
    db::Table& dishes = dm->day.currentDishes();
    for (dishes.first(); !dishes.eof(); dishes.next())
      if (dishes.field(kMeal).asString() != meal) break;
    settle();
    window->grids()->closeEditors();
  }

  // ---- what can be seen of the window ------------------------------------------

  static QString column(const QAbstractItemModel* m, int count) {
    QStringList cells;
    if (!m) return {};
    for (int r = 0; r < m->rowCount(); ++r)
      for (int c = 0; c < std::min(count, m->columnCount()); ++c)
        cells << m->index(r, c).data().toString();
    return cells.join(QLatin1Char(','));
  }

  static bool editorOpen(QTableView* grid) {
    for (QWidget* w : grid->viewport()->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
      if (w->isVisible()) return true;
    return false;
  }

  QHash<QString, QString> state() {
    QHash<QString, QString> s;
    s[QStringLiteral("tab")] = QString::number(ctx.currentTab);
    s[QStringLiteral("work mode")] = QString::number(zelk::ReadWorkMode(ctx));
    s[QStringLiteral("label mode")] = QString::number(ctx.labelMode);
    s[QStringLiteral("meal")] = ctx.meal;
    s[QStringLiteral("dish entry")] = QString::number(ctx.dishEntryFirstButtonDown);
    s[QStringLiteral("save mode")] = QString::number(ctx.saveMode);
    s[QStringLiteral("dishes")] = column(window->grids()->dishGrid()->model(), 2);
    s[QStringLiteral("foods")] = column(window->grids()->foodGrid()->model(), 2);
    s[QStringLiteral("dish grid shown")] =
        QString::number(window->grids()->dishGrid()->isVisible());
    s[QStringLiteral("dish editor")] = QString::number(editorOpen(window->grids()->dishGrid()));
    s[QStringLiteral("food editor")] = QString::number(editorOpen(window->grids()->foodGrid()));
    s[QStringLiteral("entry window")] = QString::number(window->entryPanel().shownKind());
    s[QStringLiteral("minimised")] = QString::number(window->isMinimized());
    s[QStringLiteral("shown")] = QString::number(window->isVisible());
    s[QStringLiteral("title")] = window->windowTitle();
    for (int i = 0; i < 5; ++i)
      s[QStringLiteral("panel %1").arg(i)] = window->statusBarPro()->panelText(i);
    return s;
  }

  // Size and time of every file of the application folder.
  QHash<QString, QString> files() const {
    QHash<QString, QString> f;
    QDirIterator it(app.path(), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
      it.next();
      const QFileInfo i = it.fileInfo();
      f.insert(QDir(app.path()).relativeFilePath(i.filePath()),
               QString::number(i.size()) + QLatin1Char('@') +
                   QString::number(i.lastModified().toMSecsSinceEpoch()));
    }
    return f;
  }

  static QList<QWidget*> shownWindows() {
    QList<QWidget*> out;
    for (QWidget* w : QApplication::topLevelWidgets())
      if (w->isVisible() && !qobject_cast<QMenu*>(w) && !(w->windowType() == Qt::ToolTip)) out << w;
    return out;
  }

  // ---- running an item ---------------------------------------------------------

  // Runs `start` as a person's click on an item would, and writes down
  // what came of it.
  void runOnce(Row& row, const std::function<void()>& start) {
    const QHash<QString, QString> before = state();
    const QHash<QString, QString> filesBefore = files();
    const QList<QWidget*> windowsBefore = shownWindows();
    const size_t callsBefore = dialogs->calls().size();
    const int handedBefore = handed.size();
    const int errorsBefore = dialogs->errors.size();
    walking = true;
    closer.start();
    start();
    settle();
    closer.stop();
    walking = false;
    for (const QString& m : closer.seen) row.happened << QStringLiteral("modal ") + m;
    for (QWidget* w : shownWindows())
      if (!windowsBefore.contains(w)) {
        row.happened << QStringLiteral("window ") + describe(w);
        w->close();
      }
    settle();
    const auto& calls = dialogs->calls();
    for (size_t i = callsBefore; i < calls.size(); ++i)
      row.happened
          << calls[i].kind + QStringLiteral(" \"") +
                 (calls[i].text.isEmpty() ? calls[i].title : calls[i].text).simplified().left(40) +
                 QLatin1Char('"') +
                 (calls[i].buttons.isEmpty()
                      ? QString()
                      : QLatin1Char('[') + calls[i].buttons.join(QLatin1Char('|')) +
                            QLatin1Char(']'));
    for (int i = handedBefore; i < handed.size(); ++i)
      row.happened << QStringLiteral("desktop ") + handed[i];
    const QHash<QString, QString> after = state();
    for (auto i = after.cbegin(); i != after.cend(); ++i)
      if (before.value(i.key()) != i.value())
        row.happened << i.key() + QStringLiteral(": ") + before.value(i.key()).left(30) +
                            QStringLiteral(" -> ") + i.value().left(30);
    const QHash<QString, QString> filesAfter = files();
    QStringList written;
    for (auto i = filesAfter.cbegin(); i != filesAfter.cend(); ++i)
      if (filesBefore.value(i.key()) != i.value()) written << i.key();
    for (auto i = filesBefore.cbegin(); i != filesBefore.cend(); ++i)
      if (!filesAfter.contains(i.key())) written << i.key() + QStringLiteral(" (gone)");
    written.sort();
    if (!written.isEmpty())
      row.happened << QStringLiteral("files %1: %2")
                          .arg(written.size())
                          .arg(written.mid(0, 3).join(QStringLiteral(", ")));
    for (int i = errorsBefore; i < dialogs->errors.size(); ++i)
      row.problems << QStringLiteral("error: ") + dialogs->errors[i];
    if (window->isVisible() && !window->isEnabled())
      row.problems << QStringLiteral("main window left disabled");
    if (window->isVisible() &&
        !(dm->day.currentDishes().isOpen() && dm->day.currentFoods().isOpen()))
      row.problems << QStringLiteral("the day's tables left closed");
  }

  // The item at the end of the leaf's path with its menus opened on the
  // way; "why" says why it is not offered.
  QAction* reach(QMenu* root, const Leaf& leaf, QString* why, QMenu** holder = nullptr) {
    QMenu* menu = root;
    emit menu->aboutToShow();
    QAction* found = nullptr;
    for (const QString& id : leaf.path) {
      found = nullptr;
      for (QAction* a : menu->actions())
        if (!a->isSeparator() && idOf(a) == id) found = a;
      if (!found) {
        *why = QStringLiteral("not in the menu");
        return nullptr;
      }
      if (holder) *holder = menu;
      if (!found->isVisible())
        *why = QStringLiteral("hidden");
      else if (!found->isEnabled())
        *why = QStringLiteral("disabled");
      if (!why->isEmpty()) return found;
      if (QMenu* sub = found->menu()) {
        menu = sub;
        emit menu->aboutToShow();
      }
    }
    return found;
  }

  static void collect(QMenu* menu, const QString& root, const QStringList& path, QList<Leaf>& out) {
    emit menu->aboutToShow();
    for (QAction* a : menu->actions()) {
      if (a->isSeparator()) continue;
      const QStringList down = path + QStringList{idOf(a)};
      if (a->menu())
        collect(a->menu(), root, down, out);
      else
        out << Leaf{root, down};
    }
  }

  // What an item needs before it runs, and the answers it is given.
  void prepare(const QString& name) {
    if (name.endsWith(QStringLiteral("CloseLRBox"))) window->entryPanel().Btn_LRswClick();
    // A new dish row, and the meal's own save, need a meal.
    if (name == QStringLiteral("N2_CYAdd") || name == QStringLiteral("N43")) press("FlatButton_SP");
    if (name.endsWith(QStringLiteral("LSave2"))) press("FlatButton_LC");
    // A dish is moved out of another meal.
    static const char* const moves[][zelk::meals::kMealCount] = {
        {"N67", "N66", "N50", "N45", "N35", "N38"}};
    for (int i = 0; i < zelk::meals::kMealCount; ++i)
      if (name == QLatin1String(moves[0][i]) || name == zelk::meals::MoveDishItemName(i))
        onDishOutside(zelk::meals::MealName(i));
    settle();
  }

  QString savedDay() const {
    return QDir(saveFolder)
        .filePath(ctx.labelMode ? QStringLiteral("产品.Ybq") : QStringLiteral("周日.Zlk"));
  }

  // A day file to open again, also in the recent files.
  void saveTheDay() {
    ASSERT_NO_FATAL_FAILURE(ensureDay());
    dialogs->answer(savedDay());
    emit window->fileMenu()->aboutToShow();
    window->findChild<QAction*>(QStringLiteral("N0_LSave"))->trigger();
    settle();
    ASSERT_TRUE(QFile::exists(savedDay()))
        << dialogs->messages().join(QLatin1Char('|')).toStdString();
    dialogs->clear();
  }

  // The rows with a problem, and the table on failure.
  void expectNoProblems() {
    const QString shown = table();
    if (!qEnvironmentVariableIsEmpty("ZELK_WALK_TABLE")) std::cout << shown.toStdString();
    QStringList failing;
    for (const Row& r : rows)
      if (!r.problems.isEmpty()) failing << r.key;
    EXPECT_TRUE(failing.isEmpty()) << failing.join(QStringLiteral(", ")).toStdString() << "\n"
                                   << shown.toStdString();
  }

  // The answers an item's dialogs get; without one a dialog is cancelled.
  void answer(const QString& name) {
    const QString saveAs = QDir(saveFolder).filePath(name + QStringLiteral(".Zlk"));
    if (name.contains(QStringLiteral("Save")) || name.contains(QStringLiteral("LSave")))
      dialogs->answer(saveAs);
    if (name == QStringLiteral("Excel1"))
      dialogs->answer(QDir(saveFolder).filePath(QStringLiteral("周日.xlsx")));
    if (name == QStringLiteral("N_Open2") || name == QStringLiteral("N_Open3"))
      dialogs->answer(savedDay());
    if (name == QStringLiteral("N_New")) dialogs->answer(2);  // 不保存
    for (const char* clear : {"N2_AllDelete", "N1_DelAll", "N2_DelAll", "N1_Del"})
      if (name == QLatin1String(clear)) dialogs->answer(ui::MsgResult::Yes);
  }

  void restore(int workMode) {
    window->entryPanel().closeEntryWindows();
    if (window->isMinimized()) window->showNormal();
    dialogs->clear();
    settle();
    if (!window->isVisible()) return;
    if (zelk::ReadWorkMode(ctx) != workMode) {
      if (workMode == 1)
        window->mealsController().N_Mode1Click();
      else
        window->mealsController().N_Mode2Click();
    }
    settle();
  }

  // Walks every item of the menus not walked yet; the items that close the
  // window are left to the caller.
  void walk(const QString& pass, int workMode, QSet<QString>& done, const QSet<QString>& later) {
    QList<QPair<QString, QMenu*>> menus;
    for (const char* b : {"PopupMenu_File", "PopupMenu_js", "PopupMenu_CYK", "PopupMenu_cx",
                          "PopupMenu_Print", "PopupMenu_sz", "PopupMenu_Hehp"}) {
      QToolButton* button = window->toolbar()->button(QString::fromLatin1(b));
      ASSERT_NE(button, nullptr) << b;
      ASSERT_NE(button->menu(), nullptr) << b;
      menus << qMakePair(QString::fromLatin1(b), button->menu());
    }
    menus << qMakePair(QStringLiteral("grid_M"), window->gridMenu(true))
          << qMakePair(QStringLiteral("grid_S"), window->gridMenu(false));
    for (const auto& [rootName, root] : menus) {
      ASSERT_NO_FATAL_FAILURE(ensureDay());
      if (inState) {
        ASSERT_NO_FATAL_FAILURE(inState());
      }
      QList<Leaf> leaves;
      collect(root, rootName, {}, leaves);
      for (const Leaf& leaf : leaves) {
        if (done.contains(leaf.key()) || later.contains(leaf.name())) continue;
        ASSERT_NO_FATAL_FAILURE(walkItem(pass, workMode, root, leaf, done));
      }
    }
  }

  void walkItem(const QString& pass, int workMode, QMenu* root, const Leaf& leaf,
                QSet<QString>& done) {
    ASSERT_NO_FATAL_FAILURE(ensureDay());
    if (inState) {
      ASSERT_NO_FATAL_FAILURE(inState());
    }
    if (!qEnvironmentVariableIsEmpty("ZELK_WALK_TABLE"))
      std::cerr << "walk " << leaf.key().toStdString() << std::endl;
    prepare(leaf.name());
    Row row{leaf.key(), pass, {}, {}, {}};
    QString why;
    QMenu* holder = nullptr;
    QAction* a = reach(root, leaf, &why, &holder);
    if (a) row.caption = a->text();
    if (!a || !why.isEmpty()) {
      row.happened << QStringLiteral("not offered: ") + why;
      restore(workMode);
      rows << row;
      return;
    }
    done.insert(leaf.key());
    if (handlersOf(a) < 1) row.problems << QStringLiteral("no handler");
    // A choice already made is made again from the other one.
    if (a->isCheckable() && a->isChecked())
      for (QAction* other : holder->actions())
        if (other != a && other->isCheckable() && !other->isChecked() && other->isVisible() &&
            other->isEnabled()) {
          runOnce(row, [other] { other->trigger(); });
          row.happened = {QStringLiteral("(from ") + idOf(other) + QLatin1Char(')')};
          row.problems.clear();
          reach(root, leaf, &why);
          break;
        }
    answer(leaf.name());
    runOnce(row, [a] { a->trigger(); });
    if (quiet.contains(leaf.name()))
      row.happened << QStringLiteral("(nothing: ") + quiet.value(leaf.name()) + QLatin1Char(')');
    else if (row.happened.isEmpty() && !isMenuClose(leaf.name()))
      row.problems << QStringLiteral("nothing happened");
    if (isMenuClose(leaf.name())) row.happened << QStringLiteral("closes the menu");
    restore(workMode);
    rows << row;
    // Nothing after it could run.
    ASSERT_TRUE(!window->isVisible() ||
                (dm->day.currentDishes().isOpen() && dm->day.currentFoods().isOpen()))
        << table().toStdString();
    if (!qEnvironmentVariableIsEmpty("ZELK_WALK_TABLE"))
      std::cerr << "  " << row.happened.join(QStringLiteral("; ")).toStdString() << " <<< "
                << row.problems.join(QStringLiteral("; ")).toStdString() << std::endl;
  }

  static bool isMenuClose(const QString& name) {
    return name == QStringLiteral("N4") || name == QStringLiteral("MenuItem17");
  }

  QString table() const {
    QString t;
    for (const Row& r : rows) {
      t += QStringLiteral("%1 [%2] \"%3\": %4")
               .arg(r.key, r.pass, r.caption, r.happened.join(QStringLiteral("; ")));
      if (!r.problems.isEmpty())
        t += QStringLiteral("  <<< ") + r.problems.join(QStringLiteral("; "));
      t += QLatin1Char('\n');
    }
    return t;
  }
};

// The items of a menu as it lists them, submenus by their names.
QStringList listed(QMenu* menu) {
  QStringList names;
  for (QAction* a : menu->actions())
    if (!a->isSeparator()) names << idOf(a);
  return names;
}

TEST_F(MenuWalkTest, MenusListTheirItemsInOrder) {
  const QStringList operations = {"N2_CYLoad",  "N2_CYAdd",     "N2_SwLoad",
                                  "N2_QSwLoad", "N2_SaveCy",    "N_ToSc",
                                  "N2_HZ",      "N2_AllDelete", "N47"};
  const QStringList dishGrid = {"N2_AddCY", "N43",      "N1_CloseLRBox", "N1_CyLRMode",
                                "N1_Save",  "N1_LSave", "N1_ToCY",       "N1_ToSc",
                                "N63",      "N1_Del",   "N1_DelAll",     "MenuItem17"};
  const QStringList foodGrid = {"N2_AddSW", "N2_AddQSW", "N2_CloseLRBox", "N2_ToSc",   "N52",
                                "N2_Save",  "N2_LSave",  "N2_Del",        "N2_DelAll", "N4"};
  EXPECT_EQ(listed(window->operationsMenu()), operations);
  EXPECT_EQ(listed(window->gridMenu(true)), dishGrid);
  EXPECT_EQ(listed(window->gridMenu(false)), foodGrid);
  // Each group of the menus apart.
  for (QMenu* m : {window->operationsMenu(), window->gridMenu(true), window->gridMenu(false)}) {
    const QList<QAction*> items = m->actions();
    ASSERT_FALSE(items.isEmpty());
    EXPECT_FALSE(items.first()->isSeparator());
    EXPECT_FALSE(items.last()->isSeparator());
    for (int i = 1; i < items.size(); ++i)
      EXPECT_FALSE(items[i - 1]->isSeparator() && items[i]->isSeparator())
          << m->objectName().toStdString();
  }
}

// A right click on a food while the new row after it waits: the menu
// names the food clicked, as the row is the table's current one by then.
TEST_F(MenuWalkTest, FoodMenuNamesTheRowRightClicked) {
  ASSERT_NO_FATAL_FAILURE(
      enter(QStringLiteral("早餐"), QStringLiteral("面条"), QStringLiteral("小麦"), 100));
  ASSERT_EQ(dm->day.foods.state(), db::State::Insert);
  QTableView* grid = window->grids()->foodGrid();
  QWidget* viewport = grid->viewport();
  const QPoint at = grid->visualRect(grid->model()->index(0, 0)).center();
  QTest::mousePress(viewport, Qt::RightButton, {}, at);
  QContextMenuEvent click(QContextMenuEvent::Mouse, at, viewport->mapToGlobal(at));
  QApplication::sendEvent(viewport, &click);
  QTest::mouseRelease(viewport, Qt::RightButton, {}, at);
  settle();
  QMenu* menu = window->gridMenu(false);
  ASSERT_TRUE(menu->isVisible());
  const auto caption = [menu](const char* name) {
    const QAction* a = menu->findChild<QAction*>(QString::fromLatin1(name));
    return a ? a->text().toStdString() : std::string("<missing>");
  };
  EXPECT_EQ(caption("N2_Del"), "删除 \"小麦\"");
  EXPECT_EQ(caption("N2_ToSc"), "“小麦” 移到其它菜肴中");
  menu->hide();
}

// One meal saved to a file of its own: the day stays shown whole, and it
// is still unsaved, so closing asks about it.
TEST_F(MenuWalkTest, SavingOneMealKeepsTheDayShownAndUnsaved) {
  ASSERT_NO_FATAL_FAILURE(ensureDay());
  ASSERT_EQ(zelk::ReadSaveAlter(ctx, 0), 1);
  ASSERT_NO_FATAL_FAILURE(press("FlatButton_LC"));
  QMenu* menu = window->gridMenu(true);
  emit menu->aboutToShow();
  QAction* meal = menu->findChild<QAction*>(QStringLiteral("N1_LSave2"));
  ASSERT_NE(meal, nullptr);
  ASSERT_TRUE(meal->isEnabled());
  EXPECT_EQ(meal->text(), QStringLiteral("保存午餐数据"));
  const QString lunch = QDir(saveFolder).filePath(QStringLiteral("lunch.Zlk"));
  dialogs->answer(lunch);
  meal->trigger();
  settle();
  ASSERT_TRUE(QFile::exists(lunch)) << dialogs->messages().join(QLatin1Char('|')).toStdString();
  ASSERT_TRUE(dm->day.currentDishes().isOpen() && dm->day.currentFoods().isOpen());
  EXPECT_EQ(column(window->grids()->dishGrid()->model(), 1), QStringLiteral("面条,炒青菜"));
  EXPECT_EQ(zelk::ReadSaveAlter(ctx, 0), 1);
  dialogs->clear();
  dialogs->answer(3);  // 取消
  window->close();
  EXPECT_TRUE(window->isVisible());
  ASSERT_FALSE(dialogs->calls().empty());
  EXPECT_EQ(dialogs->calls().front().kind, QStringLiteral("question"));
  EXPECT_TRUE(dialogs->calls().front().text.contains(QStringLiteral("周日")))
      << dialogs->calls().front().text.toStdString();
}

// On the summary tab every item offered still works or refuses.
TEST_F(MenuWalkTest, EveryItemOnTheSummaryTab) {
  ASSERT_NO_FATAL_FAILURE(saveTheDay());
  inState = [this] {
    if (ctx.onSummaryTab()) return;
    window->sideButtons()->button(QStringLiteral("SpeedButton_HZ"))->click();
    settle();
    dialogs->clear();
    ASSERT_TRUE(ctx.onSummaryTab());
  };
  // The summary is shown as an ingredient list and only shows what the
  // days hold: these leave it as it is.
  quiet = {{QStringLiteral("N_Mode2"), QStringLiteral("the ingredient list is shown already")},
           {QStringLiteral("N63"), QStringLiteral("the summary is not edited")},
           {QStringLiteral("N52"), QStringLiteral("the summary is not edited")}};
  QSet<QString> done;
  ASSERT_NO_FATAL_FAILURE(walk(QStringLiteral("summary"), 1, done, {QStringLiteral("N28")}));
  expectNoProblems();
  // Nothing would be loaded there: no file is asked for.
  int opening = 0;
  for (const Row& r : rows)
    if (r.key.startsWith(QStringLiteral("PopupMenu_File/N_Open")) ||
        r.key.startsWith(QStringLiteral("PopupMenu_File/N_ReOpen/"))) {
      ++opening;
      EXPECT_EQ(r.happened, QStringList{QStringLiteral("not offered: disabled")})
          << r.key.toStdString();
    }
  EXPECT_EQ(opening, 3);  // the two open items and the day saved, in the recent files
  // Adding a dish name is refused as every entry is.
  for (const Row& r : rows) {
    if (r.key.endsWith(QStringLiteral("/N2_CYAdd")) || r.key.endsWith(QStringLiteral("/N43"))) {
      EXPECT_TRUE(r.happened.join(QLatin1Char(';'))
                      .contains(QStringLiteral("在“汇总”工作区中不能录入数据")))
          << r.key.toStdString();
    }
  }
}

// In the label mode (one product, its foods) every item offered works or
// refuses.
TEST_F(MenuWalkTest, EveryItemInTheLabelMode) {
  settingsScript = [](SettingsDialog& f) { control<QRadioButton>(f, "RButton_CK4")->click(); };
  window->N_RYSZClick(1);
  settle();
  ASSERT_TRUE(ctx.labelMode);
  dialogs->clear();
  ASSERT_NO_FATAL_FAILURE(saveTheDay());
  QSet<QString> done;
  ASSERT_NO_FATAL_FAILURE(walk(QStringLiteral("label"), 1, done, {QStringLiteral("N28")}));
  expectNoProblems();
}

TEST_F(MenuWalkTest, EveryItemDoesWhatItSays) {
  ASSERT_NO_FATAL_FAILURE(saveTheDay());
  QSet<QString> done;
  const QSet<QString> later = {QStringLiteral("N28")};
  ASSERT_NO_FATAL_FAILURE(walk(QStringLiteral("recipes"), 1, done, later));
  window->mealsController().N_Mode2Click();
  ASSERT_EQ(zelk::ReadWorkMode(ctx), 0);
  ASSERT_NO_FATAL_FAILURE(walk(QStringLiteral("ingredients"), 0, done, later));
  window->mealsController().N_Mode1Click();

  // The status panels, clicked.
  for (int i = 0; i < 5; ++i) {
    ASSERT_NO_FATAL_FAILURE(ensureDay());
    if (!qEnvironmentVariableIsEmpty("ZELK_WALK_TABLE")) std::cerr << "panel " << i << std::endl;
    Row row{QStringLiteral("StatusPanel%1").arg(i),
            QStringLiteral("recipes"),
            window->statusBarPro()->panelText(i),
            {},
            {}};
    QLabel* panel = window->statusBarPro()->findChild<QLabel*>(row.key);
    ASSERT_NE(panel, nullptr);
    // The path panel of a day without a file names none and opens none.
    const bool noFile = i == 4 && ctx.dayFilePaths[size_t(ctx.currentTab)].isEmpty();
    runOnce(row, [panel] { QTest::mouseClick(panel, Qt::LeftButton); });
    if (row.happened.isEmpty() && !noFile) row.problems << QStringLiteral("nothing happened");
    restore(1);
    rows << row;
  }

  // The day tabs' menu is the grid menu of the mode, walked above.
  for (int mode : {1, 0}) {
    restore(mode);
    QTabBar* tabs = window->grids()->tabs();
    emit tabs->customContextMenuRequested(QPoint(5, 5));
    QMenu* expected = window->gridMenu(mode == 1);
    Row row{QStringLiteral("TabControl1"),
            mode == 1 ? QStringLiteral("recipes") : QStringLiteral("ingredients"),
            {},
            {},
            {}};
    row.happened << QStringLiteral("shows ") + expected->objectName();
    if (!expected->isVisible()) row.problems << QStringLiteral("not shown");
    expected->hide();
    rows << row;
  }
  restore(1);

  // Last, 退出: the changed days are not saved, and the window closes.
  {
    ASSERT_NO_FATAL_FAILURE(ensureDay());
    Row row{QStringLiteral("PopupMenu_File/N28"), QStringLiteral("recipes"), {}, {}, {}};
    QString why;
    QAction* quit = reach(window->fileMenu(),
                          Leaf{QStringLiteral("PopupMenu_File"), {QStringLiteral("N28")}}, &why);
    ASSERT_NE(quit, nullptr);
    row.caption = quit->text();
    if (!why.isEmpty()) row.problems << QStringLiteral("not offered: ") + why;
    if (handlersOf(quit) < 1) row.problems << QStringLiteral("no handler");
    for (int i = 0; i < 3; ++i) dialogs->answer(2);  // 不保存
    runOnce(row, [quit] { quit->trigger(); });
    if (window->isVisible()) row.problems << QStringLiteral("the window stays");
    rows << row;
  }

  // The captions that do not follow the day, as the items were offered.
  const QHash<QString, QString> captions = {
      {"PopupMenu_js/N2_CYLoad", "添加整套菜肴（从菜肴库添加菜肴）"},
      {"PopupMenu_js/N2_CYAdd", "添加菜肴名称"},
      {"PopupMenu_js/N2_HZ", "一周汇总"},
      {"PopupMenu_js/N47", "按餐别重新排序"},
      {"PopupMenu_CYK/N_CYBase", "成品菜肴库"},
      {"PopupMenu_CYK/N_SWBase", "食物成分库"},
      {"PopupMenu_Print/N26", "打印设置"},
      {"PopupMenu_Hehp/N30", "数值计算器"},
      {"grid_M/N2_AddCY", "添加整套菜肴（从菜肴库添加菜肴）"},
      {"grid_M/N43", "添加菜肴名称"},
      {"grid_M/N63", "修改菜名"},
      {"grid_M/N1_CloseLRBox", "关闭录入框"},
      {"grid_S/N2_CloseLRBox", "关闭录入框"},
      {"grid_S/N52", "修改"},
  };
  for (const Row& r : rows)
    if (captions.contains(r.key) && r.caption != captions.value(r.key))
      ADD_FAILURE() << r.key.toStdString() << ": \"" << r.caption.toStdString() << "\"";

  expectNoProblems();
}

}  // namespace
