/*
 * Imports the source CSV files once into a temporary folder and checks the tables that come out,
 * by comparing them with the source and by looking up known rows. The fixture holds the folder and
 * the import's result in static members, and its SetUp fails a test with the import's own message
 * if nothing usable was written. Tests then open a table by file name, move to a row and read
 * fields. The BuiltInDataInput tests need no import and call the name, cell and table writers
 * directly, with good and bad input.
 */
#include "core/builtin/BuiltInData.h"
#include "core/tables/Nutrients.h"
#include "core/tables/TableLayouts.h"
#include "platform/table/Table.h"
#include "platform/text/Gbk.h"
#include "tests/support/TempAppDir.h"

#include <QDir>
#include <QSet>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace nutrients;

namespace {

// The import and the test that reads foods.csv again both take the folder from here, so they
// compare against the same source.
QString dataDir() {
  return sourceDataDir();
}

// The tests of this suite share one set of files, so a test may read the tables but must not
// change them, or the result would depend on test order.
class BuiltInData : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    dir_ = new QTemporaryDir;
    QString error;
    // The outcome is only stored here; SetUp asserts it, so that a failed import is reported by
    // each test that needs it.
    ok_ = builtin::writeAll(builtin::Sources{dataDir()}, dir_->path(), &error);
    error_ = new QString(error);
  }
  // Deleting the QTemporaryDir also removes the folder with the tables.
  static void TearDownTestSuite() {
    delete dir_;
    delete error_;
  }
  // A fatal failure in SetUp keeps the test body from running, so no test tries to open tables
  // that were not written.
  void SetUp() override { ASSERT_TRUE(ok_) << error_->toStdString(); }

  static void open(db::Table& t, const QString& file) {
    t.bind(dir_->path(), file);
    t.open();
  }
  // Moves to the row whose field holds the value.
  static bool find(db::Table& t, const QString& field, const QVariant& value) {
    return t.locate({field}, {value});
  }

  static QTemporaryDir* dir_;
  static QString* error_;
  static bool ok_;
};

QTemporaryDir* BuiltInData::dir_ = nullptr;
QString* BuiltInData::error_ = nullptr;
bool BuiltInData::ok_ = false;

}  // namespace

TEST_F(BuiltInData, FoodTableHoldsEveryCsvValue) {
  const auto csv = builtin::readCsv(dataDir() + QStringLiteral("/foods.csv"));
  ASSERT_TRUE(csv);
  // The position in this list is the nutrient index: entry k is compared with foodField(k). The
  // size check below catches a missing name but not two swapped ones, which show up only as wrong
  // values.
  const QStringList columns = {
      "water_g", "energy_kcal", "protein_g", "fat_g", "carbohydrate_g", "dietary_fiber_g",
      "cholesterol_mg", "vitamin_A_ugRAE", "vitamin_D_ug", "vitamin_E_mg", "vitamin_K_ug",
      "vitamin_B1_mg", "vitamin_B2_mg", "vitamin_B6_mg", "vitamin_B12_ug", "vitamin_C_mg",
      "pantothenic_acid_mg", "folate_ug", "niacin_mg", "calcium_mg", "phosphorus_mg",
      "potassium_mg", "sodium_mg", "magnesium_mg", "chlorine_mg", "iron_mg", "iodine_ug",
      "zinc_mg", "selenium_ug", "copper_mg", "fluorine_mg", "chromium_ug", "manganese_mg",
      "molybdenum_ug", "nicotinamide_mg", "choline_mg", "biotin_ug", "soy_isoflavones_mg"};
  ASSERT_EQ(columns.size(), kCount);

  db::Table t;
  open(t, builtin::kFoodTableFile);
  EXPECT_EQ(t.fieldDefs(), layouts::foodCompositionFields());
  ASSERT_EQ(t.recordCount(), static_cast<int>(csv->rows.size()));
  t.first();
  // Table and source are walked in step, which relies on the import keeping the row order. The
  // code comparison stops the test at the first row where they part.
  for (const QStringList& r : csv->rows) {
    ASSERT_EQ(t.value(QStringLiteral("编号")).toString(), r[csv->column(QStringLiteral("code"))]);
    for (int k = 0; k < kCount; ++k) {
      bool ok = false;
      // An empty cell gives ok with no value and must be stored as null, whereas a marker such as
      // Tr gives a tiny number and must not be null.
      const auto expected = builtin::compositionValue(r[csv->column(columns[k])], &ok);
      ASSERT_TRUE(ok);
      const QVariant v = t.value(foodField(k));
      if (expected) {
        ASSERT_FALSE(v.isNull()) << r[0].toStdString() << " " << k;
        // The tolerance is relative to the size of the number, so a marker of 3e-10 is still told
        // apart from 1e-10 or from zero; a fixed tolerance would hide such a mix-up.
        ASSERT_DOUBLE_EQ(v.toDouble(), *expected) << r[0].toStdString() << " " << k;
      } else {
        ASSERT_TRUE(v.isNull()) << r[0].toStdString() << " " << k;
      }
    }
    t.next();
  }
  // Together with the equal record count this shows that the walk ended exactly at the table's
  // end.
  EXPECT_TRUE(t.eof());
}

