#pragma once
// A shared question dialog: a title, message lines and a row of buttons, the
// first being the default. Callers change lines and buttons before showing
// it; it is asked through the prompter its owner gave it, and gives the index
// of the pressed button.
#include "core/routines/Prompter.h"

#include <QString>
#include <QStringList>

namespace zelk {

struct QuestionDialog {
  QString title;
  QStringList lines;
  QStringList buttons;
  int defaultButton = 0;
  // Set by the owner; a dialog without one is answered cancelButton().
  Prompter* prompter = nullptr;

  // The button a dialog closed without a button stands for: the last one
  // ("取消", "放弃", "下次再说" as created).
  int cancelButton() const { return buttons.isEmpty() ? -1 : int(buttons.size()) - 1; }

  // Shows the dialog; a dialog closed without a button gives cancelButton().
  int show() const;
};

}  // namespace zelk
