/*
 * Checks the table layouts and the nutrient vector that their numbered fields follow. Some layout
 * tests create a table in a temporary folder, bind and open it, and compare what it reports or
 * holds with what was defined; others look at the definitions alone. The nutrient tests cover the
 * way from index to name, unit and field, the conversion from an older order, the tiny values that
 * stand for text marks, and the ranges accepted for input.
 */
#include "core/tables/Nutrients.h"
#include "core/tables/TableLayouts.h"
#include "platform/table/Table.h"
#include "tests/support/TempAppDir.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using layouts::Layout;
using namespace nutrients;

namespace {

// Joins name, type number and size into one text, so a single comparison covers the three and a
// mismatch prints them together.
QString describe(const db::FieldDef& f) {
  return QStringLiteral("%1:%2:%3").arg(f.name).arg(static_cast<int>(f.type)).arg(f.size);
}

}  // namespace

TEST(TableLayouts, EveryTableReadsBackItsFieldsInOrder) {
  TempAppDir app;
  const QString folder = app.mkdir(QStringLiteral("Tables"));
  // A layout added to allLayouts is checked without a change here. A failed ASSERT leaves the
  // whole test, so later layouts go unchecked.
  for (Layout layout : layouts::allLayouts()) {
    const QString name = layouts::layoutName(layout);
    SCOPED_TRACE(name.toStdString());
    QString error;
    ASSERT_TRUE(layouts::createTable(layout, folder, name, &error)) << error.toStdString();

    db::Table t;
    t.bind(folder, name);
    t.open();
    const db::FieldDefs expected = layouts::fields(layout);
    const db::FieldDefs actual = t.fieldDefs();
    // Must stop here on a mismatch, since the loop indexes both lists by the expected size.
    ASSERT_EQ(actual.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i)
      EXPECT_EQ(describe(actual[i]), describe(expected[i])) << "field " << i;
    EXPECT_TRUE(t.isEmpty());
    t.close();
  }
}

TEST(TableLayouts, QueryListKeepsItsIndexes) {
  TempAppDir app;
  const QString folder = app.mkdir(QStringLiteral("SdbFile"));
  ASSERT_TRUE(layouts::createTable(Layout::QueryList, folder, QStringLiteral("ListCx")));
  db::Table t;
  t.bind(folder, QStringLiteral("ListCx"));
  t.open();
  QStringList names;
  // Definitions without a name are left out, and the sort makes the comparison independent of the
  // order they are reported in.
  for (const db::IndexDef& d : t.indexDefs())
    if (!d.name.isEmpty()) names << d.name + QLatin1Char('=') + d.fields.join(QLatin1Char(';'));
  names.sort();
  EXPECT_EQ(names, (QStringList{QStringLiteral("Max=MaxYY"), QStringLiteral("Min=MinYY")}));
  // Ranked rows carry no code, so equal rows must be accepted.
  for (int i = 0; i < 2; ++i) {
    t.append();
    t.setValue(QStringLiteral("Name"), QStringLiteral("小麦"));
    t.setValue(QStringLiteral("MaxYY"), 3.0 - i);
    t.post();
  }
  // The rows went in as 3.0 and then 2.0, so 2.0 comes first only if the ascending Max index is in
  // use; in order of entry it would be 3.0.
  t.setIndexName(QStringLiteral("Max"));
  t.first();
  EXPECT_DOUBLE_EQ(t.value(QStringLiteral("MaxYY")).toDouble(), 2.0);
}

