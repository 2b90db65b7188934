// Transfer of saved days into the catering program's tables, on a target
// folder laid out by the tests: the current day and batches of day files,
// the error list, the refusals and what they leave untouched.
#include "core/transfer/CateringTransfer.h"

#include "core/dayfiles/DayFiles.h"
#include "core/tables/Nutrients.h"
#include "core/tables/TableLayouts.h"
#include "core/transfer/CateringTables.h"
#include "platform/ini/IniFile.h"
#include "platform/table/Table.h"
#include "platform/text/Gbk.h"
#include "tests/core/DayFileForge.h"
#include "tests/core/DayFilesRig.h"
#include "tests/support/TableRows.h"
#include "tests/support/TempAppDir.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>

#include <map>

using namespace zelk;
using namespace zelk::transfer;

namespace {

using Row = std::map<QString, QVariant>;

// Dish and food rows of a day both carry these two fields; the link ties a food to its dish.
const QString kMeal = QStringLiteral("餐别");
const QString kLink = QStringLiteral("关联");

// Nutrients left out of values stay null in the row, which differs from a stored zero.
struct Food {
  QString name;
  double amount;
  QString meal;
  QString dish;
  std::map<int, double> values;  // NutrientIndex -> value per diner
};

// The link is the meal followed by the dish name, such as 早餐米饭. foodRow has to build the same
// text, or the food would belong to no dish.
Row dishRow(const QString& name, const QString& meal) {
  return {{QStringLiteral("饭菜名称"), name},
          {kMeal, meal},
          {QStringLiteral("用量"), 100.0},
          {kLink, meal + name}};
}

Row foodRow(const Food& f) {
  Row r{{QStringLiteral("BH"), QStringLiteral("01")},
        {QStringLiteral("Name"), f.name},
        {QStringLiteral("用量"), f.amount},
        {QStringLiteral("类别"), QStringLiteral("谷类")},
        {kMeal, f.meal},
        {kLink, f.meal + f.dish}};
  // dayField turns the nutrient index into the column name of the day's food table.
  for (const auto& [k, v] : f.values) r[nutrients::dayField(k)] = v;
  return r;
}

// The rows of a table file, each as field name -> text of the value (null
// left out), read as an outside reader would.
std::vector<std::map<QString, QString>> rowsOf(const QString& folder, const QString& file) {
  // A table object of its own, so that reading neither moves nor closes the ones the transfer
  // works with.
  db::Table t;
  t.bind(folder, file);
  t.open();
  std::vector<std::map<QString, QString>> out;
  const db::FieldDefs defs = t.fieldDefs();
  for (int r = 0; r < t.recordCount(); ++r) {
    std::map<QString, QString> row;
    for (size_t c = 0; c < defs.size(); ++c) {
      const QVariant v = t.valueAt(r, int(c));
      // Leaving nulls out makes a comparison of whole rows strict: a column that was filled
      // unexpectedly appears as an extra entry and fails the test.
      if (!v.isNull()) row[defs[c].name] = v.toString();
    }
    out.push_back(row);
  }
  return out;
}

// The dishes and foods of the usual test day: every main meal, two foods
// of one short name, values that probe each rounding.
std::vector<std::pair<QString, QString>> usualDishes() {
  // Each pair is dish name, then meal. The three meals fill the three pairs of recipe and item
  // tables in the target.
  return {{QStringLiteral("米饭"), QStringLiteral("早餐")},
          {QStringLiteral("白菜汤"), QStringLiteral("午餐")},
          {QStringLiteral("红烧肉"), QStringLiteral("晚餐")}};
}
std::vector<Food> usualFoods() {
  using namespace nutrients;
  // The energies add up to 451.5, a half on which rounding per food and rounding of the total part
  // ways. 白菜 and 小白菜 belong to the same soup and share the short name 白菜, so the tests can see
  // whether that name is counted once.
  return {
      {QStringLiteral("大米"),
       80,
       QStringLiteral("早餐"),
       QStringLiteral("米饭"),
       {{Energy, 120.5}, {Protein, 0.25}, {Fat, 1.0}, {Magnesium, 10.5}, {VitaminB1, 0.125}}},
      {QStringLiteral("白菜"),
       100,
       QStringLiteral("午餐"),
       QStringLiteral("白菜汤"),
       {{Energy, 20.5}, {Protein, 1.25}, {Fat, 0.5}, {Magnesium, 9.5}}},
      {QStringLiteral("小白菜"),
       50,
       QStringLiteral("午餐"),
       QStringLiteral("白菜汤"),
       {{Energy, 10.5}, {Protein, 0.5}, {Fat, 0.5}, {Magnesium, 2.5}}},
      {QStringLiteral("猪肉"),
       60,
       QStringLiteral("晚餐"),
       QStringLiteral("红烧肉"),
       {{Energy, 300}, {Protein, 10}, {Fat, 20}}},
  };
}

class CateringTransferTest : public ::testing::Test, protected DayFilesRig {
 protected:
  QString working, user, days, target;
  // The transfer gets the same dish and food table objects that the current tab uses. That is why
  // a batch could disturb the tab, and why one test checks that it does not. The rig is a base
  // class, so dm exists before this member is built.
  CateringTransfer transfer{dm.context(), dm.prompter(), dm.catering, dm.day.dishes, dm.day.foods};

