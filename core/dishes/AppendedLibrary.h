#pragma once
// The appended library of the dish library window ("  菜肴追加") without
// widgets: the library a "追加打开" put beside the working copy
// (Working\TempCYBase*), browsed by its own categories, and the dishes of
// the category shown appended to a category of the working copy.
#include "core/dishes/CategoryFile.h"
#include "core/routines/Outcome.h"

#include <QString>
#include <QStringList>

class DishLibraryTables;

namespace zelk {

class DishLibraryFiles;

class AppendedLibrary {
 public:
  AppendedLibrary(DishLibraryTables& lib, DishLibraryFiles& files);
  AppendedLibrary(const AppendedLibrary&) = delete;
  AppendedLibrary& operator=(const AppendedLibrary&) = delete;

  bool shown() const { return shown_; }
  // Its category shown (of its own category file).
  int category() const { return category_; }
  // A new appended library starts on its first category.
  void restart() { category_ = 0; }

  // Refused, with a message for each, when a table file of it is missing.
  Outcome checkFiles() const;
  // Binds the dish tables to it; shown from here on, also when that failed.
  Outcome open();
  // The working copy bound again.
  Outcome leave();
  Result<CategoryButtons> categoryButtons() const;
  QString categoryCaption() const;
  // Filters its dishes on the category shown.
  Outcome showCategory();
  // A category button's caption: false (nothing changed) for an empty one
  // or one its category file does not name.
  Result<bool> chooseCategory(const QString& caption);

  // The menu "追加类别": the working copy's captions in order, and the one
  // of the category the category page showed last (to mark its item).
  struct AppendMenu {
    QStringList captions;
    QString shownCaption;
  };
  Result<AppendMenu> appendMenu() const;
  // Appends the dishes of the category shown to the working copy's category
  // of this caption; false when the caption names none. The count appended
  // comes as a notice.
  Result<bool> appendTo(const QString& caption);

 private:
  Outcome filter();

  DishLibraryTables& lib_;
  DishLibraryFiles& files_;
  int category_ = 0;
  bool shown_ = false;
};

}  // namespace zelk
