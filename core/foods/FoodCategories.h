#pragma once
// The food categories the composition editor offers: the fixed tree of
// main categories and their sub-categories, the sub-category and pagoda
// category a new food of a main category takes, and the pagoda choices.
// Stored values: the food tables hold these texts byte for byte.
#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

namespace zelk::foodcategories {

struct MainCategory {
  QString name;
  QStringList subCategories;
};

// The 21 main categories in tree order.
const std::vector<MainCategory>& Tree();

struct Defaults {
  QString subCategory;
  QString pagodaCategory;
};
// The defaults of a main category; nullopt for a name outside the table.
std::optional<Defaults> DefaultsOf(const QString& mainCategory);
// The main categories in the order of their defaults (the edit box's list).
QStringList MainCategoryChoices();
QStringList PagodaChoices();

}  // namespace zelk::foodcategories