  void SetUp() override {
    // The folder must be set before anything that resolves a path through the context.
    ctx.appDir = app.path();
    ctx.baseCaption = QStringLiteral("Zelkor 2.73");
    working = app.mkdir(QStringLiteral("Working"));
    app.mkdir(QStringLiteral("Temp_"));
    user = app.mkdir(QStringLiteral("UserFile"));
    days = app.mkdir(QStringLiteral("Days"));
    target = app.mkdir(QStringLiteral("Target"));
    makeTarget();
  }

  void makeTarget() {
    // The recipe and item tables start empty, so a row found later was written by the test's own
    // runs.
    for (const MealTargets& m : MealTargetFiles()) {
      testsupport::MakeTable(RecipeFields(), target, m.recipeFile, std::vector<Row>{});
      testsupport::MakeTable(RecipeItemFields(), target, m.itemFile, std::vector<Row>{});
    }
    testsupport::MakeTable(MenuIndexFields(), target, kMenuIndexFile, std::vector<Row>{});
    auto name = [](const char* code, const char* food, const char* shortName, const char* group,
                   const char* mark = "") {
      return Row{{QStringLiteral("编号"), QString::fromUtf8(code)},
                 {QStringLiteral("食物名称"), QString::fromUtf8(food)},
                 {QStringLiteral("SwName"), QString::fromUtf8(shortName)},
                 {QStringLiteral("类别3"), QString::fromUtf8(group)},
                 {QStringLiteral("Bji"), QString::fromUtf8(mark)}};
    };
    // The rows set up the marking: 001 carries an old mark that a run must clear, and 002, 003 and
    // 005 share the short name 白菜, so it matters which of them gets the new one.
    testsupport::MakeTable(
        FoodNameFields(), target, kFoodNameFile,
        std::vector<Row>{
            name("001", "大米", "大米", "谷类", "*"), name("002", "白菜", "白菜", "蔬菜类"),
            name("003", "小白菜", "白菜", "蔬菜类"), name("004", "猪肉", "猪肉", "畜禽肉类"),
            name("005", "白菜干", "白菜", "蔬菜类"), name("006", "鸡蛋", "鸡蛋", "蛋类")});
  }

  // Day 0 of the workspace, with its settings file.
  void makeDay(const std::vector<std::pair<QString, QString>>& dishes,
               const std::vector<Food>& foods, const QString& energyUnit = QStringLiteral("Kcal")) {
    // A save leaves the day's tables open in the workspace.
    ws.CloseDayTables();
    std::vector<Row> d, f;
    for (const auto& [name, meal] : dishes) d.push_back(dishRow(name, meal));
    for (const Food& food : foods) f.push_back(foodRow(food));
    // A day in the workspace is three files with a common stem: _M for the dishes, _s for the
    // foods and an ini for the settings.
    testsupport::MakeTable(layouts::dayDishFields(), working, QStringLiteral("Zelk0_M.dat"), d);
    testsupport::MakeTable(layouts::dayFoodFields(), working, QStringLiteral("Zelk0_s.dat"), f);
    const QString ini = QDir(working).filePath(QStringLiteral("Zelk0.ini"));
    // The unit only labels the energies; the numbers in the food rows are stored as given, so a
    // test has to supply values that suit it.
    ctx.ini.writeString(ini, QStringLiteral("能量单位"), QStringLiteral("Name"), energyUnit);
    ctx.ini.writeString(ini, QStringLiteral("就餐人数"), QStringLiteral("Int"),
                        QStringLiteral("1"));
  }
  // Day 0 saved as a day file; the tab then remembers its path.
  QString saveDay(const QString& folder, const QString& name) {
    // The folder and name are joined here, and the full path serves as the scripted answer to the
    // save dialog.
    const QString path = QDir(folder).filePath(name);
    // A new name is asked for: the tab forgets the file it came from.
    ctx.dayFilePaths[0].clear();
    // The answer is queued before the call, because the dialog opens while SaveDay is running.
    dialogs->answer(path);
    const SaveResult saved = files.SaveDay(0, true);
    EXPECT_EQ(saved, SaveResult::Saved) << saved.outcome().texts().join('|').toStdString();
    // Clears the recorded dialogs, so that a test counting calls later sees only those of the
    // transfer.
    dialogs->clear();
    // As the tab remembers a file it saved and opened again.
    ctx.dayFilePaths[0] = QFileInfo(path).absolutePath() + QLatin1Char('/') + QFileInfo(path).completeBaseName();
    // The returned path has the extension while the remembered one does not; the transfer takes
    // the day's name from the latter.
    return path;
  }
  // Each file of the day dishes in its own day file of the source folder.
  void saveDayFile(const QString& name, const std::vector<std::pair<QString, QString>>& dishes,
                   const std::vector<Food>& foods,
                   const QString& energyUnit = QStringLiteral("Kcal")) {
    // The day is built in tab 0 and then saved, so the last day saved this way also remains in the
    // workspace.
    makeDay(dishes, foods, energyUnit);
    saveDay(days, name);
  }

