#pragma once
// An installed application folder for the settings window: Options.ini and
// the person table from the built-in data, the reference-intake table
// restored into Temp_\, a small food composition table, and day tabs made
// on demand with two breakfast food rows each (大米 100 g, 鸡蛋 50 g) whose
// values are stale, so that a recomputation shows. The data module's day
// tables are bound to the current tab.
#include "core/appfolder/AppFolder.h"
#include "core/basedata/BaseData.h"
#include "core/datamodule/DataModule.h"
#include "core/datamodule/DayTableOps.h"
#include "core/settings/Settings.h"
#include "core/tables/Nutrients.h"
#include "core/tables/TableLayouts.h"
#include "platform/dialogs/ScriptedDialogs.h"
#include "platform/ini/IniFile.h"
#include "platform/table/Table.h"
#include "tests/core/DataModuleFixture.h"
#include "tests/support/BuiltInAppFolder.h"
#include "tests/support/PersonRecords.h"
#include "tests/support/TempAppDir.h"
#include "tests/support/TestContext.h"

#include <QFile>
#include <gtest/gtest.h>

#include <map>
#include <memory>

namespace swtest {

class SettingsWindowTest : public ::testing::Test {
 protected:
  TempAppDir app;
  ui::ScriptedDialogsScope dialogs;
  // The dialogs the data module is handed: the scripted ones above, unless a
  // fixture that owns dialogs of another kind points it at those first.
  ui::Dialogs* moduleDialogs = &*dialogs;
  zelk::AppContext ctx{app.path()};
  std::unique_ptr<DataModule> dm;

  void SetUp() override {
    ctx.meal = QStringLiteral("早餐");
    ASSERT_TRUE(testsupport::LayOutBuiltInAppFolder(app.path()));
    ASSERT_TRUE(zelk::RestoreArchive(
        ctx.appFolder(), ctx.backupFile1,
        buildDir() + QStringLiteral("/builtin/archives/") + zelk::kDataArchiveFile,
        QStringLiteral("Temp_\\")));
    app.mkdir(QStringLiteral("Working"));
    dmtest::createWith(layouts::Layout::FoodComposition, QStringLiteral("Temp_"), QStringLiteral("SWCF.dat"),
                       {dmtest::food(QStringLiteral("01001"), QStringLiteral("大米"), {{0, 13}, {1, 346}},
                                     QStringLiteral("谷类及制品")),
                        dmtest::food(QStringLiteral("11001"), QStringLiteral("鸡蛋"), {{0, 74}, {1, 144}},
                                     QStringLiteral("蛋类及制品"))});
    dm = makeDataModule(ctx, *moduleDialogs);
    dm->foods.composition.bind(QStringLiteral("Temp_"), QStringLiteral("SWCF.dat"));
    dm->foods.composition.open();
    ASSERT_TRUE(zelk::OpenTableFile(dm->personTables.persons, QStringLiteral("SdbFile\\"),
                                    QStringLiteral("RyRNI.dat"), false));
  }

  void TearDown() override { dm.reset(); }

  QString options() const { return zelk::OptionsIniPath(ctx); }

  QString workspace(int tab) const { return zelk::WorkspaceIniPath(ctx, tab); }

  // Day tab n with the settings a new day gets from Options.ini, in g,
  // Kcal and net weight, and, unless empty,
  // two food rows.
  void makeDay(int tab, int diners, bool withRows = true) {
    const QString base = ctx.prefixOfTab(tab) + QString::number(tab);
    const QString ws = workspace(tab);
    zelk::InitWorkspaceIni(ctx, tab);  // the person of Options.ini, as a new day gets it
    ctx.ini.writeString(ws, QStringLiteral("重量单位"), QStringLiteral("Int"), QStringLiteral("0"));
    ctx.ini.writeString(ws, QStringLiteral("重量单位"), QStringLiteral("Name"),
                        QStringLiteral("g"));
    ctx.ini.writeString(ws, QStringLiteral("能量单位"), QStringLiteral("Int"), QStringLiteral("0"));
    ctx.ini.writeString(ws, QStringLiteral("能量单位"), QStringLiteral("Name"),
                        QStringLiteral("Kcal"));
    ctx.ini.writeString(ws, QStringLiteral("重量属性"), QStringLiteral("Name"),
                        QStringLiteral("净重"));
    ctx.ini.writeString(ws, QStringLiteral("就餐人数"), QStringLiteral("Int"),
                        QString::number(diners));
    std::vector<std::map<QString, QVariant>> dishes, foods;
    if (withRows) {
      dishes = {dmtest::dish(QStringLiteral("米饭"), QStringLiteral("早餐"))};
      foods = {dmtest::dayFood(QStringLiteral("大米"), 100, QStringLiteral("早餐"), QStringLiteral("早餐米饭")),
               dmtest::dayFood(QStringLiteral("鸡蛋"), 50, QStringLiteral("早餐"), QStringLiteral("早餐米饭"))};
    }
    dmtest::createWith(layouts::Layout::DayDish, QStringLiteral("Working"), base + QStringLiteral("_M.dat"), dishes);
    dmtest::createWith(layouts::Layout::DayFood, QStringLiteral("Working"), base + QStringLiteral("_s.dat"), foods);
  }

  void selectTab(int tab) {
    ctx.currentTab = tab;
    ASSERT_TRUE(dm->openWorkspace(tab));
  }

  // The energy of the day's rice row (per diner).
  double riceEnergy(int tab) {
    db::Table t;
    t.bind(inApp(QStringLiteral("Working\\")),
           ctx.prefixOfTab(tab) + QString::number(tab) + QStringLiteral("_s.dat"));
    t.open();
    EXPECT_TRUE(t.locate({QStringLiteral("Name")}, {QStringLiteral("大米")}));
    return t.field(nutrients::dayField(nutrients::Energy)).asFloat();
  }

  // Fields of a person record, by name ("人数") or target ("#2" protein).
  QString record(const QString& name, const QString& field) {
    return testsupport::PersonRecordField(name, field);
  }

  void setRecord(const QString& name, const QString& field, const QVariant& value) {
    db::Table t;
    t.bind(inApp(QStringLiteral("SdbFile\\")), QStringLiteral("RyRNI.dat"));
    t.open();
    ASSERT_TRUE(t.locate({QStringLiteral("Name")}, {name}));
    t.edit();
    t.setValue(field, value);
    t.post();
  }

  static QByteArray bytes(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return QByteArray("<missing>");
    return f.readAll();
  }

  QString key(const QString& path, const char* section, const char* k) const {
    return ctx.ini.readString(path, QString::fromUtf8(section), QString::fromUtf8(k),
                              QStringLiteral("<unset>"));
  }

  // Every byte of the person table, Options.ini and the day settings.
  QByteArray snapshot() {
    QByteArray all = bytes(options()) + bytes(app.file(QStringLiteral("SdbFile/RyRNI.dat")));
    for (int n = 0; n <= 6; ++n) all += bytes(workspace(n));
    return all;
  }
};

}  // namespace swtest
