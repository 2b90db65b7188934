/*
 * Lets the build steps run unattended: the two text prompts write through qWarning and return at
 * once, while the three path prompts return an empty string and write nothing.
 */
#include "tools/common/ErrorOutputPrompter.h"

#include <QtDebug>

namespace buildsteps {

zelk::PromptAnswer ErrorOutputPrompter::message(zelk::PromptKind, const QString& title,
                                                const QString& text, zelk::PromptButtons buttons) {
  qWarning().noquote() << title << text;
  // A box with one button gives that button. YesNo has no Cancel, so it gives No; the two sets
  // with a Cancel leave the switch for the return below.
  switch (buttons) {
    case zelk::PromptButtons::Ok: return zelk::PromptAnswer::Ok;
    case zelk::PromptButtons::Yes: return zelk::PromptAnswer::Yes;
    case zelk::PromptButtons::YesNo: return zelk::PromptAnswer::No;
    case zelk::PromptButtons::OkCancel:
    case zelk::PromptButtons::YesNoCancel: break;
  }
  return zelk::PromptAnswer::Cancel;
}

int ErrorOutputPrompter::question(const QString& title, const QStringList& lines,
                                  const QStringList&, int) {
  qWarning().noquote() << title << lines.join(QLatin1Char('\n'));
  // No button has index -1; the default button is ignored.
  return -1;
}

QString ErrorOutputPrompter::openFile(const QString&, const QString&, const QString&) { return {}; }

QString ErrorOutputPrompter::saveFile(const QString&, const QString&, const QString&,
                                      const QString&) {
  return {};
}

QString ErrorOutputPrompter::chooseFolder(const QString&, const QString&) { return {}; }

}  // namespace buildsteps
