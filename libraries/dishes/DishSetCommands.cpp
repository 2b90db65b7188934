/*
 * Adds search, Excel export, clearing and an appended library to a host dialog. categoryPages()
 * builds the two tabs and has to run before the appended page is used, and before install() if the
 * tabs are to get the background. Showing tab 1 opens the appended library and switches the
 * editing controls off; leaving it switches them on again. Search, export and clear first finish
 * any text being edited, and the host's views are brought up to date through the refresh and
 * categoriesShown hooks.
 */
#include "libraries/dishes/DishSetCommands.h"

#include "libraries/dishes/DishSearchWindow.h"
#include "libraries/dishes/DishTextPages.h"

#include "core/basedata/Folders.h"
#include "core/context/AppContext.h"
#include "core/datamodule/DishLibraryTables.h"
#include "core/routines/Prompter.h"
#include "core/dishes/DishExportSteps.h"
#include "core/dishes/DishLibraryFiles.h"
#include "core/dishes/DishSets.h"
#include "platform/os/ShellOpen.h"
#include "platform/os/WinPath.h"
#include "reports/DishWorkbook.h"
#include "reports/ExcelShowWindow.h"

#include <QAction>
#include <QColor>
#include <QCursor>
#include <QDialog>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QMenu>
#include <QPushButton>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// The page of the appended library and its delete-tab button.
const QColor kDeleteTabColour(187, 228, 173);

// What the appended page switches off (by the names the window gives them).
const char* const kEditControls[] = {
    "FlatButton_AddCY", "FlatButton_RenCY", "FlatButton_DelCY",  "FlatButton_DelSW", "FlatButton_RenSW",
    "Edit_CYName",      "Edit_SWName",      "DBEdit_MLL",        "FlatButton_SWLR",
    "FlatButton_YLLR",  "N_Delete",         "N_EditCyLB",        "N_MoveCY",
    "N_Refresh",        "N_ClearCY",        "ToolButton_Search", "fcImageBtn_EditLB",
    "N_GhLB",
};

}  // namespace

DishSetCommands::DishSetCommands(DishLibraryTables& library, const zelk::AppContext& ctx,
                                 zelk::Prompter& prompter, zelk::DishLibraryFiles& files,
                                 QDialog* window)
    : QObject(window),
      library_(library),
      ctx_(ctx),
      prompter_(prompter),
      files_(files),
      appended_(library, files),
      window_(window) {
  texts_ = new DishTextPages(library_, window_);
  texts_->changed = [this] { files_.state = zelk::DishLibraryState::Changed; };
  // save may be assigned after construction, so it is tested at each call instead of being copied
  // now.
  texts_->save = [this] {
    if (save) save();
  };

  search_ = new QToolButton(window_);
  search_->setObjectName(QStringLiteral("ToolButton_Search"));
  search_->setText(QStringLiteral("查询"));
  search_->setAutoRaise(true);
  connect(search_, &QToolButton::clicked, this, [this] { SearchClick(); });

  // This hook and the three below hold the interactive steps and can be replaced: with a runSearch
  // that just returns true, SearchClick() takes its hit path without a dialog.
  runSearch = [this] {
    DishSearchWindow w(library_, files_, window_);
    w.exec();
    return w.found();
  };
  // Reads appendMenu_ when called, since categoryPages() creates the menu only later.
  popUpAppendMenu = [this](const QPoint& at) { appendMenu_->exec(at); };
  completion = [this] { ExcelShowWindow::showDone(window_); };
  openFile = [](const QString& path) { return winpath::ShellOpen(path); };
}

QWidget* DishSetCommands::extrasPanel() const { return texts_->extrasPanel(); }

