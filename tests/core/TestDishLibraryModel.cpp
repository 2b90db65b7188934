// The dish library window's model: the category shown and its status line,
// adding, naming, renaming and deleting dishes, entering and deleting
// ingredients, and the refusals it hands back with their messages; the
// dish search the window opens.
#include "core/dishes/DishLibraryModel.h"
#include "core/dishes/DishSearch.h"
#include "tests/core/DishLibraryRig.h"

namespace {

using namespace dishrig;

// The fixture adds two tables to the rig's library before it builds the model: a food composition
// table with two foods, 番茄 and 鸡蛋, and an empty query list. Tests drive the model and then read
// the tables through m() and s(), so they check both what the model reports and which rows it has
// written or filtered.
class DishLibraryModelTest : public DishLibraryRig {
 protected:
  std::unique_ptr<zelk::DishLibraryModel> model;

  void SetUp() override {
    // The rig has to be set up first, as the lines below work on its dm and files.
    DishLibraryRig::SetUp();
    createWith(layouts::Layout::FoodComposition, QStringLiteral("Temp_"),
               QStringLiteral("SWCF.dat"),
               {food(QStringLiteral("04002"), QStringLiteral("番茄"), {{0, 94.4}, {1, 20}},
                     QStringLiteral("蔬菜类及制品")),
                food(QStringLiteral("11001"), QStringLiteral("鸡蛋"), {{0, 74}, {1, 144}},
                     QStringLiteral("蛋类及制品"))});
    createWith(layouts::Layout::QueryList, QStringLiteral("SdbFile"), QStringLiteral("ListCx.dat"),
               {});
    // Binding and opening come after createWith, which makes the SWCF.dat table that is opened
    // here under the same alias.
    dm->foods.composition.bind(QStringLiteral("Temp_"), QStringLiteral("SWCF.dat"));
    dm->foods.composition.open();
    model = std::make_unique<zelk::DishLibraryModel>(ctx, *dm, *files);
  }
  void TearDown() override {
    // The model was built on the rig's ctx, dm and files, so it goes before the base class takes
    // those down.
    model.reset();
    DishLibraryRig::TearDown();
  }
  db::Table& m() { return dm->dishLibrary.dishes; }
  db::Table& s() { return dm->dishLibrary.ingredients; }
  // A new dish of the category shown, named.
  void addNamedDish(const QString& name) {
    // A failed ASSERT in a helper returns from the helper only; the calling test runs on and will
    // probably fail at its next check.
    ASSERT_TRUE(model->addDish().ok());
    // Two layers are checked here: the call's result must be good, and the optional inside it must
    // hold something, since a good result alone doesn't mean that a new dish was begun.
    ASSERT_TRUE(model->startDish().value().has_value());
    ASSERT_TRUE(model->nameDish(name).ok());
  }
};

TEST_F(DishLibraryModelTest, ACategoryFiltersTheDishesAndNamesItsCountInTheStatusLine) {
  (void)model->showCategory(3);
  EXPECT_EQ(model->shownCategory(), 3);
  EXPECT_EQ(ctx.dishCategory, 3);
  EXPECT_EQ(column(m(), QStringLiteral("Name")),
            (QStringList{QStringLiteral("番茄炒蛋"), QStringLiteral("蛋糕")}));
  // The status line starts with a space, then gives the category caption and the count of the rows
  // shown, here the 2 dishes listed above.
  EXPECT_EQ(model->dishCountStatus(), QStringLiteral(" 荤素菜类 2 种菜肴"));
  const zelk::DishLibraryView first = model->currentDish().value();
  EXPECT_TRUE(first.hasDish);
  EXPECT_EQ(first.name, QStringLiteral("番茄炒蛋"));
  EXPECT_EQ(first.categoryCaption, QStringLiteral("荤素菜类"));
  EXPECT_EQ(first.margin, 40);
  EXPECT_EQ(first.row, 0);
  EXPECT_EQ(first.panel.total, QStringLiteral("400"));
  EXPECT_EQ(column(s(), QStringLiteral("原料名称")),
            (QStringList{QStringLiteral("番茄"), QStringLiteral("鸡蛋")}));

  // The ingredients follow the selected dish: 蛋糕 has none, so the table that held two rows a
  // moment ago now reads empty.
  ASSERT_TRUE(model->selectDish(1).ok());
  EXPECT_EQ(model->currentDish().value().name, QStringLiteral("蛋糕"));
  EXPECT_TRUE(column(s(), QStringLiteral("原料名称")).isEmpty());
  EXPECT_TRUE(model->moveDish(-1).value());
  EXPECT_FALSE(model->moveDish(-1).value());  // the first dish stays
  EXPECT_EQ(model->currentDish().value().name, QStringLiteral("番茄炒蛋"));

  (void)model->showCategory(zelk::kAllCategories);
  EXPECT_EQ(model->dishCountStatus(), QStringLiteral(" 全部 3 种菜肴"));
  (void)model->showCategory(9);  // a category without dishes says nothing
  // With no dish to show, currentDish() still gives a value, and its hasDish is false; callers
  // test that flag, not the result.
  EXPECT_EQ(model->dishCountStatus(), QString());
  EXPECT_FALSE(model->currentDish().value().hasDish);
  EXPECT_EQ(model->categoryOfCaption(QStringLiteral("荤菜类")).value(), 1);
  // An unknown caption isn't an error: it falls back to all categories.
  EXPECT_EQ(model->categoryOfCaption(QStringLiteral("无此类")).value(), zelk::kAllCategories);
  EXPECT_TRUE(dialogs->calls().empty());
}

TEST_F(DishLibraryModelTest, ANewDishIsNamedInItsCategoryAndLeadsToItsFirstIngredient) {
  (void)model->showCategory(3);
  addNamedDish(QStringLiteral("炒青菜"));
  // Naming and finishing are two steps. nameDish leaves the state at NameAccepted; finishDishName
  // moves it to Changed and tells the caller where to go next, here to a new ingredient because
  // the dish has none yet.
  EXPECT_EQ(files->state, zelk::DishLibraryState::NameAccepted);
  zelk::Outcome outcome;
  EXPECT_EQ(model->finishDishName(outcome), zelk::DishNameStep::NewIngredient);
  EXPECT_TRUE(outcome.ok());
  EXPECT_EQ(files->state, zelk::DishLibraryState::Changed);
  EXPECT_EQ(model->currentDish().value().name, QStringLiteral("炒青菜"));
  // The link is the category number followed by the dish name, so category 3 and 炒青菜 give 3炒青菜.
  // Ingredient rows carry the same text, which is why a rename has to rewrite them.
  EXPECT_EQ(m().field(kLink).asString(), QStringLiteral("3炒青菜"));
  EXPECT_EQ(model->shownDishCount(), 3);

  // A new ingredient row taken back without a name leaves the dish without.
  ASSERT_EQ(model->startIngredient().value(), std::optional<int>(0));
  EXPECT_TRUE(model->enteringNewIngredient());
  // The two empty-looking answers differ: an optional holding -1 means a row was dropped and none
  // is left, while nullopt, on the second call, means there was nothing to drop.
  EXPECT_EQ(model->dropUnnamedIngredient().value(), std::optional<int>(-1));
  EXPECT_FALSE(model->hasIngredient());
  EXPECT_EQ(model->dropUnnamedIngredient().value(), std::nullopt);

  // The rename of a dish with ingredients leads to its rows and relinks them.
  ASSERT_TRUE(model->selectDish(0).ok());
  ASSERT_EQ(model->currentDish().value().name, QStringLiteral("番茄炒蛋"));
  ASSERT_EQ(model->renameDish(), std::optional<int>(0));
  ASSERT_TRUE(model->nameDish(QStringLiteral("西红柿炒蛋")).ok());
  EXPECT_EQ(model->finishDishName(outcome), zelk::DishNameStep::IngredientRows);
  // Both ingredient rows must carry the new link; a row left with the old name would no longer
  // belong to the dish.
  EXPECT_EQ(column(s(), kLink),
            (QStringList{QStringLiteral("3西红柿炒蛋"), QStringLiteral("3西红柿炒蛋")}));
  EXPECT_TRUE(dialogs->calls().empty());
}

TEST_F(DishLibraryModelTest, RefusalsComeBackWithTheirMessageAndLeaveTheLibraryAsItWas) {
  struct Case {
    const char* what;
    // The model is passed in, not captured, because the loop builds a new one for each case.
    std::function<zelk::Outcome(zelk::DishLibraryModel&)> run;
    zelk::FailureKind kind;
    const char* text;
  };
  using Model = zelk::DishLibraryModel;
  const Case cases[] = {
      {"add in all categories", [](Model& md) { return md.addDish().outcome(); },
       zelk::FailureKind::Warning, "请选择菜肴类别"},
      {"double click in all categories", [](Model& md) { return md.addDishByGrid(); },
       zelk::FailureKind::Information, "请选择菜肴类别"},
      {"a name taken in another category",
       [](Model& md) {
         (void)md.showCategory(3);
         (void)md.startDish();
         // 红烧肉 isn't one of the two dishes of category 3, so the refusal shows that the name check
         // looks beyond the rows on view.
         return md.nameDish(QStringLiteral("红烧肉"));
       },
       zelk::FailureKind::Information, "在本类菜肴中，已有相同菜名，不能重复录入。"},
      {"an empty name by Enter",
       [](Model& md) {
         (void)md.showCategory(3);
         (void)md.startDish();
         zelk::Outcome refused;
         EXPECT_EQ(md.finishDishName(refused), zelk::DishNameStep::Empty);
         return refused;
       },
       zelk::FailureKind::Information, "菜肴名称不能为空！"},
      {"an ingredient of a dish being named",
       [](Model& md) {
         (void)md.showCategory(3);
         (void)md.startDish();
         zelk::Outcome refused;
         // No list callback is given: the refusal has to come from the unnamed dish, before any
         // food is looked up.
         EXPECT_EQ(md.enterIngredientName(QStringLiteral("番茄"), -1, {}, refused),
                   zelk::IngredientNameStep::Refused);
         return refused;
       },
       zelk::FailureKind::Information, "菜肴名称不能为空\r先要在左框中添加菜肴名称。"},
      {"a picker for a dish being named",
       [](Model& md) {
         (void)md.showCategory(3);
         (void)md.startDish();
         return md.checkDishTakesIngredients();
       },
       zelk::FailureKind::Information, "菜肴名称不能为空\r先要在左框中添加菜肴名称。"},
      {"a picker in an empty category",
       [](Model& md) {
         (void)md.showCategory(9);
         // A category with no dish at all is refused with the same message as a dish that still
         // lacks its name.
         return md.checkDishTakesIngredients();
       },
       zelk::FailureKind::Information, "菜肴名称不能为空\r先要在左框中添加菜肴名称。"},
      {"the calculator on a row without a food",
       [](Model& md) {
         (void)md.showCategory(3);
         (void)md.startIngredient();
         return md.checkIngredientNamed();
       },
       zelk::FailureKind::Warning, " 请先录入食物名称！"},
      {"a margin of 100",
       [](Model& md) {
         (void)md.showCategory(3);
         // The stored margin is 40, so 100 counts as a change and setMargin gets as far as its
         // limit. Reading 40 again afterwards shows that the refused value wasn't kept.
         EXPECT_TRUE(md.marginDiffers(100).value());
         zelk::Outcome refused = md.setMargin(100);
         EXPECT_EQ(md.currentDish().value().margin, 40);
         return refused;
       },
       zelk::FailureKind::Information, "毛利率须小于100%，售价未改。"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The test framework has already run SetUp once and will run TearDown once at the end. Tearing
    // down first and setting up again keeps the pairs balanced and gives each case a fresh
    // library.
    TearDown();
    SetUp();
    (void)model->showCategory(zelk::kAllCategories);
    const zelk::Outcome refused = c.run(*model);
    ASSERT_FALSE(refused.ok());
    EXPECT_EQ(refused.failure().kind, c.kind);
    EXPECT_EQ(refused.failure().text, QString::fromUtf8(c.text));
    // Three dishes and three ingredients are the full library, so a row begun by startDish or
    // startIngredient in a refused case must not be counted here.
    EXPECT_EQ(working("CYBaseM.dat", "Name").size(), 3);
    EXPECT_EQ(working("CYBaseS.dat", "原料名称").size(), 3);
    EXPECT_TRUE(dialogs->calls().empty());
  }
}

// What the engine refuses comes back as the operation's failure, the
// engine's text its only message, and the model shows nothing itself.
TEST_F(DishLibraryModelTest, AWriteTheEngineRefusesIsTheOperationsFailure) {
  struct Case {
    const char* what;
    bool onIngredients;  // the refusing table: the ingredients, else the dishes
    std::function<zelk::Outcome(zelk::DishLibraryModel&)> run;
  };
  using Model = zelk::DishLibraryModel;
  const Case cases[] = {
      {"the margin", false, [](Model& md) { return md.setMargin(30); }},
      {"a dish's new name", false,
       [](Model& md) { return md.nameDish(QStringLiteral("西红柿炒蛋")); }},
      {"an amount", true, [](Model& md) { return md.setAmount(120); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TearDown();
    SetUp();
    // Showing category 3 puts the model on 番茄炒蛋 and its first ingredient, so each operation has a
    // row to write. The new values differ from the stored ones, such as margin 30 against 40.
    ASSERT_TRUE(model->showCategory(3).ok());
    db::Table& refusing = c.onIngredients ? s() : m();
    // The hook throws just before the row is posted, standing in for a failed write. The model has
    // to catch the db::Error and hand back its text in the Outcome.
    refusing.beforePost = [](db::Table&) { throw db::Error(QStringLiteral("写入失败")); };
    const zelk::Outcome refused = c.run(*model);
    // The hook comes off at once, so that no later post, such as one during the next TearDown,
    // throws outside the model.
    refusing.beforePost = nullptr;
    EXPECT_FALSE(refused.ok());
    EXPECT_EQ(refused.texts(), QStringList{QStringLiteral("写入失败")});
    EXPECT_TRUE(dialogs->calls().empty());
  }
}

TEST_F(DishLibraryModelTest, DeletingAsksByNameAndTheAnswerNoKeepsTheRows) {
  (void)model->showCategory(3);
  dialogs->answer(ui::MsgResult::No);
  const zelk::Outcome kept = model->deleteDish(true);
  // An answer of No gives an outcome that isn't ok but carries no text. Callers can tell it from a
  // real failure by that, and have no message to show.
  EXPECT_FALSE(kept.ok());
  EXPECT_TRUE(kept.texts().isEmpty());
  ASSERT_EQ(dialogs->calls().size(), 1u);
  EXPECT_EQ(dialogs->calls()[0].text,
            QStringLiteral("将要删除“番茄炒蛋”及其全部配料，\r确定删除吗？"));
  EXPECT_EQ(model->shownDishCount(), 2);

  dialogs->answer(ui::MsgResult::Yes);
  // The ingredient deleted is the current one, 番茄, the first row of 番茄炒蛋, so 鸡蛋 remains.
  ASSERT_TRUE(model->deleteIngredient(true).ok());
  EXPECT_EQ(dialogs->calls().back().text, QStringLiteral("将要删除“番茄”\n\n继续吗？"));
  EXPECT_EQ(column(s(), QStringLiteral("原料名称")), QStringList{QStringLiteral("鸡蛋")});
  EXPECT_EQ(files->state, zelk::DishLibraryState::Changed);

  ASSERT_TRUE(model->deleteDish(false).ok());
  // With false the dish goes without a question, so the count stays at 2: one for the dish refused
  // earlier and one for the ingredient.
  EXPECT_EQ(dialogs->calls().size(), 2u);
  EXPECT_EQ(column(m(), QStringLiteral("Name")), QStringList{QStringLiteral("蛋糕")});
  EXPECT_TRUE(column(s(), QStringLiteral("原料名称")).isEmpty());
}

TEST_F(DishLibraryModelTest, AFoodTypedIsEnteredWithItsValuesAndEnterLeadsOnThroughTheRow) {
  (void)model->showCategory(3);
  addNamedDish(QStringLiteral("番茄汤"));
  zelk::Outcome outcome;
  ASSERT_EQ(model->finishDishName(outcome), zelk::DishNameStep::NewIngredient);
  ASSERT_TRUE(model->startIngredient().value().has_value());
  bool listShown = false;
  const zelk::IngredientNameStep step = model->enterIngredientName(
      QStringLiteral("番茄"), 0,
      [&] {
        // The flag records whether the model asked for the food list. 番茄 is a name in the
        // composition table, so it is entered directly and the callback isn't run.
        listShown = true;
        return false;
      },
      outcome);
  ASSERT_EQ(step, zelk::IngredientNameStep::Entered) << outcome.texts().join('\n').toStdString();
  EXPECT_FALSE(listShown);
  EXPECT_EQ(ctx.dishCategory, 3);
  EXPECT_EQ(s().field(QStringLiteral("原料名称")).asString(), QStringLiteral("番茄"));
  EXPECT_EQ(s().field(kLink).asString(), QStringLiteral("3番茄汤"));

  ASSERT_TRUE(model->checkIngredientNamed().ok());
  ASSERT_TRUE(model->setAmount(200.04).ok());
  // The amount is rounded on entry: 200.04 comes back as 200.0. The nutrient below is worked out
  // from it, 20 × 200 / 100 = 40, and with a single ingredient the dish total is 200 as well.
  EXPECT_DOUBLE_EQ(model->currentAmount().value(), 200.0);
  EXPECT_DOUBLE_EQ(s().field(Y(1)).asFloat(), 40.0);  // 20 kcal per 100 g
  EXPECT_EQ(model->currentDish().value().panel.total, QStringLiteral("200"));

  // Enter after the amount leads to the price; after the price, past the
  // last row, to a new row.
  const auto price = model->ingredientEnter(zelk::DishLibraryModel::kAmountColumn, outcome);
  ASSERT_TRUE(price.has_value());
  EXPECT_EQ(price->column, zelk::DishLibraryModel::kPriceColumn);
  EXPECT_EQ(price->row, 0);
  const auto next = model->ingredientEnter(zelk::DishLibraryModel::kPriceColumn, outcome);
  ASSERT_TRUE(next.has_value());
  // newRow only tells the caller to go on; the row itself is begun by the startIngredient call
  // that follows.
  EXPECT_TRUE(next->newRow);

  // A food that is not there enters nothing and takes the row back.
  ASSERT_TRUE(model->startIngredient().value().has_value());
  zelk::Outcome missing;
  // NotEntered differs from Refused above: the dish could take ingredients, but the food wasn't
  // found, so the row begun for it is removed.
  EXPECT_EQ(model->enterIngredientName(QStringLiteral("龙肉"), 1, {}, missing),
            zelk::IngredientNameStep::NotEntered);
  EXPECT_FALSE(model->enteringNewIngredient());
  EXPECT_EQ(column(s(), QStringLiteral("原料名称")), QStringList{QStringLiteral("番茄")});
  EXPECT_TRUE(dialogs->calls().empty());
}

// ---- closing ---------------------------------------------------------------------------

TEST_F(DishLibraryModelTest, ClosingAChangedLibraryAsksAndAfterNoSaveHandsTheDayItsDishNames) {
  (void)model->showCategory(zelk::kAllCategories);
  // Marking the library changed is what makes close() ask.
  model->changed();
  // An old name is put in first, so that the checks can tell a list left alone from one that was
  // replaced.
  dm->dishLibrary.dishNames = QStringList{QStringLiteral("旧菜")};
  dialogs->answer(2);  // 取消
  const zelk::Outcome kept = model->close();
  EXPECT_FALSE(kept.ok());
  EXPECT_TRUE(kept.texts().isEmpty());
  // Cancelling leaves everything in place: the tables stay open and the names untouched, so
  // close() can be called again and asks a second time.
  EXPECT_TRUE(m().isOpen());
  EXPECT_EQ(dm->dishLibrary.dishNames.list(), QStringList{QStringLiteral("旧菜")});

  dialogs->answer(1);  // 不保存
  const zelk::Outcome closed = model->close();
  ASSERT_TRUE(closed.ok()) << closed.texts().join('\n').toStdString();
  EXPECT_TRUE(closed.texts().isEmpty());
  EXPECT_EQ(dialogs->calls().size(), 2u);
  EXPECT_FALSE(m().isOpen());
  EXPECT_FALSE(s().isOpen());
  EXPECT_EQ(dm->dishLibrary.dishNames.list(), (QStringList{QStringLiteral("番茄炒蛋"), QStringLiteral("蛋糕"),
                                               QStringLiteral("红烧肉")}));
}

// The day gets every dish of the library, not only those of the category
// the window showed when it closed.
TEST_F(DishLibraryModelTest, ClosingOnOneCategoryHandsTheDayEveryDishName) {
  (void)model->showCategory(3);
  model->changed();
  dialogs->answer(1);  // 不保存
  ASSERT_TRUE(model->close().ok());
  EXPECT_EQ(dm->dishLibrary.dishNames.list(), (QStringList{QStringLiteral("番茄炒蛋"), QStringLiteral("蛋糕"),
                                               QStringLiteral("红烧肉")}));
}

TEST_F(DishLibraryModelTest, ClosingAnUnchangedLibraryAsksNothingAndLeavesTheDishNames) {
  (void)model->showCategory(3);
  dm->dishLibrary.dishNames = QStringList{QStringLiteral("旧菜")};
  ASSERT_TRUE(model->close().ok());
  // Without a change close() succeeds but doesn't close the tables, unlike the path through 不保存,
  // and the old names stay.
  EXPECT_TRUE(m().isOpen());
  EXPECT_EQ(dm->dishLibrary.dishNames.list(), QStringList{QStringLiteral("旧菜")});
  EXPECT_TRUE(dialogs->calls().empty());
}

// ---- the search ---------------------------------------------------------------------

TEST_F(DishLibraryModelTest, ASearchWithoutAMatchSaysSoAndEndsOnTheDishItStartedOn) {
  EXPECT_EQ(zelk::DishSearch::checkText(QString()).texts(),
            QStringList{QStringLiteral("请输入食物名称！")});
  EXPECT_TRUE(zelk::DishSearch::checkText(QStringLiteral("蛋")).ok());
  (void)model->showCategory(3);
  // The second dish is chosen because the first is where a category opens; only from row 1 can the
  // test see that the search came back to its starting dish.
  ASSERT_TRUE(model->selectDish(1).ok());
  {
    zelk::DishSearch search(dm->dishLibrary, *files);
    const zelk::Result<bool> none = search.search(QStringLiteral("龙"));
    ASSERT_TRUE(none.ok());
    // Finding nothing isn't a failure: the result is ok, its value is false, and the message
    // travels in the outcome's texts.
    EXPECT_FALSE(none.value());
    EXPECT_EQ(none.outcome().texts(), QStringList{QStringLiteral("没有此食物")});
    EXPECT_FALSE(search.found());
  }
  // The search object has left its block by now, and the model is back on the starting dish with
  // the 2 rows of category 3.
  EXPECT_EQ(model->currentDish().value().name, QStringLiteral("蛋糕"));
  EXPECT_EQ(model->shownDishCount(), 2);

  // A match keeps its hits shown after the search ends.
  (void)model->showCategory(1);
  zelk::DishSearch search(dm->dishLibrary, *files);
  const zelk::Result<bool> hit = search.search(QStringLiteral("蛋"));
  ASSERT_TRUE(hit.ok());
  EXPECT_TRUE(hit.value());
  EXPECT_TRUE(hit.outcome().texts().isEmpty());
  ASSERT_TRUE(search.end().ok());
  // The search began in category 1, yet the hits are the two dishes of category 3, so it looks
  // through other categories too. 红烧肉 has no 蛋 in its name and is left out.
  EXPECT_EQ(column(m(), QStringLiteral("Name")),
            (QStringList{QStringLiteral("番茄炒蛋"), QStringLiteral("蛋糕")}));
  EXPECT_TRUE(dialogs->calls().empty());
}

}  // namespace
