#pragma once
// Names in the day tables (<day>_M.dat, <day>_s.dat), the dish library's and
// the transfer targets' fields of the same names. Stored names, byte for byte.
#include <QString>

namespace zelk::dayfields {

// Fields.
inline const QString kLink = QStringLiteral("关联");  // links a food row to its dish
inline const QString kMeal = QStringLiteral("餐别");
inline const QString kDishName = QStringLiteral("饭菜名称");
inline const QString kName = QStringLiteral("Name");
inline const QString kAmount = QStringLiteral("用量");
inline const QString kCode = QStringLiteral("BH");
inline const QString kCategory = QStringLiteral("类别");
inline const QString kCategory1 = QStringLiteral("类别1");
inline const QString kCategory2 = QStringLiteral("类别2");
inline const QString kCategory3 = QStringLiteral("类别3");
inline const QString kIngredientName = QStringLiteral("原料名称");
inline const QString kTotal = QStringLiteral("总量");
inline const QString kMargin = QStringLiteral("毛利率");
inline const QString kUnitPrice = QStringLiteral("单价");  // of an ingredient, per kilogram

// Meal names stored in 餐别.
inline const QString kWholeDay = QStringLiteral("全日");
inline const QString kBreakfast = QStringLiteral("早餐");

// The two table files of a day, of the summary or of a scratch copy: its
// name + kDishFile holds the dishes, its name + kFoodFile the foods; the
// scratch copies in Temp_\ name their foods with kScratchFoodFile.
inline const QString kDishFile = QStringLiteral("_M.dat");
inline const QString kFoodFile = QStringLiteral("_s.dat");
inline const QString kScratchFoodFile = QStringLiteral("_S.dat");

// The tables of the summary tab (Working\Zelk7_M.dat, Working\Zelk7_s.dat).
inline const QString kSummaryTables = QStringLiteral("Zelk7");

}  // namespace zelk::dayfields
