#pragma once
// The day window's 食品库 drop-down item that opens the food composition
// editor (N_SWBase "食物成分库").
class DataModule;
class MainToolbar;
class QAction;
class QWidget;

namespace zelk {
class MainLifecycle;
}

// Adds the item to the drop-down of the toolbar's 食品库 button (made when
// the button has none yet) and gives it.
QAction* AddFoodCompositionMenuItem(DataModule& dm, MainToolbar* toolbar, QWidget* window);
