#include "core/meals/MealViews.h"

namespace zelk::meals {
namespace {

const char* const kMeals[kMealCount] = {"早餐", "午餐", "晚餐", "早加餐", "午加餐", "晚加餐"};
const char* const kMoveItems[kMealCount] = {"MenuCb_BF", "MenuCb_LC", "MenuCb_SP",
                                            "MenuCb_JC1", "MenuCb_JC2", "MenuCb_JC3"};

}  // namespace

QString MealName(int index) {
  return index >= 0 && index < kMealCount ? QString::fromUtf8(kMeals[index]) : QString();
}

int MealIndex(const QString& meal) {
  if (meal == QStringLiteral("加餐")) return 4;
  for (int i = 0; i < kMealCount; ++i)
    if (meal == QString::fromUtf8(kMeals[i])) return i;
  return -1;
}

QString MoveDishItemName(int index) {
  return index >= 0 && index < kMealCount ? QString::fromLatin1(kMoveItems[index]) : QString();
}

std::array<bool, kMealCount> MoveDishItemsEnabled(const QString& selectedMeal) {
  std::array<bool, kMealCount> enabled;
  enabled.fill(true);
  const int selected = MealIndex(selectedMeal);
  if (selected >= 0) enabled[size_t(selected)] = false;
  return enabled;
}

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
  l.sideBarCaption = QStringLiteral("<\n<\n<");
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
  l.excelImportEnabled = true;
  l.storedValue = 0;
  return l;
}

void ZeroValues(double* values, int count) {
  if (!values) return;
  for (int i = 0; i < count; ++i) values[i] = 0.0;
}

}  // namespace zelk::meals
