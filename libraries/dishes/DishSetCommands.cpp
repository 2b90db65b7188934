#include "libraries/dishes/DishSetCommands.h"

#include "libraries/dishes/DishSearchWindow.h"
#include "libraries/dishes/DishTextPages.h"

#include "core/basedata/Folders.h"
#include "core/context/FlagGuard.h"
#include "core/datamodule/DataModule.h"
#include "core/dishes/CategoryFile.h"
#include "core/dishes/DishCategories.h"
#include "core/dishes/DishEditing.h"
#include "core/dishes/DishExport.h"
#include "core/dishes/DishLibraryFiles.h"
#include "core/dishes/DishSets.h"
#include "prompting/DialogPrompter.h"
#include "prompting/Reported.h"
#include "core/settings/Settings.h"
#include "platform/dialogs/Dialogs.h"
#include "platform/os/ShellOpen.h"
#include "platform/os/WinPath.h"
#include "platform/table/Table.h"
#include "reports/DishWorkbook.h"
#include "reports/ExcelShowWindow.h"

#include <QAction>
#include <QColor>
#include <QCursor>
#include <QDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QMenu>
#include <QPushButton>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

using zelk::folders::kWorking;

const QString kTemp = QStringLiteral("Temp");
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

bool fileThere(const QString& relative) { return QFileInfo(winpath::resolve(relative)).isFile(); }

}  // namespace

DishSetCommands::DishSetCommands(DataModule& dm, zelk::DishLibraryFiles& files, QDialog* window)
    : QObject(window), dm_(dm), files_(files), window_(window) {
  texts_ = new DishTextPages(dm_, window_);
  texts_->changed = [this] { files_.state = zelk::DishLibraryState::Changed; };
  texts_->save = [this] {
    if (save) save();
  };

  search_ = new QToolButton(window_);
  search_->setObjectName(QStringLiteral("ToolButton_Search"));
  search_->setText(QStringLiteral("查询"));
  search_->setAutoRaise(true);
  connect(search_, &QToolButton::clicked, this, [this] { zelk::Reported([&] { SearchClick(); }); });

  runSearch = [this] {
    DishSearchWindow w(dm_, files_, window_);
    w.exec();
    return w.found();
  };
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
  for (int i = 0; i < 16; ++i) {
    auto* b = new QPushButton(appendedPage_);
    b->setObjectName(QStringLiteral("SpeedButton_ZJ%1").arg(i));
    b->setCheckable(true);
    b->setAutoExclusive(true);
    b->setAutoDefault(false);
    b->setToolTip(QStringLiteral("点击添加此类菜肴，到所选类别中。"));
    connect(b, &QPushButton::clicked, this,
            [this, i] { zelk::Reported([&] { AppendedButtonClick(i); }); });
    appendedButtons_[size_t(i)] = b;
    grid->addWidget(b, i / 8, i % 8);

    QAction* item = appendMenu_->addAction(QString());
    item->setObjectName(QStringLiteral("N_LB%1").arg(i));
    item->setCheckable(true);
    connect(item, &QAction::triggered, this,
            [this, i] { zelk::Reported([&] { AppendToClick(i); }); });
    appendItems_[size_t(i)] = item;
  }
  connect(appendMenu_, &QMenu::aboutToShow, this,
          [this] { zelk::Reported([&] { prepareAppendMenu(); }); });
  deleteTab_ = new QPushButton(QStringLiteral("×"), appendedPage_);
  deleteTab_->setObjectName(QStringLiteral("FlatButton_DelTab"));
  deleteTab_->setToolTip(QStringLiteral("删除此标签"));
  deleteTab_->setAutoDefault(false);
  deleteTab_->setFixedWidth(28);
  deleteTab_->setStyleSheet(
      QStringLiteral("QPushButton { background: %1; }").arg(kDeleteTabColour.name()));
  connect(deleteTab_, &QPushButton::clicked, this,
          [this] { zelk::Reported([&] { DeleteTabClick(); }); });
  grid->addWidget(deleteTab_, 0, 8);
  pages_->addTab(appendedPage_, QStringLiteral("  菜肴追加"));
  pages_->setTabVisible(1, false);
  connect(pages_, &QTabWidget::currentChanged, this, [this](int index) {
    if (switching_) return;
    zelk::Reported([&] {
      if (index == 1)
        enterAppended();
      else if (appendedShown_)
        leaveAppended();
    });
  });
  return pages_;
}

