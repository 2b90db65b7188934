#pragma once
// The installed folder with the working food and reference-intake tables
// as the program's start leaves them in Temp_, open in a data module, for
// the query tests; the person's row of the intake table is row 20.
#include "core/context/AppContext.h"
#include "core/datamodule/DataModule.h"
#include "platform/dialogs/ScriptedDialogs.h"
#include "platform/table/Table.h"
#include "tests/support/BuiltInAppFolder.h"
#include "tests/support/TempAppDir.h"
#include "tests/support/TestContext.h"

#include <QFile>
#include <gtest/gtest.h>

#include <memory>

class QueryRig : public ::testing::Test {
 protected:
  TempAppDir app;
  zelk::AppContext ctx{app.path()};
  ui::ScriptedDialogsScope dialogs;
  std::unique_ptr<DataModule> dm;

  void SetUp() override {
    ASSERT_TRUE(testsupport::LayOutBuiltInAppFolder(app.path()));
    const QString temp = app.mkdir(QStringLiteral("Temp_"));
    for (const char* f : {"SWCF.dat", "RNI.dat"})
      ASSERT_TRUE(QFile::copy(buildDir() + QStringLiteral("/builtin/") + f,
                              temp + QStringLiteral("/") + f));
    dm = makeDataModule(ctx, *dialogs);
    dm->foods.composition.bind(temp, QStringLiteral("SWCF.dat"));
    dm->foods.composition.open();
    dm->personTables.referenceIntakes.bind(temp, QStringLiteral("RNI.dat"));
    dm->personTables.referenceIntakes.open();
    dm->personTables.referenceIntakes.setRecNo(20);
  }
  void TearDown() override { dm.reset(); }
};
