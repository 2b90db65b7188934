/*
 * Builds the transfer dialog, runs one transfer at a time from it and shows the target's menu
 * index in a panel that unfolds below. The target field serves both the transfer and the browser,
 * which binds its table to that folder on opening. Grid and table follow each other's current row
 * through two connections that must not answer each other endlessly. running_ turns away a second
 * run and any closing during a transfer. Otherwise closing first settles a pending edit and then
 * closes the table.
 */
#include "reports/CateringTransferWindow.h"

#include "core/datamodule/CateringTargetTables.h"
#include "core/routines/Attempt.h"
#include "core/routines/Prompter.h"
#include "core/transfer/CateringTables.h"

#include <QAbstractButton>
#include <QCoreApplication>
#include <QDir>
#include <QEventLoop>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// Shared by both window sizes; opening the browser changes the height alone.
constexpr int kWidth = 560;

QToolButton* folderButton(QWidget* parent, const QString& name) {
  auto* b = new QToolButton(parent);
  b->setObjectName(name);
  b->setText(QStringLiteral("…"));
  b->setToolTip(QStringLiteral("点击选择文件夹"));
  return b;
}

QToolButton* navigatorButton(QWidget* parent, const QString& name, const QString& text,
                             const QString& hint) {
  auto* b = new QToolButton(parent);
  b->setObjectName(name);
  b->setText(text);
  b->setToolTip(hint);
  b->setMinimumWidth(32);
  return b;
}

}  // namespace

