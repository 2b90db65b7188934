#pragma once
// A small dish library for the tests of the dish commands: three dishes in
// CYLib\ with ingredient and text rows, copied into Working\ by
// DishLibraryFiles::start(), and helpers that write library rows as a load
// writes them and read any table back through a table of its own.
#include "core/context/FlagGuard.h"
#include "core/dishes/CategoryFile.h"
#include "core/dishes/DishLibraryFiles.h"
#include "tests/core/DataModuleFixture.h"

namespace dishrig {

using namespace dmtest;

inline std::map<QString, QVariant> master(const QString& name, int cat, double total,
                                          std::map<int, double> v = {}) {
  std::map<QString, QVariant> r{{QStringLiteral("Name"), name},
                                {QStringLiteral("类别"), QString::number(cat)},
                                {kLink, QString::number(cat) + name},
                                {QStringLiteral("总量"), total},
                                {QStringLiteral("毛利率"), 40}};
  for (const auto& [k, x] : v) r[Y(k)] = x;
  return r;
}

inline std::map<QString, QVariant> ingredient(const QString& link, const QString& name,
                                              double amount, std::map<int, double> v = {}) {
  std::map<QString, QVariant> r{{QStringLiteral("BH"), QStringLiteral("04001")},
                                {QStringLiteral("原料名称"), name},
                                {kAmount, amount},
                                {kLink, link},
                                {QStringLiteral("类别"), link.left(1)}};
  for (const auto& [k, x] : v) r[Y(k)] = x;
  return r;
}

// Field values of every row of a table file, read through a table of its own.
inline QStringList rowsOf(const QString& folder, const QString& file, const QString& field,
                          const db::Filter& filter = db::Filter::all()) {
  db::Table t;
  t.bind(inApp(folder), file);
  t.open();
  if (!(filter == db::Filter::all())) t.applyFilter(filter);
  return column(t, field);
}

class DishLibraryRig : public ::testing::Test {
 protected:
  TempAppDir app;
  ui::ScriptedDialogsScope dialogs;
  zelk::AppContext ctx{app.path()};
  std::unique_ptr<DataModule> dm;
  std::unique_ptr<zelk::DishLibraryFiles> files;

  void SetUp() override {
    for (const char* d : {"Working", "Temp_", "SdbFile", "CYLib", "UserFile"})
      app.mkdir(QString::fromUtf8(d));
    createWith(layouts::Layout::DishMaster, QStringLiteral("CYLib"), QStringLiteral("CYBaseM.dat"),
               {master(QStringLiteral("番茄炒蛋"), 3, 400, {{1, 300}, {2, 20.25}, {8, 0.125}}),
                master(QStringLiteral("蛋糕"), 3, 200, {{1, 700}}),
                master(QStringLiteral("红烧肉"), 1, 500, {{1, 1500}})});
    createWith(layouts::Layout::InstalledDishIngredient, QStringLiteral("CYLib"),
               QStringLiteral("CYBaseS.dat"),
               {ingredient(QStringLiteral("3番茄炒蛋"), QStringLiteral("番茄"), 250, {{1, 50}}),
                ingredient(QStringLiteral("3番茄炒蛋"), QStringLiteral("鸡蛋"), 150, {{1, 250}}),
                ingredient(QStringLiteral("1红烧肉"), QStringLiteral("猪肉"), 500, {{1, 1500}})});
    createWith(layouts::Layout::DishText, QStringLiteral("CYLib"), QStringLiteral("CYBaseT.dat"),
               {{{kLink, QStringLiteral("3番茄炒蛋")},
                 {QStringLiteral("口味"), QStringLiteral("咸鲜")},
                 {QStringLiteral("做法"), QStringLiteral("先炒蛋，\r\n再下番茄。")}}});
    createWith(layouts::Layout::InstalledUserDishName, QStringLiteral("SdbFile"),
               QStringLiteral("UserCYName.dat"), {});
    ASSERT_TRUE(zelk::WriteDefaultCategoryFile(ctx.appFolder(), QStringLiteral("CYLib\\")));
    dm = makeDataModule(ctx, *dialogs);
    dm->flags.dishRewrite = 0;
    files = std::make_unique<zelk::DishLibraryFiles>(ctx, *dm);
    ASSERT_TRUE(dm->prompter().show(files->start()));
  }

  void TearDown() override {
    files.reset();
    dm.reset();
  }

  // A row written as a load writes it, without the data module's naming.
  void put(db::Table& t, const std::map<QString, QVariant>& row) {
    zelk::FlagGuard loading(dm->flags.libraryLoading);
    addRow(t, row);
  }
  // Shows category n with the details of its first dish.
  void showCategory(int n) {
    files->dishCategory = n;
    zelk::FlagGuard rewriting(dm->flags.dishRewrite);
    files->FilterDishCategory(n);
    dm->dishLibrary.dishes.first();
    files->filterDetails();
  }
  QStringList working(const char* file, const char* field,
                      const db::Filter& filter = db::Filter::all()) {
    return rowsOf(QStringLiteral("Working"), QString::fromUtf8(file), QString::fromUtf8(field),
                  filter);
  }
};

}  // namespace dishrig
