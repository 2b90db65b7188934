#pragma once
// Every message box, question dialog and file dialog of the program goes
// through this interface. The program installs the widget implementation
// (platform/dialogs/WidgetDialogs.h); tests install ScriptedDialogs and prime
// it with the answers, so no test ever waits on a modal window.
#include <QString>
#include <QStringList>
#include <memory>

class QWidget;

namespace ui {

enum class MsgKind { Information, Warning, Error, Question };
enum class MsgButtons { Ok, OkCancel, YesNo, YesNoCancel };
enum class MsgResult { Ok, Cancel, Yes, No };

struct FileFilter {
  QString filter;   // "日期文件 (*.Zlk)" style, several joined with ";;"
  QString selected;
};

class Dialogs {
 public:
  virtual ~Dialogs() = default;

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

// The installed implementation; until one is installed, messages go to the
// error output and questions are answered "cancel".
Dialogs& dialogs();
// Takes ownership; gives the previous one back.
std::unique_ptr<Dialogs> installDialogs(std::unique_ptr<Dialogs> d);

// Shorthands for the common cases. The title defaults to the program name.
void inform(const QString& text, const QString& title = QString());
void warn(const QString& text, const QString& title = QString());
void error(const QString& text, const QString& title = QString());
bool confirm(const QString& text, const QString& title = QString());  // Yes/No, true on Yes

}  // namespace ui