TEST_F(BuiltInData, WellKnownFoods) {
  db::Table t;
  open(t, builtin::kFoodTableFile);

  ASSERT_TRUE(find(t, QStringLiteral("编号"), QStringLiteral("011201x")));
  EXPECT_EQ(t.value(QStringLiteral("食物名称")).toString(), QStringLiteral("小麦粉（代表值）"));
  EXPECT_EQ(t.value(QStringLiteral("SBS")).toString(), QStringLiteral("100"));
  EXPECT_DOUBLE_EQ(t.value(foodField(Water)).toDouble(), 11.2);
  EXPECT_DOUBLE_EQ(t.value(foodField(Energy)).toDouble(), 359);
  EXPECT_DOUBLE_EQ(t.value(foodField(Protein)).toDouble(), 12.4);
  EXPECT_DOUBLE_EQ(t.value(foodField(Calcium)).toDouble(), 28);
  EXPECT_TRUE(t.value(foodField(VitaminD)).isNull());  // empty in the source
  EXPECT_EQ(t.value(QStringLiteral("类别1")).toString(), QStringLiteral("谷类及制品"));
  EXPECT_EQ(t.value(QStringLiteral("类别2")).toString(), QStringLiteral("小麦"));
  EXPECT_EQ(t.value(QStringLiteral("类别3")).toString(), QStringLiteral("谷类"));

  // "—" and "Tr" cells hold their markers and count as zero.
  ASSERT_TRUE(find(t, QStringLiteral("编号"), QStringLiteral("011311")));
  // The raw field holds 3e-10 for the dash. markerOf recovers the reason from it, and
  // nutrientValue turns it into 0.0 so that it adds nothing to a sum.
  const double notMeasured = t.value(foodField(Cholesterol)).toDouble();
  EXPECT_EQ(markerOf(notMeasured), Marker::NotMeasured);
  EXPECT_EQ(nutrientValue(notMeasured), 0.0);
  EXPECT_EQ(markerOf(t.value(foodField(Zinc)).toDouble()), Marker::Trace);

  // A footnote mark keeps the number.
  ASSERT_TRUE(find(t, QStringLiteral("编号"), QStringLiteral("192001")));
  EXPECT_DOUBLE_EQ(t.value(foodField(Energy)).toDouble(), 899);
  EXPECT_EQ(t.value(QStringLiteral("类别3")).toString(), QStringLiteral("油脂类"));

  // Milk powder has its own pagoda category (converted into milk).
  ASSERT_TRUE(find(t, QStringLiteral("编号"), QStringLiteral("102505")));
  EXPECT_EQ(t.value(QStringLiteral("类别3")).toString(), QStringLiteral("奶粉"));
  EXPECT_EQ(t.value(QStringLiteral("类别2")).toString(), QStringLiteral("奶粉"));
}

