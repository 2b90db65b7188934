#pragma once
// The real dialogs behind the dialogs interface: QMessageBox, the question
// dialog and QFileDialog. Only the programs and the window tests link them.
#include "platform/dialogs/Dialogs.h"

#include <memory>

namespace ui {

std::unique_ptr<Dialogs> makeWidgetDialogs();

}  // namespace ui