TEST(TableLayouts, FieldCountsAndKeyPositions) {
  // The position counts from 0, so the last field sits at count - 1, as with Growth: 5 fields,
  // position 4. The size is 0 for the types other than String.
  struct Case {
    Layout layout;
    int count;
    int position;
    const char* name;
    db::FieldType type;
    int size;
  };
  using FT = db::FieldType;
  // Some layouts differ here only in a width: 类别 has size 2 in DishIngredient and 30 in
  // InstalledDishIngredient. Nutrient runs are pinned at both ends: Y29 at 3 and Y66 at 40 span 38
  // fields.
  const Case cases[] = {
      {Layout::DayFood, 44, 3, "Y01", FT::Float, 0},
      {Layout::DayFood, 44, 41, "类别", FT::String, 22},
      {Layout::DayFood, 44, 43, "关联", FT::String, 60},
      {Layout::DayDish, 4, 1, "餐别", FT::String, 8},
      {Layout::ScratchDayDish, 4, 1, "餐别", FT::String, 7},
      {Layout::DishMaster, 46, 42, "毛利率", FT::Integer, 0},
      {Layout::DishMaster, 46, 45, "CxBJ", FT::String, 2},
      {Layout::DishIngredient, 45, 44, "类别", FT::String, 2},
      {Layout::InstalledDishIngredient, 45, 44, "类别", FT::String, 30},
      {Layout::DishIngredient, 45, 43, "类别3", FT::String, 18},
      {Layout::DishText, 14, 13, "Picture", FT::Graphic, 0},
      {Layout::DishText, 14, 7, "Field_做法", FT::String, 250},
      {Layout::ConvertedDishText, 14, 13, "标签", FT::String, 12},
      {Layout::UserDishName, 4, 1, "类别", FT::String, 2},
      {Layout::InstalledUserDishName, 4, 1, "类别", FT::String, 20},
      {Layout::QueryList, 8, 7, "类别", FT::String, 16},
      {Layout::RecentFoods, 2, 1, "分类3", FT::String, 18},
      {Layout::FoodCategories, 2, 1, "类别2", FT::String, 16},
      {Layout::OldestDayFood, 28, 25, "y23", FT::Float, 0},
      {Layout::OldestDayFood, 28, 27, "餐别", FT::String, 7},
      {Layout::DishPrintEdit, 42, 2, "Y01", FT::Float, 0},
      {Layout::DishPrintEdit, 42, 39, "Y38", FT::Float, 0},
      {Layout::DishPrintEdit, 42, 41, "关联", FT::String, 60},
      {Layout::FoodComposition, 48, 3, "Y29", FT::Float, 0},
      {Layout::FoodComposition, 48, 40, "Y66", FT::Float, 0},
      {Layout::FoodComposition, 48, 44, "别名", FT::String, 50},
      {Layout::UserFoods, 47, 44, "产地", FT::String, 10},
      {Layout::Person, 53, 15, "能量", FT::Float, 0},
      {Layout::Person, 53, 47, "钼", FT::Float, 0},
      {Layout::Person, 53, 51, "大豆异黄酮", FT::Float, 0},
      {Layout::Person, 53, 52, "Bji", FT::String, 3},
      {Layout::Person, 53, 9, "身高", FT::Integer, 0},
      {Layout::Dri, 91, 0, "Age", FT::String, 6},
      {Layout::Dri, 91, 1, "能量(男轻)", FT::Float, 0},
      {Layout::Dri, 91, 10, "总脂肪", FT::String, 8},
      {Layout::Dri, 91, 72, "钼(UL)", FT::String, 10},
      {Layout::Dri, 91, 73, "膳食纤维", FT::Float, 0},
      {Layout::Dri, 91, 90, "姜黄素(UL)", FT::Float, 0},
      {Layout::Growth, 5, 4, "NL_SD", FT::Integer, 0},
  };
  for (const Case& c : cases) {
    const db::FieldDefs f = layouts::fields(c.layout);
    SCOPED_TRACE(layouts::layoutName(c.layout).toStdString() + " " + c.name);
    ASSERT_EQ(static_cast<int>(f.size()), c.count);
    EXPECT_EQ(f[c.position].name, QString::fromUtf8(c.name));
    EXPECT_EQ(f[c.position].type, c.type);
    EXPECT_EQ(f[c.position].size, c.size);
  }
}

TEST(TableLayouts, PersonTargetsFollowTheVector) {
  const db::FieldDefs f = layouts::personFields();
  // Energy, index 1, lands at 14 + 1 = 15 and soy isoflavones, index 37, at 51, as in the Person
  // rows above.
  for (int k = kFirstTarget; k < kCount; ++k) {
    EXPECT_EQ(personFieldPosition(k), 14 + k);
    EXPECT_EQ(f[personFieldPosition(k)].name, name(k)) << k;
  }
  EXPECT_TRUE(personField(Water).isEmpty());
}