CateringTransferWindow::CateringTransferWindow(zelk::AppContext& context, zelk::Prompter& prompter,
                                               zelk::CateringTargetTables& tables,
                                               db::Table& dayDishes, db::Table& dayFoods,
                                               QWidget* parent)
    : QDialog(parent),
      prompter_(prompter),
      transfer_(context, prompter, tables, dayDishes, dayFoods),
      browseTable_(tables.menuIndexBrowser),
      browseModel_(tables.menuIndexBrowserModel) {
  setObjectName(QStringLiteral("Form_ExcelMove"));
  setWindowTitle(QStringLiteral("选择数据导出窗口"));
  setWindowFlag(Qt::WindowContextHelpButtonHint, false);

  auto* top = new QWidget(this);
  top->setObjectName(QStringLiteral("Panel1"));
  // The upper panel keeps its height, so the 511 - 236 = 275 pixels gained on opening go to the
  // browser panel.
  top->setFixedHeight(kSmallHeight);

  auto* mode = new QGroupBox(QStringLiteral("导入方式"), top);
  mode->setObjectName(QStringLiteral("GroupBox1"));
  batch_ = new QRadioButton(QStringLiteral("批量导入"), mode);
  batch_->setObjectName(QStringLiteral("RadioButton1"));
  current_ = new QRadioButton(QStringLiteral("导入当前数据"), mode);
  current_->setObjectName(QStringLiteral("RadioButton2"));
  // Checked before the toggled signal is connected, so applyMode() does not run from here; the
  // constructor calls it at its end.
  batch_->setChecked(true);
  auto* modeRow = new QHBoxLayout(mode);
  modeRow->addWidget(batch_);
  modeRow->addSpacing(24);
  modeRow->addWidget(current_);
  modeRow->addStretch();

  sourceLabel_ = new QLabel(QStringLiteral("源数据库路径"), top);
  sourceLabel_->setObjectName(QStringLiteral("Label1"));
  targetLabel_ = new QLabel(QStringLiteral("目标数据库路径"), top);
  targetLabel_->setObjectName(QStringLiteral("Label2"));
  source_ = new QLineEdit(top);
  source_->setObjectName(QStringLiteral("DirectoryEdit1"));
  target_ = new QLineEdit(top);
  target_->setObjectName(QStringLiteral("DirectoryEdit2"));
  sourceBrowse_ = folderButton(top, QStringLiteral("DirectoryEdit1Button"));
  targetBrowse_ = folderButton(top, QStringLiteral("DirectoryEdit2Button"));
  // Native separators are for display; the texts are turned back with fromNativeSeparators before
  // a path is used.
  const QString folder = QDir::toNativeSeparators(transfer_.DefaultFolder());
  source_->setText(folder);
  target_->setText(folder);

  files_ = new QProgressBar(top);
  files_->setObjectName(QStringLiteral("ProgressBar1"));
  dishes_ = new QProgressBar(top);
  dishes_->setObjectName(QStringLiteral("ProgressBar2"));
  for (QProgressBar* bar : {files_, dishes_}) {
    bar->setTextVisible(false);
    bar->setMaximumHeight(12);
    // Shown during a batch only; the place stays so that nothing moves.
    QSizePolicy keep = bar->sizePolicy();
    keep.setRetainSizeWhenHidden(true);
    bar->setSizePolicy(keep);
    bar->hide();
  }

  run_ = new QPushButton(QStringLiteral("导入"), top);
  run_->setObjectName(QStringLiteral("fcShapeBtn1"));
  browse_ = new QPushButton(QStringLiteral("浏览目标库"), top);
  browse_->setObjectName(QStringLiteral("fcShapeBtn4"));
  cancel_ = new QPushButton(QStringLiteral("放弃"), top);
  cancel_->setObjectName(QStringLiteral("fcShapeBtn2"));
  // Enter pressed in a folder field triggers the default button, so it starts the transfer.
  run_->setDefault(true);

  auto* folders = new QGridLayout;
  folders->addWidget(sourceLabel_, 0, 0);
  folders->addWidget(source_, 0, 1);
  folders->addWidget(sourceBrowse_, 0, 2);
  folders->addWidget(targetLabel_, 1, 0);
  folders->addWidget(target_, 1, 1);
  folders->addWidget(targetBrowse_, 1, 2);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  for (QPushButton* b : {run_, browse_, cancel_}) {
    b->setMinimumWidth(96);
    buttons->addWidget(b);
  }
  buttons->addStretch();
  auto* topLayout = new QVBoxLayout(top);
  topLayout->setContentsMargins(16, 12, 16, 12);
  topLayout->addWidget(mode);
  topLayout->addLayout(folders);
  topLayout->addWidget(files_);
  topLayout->addWidget(dishes_);
  topLayout->addStretch();
  topLayout->addLayout(buttons);

  browser_ = new QWidget(this);
  browser_->setObjectName(QStringLiteral("Panel2"));
  auto* navigator = new QWidget(browser_);
  navigator->setObjectName(QStringLiteral("DBNavigator1"));
  auto* navRow = new QHBoxLayout(navigator);
  navRow->setContentsMargins(0, 0, 0, 0);
  navRow->setSpacing(2);
  QToolButton* first = navigatorButton(navigator, QStringLiteral("nbFirst"), QStringLiteral("|◀"),
                                       QStringLiteral("第一条"));
  QToolButton* prior = navigatorButton(navigator, QStringLiteral("nbPrior"), QStringLiteral("◀"),
                                       QStringLiteral("上一条"));
  QToolButton* next = navigatorButton(navigator, QStringLiteral("nbNext"), QStringLiteral("▶"),
                                      QStringLiteral("下一条"));
  QToolButton* last = navigatorButton(navigator, QStringLiteral("nbLast"), QStringLiteral("▶|"),
                                      QStringLiteral("最后一条"));
  QToolButton* post = navigatorButton(navigator, QStringLiteral("nbPost"), QStringLiteral("✔"),
                                      QStringLiteral("保存修改"));
  for (QToolButton* b : {first, prior, next, last, post}) navRow->addWidget(b);
  records_ = new QLabel(QStringLiteral("记录数："), browser_);
  records_->setObjectName(QStringLiteral("Label3"));
  grid_ = new QTableView(browser_);
  grid_->setObjectName(QStringLiteral("DBGrid1"));
  // A view has no selection model before it gets a model, so this must precede the connection to
  // selectionModel() below. A later setModel() would bring a new selection model, and that
  // connection would have to be made again.
  grid_->setModel(&browseModel_);
  grid_->setSelectionBehavior(QAbstractItemView::SelectRows);
  grid_->setSelectionMode(QAbstractItemView::SingleSelection);
  grid_->verticalHeader()->setDefaultSectionSize(22);
  auto* navLine = new QHBoxLayout;
  navLine->addWidget(navigator);
  navLine->addSpacing(16);
  navLine->addWidget(records_);
  navLine->addStretch();
  auto* browserLayout = new QVBoxLayout(browser_);
  browserLayout->setContentsMargins(8, 0, 8, 8);
  browserLayout->addLayout(navLine);
  browserLayout->addWidget(grid_, 1);
  browser_->hide();

  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  layout->addWidget(top);
  layout->addWidget(browser_, 1);
  setFixedSize(kWidth, kSmallHeight);

  // The two radio buttons share a parent and so exclude each other: choosing either one toggles
  // batch_, and this one connection covers both directions.
  connect(batch_, &QRadioButton::toggled, this, [this] { applyMode(); });
  connect(sourceBrowse_, &QToolButton::clicked, this, [this] { browseFolder(source_); });
  connect(targetBrowse_, &QToolButton::clicked, this, [this] { browseFolder(target_); });
  connect(run_, &QPushButton::clicked, this, &CateringTransferWindow::runTransfer);
  connect(browse_, &QPushButton::clicked, this, &CateringTransferWindow::toggleBrowser);
  connect(cancel_, &QPushButton::clicked, this, &CateringTransferWindow::reject);

  // The steps are plain functions, not member pointers: GCC's sanitized
  // build cannot follow a member pointer's call and warns of it.
  auto move = [this](void (*step)(db::Table&)) {
    // A click while no table is open does nothing; a step that throws is shown to the user instead
    // of leaving the slot.
    prompter_.show(zelk::attempt([&] {
      if (browseTable_.isOpen()) step(browseTable_);
    }));
  };
  // A lambda without captures converts to the plain function pointer that `move` takes. `move`
  // itself is copied into the connection and holds just `this`.
  connect(first, &QToolButton::clicked, this, [move] { move([](db::Table& t) { t.first(); }); });
  connect(prior, &QToolButton::clicked, this, [move] { move([](db::Table& t) { t.prior(); }); });
  connect(next, &QToolButton::clicked, this, [move] { move([](db::Table& t) { t.next(); }); });
  connect(last, &QToolButton::clicked, this, [move] { move([](db::Table& t) { t.last(); }); });
  connect(post, &QToolButton::clicked, this,
          [move] { move([](db::Table& t) { t.checkBrowseMode(); }); });
  // From table to grid. A negative row stands for no current row and leaves the selection alone,
  // but the label is still brought up to date.
  connect(&browseModel_, &db::TableModel::currentRowChanged, this, [this](int row) {
    if (row >= 0) grid_->selectRow(row);
    showRecordNumber();
  });
  // Cell edits go through the model and not through `move`, so their failures arrive as a signal.
  connect(&browseModel_, &db::TableModel::editFailed, this,
          [this](const QString& message) { prompter_.error(message); });
  connect(
      grid_->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
      [this](const QModelIndex& index) {
        prompter_.show(zelk::attempt([&] {
          // From grid to table: grid rows count from 0, records from 1, so grid row 4 is record 5.
          // When the table moved first, the selectRow() above leads here with recNo() already 5,
          // and the comparison ends the circle.
          if (index.isValid() && browseTable_.isOpen() && browseTable_.recNo() != index.row() + 1)
            browseTable_.setRecNo(index.row() + 1);
        }));
        // Outside the attempt, so that after a failed move the label still tells where the table
        // stands.
        showRecordNumber();
      });
  // Brings the folder fields in line with the mode chosen before the signal was connected.
  applyMode();
}

