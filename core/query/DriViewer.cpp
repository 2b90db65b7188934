/*
 * Turns a chosen population group into a row of the reference-intake table and that row into
 * display lines. DriViewerState holds the choice together with the controls it leaves enabled, and
 * row() translates the choice into a row number. readDriRowAside fetches that row through a table
 * object of its own, and driLines formats it for the two tabs. The choice given to driLines must
 * be the one the row was read for, because sex, activity and age still select columns and blank
 * out lines there.
 */
#include "core/query/DriViewer.h"

#include "core/intake/IntakeTables.h"
#include "core/query/QueryFoods.h"
#include "core/routines/Attempt.h"
#include "core/routines/UnitsAndText.h"
#include "platform/table/Table.h"

#include <algorithm>

namespace query {
namespace {

const QString kDash = QStringLiteral(" －");

// Only a missing value becomes the dash; a stored zero is shown as " 0".
QString shown(std::optional<double> v) { return v ? QStringLiteral(" ") + plainText(*v) : kDash; }
QString shownText(const QString& text) {
  return text.trimmed().isEmpty() ? kDash : QStringLiteral(" ") + text.trimmed();
}

}  // namespace

const std::vector<double>& driAges() {
  static const std::vector<double> ages{0, 0.5, 1,  2,  3,  4,  5,  6,  7,
                                        8, 9,   10, 11, 14, 18, 50, 65, 80};
  return ages;
}

QString driAgeCaption(double age) { return plainText(age) + QStringLiteral("～"); }

// Goes through selectAge so that the activity buttons are worked out again; at 18 all three end up
// enabled, whether the group is on or off.
void DriViewerState::reset() {
  choice_.activity = kLightActivity;
  selectAge(18);
}

// Below 6 the activity is forced to moderate, and it stays moderate when an older age is picked
// afterwards. Above 50 only a heavy choice is changed: heavy at 50 becomes moderate at 65, while
// light stays light. With the group on, the age has no say.
void DriViewerState::enableActivitiesForAge() {
  const double a = choice_.age;
  if (choice_.group) {
    controls_.lightEnabled = controls_.moderateEnabled = controls_.heavyEnabled = true;
  } else if (a < 6) {
    controls_.lightEnabled = controls_.heavyEnabled = false;
    controls_.moderateEnabled = true;
    choice_.activity = kModerateActivity;
  } else if (a <= 50) {
    controls_.lightEnabled = controls_.moderateEnabled = controls_.heavyEnabled = true;
  } else {
    controls_.lightEnabled = controls_.moderateEnabled = true;
    controls_.heavyEnabled = false;
    if (choice_.activity == kHeavyActivity) choice_.activity = kModerateActivity;
  }
}

// The age has to be stored first, since enableActivitiesForAge reads it from choice_.
void DriViewerState::selectAge(double age) {
  choice_.age = age;
  enableActivitiesForAge();
}

// Both directions reset the sex to female and the age to 18, so turning the group off does not
// bring back an earlier male choice or age. Activity and stage are kept. The activity buttons are
// enabled directly because all three are allowed at 18.
void DriViewerState::setGroup(bool on) {
  choice_.group = on;
  choice_.pregnant = on;
  controls_.maleEnabled = !on;
  choice_.male = false;
  controls_.otherAgesEnabled = !on;
  controls_.stagesEnabled = on && choice_.pregnant;
  choice_.age = 18;
  controls_.lightEnabled = controls_.moderateEnabled = controls_.heavyEnabled = true;
}

// The stage buttons need both the group and pregnancy; the chosen stage is kept while they are
// disabled.
void DriViewerState::setPregnant(bool pregnant) {
  choice_.pregnant = pregnant;
  controls_.stagesEnabled = choice_.group && pregnant;
}

// Rows 1 and 2 are the infants, ages 1 to 18 take rows 3 to 20 (14 gives 16), and 50, 65 and 80
// take 21 to 23. Pregnancy uses 24 to 26 by stage, clamped to 0..2, and lactation 27. An age that
// matches no case falls back to the row of age 18.
int DriViewerState::row() const {
  const DriChoice& c = choice_;
  if (c.group) return c.pregnant ? 24 + std::clamp(c.stage, 0, 2) : 27;
  if (c.age == 0) return 1;
  if (c.age == 0.5) return 2;
  if (c.age >= 1 && c.age <= 18) return int(c.age) + 2;
  if (c.age == 50) return 21;
  if (c.age == 65) return 22;
  if (c.age == 80) return 23;
  return 20;
}

// Builds both tabs in display order. Columns are looked up by their Chinese names, so these
// strings must match the table's field names exactly; a value that row.get does not supply appears
// as a dash.
DriLines driLines(const DriChoice& c, const intake::DriRowValues& row) {
  const double a = c.age;
  auto col = [&](const QString& name) { return shown(row.get(name)); };
  auto bySex = [&](const char* base) {
    return col(QString::fromUtf8(base) +
               (c.male ? QStringLiteral("(男)") : QStringLiteral("(女)")));
  };
  // Hides the value below the minimum age even if the row holds one: fibre with minimum 1 is a
  // dash at 0.5.
  auto fromAge = [&](double minAge, const QString& value) { return a < minAge ? kDash : value; };

  // Energy by sex and activity; young children have one value per sex, kept
  // in the moderate column, infants one per kilogram.
  QString energyColumn = c.male ? QStringLiteral("能量(男") : QStringLiteral("能量(女");
  // A male of 30 with light work reads "能量(男轻)"; a child of 4 reads "能量(男中)" whatever the
  // activity.
  if (a < 6 || c.activity == kModerateActivity)
    energyColumn += QStringLiteral("中)");
  else if (c.activity == kHeavyActivity)
    energyColumn += QStringLiteral("重)");
  else
    energyColumn += QStringLiteral("轻)");
  std::optional<double> energy = row.get(energyColumn);
  // setActivity takes any activity without looking at the age, so heavy can arrive here with 65 or
  // 80. Clearing the energy also leaves the carbohydrate line as a dash.
  if (a >= 65 && c.activity == kHeavyActivity) energy.reset();
  const bool infant = a < 1 && !c.group;
  QString carbohydrate = kDash;
  // An infant's energy is per kilogram of body weight, no day's amount.
  if (energy && *energy > 0 && !infant)
    carbohydrate = QStringLiteral(" ") + plainText(zelk::RoundDecimals(10, *energy * 0.58 / 4));

  DriLines l;
  auto common = [&](const char* caption, const char* type, const QString& value,
                    const QString& note = {}) {
    l.common.push_back({QString::fromUtf8(caption), QString::fromUtf8(type), value, note});
  };
  auto other = [&](const char* caption, const char* type, const QString& value) {
    l.other.push_back({QString::fromUtf8(caption), QString::fromUtf8(type), value, {}});
  };
  common("能 量 (kcal)", "EER", shown(energy), infant ? QStringLiteral("kcal/(kg·d)") : QString());
  common("蛋白质 (g)", "RNI", bySex("蛋白质"));
  // Taken as text rather than through col, which handles single numbers only, so an entry such as
  // a range is shown as stored, without outer blanks.
  common("脂  肪 (g)", "AMDR", shownText(row.text(QStringLiteral("总脂肪"))),
         QStringLiteral("20～30(%E)"));
  common("碳水化合物(g)", "AMDR", carbohydrate, QStringLiteral("50～65(%E)"));
  common("膳食纤维 (g)", "AI", fromAge(1, col(QStringLiteral("膳食纤维"))));
  // A fixed text, the same for every choice; the row is not consulted.
  common("胆固醇 (mg)", "AI", QStringLiteral(" <300"));
  common("维生素A (μgRAE)", "RNI", bySex("维生素A"));
  common("维生素D (μg)", "RNI", col(QStringLiteral("维生素D")));
  common("维生素E (mgα-TE)", "AI", col(QStringLiteral("维生素E")));
  common("维生素K (μg)", "AI", col(QStringLiteral("维生素K")));
  common("维生素B1 (mg)", "RNI", bySex("维生素B1"));
  common("维生素B2 (mg)", "RNI", bySex("维生素B2"));
  common("维生素B6 (mg)", "RNI", col(QStringLiteral("维生素B6")));
  common("维生素B12 (μg)", "RNI", col(QStringLiteral("维生素B12")));
  common("泛酸 (mg)", "AI", col(QStringLiteral("泛酸")));
  common("叶酸 (μgDFE)", "RNI", col(QStringLiteral("叶酸")));
  common("烟酸 (mgNE)", "RNI", bySex("烟酸"));
  common("维生素C (mg)", "RNI", col(QStringLiteral("维生素C")));
  common("钙 (mg)", "RNI", col(QStringLiteral("钙")));
  common("磷 (mg)", "RNI", col(QStringLiteral("磷")));
  common("钾 (mg)", "AI", col(QStringLiteral("钾")));
  common("钠 (mg)", "AI", col(QStringLiteral("钠")));
  common("镁 (mg)", "RNI", col(QStringLiteral("镁")));
  common("氯 (mg)", "RNI", col(QStringLiteral("氯")));
  common("铁 (mg)", "RNI", bySex("铁"));
  common("碘 (μg)", "RNI", col(QStringLiteral("碘")));
  common("锌 (mg)", "RNI", bySex("锌"));
  common("硒 (μg)", "RNI", col(QStringLiteral("硒")));
  common("铜 (mg)", "RNI", col(QStringLiteral("铜")));
  common("氟 (mg)", "AI", col(QStringLiteral("氟")));
  common("铬 (μg)", "AI", col(QStringLiteral("铬")));
  common("锰 (mg)", "AI", col(QStringLiteral("锰")));
  common("钼 (μg)", "RNI", col(QStringLiteral("钼")));

  other("烟酰胺(mg)", "UL", fromAge(1, col(QStringLiteral("烟酰胺"))));
  other("胆碱 (mg)", "AI", bySex("胆碱"));
  other("生物素 (μg)", "AI", col(QStringLiteral("生物素")));
  // Caption with unit first, column name second. They are kept apart because they differ, most
  // clearly in the last pair, where the column name is not just the caption without its unit.
  const std::pair<const char*, const char*> specific[] = {
      {"植物甾醇(g)", "植物甾醇"},  {"植物甾醇脂(g)", "植物甾醇脂"},
      {"番茄红素(mg)", "番茄红素"}, {"叶黄素 (mg)", "叶黄素"},
      {"原花青素(mg)", "原花青素"}, {"大豆异黄酮(mg)", "大豆异黄酮"},
      {"花色苷 (mg)", "花色苷"},    {"硫酸氨基葡萄糖(mg)", "硫酸或盐酸氨基葡萄糖"},
  };
  for (const auto& [caption, column] : specific)
    other(caption, "SPL", fromAge(1, col(QString::fromUtf8(column))));
  other("氨基葡萄糖(mg)", "AI", fromAge(1, col(QStringLiteral("氨基葡萄糖"))));
  // Listed with a dash for everyone; no column is read.
  other("姜黄素 (mg)", "AI", kDash);
  other("饱和脂肪酸(%E)", "SPL", fromAge(4, shownText(row.text(QStringLiteral("饱和脂肪酸")))));
  other("亚油酸(%E)", "AI", col(QStringLiteral("亚油酸")));
  other("α-亚麻酸(%E)", "SPL", col(QStringLiteral("α-亚麻酸")));
  // The adult fatty acid lines start at 18, which includes the pregnancy and lactation group
  // because setGroup puts the age at 18.
  other("EPA+DHA (g)", "AI", fromAge(18, shownText(row.text(QStringLiteral("EPA+DHA")))));
  other("n-6多不饱和脂肪酸(%E)", "SPL",
        fromAge(18, shownText(row.text(QStringLiteral("n-6多不饱和脂肪酸")))));
  other("n-3多不饱和脂肪酸(%E)", "AI",
        fromAge(18, shownText(row.text(QStringLiteral("n-3多不饱和脂肪酸")))));
  return l;
}

// The tab changes only the AI wording; UL and SPL mention the click on either tab. An unknown type
// gives an empty hint.
QString driTypeHint(const QString& type, bool otherTab) {
  if (type == QLatin1String("EER")) return QStringLiteral("EER为能量需要量");
  if (type == QLatin1String("RNI")) return QStringLiteral("RNI为推荐摄入量");
  if (type == QLatin1String("AMDR")) return QStringLiteral("AMDR为宏量营养素可接受范围");
  if (type == QLatin1String("AI"))
    return otherTab ? QStringLiteral("AI为适宜摄入量，点击详解。")
                    : QStringLiteral("AI为适宜摄入量");
  if (type == QLatin1String("UL")) return QStringLiteral("UL为可耐受最高摄入量，点击详解。");
  if (type == QLatin1String("SPL")) return QStringLiteral("SPL为特定建议值，点击详解。");
  return {};
}

// The row number is the one DriViewerState::row() gives. An unbound table ends at once, before a
// second table object is made.
std::optional<intake::DriRowValues> readDriRowAside(const db::Table& table, int row) {
  if (table.tableName().isEmpty()) return std::nullopt;
  db::Table own(QString(), table.session());
  // Binding and the existence check run together with false as the fallback, so a failure in
  // either ends as nothing instead of reaching the window.
  const bool found = zelk::attemptOr(false, [&] {
    own.bind(table.databaseName(), table.tableName());
    return own.exists();
  });
  if (!found) return std::nullopt;
  return intake::readDriRowAt(own, row);
}

}  // namespace query
