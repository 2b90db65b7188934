/*
 * Searches dishes by name, copies the shown dishes of one library into a category of the working
 * library, and empties the working library. While tables are rewritten or moved, flags of the data
 * module are raised by scope guards. The search and the copy read or write through tables of their
 * own and collect their changes in batches. A dish, its ingredients and its text belong together
 * by the link field, so a copied dish gets its new link in all three tables.
 */
#include "core/context/AppContext.h"
#include "core/dishes/DishSets.h"

#include "core/basedata/Folders.h"
#include "core/context/FlagGuard.h"
#include "core/datamodule/DataModuleFlags.h"
#include "core/datamodule/DishLibraryTables.h"
#include "core/dishes/DishLibraryFiles.h"
#include "core/routines/Attempt.h"
#include "core/settings/Settings.h"
#include "core/tables/BlankValue.h"
#include "core/tables/DayFields.h"
#include "platform/table/Editing.h"
#include "platform/table/Table.h"

#include <QSet>

namespace zelk {
namespace {

using dayfields::kName;
using dayfields::kLink;
using dayfields::kCategory;
// The search writes this mark and filters by it; the append leaves it out of the copied columns,
// so marks do not travel between libraries.
const QString kMark = QStringLiteral("CxBJ");
using dayfields::kIngredientName;

// Puts the sentence for the user on the first line and the engine's own text below it. The outcome
// passed in must be a failed one, since failure() is read.
Outcome engineFailure(const QString& what, const Outcome& failed) {
  return Outcome::error(what + QLatin1Char('\n') + failed.failure().text);
}

// The fields of `from` that `to` has too (by name, regardless of case), as
// column pairs, without the ones left out.
std::vector<std::pair<int, int>> sharedColumns(const db::Table& from, const db::Table& to,
                                               const QStringList& leftOut = {}) {
  // Pairs are (source position, target position). With source fields Name, CxBJ, y01, target
  // fields CxBJ, Name, y01 and CxBJ left out, the result is (0,1) and (2,2).
  std::vector<std::pair<int, int>> out;
  const db::FieldDefs defs = from.fieldDefs();
  for (int i = 0; i < int(defs.size()); ++i) {
    if (leftOut.contains(defs[size_t(i)].name, Qt::CaseInsensitive)) continue;
    const int j = to.fieldIndex(defs[size_t(i)].name);
    if (j >= 0) out.emplace_back(i, j);
  }
  return out;
}

// Appends to `to` the non-empty values of view row `row` of `from`.
void copyRow(const db::Table& from, int row, db::Table& to,
             const std::vector<std::pair<int, int>>& columns) {
  // The new row is left unposted: the caller still has to set the target's link over the copied
  // one and then post.
  to.append();
  for (const auto& [i, j] : columns) {
    const QVariant v = from.valueAt(row, i);
    if (!IsBlankValue(v)) to.field(j).setValue(v);
  }
}

}  // namespace

// ---- search -----------------------------------------------------------------------

Result<bool> SearchDishByName(DishLibraryTables& lib, const QString& text, int category,
                              const std::function<void(int, int)>& progress) {
  if (text.isEmpty()) return Outcome::information(QStringLiteral("请输入食物名称！"));
  db::Table& m = lib.dishes;
  if (!m.isOpen()) return false;
  FlagGuard rewriting(lib.flags().dishRewrite);
  bool matched = false;
  Outcome searched = attempt([&] {
    // An edit still open in the shown table has to be settled before a second table rewrites the
    // same rows.
    if (db::editing(m)) m.checkBrowseMode();
    // Every row of the file is rewritten, through a table of its own so that
    // no view moves row by row.
    db::Table all(QString(), m.session());
    all.bind(m.databaseName(), m.tableName());
    all.open();
    const int nameCol = all.fieldIndex(kName);
    const int count = all.recordCount();
    db::Batch batch(all);
    int done = 0;
    // The scan goes on after the first hit, because later rows may need a mark set or an old one
    // cleared. recNo counts from 1 and valueAt from 0, hence the minus one below.
    for (all.first(); !all.eof(); all.next()) {
      // QString holds whole characters: a match never runs across two.
      const bool hit = all.valueAt(all.recNo() - 1, nameCol).toString().contains(text);
      matched = matched || hit;
      const QString mark = hit ? QStringLiteral("*") : QString();
      // Rows whose mark is already right are not posted, so repeating a search writes nothing.
      if (all.field(kMark).asString() != mark) {
        all.edit();
        all.setValue(kMark, mark);
        all.post();
      }
      if (progress) progress(++done, count);
    }
    batch.commit();
    // The marks were written through another table, so the shown one has to read them again before
    // it filters by them.
    m.refresh();
    // Without a match, a category from 0 to 15 gets its filter back; a number outside that range,
    // such as -1, shows the whole library.
    if (matched) {
      m.applyFilter(db::Filter::marked(kMark));
    } else if (category >= 0 && category < 16) {
      m.applyFilter(db::Filter::equals(kCategory, QString::number(category)));
    } else {
      m.setFiltered(false);
    }
  });
  if (!searched) return engineFailure(QStringLiteral("菜肴查询失败"), searched);
  return matched;
}

// ---- the appended library ---------------------------------------------------------

DuplicateAnswer AskAboutDuplicate(Prompter& prompter, const QString& name) {
  const int answer = prompter.question(
      QString(),
      {QString(),
       QStringLiteral("  菜肴“") + name + QStringLiteral("”已存在，点击下面按钮选择操作")},
      {QStringLiteral("不追加"), QStringLiteral("自动追加"), QStringLiteral("取消")}, 0);
  // Answers are button positions, so the order of the labels above and these tests must change
  // together.
  if (answer == 0) return DuplicateAnswer::Skip;
  if (answer == 1) return DuplicateAnswer::SkipAll;
  return DuplicateAnswer::Cancel;  // 取消, or the dialog closed
}

Result<int> AppendDishesToCategory(DishLibraryTables& lib, int target,
                                   const std::function<DuplicateAnswer(const QString&)>& ask,
                                   const std::function<void(int, int)>& progress) {
  // The same range of 0 to 15 as in the search. The number becomes both the category value and the
  // start of the link key.
  if (target < 0 || target > 15) return Outcome::warning(QStringLiteral("没有这个菜肴类别。"));
  db::Table& shown = lib.dishes;
  if (!shown.isOpen()) return 0;
  const QString number = QString::number(target);
  int appended = 0;
  FlagGuard rewriting(lib.flags().dishRewrite);
  FlagGuard loading(lib.flags().libraryLoading);
  Outcome copied = attempt([&] {
    // The appended library's rows are read through tables of their own.
    db::Table fromParts(QString(), lib.ingredients.session());
    db::Table fromTexts(QString(), lib.texts.session());
    fromParts.bind(lib.ingredients.databaseName(), lib.ingredients.tableName());
    // A library without an ingredient or text table is accepted; its dishes are then copied
    // without those rows.
    const bool hasParts = fromParts.exists();
    if (hasParts) fromParts.open();
    fromTexts.bind(lib.texts.databaseName(), lib.texts.tableName());
    const bool hasTexts = !lib.texts.tableName().isEmpty() && fromTexts.exists();
    if (hasTexts) fromTexts.open();

    db::Table& toParts = lib.appendedIngredients;
    db::Table& toTexts = lib.appendedTexts;
    db::Table& toDishes = lib.appendedDishes;
    toParts.bind(folders::kWorking, QStringLiteral("CYBaseS.dat"));
    toTexts.bind(folders::kWorking, QStringLiteral("CYBaseT.dat"));
    toDishes.bind(folders::kWorking, QStringLiteral("CYBaseM.dat"));
    // Closes the target tables on every way out, including an exception from one of the opens.
    // Being declared before the batches, it is destroyed after them, so the batches end while
    // their tables are still open.
    struct Closing {
      db::Table* tables[3];
      ~Closing() {
        for (db::Table* t : tables) t->close();
      }
    } closing{{&toParts, &toTexts, &toDishes}};
    toParts.open();
    toTexts.open();
    toDishes.open();

    // The names the target category has.
    QSet<QString> names;
    // Names count as duplicates within the target category alone. The filter comes off again
    // before rows are appended.
    toDishes.applyFilter(db::Filter::equals(kCategory, number));
    const int toName = toDishes.fieldIndex(kName);
    for (int r = 0; r < toDishes.recordCount(); ++r)
      names.insert(toDishes.valueAt(r, toName).toString());
    toDishes.setFiltered(false);

    const auto dishColumns = sharedColumns(shown, toDishes, {kMark});
    const auto partColumns =
        hasParts ? sharedColumns(fromParts, toParts) : std::vector<std::pair<int, int>>{};
    const auto textColumns =
        hasTexts ? sharedColumns(fromTexts, toTexts) : std::vector<std::pair<int, int>>{};
    const int nameCol = shown.fieldIndex(kName);
    const int linkCol = shown.fieldIndex(kLink);
    const int partNameCol = hasParts ? fromParts.fieldIndex(kIngredientName) : -1;

    db::Batch partBatch(toParts), textBatch(toTexts), dishBatch(toDishes);
    bool skipAll = false;
    const int count = shown.recordCount();
    for (int row = 0; row < count; ++row) {
      if (progress) progress(row + 1, count);
      const QString name = shown.valueAt(row, nameCol).toString();
      // A dish without a name has nothing to be found by: none of its rows
      // are taken.
      if (name.isEmpty()) continue;
      // The set also grows with the dishes copied in this run: of two shown dishes with the same
      // new name, the first is copied and the second is a duplicate.
      if (names.contains(name)) {
        if (skipAll) continue;
        const DuplicateAnswer a = ask ? ask(name) : AskAboutDuplicate(lib.prompter(), name);
        // Leaves the loop but not the lambda, so the commits below still keep what was copied.
        if (a == DuplicateAnswer::Cancel) break;
        if (a == DuplicateAnswer::SkipAll) skipAll = true;
        continue;
      }
      const QString fromLink = shown.valueAt(row, linkCol).toString();
      // The key is the category number followed by the name: target 3 and 米饭 give 3米饭.
      const QString link = number + name;
      // Without a source link the detail rows cannot be looked up; the dish row itself is still
      // copied.
      if (hasParts && !fromLink.isEmpty()) {
        fromParts.applyFilter(db::Filter::equals(kLink, fromLink));
        for (int r = 0; r < fromParts.recordCount(); ++r) {
          if (fromParts.valueAt(r, partNameCol).toString().isEmpty()) continue;
          copyRow(fromParts, r, toParts, partColumns);
          // copyRow may have brought over the source's link and category. Overwriting them ties
          // the ingredient to the new dish.
          toParts.setValue(kLink, link);
          toParts.setValue(kCategory, number);
          toParts.post();
        }
      }
      if (hasTexts && !fromLink.isEmpty()) {
        fromTexts.applyFilter(db::Filter::equals(kLink, fromLink));
        if (!fromTexts.isEmpty()) {
          // One text row is taken per dish, the first one under the link.
          copyRow(fromTexts, 0, toTexts, textColumns);
          toTexts.setValue(kLink, link);
          toTexts.post();
        }
      }
      copyRow(shown, row, toDishes, dishColumns);
      toDishes.setValue(kLink, link);
      toDishes.setValue(kCategory, number);
      toDishes.post();
      names.insert(name);
      ++appended;
    }
    // Reached after the last dish and after Cancel alike; an exception skips the remaining commits
    // and leads to the failure message below.
    partBatch.commit();
    textBatch.commit();
    dishBatch.commit();
  });
  if (!copied) return engineFailure(QStringLiteral("菜肴追加失败，本次追加的菜肴未保留。"), copied);
  return appended;
}

// ---- clearing ---------------------------------------------------------------------

Result<bool> ConfirmClearLibrary(DishLibraryFiles& files, DishLibraryTables& lib,
                                 const QString& question) {
  db::Table& m = lib.dishes;
  // The filters come off first, so the emptiness test below sees the whole library and not just
  // one category.
  const Outcome unfiltered = attempt([&] {
    FlagGuard rewriting(lib.flags().dishRewrite);
    if (lib.ingredients.isOpen()) lib.ingredients.setFiltered(false);
    if (m.isOpen()) m.setFiltered(false);
  });
  if (!unfiltered) return unfiltered;
  // A closed or empty library is cleared without a question. An answer other than Yes counts as
  // No.
  if (m.isOpen() && !m.isEmpty() &&
      lib.prompter().message(PromptKind::Information, QString(),
                             QStringLiteral("  ") + question + QStringLiteral("，继续吗？\n"),
                             PromptButtons::YesNo) != PromptAnswer::Yes) {
    // After No, the category filter and the details view removed above are put back.
    const Outcome filtered = attempt([&] {
      FlagGuard rewriting(lib.flags().dishRewrite);
      files.FilterDishCategory(files.dishCategory);
      files.filterDetails();
    });
    if (!filtered) return filtered;
    return false;
  }
  {
    // The enclosing block drops this flag before the final reopening below.
    FlagGuard loading(lib.flags().libraryLoading);
    files.closeTables();
    Outcome emptied = attempt([&] {
      // The text rows go with the dishes: a new dish of a cleared name must
      // not find the old texts under its link key.
      for (const char* name : {"CYBaseS.dat", "CYBaseM.dat", "CYBaseT.dat"}) {
        db::Table t(QString(), &lib.context().tableSession);
        t.bind(folders::kWorking, QString::fromLatin1(name));
        // A table file that does not exist is passed over, not treated as a failure.
        if (t.exists()) t.emptyTable();
      }
    });
    if (!emptied) {
      (void)files.OpenWorkingDishLibrary();  // the failure below is the one to report
      return engineFailure(QStringLiteral("菜肴库清除失败"), emptied);
    }
  }
  Outcome opened = files.OpenWorkingDishLibrary();
  if (!opened) return opened;
  // Written last, so a failed emptying or reopening leaves the stored option as it was.
  WriteOptionString(lib.context(), dishlib::kSection, dishlib::kFileKey, QString());
  return true;
}

}  // namespace zelk
