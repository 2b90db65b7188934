#pragma once
// The day record window on a fresh application folder laid out from the
// built-in data, as the window tests start it: a fresh run context, the folder
// laid out, the data module and the window made with the test's hooks, and
// everything dropped again at the end. DialogsScope owns the dialogs the
// test answers through (ui::ScriptedDialogsScope or
// testsupport::RealDialogsScope); the data module's prompter and the window
// are handed them.
#include "core/datamodule/DataModule.h"
#include "core/workspace/MainLifecycle.h"
#include "daywindow/DayGrids.h"
#include "daywindow/DayWindow.h"
#include "tests/support/BuiltInAppFolder.h"
#include "tests/support/TempAppDir.h"
#include "tests/support/TestContext.h"

#include <QStringList>
#include <QTabBar>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>
#include <utility>

namespace testsupport {

// The registry stand-in on a file of its own while it lives.
class TempRegistry {
 public:
  TempRegistry() : old_(qgetenv("ZELK_REGISTRY")) {
    qputenv("ZELK_REGISTRY", (dir_.path() + QStringLiteral("/registry.ini")).toLocal8Bit());
  }
  ~TempRegistry() {
    if (old_.isEmpty())
      qunsetenv("ZELK_REGISTRY");
    else
      qputenv("ZELK_REGISTRY", old_);
  }
  TempRegistry(const TempRegistry&) = delete;
  TempRegistry& operator=(const TempRegistry&) = delete;

 private:
  QTemporaryDir dir_;
  QByteArray old_;
};

// Hooks whose day and week saves succeed without writing anything.
inline zelk::LifecycleHooks QuietSaveHooks() {
  zelk::LifecycleHooks hooks;
  hooks.saveDay = [](int, bool) { return zelk::SaveResult::Saved; };
  hooks.saveWeek = [] { return zelk::SaveResult::Saved; };
  return hooks;
}

template <class DialogsScope>
class DayWindowFixture : public ::testing::Test {
 protected:
  TempAppDir app;
  zelk::AppContext ctx{app.path()};
  DialogsScope dialogs;
  std::unique_ptr<DataModule> dm;
  std::unique_ptr<DayWindow> window;

  void SetUp() override { ASSERT_TRUE(LayOutBuiltInAppFolder(app.path())); }
  void TearDown() override { closeWindow(); }

  // The data module and the window made; its creation (the start-up) ran.
  void makeWindow(zelk::LifecycleHooks hooks = {}, const QStringList& arguments = {}) {
    dm = makeDataModule(ctx, *dialogs);
    window = std::make_unique<DayWindow>(ctx, *dm, *dialogs, arguments, std::move(hooks));
    ASSERT_TRUE(window->created());
  }
  // Shown and activated, as the first show of the program does.
  void showWindow() {
    window->show();
    window->FormActivate();
  }
  // Tab n picked by the user, as a click on its tab does.
  void pickTab(int n) { window->grids()->tabs()->setCurrentIndex(n); }
  void closeWindow() {
    window.reset();
    dm.reset();
  }
  // Hidden first, as a close does: an open cell editor commits while the
  // window is still whole.
  void dropWindow() {
    if (window) window->hide();
    closeWindow();
  }
};

}  // namespace testsupport
