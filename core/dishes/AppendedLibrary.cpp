/*
 * Shows a second dish library beside the working copy and appends the dishes of its shown category
 * to a category of that copy. Both libraries share the same table objects and folder; the prefix
 * kTemp selects the appended one, and a call without it means the working copy. open() binds the
 * tables to the appended library and leave() binds them back, so filtering and appending belong
 * between the two.
 */
#include "core/dishes/AppendedLibrary.h"

#include "core/basedata/Folders.h"
#include "core/context/AppContext.h"
#include "core/context/FlagGuard.h"
#include "core/datamodule/DataModuleFlags.h"
#include "core/datamodule/DishLibraryTables.h"
#include "core/dishes/DishCategories.h"
#include "core/dishes/DishLibraryFiles.h"
#include "core/dishes/DishSets.h"
#include "core/routines/Attempt.h"
#include "platform/os/WinPath.h"
#include "platform/table/Table.h"

#include <QFileInfo>

namespace zelk {

namespace {

using folders::kWorking;

const QString kTemp = QStringLiteral("Temp");

bool fileThere(const AppContext& ctx, const QString& relative) {
  return QFileInfo(ctx.appFile(relative)).isFile();
}

}  // namespace

AppendedLibrary::AppendedLibrary(DishLibraryTables& lib, DishLibraryFiles& files)
    : lib_(lib), files_(files) {}

// Both files are tested before failing, so two missing files give two messages. The failure added
// at the end is an empty one, since the notices already say what is missing.
Outcome AppendedLibrary::checkFiles() const {
  const bool parts = fileThere(lib_.context(), kWorking + QStringLiteral("TempCYBaseS.Dat"));
  const bool dishes = fileThere(lib_.context(), kWorking + QStringLiteral("TempCYBaseM.Dat"));
  Outcome missing;
  if (!parts) missing.notice(FailureKind::Information, QStringLiteral("辅库文件 TempCYBaseS 丢失"));
  if (!dishes)
    missing.notice(FailureKind::Information, QStringLiteral("主库文件 TempCYBaseM 丢失"));
  if (!parts || !dishes) missing.fail(Failure{});
  return missing;
}

Outcome AppendedLibrary::open() {
  shown_ = true;
  return files_.OpenWorkingDishLibrary(kTemp);
}

Outcome AppendedLibrary::leave() {
  shown_ = false;
  return files_.OpenWorkingDishLibrary();
}

Result<CategoryButtons> AppendedLibrary::categoryButtons() const {
  return LoadCategoryButtons(lib_.context().appFolder(), kWorking, kTemp, true);
}

QString AppendedLibrary::categoryCaption() const {
  return ReadCategoryCaption(lib_.context().appFolder(), kWorking, category_, kTemp);
}

// The dishes are filtered first and the detail tables after them, with dishRewrite raised across
// both steps.
Outcome AppendedLibrary::filter() {
  FlagGuard rewriting(lib_.flags().dishRewrite);
  return attempt([&] {
    files_.FilterDishCategory(category_);
    files_.filterDetails();
  });
}

Outcome AppendedLibrary::showCategory() { return filter(); }

Result<bool> AppendedLibrary::chooseCategory(const QString& caption) {
  if (caption.isEmpty()) return false;
  const Result<int> found =
      FindCategoryNumber(lib_.context().appFolder(), kWorking, caption, kTemp);
  if (!found) return found.outcome();
  if (found.value() < 0) return false;
  // Changed only once the caption is found, so an unknown caption or a missing file leaves the
  // shown category alone.
  category_ = found.value();
  if (Outcome filtered = filter(); !filtered) return filtered;
  return true;
}

Result<AppendedLibrary::AppendMenu> AppendedLibrary::appendMenu() const {
  const Result<QStringList> captions =
      CategoryCaptionsInOrder(lib_.context().appFolder(), kWorking);
  if (!captions.ok()) return Outcome::error(QStringLiteral("CyButton.lbs 文件丢失.[Error 007]"));
  AppendMenu menu;
  menu.captions = captions.value();
  // Found by its caption: items have no gaps, categories may.
  const int shown = files_.dishCategory;
  // A value outside 0 to 15, such as the 16 that stands for all dishes, leaves shownCaption empty
  // and no item to mark.
  if (shown >= 0 && shown < 16)
    menu.shownCaption = ReadCategoryCaption(lib_.context().appFolder(), kWorking, shown);
  return menu;
}

// The caption is looked up without the prefix, in the working copy's category file, unlike
// chooseCategory, which searches the appended library's own.
Result<bool> AppendedLibrary::appendTo(const QString& caption) {
  const Result<int> target = FindCategoryNumber(lib_.context().appFolder(), kWorking, caption);
  if (!target) return target.outcome();
  if (target.value() < 0) return false;
  for (db::Table* t : {&lib_.dishes, &lib_.ingredients, &lib_.texts}) t->disableControls();
  const Result<int> appended = AppendDishesToCategory(lib_, target.value());
  // Switched back on before any result is looked at, so a failed append does not leave the tables
  // without their controls.
  for (db::Table* t : {&lib_.texts, &lib_.ingredients, &lib_.dishes}) t->enableControls();
  // The category filter is set again also after a failed append. If both fail, the filter's
  // failure is the one returned.
  if (Outcome filtered = filter(); !filtered) return filtered;
  if (!appended) return appended.outcome();
  Outcome done = appended.outcome();
  // With nothing appended the library state stays as it was and no count is reported, yet the
  // result is still true. Three dishes give 追加完毕 and (3个菜肴已追加).
  if (appended.value() > 0) {
    files_.state = DishLibraryState::Changed;
    done.notice(FailureKind::Information,
                QStringLiteral("追加完毕\r(%1个菜肴已追加)").arg(appended.value()));
  }
  return Result<bool>(true, std::move(done));
}

}  // namespace zelk