  Outcome runCurrent(ui::MsgResult clear = ui::MsgResult::No) {
    // Answers the question whether to clear the previous import: No adds to the rows in the
    // target, Yes empties the tables first. Tests that expect a refusal before this question call
    // transfer.run directly, without an answer queued.
    dialogs->answer(clear);
    return transfer.run(false, QString(), target);
  }
  Outcome runBatch(ui::MsgResult clear = ui::MsgResult::No) {
    dialogs->answer(clear);
    return transfer.run(true, days, target);
  }
  std::vector<std::map<QString, QString>> rows(const QString& file) { return rowsOf(target, file); }
  QStringList errorList() {
    const QByteArray bytes = readAll(app.file(QStringLiteral("UserFile\\FineDown\\Error.txt")));
    // The list must end with a line break and use CR LF throughout, which holds when there are as
    // many CR LF pairs as line feeds.
    EXPECT_TRUE(bytes.endsWith("\r\n"));
    EXPECT_EQ(bytes.count("\r\n"), bytes.count("\n"));
    QStringList lines = gbk::decode(bytes).split(QStringLiteral("\r\n"));
    // Splitting text that ends with a line break gives an empty last element, which is no line of
    // the list.
    lines.removeLast();
    return lines;
  }
  // Skips the heading and the dashed line, so an empty result means a run without complaints.
  QStringList entries() { return errorList().mid(2); }
  // Covers the whole folder, including the food name table, whose marks a started run changes. It
  // therefore fits refusals before the start; for later ones writtenTables is the right measure.
  QByteArray targetHash() { return dayforge::folderHash(target); }
  // The seven tables a run appends to.
  QByteArray writtenTables() {
    // The files are joined in a fixed order, so two results can be compared byte for byte.
    QByteArray all;
    for (const QString& file : EmptiedTargetFiles()) all += readAll(QDir(target).filePath(file));
    return all;
  }
};

QString name20() { return QStringLiteral("周一食谱一二三四五六"); }  // 10 characters, 20 bytes

TEST_F(CateringTransferTest, CurrentDayBecomesRecipesItemsAndOneIndexRow) {
  makeDay(usualDishes(), usualFoods());
  saveDay(user, QStringLiteral("周一.Zlk"));
  const Outcome out = runCurrent();
  ASSERT_TRUE(out) << out.texts().join('|').toStdString();
  EXPECT_TRUE(transfer.started());
  // Without this check a second, unexpected question could go unnoticed.
  ASSERT_EQ(dialogs->calls().size(), 1u);
  EXPECT_EQ(dialogs->calls()[0].text, QStringLiteral(" 要将上次的导入数据全部清除吗？"));

  using R = std::map<QString, QString>;
  const auto breakfast = rows(QStringLiteral("Food_Mbf.DAT"));
  ASSERT_EQ(breakfast.size(), 1u);
  // Whole numbers per food for energy and magnesium, half to even.
  EXPECT_EQ(breakfast[0], (R{{"编号", "周一"},
                             {"名称", "米饭"},
                             {"关联", "周一米饭"},
                             {"能量", "120"},
                             {"蛋白质", "0.2"},
                             {"脂肪", "1"},
                             {"镁", "10"},
                             {"硫胺素", "0.12"}}));
  // Rounding comes before adding: 20.5 and 10.5 become 20 and 10 and give 30, whereas the rounded
  // sum would be 31. Protein is added first, and 1.75 becomes 1.8.
  const auto lunch = rows(QStringLiteral("Food_Mlc.DAT"));
  ASSERT_EQ(lunch.size(), 1u);
  EXPECT_EQ(lunch[0], (R{{"编号", "周一"},
                         {"名称", "白菜汤"},
                         {"关联", "周一白菜汤"},
                         {"能量", "30"},
                         {"蛋白质", "1.8"},
                         {"脂肪", "1"},
                         {"镁", "12"}}));
  EXPECT_EQ(rows(QStringLiteral("Food_Msp.DAT")).size(), 1u);
  // The link is now the day's name followed by the dish, not the meal, as the meal already decides
  // the table. Both foods keep their own names and share only the short name.
  EXPECT_EQ(rows(QStringLiteral("Food_Slc.DAT")), (std::vector<R>{{{"关联", "周一白菜汤"},
                                                                   {"原料名称", "白菜"},
                                                                   {"用量", "100"},
                                                                   {"单位", "克"},
                                                                   {"原料简称", "白菜"}},
                                                                  {{"关联", "周一白菜汤"},
                                                                   {"原料名称", "小白菜"},
                                                                   {"用量", "50"},
                                                                   {"单位", "克"},
                                                                   {"原料简称", "白菜"}}}));
  EXPECT_EQ(rows(QStringLiteral("Food_Sbf.DAT")), (std::vector<R>{{{"关联", "周一米饭"},
                                                                   {"原料名称", "大米"},
                                                                   {"用量", "80"},
                                                                   {"单位", "克"},
                                                                   {"原料简称", "大米"}}}));

  // One row stands for the whole day. 白菜 appears once although two lunch foods have that short
  // name, and the breakfast rice gives no side-dish group. Protein is 0.25 + 1.25 + 0.5 + 10 = 12,
  // and magnesium 22.5 goes to the even 22.
  const auto index = rows(QStringLiteral("FoodID.DAT"));
  ASSERT_EQ(index.size(), 1u);
  // The day totals as the results page shows them: energy 451.5 is 452.
  EXPECT_EQ(index[0], (R{{"BH", "周一"},
                         {"主食1", "通常"},
                         {"副食1", "白菜"},
                         {"副食2", "猪肉"},
                         {"能量", "452"},
                         {"蛋白质", "12"},
                         {"脂肪", "22"},
                         {"硫胺素", "0.12"},
                         {"镁", "22"}}));
  // The marks of the run: the last row of each short name used, the old
  // ones cleared.
  QStringList marks;
  // A null mark has no entry in the row, so it is turned into an empty text to keep the positions
  // in step with the table.
  for (const R& r : rows(kFoodNameFile)) marks << (r.count("Bji") ? r.at("Bji") : QString());
  // 白菜 marks 005, the last of its three rows, and 猪肉 marks 004. 大米 was eaten at breakfast only, so
  // it loses its old mark and gets no new one.
  EXPECT_EQ(marks, (QStringList{"", "", "", "*", "*", ""}));
  EXPECT_EQ(errorList(), (QStringList{"以下文件发现异常：", "------------------"}));
}

TEST_F(CateringTransferTest, RepeatIsRefusedUnlessTheTargetIsCleared) {
  makeDay(usualDishes(), usualFoods());
  saveDay(user, QStringLiteral("周一.Zlk"));
  ASSERT_TRUE(runCurrent());
  const QByteArray once = writtenTables();
  // With No the earlier rows stay, so the name 周一 is already in the index and the day is refused.
  const Outcome again = runCurrent(ui::MsgResult::No);
  EXPECT_FALSE(again);
  EXPECT_EQ(again.texts(), QStringList{"周一 --文件名称重复，不能录入"});
  EXPECT_EQ(entries(), QStringList{"周一 --文件名称重复，不能录入"});
  EXPECT_EQ(rows(kMenuIndexFile).size(), 1u);
  EXPECT_EQ(rows(QStringLiteral("Food_Sbf.DAT")).size(), 1u);
  // Row counts alone would miss a changed field, so the bytes are compared as well.
  EXPECT_EQ(writtenTables(), once);

  // Clearing removes the earlier 周一, so the same day is accepted and the soup has two items rather
  // than four.
  ASSERT_TRUE(runCurrent(ui::MsgResult::Yes));
  EXPECT_EQ(rows(kMenuIndexFile).size(), 1u);
  EXPECT_EQ(rows(QStringLiteral("Food_Slc.DAT")).size(), 2u);
  EXPECT_TRUE(entries().isEmpty());
}

TEST_F(CateringTransferTest, EnergyGoesInAsKilocaloriesWhateverTheDaysUnit) {
  using namespace nutrients;
  // The three amounts are the same energy at 4.184 kJ per kilocalorie: 418.4 kJ, 0.4184 MJ and 100
  // kcal.
  for (const auto& [unit, energy] :
       std::vector<std::pair<QString, double>>{{QStringLiteral("kJ"), 418.4},
                                               {QStringLiteral("Mj"), 0.4184},
                                               {QStringLiteral("Kcal"), 100}}) {
    makeDay({{QStringLiteral("米饭"), QStringLiteral("早餐")}},
            {{QStringLiteral("大米"),
              80,
              QStringLiteral("早餐"),
              QStringLiteral("米饭"),
              {{Energy, energy}, {Protein, 2}, {Fat, 1}}}},
            unit);
    saveDay(user, QStringLiteral("能量.Zlk"));
    // Yes is needed on each pass, because the day returns under the same name and would otherwise
    // be refused as a repeat.
    ASSERT_TRUE(runCurrent(ui::MsgResult::Yes)) << unit.toStdString();
    EXPECT_EQ(rows(QStringLiteral("Food_Mbf.DAT")).at(0).at("能量"), QStringLiteral("100"))
        << unit.toStdString();
    EXPECT_EQ(rows(kMenuIndexFile).at(0).at("能量"), QStringLiteral("100")) << unit.toStdString();
  }
}

TEST_F(CateringTransferTest, DayNameMustBeSavedAndAtMostTwentyBytes) {
  makeDay(usualDishes(), usualFoods());
  struct Case {
    QString path;  // the tab's remembered day-file path
    bool taken;
  };
  const QString u = QDir(user).absolutePath() + QLatin1Char('/');
  // An empty path or the bare caption stands for a day that was never saved. The limit is in
  // bytes: 20 letters or 10 Chinese characters pass, 21 letters or 11 characters do not.
  for (const Case& c : std::vector<Case>{{QString(), false},
                                         {ctx.baseCaption, false},
                                         {u + QStringLiteral("abcdefghij0123456789"), true},
                                         {u + QStringLiteral("abcdefghij0123456789x"), false},
                                         {u + name20(), true},
                                         {u + name20() + QStringLiteral("日"), false}}) {
    // Only the remembered path is set and no such file is saved; the day's rows come from the
    // workspace and the path gives just the name.
    ctx.dayFilePaths[0] = c.path;
    dialogs->clear();
    const QByteArray before = targetHash();
    if (c.taken) {
      EXPECT_TRUE(runCurrent(ui::MsgResult::Yes)) << c.path.toStdString();
      EXPECT_EQ(rows(kMenuIndexFile).at(0).at("BH"), QFileInfo(c.path).fileName());
    } else {
      // No answer is queued, since the refusal has to come before the question about clearing.
      const Outcome out = transfer.run(false, QString(), target);
      EXPECT_FALSE(out);
      ASSERT_EQ(out.messages().size(), 1);
      EXPECT_EQ(out.failure().text,
                QStringLiteral(
                    "文件名超出最大字符数。\r\r导入的文件名最多为10个中文汉字，或20个英文字母。"));
      EXPECT_EQ(out.failure().title, QStringLiteral("提示"));
      // Refused before the question: nothing was emptied or written.
      EXPECT_TRUE(dialogs->calls().empty());
      EXPECT_EQ(targetHash(), before) << c.path.toStdString();
      // One transfer object serves all cases, so a refusal after an accepted run also shows that
      // started() does not keep its old value.
      EXPECT_FALSE(transfer.started());
    }
  }
}

TEST_F(CateringTransferTest, BatchListsTheWeekFileAndGoesOnWithTheOthers) {
  using namespace nutrients;
  saveDayFile(QStringLiteral("a.Zlk"), usualDishes(), usualFoods());
  // A week file: two days of the workspace saved together.
  makeDay(usualDishes(), usualFoods());
  // Writes day 3 beside day 0, so that SaveWeek has two days to pack.
  testsupport::MakeTable(layouts::dayDishFields(), working, QStringLiteral("Zelk3_M.dat"),
                         std::vector<Row>{dishRow(QStringLiteral("米饭"), QStringLiteral("早餐"))});
  testsupport::MakeTable(layouts::dayFoodFields(), working, QStringLiteral("Zelk3_s.dat"),
                         std::vector<Row>{foodRow(usualFoods()[0])});
  ctx.ini.writeString(QDir(working).filePath(QStringLiteral("Zelk3.ini")),
                      QStringLiteral("能量单位"), QStringLiteral("Name"), QStringLiteral("Kcal"));
  dialogs->answer(QDir(days).filePath(QStringLiteral("b.Zlk")));
  ASSERT_EQ(files.SaveWeek(), SaveResult::Saved);
  dialogs->clear();
  // SaveDay saves tab 0 alone, so c is a single-day file even though day 3 is still in the
  // workspace.
  saveDayFile(QStringLiteral("c.Zlk"), {{QStringLiteral("水饺"), QStringLiteral("午餐")}},
              {{QStringLiteral("猪肉"),
                60,
                QStringLiteral("午餐"),
                QStringLiteral("水饺"),
                {{Energy, 200}, {Protein, 8}, {Fat, 9}}}});
  // Not day files: another extension, another case of it, a folder.
  app.write(QStringLiteral("Days\\notes.txt"), "x");
  QFile::copy(QDir(days).filePath(QStringLiteral("a.Zlk")),
              QDir(days).filePath(QStringLiteral("d.zlk")));
  QDir(days).mkdir(QStringLiteral("e.Zlk"));
  // The names come sorted and with their extension; the order matters, as it is also the order of
  // the rows in the index.
  EXPECT_EQ(CateringTransfer::ListDayPackages(days), (QStringList{"a.Zlk", "b.Zlk", "c.Zlk"}));

  std::vector<std::pair<int, int>> progress;
  // The callback is set only for this run and counts files finished, refused ones included: b is
  // refused, yet the steps still go to 3 of 3.
  transfer.filesProgress = [&](int done, int total) { progress.emplace_back(done, total); };
  const Outcome out = runBatch();
  // A refused file does not make the batch fail; it shows up only in the error list.
  ASSERT_TRUE(out) << out.texts().join('|').toStdString();
  EXPECT_EQ(out.texts(), QStringList{"导出完毕"});
  EXPECT_EQ(entries(), QStringList{"b.Zlk --是多日压缩包文件，不能载入"});
  EXPECT_EQ(progress, (std::vector<std::pair<int, int>>{{1, 3}, {2, 3}, {3, 3}}));
  const auto index = rows(kMenuIndexFile);
  ASSERT_EQ(index.size(), 2u);
  EXPECT_EQ(index[0].at("BH"), QStringLiteral("a"));
  EXPECT_EQ(index[1].at("BH"), QStringLiteral("c"));
  // The staple class of the dumplings; c's side-dish group is its own.
  EXPECT_EQ(index[1].at("主食1"), QStringLiteral("饺子"));
  EXPECT_EQ(index[1].at("副食1"), QStringLiteral("猪肉"));
  // The previous day a had two groups, so a second one here would have been carried over from it.
  EXPECT_EQ(index[1].count("副食2"), 0u);
  // The soup of a and the dumplings of c; the refused week file adds nothing.
  EXPECT_EQ(rows(QStringLiteral("Food_Mlc.DAT")).size(), 2u);
}

TEST_F(CateringTransferTest, BatchOfThreeLeavesTheCurrentTabAsItWas) {
  using namespace nutrients;
  // Amounts and nutrients grow with i, because days with equal nutrients would be refused as
  // repeats.
  for (int i = 1; i <= 3; ++i)
    saveDayFile(QStringLiteral("day%1.Zlk").arg(i),
                {{QStringLiteral("菜%1").arg(i), QStringLiteral("午餐")}},
                {{QStringLiteral("白菜"),
                  100.0 * i,
                  QStringLiteral("午餐"),
                  QStringLiteral("菜%1").arg(i),
                  {{Energy, 10.0 * i}, {Protein, 1.0 * i}, {Fat, 0.5 * i}}}});
  // The current tab: a day of its own, never saved, open in the grids.
  makeDay(usualDishes(), usualFoods(), QStringLiteral("kJ"));
  ctx.dayFilePaths[0].clear();
  // Opens the tables as the screen would, so the batch has to work while they are in use.
  ASSERT_TRUE(ws.OpenDayTables(QStringLiteral("Working\\"), QStringLiteral("Zelk0")));
  // Taken after the tables are opened, so that opening them cannot count as a change made by the
  // batch.
  const QByteArray before = dayforge::folderHash(working);
  // The folder's listing is compared afterwards, so unpacked day files left behind would be
  // noticed.
  const QStringList temp =
      QDir(app.file(QStringLiteral("Temp_"))).entryList(QDir::NoDotAndDotDot | QDir::AllEntries);
  const int shownFoods = dm.day.foods.recordCount();
  const DayRows rowsBefore =
      ReadDayFiles(working, QStringLiteral("Zelk0_M.dat"), QStringLiteral("Zelk0_s.dat"));

  const Outcome out = runBatch(ui::MsgResult::Yes);
  ASSERT_TRUE(out) << out.texts().join('|').toStdString();
  EXPECT_EQ(dayforge::folderHash(working), before);
  EXPECT_EQ(
      ReadDayFiles(working, QStringLiteral("Zelk0_M.dat"), QStringLiteral("Zelk0_s.dat")).foods,
      rowsBefore.foods);
  EXPECT_TRUE(ctx.dayFilePaths[0].isEmpty());
  // These are the objects the transfer was built with, so it must leave them open on the tab's own
  // rows.
  EXPECT_TRUE(dm.day.foods.isOpen());
  EXPECT_EQ(dm.day.foods.recordCount(), shownFoods);
  EXPECT_EQ(
      QDir(app.file(QStringLiteral("Temp_"))).entryList(QDir::NoDotAndDotDot | QDir::AllEntries),
      temp);

  // Each day alone: its one dish and its one food, nothing of the others.
  const auto recipes = rows(QStringLiteral("Food_Mlc.DAT"));
  const auto items = rows(QStringLiteral("Food_Slc.DAT"));
  ASSERT_EQ(recipes.size(), 3u);
  ASSERT_EQ(items.size(), 3u);
  // The batch takes day1, day2 and day3 in that order, so row i belongs to day i + 1. Rows left
  // from an earlier day would change the counts above, and a summed energy would differ from 10,
  // 20 or 30.
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(recipes[size_t(i)].at("关联"), QStringLiteral("day%1菜%1").arg(i + 1));
    EXPECT_EQ(recipes[size_t(i)].at("能量"), QString::number(10 * (i + 1)));
    EXPECT_EQ(items[size_t(i)].at("用量"), QString::number(100 * (i + 1)));
  }
  EXPECT_EQ(rows(kMenuIndexFile).size(), 3u);
}

