#pragma once
// The "..." of a grid cell's edit button: three dots on the base line.
#include <QIcon>

namespace ui {

QIcon EllipsisIcon();

}  // namespace ui
