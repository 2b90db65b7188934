// The steps around the dish export's sheet: the question before exporting
// every dish, the file name offered, the workbook's suffix and the question
// after the export.
#include "core/dishes/DishExportSteps.h"
#include "tests/core/DishLibraryRig.h"

namespace {

using namespace dishrig;

class DishExportStepsTest : public DishLibraryRig {};

// Categories count from 0 here, so 12, which has no caption of its own, is offered as 菜肴分类13, its
// number plus one. 16 stands for the whole library.
TEST_F(DishExportStepsTest, FileNamesAndSuffixes) {
  struct Case {
    int category;
    const char* name;
  };
  for (const Case& c :
       {Case{16, "全部菜肴.xlsx"}, Case{3, "荤素菜类.xlsx"}, Case{12, "菜肴分类13.xlsx"}})
    EXPECT_EQ(zelk::dishexport::ExportFileName(ctx.appFolder(), c.category),
              QString::fromUtf8(c.name))
        << c.category;
  struct Path {
    const char* chosen;
    const char* path;
  };
  // The suffix test ignores case and keeps the spelling it finds. Another suffix stays part of the
  // name, so a.xls becomes a.xls.xlsx rather than a.xlsx.
  for (const Path& p : {Path{"/u/a.xlsx", "/u/a.xlsx"}, Path{"/u/a.XLSX", "/u/a.XLSX"},
                        Path{"/u/a", "/u/a.xlsx"}, Path{"/u/a.xls", "/u/a.xls.xlsx"}})
    EXPECT_EQ(zelk::dishexport::WorkbookPath(QString::fromUtf8(p.chosen)),
              QString::fromUtf8(p.path));
  EXPECT_EQ(zelk::dishexport::OpenWorkbookQuestion(QStringLiteral("/u/荤素菜类.xlsx")),
            QStringLiteral("菜肴已导出至“荤素菜类.xlsx”，要打开它吗？"));
  EXPECT_TRUE(dialogs->calls().empty());
}

TEST_F(DishExportStepsTest, EveryDishIsExportedOnlyAfterYes) {
  EXPECT_TRUE(zelk::dishexport::ConfirmExportAll(dm->prompter(), 3, false).ok());
  EXPECT_TRUE(zelk::dishexport::ConfirmExportAll(dm->prompter(), 16, true).ok());  // the appended page
  EXPECT_TRUE(dialogs->calls().empty());
  dialogs->answer(ui::MsgResult::No);
  // A declined question gives a failed Outcome without texts, so a caller can stop on it and has
  // no message to show.
  const zelk::Outcome no = zelk::dishexport::ConfirmExportAll(dm->prompter(), 16, false);
  EXPECT_FALSE(no.ok());
  EXPECT_TRUE(no.texts().isEmpty());
  dialogs->answer(ui::MsgResult::Yes);
  EXPECT_TRUE(zelk::dishexport::ConfirmExportAll(dm->prompter(), 16, false).ok());
  // Four calls led to two questions: category 3 and the appended page passed without one.
  ASSERT_EQ(dialogs->calls().size(), 2u);
  EXPECT_TRUE(dialogs->calls()[0].text.contains(QStringLiteral("要继续导出全部菜肴吗？")));

  // The category is shown first because the sheet is built from the dishes on display.
  showCategory(3);
  const auto sheet = zelk::dishexport::BuildShownDishSheet(dm->dishLibrary, 3);
  ASSERT_TRUE(sheet.ok());
  EXPECT_EQ(sheet.value().merges.size(), 2u);  // 番茄炒蛋 and 蛋糕
}

}  // namespace