void DishSetCommands::install(QMenu* fileMenu, QMenu* editMenu) {
  if (fileMenu) {
    // Before the separator above "退出".
    QAction* before = nullptr;
    for (QAction* a : fileMenu->actions())
      if (a->isSeparator()) before = a;
    exportItem_ = new QAction(QStringLiteral("菜肴导出至Excel"), fileMenu);
    exportItem_->setObjectName(QStringLiteral("N_ExportExcel"));
    fileMenu->insertAction(before, exportItem_);
    connect(exportItem_, &QAction::triggered, this,
            [this] { zelk::Reported([&] { ExportClick(); }); });
  }
  if (editMenu) {
    clearItem_ = editMenu->addAction(QStringLiteral("清空菜肴库"));
    clearItem_->setObjectName(QStringLiteral("N_ClearCY"));
    connect(clearItem_, &QAction::triggered, this,
            [this] { zelk::Reported([&] { ClearClick(); }); });
  }
  // The window's background: the form, its group boxes and pages, the text
  // pages themselves.
  texts_->addBackground(window_);
  for (QGroupBox* g : window_->findChildren<QGroupBox*>()) texts_->addBackground(g);
  if (pages_)
    for (int i = 0; i < pages_->count(); ++i) texts_->addBackground(pages_->widget(i));
}

void DishSetCommands::finishTexts() { texts_->finishEditing(); }

void DishSetCommands::beforeFileCommand() {
  finishTexts();
  if (appendedShown_) pages_->setCurrentIndex(0);
}

void DishSetCommands::beforeClose() { finishTexts(); }

QString DishSetCommands::appendedStatus(int count) const {
  QString caption;
  for (QPushButton* b : appendedButtons_)
    if (b->isChecked()) caption = b->text();
  return QStringLiteral(" 追加打开: %1 %2 种菜肴").arg(caption).arg(count);
}

// ---- search -------------------------------------------------------------------------

void DishSetCommands::SearchClick() {
  if (appendedShown_) return;
  finishTexts();
  if (QWidget* grid = window_->findChild<QWidget*>(QStringLiteral("DBGrid1"))) grid->setFocus();
  // The status line stays as it was through the search and while its hits
  // are shown.
  if (holdStatus) holdStatus(true);
  const bool hit = runSearch && runSearch();
  if (!hit && holdStatus) holdStatus(false);
  texts_->reload();
  if (refresh) refresh();
}

// ---- export -------------------------------------------------------------------------

