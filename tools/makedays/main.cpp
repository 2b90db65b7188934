// Build step: the sample days of UserFile\食谱范例\. Each day of the list is
// made as a user makes one: the day's settings written for its person (age
// band, sex, activity, pregnancy or lactation) as a new workspace takes them
// from Options.ini, its extra meals switched on, every dish entered from a
// dish library into its meal (each ingredient computed from the built-in
// food table with the day's settings), then saved with the day-file writer
// as <group>\<name>.Zlk. The work is done in a scratch application folder
// of its own, so the laid-out one only receives the files.
//   zelk_makedays <people.csv> <days.csv> <builtin dir> <application folder>
//
// people.csv: person,band,sex,activity,stage,lactating (band a DRI band
// caption such as "18～"; stage 早期/中期/晚期 or empty; lactating 1 or 0).
// days.csv: group,file,person,meal,dish,ingredients (food:grams;...), the
// rows of one day together, in the order the dishes are entered.
#include "core/basedata/Folders.h"
#include "core/builtin/BuiltInData.h"
#include "core/context/AppContext.h"
#include "core/datamodule/DataModule.h"
#include "core/datamodule/DayTableOps.h"
#include "core/dayfiles/DayFiles.h"
#include "core/intake/Person.h"
#include "core/meals/ExtraMeals.h"
#include "core/settings/IniKeys.h"
#include "core/settings/OptionsTemplate.h"
#include "core/settings/Settings.h"
#include "core/workspace/MainWindowView.h"
#include "core/workspace/Workspace.h"
#include "platform/ini/IniFile.h"
#include "platform/os/WinPath.h"
#include "core/routines/Attempt.h"
#include "platform/table/Table.h"
#include "tools/common/CsvRows.h"
#include "tools/common/ErrorOutputPrompter.h"
#include "tools/common/LibraryDish.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QHash>

#include <array>
#include <cstdio>
#include <vector>