// The table is a reference to an object the window does not own, so it must be closed here for a
// window destroyed without passing through done().
CateringTransferWindow::~CateringTransferWindow() { browseTable_.close(); }

// The fields are greyed out for the current day, but their texts are still passed to the transfer,
// and the browser still opens the target named there.
void CateringTransferWindow::applyMode() {
  const bool batch = batch_->isChecked();
  for (QWidget* w : std::initializer_list<QWidget*>{sourceLabel_, targetLabel_, source_, target_,
                                                    sourceBrowse_, targetBrowse_})
    w->setEnabled(batch);
}

void CateringTransferWindow::browseFolder(QLineEdit* edit) {
  const QString chosen = prompter_.chooseFolder(QStringLiteral("选择文件夹"), edit->text());
  // An empty answer means no folder was chosen and keeps the old text.
  if (!chosen.isEmpty()) edit->setText(QDir::toNativeSeparators(chosen));
}

// Locks the buttons, runs the transfer with the chosen folders, reads an open browser again, shows
// the outcome and closes the window if the transfer had started.
void CateringTransferWindow::runTransfer() {
  // Events are processed during the run, so a second call could arrive before the first has
  // returned.
  if (running_) return;
  running_ = true;
  const bool batch = batch_->isChecked();
  for (QWidget* w : std::initializer_list<QWidget*>{run_, browse_, cancel_, batch_, current_})
    w->setEnabled(false);
  auto step = [](QProgressBar* bar, int done, int total) {
    // A QProgressBar with the range 0 to 0 turns into a busy indicator. A total of 0 is therefore
    // raised to 1, and 0 of 0 is drawn as an empty bar.
    bar->setMaximum(std::max(total, 1));
    bar->setValue(done);
    // The bars are drawn while the run goes on; no input reaches the
    // window meanwhile.
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
  };
  // The callbacks stay set after the run and capture `this`; that holds because transfer_ is a
  // member and ends with the window. The next run replaces them.
  transfer_.filesProgress = [this, step](int done, int total) { step(files_, done, total); };
  transfer_.dishesProgress = [this, step](int done, int total) { step(dishes_, done, total); };
  files_->setValue(0);
  dishes_->setValue(0);
  files_->setVisible(batch);
  dishes_->setVisible(batch);
  {
    // Restores the window however the block is left: at its end, by the early return or by an
    // exception. The block has to close before accept() is called, because done() returns at once
    // while running_ is still true.
    struct Finish {
      CateringTransferWindow* w;
      ~Finish() {
        w->files_->hide();
        w->dishes_->hide();
        w->files_->setValue(0);
        w->dishes_->setValue(0);
        for (QWidget* b : std::initializer_list<QWidget*>{w->run_, w->browse_, w->cancel_,
                                                          w->batch_, w->current_})
          b->setEnabled(true);
        w->running_ = false;
      }
    } finish{this};
    const zelk::Outcome out =
        transfer_.run(batch, QDir::fromNativeSeparators(source_->text().trimmed()),
                      QDir::fromNativeSeparators(target_->text().trimmed()));
    // A browser that cannot be read again ends the run's command here.
    if (!prompter_.show(zelk::attempt([&] {
          // The browser is refreshed before the outcome is shown. If that fails, the return skips
          // both the outcome and the accept() below, so the window stays open with its controls
          // enabled again.
          if (browseTable_.isOpen()) browseTable_.refresh();
        })))
      return;
    prompter_.show(out);
  }
  // What counts is whether the transfer started, not how it ended: a failed outcome closes the
  // window too once started() is true.
  if (transfer_.started()) accept();
}