QTabWidget* DishSetCommands::categoryPages(QWidget* categories) {
  pages_ = new QTabWidget(window_);
  pages_->setObjectName(QStringLiteral("PageControl1"));
  pages_->addTab(categories, QStringLiteral("  菜肴类别"));

  appendedPage_ = new QWidget(pages_);
  appendedPage_->setObjectName(QStringLiteral("TabSheet_ZJ"));
  auto* grid = new QGridLayout(appendedPage_);
  grid->setSpacing(3);
  appendMenu_ = new QMenu(window_);
  appendMenu_->setObjectName(QStringLiteral("PopupMenu_ZJ"));
  appendMenu_->setTitle(QStringLiteral("追加类别"));
  appendMenu_->setToolTipsVisible(true);
  // Button i and menu item i are made in pairs, but mean different things: the button picks the
  // category to browse in the appended library, the item the category to append to. Buttons fill
  // rows of eight, so button 10 sits in row 1, column 2, and column 8 is left for the delete
  // button.
  for (int i = 0; i < 16; ++i) {
    auto* b = new QPushButton(appendedPage_);
    b->setObjectName(QStringLiteral("SpeedButton_ZJ%1").arg(i));
    b->setCheckable(true);
    // The buttons share one parent, so checking one unchecks the others; appendedStatus() relies
    // on this to find the caption.
    b->setAutoExclusive(true);
    b->setAutoDefault(false);
    b->setToolTip(QStringLiteral("点击添加此类菜肴，到所选类别中。"));
    connect(b, &QPushButton::clicked, this, [this, i] { AppendedButtonClick(i); });
    appendedButtons_[size_t(i)] = b;
    grid->addWidget(b, i / 8, i % 8);

    QAction* item = appendMenu_->addAction(QString());
    item->setObjectName(QStringLiteral("N_LB%1").arg(i));
    item->setCheckable(true);
    connect(item, &QAction::triggered, this, [this, i] { AppendToClick(i); });
    appendItems_[size_t(i)] = item;
  }
  // Refills the captions each time the menu opens, also when it is opened from code.
  connect(appendMenu_, &QMenu::aboutToShow, this, [this] { prepareAppendMenu(); });
  deleteTab_ = new QPushButton(QStringLiteral("×"), appendedPage_);
  deleteTab_->setObjectName(QStringLiteral("FlatButton_DelTab"));
  deleteTab_->setToolTip(QStringLiteral("删除此标签"));
  deleteTab_->setAutoDefault(false);
  deleteTab_->setFixedWidth(28);
  deleteTab_->setStyleSheet(
      QStringLiteral("QPushButton { background: %1; }").arg(kDeleteTabColour.name()));
  connect(deleteTab_, &QPushButton::clicked, this, [this] { DeleteTabClick(); });
  grid->addWidget(deleteTab_, 0, 8);
  pages_->addTab(appendedPage_, QStringLiteral("  菜肴追加"));
  // The tab is hidden, not removed, so it keeps index 1, which the code below uses as a fixed
  // number.
  pages_->setTabVisible(1, false);
  // Connected after both tabs exist, so the change to index 0 caused by adding the first tab does
  // not arrive here. switching_ mutes the handler while enterAppended() goes back to the category
  // page itself.
  connect(pages_, &QTabWidget::currentChanged, this, [this](int index) {
    if (switching_) return;
    if (index == 1)
      enterAppended();
    else if (appended_.shown())
      leaveAppended();
  });
  return pages_;
}

void DishSetCommands::install(QMenu* fileMenu, QMenu* editMenu) {
  if (fileMenu) {
    // Before the separator above "退出".
    QAction* before = nullptr;
    // Ends on the last separator. If there is none, before stays null and insertAction() appends
    // to the end of the menu.
    for (QAction* a : fileMenu->actions())
      if (a->isSeparator()) before = a;
    exportItem_ = new QAction(QStringLiteral("菜肴导出至Excel"), fileMenu);
    exportItem_->setObjectName(QStringLiteral("N_ExportExcel"));
    fileMenu->insertAction(before, exportItem_);
    connect(exportItem_, &QAction::triggered, this, [this] { ExportClick(); });
  }
  if (editMenu) {
    clearItem_ = editMenu->addAction(QStringLiteral("清空菜肴库"));
    clearItem_->setObjectName(QStringLiteral("N_ClearCY"));
    connect(clearItem_, &QAction::triggered, this, [this] { ClearClick(); });
  }
  // The window's background: the form, its group boxes and pages, the text
  // pages themselves.
  texts_->addBackground(window_);
  // Finds only the group boxes that exist now, so install() has to come after the window has built
  // them.
  for (QGroupBox* g : window_->findChildren<QGroupBox*>()) texts_->addBackground(g);
  if (pages_)
    for (int i = 0; i < pages_->count(); ++i) texts_->addBackground(pages_->widget(i));
}

void DishSetCommands::finishTexts() { texts_->finishEditing(); }

