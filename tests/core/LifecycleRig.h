#pragma once
// One start of the main window's logic (data module, recording window view,
// lifecycle) on a fresh application folder laid out from the built-in data,
// with scripted dialogs and save hooks that answer from a queue.
#include "core/appfolder/AppFolder.h"
#include "core/datamodule/DataModule.h"
#include "core/workspace/MainLifecycle.h"
#include "platform/dialogs/ScriptedDialogs.h"
#include "platform/ini/IniFile.h"
#include "platform/os/WinPath.h"
#include "tests/core/RecordingWindowView.h"
#include "tests/support/TempAppDir.h"
#include "tests/support/TestContext.h"

#include <gtest/gtest.h>

#include <deque>
#include <memory>

// One start of the window logic on a fresh application folder.
struct Rig {
  TempAppDir app;
  ui::ScriptedDialogsScope dialogs;
  zelk::AppContext ctx{app.path()};
  std::unique_ptr<DataModule> dm;
  RecordingWindowView view;
  std::unique_ptr<zelk::MainLifecycle> life;
  std::deque<zelk::SaveResult> saveResults;
  QList<int> savedDays;  // 7 for the week

  Rig() {
    QString error;
    const bool laidOut = zelk::LayOutAppFolder(buildDir() + QStringLiteral("/builtin"),
                                               buildDir() + QStringLiteral("/builtin/archives/"),
                                               app.path(), &error);
    EXPECT_TRUE(laidOut) << error.toStdString();
    dm = makeDataModule(ctx, *dialogs);
    life = std::make_unique<zelk::MainLifecycle>(ctx, *dm, view);
    life->hooks.saveDay = [this](int day, bool atClose) {
      EXPECT_TRUE(atClose);
      savedDays << day;
      return next();
    };
    life->hooks.saveWeek = [this] {
      savedDays << 7;
      return next();
    };
  }
  ~Rig() {
    life.reset();
    dm.reset();
  }
  zelk::SaveResult next() {
    if (saveResults.empty()) return zelk::SaveResult::Failed;
    const zelk::SaveResult r = saveResults.front();
    saveResults.pop_front();
    return r;
  }
};

// The fixture of the window-logic tests: a rig per test, renewed per case
// of a table by restart().
class LifecycleTest : public ::testing::Test {
 protected:
  std::unique_ptr<Rig> rig;
  bool messagesExpected = false;

  void SetUp() override { rig = std::make_unique<Rig>(); }
  void TearDown() override {
    checkMessages();
    rig.reset();
  }
  void checkMessages() {
    if (!messagesExpected) {
      EXPECT_TRUE(rig->dialogs->calls().empty())
          << rig->dialogs->messages().join(QLatin1Char('|')).toStdString();
    }
  }
  // A fresh folder and window logic for the next case of a table.
  void restart() {
    checkMessages();
    rig.reset();
    rig = std::make_unique<Rig>();
  }

  TempAppDir& app() { return rig->app; }
  ui::ScriptedDialogs& dialogs() { return *rig->dialogs; }
  DataModule& dm() { return *rig->dm; }
  zelk::AppContext& ctx() { return rig->ctx; }
  RecordingWindowView& view() { return rig->view; }
  zelk::MainLifecycle& life() { return *rig->life; }

  QString opt(const QString& section, const QString& key) {
    return ctx().ini.readString(app().file(QStringLiteral("Options.ini")), section, key,
                                QStringLiteral("<none>"));
  }
  void setOpt(const QString& section, const QString& key, const QString& value) {
    ASSERT_TRUE(
        ctx().ini.writeString(app().file(QStringLiteral("Options.ini")), section, key, value));
  }
  void removeOpt(const QString& section, const QString& key) {
    ini::IniDocument doc;
    ASSERT_TRUE(doc.load(app().file(QStringLiteral("Options.ini"))));
    doc.removeKey(section, key);
    ASSERT_TRUE(doc.save(app().file(QStringLiteral("Options.ini"))));
  }
  bool exists(const char* relative) {
    return QFileInfo::exists(ctx().appFile(QString::fromUtf8(relative)));
  }

  // Second lines of the questions asked so far.
  QStringList questions() {
    QStringList out;
    for (const ui::DialogCall& c : dialogs().calls())
      if (c.kind == QLatin1String("question")) out << c.text.section(QLatin1Char('\n'), 1);
    return out;
  }
};
