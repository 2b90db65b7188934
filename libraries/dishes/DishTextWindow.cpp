/*
 * Edits one text of the current dish in a modal window. The enabled state of the save button is
 * the record of an unsaved change: edited() turns it on, saving turns it off, and returning asks
 * its question by it. The editor is filled from the text row at the start or from a chosen file
 * later, and its text goes back to the library only through BitBtn_SaveClick().
 */
#include "libraries/dishes/DishTextWindow.h"

#include "libraries/dishes/DishTextBoxes.h"

#include "core/basedata/Folders.h"
#include "core/context/AppContext.h"
#include "core/datamodule/DishLibraryTables.h"
#include "core/routines/Prompter.h"
#include "platform/os/WinPath.h"

#include <QApplication>
#include <QClipboard>
#include <QHBoxLayout>
#include <QLabel>
#include <QMimeData>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

using namespace zelk::dishtexts;

DishTextWindow::DishTextWindow(DishLibraryTables& lib, Box box, QWidget* parent)
    : QDialog(parent), lib_(lib), box_(box) {
  setObjectName(QStringLiteral("Form_ShowTXT"));
  setWindowFlags(Qt::Tool | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
  setModal(true);
  setWindowTitle(largeWindowHeader(box));

  header_ = new QLabel(largeWindowHeader(box), this);
  header_->setObjectName(QStringLiteral("Label_Title"));
  QFont big = header_->font();
  big.setBold(true);
  big.setPointSizeF(big.pointSizeF() * 1.2);
  header_->setFont(big);

  editor_ = new DishTextEdit(widthOf(box), this);
  editor_->setObjectName(QStringLiteral("RichEdit1"));
  editor_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  editor_->setTextMargins(5, 5, 6, 6);
  const zelk::Result<QString> text = currentText(lib_, box);
  lib_.prompter().show(text.outcome());
  // Does not count as an edit, so the window opens with nothing to save. When the reading fails,
  // the editor starts empty.
  editor_->setShownText(text.ok() ? text.value() : QString());
  QTextCursor start(editor_->document());
  editor_->setTextCursor(start);
  editor_->ensureCursorVisible();
  editor_->edited = [this] { edited(); };
  editor_->cutWarned = [this](int maxBytes) { lib_.prompter().warn(cutWarning(maxBytes)); };

  auto button = [this](const char* name, const QString& caption, std::function<void()> run) {
    auto* b = new QPushButton(caption, this);
    b->setObjectName(QString::fromLatin1(name));
    // Push buttons in a QDialog are auto-default, so Enter could otherwise press one unasked.
    b->setAutoDefault(false);
    connect(b, &QPushButton::clicked, this, [run] { run(); });
    return b;
  };
  QPushButton* open =
      button("BitBtn_Open", QStringLiteral("打开外部文本"), [this] { BitBtn_OpenClick(); });
  QPushButton* copy = button("BitBtn_Copy", QStringLiteral("复制"), [this] { editor_->copy(); });
  QPushButton* cut = button("BitBtn_Cut", QStringLiteral("剪切"), [this] { editor_->cut(); });
  paste_ = button("BitBtn_Paste", QStringLiteral("粘贴"), [this] { editor_->paste(); });
  save_ = button("BitBtn_Save", QStringLiteral("保存"), [this] { BitBtn_SaveClick(); });
  QPushButton* back =
      button("BitBtn_Return", QStringLiteral("返回"), [this] { BitBtn_ReturnClick(); });
  save_->setEnabled(false);
  // Paste follows what the clipboard holds.
  auto clipboardChanged = [this] {
    const QMimeData* data = QApplication::clipboard()->mimeData();
    paste_->setEnabled(data && data->hasText());
  };
  // Called once by hand, since dataChanged comes only with the next change of the clipboard.
  clipboardChanged();
  connect(QApplication::clipboard(), &QClipboard::dataChanged, this, clipboardChanged);

  auto* buttons = new QHBoxLayout;
  buttons->addWidget(open);
  buttons->addSpacing(12);
  for (QPushButton* b : {copy, cut, paste_}) buttons->addWidget(b);
  buttons->addStretch(1);
  buttons->addWidget(save_);
  buttons->addWidget(back);
  auto* column = new QVBoxLayout(this);
  column->addWidget(header_);
  column->addWidget(editor_, 1);
  column->addLayout(buttons);
  resize(640, 480);
  // Centres on the parent's screen, or on the primary one without a parent. rect() must already
  // have the size set above: on a free area of 1920 by 1040 at the origin the centres are (959,
  // 519) and (319, 239), which puts the window at (640, 280).
  if (const QScreen* screen = parent ? parent->screen() : QApplication::primaryScreen())
    move(screen->availableGeometry().center() - rect().center());
}

// The listener hears of each edit at once, before anything is saved.
void DishTextWindow::edited() {
  save_->setEnabled(true);
  if (changed) changed();
}

void DishTextWindow::BitBtn_OpenClick() { openTextFile(); }

void DishTextWindow::openTextFile() {
  const QString chosen = lib_.prompter().openFile(QStringLiteral("打开文本文件"),
                                                  lib_.context().appFile(zelk::folders::kUserFile),
                                                  QStringLiteral("文本文件(*.txt)"));
  // An empty name means that no file was chosen.
  if (chosen.isEmpty()) return;
  const zelk::Result<QString> read = ReadTextFileForBox(chosen, box_);
  if (read) {
    editor_->setShownText(read.value());
    // setShownText() reports no edit, so a loaded file is marked as an unsaved change here.
    edited();
  }
  // Shown after success and failure alike; on a failure the editor keeps the text it had.
  lib_.prompter().show(read.outcome());
}

void DishTextWindow::BitBtn_SaveClick() {
  lib_.prompter().show(WriteText(lib_, box_, editor_->toPlainText()));
  save_->setEnabled(false);
}

void DishTextWindow::BitBtn_ReturnClick() { returnToLibrary(); }

void DishTextWindow::returnToLibrary() {
  // Refusing the question drops the unsaved text, as the window closes either way.
  if (save_->isEnabled() && lib_.prompter().confirm(QStringLiteral("记录有变动，要保存吗？")))
    BitBtn_SaveClick();
  accept();
}