TEST_F(CateringTransferTest, RefusedDayWritesNoRowAnywhere) {
  using namespace nutrients;
  // Energy, protein and fat are all present, so missing totals cannot be the reason for a refusal.
  const std::map<int, double> v{{Energy, 100}, {Protein, 2}, {Fat, 1}};
  // A good breakfast dish, then every kind of refusal, in table order.
  makeDay({{QStringLiteral("米饭"), QStringLiteral("早餐")},
           {QStringLiteral("点心"), QStringLiteral("早加餐")},
           {QStringLiteral("水果"), QStringLiteral("全日")},
           {QStringLiteral("空菜"), QStringLiteral("晚餐")},
           {QStringLiteral("一二三四五六七八九十"), QStringLiteral("午餐")}},
          {{QStringLiteral("大米"), 80, QStringLiteral("早餐"), QStringLiteral("米饭"), v},
           {QStringLiteral("饼干"), 20, QStringLiteral("早加餐"), QStringLiteral("点心"), v},
           {QStringLiteral("苹果"), 20, QStringLiteral("全日"), QStringLiteral("水果"), v},
           {QStringLiteral("白菜"), 20, QStringLiteral("午餐"),
            QStringLiteral("一二三四五六七八九十"), v}});
  // 14 bytes: with a 20-byte dish the key is 34.
  ctx.dayFilePaths[0] = QDir(user).filePath(QStringLiteral("周日食谱一二三"));
  // The good breakfast dish comes first, so unchanged tables mean that the whole day was checked
  // before the first row was written.
  const QByteArray before = writtenTables();
  const Outcome out = runCurrent();
  EXPECT_FALSE(out);
  // In dish order: 早加餐 has no target table, 全日 names no single meal, 空菜 has no foods, and the last
  // dish makes a key too long for 关联. The checks go on after the first refusal, so the user sees
  // all four together.
  const QStringList expected{
      "在拷贝 周日食谱一二三 文件时，早加餐目标库打开失败",
      "周日食谱一二三-- 源主库“水果” 餐别为全日，不能拷贝", "源文件 周日食谱一二三  --晚餐辅库为空",
      "周日食谱一二三 --“周日食谱一二三一二三四五六七八九十”超出目标库字段“关联”的宽度，不能录入"};
  EXPECT_EQ(entries(), expected);
  // The list has one line per refusal, while the message joins them with carriage returns into a
  // single text.
  EXPECT_EQ(out.texts(), QStringList{expected.join('\r')});
  // Only the marks of the run's start were cleared.
  for (const QString& file : EmptiedTargetFiles())
    EXPECT_TRUE(rows(file).empty()) << file.toStdString();
  QStringList marks;
  for (const auto& r : rows(kFoodNameFile)) marks << (r.count("Bji") ? r.at("Bji") : QString());
  // The old mark on 001 is gone although the day was refused, so the marks are cleared before the
  // day is checked.
  EXPECT_EQ(marks, (QStringList{"", "", "", "", "", ""}));
  EXPECT_EQ(writtenTables(), before);
}