void DishSetCommands::beforeFileCommand() {
  finishTexts();
  // Changing the page fires currentChanged at once, and its handler runs leaveAppended(), so the
  // appended library is left before the file command goes on.
  if (appended_.shown()) pages_->setCurrentIndex(0);
}

void DishSetCommands::beforeClose() { finishTexts(); }

QString DishSetCommands::appendedStatus(int count) const {
  QString caption;
  for (QPushButton* b : appendedButtons_)
    if (b->isChecked()) caption = b->text();
  // With "汤类" checked and a count of 12 this gives " 追加打开: 汤类 12 种菜肴"; with no button checked the
  // caption part is empty.
  return QStringLiteral(" 追加打开: %1 %2 种菜肴").arg(caption).arg(count);
}

// ---- search -------------------------------------------------------------------------

void DishSetCommands::SearchClick() {
  if (appended_.shown()) return;
  finishTexts();
  if (QWidget* grid = window_->findChild<QWidget*>(QStringLiteral("DBGrid1"))) grid->setFocus();
  // The status line stays as it was through the search and while its hits
  // are shown.
  if (holdStatus) holdStatus(true);
  // An unset runSearch counts as a miss, so the hold is released straight away. After a hit it
  // stays on when this method returns.
  const bool hit = runSearch && runSearch();
  if (!hit && holdStatus) holdStatus(false);
  texts_->reload();
  if (refresh) refresh();
}

// ---- export -------------------------------------------------------------------------

void DishSetCommands::ExportClick() {
  finishTexts();
  // Read once, so the question, the suggested file name and the sheet all speak of the same
  // category.
  const int category = files_.dishCategory;
  if (!prompter_.show(zelk::dishexport::ConfirmExportAll(prompter_, category, appended_.shown())))
    return;
  const QString folder = ctx_.appFile(zelk::folders::kUserFile);
  const QString chosen =
      prompter_.saveFile(QStringLiteral("菜肴导出至Excel"), folder, QStringLiteral("Excel(*.xlsx)"),
                         zelk::dishexport::ExportFileName(ctx_.appFolder(), category));
  // An empty name means that the save dialog was cancelled.
  if (chosen.isEmpty()) return;
  const QString path = zelk::dishexport::WorkbookPath(chosen);
  // The sheet is built in full before anything is saved, so a failed read ends the export before
  // SaveDishWorkbook() is called.
  const auto sheet = zelk::dishexport::BuildShownDishSheet(library_, category);
  if (!prompter_.show(sheet.outcome())) return;
  if (!prompter_.show(reports::SaveDishWorkbook(sheet.value(), path))) return;
  if (completion) completion();
  if (prompter_.confirm(zelk::dishexport::OpenWorkbookQuestion(path)) && openFile) openFile(path);
}

// ---- clear --------------------------------------------------------------------------

void DishSetCommands::ClearClick() {
  if (appended_.shown()) return;
  finishTexts();
  // There are three outcomes: a failure, which is shown; false, when nothing was cleared; and
  // true, the only one that marks the library changed. The views are reloaded after all three.
  const zelk::Result<bool> cleared =
      zelk::ConfirmClearLibrary(files_, library_, QStringLiteral("将要删除全部食物，清空菜肴库"));
  prompter_.show(cleared.outcome());
  if (cleared.ok() && cleared.value()) files_.state = zelk::DishLibraryState::Changed;
  if (categoriesShown) categoriesShown();
  texts_->reload();
}

// ---- the appended library -----------------------------------------------------------

void DishSetCommands::showAppendedPage() {
  // Restarted before the page is entered, since enterAppended() goes on to check and open the
  // files.
  appended_.restart();
  pages_->setTabVisible(1, true);
  // setCurrentIndex() emits nothing when the index is already 1, so a second library appended
  // while the page is showing has to be entered directly.
  if (pages_->currentIndex() == 1)
    enterAppended();
  else
    pages_->setCurrentIndex(1);
}

