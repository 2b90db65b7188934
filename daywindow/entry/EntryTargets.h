#pragma once
// Where a food chosen in a food picker or a quick list goes. The pickers
// are one window each, embedded or modal; what a pick does is the target's:
// the day (the same candidate entry as a name typed into the food grid),
// the dish library's current ingredient, or the quick lists themselves.
#include "core/entry/FoodPicks.h"

#include <QString>

#include <functional>

class DataModule;
class FoodEntryController;
namespace zelk {
struct AppContext;
class MainWindowView;
}  // namespace zelk

class EntryTarget {
 public:
  virtual ~EntryTarget() = default;
  // The check before a pick; false when the pick is refused (and said so).
  virtual bool mayEnter() { return true; }
  // Enters the food of that name and shows what there is to say; true when
  // a food was found and taken.
  virtual bool enter(const QString& name) = 0;
};

// Into the current meal of the day, and then on to the amount in the food
// grid. `update` says how the quick lists hear of it.
class DayTarget : public EntryTarget {
 public:
  DayTarget(zelk::AppContext& ctx, DataModule& dm, const zelk::MainWindowView& views,
            FoodEntryController& grid, zelk::QuickListUpdate update, bool checkFirst);
  bool mayEnter() override;
  bool enter(const QString& name) override;

 private:
  zelk::AppContext& ctx_;
  DataModule& dm_;
  const zelk::MainWindowView& views_;
  FoodEntryController& grid_;
  zelk::QuickListUpdate update_;
  bool checkFirst_;
};

// Into the dish library's ingredient table: the current row when
// `replacing()` says so, else the empty or a new row; `entered` runs after.
class IngredientTarget : public EntryTarget {
 public:
  IngredientTarget(DataModule& dm, std::function<bool()> replacing, std::function<void()> entered);
  bool enter(const QString& name) override;

 private:
  DataModule& dm_;
  std::function<bool()> replacing_;
  std::function<void()> entered_;
};

// Into its quick list, by the group rule (the add dialog of the quick lists).
class QuickListsTarget : public EntryTarget {
 public:
  explicit QuickListsTarget(DataModule& dm) : dm_(dm) {}
  bool enter(const QString& name) override;

 private:
  DataModule& dm_;
};
