#pragma once
// What the day's workbook is made of, read from the current tab's tables and
// from the results model: the meals with their dishes and food rows, the
// foods of the ingredient list, and the evaluation figures after the results
// pages have been computed for the whole day. The tables' filters and
// cursors are as they were afterwards. Engine errors (db::Error) reach the
// caller.
#include "core/dayexport/DaySheets.h"
#include "core/evaluation/ResultsFill.h"

#include <array>
#include <vector>

class DataModule;

namespace dayexport {

// 早餐, 早加餐, 午餐, 午加餐, 晚餐, 晚加餐: the order of the recipe sheets.
const QStringList& ExportMealOrder();

// The meals of the current tab in export order, the hidden extra meals
// (早加餐, 午加餐, 晚加餐 by extraMealShown) left out; each meal's dishes in
// table order with the food rows of their link.
std::vector<ExportMeal> ReadRecipeMeals(DataModule& dm, const std::array<bool, 3>& extraMealShown);

// The food rows of the current tab in table order, the rows of hidden extra
// meals left out.
std::vector<ExportFood> ReadListFoods(DataModule& dm, const std::array<bool, 3>& extraMealShown);

// Computes the reference values and results pages 1 to 4 (and the food
// groups for an adult's age band) of the view into the model and gives the
// figures the evaluation blocks show. days: the summary's stored day count,
// 1 on a day tab.
DayEvaluation CollectEvaluation(evaluation::ResultsModel& m, int days,
                                const evaluation::ResultsContext& cx);

}  // namespace dayexport
