// The appended library of the dish library window: the check of its files,
// browsing it by its own categories, the menu of the working copy's
// categories and appending its dishes to one of them.
#include "core/dishes/AppendedLibrary.h"
#include "tests/core/DishLibraryRig.h"

#include <QFile>

namespace {

using namespace dishrig;

class AppendedLibraryTest : public DishLibraryRig {
 protected:
  std::unique_ptr<zelk::AppendedLibrary> appended;

  void SetUp() override {
    DishLibraryRig::SetUp();
    appended = std::make_unique<zelk::AppendedLibrary>(dm->dishLibrary, *files);
  }
  void TearDown() override {
    appended.reset();
    DishLibraryRig::TearDown();
  }
  // An appended library of two dishes in its category 0, with the default
  // categories.
  void layOutAppended() {
    createWith(layouts::Layout::DishMaster, QStringLiteral("Working"),
               QStringLiteral("TempCYBaseM.dat"),
               {master(QStringLiteral("凉拌黄瓜"), 0, 200, {{1, 30}}),
                master(QStringLiteral("拍黄瓜"), 0, 150)});
    createWith(layouts::Layout::DishIngredient, QStringLiteral("Working"),
               QStringLiteral("TempCYBaseS.dat"),
               {ingredient(QStringLiteral("0凉拌黄瓜"), QStringLiteral("黄瓜"), 200, {{1, 30}}),
                ingredient(QStringLiteral("0拍黄瓜"), QStringLiteral("黄瓜"), 150)});
    createWith(layouts::Layout::DishText, QStringLiteral("Working"),
               QStringLiteral("TempCYBaseT.dat"), {});
    ASSERT_TRUE(QFile::copy(app.file(QStringLiteral("Working/CyButton.lbs")),
                            app.file(QStringLiteral("Working/TempCyButton.lbs"))));
  }
};

TEST_F(AppendedLibraryTest, MissingTableFilesAreEachNamedAndNothingIsOpened) {
  const zelk::Outcome missing = appended->checkFiles();
  EXPECT_FALSE(missing.ok());
  EXPECT_EQ(missing.texts(), (QStringList{QStringLiteral("辅库文件 TempCYBaseS 丢失"),
                                          QStringLiteral("主库文件 TempCYBaseM 丢失")}));
  EXPECT_FALSE(appended->shown());
  EXPECT_TRUE(dialogs->calls().empty());
}

TEST_F(AppendedLibraryTest, ItsCategoriesAreBrowsedAndItsDishesAppendedToAWorkingCategory) {
  layOutAppended();
  ASSERT_TRUE(appended->checkFiles().ok());
  ASSERT_TRUE(appended->open().ok());
  EXPECT_TRUE(appended->shown());
  EXPECT_EQ(appended->categoryCaption(), QStringLiteral("面点主食类"));
  EXPECT_EQ(appended->categoryButtons().value().captions[0], QStringLiteral("面点主食类"));

  // Buttons without a caption, or of a caption no category has, change nothing.
  EXPECT_FALSE(appended->chooseCategory(QString()).value());
  EXPECT_FALSE(appended->chooseCategory(QStringLiteral("无此类")).value());
  ASSERT_TRUE(appended->chooseCategory(QStringLiteral("荤菜类")).value());
  EXPECT_EQ(appended->category(), 1);
  EXPECT_EQ(dm->dishLibrary.dishes.recordCount(), 0);
  ASSERT_TRUE(appended->chooseCategory(QStringLiteral("面点主食类")).value());
  EXPECT_EQ(column(dm->dishLibrary.dishes, QStringLiteral("Name")),
            (QStringList{QStringLiteral("凉拌黄瓜"), QStringLiteral("拍黄瓜")}));

  // The menu marks the category the category page showed last.
  files->dishCategory = 3;
  const auto menu = appended->appendMenu();
  ASSERT_TRUE(menu.ok());
  EXPECT_EQ(menu.value().shownCaption, QStringLiteral("荤素菜类"));
  EXPECT_EQ(menu.value().captions.value(2), QStringLiteral("素菜类"));

  EXPECT_FALSE(appended->appendTo(QStringLiteral("无此类")).value());
  EXPECT_EQ(files->state, zelk::DishLibraryState::Clean);
  const zelk::Result<bool> done = appended->appendTo(QStringLiteral("素菜类"));
  ASSERT_TRUE(done.ok());
  EXPECT_TRUE(done.value());
  EXPECT_EQ(done.outcome().texts(), QStringList{QStringLiteral("追加完毕\r(2个菜肴已追加)")});
  EXPECT_EQ(files->state, zelk::DishLibraryState::Changed);
  EXPECT_EQ(working("CYBaseM.dat", "Name",
                    db::Filter::equals(QStringLiteral("类别"), QStringLiteral("2"))),
            (QStringList{QStringLiteral("凉拌黄瓜"), QStringLiteral("拍黄瓜")}));
  // The appended library still shows its category.
  EXPECT_EQ(dm->dishLibrary.dishes.recordCount(), 2);

  ASSERT_TRUE(appended->leave().ok());
  EXPECT_FALSE(appended->shown());
  EXPECT_TRUE(dialogs->calls().empty());
}

}  // namespace