void CateringTransferWindow::toggleBrowser() {
  if (browsing_)
    closeBrowser();
  else
    openBrowser();
}

void CateringTransferWindow::openBrowser() {
  // The table may still be open on another folder, so it is closed before it is bound to the one
  // now in the field.
  browseTable_.close();
  browseTable_.bind(QDir::fromNativeSeparators(target_->text().trimmed()),
                    zelk::transfer::kMenuIndexFile);
  // A target without a readable index shows an empty browser.
  if (!zelk::attempted([&] {
        // A missing file is no failure: open() is skipped and the panel appears without rows. A
        // file that fails to open is closed again, without a message from here.
        if (browseTable_.exists()) browseTable_.open();
      }))
    browseTable_.close();
  // Tells that the panel is unfolded, not that a table is open. Code that touches records must ask
  // browseTable_.isOpen() instead.
  browsing_ = true;
  browser_->show();
  setFixedSize(kWidth, kLargeHeight);
  browse_->setText(QStringLiteral("还原"));
  showRecordNumber();
  grid_->setFocus();
}

void CateringTransferWindow::closeBrowser() {
  browsing_ = false;
  browser_->hide();
  setFixedSize(kWidth, kSmallHeight);
  browse_->setText(QStringLiteral("浏览"));
  browseTable_.close();
  // Must follow the close: with the table closed the label drops its numbers.
  showRecordNumber();
}

// Shows position and count, such as "记录数：3/12" for the third of twelve records, or the bare
// caption while the table is closed.
void CateringTransferWindow::showRecordNumber() {
  if (!browseTable_.isOpen()) {
    records_->setText(QStringLiteral("记录数："));
    return;
  }
  records_->setText(QStringLiteral("记录数：") + QString::number(browseTable_.recNo()) +
                    QStringLiteral("/") + QString::number(browseTable_.recordCount()));
}

// QDialog's accept() and reject() both end here, and so do Esc and the title bar's close button.
// Returning early during a run therefore keeps the window open, whichever way it was asked to
// close.
void CateringTransferWindow::done(int result) {
  if (running_) return;
  // A failure here is shown, but its result is not asked for: the window closes all the same. The
  // check must come before close(), while the table is still open.
  prompter_.show(zelk::attempt([&] {
    if (browseTable_.isOpen()) browseTable_.checkBrowseMode();
  }));
  browseTable_.close();
  QDialog::done(result);
}
