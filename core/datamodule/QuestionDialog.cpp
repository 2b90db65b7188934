#include "core/datamodule/QuestionDialog.h"

#include "platform/dialogs/Dialogs.h"

namespace zelk {

int QuestionDialog::show() const {
  const int pressed = ui::dialogs().question(title, lines, buttons, defaultButton);
  if (pressed < 0 || pressed >= int(buttons.size())) return cancelButton();
  return pressed;
}

}  // namespace zelk
