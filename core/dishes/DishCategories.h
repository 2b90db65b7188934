#pragma once
// The category editor and the move of a dish to another category, without
// widgets: the editor window shows `boxes` and calls these; the move window
// lists CategoryCaptionsInOrder and calls MoveDishToCategory.
#include "core/routines/Outcome.h"

#include <QString>
#include <QStringList>

#include <array>
#include <functional>

class DishLibraryTables;

namespace zelk {

// Whether the dish table folder + "CYBaseM.dat" holds a dish of category n
// (read through a table of its own, so no view moves). Here and below the
// folder is relative to the application folder given.
bool CategoryHasDishes(const QString& appFolder, const QString& folder, int n);

// The non-empty captions of folder + "CyButton.lbs" in section order; fails
// with "文件 CyButton.lbs 丢失  (Error: 0201)" (a warning) when missing.
Result<QStringList> CategoryCaptionsInOrder(const QString& appFolder, const QString& folder);

class CategoryEditor {
 public:
  using HasDishes = std::function<bool(int category)>;
  // The folder of the category file and of the dish table the checks read.
  CategoryEditor(QString appFolder, QString folder, HasDishes hasDishes = {});

  // Puts the non-empty captions into the boxes from box 0 on. Fails with
  // "CyButton.lbs 文件丢失.[Error 003]".
  Outcome load();
  std::array<QString, 16> boxes;
  // The caption box k held when loaded (empty for a box that held none).
  const QString& loaded(int k) const { return loaded_[size_t(k)]; }

  // "恢复默认类别": writes the default file at once and shows its sixteen
  // sections, unless a category that has dishes would lose its caption.
  Outcome restoreDefaults();
  bool defaultsWritten() const { return defaultsWritten_; }

  // "确定": every box is checked before any is written. Refused, with the
  // box given its loaded caption back where that applies: an emptied box of
  // a category that has dishes, a caption another category has (or another
  // box), a new caption with no free category left.
  Outcome apply();

 private:
  QString appFolder_;
  QString folder_;
  HasDishes hasDishes_;
  std::array<QString, 16> loaded_;
  std::array<int, 16> section_{};  // section (1..16) of each loaded caption, 0 for none
  bool defaultsWritten_ = false;
};

// Moves the current dish of the library's dish table to the category
// with that caption: its ingredient and text rows and the dish row itself
// get the new number and link key. Refused with "菜肴不能移动至同类别中" for
// its own category; nothing chosen or an unknown caption is refused too.
Outcome MoveDishToCategory(DishLibraryTables& lib, const QString& appFolder, const QString& folder,
                           const QString& caption);

}  // namespace zelk
