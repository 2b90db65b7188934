#pragma once
// The quick-entry lists an installation starts with: everyday foods of each
// food group, named as the built-in food composition table names them. A
// name the table does not hold, or holds in another group, is left out, so
// a list never offers a food the table cannot find.
#include <QString>
#include <QStringList>

#include <array>
#include <functional>
#include <optional>

namespace zelk::quicklists {

// The categories (类别1, 类别2) of a food name in the table the lists are
// made for; none when the table has no such food.
using CategoriesOf = std::function<std::optional<std::pair<QString, QString>>(const QString& name)>;

// The starter lines of list 1..8.
QStringList StarterList(int list, const CategoriesOf& categoriesOf);

// The starter lists for the food composition table file at `tablePath`;
// empty lists when it cannot be read.
std::array<QStringList, 8> StarterListsFromTable(const QString& tablePath);

}  // namespace zelk::quicklists
