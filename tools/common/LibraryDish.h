#pragma once
// Dishes entered into a dish library as a user enters them in the library
// window: the dish named in its category, each ingredient looked up in the
// food table (DBTable_SWCF, open) and computed in the dish-ingredient mode,
// with the food's pagoda category. The build steps that make the starter
// library and the sample days share it.
#include <QString>
#include <optional>
#include <vector>

class DataModule;

namespace buildsteps {

struct Ingredient {
  QString food;
  double grams = 0;
};

// "food:grams;food:grams"; nothing when a part lacks its food or a positive
// amount.
std::optional<std::vector<Ingredient>> ParseIngredients(const QString& text);

// Creates the dish, ingredient and text tables of a library in the folder
// (Windows form, e.g. "CYLib\"), empty and open, and its category file.
// Empty, or what failed.
QString CreateDishLibrary(DataModule& dm, const QString& folder);

// Appends a dish with its ingredients to the open library; the method text
// goes to its text row. Empty, or what failed.
QString AddLibraryDish(DataModule& dm, const QString& name, int category,
                       const std::vector<Ingredient>& ingredients, const QString& method = {});

// Closes the library tables.
void CloseDishLibrary(DataModule& dm);

}  // namespace buildsteps
