#pragma once
// The dish search "菜肴查询" without widgets. While it is open the dish and
// ingredient tables stand still on the category and dish they showed; a
// name part marks the dishes whose names hold it and the dish table shows
// only those. When it ends without a match, the category and its dish come
// back as they were.
#include "core/routines/Outcome.h"

#include <QString>

#include <functional>

class DishLibraryTables;

namespace zelk {

class DishLibraryFiles;

class DishSearch {
 public:
  DishSearch(DishLibraryTables& lib, DishLibraryFiles& files);
  ~DishSearch();
  DishSearch(const DishSearch&) = delete;
  DishSearch& operator=(const DishSearch&) = delete;

  // Refuses an empty text ("请输入食物名称！").
  static Outcome checkText(const QString& text);
  // Whether a dish holds the text; none found comes with "没有此食物".
  Result<bool> search(const QString& text,
                      const std::function<void(int done, int count)>& progress = {});
  bool found() const { return found_; }
  // The display and the filters back as they were for the window; once.
  Outcome end();

 private:
  DishLibraryTables& lib_;
  DishLibraryFiles& files_;
  bool found_ = false;
  int startRow_ = 0;  // the dish shown when the search opened
  bool stopped_ = true;
};

}  // namespace zelk