TEST_F(BuiltInData, LongNamesFitTheDayRowAndStayDistinct) {
  db::Table t;
  open(t, builtin::kFoodTableFile);
  ASSERT_TRUE(find(t, QStringLiteral("编号"), QStringLiteral("048014")));
  // The name takes 20 bytes in GBK. With the alias behind it in full-width brackets it would take
  // 42, over the limit of 28 checked below, so the alias stands in its own field.
  EXPECT_EQ(t.value(QStringLiteral("食物名称")).toString(), QStringLiteral("达乌里胡枝子子（鲜）"));
  EXPECT_EQ(t.value(QStringLiteral("别名")).toString(), QStringLiteral("牛枝子子，豆豆苗子"));

  int longest = 0;
  for (t.first(); !t.eof(); t.next()) {
    const QString name = t.value(QStringLiteral("食物名称")).toString();
    // The width counts in GBK bytes, two for a Chinese character or full-width bracket, so 28
    // bytes hold 14 of them.
    longest = std::max(longest, gbk::byteLength(name));
  }
  EXPECT_LE(longest, 28);
  ASSERT_TRUE(find(t, QStringLiteral("编号"), QStringLiteral("102505")));
  const QString a = t.value(QStringLiteral("食物名称")).toString();
  ASSERT_TRUE(find(t, QStringLiteral("编号"), QStringLiteral("102506")));
  const QString b = t.value(QStringLiteral("食物名称")).toString();
  EXPECT_NE(a, b);
  // A name simply cut off at the limit would lose its closing bracket; both names must be distinct
  // and still end properly.
  EXPECT_TRUE(a.endsWith(QStringLiteral("）")));
  EXPECT_TRUE(b.endsWith(QStringLiteral("）")));
}

// Entry by name finds one food per name: foods that share a name in the
// source are told apart by their place of origin or, without a distinct one,
// by their code; the first keeps the plain name.
TEST_F(BuiltInData, EveryFoodNameIsUnique) {
  db::Table t;
  open(t, builtin::kFoodTableFile);
  QSet<QString> names;
  for (t.first(); !t.eof(); t.next()) {
    const QString name = t.value(QStringLiteral("食物名称")).toString();
    // The test for the name has to come before the insertion, or every name would be reported as a
    // duplicate.
    EXPECT_FALSE(names.contains(name)) << name.toStdString();
    names.insert(name);
  }
  EXPECT_EQ(names.size(), t.recordCount());

  struct Case {
    const char* code;
    const char* name;
    const char* alias;
  };
  // 041110 has its code as qualifier and comes to exactly 28 bytes, so the alias may stay in the
  // name. 121137 with its place and the bracketed alias would need 32 bytes, so the alias moves to
  // 别名, while 121106, without a place, needs only 24 and keeps it.
  for (const Case& c : {Case{"012213", "香米", ""},
                        {"012215", "香米（泰国）", ""},
                        {"019013", "藜麦（散装）", ""},
                        {"019014", "藜麦（散装，河北）", ""},
                        {"031507", "腐竹", ""},
                        {"031528", "腐竹（广西）", ""},
                        {"041105", "红心萝卜［心里美］", ""},
                        {"041110", "红心萝卜（041110）［心里美］", ""},
                        {"129020", "海参（干，129020）", ""},
                        {"121106", "黄颡鱼［戈牙鱼、黄鳍鱼］", ""},
                        {"121137", "黄颡鱼（上海）", "戈牙鱼、黄鳍鱼"}}) {
    ASSERT_TRUE(find(t, QStringLiteral("编号"), QString::fromUtf8(c.code))) << c.code;
    EXPECT_EQ(t.value(QStringLiteral("食物名称")).toString(), QString::fromUtf8(c.name)) << c.code;
    EXPECT_EQ(t.value(QStringLiteral("别名")).toString(), QString::fromUtf8(c.alias)) << c.code;
  }
}

