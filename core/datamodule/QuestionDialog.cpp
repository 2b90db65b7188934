/*
 * Folds an answer outside the button list into cancelButton(), which is -1 when there are no
 * buttons.
 */
#include "core/datamodule/QuestionDialog.h"

namespace zelk {

int QuestionDialog::show() const {
  const int pressed = prompter ? prompter->question(title, lines, buttons, defaultButton) : -1;
  if (pressed < 0 || pressed >= int(buttons.size())) return cancelButton();
  return pressed;
}

}  // namespace zelk
