/*
 * Carries prompts over to the ui::Dialogs object given to the constructor and brings the answers
 * back. Only message() translates, between the Prompt enums and their ui counterparts; the other
 * methods pass arguments and results through unchanged.
 */
#include "prompting/DialogPrompter.h"

#include "platform/dialogs/Dialogs.h"

namespace zelk {

namespace {

// There is no default case, so a compiler can warn when a new kind is left out. Error, and a value
// outside the enum, reach the last return.
ui::MsgKind DialogKind(PromptKind kind) {
  switch (kind) {
    case PromptKind::Information: return ui::MsgKind::Information;
    case PromptKind::Warning: return ui::MsgKind::Warning;
    case PromptKind::Question: return ui::MsgKind::Question;
    case PromptKind::Error: break;
  }
  return ui::MsgKind::Error;
}

// A value outside the enum gives a plain Ok box.
ui::MsgButtons DialogButtons(PromptButtons buttons) {
  switch (buttons) {
    case PromptButtons::Yes: return ui::MsgButtons::Yes;
    case PromptButtons::OkCancel: return ui::MsgButtons::OkCancel;
    case PromptButtons::YesNo: return ui::MsgButtons::YesNo;
    case PromptButtons::YesNoCancel: return ui::MsgButtons::YesNoCancel;
    case PromptButtons::Ok: break;
  }
  return ui::MsgButtons::Ok;
}

// Whatever is not Ok, Yes or No counts as Cancel, so an unexpected result never passes for
// consent.
PromptAnswer AnswerOf(ui::MsgResult result) {
  switch (result) {
    case ui::MsgResult::Ok: return PromptAnswer::Ok;
    case ui::MsgResult::Yes: return PromptAnswer::Yes;
    case ui::MsgResult::No: return PromptAnswer::No;
    case ui::MsgResult::Cancel: break;
  }
  return PromptAnswer::Cancel;
}

}  // namespace

PromptAnswer DialogPrompter::message(PromptKind kind, const QString& title, const QString& text,
                                     PromptButtons buttons) {
  return AnswerOf(dialogs_.message(DialogKind(kind), title, text, DialogButtons(buttons)));
}

// defaultButton is not checked against the list here.
int DialogPrompter::question(const QString& title, const QStringList& lines,
                             const QStringList& buttons, int defaultButton) {
  return dialogs_.question(title, lines, buttons, defaultButton);
}

QString DialogPrompter::openFile(const QString& title, const QString& folder,
                                 const QString& filter) {
  return dialogs_.openFile(title, folder, filter);
}

QString DialogPrompter::saveFile(const QString& title, const QString& folder, const QString& filter,
                                 const QString& defaultName) {
  return dialogs_.saveFile(title, folder, filter, defaultName);
}

QString DialogPrompter::chooseFolder(const QString& title, const QString& folder) {
  return dialogs_.chooseFolder(title, folder);
}

}  // namespace zelk