TEST_F(CateringTransferTest, EmptyOrValuelessDayIsListed) {
  // Without foods there are no totals for energy, protein or fat, and a day lacking these is
  // refused.
  makeDay({}, {});
  ctx.dayFilePaths[0] = QDir(user).filePath(QStringLiteral("空"));
  EXPECT_FALSE(runCurrent());
  EXPECT_EQ(entries(), QStringList{"空 --获取的能量、蛋白质、脂肪数值有空缺，不能录入"});
}

TEST_F(CateringTransferTest, IncompleteTargetIsReportedBeforeTheQuestionAndNothingIsEmptied) {
  makeDay(usualDishes(), usualFoods());
  saveDay(user, QStringLiteral("周一.Zlk"));
  // Puts rows into the target first; with empty tables the test could not show that nothing was
  // emptied.
  ASSERT_TRUE(runCurrent());
  // The name table is once missing and once present but unreadable as a table; both must give the
  // same report.
  for (const QString& spoil : {QStringLiteral("remove"), QStringLiteral("foreign")}) {
    const QString path = QDir(target).filePath(QStringLiteral("FoodYyMc.DAT"));
    const QByteArray names = readAll(path);
    if (spoil == QStringLiteral("remove"))
      QFile::remove(path);
    else
      app.write(QStringLiteral("Target\\FoodYyMc.DAT"), "not a table");
    // Taken after the damage, so the comparison covers only what the run itself does.
    const QByteArray before = targetHash();
    dialogs->clear();
    const Outcome out = transfer.run(false, QString(), target);
    EXPECT_EQ(out.texts(), QStringList{"目标库不完整"}) << spoil.toStdString();
    EXPECT_TRUE(dialogs->calls().empty());
    EXPECT_EQ(targetHash(), before);
    EXPECT_EQ(rows(kMenuIndexFile).size(), 1u);
    // Puts the kept bytes back, so the second pass also starts from a complete target with one
    // spoilt file.
    QFile::remove(path);
    app.write(QStringLiteral("Target\\FoodYyMc.DAT"), names);
  }
}

