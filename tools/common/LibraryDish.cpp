/*
 * Fills a dish library through the data module's shared dish, ingredient and text tables.
 * CreateDishLibrary must come first, since AddLibraryDish appends to the open tables; it also
 * needs the food table open for its lookups. Failures come back as text, and rows already posted
 * for a dish are not taken back.
 */
#include "tools/common/LibraryDish.h"

#include "core/datamodule/DataModule.h"
#include "core/dishes/CategoryFile.h"
#include "core/dishes/DishEditing.h"
#include "core/tables/DayFields.h"
#include "core/tables/TableLayouts.h"
#include "platform/table/Table.h"

#include <tuple>

namespace buildsteps {

std::optional<std::vector<Ingredient>> ParseIngredients(const QString& text) {
  std::vector<Ingredient> out;
  for (const QString& part : text.split(QLatin1Char(';'))) {
    const QString food = part.section(QLatin1Char(':'), 0, 0).trimmed();
    bool ok = false;
    // Takes everything after the first colon, so "rice:50" gives 50 but "rice:50:1" fails to
    // convert. An empty text or a trailing ';' yields an empty part, which rejects the whole list.
    const double grams = part.section(QLatin1Char(':'), 1).toDouble(&ok);
    if (food.isEmpty() || !ok || !(grams > 0)) return std::nullopt;
    out.push_back({food, grams});
  }
  return out;
}

QString CreateDishLibrary(DataModule& dm, const QString& folder) {
  for (const auto& [table, layout, file] :
       {std::tuple{&dm.dishLibrary.dishes, layouts::Layout::DishMaster, "CYBaseM.dat"},
        std::tuple{&dm.dishLibrary.ingredients, layouts::Layout::InstalledDishIngredient,
                   "CYBaseS.dat"},
        std::tuple{&dm.dishLibrary.texts, layouts::Layout::DishText, "CYBaseT.dat"}}) {
    // The same table objects serve one library after another, so each is closed before it is bound
    // to the new folder.
    table->close();
    table->bind(folder, QString::fromLatin1(file));
    table->createTable(layouts::fields(layout));
    table->open();
  }
  if (!zelk::WriteDefaultCategoryFile(dm.context().appFolder(), folder))
    return QStringLiteral("cannot write the category file");
  return {};
}

QString AddLibraryDish(DataModule& dm, const QString& name, int category,
                       const std::vector<Ingredient>& ingredients, const QString& method) {
  db::Table& m = dm.dishLibrary.dishes;
  m.setFiltered(false);
  m.append();
  const zelk::Outcome named = zelk::NameDish(dm.dishLibrary, name, category);
  if (!named) return named.failure().text;
  // This value ties the ingredient rows to their dish, so it is read from the dish row before any
  // are added.
  const QString link = m.field(zelk::dayfields::kLink).asString();
  db::Table& s = dm.dishLibrary.ingredients;
  for (const Ingredient& ingredient : ingredients) {
    s.append();
    s.setValue(zelk::dayfields::kIngredientName, ingredient.food);
    s.setValue(QStringLiteral("用量"), ingredient.grams);
    s.setValue(zelk::dayfields::kLink, link);
    s.setValue(QStringLiteral("类别"), QString::number(category));
    s.post();
    const zelk::Outcome looked = zelk::LookupIngredient(dm);
    if (!looked) return looked.failure().text;
    // The food's pagoda category, as picking it in the library window gives.
    if (s.state() == db::State::Browse) s.edit();
    // Read from the food table's current row, so it relies on the lookup just made for this
    // ingredient.
    s.setValue(QStringLiteral("类别3"),
               dm.foods.composition.field(QStringLiteral("类别3")).asString());
    s.post();
  }
  db::Table& t = dm.dishLibrary.texts;
  // No text row is appended here; one must exist by now, even when the method is empty.
  if (t.isEmpty()) return QStringLiteral("no text row");
  if (!method.isEmpty()) {
    t.edit();
    t.setValue(QStringLiteral("Field_做法"), method);
    t.post();
  }
  return {};
}

void CloseDishLibrary(DataModule& dm) {
  for (db::Table* t : {&dm.dishLibrary.dishes, &dm.dishLibrary.ingredients, &dm.dishLibrary.texts})
    t->close();
}

}  // namespace buildsteps
