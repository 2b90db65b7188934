/*
 * Builds the ordered field list of each table kind and creates empty table files from it. A Layout
 * value goes through fields() and indexes() to its builder function, and createTable() hands both
 * lists to the table engine. The order of the push_back calls is the column order on disk, so a
 * new column or a moved line changes the file format. Builders for related tables share helpers or
 * start from one another's result, so one edit can alter several layouts. Text widths count bytes,
 * two to a Chinese character.
 */
#include "core/tables/TableLayouts.h"

#include "core/tables/DayFields.h"
#include "core/tables/Nutrients.h"
#include "core/routines/Attempt.h"
#include "platform/table/Table.h"

namespace layouts {

using db::flt;
using db::integer;
using db::memo;
using db::picture;
using db::str;
using zelk::dayfields::kIngredientName;
using zelk::dayfields::kLink;

namespace {

// Adds one float column per nutrient in index order. Nutrient k therefore sits k columns after the
// first one, whatever stands before the block.
void appendDayVector(db::FieldDefs& f) {
  for (int k = 0; k < nutrients::kCount; ++k) f.push_back(flt(nutrients::dayField(k)));
}

// Same count and order as appendDayVector, under the names of the food table. Index k means the
// same nutrient in both, which lets values be copied between them by index.
void appendFoodVector(db::FieldDefs& f) {
  for (int k = 0; k < nutrients::kCount; ++k) f.push_back(flt(nutrients::foodField(k)));
}

// The columns both dish text layouts begin with; each caller adds its own last column. 辅料, 特点, 做法
// and 功效 come in pairs, a memo and a text column of bounded width named Field_ plus the memo's
// name.
db::FieldDefs dishTextCommon() {
  return {
      str(kLink, 60),         memo("辅料"),   str("Field_辅料", 200), str("口味", 30), memo("特点"),
      str("Field_特点", 200), memo("做法"),   str("Field_做法", 250), str("性味", 50), memo("功效"),
      str("Field_功效", 100), str("宜", 100), str("忌", 100),
  };
}

// Columns after `Age`; those not listed as text are floats.
struct DriColumn {
  // UTF-8 bytes, so it has to be read with QString::fromUtf8 before it can serve as a field name.
  const char* name;
  int textWidth;  // 0: float
};

// The row order is the column order for both driColumnNames() and driFields(). Six columns are
// text: 总脂肪, 饱和脂肪酸, the n-6 and n-3 acids, EPA+DHA and 钼(UL). Code that reads these columns must
// be ready for a string there.
constexpr DriColumn kDriColumns[] = {
    {"能量(男轻)", 0}, {"能量(男中)", 0}, {"能量(男重)", 0}, {"能量(女轻)", 0},
    {"能量(女中)", 0}, {"能量(女重)", 0}, {"蛋白质(男)", 0}, {"蛋白质(女)", 0},
    {"碳水化合物", 0}, {"总脂肪", 8}, {"饱和脂肪酸", 4}, {"n-6多不饱和脂肪酸", 12},
    {"n-3多不饱和脂肪酸", 12}, {"亚油酸", 0}, {"α-亚麻酸", 0}, {"EPA+DHA", 12},
    {"维生素A(男)", 0}, {"维生素A(女)", 0}, {"维生素A(UL)", 0}, {"维生素D", 0},
    {"维生素D(UL)", 0}, {"维生素E", 0}, {"维生素E(UL)", 0}, {"维生素K", 0},
    {"维生素B1(男)", 0}, {"维生素B1(女)", 0}, {"维生素B2(男)", 0}, {"维生素B2(女)", 0},
    {"维生素B6", 0}, {"维生素B6(UL)", 0}, {"维生素B12", 0}, {"泛酸", 0},
    {"叶酸", 0}, {"叶酸(UL)", 0}, {"烟酸(男)", 0}, {"烟酸(女)", 0},
    {"烟酸(UL)", 0}, {"烟酰胺", 0}, {"烟酰胺(UL)", 0}, {"胆碱(男)", 0},
    {"胆碱(女)", 0}, {"胆碱(UL)", 0}, {"生物素", 0}, {"维生素C", 0},
    {"维生素C(UL)", 0}, {"钙", 0}, {"钙(UL)", 0}, {"磷", 0},
    {"磷(UL)", 0}, {"钾", 0}, {"钠", 0}, {"镁", 0},
    {"氯", 0}, {"铁(男)", 0}, {"铁(女)", 0}, {"铁(UL)", 0},
    {"碘", 0}, {"碘(UL)", 0}, {"锌(男)", 0}, {"锌(女)", 0},
    {"锌(UL)", 0}, {"硒", 0}, {"硒(UL)", 0}, {"铜", 0},
    {"铜(UL)", 0}, {"氟", 0}, {"氟(UL)", 0}, {"铬", 0},
    {"锰", 0}, {"锰(UL)", 0}, {"钼", 0}, {"钼(UL)", 10},
    {"膳食纤维", 0}, {"植物甾醇", 0}, {"植物甾醇(UL)", 0}, {"植物甾醇脂", 0},
    {"植物甾醇脂(UL)", 0}, {"番茄红素", 0}, {"番茄红素(UL)", 0}, {"叶黄素", 0},
    {"叶黄素(UL)", 0}, {"原花青素", 0}, {"原花青素(UL)", 0}, {"大豆异黄酮", 0},
    {"大豆异黄酮(UL)", 0}, {"花色苷", 0}, {"氨基葡萄糖", 0}, {"硫酸或盐酸氨基葡萄糖", 0},
    {"姜黄素", 0}, {"姜黄素(UL)", 0},
};

}  // namespace

// Three columns precede the nutrients, so nutrient k is column 3 + k counted from 0. The scratch
// food table uses this same list.
db::FieldDefs dayFoodFields() {
  db::FieldDefs f{str("BH", 8), str("Name", 28), flt("用量")};
  appendDayVector(f);
  f.push_back(str("类别", 22));
  f.push_back(str("餐别", 30));
  f.push_back(str(kLink, 60));
  return f;
}

db::FieldDefs dayDishFields() {
  return {str("饭菜名称", 20), str("餐别", 8), flt("用量"), str(kLink, 60)};
}

// Differs from dayDishFields() in the width of 餐别 alone. A value of four Chinese characters takes
// 8 bytes: it fits there and not here.
db::FieldDefs scratchDayDishFields() {
  return {str("饭菜名称", 20), str("餐别", 7), flt("用量"), str(kLink, 60)};
}

// The nutrients start at column 3 as in the day food table, here after the name, category and
// link.
db::FieldDefs dishMasterFields() {
  db::FieldDefs f{str("Name", 30), str("类别", 2), str(kLink, 60)};
  appendDayVector(f);
  f.push_back(flt("总量"));
  f.push_back(integer("毛利率"));
  f.push_back(str("售价", 8));
  f.push_back(str("PrintBJ", 2));
  f.push_back(str("CxBJ", 2));
  return f;
}

// The width touches the last column only, so both variants agree in field names and positions.
// With 2 the category holds one Chinese character, with 30 it holds fifteen.
db::FieldDefs dishIngredientFields(int categoryWidth) {
  db::FieldDefs f{str("BH", 8), str(kIngredientName, 30), flt("用量")};
  appendDayVector(f);
  f.push_back(flt("单价"));
  f.push_back(str(kLink, 60));
  f.push_back(str("类别3", 18));
  f.push_back(str("类别", categoryWidth));
  return f;
}

db::FieldDefs dishTextFields() {
  db::FieldDefs f = dishTextCommon();
  f.push_back(picture("Picture"));
  return f;
}

// Shares all but the last column with dishTextFields(): the label text stands where the picture
// would be.
db::FieldDefs convertedDishTextFields() {
  db::FieldDefs f = dishTextCommon();
  f.push_back(str("标签", 12));
  return f;
}

db::FieldDefs userDishNameFields(int categoryWidth) {
  return {str("Name", 20), str("类别", categoryWidth), flt("总量"), str("Bj", 4)};
}

// MaxYY and MinYY are the fields that queryListIndexes() sorts by, so renaming one here means
// renaming it there too.
db::FieldDefs queryListFields() {
  return {str("BH", 8),     str("Name", 28), str("类别1", 18), str("类别2", 16),
          str("类别3", 10), flt("MaxYY"),    flt("MinYY"),     str("类别", 16)};
}

db::IndexDefs queryListIndexes() {
  // Its primary order is the row order: rows are appended in the order the
  // search finds them and several may share every field, so no key field
  // could be unique. The engine keeps that order without an index.
  return {
      db::IndexDef{QStringLiteral("Max"), {QStringLiteral("MaxYY")}, false, false, false},
      db::IndexDef{QStringLiteral("Min"), {QStringLiteral("MinYY")}, false, false, false},
  };
}

db::FieldDefs recentFoodFields() { return {str("SWName", 30), str("分类3", 18)}; }

// The widths equal those of 类别1 and 类别2 in foodCompositionFields(), so a category taken from that
// table fits whole.
db::FieldDefs foodCategoryFields() { return {str("类别1", 18), str("类别2", 16)}; }

db::FieldDefs oldestDayFoodFields() {
  db::FieldDefs f{str("BH", 8), str("Name", 28), flt("用量")};
  // The names are y1 to y23, counted from 1 and fixed at 23, independent of nutrients::kCount. y1
  // is column 3 and y23 is column 25.
  for (int i = 1; i <= 23; ++i) f.push_back(flt(QStringLiteral("y%1").arg(i)));
  f.push_back(str("类别", 22));
  f.push_back(str("餐别", 7));
  return f;
}

db::FieldDefs dishPrintEditFields() {
  // The 38 values follow the amount, where the food row calculation writes
  // them; older installations kept 28 values in the old order after 关联.
  db::FieldDefs f{str("Name", 30), flt("用量")};
  // Only two columns stand before the nutrients, as there is no BH. Nutrient k is column 2 + k
  // here against 3 + k in the day food table.
  appendDayVector(f);
  f.push_back(str("类别", 30));
  f.push_back(str(kLink, 60));
  return f;
}


// userFoodFields() is derived from this list, so a column added here appears there as well.
db::FieldDefs foodCompositionFields() {
  db::FieldDefs f{str("编号", 8), str("食物名称", 30), str("SBS", 4)};
  appendFoodVector(f);
  f.push_back(str("类别1", 18));
  f.push_back(str("类别2", 16));
  f.push_back(str("类别3", 10));
  f.push_back(str("别名", 50));
  f.push_back(str("产地", 10));
  f.push_back(str("COMP", 30));
  f.push_back(str("Bji", 3));
  return f;
}

db::FieldDefs userFoodFields() {
  db::FieldDefs f = foodCompositionFields();
  // The column is taken out by name, not by position, so it is found wherever it stands. The
  // others keep their order and 产地 moves up directly behind 类别3.
  std::erase_if(f, [](const db::FieldDef& d) { return d.name == QStringLiteral("别名"); });
  return f;
}

db::FieldDefs personFields() {
  db::FieldDefs f{
      str("Name", 30),   integer("人数"), str("性别", 2), str("年龄", 4), str("年龄段", 5),
      // Wide enough for "极轻体力" (8 bytes), which a narrower field would cut.
      str("劳动强度", 8),
      str("孕妇", 4),    str("孕期", 4),  str("乳母", 4), integer("身高"), flt("体重"),
      flt("BZTZ"),       str("BMI", 10),  str("健康评价", 20), str("身体状况", 20),
  };
  // Starts at the first target nutrient, not at 0. With fifteen columns in front, nutrient k is
  // column 15 + k - kFirstTarget.
  for (int k = nutrients::kFirstTarget; k < nutrients::kCount; ++k)
    f.push_back(flt(nutrients::personField(k)));
  f.push_back(str("Bji", 3));
  return f;
}

const QStringList& driColumnNames() {
  // Built on the first call and kept, so callers may hold the returned reference. Entry i is
  // column i + 1 of driFields(), because Age comes first there.
  static const QStringList names = [] {
    QStringList l;
    for (const DriColumn& c : kDriColumns) l << QString::fromUtf8(c.name);
    return l;
  }();
  return names;
}

db::FieldDefs driFields() {
  db::FieldDefs f{str("Age", 6)};
  for (const DriColumn& c : kDriColumns) {
    const QString n = QString::fromUtf8(c.name);
    // The width decides the type: 总脂肪 with 8 becomes text of 8 bytes, 碳水化合物 with 0 becomes a
    // float.
    f.push_back(c.textWidth > 0 ? str(n, c.textWidth) : flt(n));
  }
  return f;
}

db::FieldDefs growthFields() {
  return {integer("Age0"), integer("Age1"), flt("SG_SD"), flt("TZ_SD"), integer("NL_SD")};
}

const std::vector<Layout>& allLayouts() {
  // Kept by hand in the order of the enum. The compiler does not notice a layout left out here, so
  // a new enumerator has to be added to this list as well as to the two switches below.
  static const std::vector<Layout> all{
      Layout::DayFood,         Layout::DayDish,        Layout::ScratchDayFood,
      Layout::ScratchDayDish,  Layout::DishMaster,     Layout::DishIngredient,
      Layout::InstalledDishIngredient, Layout::DishText, Layout::ConvertedDishText,
      Layout::UserDishName,    Layout::InstalledUserDishName, Layout::QueryList,
      Layout::RecentFoods,     Layout::FoodCategories, Layout::OldestDayFood,
      Layout::DishPrintEdit,   Layout::FoodComposition, Layout::UserFoods,
      Layout::Person,          Layout::Dri,            Layout::Growth,
  };
  return all;
}

QString layoutName(Layout layout) {
  // Has no default branch, so a compiler can warn when an enumerator is not handled. The empty
  // string after the switch is left for values outside the enum.
  switch (layout) {
    case Layout::DayFood: return QStringLiteral("DayFood");
    case Layout::DayDish: return QStringLiteral("DayDish");
    case Layout::ScratchDayFood: return QStringLiteral("ScratchDayFood");
    case Layout::ScratchDayDish: return QStringLiteral("ScratchDayDish");
    case Layout::DishMaster: return QStringLiteral("DishMaster");
    case Layout::DishIngredient: return QStringLiteral("DishIngredient");
    case Layout::InstalledDishIngredient: return QStringLiteral("InstalledDishIngredient");
    case Layout::DishText: return QStringLiteral("DishText");
    case Layout::ConvertedDishText: return QStringLiteral("ConvertedDishText");
    case Layout::UserDishName: return QStringLiteral("UserDishName");
    case Layout::InstalledUserDishName: return QStringLiteral("InstalledUserDishName");
    case Layout::QueryList: return QStringLiteral("QueryList");
    case Layout::RecentFoods: return QStringLiteral("RecentFoods");
    case Layout::FoodCategories: return QStringLiteral("FoodCategories");
    case Layout::OldestDayFood: return QStringLiteral("OldestDayFood");
    case Layout::DishPrintEdit: return QStringLiteral("DishPrintEdit");
    case Layout::FoodComposition: return QStringLiteral("FoodComposition");
    case Layout::UserFoods: return QStringLiteral("UserFoods");
    case Layout::Person: return QStringLiteral("Person");
    case Layout::Dri: return QStringLiteral("Dri");
    case Layout::Growth: return QStringLiteral("Growth");
  }
  return QString();
}

db::FieldDefs fields(Layout layout) {
  switch (layout) {
    case Layout::DayFood:
    case Layout::ScratchDayFood: return dayFoodFields();
    case Layout::DayDish: return dayDishFields();
    case Layout::ScratchDayDish: return scratchDayDishFields();
    case Layout::DishMaster: return dishMasterFields();
    // The two ingredient layouts, like the two user dish name layouts further down, share a
    // builder and differ in the category width passed. The widths are written out here, so
    // changing a default argument in the header does not affect them.
    case Layout::DishIngredient: return dishIngredientFields(2);
    case Layout::InstalledDishIngredient: return dishIngredientFields(30);
    case Layout::DishText: return dishTextFields();
    case Layout::ConvertedDishText: return convertedDishTextFields();
    case Layout::UserDishName: return userDishNameFields(2);
    case Layout::InstalledUserDishName: return userDishNameFields(20);
    case Layout::QueryList: return queryListFields();
    case Layout::RecentFoods: return recentFoodFields();
    case Layout::FoodCategories: return foodCategoryFields();
    case Layout::OldestDayFood: return oldestDayFoodFields();
    case Layout::DishPrintEdit: return dishPrintEditFields();
    case Layout::FoodComposition: return foodCompositionFields();
    case Layout::UserFoods: return userFoodFields();
    case Layout::Person: return personFields();
    case Layout::Dri: return driFields();
    case Layout::Growth: return growthFields();
  }
  // Reached only by a value outside the enum, which gets no fields at all.
  return {};
}

db::IndexDefs indexes(Layout layout) {
  return layout == Layout::QueryList ? queryListIndexes() : db::IndexDefs{};
}

bool createTable(Layout layout, const QString& folder, const QString& fileName, QString* error) {
  // An exception from the engine becomes a failed Outcome here, so callers see only the bool and
  // the text.
  const zelk::Outcome made = zelk::attempt([&] {
    db::Table t;
    t.bind(folder, fileName);
    t.createTable(fields(layout), indexes(layout));
  });
  // The caller's string is written on failure alone. After success it keeps what it held before,
  // so the return value is what tells the two apart.
  if (!made && error) *error = made.failure().text;
  return made.ok();
}

}  // namespace layouts