void DishSetCommands::ExportClick() {
  finishTexts();
  const int category = files_.dishCategory;
  if (category == 16 && !appendedShown_ &&
      ui::dialogs().message(
          ui::MsgKind::Information, QString(),
          QStringLiteral("    不建议在当前菜肴分类为“全部”时导出Excel，这除了要花费  \n"
                         "很长时间外，也不利于对其进行分类整理。\n"
                         "    建议点击菜肴分类按钮，按分类导出菜肴。\n\n"
                         "    要继续导出全部菜肴吗？  （按 Yes按钮导出，No放弃）"),
          ui::MsgButtons::YesNo) != ui::MsgResult::Yes)
    return;
  QString caption = category == 16 ? QStringLiteral("全部菜肴")
                                   : zelk::ReadCategoryCaption(
                                         zelk::DishLibraryFiles::categoryFolder(), category);
  if (caption.isEmpty()) caption = QStringLiteral("菜肴分类%1").arg(category + 1);
  const QString folder = winpath::resolve(zelk::folders::kUserFile);
  QString path =
      ui::dialogs().saveFile(QStringLiteral("菜肴导出至Excel"), folder,
                             QStringLiteral("Excel(*.xlsx)"), caption + QStringLiteral(".xlsx"));
  if (path.isEmpty()) return;
  if (QFileInfo(path).suffix().compare(QStringLiteral("xlsx"), Qt::CaseInsensitive) != 0)
    path += QStringLiteral(".xlsx");
  QString energyUnit = zelk::ReadOptionString(QStringLiteral("能量单位"), QStringLiteral("Name"));
  if (energyUnit.isEmpty()) energyUnit = QStringLiteral("Kcal");
  const QStringList titles =
      zelk::PanelTitles(energyUnit).mid(0, zelk::dishexport::kNutrientColumns);
  zelk::dishexport::DishSheet sheet;
  try {
    sheet = zelk::dishexport::BuildDishSheet(dm_, category, titles);
  } catch (const db::Error& e) {
    ui::error(e.text());
    return;
  }
  if (!zelk::ShowFailure(reports::SaveDishWorkbook(sheet, path))) return;
  if (completion) completion();
  if (ui::confirm(
          QStringLiteral("菜肴已导出至“%1”，要打开它吗？").arg(QFileInfo(path).fileName())) &&
      openFile)
    openFile(path);
}

// ---- clear --------------------------------------------------------------------------

void DishSetCommands::ClearClick() {
  if (appendedShown_) return;
  finishTexts();
  const zelk::Result<bool> cleared =
      zelk::ConfirmClearLibrary(files_, dm_, QStringLiteral("将要删除全部食物，清空菜肴库"));
  zelk::ShowFailure(cleared.outcome());
  if (cleared.ok() && cleared.value()) files_.state = zelk::DishLibraryState::Changed;
  if (categoriesShown) categoriesShown();
  texts_->reload();
}

// ---- the appended library -----------------------------------------------------------

void DishSetCommands::showAppendedPage() {
  appendedCategory_ = 0;
  pages_->setTabVisible(1, true);
  if (pages_->currentIndex() == 1)
    enterAppended();
  else
    pages_->setCurrentIndex(1);
}

void DishSetCommands::enterAppended() {
  finishTexts();
  const bool parts = fileThere(kWorking + QStringLiteral("TempCYBaseS.Dat"));
  const bool dishes = fileThere(kWorking + QStringLiteral("TempCYBaseM.Dat"));
  if (!parts) ui::inform(QStringLiteral("辅库文件 TempCYBaseS 丢失"));
  if (!dishes) ui::inform(QStringLiteral("主库文件 TempCYBaseM 丢失"));
  if (!parts || !dishes) {
    // Nothing to browse: back to the category page.
    switching_ = true;
    pages_->setCurrentIndex(0);
    switching_ = false;
    if (appendedShown_) leaveAppended();
    return;
  }
  appendedShown_ = true;
  if (!zelk::ShowFailure(files_.OpenWorkingDishLibrary(kTemp))) {
    leaveAppended();
    return;
  }
  const auto loaded = zelk::LoadCategoryButtons(kWorking, kTemp, true);
  if (zelk::ShowFailure(loaded.outcome())) {
    const zelk::CategoryButtons& b = loaded.value();
    for (int i = 0; i < 16; ++i) {
      appendedButtons_[size_t(i)]->setText(b.captions[size_t(i)]);
      appendedButtons_[size_t(i)]->setVisible(i < b.visible);
    }
  }
  const QString caption = zelk::ReadCategoryCaption(kWorking, appendedCategory_, kTemp);
  for (QPushButton* b : appendedButtons_)
    if (!caption.isEmpty() && b->text() == caption) b->setChecked(true);
  {
    zelk::FlagGuard rewriting(dm_.flags.dishRewrite);
    files_.FilterDishCategory(appendedCategory_);
    files_.filterDetails();
  }
  deleteTab_->show();
  setEditingEnabled(false);
  texts_->setReadOnlyPage(true);
  if (refresh) refresh();
}