TEST_F(BuiltInData, ReferenceIntakeRowsInRecordOrder) {
  db::Table t;
  open(t, builtin::kDriTableFile);
  EXPECT_EQ(t.fieldDefs(), layouts::driFields());
  ASSERT_EQ(t.recordCount(), 27);
  // The labels 1 to 18 stand in the row two above their number, after 0 and 0.5: label 18 is row
  // 20, the one most checks below use. Rows 24 to 27 are the stages of pregnancy and lactation.
  const QStringList labels = {"0",  "0.5", "1",  "2",  "3",  "4",  "5",  "6",  "7",
                              "8",  "9",   "10", "11", "12", "13", "14", "15", "16",
                              "17", "18",  "50", "65", "80", "孕早期", "孕中期", "孕晚期", "乳母"};
  // Record numbers start at 1 and list positions at 0, hence row - 1.
  for (int row = 1; row <= 27; ++row) {
    t.setRecNo(row);
    EXPECT_EQ(t.value(QStringLiteral("Age")).toString(), labels[row - 1]) << row;
  }
  struct Case {
    int row;
    const char* column;
    double value;
  };
  // Iron for women rises from 18 in row 20 to 25 and 29 in rows 25 and 26, so reading a
  // neighbouring row would be noticed.
  const Case cases[] = {
      {20, "能量(男轻)", 2150}, {20, "能量(女轻)", 1700}, {20, "钙", 800},
      {20, "铁(男)", 12},       {20, "铁(女)", 18},       {20, "维生素C", 100},
      {20, "蛋白质(男)", 65},   {20, "膳食纤维", 25},     {20, "铬", 30},
      {1, "能量(男中)", 90},    {2, "能量(女中)", 75},    {25, "铁(女)", 25},
      {26, "铁(女)", 29},
  };
  for (const Case& c : cases) {
    t.setRecNo(c.row);
    EXPECT_DOUBLE_EQ(t.value(QString::fromUtf8(c.column)).toDouble(), c.value) << c.row << " " << c.column;
  }
  t.setRecNo(20);
  EXPECT_EQ(t.value(QStringLiteral("钼(UL)")).toString(), QStringLiteral("900"));
  EXPECT_TRUE(t.value(QStringLiteral("总脂肪")).isNull());      // not in the source
  EXPECT_TRUE(t.value(QStringLiteral("大豆异黄酮")).isNull());  // not in the source
  t.setRecNo(24);
  EXPECT_TRUE(t.value(QStringLiteral("能量(男轻)")).isNull());  // no male values in pregnancy
  t.setRecNo(3);
  EXPECT_TRUE(t.value(QStringLiteral("能量(男轻)")).isNull());  // one value per sex at 1 to 5
  EXPECT_DOUBLE_EQ(t.value(QStringLiteral("能量(男中)")).toDouble(), 900);
}

TEST_F(BuiltInData, GrowthLookupByAgeAndSex) {
  db::Table t;
  open(t, builtin::kGrowthTableFile);
  EXPECT_EQ(t.fieldDefs(), layouts::growthFields());
  // 19 ages times two sexes make the 38 rows.
  EXPECT_EQ(t.recordCount(), 38);  // 0 to 18 years, both sexes; half years do not fit

  // The sex is chosen by the column that is searched: a row has its age in Age0 or in Age1 and
  // leaves the other null. A search for the same age in the other column therefore finds a
  // different row.
  ASSERT_TRUE(find(t, QStringLiteral("Age0"), 7));
  EXPECT_DOUBLE_EQ(t.value(QStringLiteral("TZ_SD")).toDouble(), 22.4);
  EXPECT_DOUBLE_EQ(t.value(QStringLiteral("SG_SD")).toDouble(), 120.8);
  EXPECT_EQ(t.value(QStringLiteral("NL_SD")).toInt(), 1550);
  EXPECT_TRUE(t.value(QStringLiteral("Age1")).isNull());

  ASSERT_TRUE(find(t, QStringLiteral("Age1"), 18));
  EXPECT_DOUBLE_EQ(t.value(QStringLiteral("TZ_SD")).toDouble(), 67.4);
  EXPECT_EQ(t.value(QStringLiteral("NL_SD")).toInt(), 2550);

  // An age beyond the table is simply not found; no nearest row is taken.
  EXPECT_FALSE(find(t, QStringLiteral("Age0"), 30));
}

