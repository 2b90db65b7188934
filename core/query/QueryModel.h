#pragma once
// The nutrition query window without its widgets: the copy of the working
// food table the pages ask about, what each page holds between the user's
// actions (the ranking nutrient, the chosen population group, the base food
// and its search) and the answers as plain values for the window to show.
// Refusals come back as the Outcome that says why.
#include "core/query/DriViewer.h"
#include "core/query/QueryFoods.h"
#include "core/query/RtfReader.h"
#include "core/routines/Outcome.h"

#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

namespace db {
class Session;
}

namespace intake {
class PersonTables;
}

namespace zelk {
class FoodTables;
class ProgressView;
}

namespace query {

// The pages, as the day window's query menu passes them in its tag.
enum QueryPage {
  FoodPage = 0,
  RankingPage = 1,
  IntakePage = 2,
  SimilarPage = 3,
  GuidelinePage = 4,
  PagodaPage = 5,
  PagodaNotesPage = 6,
  SpecificGroupsPage = 7,
};

// The caption of the value column of a ranking grid for a field position:
// "含量(Kcal)", "含量(g)", "含量(μg)" or "含量(mg)".
QString rankingUnitCaption(int position);

// One line of a nutrient grid of the similar-foods page.
struct NutrientLine {
  QString caption;  // the nutrient's name; empty on the rows of a second food
  QString value;
  bool operator==(const NutrientLine&) const = default;
};

struct BaseFoodSearch {
  QStringList names;  // the found foods, first current
  QString prompt;     // "选择食物名称:" or "选择包含“…”的食物："
};

struct SimilarFoods {
  QStringList names;
  QString title;      // "相似食物查询结果:" or "未查到相似食物"
  QString baseTitle;  // the base food's name + "营养成分"
  std::vector<NutrientLine> baseValues;
};

struct ComparedFood {
  QString title;     // the food's name + "营养成分"
  QString category;  // the base food's category
  std::vector<NutrientLine> values;
};

// The three documents the guideline pages show, loaded anew.
struct GuidelineDocumentSet {
  RtfDocument guideline;
  RtfDocument pagodaNotes;
  RtfDocument specificGroups;
  // The missing document of the page being shown; ok when it is there.
  zelk::Outcome shownPage;
};

class QueryModel {
 public:
  // The food tables it copies and ranks into; the person tables for their
  // reference intakes, read through `session` when the day side has none.
  QueryModel(zelk::FoodTables& foods, const intake::PersonTables& person, db::Session& session);

  // ---- the food table ------------------------------------------------------
  // Once, before the first page: the day side's filter on the food table
  // is no business of the queries.
  zelk::Outcome start();
  // A fresh copy of the working food table (none when it is not open).
  zelk::Outcome readFoods();
  const Foods& foods() const { return foods_; }
  // What a page needs before it is shown: the foods read again for the
  // pages that ask about them, the list tables of the food and ranking
  // pages, the reference intakes' choice back at its start.
  zelk::Outcome preparePage(int page);

  // ---- one food (page 0) -----------------------------------------------------
  // The food page lists the names itself; the list table of the ranking
  // page is closed.
  zelk::Outcome prepareFoodPage();
  QStringList allFoodNames() const;
  // The names the name box's text lists. An empty text is refused; a text
  // that lists nothing gives the empty list with its warning as a notice.
  zelk::Result<QStringList> searchFoodNames(const QString& text) const;
  std::optional<Composition> composition(const QString& name) const;

  // ---- ranking (page 1) ------------------------------------------------------
  // The list table emptied for a new ranking.
  zelk::Outcome prepareRankingPage();
  int rankingPosition() const { return rankingPosition_; }
  void selectRankingNutrient(int position) { rankingPosition_ = position; }
  // The foods of the category ranked by the chosen nutrient, the list table
  // written with every candidate on the way. A count box without a whole
  // number above 0 is refused before anything is written; a table error
  // comes back as it is. `progress` shows the candidates among the foods
  // while the list table is written.
  zelk::Result<Ranking> rank(const QString& mostText, const QString& leastText,
                             const QString& category, zelk::ProgressView* progress = nullptr);

  // ---- reference intakes (page 2) ----------------------------------------------
  const DriViewerState& dri() const { return dri_; }
  void resetDri() { dri_.reset(); }
  void selectDriAge(double age) { dri_.selectAge(age); }
  void setDriMale(bool male) { dri_.setMale(male); }
  void setDriActivity(const QString& activity) { dri_.setActivity(activity); }
  void setDriGroup(bool on) { dri_.setGroup(on); }
  void setDriPregnant(bool pregnant) { dri_.setPregnant(pregnant); }
  void setDriStage(int stage) { dri_.setStage(stage); }
  // The lines of the chosen group's row, read through a cursor of its own
  // so that the person's row on the day side stays; nothing when the table
  // or its row cannot be read.
  std::optional<DriLines> driLines() const;

  // ---- similar foods (page 3) ---------------------------------------------------
  // The foods whose name holds the text; the base food is chosen anew. An
  // empty text is refused; no match gives the empty list with its notice.
  zelk::Result<BaseFoodSearch> searchBaseFood(const QString& text);
  // The base food at a place of the last search; false outside it.
  bool selectBaseFood(int index);
  const std::optional<BaseFood>& baseFood() const { return base_; }
  // The base food's values and the similar foods for the selected field
  // positions; refused without a base food.
  zelk::Result<SimilarFoods> findSimilarFoods(const std::vector<int>& positions,
                                              int similarityPercent) const;
  // A similar food's values beside the base food's; nothing without a base.
  std::optional<ComparedFood> compare(const QString& name, const std::vector<int>& positions) const;

  // ---- guidelines (pages 4 to 7) ---------------------------------------------------
  GuidelineDocumentSet loadGuidelineDocuments(int shownPage) const;
  // The document of a topic (0: the guidelines themselves); nothing when a
  // topic's document is missing, which leaves the view as it was.
  std::optional<zelk::Result<RtfDocument>> topicDocument(int topic) const;

 private:
  std::vector<NutrientLine> baseFoodValues(const std::vector<int>& positions) const;
  // The run's application folder, which its table session starts from.
  QString appFolder() const;

  zelk::FoodTables& tables_;
  const intake::PersonTables& person_;
  db::Session& session_;
  Foods foods_;
  int rankingPosition_ = 4;  // 能量
  DriViewerState dri_;
  std::vector<BaseFood> baseFoods_;
  std::optional<BaseFood> base_;
};

}  // namespace query