void DishSetCommands::enterAppended() {
  finishTexts();
  if (!prompter_.show(appended_.checkFiles())) {
    // Nothing to browse: back to the category page.
    switching_ = true;
    pages_->setCurrentIndex(0);
    switching_ = false;
    if (appended_.shown()) leaveAppended();
    return;
  }
  if (!prompter_.show(appended_.open())) {
    leaveAppended();
    return;
  }
  const auto loaded = appended_.categoryButtons();
  if (prompter_.show(loaded.outcome())) {
    const zelk::CategoryButtons& b = loaded.value();
    // With visible at 5, buttons 0 to 4 are shown and 5 to 15 hidden. Hidden buttons get their
    // captions too, so captions must hold 16 entries.
    for (int i = 0; i < 16; ++i) {
      appendedButtons_[size_t(i)]->setText(b.captions[size_t(i)]);
      appendedButtons_[size_t(i)]->setVisible(i < b.visible);
    }
  }
  const QString caption = appended_.categoryCaption();
  // Buttons are matched by text. An empty caption is skipped because it would match buttons whose
  // text is blank.
  for (QPushButton* b : appendedButtons_)
    if (!caption.isEmpty() && b->text() == caption) b->setChecked(true);
  if (!prompter_.show(appended_.showCategory())) return;
  deleteTab_->show();
  setEditingEnabled(false);
  texts_->setReadOnlyPage(true);
  if (refresh) refresh();
}

void DishSetCommands::leaveAppended() {
  finishTexts();
  // A failure here is shown but does not stop the rest, so the editing controls come back either
  // way.
  prompter_.show(appended_.leave());
  deleteTab_->hide();
  setEditingEnabled(true);
  texts_->setReadOnlyPage(false);
  if (categoriesShown) categoriesShown();
}

void DishSetCommands::DeleteTabClick() {
  // The page is changed while the tab is still visible, so the handler leaves the appended library
  // first. The hidden page is kept, and showAppendedPage() can bring it back.
  if (pages_->currentIndex() != 0) pages_->setCurrentIndex(0);
  pages_->setTabVisible(1, false);
}

// Controls are looked up by object name at each call, and a name that is not found is passed over.
// Widgets and actions need separate searches because a QAction is not a QWidget. The list includes
// ToolButton_Search and N_ClearCY, which this class creates itself, so renaming either means
// changing the list as well.
void DishSetCommands::setEditingEnabled(bool on) {
  for (const char* name : kEditControls) {
    const QString n = QString::fromLatin1(name);
    for (QWidget* w : window_->findChildren<QWidget*>(n)) w->setEnabled(on);
    for (QAction* a : window_->findChildren<QAction*>(n)) a->setEnabled(on);
  }
}

void DishSetCommands::AppendedButtonClick(int position) {
  if (position < 0 || position > 15) return;
  const zelk::Result<bool> chosen =
      appended_.chooseCategory(appendedButtons_[size_t(position)]->text());
  if (!prompter_.show(chosen.outcome()) || !chosen.value()) return;
  // A real click has already checked the button; this matters when the method is called directly.
  appendedButtons_[size_t(position)]->setChecked(true);
  texts_->reload();
  if (refresh) refresh();
  // Opened last, so the dishes of the chosen category are on view while the user picks where to
  // append them.
  if (popUpAppendMenu) popUpAppendMenu(QCursor::pos());
}

void DishSetCommands::prepareAppendMenu() {
  // Everything is hidden first, so a failed read or a shorter list leaves no entries from the last
  // time. With three captions, items 0 to 2 come back and 3 to 15 stay hidden.
  for (QAction* a : appendItems_) {
    a->setVisible(false);
    a->setChecked(false);
  }
  const auto menu = appended_.appendMenu();
  if (!prompter_.show(menu.outcome())) return;
  const QString& shown = menu.value().shownCaption;
  const QStringList& list = menu.value().captions;
  for (int i = 0; i < 16 && i < list.size(); ++i) {
    QAction* a = appendItems_[size_t(i)];
    a->setText(list[i]);
    a->setToolTip(QStringLiteral("点击添加此类菜肴"));
    a->setVisible(true);
    // The tick marks the category being shown; an empty caption ticks nothing.
    a->setChecked(!shown.isEmpty() && list[i] == shown);
  }
}

void DishSetCommands::AppendToClick(int item) {
  if (item < 0 || item > 15 || !appended_.shown()) return;
  // The item's text names the target category, so this relies on prepareAppendMenu() having filled
  // it in.
  const zelk::Result<bool> appended = appended_.appendTo(appendItems_[size_t(item)]->text());
  if (!prompter_.show(appended.outcome()) || !appended.value()) return;
  if (refresh) refresh();
}