TEST_F(BuiltInData, PersonRowsOfTheThreeMethods) {
  db::Table t;
  open(t, builtin::kPersonTableFile);
  EXPECT_EQ(t.fieldDefs(), layouts::personFields());
  ASSERT_EQ(t.recordCount(), 3);
  EXPECT_TRUE(t.hasField(QStringLiteral("钼")));

  ASSERT_TRUE(find(t, QStringLiteral("Name"), QStringLiteral("Names")));
  EXPECT_EQ(t.value(QStringLiteral("性别")).toString(), QStringLiteral("女"));
  EXPECT_EQ(t.value(QStringLiteral("年龄")).toString(), QStringLiteral("18"));
  EXPECT_EQ(t.value(QStringLiteral("年龄段")).toString(), QStringLiteral("18～"));
  EXPECT_EQ(t.value(QStringLiteral("劳动强度")).toString(), QStringLiteral("轻体力"));
  EXPECT_EQ(t.value(QStringLiteral("人数")).toInt(), 1);
  EXPECT_EQ(t.value(QStringLiteral("身高")).toInt(), 180);
  struct Case {
    const char* field;
    double value;
  };
  // Energy, calcium, iron and fibre equal the values for women with light work in row 20 of the
  // reference intake table: 1700, 800, 18 and 25. At 9 kcal per gram, 47.2 g of fat is about a
  // quarter of 1700 kcal; at 4 kcal per gram, 246.5 g of carbohydrate is 58 percent of it.
  for (const Case& c : {Case{"能量", 1700}, {"蛋白质", 55}, {"脂肪", 47.2}, {"碳水化合物", 246.5},
                        {"胆固醇", 300}, {"钙", 800}, {"铁", 18}, {"维生素A", 660},
                        {"膳食纤维", 25}, {"大豆异黄酮", 0}})
    EXPECT_DOUBLE_EQ(t.value(QString::fromUtf8(c.field)).toDouble(), c.value) << c.field;

  // The school lunch is one meal: what its standard leaves out is the lunch's
  // share of the row's day (700 of 1500 kcal), not the whole day's 217.5 g.
  ASSERT_TRUE(find(t, QStringLiteral("Name"), QStringLiteral("XSYY")));
  EXPECT_EQ(t.value(QStringLiteral("年龄")).toString(), QStringLiteral("7"));
  // For carbohydrate the share is 217.5 x 700 / 1500 = 101.5.
  for (const Case& c : {Case{"能量", 700}, {"蛋白质", 24}, {"脂肪", 23.3}, {"钙", 320},
                        {"碳水化合物", 101.5}, {"叶酸", 112}, {"胆固醇", 0}})
    EXPECT_DOUBLE_EQ(t.value(QString::fromUtf8(c.field)).toDouble(), c.value) << c.field;

  // The label's reference energy is 8400 kJ; a kilocalorie installation keeps 2008.
  ASSERT_TRUE(find(t, QStringLiteral("Name"), QStringLiteral("YYBQ")));
  // 8400 / 4.184 is 2007.6, which rounds to 2008.
  for (const Case& c : {Case{"能量", 2008}, {"蛋白质", 60}, {"铜", 1.5}, {"氯", 2300}})
    EXPECT_DOUBLE_EQ(t.value(QString::fromUtf8(c.field)).toDouble(), c.value) << c.field;
}

