/*
 * Shows modal message boxes, questions with free button texts and file pickers with Qt Widgets,
 * and hands the answer back as a plain value. Each dialog is parented to the window that raiser()
 * picks at the moment of the call. The two box dialogs also pass their title and text through
 * titleOr() and shownText(), and are widened by fitTitle() just before they run. Each call blocks
 * in a nested event loop until the user answers, and no state is kept between calls.
 */
#include "platform/dialogs/WidgetDialogs.h"

#include <QApplication>
#include <QDialog>
#include <QFileDialog>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QSpacerItem>
#include <QVBoxLayout>

#include <algorithm>

namespace ui {
namespace {

QString titleOr(const QString& t) {
  return t.isEmpty() ? QStringLiteral("Zelkor") : t;
}

// The window that raised the dialog: the modal window on top when there is
// one, else the active window, else the program's main window. A box
// parented to a window below a modal one would open behind that window,
// where it can be neither seen nor answered.
QWidget* raiser(QWidget* mainWindow) {
  if (QWidget* modal = QApplication::activeModalWidget()) return modal;
  QWidget* active = QApplication::activeWindow();
  // A popup, such as an open menu, can be the active window but closes by itself, so it makes no
  // lasting parent. A hidden window is passed over as well.
  if (active && active->isVisible() && !(active->windowFlags() & Qt::Popup)) return active;
  return mainWindow;
}

// Wide enough for its title: a small box would cut it to "Z…r".
void fitTitle(QDialog& dlg, QGridLayout* grid) {
  // Measures the title that is already set, so setWindowTitle() must come first. The 120 pixels
  // are added to the text: a title 200 pixels wide asks for 320.
  const int title = dlg.fontMetrics().horizontalAdvance(dlg.windowTitle()) + 120;
  // QMessageBox works out its own size from its layout and overrides a minimum width set from
  // outside. An empty spacer in a new last row, across all columns, makes the layout itself ask
  // for the width.
  if (grid)
    grid->addItem(new QSpacerItem(title, 0, QSizePolicy::Minimum, QSizePolicy::Fixed), grid->rowCount(), 0, 1,
                  grid->columnCount());
  else
    dlg.setMinimumWidth(std::max(dlg.minimumWidth(), title));
}

// A label breaks lines at line feeds only.
QString shownText(QString text) {
  // The pairs must go first: with the single carriage returns replaced before them, "a\r\nb" would
  // become two line feeds and show an empty line.
  text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
  text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
  return text;
}

class WidgetDialogs : public Dialogs {
 public:
  MsgResult message(MsgKind kind, const QString& title, const QString& text,
                    MsgButtons buttons) override {
    QMessageBox box(raiser(parentWindow()));
    box.setWindowTitle(titleOr(title));
    box.setText(shownText(text));
    switch (kind) {
      case MsgKind::Information: box.setIcon(QMessageBox::Information); break;
      case MsgKind::Warning: box.setIcon(QMessageBox::Warning); break;
      case MsgKind::Error: box.setIcon(QMessageBox::Critical); break;
      case MsgKind::Question: box.setIcon(QMessageBox::Question); break;
    }
    // Buttons that this box does not offer stay null, which the tests after exec() rely on.
    QPushButton* ok = nullptr;
    QPushButton* cancel = nullptr;
    QPushButton* yes = nullptr;
    QPushButton* no = nullptr;
    // The roles do more than place the buttons: Qt also uses them to find the button that Esc
    // stands for, such as the one with RejectRole.
    switch (buttons) {
      case MsgButtons::Ok:
        ok = box.addButton(QStringLiteral("确定"), QMessageBox::AcceptRole);
        break;
      case MsgButtons::Yes:
        yes = box.addButton(QStringLiteral("是(&Y)"), QMessageBox::YesRole);
        break;
      case MsgButtons::OkCancel:
        ok = box.addButton(QStringLiteral("确定"), QMessageBox::AcceptRole);
        cancel = box.addButton(QStringLiteral("取消"), QMessageBox::RejectRole);
        break;
      case MsgButtons::YesNo:
        yes = box.addButton(QStringLiteral("是(&Y)"), QMessageBox::YesRole);
        no = box.addButton(QStringLiteral("否(&N)"), QMessageBox::NoRole);
        break;
      case MsgButtons::YesNoCancel:
        yes = box.addButton(QStringLiteral("是(&Y)"), QMessageBox::YesRole);
        no = box.addButton(QStringLiteral("否(&N)"), QMessageBox::NoRole);
        cancel = box.addButton(QStringLiteral("取消"), QMessageBox::RejectRole);
        break;
    }
    fitTitle(box, qobject_cast<QGridLayout*>(box.layout()));
    box.exec();
    // Null when the box closed without a button. The tests below check for that first, since a
    // null result would otherwise equal the first button that was not made.
    QAbstractButton* pressed = box.clickedButton();
    if (pressed && pressed == ok) return MsgResult::Ok;
    if (pressed && pressed == yes) return MsgResult::Yes;
    if (pressed && pressed == no) return MsgResult::No;
    if (!cancel && ok) return MsgResult::Ok;  // Esc on a single OK button
    if (buttons == MsgButtons::Yes) return MsgResult::Yes;
    // With no button pressed, YesNo counts as No, while OkCancel and YesNoCancel count as Cancel.
    return buttons == MsgButtons::YesNo ? MsgResult::No : MsgResult::Cancel;
  }