namespace {

using namespace zelk::inikeys;

int fail(const QString& why) {
  std::fprintf(stderr, "zelk_makedays: %s\n", qPrintable(why));
  return 1;
}

struct PersonRow {
  int band = 14;
  QString sex, activity, stage;
  bool lactating = false;
};

struct DishRow {
  QString meal, dish;
  std::vector<buildsteps::Ingredient> ingredients;
};

struct Day {
  QString group, file, person;
  std::vector<DishRow> dishes;
};

// The person's attributes in Options.ini, where a new workspace takes them from.
void writePerson(zelk::AppContext& ctx, const PersonRow& p) {
  const QString opt = zelk::OptionsIniPath(ctx);
  ctx.ini.writeString(opt, kAgeBand, kInt, intake::formatValue(intake::driBandAge(p.band)));
  ctx.ini.writeString(opt, kAgeBand, kName, intake::driBandCaption(p.band));
  ctx.ini.writeString(opt, kSex, kName, p.sex);
  ctx.ini.writeString(opt, kActivity, kName, p.activity);
  const bool group = p.lactating || !p.stage.isEmpty();
  ctx.ini.writeString(opt, kPregnantBox, kName,
                      group ? QStringLiteral("True") : QStringLiteral("False"));
  ctx.ini.writeString(opt, kPregnant, QStringLiteral("YQ"),
                      p.stage.isEmpty() ? QStringLiteral("无") : p.stage);
  ctx.ini.writeString(opt, kLactating, kName,
                      p.lactating ? QStringLiteral("True") : QStringLiteral("False"));
}

// One day into Working\Zelk0 and saved as `target`. Empty, or what failed.
QString makeDay(zelk::AppContext& ctx, DataModule& dm, zelk::Workspace& ws, zelk::DayFiles& files,
                const Day& day, const PersonRow& person, const QString& target) {
  ws.CloseDayTables();
  QDir(ctx.appFile(zelk::folders::kWorking)).removeRecursively();
  QDir().mkpath(ctx.appFile(zelk::folders::kWorking));
  writePerson(ctx, person);
  zelk::InitWorkspaceIni(ctx, 0);
  std::array<bool, 3> extra{};
  for (const DishRow& d : day.dishes)
    for (int k = 1; k <= 3; ++k)
      if (d.meal == zelk::meals::ExtraMealName(k)) extra[size_t(k - 1)] = true;
  zelk::meals::WriteExtraMealKeys(ctx.ini, zelk::WorkspaceIniPath(ctx, 0), extra);

  // The day's dishes as a library to enter them from.
  if (QString failed = buildsteps::CreateDishLibrary(dm, QStringLiteral("CYLib\\")); !failed.isEmpty())
    return failed;
  QHash<QString, QString> named;
  for (const DishRow& d : day.dishes) {
    if (named.contains(d.dish)) return QStringLiteral("dish %1 twice in one day").arg(d.dish);
    named.insert(d.dish, d.meal);
    if (QString failed = buildsteps::AddLibraryDish(dm, d.dish, 0, d.ingredients); !failed.isEmpty())
      return d.dish + QStringLiteral(": ") + failed;
  }

  if (zelk::Outcome opened = ws.OpenDayTables(zelk::folders::kWorking, QStringLiteral("Zelk0"));
      !opened)
    return opened.failure().text;
  for (const DishRow& d : day.dishes) {
    ctx.meal = d.meal;
    const zelk::Outcome added = zelk::AddLibraryDishToMeal(dm, d.dish, QStringLiteral("2"), nullptr, 1.0);
    if (!added) return d.dish + QStringLiteral(": ") + added.failure().text;
  }
  buildsteps::CloseDishLibrary(dm);

  QDir().mkpath(QFileInfo(target).path());
  QFile::remove(target);
  const zelk::Outcome written = files.WriteDayFile(target, zelk::kKindDay, true, 0);
  if (!written) return written.texts().join(QLatin1Char(' '));
  return {};
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  const QStringList args = app.arguments();
  if (args.size() != 5)
    return fail(QStringLiteral(
        "usage: zelk_makedays <people.csv> <days.csv> <builtin dir> <application folder>"));
  QString error;
  std::vector<QStringList> peopleRows, dayRows;
  if (!buildsteps::ReadCsvRows(args[1], 6, peopleRows, error) ||
      !buildsteps::ReadCsvRows(args[2], 6, dayRows, error)) return fail(error);

  QHash<QString, PersonRow> people;
  for (const QStringList& c : peopleRows) {
    PersonRow p;
    p.band = -1;
    for (int b = 0; b < intake::kDriBandCount; ++b)
      if (intake::driBandCaption(b) == c[1]) p.band = b;
    if (p.band < 0) return fail(QStringLiteral("person %1: no band %2").arg(c[0], c[1]));
    p.sex = c[2];
    p.activity = c[3];
    p.stage = c[4];
    p.lactating = c[5] == QLatin1String("1");
    people.insert(c[0], p);
  }
  std::vector<Day> days;
  for (const QStringList& c : dayRows) {
    if (days.empty() || days.back().group != c[0] || days.back().file != c[1])
      days.push_back({c[0], c[1], c[2], {}});
    const auto ingredients = buildsteps::ParseIngredients(c[5]);
    if (!ingredients) return fail(QStringLiteral("%1 %2: bad ingredients").arg(c[1], c[4]));
    days.back().dishes.push_back({c[3], c[4], *ingredients});
  }

  const QString appDir = QDir(args[4]).absolutePath() + QLatin1Char('/');
  const QString scratch = QDir(args[3]).absoluteFilePath(QStringLiteral("sampledays")) + QLatin1Char('/');
  QDir(scratch).removeRecursively();
  for (const char* d : {"CYLib", "SdbFile", "UserFile", "Working", "Temp_"})
    QDir(scratch).mkpath(QString::fromLatin1(d));
  if (!zelk::writeOptionsTemplate(winpath::resolveIn(scratch, QStringLiteral("Options.ini"))))
    return fail(QStringLiteral("cannot write Options.ini"));

  const QString samples = appDir + QStringLiteral("UserFile/食谱范例/");
  QDir(samples).removeRecursively();
  int made = 0;
  {
    zelk::AppContext ctx;
    ctx.appDir = scratch;
    buildsteps::ErrorOutputPrompter prompter;
    DataModule dm(ctx, prompter);
    dm.flags.dishRewrite = 0;
    zelk::MainWindowView view;
    zelk::Workspace ws(ctx, dm, view);
    zelk::DayFiles files(ctx, dm, ws, view);
    // What stopped the days, or nothing.
    const zelk::Result<QString> stopped = zelk::attempt([&]() -> QString {
      dm.foods.composition.bind(QDir(args[3]).absolutePath(), builtin::kFoodTableFile);
      dm.foods.composition.open();
      for (const Day& day : days) {
        if (!people.contains(day.person)) return day.file + QStringLiteral(": no person ") + day.person;
        const QString target = samples + day.group + QLatin1Char('/') + day.file + QStringLiteral(".Zlk");
        const QString failed = makeDay(ctx, dm, ws, files, day, people.value(day.person), target);
        if (!failed.isEmpty()) return day.file + QStringLiteral(": ") + failed;
        ++made;
      }
      ws.CloseDayTables();
      dm.foods.composition.close();
      return {};
    });
    if (!stopped) return fail(stopped.outcome().failure().text);
    if (!stopped.value().isEmpty()) return fail(stopped.value());
  }
  QDir(scratch).removeRecursively();
  std::printf("zelk_makedays: %d sample days\n", made);
  return 0;
}
