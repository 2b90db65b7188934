#include "core/dishes/DishSearch.h"

#include "core/context/FlagGuard.h"
#include "core/datamodule/DataModule.h"
#include "core/dishes/DishLibraryFiles.h"
#include "core/dishes/DishSets.h"
#include "platform/table/Table.h"

namespace zelk {

DishSearch::DishSearch(DataModule& dm, DishLibraryFiles& files) : dm_(dm), files_(files) {
  // The grids stand still on the category and dish they show; the search
  // reads every dish through a table of its own.
  dm_.DBTable_CyBaseM.disableControls();
  dm_.DBTable_CyBaseS.disableControls();
  db::Table& m = dm_.DBTable_CyBaseM;
  if (m.isOpen() && !m.isEmpty()) startRow_ = m.recNo();
}

DishSearch::~DishSearch() { end(); }

Outcome DishSearch::checkText(const QString& text) {
  if (text.isEmpty()) return Outcome::information(QStringLiteral("请输入食物名称！"));
  return {};
}

Result<bool> DishSearch::search(const QString& text,
                                const std::function<void(int done, int count)>& progress) {
  Result<bool> hit = SearchDishByName(dm_, text, files_.dishCategory, progress);
  if (!hit.ok()) return hit;
  if (hit.value()) {
    found_ = true;
    return hit;
  }
  Outcome none = hit.outcome();
  none.notice(FailureKind::Information, QStringLiteral("没有此食物"));
  return Result<bool>(false, std::move(none));
}

void DishSearch::end() {
  if (!stopped_) return;
  stopped_ = false;
  // Without a match the category and its dish show again, as they were.
  db::Table& m = dm_.DBTable_CyBaseM;
  if (!found_) {
    FlagGuard rewriting(dm_.flags.dishRewrite);
    files_.FilterDishCategory(files_.dishCategory);
    if (startRow_ >= 1 && startRow_ <= m.recordCount()) m.setRecNo(startRow_);
  }
  dm_.DBTable_CyBaseS.enableControls();
  dm_.DBTable_CyBaseM.enableControls();
  FlagGuard rewriting(dm_.flags.dishRewrite);
  files_.filterDetails();
}

}  // namespace zelk
