// The day window going away while the keyboard focus is inside it: deleting
// its children moves the focus, and nothing of the half-deleted window may
// hear of it. Under the sanitized build a watch that outlives the window's
// grids is a read of freed memory and fails the test.
#include "core/datamodule/DataModule.h"
#include "daywindow/DayGrids.h"
#include "daywindow/DayWindow.h"
#include "daywindow/entry/FoodGridDelegate.h"
#include "tests/daywindow/DayRowsSupport.h"
#include "tests/support/BuiltInAppFolder.h"
#include "tests/support/RealDialogs.h"
#include "tests/support/TempAppDir.h"
#include "tests/support/TestContext.h"

#include <QApplication>
#include <QLineEdit>
#include <QPointer>
#include <QTableView>

#include <gtest/gtest.h>

#include <memory>

namespace {

TEST(WindowTeardown, FocusInTheFoodGridsEditorWhileTheWindowIsDeleted) {
  TempAppDir app;
  testsupport::RealDialogsScope dialogs;
  ASSERT_TRUE(testsupport::LayOutBuiltInAppFolder(app.path()));
  zelk::AppContext ctx{app.path()};
  auto dm = makeDataModule(ctx, *dialogs);
  zelk::LifecycleHooks hooks;
  hooks.saveDay = [](int, bool) { return zelk::SaveResult::Saved; };
  hooks.saveWeek = [] { return zelk::SaveResult::Saved; };
  auto window = std::make_unique<DayWindow>(ctx, *dm, *dialogs, QStringList{}, std::move(hooks));
  ASSERT_TRUE(window->created());
  window->show();
  window->FormActivate();
  QApplication::setActiveWindow(window.get());
  daytest::enterBreakfastNoodles(*dm);
  QCoreApplication::processEvents();

  // The amount editor of the food row holds the focus, as after typing a name.
  QTableView* grid = window->grids()->foodGrid();
  grid->setFocus();
  grid->setCurrentIndex(dm->day.foodsModel.index(dm->day.foods.recNo() - 1, 1));
  grid->edit(grid->currentIndex());
  QCoreApplication::processEvents();
  QPointer<QWidget> focused = QApplication::focusWidget();
  ASSERT_TRUE(focused);
  ASSERT_TRUE(grid->isAncestorOf(focused)) << focused->metaObject()->className();

  window.reset();
  QCoreApplication::processEvents();
  EXPECT_FALSE(focused);
  // The focus moves on with the window gone: nobody of it is left to hear.
  QLineEdit elsewhere;
  elsewhere.show();
  QApplication::setActiveWindow(&elsewhere);
  elsewhere.setFocus();
  QCoreApplication::processEvents();
  EXPECT_TRUE(dialogs->calls().empty()) << dialogs->messages().join(QLatin1Char('|')).toStdString();
  dm.reset();
}

}  // namespace
