// The sample days the build lays into UserFile/食谱范例: five groups of days
// that open as saved days do, each a day of three meals and extra meals,
// and each within the bands the results pages mark as adequate for the
// person its own settings name (energy, protein, fat and carbohydrate at
// 90 % to 110 % of the reference; the energy shares of protein and fat in
// the page's fixed ranges, that of carbohydrate in the range of the age).
#include "core/builtin/BuiltInData.h"
#include "core/calc/DayTotalsTable.h"
#include "core/evaluation/EnergyDistribution.h"
#include "core/evaluation/IntakePercent.h"
#include "core/evaluation/ResultsModel.h"
#include "core/intake/IntakeTables.h"
#include "core/intake/ReferenceIntakes.h"
#include "core/tables/Nutrients.h"
#include "platform/ini/IniFile.h"
#include "platform/table/Table.h"
#include "tests/core/DayFilesRig.h"

#include <QDir>
#include <QDirIterator>
#include <QSet>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace {

using zelk::kOpenReplace;

QString u(const char* s) { return QString::fromUtf8(s); }

QString samplesDir() { return buildDir() + u("/Zelkor/UserFile/食谱范例"); }

// The person the day's own settings describe, read as the settings window
// reads a day on the reference-intake page.
intake::Person personOf(const QString& dayIni) {
  ini::IniCache settings;
  intake::Person p;
  p.method = intake::Method::Dri;
  const QString band = settings.readString(dayIni, u("年龄段"), u("Name"));
  p.ageBand = -1;
  for (int b = 0; b < intake::kDriBandCount; ++b)
    if (intake::driBandCaption(b) == band) p.ageBand = b;
  p.sex = settings.readString(dayIni, u("性别"), u("Name"));
  p.activity = settings.readString(dayIni, u("劳动强度"), u("Name"));
  if (settings.readString(dayIni, u("孕妇Box"), u("Name")) == u("True")) {
    p.lactating = settings.readString(dayIni, u("乳母"), u("Name")) == u("True");
    p.stage = settings.readString(dayIni, u("孕妇"), u("YQ"));
    p.pregnant = !p.lactating;
  }
  return p;
}

// "10～15％" -> {10, 15}.
std::pair<int, int> rangeOf(const QString& text) {
  const QString digits = QString(text).remove(u("％"));
  return {digits.section(u("～"), 0, 0).toInt(), digits.section(u("～"), 1, 1).toInt()};
}

