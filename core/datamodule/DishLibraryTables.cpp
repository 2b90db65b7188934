/*
 * Keeps a library dish's ingredient and text rows in view and linked to it. Scrolling the dish
 * table filters both row tables on the dish's link; a changed name is first checked for
 * duplicates, then the rows move to the new link, and last the dish row takes it. A link is the
 * category number followed by the name, so category 3 and name X give 3X. The busy flags make the
 * two handlers return early, or leave the texts alone, while other work moves the tables.
 */
#include "core/datamodule/DishLibraryTables.h"

#include "core/context/AppContext.h"
#include "core/context/FlagGuard.h"
#include "core/datamodule/DataModuleFlags.h"
#include "core/datamodule/DataModuleSupport.h"
#include "core/datamodule/DishTotals.h"
#include "core/datamodule/TableEvents.h"
#include "core/routines/Prompter.h"

using namespace zelk::dm;

DishLibraryTables::DishLibraryTables(zelk::AppContext& context, zelk::DataModuleFlags& flags,
                                     zelk::Prompter& prompter)
    : context_(context), flags_(flags), prompter_(prompter) {
  dishes.afterScroll = [this](db::Table&) { DBTable_CyBaseMAfterScroll(); };
  dishes.setFieldChangeHandler(kName, [this](db::Field f) { DBTable_CyBaseMNameChange(f); });
}

DishLibraryTables::~DishLibraryTables() {
  // The handlers capture this object, so they are detached before the member tables are destroyed.
  dishes.afterScroll = nullptr;
  dishes.setFieldChangeHandler(kName, nullptr);
}

// ---- events -------------------------------------------------------------------

void DishLibraryTables::DBTable_CyBaseMAfterScroll() { showRowsOfCurrentDish(); }

void DishLibraryTables::DBTable_CyBaseMNameChange(db::Field) { relinkNamedDish(); }

void DishLibraryTables::showRowsOfCurrentDish() {
  if (flags_.dishRewrite == 1) return;
  guardedEvent(prompter_, dishes, [&] {
    const QString link = text(dishes, kLink);
    ingredients.applyFilter(linkFilter(link));
    // While the texts are being rewritten, the text filter, dishRecNo and textsShown all keep what
    // they had.
    if (flags_.textRewrite != 0) return;
    texts.applyFilter(linkFilter(link));
    // The filter is already set here, so isEmpty speaks for this dish alone. A dish without a link
    // gets no text row, as nothing would tie the row to it.
    if (!link.isEmpty() && texts.isOpen() && texts.isEmpty()) {
      texts.append();
      texts.setValue(kLink, link);
      texts.post();
    }
    dishRecNo = dishes.recNo();
    textsShown = false;
  });
}

void DishLibraryTables::relinkNamedDish() {
  zelk::AppContext& ctx = context_;
  if (flags_.libraryLoading == 1) return;
  guardedEvent(prompter_, dishes, [&] {
    // With dishRewrite raised, a scroll event during the rename returns at once and cannot
    // refilter the rows halfway.
    zelk::FlagGuard rewriting(flags_.dishRewrite);
    zelk::FlagGuard rewritingTexts(flags_.textRewrite);
    db::Table& master = dishes;
    const QString name = text(master, kName);
    const QString ownLink = text(master, kLink);
    // A dish is new until it has been named once.
    const bool isNew = master.state() == db::State::Insert || ownLink.isEmpty();

    int found = -1;
    if (findDishCategory(name, found, ownLink)) {
      prompter_.inform(QStringLiteral("在本类菜肴中，已有相同菜名，不能重复录入。"));
      master.cancel();
      // The duplicate search left the ingredient filter on the rows it found, so the view is set
      // back to the link the dish row holds after the cancel.
      ingredients.applyFilter(linkFilter(text(master, kLink)));
      return;
    }
    const QString category = text(master, kCategory);
    if (!category.isEmpty()) ctx.dishCategory = category.toInt();
    // The rows must move before the dish row changes: relinkDishRows reads the old link from that
    // row, and it is overwritten just below.
    relinkDishRows(ctx.dishCategory);
    const QString categoryText = QString::number(ctx.dishCategory);
    const QString newLink = categoryText + name;
    if (!editing(master)) master.edit();
    master.setValue(kLink, newLink);
    master.setValue(kCategory, categoryText);
    if (isNew) master.setValue(kMargin, 45);
    ingredients.applyFilter(linkFilter(newLink));
    texts.applyFilter(linkFilter(newLink));
  });
}

// ---- operations ---------------------------------------------------------------

void DishLibraryTables::recalcDishTotals() {
  db::Table& master = dishes;
  if (!master.isOpen() || !ingredients.isOpen()) return;
  // An empty table still has a dish to total while its first row is being inserted.
  if (master.isEmpty() && master.state() != db::State::Insert) return;
  ingredients.checkBrowseMode();
  zelk::DishTotals totals;
  {
    // Read in place: the cursor, and with it the ingredient grid, stays put.
    zelk::dm::TableFreeze freeze(ingredients);
    totals = zelk::SumDishIngredients(ingredients);
  }
  zelk::WriteDishTotals(master, totals);
}

// Filters the ingredient table on one category's link after another, so a dish without ingredient
// rows is not found, and the filter stays on the last link tried. With name X and excludeLink 2X
// the links are 0X, 1X, 3X and so on up to 15X. When nothing is found, category is left unchanged.
bool DishLibraryTables::findDishCategory(const QString& dishName, int& category,
                                         const QString& excludeLink) {
  for (int c = 0; c <= 15; ++c) {
    const QString link = QString::number(c) + dishName;
    if (!excludeLink.isEmpty() && link == excludeLink) continue;
    ingredients.applyFilter(linkFilter(link));
    if (!ingredients.isEmpty()) {
      category = c;
      return true;
    }
  }
  return false;
}

bool DishLibraryTables::relinkDishRows(int newCategory) {
  const QString name = text(dishes, kName);
  QString oldLink = text(dishes, kLink);
  // A dish without a link is looked for under the context's category: with dishCategory 4 and name
  // X, its rows are sought under 4X.
  if (oldLink.isEmpty()) oldLink = QString::number(context_.dishCategory) + name;
  const QString categoryText = QString::number(newCategory);
  const QString newLink = categoryText + name;
  // All rows of the dish, whatever the ingredient view was last filtered on
  // (the duplicate search leaves it on another category's link).
  relinkRows(ingredients, oldLink, newLink, true,
             [&](db::Table& t) { t.setValue(kCategory, categoryText); });
  relinkRows(texts, oldLink, newLink, true, [](db::Table&) {});
  return true;
}
