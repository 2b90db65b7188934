#pragma once
// The day window's 食品库 menu item "成品菜肴库" (N_CYBase): opens the dish
// library window modally over the day window and frees it when it closes.
class DataModule;
class MainToolbar;
class QWidget;

namespace zelk {
struct AppContext;
}

void InstallDishLibraryMenu(zelk::AppContext& ctx, DataModule& dm, MainToolbar* toolbar,
                            QWidget* window);
