#pragma once
// How the day record window shows each of its two work modes: the mode
// indicator, the food grid's first column title, the entry buttons' captions
// and hints, the mode button's glyph and the side bar's caption.
#include <QString>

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
  QString sideBarHint;          // ToolbarButton_Mode: what a click does
  bool excelImportEnabled = false;  // Excel2
  int storedValue = 1;          // [MDbBox] MDBase
};

WorkModeLook RecipeLook();
WorkModeLook IngredientListLook();
inline WorkModeLook LookOf(bool recipeMode) { return recipeMode ? RecipeLook() : IngredientListLook(); }