TEST(Nutrients, NamesUnitsAndFields) {
  struct Case {
    int k;
    const char* name;
    const char* unit;
    const char* day;
    const char* food;
  };
  // Day fields are numbered k + 1 and food fields k + 29, with two digits: index 18 gives Y19 and
  // Y47.
  const Case cases[] = {
      {0, "水分", "g", "Y01", "Y29"},          {1, "能量", "kcal", "Y02", "Y30"},
      {7, "维生素A", "μgRE", "Y08", "Y36"},     {8, "维生素D", "μg", "Y09", "Y37"},
      {9, "维生素E", "mg", "Y10", "Y38"},       {18, "烟酸", "mg", "Y19", "Y47"},
      {26, "碘", "μg", "Y27", "Y55"},           {34, "烟酰胺", "mg", "Y35", "Y63"},
      {37, "大豆异黄酮", "mg", "Y38", "Y66"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(name(c.k), QString::fromUtf8(c.name));
    EXPECT_EQ(unit(c.k), QString::fromUtf8(c.unit));
    EXPECT_EQ(dayField(c.k), QString::fromUtf8(c.day));
    EXPECT_EQ(foodField(c.k), QString::fromUtf8(c.food));
    EXPECT_EQ(indexOf(QString::fromUtf8(c.name)), c.k);
  }
  // Indexes run from 0 to 37; just outside that range the lookups give empty text.
  EXPECT_TRUE(name(38).isEmpty());
  EXPECT_TRUE(dayField(-1).isEmpty());
  // A lookup needs the whole name: this beginning is shared by several vitamins and matches none.
  EXPECT_EQ(indexOf(QStringLiteral("维生素")), -1);
}

TEST(Nutrients, OldOrderMapsOntoTheCurrentOne) {
  EXPECT_EQ(currentFromOld(15), VitaminE);
  EXPECT_EQ(currentFromOld(8), VitaminB1);
  EXPECT_EQ(currentFromOld(27), VitaminD);
  EXPECT_EQ(currentFromOld(28), -1);
  EXPECT_EQ(oldName(13), QStringLiteral("尼克酸"));

  std::array<std::optional<double>, kOldCount> old{};
  // Each value carries its old index, so 115 under VitaminE shows that it came from old index 15.
  for (int i = 0; i < kOldCount; ++i) old[i] = 100.0 + i;
  const auto current = fromOldOrder(old);
  EXPECT_EQ(current[VitaminE], 115.0);
  EXPECT_EQ(current[Iodine], 126.0);
  EXPECT_EQ(current[VitaminC], 114.0);
  // Two old indexes mapped to the same place would overwrite each other and leave the count short
  // of kOldCount.
  int filled = 0;
  for (const auto& v : current) filled += v.has_value();
  EXPECT_EQ(filled, kOldCount);
  // These ten have no source in the old order. They stay without a value, and become 0 only
  // through value_or.
  for (int k : {VitaminK, PantothenicAcid, Chlorine, Fluorine, Chromium, Molybdenum,
                Nicotinamide, Choline, Biotin, SoyIsoflavones}) {
    EXPECT_FALSE(current[k].has_value()) << k;
    EXPECT_EQ(nutrientValue(current[k].value_or(0.0)), 0.0);
  }
}

TEST(Nutrients, CompositionMarkers) {
  // Each marker is a number, 1 to 6 times 1e-10, that can sit where a nutrient value does;
  // nutrientValue turns it into 0 so that it adds nothing to a sum.
  const struct {
    Marker marker;
    double value;
    const char* text;
  } cases[] = {
      {Marker::Trace, 1e-10, "Tr"},       {Marker::NotDetected, 2e-10, "..."},
      {Marker::NotMeasured, 3e-10, "—"},  {Marker::EstimatedZero, 4e-10, "(0)"},
      {Marker::Estimated, 5e-10, "()"},   {Marker::NotComputable, 6e-10, "un"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(markerValue(c.marker), c.value);
    EXPECT_EQ(markerOf(c.value), c.marker);
    // A value read back from its shortest decimal text is the same marker.
    EXPECT_EQ(markerOf(QString::number(c.value).toDouble()), c.marker);
    EXPECT_EQ(markerText(c.value), QString::fromUtf8(c.text));
    EXPECT_EQ(markerFromText(QString::fromUtf8(c.text)), c.marker);
    EXPECT_TRUE(isMarker(c.value));
    EXPECT_EQ(nutrientValue(c.value), 0.0);
  }
  for (double v : {0.0, 1.5e-10, 7e-10, 1e-9, 0.01, 12.5, -1.0}) {
    EXPECT_FALSE(isMarker(v)) << v;
    EXPECT_TRUE(markerText(v).isEmpty());
  }
  // The cut-off is 1e-9, above the largest marker at 6e-10: 9.9e-10 counts as 0, and 1e-9 itself
  // is kept.
  EXPECT_EQ(nutrientValue(9.9e-10), 0.0);
  EXPECT_EQ(nutrientValue(1e-9), 1e-9);
  EXPECT_EQ(nutrientValue(12.5), 12.5);
  EXPECT_EQ(markerFromText(QStringLiteral("0")), Marker::None);
  EXPECT_EQ(markerValue(Marker::None), 0.0);
}

TEST(Nutrients, ValueChecksRefuseWhatNoFieldHolds) {
  const double inf = std::numeric_limits<double>::infinity();
  // Per100g limits depend on the nutrient: fat is refused at 100.5, while vitamin A passes at 2e7
  // μg, which is 20 g. Amount is wider, taking 5e11 for sodium. Markers pass too, such as 3e-10.
  // Comparisons with NaN are false, so a bare test against a maximum would let it through.
  const struct {
    int k;
    double value;
    Basis basis;
    bool fits;
  } cases[] = {
      {Energy, 898.0, Basis::Per100g, true},     {Energy, 1001.0, Basis::Per100g, false},
      {Fat, 100.0, Basis::Per100g, true},        {Fat, 100.5, Basis::Per100g, false},
      {Sodium, 39311.0, Basis::Per100g, true},   {Sodium, 2e5, Basis::Per100g, false},
      {VitaminA, 2e7, Basis::Per100g, true},     {Protein, 0.0, Basis::Per100g, true},
      {Protein, 3e-10, Basis::Per100g, true},    {Protein, -1e9, Basis::Per100g, false},
      {Protein, -0.5, Basis::Amount, false},     {Protein, inf, Basis::Per100g, false},
      {Protein, -inf, Basis::Amount, false},     {Protein, 1.7e308, Basis::Amount, false},
      {Protein, std::nan(""), Basis::Amount, false}, {Sodium, 5e11, Basis::Amount, true},
      {-1, 1.0, Basis::Amount, false},           {kCount, 1.0, Basis::Per100g, false},
  };
  for (const auto& c : cases)
    EXPECT_EQ(valueFits(c.k, c.value, c.basis), c.fits) << c.k << " " << c.value;
  EXPECT_TRUE(amountFits(250000.0));
  EXPECT_FALSE(amountFits(2e9));
  EXPECT_FALSE(amountFits(-1.0));

  for (const char* text : {"100", "85.5", " 60 ", "0"}) {
    EXPECT_TRUE(ediblePortion(QString::fromLatin1(text))) << text;
    EXPECT_TRUE(ediblePortionFits(QString::fromLatin1(text))) << text;
  }
  EXPECT_EQ(ediblePortion(QStringLiteral("85.5")), 85.5);
  for (const char* text : {"abc", "-5", "9999", "inf", "nan", "1e999", ""})
    EXPECT_FALSE(ediblePortion(QString::fromLatin1(text))) << text;
  for (const char* text : {"abc", "-5", "9999", "inf"})
    EXPECT_FALSE(ediblePortionFits(QString::fromLatin1(text))) << text;
  // Blank text fits although it holds no number, so a fit does not promise that ediblePortion
  // returns a value.
  EXPECT_TRUE(ediblePortionFits(QStringLiteral("  ")));
}

TEST(TableLayouts, DayFieldsMatchRegardlessOfCase) {
  TempAppDir app;
  const QString folder = app.mkdir(QStringLiteral("Working"));
  ASSERT_TRUE(layouts::createTable(Layout::DayFood, folder, QStringLiteral("Zelk0_s")));
  db::Table t;
  // Names the table created above with other letter case, a trailing backslash and the extension;
  // open must still find it.
  t.bind(inApp(QStringLiteral("Working\\")), QStringLiteral("zelk0_S.dat"));
  t.open();
  t.append();
  // Written as y01 and read back as Y01 through dayField, so the field lookup must ignore case.
  t.setValue(QStringLiteral("y01"), 12.5);
  t.setValue(QStringLiteral("y38"), 0.5);
  t.post();
  EXPECT_DOUBLE_EQ(t.value(dayField(Water)).toDouble(), 12.5);
  EXPECT_DOUBLE_EQ(t.value(dayField(SoyIsoflavones)).toDouble(), 0.5);
  EXPECT_TRUE(t.hasField(QStringLiteral("Y38")));
}
