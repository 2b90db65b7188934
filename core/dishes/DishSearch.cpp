#include "core/dishes/DishSearch.h"

#include "core/context/FlagGuard.h"
#include "core/datamodule/DataModuleFlags.h"
#include "core/datamodule/DishLibraryTables.h"
#include "core/dishes/DishLibraryFiles.h"
#include "core/dishes/DishSets.h"
#include "core/routines/Attempt.h"
#include "platform/table/Table.h"

namespace zelk {

DishSearch::DishSearch(DishLibraryTables& lib, DishLibraryFiles& files) : lib_(lib), files_(files) {
  // The grids stand still on the category and dish they show; the search
  // reads every dish through a table of its own.
  lib_.dishes.disableControls();
  lib_.ingredients.disableControls();
  db::Table& m = lib_.dishes;
  if (m.isOpen() && !m.isEmpty()) startRow_ = m.recNo();
}

// On the way out a failure only means the display stays as the search left it.
DishSearch::~DishSearch() { (void)end(); }

Outcome DishSearch::checkText(const QString& text) {
  if (text.isEmpty()) return Outcome::informationWithYes(QStringLiteral("请输入食物名称！"));
  return {};
}

Result<bool> DishSearch::search(const QString& text,
                                const std::function<void(int done, int count)>& progress) {
  Result<bool> hit = SearchDishByName(lib_, text, files_.dishCategory, progress);
  if (!hit.ok()) return hit;
  if (hit.value()) {
    found_ = true;
    return hit;
  }
  Outcome none = hit.outcome();
  none.noticeWithYes(FailureKind::Information, QStringLiteral("没有此食物"));
  return Result<bool>(false, std::move(none));
}

Outcome DishSearch::end() {
  if (!stopped_) return {};
  stopped_ = false;
  return attempt([&] {
    // Without a match the category and its dish show again, as they were.
    db::Table& m = lib_.dishes;
    if (!found_) {
      FlagGuard rewriting(lib_.flags().dishRewrite);
      files_.FilterDishCategory(files_.dishCategory);
      if (startRow_ >= 1 && startRow_ <= m.recordCount()) m.setRecNo(startRow_);
    }
    lib_.ingredients.enableControls();
    lib_.dishes.enableControls();
    FlagGuard rewriting(lib_.flags().dishRewrite);
    files_.filterDetails();
  });
}

}  // namespace zelk
