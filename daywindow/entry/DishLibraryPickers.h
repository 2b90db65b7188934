#pragma once
// The dish library window as the day window opens it: with its two
// ingredient pickers, "录入主料" (the food picker Form_CYswIn) and "速录主料"
// (the quick lists Form_CYQSwlr), one at a time in its picker panel
// Panel_SWIN. A picked food goes into the current dish's ingredients: into
// the empty or a new row, or, after the ellipsis of the ingredient name,
// in place of the current one.
#include "libraries/dishes/DishLibraryWindow.h"

#include <QPointer>

#include <functional>
#include <memory>

class EntryTarget;
class QDialog;

class DishLibraryWithPickers : public DishLibraryWindow {
 public:
  DishLibraryWithPickers(zelk::AppContext& ctx, DataModule& dm, QWidget* parent = nullptr);
  ~DishLibraryWithPickers() override;

  QWidget* pickerPanel() const { return panel_; }
  // The picker shown now, or nullptr.
  QWidget* picker() const { return picker_; }
  // How the add dialog of the quick lists is run; empty: exec().
  std::function<void(QDialog&)> runModal;

  // Entry points under the component names.
  void FoodPickerClick();   // "录入主料"
  void QuickPickerClick();  // "速录主料"
  // The ellipsis of the ingredient name: the quick lists, and the next pick
  // takes the place of the current ingredient.
  void ReplaceIngredientClick();
  void ClosePickers();

 protected:
  // The name column's ellipsis replaces the current ingredient through the
  // quick lists; the menus close the picker shown.
  void ingredientPickerRequested() override { ReplaceIngredientClick(); }
  bool ingredientPickerOpen() const override { return picker_ != nullptr; }
  void closeIngredientPickers() override { ClosePickers(); }

 private:
  void showPicker(bool quick);
  void afterPick();

  DataModule& dm_;
  QWidget* panel_ = nullptr;
  QPointer<QWidget> picker_;
  bool replacing_ = false;  // FPanel_YU20 1
};
