#pragma once
// An installed application folder with its data module, for the user food
// library tests: the working food table is built from the built-in foods,
// and library files are written by the tests themselves.
#include "core/archive/Archive.h"
#include "core/context/AppContext.h"
#include "core/datamodule/DataModule.h"
#include "core/foods/UserFoodLibrary.h"
#include "core/tables/Nutrients.h"
#include "core/tables/TableLayouts.h"
#include "platform/dialogs/ScriptedDialogs.h"
#include "platform/table/Table.h"
#include "prompting/DialogPrompter.h"
#include "tests/support/BuiltInAppFolder.h"
#include "tests/support/TempAppDir.h"

#include <QDataStream>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>

#include <map>
#include <memory>

namespace foodlibtest {

inline const QString kUser = QStringLiteral("20111");

struct UserFood {
  QString name;
  std::map<int, double> values;  // nutrient position -> value per 100 g
  QString main = QStringLiteral("谷类及制品");
  QString sub = QStringLiteral("小麦");
  QString pagoda = QStringLiteral("谷类");
  QString code = kUser;
  QString edible = QStringLiteral("90");
};

// Appends user foods to an open food table of the current layout.
inline void appendFoods(db::Table& t, const std::vector<UserFood>& foods) {
  for (const UserFood& f : foods) {
    t.append();
    t.setValue(QStringLiteral("编号"), f.code);
    t.setValue(QStringLiteral("食物名称"), f.name);
    t.setValue(QStringLiteral("SBS"), f.edible);
    for (const auto& [k, v] : f.values) t.setValue(nutrients::foodField(k), v);
    t.setValue(QStringLiteral("类别1"), f.main);
    t.setValue(QStringLiteral("类别2"), f.sub);
    t.setValue(QStringLiteral("类别3"), f.pagoda);
    t.post();
  }
}

// Writes an archive member by member as the archive format lays it out,
// with any names and bytes, for files no save of ours would write.
inline QByteArray rawArchive(const std::vector<std::pair<QByteArray, QByteArray>>& members) {
  QByteArray out;
  auto i32 = [&](qint32 v) {
    for (int b = 0; b < 4; ++b) out.append(char((quint32(v) >> (8 * b)) & 0xFF));
  };
  QByteArray list;
  qint64 total = 0;
  for (const auto& [name, bytes] : members) {
    list += name + "\t0=" + QByteArray::number(bytes.size()) + "\r\n";
    total += bytes.size();
  }
  const QByteArray title = "x";
  i32(title.size());
  out += title;
  i32(qint32(total + list.size()));
  i32(qint32(members.size()));
  auto entry = [&](const QByteArray& name, const QByteArray& bytes) {
    i32(name.size());
    out += name;
    i32(0);
    out += QByteArray("EC2\0", 4);
    for (qsizetype at = 0; at < bytes.size(); at += zelk::Archive::BlockSize) {
      const QByteArray block = bytes.mid(at, zelk::Archive::BlockSize);
      i32(-qint32(block.size()));
      out += block;
    }
    i32(0);
  };
  entry("FILE:LIST", list);
  for (const auto& [name, bytes] : members) entry(name, bytes);
  i32(0);
  return out;
}

class FoodLibraryRig : public ::testing::Test {
 protected:
  TempAppDir app;
  ui::ScriptedDialogsScope dialogs;
  zelk::AppContext ctx{app.path()};
  zelk::DialogPrompter prompter{*dialogs};
  std::unique_ptr<DataModule> dm;

  void SetUp() override {
    ASSERT_TRUE(testsupport::LayOutBuiltInAppFolder(app.path()));
    app.mkdir(QStringLiteral("Temp_"));
    dm = std::make_unique<DataModule>(ctx, prompter);
    ASSERT_TRUE(zelk::RebuildWorkingFoodTable(*dm, QString()).ok());
    ASSERT_TRUE(dm->foods.composition.isOpen());
    builtIn = dm->foods.composition.recordCount();
  }

  int builtIn = 0;

  QString working() const { return dm->foods.composition.filePath(); }

  // A library file holding the foods, written through the save of the
  // program from a working table of its own.
  QString writeLibrary(const QString& name, const std::vector<UserFood>& foods) {
    const QString folder = app.mkdir(QStringLiteral("src_") + name);
    QString error;
    EXPECT_TRUE(layouts::createTable(layouts::Layout::FoodComposition, folder,
                                     QStringLiteral("w.dat"), &error));
    db::Table t;
    t.bind(folder, QStringLiteral("w.dat"));
    t.open();
    appendFoods(t, foods);
    const QString path = t.filePath();
    t.close();
    const QString file = app.file(QStringLiteral("UserFile/") + name + QStringLiteral(".Cfk"));
    EXPECT_TRUE(zelk::SaveUserFoods(ctx.appFolder(), ctx.backupFile1, path, file).ok());
    return file;
  }

  // Every row of the working table, by name.
  std::map<QString, std::map<QString, QVariant>> rowsByName() {
    std::map<QString, std::map<QString, QVariant>> out;
    db::Table t;
    t.bind(QFileInfo(working()).path(), QFileInfo(working()).fileName());
    t.open();
    for (t.first(); !t.eof(); t.next()) {
      std::map<QString, QVariant> row;
      for (int i = 0; i < t.fieldCount(); ++i) row[t.field(i).name()] = t.field(i).value();
      out[t.field(QStringLiteral("食物名称")).asString()] = row;
    }
    return out;
  }

  int workingRows() {
    db::Table t;
    t.bind(QFileInfo(working()).path(), QFileInfo(working()).fileName());
    t.open();
    return t.recordCount();
  }
};

}  // namespace foodlibtest