  int question(const QString& title, const QStringList& lines, const QStringList& buttons,
               int defaultButton) override {
    QDialog dlg(raiser(parentWindow()));
    dlg.setWindowTitle(titleOr(title));
    auto* layout = new QVBoxLayout(&dlg);
    auto* label = new QLabel(shownText(lines.join(QLatin1Char('\n'))), &dlg);
    label->setWordWrap(true);
    layout->addWidget(label);
    auto* row = new QHBoxLayout;
    row->addStretch();
    // Stays -1 when the dialog is closed without a button, so callers can tell that from index 0.
    int pressed = -1;
    int width = 75;
    QList<QPushButton*> made;
    for (int i = 0; i < buttons.size(); ++i) {
      auto* b = new QPushButton(buttons[i], &dlg);
      // Finds the widest button first; the widths are set in a second pass. Size hints of 60, 90
      // and 80 make all three 90 wide, while 40 and 60 give 75.
      width = std::max(width, b->sizeHint().width());
      // The index is captured by value because i changes with each turn of the loop. The
      // references to pressed and dlg hold because exec() returns before either goes out of scope.
      QObject::connect(b, &QPushButton::clicked, &dlg, [&pressed, &dlg, i] {
        pressed = i;
        dlg.accept();
      });
      if (i == defaultButton) b->setDefault(true);
      row->addWidget(b);
      made << b;
    }
    for (QPushButton* b : made) b->setFixedWidth(width);  // equal widths, at least 75
    row->addStretch();
    layout->addLayout(row);
    fitTitle(dlg, nullptr);
    dlg.exec();
    return pressed;
  }

  QString openFile(const QString& title, const QString& folder, const QString& filter) override {
    // A cancelled picker gives an empty string, here and in the two methods below.
    return QFileDialog::getOpenFileName(raiser(parentWindow()), title, folder, filter);
  }
  QString saveFile(const QString& title, const QString& folder, const QString& filter,
                   const QString& defaultName) override {
    QString start = folder;
    // "/data" and "a.ini" start the picker at "/data/a.ini". An empty folder must not add the
    // slash, or the name would point into the root folder.
    if (!defaultName.isEmpty())
      start = folder.isEmpty() ? defaultName : folder + QLatin1Char('/') + defaultName;
    return QFileDialog::getSaveFileName(raiser(parentWindow()), title, start, filter);
  }
  QString chooseFolder(const QString& title, const QString& folder) override {
    return QFileDialog::getExistingDirectory(raiser(parentWindow()), title, folder);
  }
};

}  // namespace

// The class is local to this file, so this is the one way to create it.
std::unique_ptr<Dialogs> makeWidgetDialogs() { return std::make_unique<WidgetDialogs>(); }

}  // namespace ui
