/*
 * Answers the nutrition query pages from foods_, an in-memory copy of the food table. start()
 * comes first, then preparePage() refreshes the copy for the food, ranking and similar-food pages;
 * name searches, ranking and comparison read that copy and not the table. Ranking also writes its
 * candidates to the list table. The similar-food page keeps state between calls: a search fills
 * baseFoods_, a selection sets base_, and the comparisons need base_. Work on the food tables runs
 * in zelk::attempt, so engine errors come back as an Outcome.
 */
#include "core/query/QueryModel.h"

#include "core/basedata/Folders.h"
#include "core/ciphers/ScrambledNames.h"
#include "core/datamodule/DayGridView.h"
#include "core/datamodule/DayTableOps.h"
#include "core/datamodule/FoodTables.h"
#include "core/intake/PersonTables.h"
#include "core/query/GuidelineDocuments.h"
#include "core/routines/Attempt.h"
#include "core/tables/Nutrients.h"
#include "platform/table/Table.h"

#include <algorithm>

namespace query {

// Positions without a case fall to mg, so a field in another unit needs its own case. Position 4,
// where rankingPosition_ starts, gives Kcal; 12 has no case and gives mg.
QString rankingUnitCaption(int position) {
  switch (position) {
    case 4: return QStringLiteral("含量(Kcal)");
    case 3:
    case 5:
    case 6:
    case 7:
    case 8: return QStringLiteral("含量(g)");
    case 10:
    case 11:
    case 13:
    case 17:
    case 20:
    case 31:
    case 29: return QStringLiteral("含量(μg)");
    default: return QStringLiteral("含量(mg)");
  }
}

QueryModel::QueryModel(zelk::FoodTables& foods, const intake::PersonTables& person,
                       db::Session& session)
    : tables_(foods), person_(person), session_(session) {}

zelk::Outcome QueryModel::start() {
  return zelk::attempt([&] {
    if (tables_.composition.isOpen()) tables_.composition.setFiltered(false);
  });
}

zelk::Outcome QueryModel::readFoods() {
  // Cleared before the attempt, so a closed table or an engine error leaves an empty list and not
  // the foods of an earlier read. base_ and baseFoods_ stay as the last search left them.
  foods_.clear();
  return zelk::attempt([&] {
    if (!tables_.composition.isOpen()) return;
    // The index must be brought up to date first, since foodsOf() reads the index and not the
    // table.
    tables_.compositionIndex.update(tables_.composition);
    foods_ = foodsOf(tables_.compositionIndex);
  });
}

// The guideline pages fall to the default and need no preparation.
zelk::Outcome QueryModel::preparePage(int page) {
  switch (page) {
    case FoodPage: return prepareFoodPage();
    case RankingPage: return prepareRankingPage();
    case IntakePage: resetDri(); return {};
    case SimilarPage: return readFoods();
    default: return {};
  }
}

// ---- one food -------------------------------------------------------------------

zelk::Outcome QueryModel::prepareFoodPage() {
  zelk::Outcome prepared = readFoods();
  if (!prepared) return prepared;
  return zelk::attempt([&] { tables_.candidates.close(); });
}

QStringList QueryModel::allFoodNames() const { return listFoodNames(foods_, kAllFoods); }

// Two kinds of "nothing" come back: blank text is a failed result without names, while a text
// without a match is a result with an empty list and a warning notice. Callers have to look at the
// notices as well.
zelk::Result<QStringList> QueryModel::searchFoodNames(const QString& text) const {
  const QString t = text.trimmed();
  if (t.isEmpty()) return zelk::Outcome::warning(QStringLiteral("须输入食物名称"));
  QStringList names = listFoodNames(foods_, t);
  zelk::Outcome notices;
  if (names.isEmpty())
    notices.notice(zelk::FailureKind::Warning, QStringLiteral("没有“%1”这个食物。").arg(t));
  return {std::move(names), std::move(notices)};
}

std::optional<Composition> QueryModel::composition(const QString& name) const {
  return compositionOf(foods_, name);
}

// ---- ranking --------------------------------------------------------------------

zelk::Outcome QueryModel::prepareRankingPage() {
  zelk::Outcome prepared = readFoods();
  if (!prepared) return prepared;
  return zelk::attempt([&] { zelk::ResetQueryList(tables_); });
}

// Works in the order parse, choose, write, rank. The answer is computed from the candidates in
// memory, not read back from the list table.
zelk::Result<Ranking> QueryModel::rank(const QString& mostText, const QString& leastText,
                                       const QString& category, zelk::ProgressView* progress) {
  const auto counts = parseRankingCounts(mostText, leastText);
  if (!counts) return counts.outcome();
  const auto candidates = rankingCandidates(foods_, rankingPosition_, category.trimmed());
  {
    // The bar is put away before a table error is told.
    struct Bar {
      zelk::ProgressView* view;
      // The destructor covers both ways out of the block, the normal end and the early return on a
      // table error.
      ~Bar() {
        if (view) view->finish();
      }
    } bar{progress};
    if (progress) {
      // The range is the number of foods, but the bar steps once per candidate: 200 foods with 30
      // candidates give 30 steps in a range of 200. The lower bound of 1 avoids an empty range
      // when there are no foods.
      progress->start(std::max(1, int(foods_.size())));
      for (size_t i = 0; i < candidates.size(); ++i) progress->step();
    }
    zelk::Outcome listed = zelk::attempt([&] {
      // The food page closes this table, so it may have to be set up again here. It is tested once
      // more afterwards: if it is still closed, nothing is written and the ranking is given all
      // the same.
      if (!tables_.candidates.isOpen()) zelk::ResetQueryList(tables_);
      if (tables_.candidates.isOpen()) writeRankingList(tables_.candidates, candidates);
    });
    if (!listed) return listed;
  }
  return rankFoods(candidates, counts.value());
}

// ---- reference intakes ------------------------------------------------------------

std::optional<DriLines> QueryModel::driLines() const {
  std::optional<intake::DriRowValues> row;
  // An empty table name means the person's tables have no reference intakes; the row then comes
  // from the installed file, bound to a table local to that branch.
  if (const db::Table& dri = person_.referenceIntakes; !dri.tableName().isEmpty()) {
    row = readDriRowAside(dri, dri_.row());
  } else {
    db::Table installed(QString(), &session_);
    installed.bind(zelk::folders::kTemp, zelk::scrambled::DriTableFile());
    row = readDriRowAside(installed, dri_.row());
  }
  if (!row) return std::nullopt;
  // The qualifier is needed: inside the class, plain driLines would find this member and not the
  // free function.
  return query::driLines(dri_.choice(), *row);
}

// ---- similar foods ----------------------------------------------------------------

zelk::Result<BaseFoodSearch> QueryModel::searchBaseFood(const QString& text) {
  const QString t = text.trimmed();
  if (t.isEmpty()) return zelk::Outcome::warning(QStringLiteral("请输入食物名称"));
  // A new search drops the old choice, so findSimilarFoods() refuses until selectBaseFood() is
  // called. Blank text returned earlier and leaves the previous search and base food in place.
  baseFoods_ = searchBaseFoods(foods_, t);
  base_.reset();
  BaseFoodSearch found;
  for (const BaseFood& f : baseFoods_) found.names << f.name;
  // No match and a single match share the plain prompt; two or more name the searched text.
  found.prompt = baseFoods_.size() > 1 ? QStringLiteral("选择包含“%1”的食物：").arg(t)
                                       : QStringLiteral("选择食物名称:");
  zelk::Outcome notices;
  if (baseFoods_.empty())
    notices.notice(zelk::FailureKind::Information, QStringLiteral("没有此食物"));
  return {std::move(found), std::move(notices)};
}

// The index counts in the order of the names searchBaseFood() returned. A refused index leaves the
// current base food as it was.
bool QueryModel::selectBaseFood(int index) {
  if (index < 0 || index >= int(baseFoods_.size())) return false;
  base_ = baseFoods_[size_t(index)];
  return true;
}

// Needs base_ to be set, as it is dereferenced untested; findSimilarFoods() checks it first. Each
// row holds one position's values, one for each food of that name.
std::vector<NutrientLine> QueryModel::baseFoodValues(const std::vector<int>& positions) const {
  const auto rows = valuesOfName(foods_, base_->name, positions);
  size_t extra = 0;
  // The empty test keeps size() - 1 from wrapping around. With two positions and a longest row of
  // three values, extra is 2 and the grid gets 2 * (1 + 2) = 6 lines, the last four without a
  // caption.
  for (const auto& r : rows) extra = std::max(extra, r.empty() ? 0 : r.size() - 1);
  std::vector<NutrientLine> lines;
  lines.reserve(positions.size() * (1 + extra));
  // The first food of the name gives the base values; the others follow.
  for (size_t food = 0; food <= extra; ++food) {
    for (size_t i = 0; i < positions.size(); ++i) {
      const auto& values = rows[i];
      // A row shorter than the longest gives empty text, which keeps every food's block as long as
      // the list of positions.
      lines.push_back({food == 0 ? nutrients::name(nutrientOfPosition(positions[i])) : QString(),
                       food < values.size() ? plainText(values[food]) : QString()});
    }
  }
  return lines;
}

zelk::Result<SimilarFoods> QueryModel::findSimilarFoods(const std::vector<int>& positions,
                                                        int similarityPercent) const {
  if (!base_) return zelk::Outcome::information(QStringLiteral("先输入“待查询食物名称”"));
  SimilarFoods out;
  out.baseValues = baseFoodValues(positions);
  // Finding nothing is still a success; it shows in the empty list and the title. The qualifier
  // again picks the free function over this member.
  out.names = query::findSimilarFoods(foods_, *base_, positions, similarityPercent);
  out.title =
      out.names.isEmpty() ? QStringLiteral("未查到相似食物") : QStringLiteral("相似食物查询结果:");
  out.baseTitle = base_->name + QStringLiteral("营养成分");
  return out;
}

std::optional<ComparedFood> QueryModel::compare(const QString& name,
                                                const std::vector<int>& positions) const {
  if (!base_) return std::nullopt;
  ComparedFood out;
  out.title = name + QStringLiteral("营养成分");
  // This is the category of the base food, not of the compared one.
  out.category = base_->category1;
  // Just the first value of each row is used below, so further foods of the same name do not show.
  // An empty row gives empty text, not 0.
  const auto rows = valuesOfName(foods_, name, positions);
  for (size_t i = 0; i < positions.size(); ++i)
    // A compared value below 1E-9 is 0.
    out.values.push_back(
        {nutrients::name(nutrientOfPosition(positions[i])),
         rows[i].empty() ? QString() : plainText(nutrients::nutrientValue(rows[i].front()))});
  return out;
}

// ---- guidelines -------------------------------------------------------------------

QString QueryModel::appFolder() const { return session_.folder ? session_.folder() : QString(); }

// Tries the three documents whichever page is shown. One that fails to load stays an empty
// RtfDocument, without even a paragraph.
GuidelineDocumentSet QueryModel::loadGuidelineDocuments(int shownPage) const {
  GuidelineDocumentSet set;
  // The reference points into set, so assigning through it fills the result directly.
  struct Doc {
    RtfDocument& into;
    QString file;
    int page;
  };
  // PagodaPage has no entry, so a failed load is not reported for it.
  const Doc docs[] = {{set.guideline, guidelineDocument(0), GuidelinePage},
                      {set.pagodaNotes, kPagodaNotesDocument, PagodaNotesPage},
                      {set.specificGroups, kSpecificGroupsDocument, SpecificGroupsPage}};
  for (const Doc& d : docs) {
    const auto loaded = loadDocument(appFolder(), d.file);
    if (loaded) d.into = loaded.value();
    // The document of the page being shown tells when it is missing.
    if (!loaded && d.page == shownPage) set.shownPage = loaded.outcome();
  }
  return set;
}

std::optional<zelk::Result<RtfDocument>> QueryModel::topicDocument(int topic) const {
  const QString file = guidelineDocument(topic);
  // Topic 0 skips this test, so its caller gets whatever loadDocument() answers.
  if (topic > 0 && !documentExists(appFolder(), file)) return std::nullopt;
  return loadDocument(appFolder(), file);
}

}  // namespace query
