/*
 * Edits sixteen category captions in a dialog whose text boxes mirror the boxes of a
 * CategoryEditor. The constructor loads them, OkClick copies the texts back and applies them, and
 * DefaultsClick restores the defaults at once. show16() carries the editor's texts to the screen
 * after a load, a restore or a refusal. changed_ tells the caller whether the categories must be
 * read again.
 */
#include "libraries/dishes/CategoryEditorWindow.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

#include <functional>

CategoryEditorWindow::CategoryEditorWindow(const QString& appFolder, const QString& folder,
                                           zelk::Prompter& prompter, QWidget* parent)
    : QDialog(parent), editor_(appFolder, folder), prompter_(prompter) {
  setObjectName(QStringLiteral("Form_EditCyLB"));
  setWindowTitle(QStringLiteral("编辑菜肴类别"));
  auto* column = new QVBoxLayout(this);
  auto* grid = new QGridLayout;
  // Boxes 0 to 7 fill the left pair of columns, 8 to 15 the right pair: box 10 goes to row 2,
  // column 2, with its clear button in column 3.
  for (int k = 0; k < 16; ++k) {
    auto* box = new QLineEdit(this);
    box->setObjectName(QStringLiteral("FlatEdit%1").arg(k));
    auto* clear = new QToolButton(this);
    clear->setText(QStringLiteral("×"));
    connect(clear, &QToolButton::clicked, box, &QLineEdit::clear);
    // Enter leads to the next box, and from box 15 back to box 0.
    connect(box, &QLineEdit::returnPressed, this,
            [this, k] { boxes_[size_t((k + 1) % 16)]->setFocus(); });
    boxes_[size_t(k)] = box;
    grid->addWidget(box, k % 8, (k / 8) * 2);
    grid->addWidget(clear, k % 8, (k / 8) * 2 + 1);
  }
  column->addLayout(grid);
  auto* buttons = new QHBoxLayout;
  auto add = [&](const char* name, const QString& caption, std::function<void()> run) {
    auto* b = new QPushButton(caption, this);
    b->setObjectName(QString::fromLatin1(name));
    b->setAutoDefault(false);
    connect(b, &QPushButton::clicked, this, run);
    buttons->addWidget(b);
  };
  add("Button_Default", QStringLiteral("恢复默认类别"), [this] { DefaultsClick(); });
  buttons->addStretch(1);
  add("Button_OK", QStringLiteral("确定"), [this] { OkClick(); });
  add("Button_Cancel", QStringLiteral("放弃"), [this] { reject(); });
  column->addLayout(buttons);
  if (prompter_.show(editor_.load())) show16();
}

void CategoryEditorWindow::show16() {
  for (int k = 0; k < 16; ++k) boxes_[size_t(k)]->setText(editor_.boxes[size_t(k)]);
}

void CategoryEditorWindow::DefaultsClick() {
  if (!prompter_.show(editor_.restoreDefaults())) return;
  // Set here and not in OkClick, so that closing with "放弃" after a restore still reports the
  // change.
  changed_ = true;
  show16();
}

void CategoryEditorWindow::OkClick() {
  for (int k = 0; k < 16; ++k) editor_.boxes[size_t(k)] = boxes_[size_t(k)]->text().trimmed();
  const zelk::Outcome applied = editor_.apply();
  if (!prompter_.show(applied)) {
    show16();  // a refused box has its caption back
    return;
  }
  changed_ = true;
  accept();
}

// A line edit passes Enter on to its dialog after returnPressed; it ends here, so it moves between
// boxes without pressing a button.
void CategoryEditorWindow::keyPressEvent(QKeyEvent* e) {
  if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) return;
  QDialog::keyPressEvent(e);
}