TEST_F(BuiltInData, FoodCategoriesCoverEveryMappedFood) {
  db::Table cats;
  open(cats, builtin::kFoodCategoryTableFile);
  // Both category levels are joined with a slash into one key, because a second-level name counts
  // only under its own first level.
  QSet<QString> known;
  for (cats.first(); !cats.eof(); cats.next())
    known.insert(cats.value(QStringLiteral("类别1")).toString() + QLatin1Char('/') +
                 cats.value(QStringLiteral("类别2")).toString());
  EXPECT_EQ(cats.recordCount(), 90);

  db::Table foods;
  open(foods, builtin::kFoodTableFile);
  for (foods.first(); !foods.eof(); foods.next()) {
    const QString c = foods.value(QStringLiteral("类别1")).toString() + QLatin1Char('/') +
                      foods.value(QStringLiteral("类别2")).toString();
    // Stops at the first unknown pair, since one missing category would otherwise fail again for
    // each food in it. A category without foods is not noticed here.
    ASSERT_TRUE(known.contains(c)) << c.toStdString();
  }
}

TEST(BuiltInDataInput, QualifiedNamesKeepTheBracketStyle) {
  struct Case {
    const char* name;
    const char* qualifier;
    const char* expected;
  };
  // The qualifier opens a new round bracket, or joins an existing one after a full-width comma. A
  // square bracket with the alias stays last, so 葡萄柚［西柚］ takes the place in front of it.
  for (const Case& c : {Case{"香米", "泰国", "香米（泰国）"},
                        {"黄蘑（干）", "吉林", "黄蘑（干，吉林）"},
                        {"葡萄柚［西柚］", "以色列", "葡萄柚（以色列）［西柚］"},
                        {"牛肉（里脊肉）［牛柳］", "河北", "牛肉（里脊肉，河北）［牛柳］"}})
    EXPECT_EQ(builtin::qualifiedFoodName(QString::fromUtf8(c.name), QString::fromUtf8(c.qualifier)),
              QString::fromUtf8(c.expected));
}

TEST(BuiltInDataInput, CompositionCells) {
  struct Case {
    const char* cell;
    bool ok;
    std::optional<double> value;
  };
  // ok and the value say different things: an empty cell is valid but has no value, while abc and
  // -3 are refused. Markers are compared exactly, since their tiny values carry the meaning.
  const Case cases[] = {
      {"", true, std::nullopt}, {"12.5", true, 12.5},   {"899*", true, 899},
      {"Tr", true, 1e-10},      {"—", true, 3e-10},     {"un", true, 6e-10},
      {"(0)", true, 4e-10},     {"abc", false, std::nullopt}, {"-3", false, std::nullopt},
  };
  for (const Case& c : cases) {
    // Starts as false, so that a good cell passes only if the function really sets it.
    bool ok = false;
    const auto v = builtin::compositionValue(QString::fromUtf8(c.cell), &ok);
    EXPECT_EQ(ok, c.ok) << c.cell;
    EXPECT_EQ(v, c.value) << c.cell;
  }
}

TEST(BuiltInDataInput, BadSourcesAreRefusedWithAReason) {
  TempAppDir app;
  // The sources are copied first, so the bad line below never reaches the real foods.csv.
  for (const QString& f : QDir(dataDir()).entryList({QStringLiteral("*.csv")}, QDir::Files))
    QFile::copy(QDir(dataDir()).filePath(f), app.file(f));
  // A food whose category the map does not know stops the import.
  QFile foods(app.file(QStringLiteral("foods.csv")));
  ASSERT_TRUE(foods.open(QIODevice::Append));
  // The 38 commas leave 38 empty cells, as many as there are nutrients. Empty cells are valid, so
  // the unknown category is what the import has to refuse.
  foods.write(QStringLiteral("999999,新食物,100").toUtf8() + QByteArray(38, ',') +
              QStringLiteral(",未知类,其他,,,\n").toUtf8());
  // Closing writes out the buffered line before the import opens the file by itself.
  foods.close();
  QString error;
  EXPECT_FALSE(builtin::writeFoodTable(builtin::Sources{app.path()}, app.file(QStringLiteral("out")), &error));
  EXPECT_TRUE(error.contains(QStringLiteral("999999"))) << error.toStdString();
}