TEST(SampleDays, EveryGroupHoldsDaysThatOpenWithinTheEvaluationBands) {
  const QStringList groups{u("减肥食谱"), u("老年食谱"), u("学生食谱"), u("孕妇乳母"), u("正常人群")};
  EXPECT_EQ(QSet<QString>(groups.begin(), groups.end()),
            [] {
              const QStringList found = QDir(samplesDir()).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
              return QSet<QString>(found.begin(), found.end());
            }());
  db::Table dri;
  dri.bind(buildDir() + u("/builtin"), builtin::kDriTableFile);
  const QSet<QString> pregnancyRows{u("中期"), u("晚期")};
  QSet<int> rowsSeen;
  int days = 0;
  for (const QString& group : groups) {
    const QStringList files = QDir(samplesDir() + u("/") + group).entryList({u("*.Zlk")}, QDir::Files);
    EXPECT_GE(files.size(), 2) << group.toStdString();
    for (const QString& file : files) {
      SCOPED_TRACE((group + u("/") + file).toStdString());
      ++days;
      DayFilesRig rig;
      ASSERT_TRUE(rig.files.OpenDataFile(samplesDir() + u("/") + group + u("/") + file, kOpenReplace, false));
      const QString working = rig.app.path() + u("/Working");
      const QString dayIni = working + u("/Zelk0.ini");
      ASSERT_TRUE(QFileInfo::exists(dayIni));
      EXPECT_EQ(rig.ctx.ini.readString(dayIni, u("能量单位"), u("Name")), u("Kcal"));
      EXPECT_EQ(rig.ctx.ini.readString(dayIni, u("参考摄入量方式"), u("Int")), u("2"));

      db::Table dishes, foods;
      dishes.bind(working, u("Zelk0_M.dat"));
      foods.bind(working, u("Zelk0_s.dat"));
      dishes.open();
      foods.open();
      QStringList dishMeals;
      for (dishes.first(); !dishes.eof(); dishes.next()) dishMeals << dishes.field(u("餐别")).asString();
      // Three meals with dishes, and at least one extra meal, shown.
      EXPECT_TRUE(evaluation::hasThreeMainMeals(dishMeals));
      calc::TotalsOptions options;
      bool anyExtra = false;
      for (int k = 1; k <= 3; ++k) {
        const bool shown =
            rig.ctx.ini.readInt(dayIni, u("ZElkOption"), u("JC") + QString::number(k), 0) == 1;
        options.extraMealShown[size_t(k - 1)] = shown;
        const QString meal = QStringList{u("早加餐"), u("午加餐"), u("晚加餐")}[k - 1];
        EXPECT_EQ(shown, dishMeals.contains(meal)) << meal.toStdString();
        anyExtra = anyExtra || shown;
      }
      EXPECT_TRUE(anyExtra);
      const calc::DayTotals totals = calc::calcDayTotals(true, calc::readDayFoodRows(foods), options, {});
      EXPECT_EQ(totals.summedRows, foods.recordCount());

      const intake::Person person = personOf(dayIni);
      ASSERT_GE(person.ageBand, 0);
      rowsSeen.insert(intake::selectDriRow(person).row);
      const auto targets = intake::computeReferenceIntakes(person, dri, {});
      ASSERT_TRUE(targets.has_value());
      for (int k : {nutrients::Energy, nutrients::Protein, nutrients::Fat, nutrients::Carbohydrate}) {
        const evaluation::NutrientPercent percent =
            evaluation::intakePercent(totals.totals[size_t(k)], (*targets)[k].value, evaluation::percentBand(k));
        EXPECT_TRUE(percent.hasValue) << k;
        EXPECT_EQ(percent.mark, evaluation::Mark::Adequate) << k << " at " << percent.percent << " %";
      }
      const double ageBand = rig.ctx.ini.readString(dayIni, u("年龄段"), u("Int")).toDouble();
      const evaluation::MacroEnergyPage shares = evaluation::computeEnergyRatio(
          std::round(totals.totals[size_t(nutrients::Energy)]), u("Kcal"), totals.totals, ageBand);
      ASSERT_TRUE(shares.proteinShare && shares.fatShare && shares.carbShare);
      const auto [proteinLow, proteinHigh] = rangeOf(evaluation::kProteinRange);
      const auto [fatLow, fatHigh] = rangeOf(evaluation::kFatRange);
      const auto [carbLow, carbHigh] = rangeOf(shares.carbRangeText);
      EXPECT_GE(*shares.proteinShare, proteinLow);
      EXPECT_LE(*shares.proteinShare, proteinHigh);
      EXPECT_GE(*shares.fatShare, fatLow);
      EXPECT_LE(*shares.fatShare, fatHigh);
      // The page shows the carbohydrate share, or the remainder when that is less.
      const int carbShown = std::min(*shares.carbShare, 100 - *shares.proteinShare - *shares.fatShare);
      EXPECT_GE(carbShown, carbLow) << shares.carbRangeText.toStdString();
      EXPECT_LE(carbShown, carbHigh) << shares.carbRangeText.toStdString();
      if (group == u("孕妇乳母")) {
        EXPECT_TRUE(person.lactating || pregnancyRows.contains(person.stage));
      }
    }
  }
  EXPECT_GE(days, 10);
  // The groups are set against rows of their own: adults, the elderly,
  // teenagers, pregnancy and lactation.
  EXPECT_GE(rowsSeen.size(), 5);
}

}  // namespace