TEST_F(CateringTransferTest, MissingSourceFolderStopsBeforeTheQuestion) {
  const QByteArray before = targetHash();
  // The source folder matters only for a batch, hence true as the first argument.
  const Outcome out = transfer.run(true, app.file(QStringLiteral("NoSuchFolder")), target);
  EXPECT_EQ(out.texts(), QStringList{"目录不存在"});
  EXPECT_TRUE(dialogs->calls().empty());
  EXPECT_EQ(targetHash(), before);
}

TEST_F(CateringTransferTest, ErrorListFolderIsCreatedAndRewrittenWholeEachRun) {
  EXPECT_FALSE(QFileInfo::exists(app.file(QStringLiteral("UserFile\\FineDown"))));
  app.write(QStringLiteral("Days\\broken.Zlk"), "no archive at all");
  // The run succeeds although its only file cannot be unpacked, and it creates the missing folder
  // for the list.
  ASSERT_TRUE(runBatch());
  EXPECT_EQ(entries(),
            QStringList{"broken.Zlk --解压缩失败，可能不是本软件的压缩包文件、或已损坏"});
  QFile::remove(QDir(days).filePath(QStringLiteral("broken.Zlk")));
  // The source folder is now empty, which is no error either. The entry about the broken file must
  // be gone, as the list is written anew and not appended to.
  ASSERT_TRUE(runBatch());
  EXPECT_TRUE(entries().isEmpty());
}

