// The food composition editor opened from the day window's 食品库 menu: a
// user food added there (with a composition marker) is entered in the day
// food grid after the editor closed, and the pinyin lookup offers it.
#include "core/datamodule/DataModule.h"
#include "core/foodentry/PinyinInitials.h"
#include "core/tables/Nutrients.h"
#include "daywindow/DayWindow.h"
#include "daywindow/MainToolbar.h"
#include "libraries/FoodEditorWindow.h"
#include "platform/dialogs/ScriptedDialogs.h"
#include "platform/os/WinPath.h"
#include "tests/daywindow/DayRowsSupport.h"
#include "tests/support/DayWindowFixture.h"

#include <QAction>
#include <QApplication>
#include <QFileInfo>
#include <QLineEdit>
#include <QTimer>
#include <QToolButton>
#include <gtest/gtest.h>

namespace {

class FoodEditorFromDay : public testsupport::DayWindowFixture<ui::ScriptedDialogsScope> {};

}  // namespace

TEST_F(FoodEditorFromDay, AFoodAddedInTheEditorIsEnteredInTheDayAfterItCloses) {
  ASSERT_NO_FATAL_FAILURE(makeWindow(testsupport::QuietSaveHooks()));
  showWindow();
  QToolButton* button = window->findChild<QToolButton*>(QStringLiteral("PopupMenu_CYK"));
  ASSERT_NE(button, nullptr);
  ASSERT_NE(button->menu(), nullptr);
  QAction* item = window->findChild<QAction*>(QStringLiteral("N_SWBase"));
  ASSERT_NE(item, nullptr);
  EXPECT_EQ(item->text(), QStringLiteral("食物成分库"));
  EXPECT_TRUE(item->isEnabled());

  const QString name = QStringLiteral("自制饼干");
  bool edited = false;
  QTimer poll;
  poll.setInterval(10);
  QObject::connect(&poll, &QTimer::timeout, [&] {
    FoodEditorWindow* editor = nullptr;
    for (QWidget* w : QApplication::topLevelWidgets())
      if (w->objectName() == QStringLiteral("Form_SWBase") && w->isVisible())
        editor = dynamic_cast<FoodEditorWindow*>(w);
    // Once it has built its table and runs modally.
    if (!editor || !editor->model().workingFoods().isOpen() ||
        QApplication::activeModalWidget() != editor)
      return;
    poll.stop();
    EXPECT_EQ(editor->windowTitle(), QStringLiteral("食物成分库管理窗口"));
    editor->N_AddNewClick();
    editor->setEditedName(name);
    editor->valueField(3)->setText(QStringLiteral("250"));  // 能量
    editor->SpeedButton_PostClick();
    editor->N_FH1Click(nutrients::VitaminC, int(nutrients::Marker::NotMeasured));
    edited = true;
    // Closing asks whether to save: No keeps the food in the working table
    // for this run only.
    // Closed from the dialog's own event loop, once it runs.
    QTimer::singleShot(0, editor, [&, editor] {
      dialogs->answer(ui::MsgResult::No);
      editor->close();
    });
  });
  poll.start();
  item->trigger();
  ASSERT_TRUE(edited);

  // The day side's food table is open again, with the new food.
  EXPECT_TRUE(dm->foods.composition.isOpen());
  EXPECT_TRUE(QFileInfo::exists(ctx.appFile(ctx.foodTableFile)));
  EXPECT_TRUE(dm->foods.names.contains(name));
  const QString initials = QStringLiteral("zzbg");
  EXPECT_TRUE(zelk::MatchPinyinInitials(dm->foods.names, initials).contains(name));

  daytest::enterBreakfastNoodles(*dm);
  db::Table& foods = dm->day.foods;
  foods.last();
  foods.edit();
  foods.setValue(QStringLiteral("Name"), name);
  foods.post();
  db::TableModel& grid = dm->day.foodsModel;
  ASSERT_TRUE(grid.setData(grid.index(grid.rowCount() - 1, 1), 100, Qt::EditRole));
  foods.last();
  EXPECT_EQ(foods.field(QStringLiteral("Name")).asString(), name);
  EXPECT_DOUBLE_EQ(foods.field(nutrients::dayField(nutrients::Energy)).asFloat(), 250);
  // The marker counts as zero.
  EXPECT_DOUBLE_EQ(foods.field(nutrients::dayField(nutrients::VitaminC)).asFloat(), 0);
}
