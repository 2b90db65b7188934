#pragma once
// The print marks of the dish library (PrintBJ "*") that choose the dishes
// of the labels and of the nutrition menu, and the dish lists the label and
// menu windows show beside them. Marks are written on the library's
// dish table, every dish of a name together; the table's filter, cursor,
// controls and the dish-rewrite flag are as they were afterwards, on an
// engine error too. A caller that marked something tells the library window
// that its library changed, so that closing it asks to save.
#include "core/routines/Outcome.h"

#include <QString>
#include <QStringList>

#include <vector>

class DishLibraryTables;

namespace zelk::printing {

inline const QString kPrintMark = QStringLiteral("*");

struct ListedDish {
  QString name;
  bool marked = false;
};

// The named dishes of category n (类别 = n) in table order.
Result<std::vector<ListedDish>> CategoryDishes(DishLibraryTables& lib, int category);
// The named dishes of the whole library whose name holds the text.
Result<std::vector<ListedDish>> SearchDishes(DishLibraryTables& lib, const QString& part);
// The names of the marked dishes of the whole library, in table order.
Result<QStringList> MarkedDishNames(DishLibraryTables& lib);
// The category number (类别) of the first dish of that name, -1 when none.
Result<int> FirstDishCategory(DishLibraryTables& lib, const QString& name);

// Marks (or unmarks) every dish whose name is one of the names. Gives how
// many rows changed.
Result<int> SetDishMarks(DishLibraryTables& lib, const QStringList& names, bool marked);
// Clears every mark of the library.
Result<int> ClearDishMarks(DishLibraryTables& lib);

}  // namespace zelk::printing