void DishSetCommands::leaveAppended() {
  finishTexts();
  appendedShown_ = false;
  zelk::ShowFailure(files_.OpenWorkingDishLibrary());
  deleteTab_->hide();
  setEditingEnabled(true);
  texts_->setReadOnlyPage(false);
  if (categoriesShown) categoriesShown();
}

void DishSetCommands::DeleteTabClick() {
  if (pages_->currentIndex() != 0) pages_->setCurrentIndex(0);
  pages_->setTabVisible(1, false);
}

void DishSetCommands::setEditingEnabled(bool on) {
  for (const char* name : kEditControls) {
    const QString n = QString::fromLatin1(name);
    for (QWidget* w : window_->findChildren<QWidget*>(n)) w->setEnabled(on);
    for (QAction* a : window_->findChildren<QAction*>(n)) a->setEnabled(on);
  }
}

void DishSetCommands::AppendedButtonClick(int position) {
  if (position < 0 || position > 15) return;
  const QString caption = appendedButtons_[size_t(position)]->text();
  if (caption.isEmpty()) return;
  const auto found = zelk::FindCategoryNumber(kWorking, caption, kTemp);
  if (!zelk::ShowFailure(found.outcome()) || found.value() < 0) return;
  appendedCategory_ = found.value();
  appendedButtons_[size_t(position)]->setChecked(true);
  {
    zelk::FlagGuard rewriting(dm_.flags.dishRewrite);
    files_.FilterDishCategory(appendedCategory_);
    files_.filterDetails();
  }
  texts_->reload();
  if (refresh) refresh();
  if (popUpAppendMenu) popUpAppendMenu(QCursor::pos());
}

void DishSetCommands::prepareAppendMenu() {
  for (QAction* a : appendItems_) {
    a->setVisible(false);
    a->setChecked(false);
  }
  const auto captions = zelk::CategoryCaptionsInOrder(kWorking);
  if (!captions.ok()) {
    ui::error(QStringLiteral("CyButton.lbs 文件丢失.[Error 007]"));
    return;
  }
  // The mark goes to the item of the category shown last on the category
  // page, found by its caption: items have no gaps, categories may.
  const QString shown = files_.dishCategory >= 0 && files_.dishCategory < 16
                            ? zelk::ReadCategoryCaption(kWorking, files_.dishCategory)
                            : QString();
  const QStringList& list = captions.value();
  for (int i = 0; i < 16 && i < list.size(); ++i) {
    QAction* a = appendItems_[size_t(i)];
    a->setText(list[i]);
    a->setToolTip(QStringLiteral("点击添加此类菜肴"));
    a->setVisible(true);
    a->setChecked(!shown.isEmpty() && list[i] == shown);
  }
}

void DishSetCommands::AppendToClick(int item) {
  if (item < 0 || item > 15 || !appendedShown_) return;
  const QString caption = appendItems_[size_t(item)]->text();
  const auto target = zelk::FindCategoryNumber(kWorking, caption);
  if (!zelk::ShowFailure(target.outcome()) || target.value() < 0) return;
  for (db::Table* t : {&dm_.DBTable_CyBaseM, &dm_.DBTable_CyBaseS, &dm_.DBTable_CyBaseT})
    t->disableControls();
  const zelk::Result<int> appended = zelk::AppendDishesToCategory(dm_, target.value());
  for (db::Table* t : {&dm_.DBTable_CyBaseT, &dm_.DBTable_CyBaseS, &dm_.DBTable_CyBaseM})
    t->enableControls();
  {
    zelk::FlagGuard rewriting(dm_.flags.dishRewrite);
    files_.FilterDishCategory(appendedCategory_);
    files_.filterDetails();
  }
  if (!zelk::ShowFailure(appended.outcome())) return;
  if (appended.value() > 0) {
    files_.state = zelk::DishLibraryState::Changed;
    ui::inform(QStringLiteral("追加完毕\n(%1个菜肴已追加)").arg(appended.value()));
  }
  if (refresh) refresh();
}
