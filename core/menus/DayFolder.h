#pragma once
// The folder that the status bar's file-path panel opens: the folder of the
// current tab's stored file, taken from the whole stored path (never from
// the panel's text). Only a folder is ever handed on, never the file.
#include "core/routines/Outcome.h"

#include <QString>

namespace zelk {
struct AppContext;
}

namespace zelk::menus {

// The folder of the current tab's file; empty when the tab has no file.
// Fails with "路径错误！" when that folder does not exist.
Result<QString> CurrentDayFolder(const AppContext& ctx);

}  // namespace zelk::menus