TEST_F(CateringTransferTest, LongFileNameOfABatchIsToldAndTheOthersGoOn) {
  // The extension does not count: this name has 21 letters and is refused, the next has 20 and is
  // accepted.
  saveDayFile(QStringLiteral("abcdefghij0123456789x.Zlk"), usualDishes(), usualFoods());
  saveDayFile(QStringLiteral("abcdefghij0123456789.Zlk"), usualDishes(), usualFoods());
  const Outcome out = runBatch();
  ASSERT_TRUE(out);
  // A name that is too long is reported as a message, not as an entry in the list, and comes
  // before the closing message.
  ASSERT_EQ(out.messages().size(), 2);
  EXPECT_EQ(out.messages()[0].title, QStringLiteral("提示"));
  EXPECT_EQ(
      out.messages()[0].text,
      QStringLiteral("文件名超出最大字符数。\r\r导入的文件名最多为10个中文汉字，或20个英文字母。"));
  EXPECT_EQ(out.messages()[1].text, QStringLiteral("导出完毕"));
  // Both files hold the same foods, so an empty list also shows that the refused day left nothing
  // behind that would make the other a repeat.
  EXPECT_TRUE(entries().isEmpty());
  const auto index = rows(kMenuIndexFile);
  ASSERT_EQ(index.size(), 1u);
  EXPECT_EQ(index[0].at("BH"), QStringLiteral("abcdefghij0123456789"));
}

