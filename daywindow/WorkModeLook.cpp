/*
 * Supplies the two fixed sets of captions, hints and flags for the work modes; LookOf picks one by
 * the recipe flag. Both functions set the same fields, so a field added to one needs its
 * counterpart in the other, or that mode falls back to the struct's default.
 */
#include "daywindow/WorkModeLook.h"

WorkModeLook RecipeLook() {
  WorkModeLook l;
  l.image = 8;
  l.dishPanelShown = true;
  l.foodColumnTitle = QStringLiteral("菜肴配料");
  l.entryCaption = QStringLiteral("录入配料");
  l.quickCaption = QStringLiteral("速录配料");
  l.entryHint = QStringLiteral("从食物成分库录入菜肴配料");
  l.modeHint = QStringLiteral("带量食谱模式");
  l.glyph = QStringLiteral("SdbFile\\Image\\Move1.BMP");
  // The arrows and the side bar hint describe the mode a click leads to, while modeHint names the
  // mode now in force.
  l.sideBarCaption = QStringLiteral("<\n<\n<");
  l.sideBarHint = QStringLiteral("关闭菜肴名称窗口，切换到 [食材列表] 模式");
  l.excelImportEnabled = false;
  l.storedValue = 1;
  return l;
}

WorkModeLook IngredientListLook() {
  WorkModeLook l;
  l.image = 9;
  l.dishPanelShown = false;
  l.foodColumnTitle = QStringLiteral("食物名称");
  l.entryCaption = QStringLiteral("录入食物");
  l.quickCaption = QStringLiteral("速录食物");
  l.entryHint = QStringLiteral("从食物成分库录入食物");
  l.modeHint = QStringLiteral("食材列表模式");
  l.glyph = QStringLiteral("SdbFile\\Image\\Move2.BMP");
  l.sideBarCaption = QStringLiteral(">\n>\n>");
  l.sideBarHint = QStringLiteral("打开菜肴名称窗口，切换到 [带量食谱] 模式");
  l.excelImportEnabled = true;
  l.storedValue = 0;
  return l;
}
