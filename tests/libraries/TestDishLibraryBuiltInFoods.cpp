// The dish library window over the built-in food table: a dish of three
// ingredients typed into the ingredient grid (one picked from the pick
// list), each ingredient's 38 values against the food table, the dish
// totals, the panel per reference weight with a tie rounded to even, and the
// selling price.
#include "core/dishes/DishEditing.h"
#include "core/settings/Settings.h"
#include "core/tables/Nutrients.h"
#include "libraries/dishes/DishLibraryWindow.h"
#include "libraries/picking/PickList.h"
#include "tests/core/DataModuleFixture.h"
#include "tests/libraries/DishLibraryDriving.h"
#include "tests/support/BuiltInAppFolder.h"

#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTest>

#include <cmath>

namespace {

using namespace dmtest;

class DishLibraryBuiltInTest : public ::testing::Test {
 protected:
  TempAppDir app;
  ui::ScriptedDialogsScope dialogs;
  zelk::AppContext ctx{app.path()};
  std::unique_ptr<DataModule> dm;
  std::unique_ptr<DishLibraryWindow> window;

  void SetUp() override {
    ASSERT_TRUE(testsupport::LayOutBuiltInAppFolder(app.path()));
    const QString temp = app.mkdir(QStringLiteral("Temp_"));
    app.mkdir(QStringLiteral("Working"));
    ASSERT_TRUE(QFile::copy(buildDir() + QStringLiteral("/builtin/SWCF.dat"),
                            temp + QStringLiteral("/SWCF.dat")));
    // Carbohydrate worked out from energy, protein and fat.
    ASSERT_TRUE(zelk::WriteOptionString(ctx, QStringLiteral("修正碳水化合物"),
                                        QStringLiteral("Int"), QStringLiteral("1")));
    dm = makeDataModule(ctx, *dialogs);
    dm->flags.dishRewrite = 0;
    dm->foods.composition.bind(temp, QStringLiteral("SWCF.dat"));
    dm->foods.composition.open();
    window = std::make_unique<DishLibraryWindow>(ctx, *dm);
    window->show();
  }
  void TearDown() override {
    window.reset();
    dm.reset();
  }
  template <typename T>
  T* child(const char* name) {
    T* w = window->findChild<T*>(QString::fromLatin1(name));
    EXPECT_NE(w, nullptr) << name;
    return w;
  }
  QLineEdit* editor(const char* grid, const char* kind) {
    return dishdrive::gridEditor(window.get(), grid, kind);
  }
  void typeIn(const char* grid, const char* kind, const QString& text) {
    dishdrive::typeIntoGrid(window.get(), grid, kind, text);
  }
  // An ingredient typed by a part of its name; a pick list picks `food`.
  void typeIngredient(const QString& typed, const QString& food, double amount,
                      const QString& price) {
    window->runPickList = [this, food](PickList& list) {
      ++pickLists;
      db::Table& cx = dm->foods.candidates;
      for (int r = 1; r <= cx.recordCount(); ++r) {
        cx.setRecNo(r);
        if (cx.field(QStringLiteral("Name")).asString() == food) break;
      }
      list.PickCandidate();
    };
    typeIn("DBGrid2", "NameEditor", typed);
    typeIn("DBGrid2", "AmountEditor", QString::number(amount));
    typeIn("DBGrid2", "PriceEditor", price);
  }
  // The food's value per 100 g as stored, null when it has none.
  QVariant per100(const QString& food, int k) {
    db::Table foods;
    foods.bind(inApp(dm->foods.composition.databaseName()), dm->foods.composition.tableName());
    foods.open();
    foods.applyFilter(db::Filter::equals(QStringLiteral("食物名称"), food));
    EXPECT_EQ(foods.recordCount(), 1) << food.toStdString();
    return foods.isEmpty() ? QVariant() : foods.field(nutrients::foodField(k)).value();
  }
  db::Table& s() { return dm->dishLibrary.ingredients; }
  db::Table& m() { return dm->dishLibrary.dishes; }
  int pickLists = 0;
};

// The nutrients counted in whole units in an ingredient row.
bool wholeUnits(int k) { return k == 1 || k == 6 || k == 7 || k == 19 || k == 23; }

TEST_F(DishLibraryBuiltInTest, ThreeIngredientsTypedAreComputedFromTheFoodTable) {
  QTest::mouseClick(child<QPushButton>("FlatSpeedButton_L3"), Qt::LeftButton);
  QTest::mouseClick(child<QPushButton>("FlatButton_AddCY"), Qt::LeftButton);
  typeIn("DBGrid1", "NameEditor", QStringLiteral("家常炒蛋"));
  const QString tomato = QStringLiteral("番茄［西红柿］");
  const QString egg = QStringLiteral("鸡蛋（代表值）");
  const QString oil = QStringLiteral("花生油");
  typeIngredient(QStringLiteral("西红柿"), tomato, 100, QStringLiteral("12"));
  ASSERT_EQ(pickLists, 1);  // several foods hold the text
  typeIngredient(egg, egg, 50, QStringLiteral("30"));
  double oilAmount = 10;
  typeIngredient(oil, oil, oilAmount, QString());
  ASSERT_TRUE(dialogs->calls().empty()) << dialogs->messages().join('|').toStdString();
  ASSERT_EQ(s().recordCount(), 3);

  // A dish whose energy is odd: half of it is a tie. The oil's amount moves
  // by 2 g (left with the mouse, recomputed all the same) until it is.
  auto* grid = child<QTableView>("DBGrid2");
  for (int tries = 0; std::fmod(m().field(Y(1)).asFloat(), 2.0) != 1.0 && tries < 20; ++tries) {
    oilAmount += 2;
    s().setRecNo(3);
    grid->setCurrentIndex(grid->model()->index(2, 1));
    ASSERT_TRUE(grid->model()->setData(grid->model()->index(2, 1), oilAmount, Qt::EditRole));
  }
  ASSERT_EQ(std::fmod(m().field(Y(1)).asFloat(), 2.0), 1.0);

  const QString names[] = {tomato, egg, oil};
  const double amounts[] = {100, 50, oilAmount};
  std::array<double, 38> sums{};
  for (int r = 0; r < 3; ++r) {
    s().setRecNo(r + 1);
    ASSERT_EQ(s().field(QStringLiteral("原料名称")).asString(), names[r]);
    EXPECT_DOUBLE_EQ(s().field(QStringLiteral("用量")).asFloat(), amounts[r]);
    auto expected = [&](int k) {
      const QVariant v = per100(names[r], k);
      const double stored = v.toDouble();
      return nutrients::isMarker(stored) ? 0.0 : amounts[r] * stored / 100;
    };
    for (int k = 0; k < 38; ++k) {
      const QVariant v = per100(names[r], k);
      const db::Field f = s().field(Y(k));
      if (v.isNull()) {
        EXPECT_TRUE(f.isNull()) << names[r].toStdString() << " Y" << k + 1;
        continue;
      }
      double want = expected(k);
      if (k == 4) {
        // Carbohydrate: (whole kilocalories − 4 × protein − 9 × fat) ÷ 4.
        want = std::max(0.0, (std::round(expected(1)) - 4 * expected(2) - 9 * expected(3)) / 4);
      }
      EXPECT_NEAR(f.asFloat(), want, wholeUnits(k) ? 0.5 : 0.051)
          << names[r].toStdString() << " Y" << k + 1;
      sums[size_t(k)] += f.isNull() ? 0.0 : f.asFloat();
    }
  }
  // The dish totals are the sums of its rows, to the nutrient's decimals in
  // a dish (as the panel shows them).
  const int decimals[38] = {1, 0, 1, 1, 1, 1, 0, 0, 1, 2, 2, 2, 2, 2, 2, 2, 2, 1, 1,
                            0, 0, 0, 1, 0, 2, 1, 1, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2};
  const double total = 150 + oilAmount;
  EXPECT_DOUBLE_EQ(m().field(QStringLiteral("总量")).asFloat(), total);
  for (int k = 0; k < 38; ++k)
    EXPECT_NEAR(m().field(Y(k)).asFloat(), sums[size_t(k)], std::pow(10.0, -decimals[k]) / 2 + 1e-9)
        << "Y" << k + 1;
  // 12 yuan/kg × 100 g + 30 yuan/kg × 50 g = 2.7 yuan at 45 %: 4.909... → 4.91.
  EXPECT_EQ(m().field(QStringLiteral("售价")).asString(), QStringLiteral("4.91"));

  // Per reference weight of half the dish: every value halved, to the
  // nutrient's decimals; the odd energy's half goes to the even neighbour.
  window->SetReferenceWeight(total / 2);
  QCoreApplication::processEvents();
  const double energy = m().field(Y(1)).asFloat();
  const double half = energy / 2;
  const double even = std::fmod(std::floor(half), 2.0) == 0 ? std::floor(half) : std::ceil(half);
  EXPECT_EQ(window->panelText(2, 1), QString::number(even));
  EXPECT_EQ(window->panelText(1, 1), QString::number(energy));
  for (int c = 0; c < zelk::kPanelColumns; ++c) {
    const int k = c < zelk::kPanelColumns - 1 ? c + 1 : 0;  // Y02..Y29, then Y01
    if (m().field(Y(k)).isNull()) continue;
    const double want = m().field(Y(k)).asFloat() / 2;
    const double unit = std::pow(10.0, -decimals[k]);
    const QString text = window->panelText(2, c + 1);
    EXPECT_NEAR(text.toDouble(), want, unit / 2 + 1e-9) << "Y" << k + 1 << " " << text.toStdString();
    // Never more decimals than the nutrient has.
    const int dot = int(text.indexOf(QLatin1Char('.')));
    EXPECT_LE(dot < 0 ? 0 : int(text.size()) - dot - 1, decimals[k]) << "Y" << k + 1;
  }
  EXPECT_TRUE(dialogs->calls().empty()) << dialogs->messages().join('|').toStdString();
}

}  // namespace