TEST_F(CateringTransferTest, EqualNutrientsOfAnotherDayAreRefused) {
  saveDayFile(QStringLiteral("a.Zlk"), usualDishes(), usualFoods());
  saveDayFile(QStringLiteral("b.Zlk"), usualDishes(), usualFoods());
  // The names differ and only the nutrient amounts agree, so the refusal comes from the comparison
  // of contents. The first day stays as it was written.
  ASSERT_TRUE(runBatch());
  EXPECT_EQ(entries(), QStringList{"b --营养素含量重复，不能录入"});
  EXPECT_EQ(rows(kMenuIndexFile).size(), 1u);
  EXPECT_EQ(rows(QStringLiteral("Food_Mbf.DAT")).size(), 1u);
}

TEST_F(CateringTransferTest, IngredientListFilesAndBreakfastOnlyDays) {
  using namespace nutrients;
  saveDayFile(QStringLiteral("list.Zlk"), {{QStringLiteral("食谱**"), QStringLiteral("早餐")}},
              {{QStringLiteral("大米"),
                80,
                QStringLiteral("早餐"),
                QStringLiteral("食谱**"),
                {{Energy, 1}, {Protein, 1}, {Fat, 1}}}});
  // Breakfast foods give no side-dish group.
  saveDayFile(QStringLiteral("早.Zlk"), {{QStringLiteral("白菜包"), QStringLiteral("早餐")}},
              {{QStringLiteral("白菜"),
                80,
                QStringLiteral("早餐"),
                QStringLiteral("白菜包"),
                {{Energy, 2}, {Protein, 1}, {Fat, 1}}}});
  ASSERT_TRUE(runBatch());
  // The dish name 食谱** is what marks the file as a list of ingredients without dishes.
  EXPECT_EQ(entries(), QStringList{"list.Zlk --是没有菜肴名称的食材列表文件，不能录入"});
  const auto index = rows(kMenuIndexFile);
  ASSERT_EQ(index.size(), 1u);
  // 白菜 has a row in the name table and would give a group at lunch, so its absence comes from the
  // meal alone.
  EXPECT_EQ(index[0].count("副食1"), 0u);
  EXPECT_EQ(index[0].at("主食1"), QStringLiteral("通常"));
}

TEST(CateringTables, StapleClassesAndLayouts) {
  // The end of the name decides in these cases: 炸酱面 is 面条, but 果酱面包, with 面 inside, is 通常. 米饭
  // followed by a blank matches nothing, so names are not trimmed before the comparison.
  for (const auto& [dish, staple] : std::vector<std::pair<QString, QString>>{{"米饭", "通常"},
                                                                             {"果酱面包", "通常"},
                                                                             {"水饺", "饺子"},
                                                                             {"饺子", "饺子"},
                                                                             {"炸酱面", "面条"},
                                                                             {"馅饼", "馅饼"},
                                                                             {"包子", "包子"},
                                                                             {"白菜汤", ""},
                                                                             {"米饭 ", ""}})
    EXPECT_EQ(MatchStapleName(dish), staple) << dish.toStdString();
  EXPECT_EQ(RecipeFields().size(), 27u);
  // The sum is written in groups of columns and comes to 65. These counts pin the layouts, so
  // adding or dropping a field in them has to be matched here.
  EXPECT_EQ(MenuIndexFields().size(), 3u + 5 + 30 + 22 + 5);
  EXPECT_EQ(FoodNameFields().size(), 8u);
  EXPECT_EQ(RecipeItemFields()[0], db::str("关联", 50));
}

}  // namespace
