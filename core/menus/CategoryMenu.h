#pragma once
// The captions of the dish-category submenus of the day record window (the
// operations menu's "复制到菜肴库" and the dish grid's "存入菜肴库"): the
// working copy's category file Working\CyButton.lbs, or the stored
// library's CYLib\CyButton.lbs when there is none.
#include "core/routines/Outcome.h"

#include <QStringList>

namespace zelk::menus {

inline constexpr int kCategoryItems = 16;

// The non-empty captions of sections 1..16 in order. Fails with
// "CyButton.lbs 文件丢失.[Error 006]" when neither file exists.
Result<QStringList> CategoryMenuCaptions(const QString& appFolder);

}  // namespace zelk::menus
