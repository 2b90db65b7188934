#pragma once
// Every message box, question dialog and file dialog of the program goes
// through this interface. Whoever owns the dialogs makes them and hands them
// to the code that shows one: a program's main() the widget implementation
// (platform/dialogs/WidgetDialogs.h), a test ScriptedDialogs primed with the
// answers, so no test ever waits on a modal window.
#include <QString>
#include <QStringList>

class QWidget;

namespace ui {

enum class MsgKind { Information, Warning, Error, Question };
// Yes: a single Yes button, which some notices carry instead of OK.
enum class MsgButtons { Ok, Yes, OkCancel, YesNo, YesNoCancel };
enum class MsgResult { Ok, Cancel, Yes, No };

struct FileFilter {
  QString filter;   // "日期文件 (*.Zlk)" style, several joined with ";;"
  QString selected;
};

class Dialogs {
 public:
  virtual ~Dialogs() = default;

  // A carriage return in the text (the program's messages are written
  // with them) breaks the line.
  virtual MsgResult message(MsgKind kind, const QString& title, const QString& text,
                            MsgButtons buttons) = 0;

  // A question dialog: a title, message lines and a row of buttons. Gives
  // the index of the pressed button, or -1 when it was closed without one.
  virtual int question(const QString& title, const QStringList& lines,
                       const QStringList& buttons, int defaultButton) = 0;

  // File dialogs give an empty text when cancelled.
  virtual QString openFile(const QString& title, const QString& folder,
                           const QString& filter) = 0;
  virtual QString saveFile(const QString& title, const QString& folder, const QString& filter,
                           const QString& defaultName) = 0;
  virtual QString chooseFolder(const QString& title, const QString& folder) = 0;

  // The parent for modal windows, when the program has one.
  void setParentWindow(QWidget* w) { parent_ = w; }
  QWidget* parentWindow() const { return parent_; }

 private:
  QWidget* parent_ = nullptr;
};

}  // namespace ui
