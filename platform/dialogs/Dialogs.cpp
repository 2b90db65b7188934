/*
 * Stands in for modal dialogs by logging each call and replying from a first-in, first-out queue.
 * Calls that need a reply go through next(), which pairs the oldest answer with the call, so
 * answers must be queued in the order the dialogs will appear. The caller then converts the
 * QVariant to its own result type.
 */
#include "platform/dialogs/Dialogs.h"

#include "platform/dialogs/ScriptedDialogs.h"

namespace ui {

// ---- scripted -------------------------------------------------------------

int ScriptedDialogs::unexpectedCalls() const {
  // Single-button messages bypass next(), so they never count here.
  int n = 0;
  for (const auto& c : calls_) n += c.unexpected ? 1 : 0;
  return n;
}

QStringList ScriptedDialogs::messages() const {
  QStringList out;
  // File and folder calls are skipped because their text is a filter or empty.
  for (const auto& c : calls_)
    if (c.kind == QLatin1String("message") || c.kind == QLatin1String("question"))
      out << c.text;
  return out;
}

QVariant ScriptedDialogs::next(DialogCall call) {
  QVariant v;
  if (answers_.empty()) {
    call.unexpected = true;
  } else {
    // The answer's type is not checked against the call's kind.
    v = answers_.front();
    answers_.pop_front();
  }
  calls_.push_back(std::move(call));
  return v;
}

MsgResult ScriptedDialogs::message(MsgKind, const QString& title, const QString& text,
                                   MsgButtons buttons) {
  // A single OK or Yes button needs no answer: the message is only recorded.
  if (buttons == MsgButtons::Ok || buttons == MsgButtons::Yes) {
    calls_.push_back({QStringLiteral("message"), title, text, {}, false, buttons});
    return buttons == MsgButtons::Yes ? MsgResult::Yes : MsgResult::Ok;
  }
  QVariant v = next({QStringLiteral("message"), title, text, {}, false, buttons});
  // YesNo has no Cancel button, so an empty queue gives No there.
  if (!v.isValid()) return buttons == MsgButtons::YesNo ? MsgResult::No : MsgResult::Cancel;
  return MsgResult(v.toInt());
}

int ScriptedDialogs::question(const QString& title, const QStringList& lines,
                              const QStringList& buttons, int) {
  QVariant v = next({QStringLiteral("question"), title, lines.join(QLatin1Char('\n')), buttons,
                     false});
  // Without the validity test, an invalid value would convert to 0, the first button.
  return v.isValid() ? v.toInt() : -1;
}

QString ScriptedDialogs::openFile(const QString& title, const QString&, const QString& filter) {
  // An invalid QVariant converts to an empty string, which callers read as cancelled.
  return next({QStringLiteral("open"), title, filter, {}, false}).toString();
}

QString ScriptedDialogs::saveFile(const QString& title, const QString&, const QString& filter,
                                  const QString&) {
  return next({QStringLiteral("save"), title, filter, {}, false}).toString();
}

QString ScriptedDialogs::chooseFolder(const QString& title, const QString&) {
  return next({QStringLiteral("folder"), title, {}, {}, false}).toString();
}

}  // namespace ui
