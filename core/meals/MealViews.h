#pragma once
// The meal views and the two work modes of the day record window as plain
// values: which meal a button or menu item stands for, which move-dish items
// a view enables, and the captions, hints and glyphs of each work mode.
#include <QString>
#include <array>

namespace zelk::meals {

// The six meals in button order: 早餐, 午餐, 晚餐, 早加餐, 午加餐, 晚加餐.
inline constexpr int kMealCount = 6;
QString MealName(int index);
// 0..5; "加餐" of older files is "午加餐"; -1 for "全日" or anything else.
int MealIndex(const QString& meal);
// The move-dish items MenuCb_BF, MenuCb_LC, MenuCb_SP, MenuCb_JC1..3.
QString MoveDishItemName(int index);

// Enabled move-dish items for the selected view: every meal but that one.
std::array<bool, kMealCount> MoveDishItemsEnabled(const QString& selectedMeal);

struct WorkModeLook {
  int image = 8;                // the mode indicator: 8 recipe, 9 ingredient list
  bool dishPanelShown = true;   // Panel_GL
  QString foodColumnTitle;      // column 0 of the food grid
  QString entryCaption;         // Btn_LRsw
  QString quickCaption;         // Btn_SLsw
  QString entryHint;            // Btn_LRsw after a switch into the mode
  QString modeHint;             // SpeedButton_Move
  QString glyph;                // SpeedButton_Move, relative to the application folder
  QString sideBarCaption;       // ToolbarButton_Mode
  bool excelImportEnabled = false;  // Excel2
  int storedValue = 1;          // [MDbBox] MDBase
};

WorkModeLook RecipeLook();
WorkModeLook IngredientListLook();
inline WorkModeLook LookOf(bool recipeMode) { return recipeMode ? RecipeLook() : IngredientListLook(); }

// Sets the first count values to 0.
void ZeroValues(double* values, int count);

}  // namespace zelk::meals
