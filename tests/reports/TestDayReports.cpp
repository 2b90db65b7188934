// The day reports through the print options window of a real day window on
// a known day: each report printed to PDF and read back with pdftotext (the
// intake list's rows, separators and summary, the percents, the food
// sources, the pagoda groups, titles by tab, the signature), a two-page
// list with the signature on every page, the page size, a chart that cannot
// be saved, a tab changed between two prints, and every way of closing the
// window giving the day window back with its results height.
#include "core/context/FlagGuard.h"
#include "core/ciphers/ScrambledNames.h"
#include "core/evaluation/ResultsModel.h"
#include "core/evaluation/ShownTexts.h"
#include "core/printing/ReportFacts.h"
#include "core/printing/Signature.h"
#include "core/settings/Settings.h"
#include "daywindow/DayWindow.h"
#include "daywindow/PrintCommands.h"
#include "daywindow/results/ResultsArea.h"
#include "platform/dialogs/ScriptedDialogs.h"
#include "platform/os/WinPath.h"
#include "platform/report/Report.h"
#include "reports/DayReports.h"
#include "reports/PrintOptionsWindow.h"
#include "reports/SignatureWindow.h"
#include "tests/support/DayWindowFixture.h"

#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QMenu>
#include <QPrinterInfo>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QStackedWidget>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <span>

using zelk::printing::PrintKind;

namespace {

// Runs a command line tool and returns its standard output. A failure is recorded and an empty
// string returned, so the caller's own checks fail too instead of working on half an answer.
// ADD_FAILURE is used because the fatal macros cannot stand in a function that returns a value.
QString run(const QString& program, const QStringList& arguments) {
  QProcess p;
  p.start(program, arguments);
  // waitForFinished is also false when the program could not be started or is still running after
  // 60 seconds, so a missing tool ends up here as well.
  if (!p.waitForFinished(60000) || p.exitCode() != 0) {
    ADD_FAILURE() << program.toStdString() << " failed: " << p.readAllStandardError().toStdString();
    return QString();
  }
  return QString::fromUtf8(p.readAllStandardOutput());
}

// Page 0 stands for the whole document. Any higher number is passed as both first and last page,
// so 2 becomes "-f 2 -l 2" and reads page two alone.
QString pdfText(const QString& pdf, int page = 0) {
  QStringList args{QStringLiteral("-layout")};
  if (page > 0)
    args << QStringLiteral("-f") << QString::number(page) << QStringLiteral("-l")
         << QString::number(page);
  // The final "-" sends the text to standard output, where run() collects it. With -layout the
  // columns of one printed row stay on one line, which the checks for a name followed by its value
  // rely on.
  return run(QStringLiteral("pdftotext"), args << pdf << QStringLiteral("-"));
}

// The meal separators: lines of dashes.
int separators(const QString& text) {
  // A line counts once however many runs of dashes it has, and a run shorter than 40 is ignored,
  // so a dash inside a value is not taken for a separator.
  int n = 0;
  for (const QString& line : text.split(QLatin1Char('\n')))
    if (line.contains(QRegularExpression(QStringLiteral("-{40,}")))) ++n;
  return n;
}

// The lines of pdftotext's layout with their runs of blanks made one.
QString squeezed(const QString& text) {
  // Line breaks are kept, so a match in the squeezed text still has to lie within one printed
  // line.
  QString s = text;
  s.replace(QRegularExpression(QStringLiteral("[ \\t]+")), QStringLiteral(" "));
  return s;
}

// One food within a dish. Entries with the same meal and dish share a single dish row, and the
// amount is worked out in grams by enter().
struct Entry {
  const char* meal;
  const char* dish;
  const char* food;
  double amount;
};

// Three meals in order, so the printed list has two changes of meal. The egg and the fish give the
// day animal protein, which the food source test needs.
const Entry kSunday[] = {
    {"早餐", "米饭", "稻米（代表值）", 150}, {"早餐", "煮鸡蛋", "鸡蛋（代表值）", 60},
    {"午餐", "红烧鱼", "草鱼", 200},         {"午餐", "炒白菜", "大白菜（代表值）", 250},
    {"晚餐", "馒头", "馒头（代表值）", 100},
};
// Foods and amounts that differ from Sunday's, so figures left over from the other tab can be told
// apart. There is no supper.
const Entry kMonday[] = {
    {"早餐", "豆浆", "豆浆", 300},
    {"午餐", "炒肉片", "猪肉（代表值，fat30g）", 150},
};

// Each test starts with a shown day window whose first tab holds kSunday. Printing goes through
// the real print options window, but printToPdf() swaps its print and preview hooks for an export
// into a temporary folder, and pdfText() reads the result back. The expected figures come from the
// window's own results model, so the tests compare paper with screen, not with fixed numbers.
class DayReportsTest : public testsupport::DayWindowFixture<ui::ScriptedDialogsScope> {
 protected:
  QTemporaryDir out;
  // Counts the exports and names the files: it is raised before the name is built, so the first
  // file is report1.pdf. It stays 0 until a report reaches a hook.
  int printed = 0;

  // The figures the window's results area shows, and one of their texts.
  evaluation::ResultsModel& model() { return window->results()->model(); }
  QString panelText(const QString& component) { return evaluation::panelText(model(), component); }

  // The window has to be shown and its pending events handled before foods are entered. Messages
  // raised on the way are cleared last, so a test sees just its own.
  void SetUp() override {
    DayWindowFixture::SetUp();
    makeWindow(testsupport::QuietSaveHooks());
    window->resize(1280, 860);
    showWindow();
    QCoreApplication::processEvents();
    enter(kSunday, std::size(kSunday));
    dialogs->clear();
  }

  // Adds entries to the day tables of the current tab and then recomputes the foods. Rows already
  // there stay, so calling it twice on one tab adds up.
  void enter(const Entry* entries, size_t count) {
    db::Table& dishes = dm->day.dishes;
    db::Table& foods = dm->day.foods;
    QSet<QString> links;
    for (const Entry& e : std::span(entries, count)) {
      const QString meal = QString::fromUtf8(e.meal);
      // The meal and dish names joined, such as 早餐米饭, form the key written to both the dish row
      // and its food rows. That shared key ties a food to its dish.
      const QString link = meal + QString::fromUtf8(e.dish);
      if (!links.contains(link)) {
        links.insert(link);
        dishes.append();
        dishes.setValue(QStringLiteral("餐别"), meal);
        dishes.setValue(QStringLiteral("关联"), link);
        dishes.setValue(QStringLiteral("饭菜名称"), QString::fromUtf8(e.dish));
        // The row may already be back in Browse state here, and then there is nothing left to
        // post.
        if (dishes.state() != db::State::Browse) dishes.post();
      }
      // Lives to the end of this pass of the loop, so it covers the food row from append to post,
      // but not the dish row above it.
      zelk::FlagGuard held(dm->flags.bulkWrite);
      foods.append();
      foods.setValue(QStringLiteral("Name"), QString::fromUtf8(e.food));
      foods.setValue(QStringLiteral("类别"), categoryOf(QString::fromUtf8(e.food)));
      foods.setValue(QStringLiteral("餐别"), meal);
      foods.setValue(QStringLiteral("关联"), link);
      foods.setValue(QStringLiteral("用量"), e.amount);
      foods.post();
    }
    zelk::FlagGuard bulk(dm->flags.bulkRecompute);
    // With the filter on, the loop would pass over the foods it hides and leave them without
    // figures. It is switched off for the walk and then put back as it was.
    const bool filtered = foods.filtered();
    foods.setFiltered(false);
    for (foods.first(); !foods.eof(); foods.next())
      ASSERT_TRUE(dm->recalcFoodRow(foods, QStringLiteral("g")));
    foods.setFiltered(filtered);
  }

  // Looks the food up by exact name in the composition table under Temp_. An unknown name fails
  // the test here, with the name in the message, and gives an empty category.
  QString categoryOf(const QString& food) {
    db::Table comp;
    comp.bind(inApp(QStringLiteral("Temp_")), QStringLiteral("FoodCompTab.dat"));
    comp.open();
    comp.applyFilter(db::Filter::equals(QStringLiteral("食物名称"), food));
    EXPECT_FALSE(comp.isEmpty()) << food.toStdString();
    return comp.isEmpty() ? QString() : comp.field(QStringLiteral("类别3")).asString();
  }

  reports::PrintOptionsWindow& options() { return window->printCommands().printOptions(); }

  // Every print and preview goes to a PDF of its own.
  void printToPdf() {
    // Captures this, so the hooks must not be called once the fixture is gone. The number goes up
    // even when the export then fails, so printed counts attempts.
    const auto toPdf = [this](report::Report& r, QWidget*, QString* error) {
      return r.exportPdf(out.filePath(QStringLiteral("report%1.pdf").arg(++printed)), error);
    };
    options().printReport = toPdf;
    options().previewReport = [toPdf](report::Report& r, QWidget* w) { toPdf(r, w, nullptr); };
  }
  QString lastPdf() const { return out.filePath(QStringLiteral("report%1.pdf").arg(printed)); }

  // The ASSERT leaves only this helper, not the calling test, so a test goes on after a missing
  // button. Pending events are handled before returning, so the next check sees the click's
  // effects.
  void click(const char* name) {
    auto* b = options().findChild<QAbstractButton*>(QString::fromLatin1(name));
    ASSERT_NE(b, nullptr) << name;
    b->click();
    QCoreApplication::processEvents();
  }

  // Opens the window for printing, checks the choice and prints.
  QString printChoice(const char* radio) {
    // The hooks go in before the window opens and stay in place afterwards. A later click on the
    // print button in the same test therefore also ends in a PDF.
    printToPdf();
    window->printCommands().N_Pring1Click();
    EXPECT_TRUE(options().isVisible());
    click(radio);
    // Exactly one export must follow the click. If none does, an empty text is returned instead of
    // the previous report's, which could pass the checks by accident.
    const int before = printed;
    click("RxSpeedButton2");
    EXPECT_EQ(printed, before + 1) << dialogs->messages().join(QLatin1Char('|')).toStdString();
    return printed > before ? pdfText(lastPdf()) : QString();
  }
};

TEST_F(DayReportsTest, IntakeListPrintsTheRowsSeparatorsAndSummary) {
  ASSERT_TRUE(zelk::WriteSignature(ctx, QStringLiteral("某某营养配餐中心")));
  // Only the last part of the path is looked for on paper. Index 0 is the tab SetUp filled.
  ctx.dayFilePaths[0] = app.file(QStringLiteral("UserFile/周日食谱"));
  const QString text = printChoice("RadioButton1");
  const QString flat = squeezed(text);
  EXPECT_TRUE(text.contains(QStringLiteral("周日营养素摄入量")));
  EXPECT_TRUE(text.contains(QStringLiteral("周日食谱")));
  EXPECT_TRUE(text.contains(zelk::printing::MealDateText(QDate::currentDate())));
  EXPECT_TRUE(text.contains(QStringLiteral("(Kcal)")));
  for (const Entry& e : kSunday) EXPECT_TRUE(text.contains(QString::fromUtf8(e.food))) << e.food;
  // Breakfast, lunch, supper: two changes of meal, two separators.
  EXPECT_EQ(separators(text), 2);
  EXPECT_TRUE(text.contains(QStringLiteral("营养素汇总")));
  for (const char* panel : {"FPanel_Y2", "FPanel_Y3", "FPanel_Y5", "FPanel_Y28"}) {
    const QString v = panelText(QString::fromLatin1(panel));
    // contains() is true for an empty string, so an empty panel would pass the next check without
    // this one.
    EXPECT_FALSE(v.isEmpty()) << panel;
    EXPECT_TRUE(text.contains(v)) << panel << " " << v.toStdString();
  }
  for (const char* panel : {"FPanel_YSB2", "FPanel_YSB5", "FPanel_YSB8", "FPanel_YNB2",
                            "FPanel_YNB8", "FPanel_YNB14"}) {
    const QString v = panelText(QString::fromLatin1(panel));
    EXPECT_FALSE(v.isEmpty()) << panel;
  }
  // Caption and value must stand side by side with no blank between them. The squeezed text is
  // used because -layout pads its columns with blanks.
  EXPECT_TRUE(flat.contains(QStringLiteral("蛋白质供能占能量的") +
                            panelText(QStringLiteral("FPanel_YSB2"))))
      << flat.toStdString();
  EXPECT_TRUE(flat.contains(QStringLiteral("早餐供能占全日能量的") +
                            panelText(QStringLiteral("FPanel_YNB2"))));
  EXPECT_TRUE(text.contains(QStringLiteral("某某营养配餐中心")));
  const QString info = run(QStringLiteral("pdfinfo"), {lastPdf()});
  // A4 on its side: 842 points wide by 595 high.
  EXPECT_TRUE(info.contains(QStringLiteral("842 x 595 pts (A4)"))) << info.toStdString();
  EXPECT_TRUE(dialogs->calls().empty()) << dialogs->messages().join(QLatin1Char('|')).toStdString();
}

TEST_F(DayReportsTest, ChartReportsPrintTheirPagesValues) {
  const QString percent = squeezed(printChoice("RadioButton2"));
  EXPECT_TRUE(percent.contains(QStringLiteral("周日营养素摄入量占参考摄入量的百分比(％)")));
  const auto columns = zelk::printing::ReferencePercentColumns(model());
  // Names may be set with blanks inside them, so all blanks are taken out of both the page text
  // and the name. What is compared is name, value and ％ in one piece.
  for (const auto& column : columns)
    for (const auto& v : column)
      EXPECT_TRUE(
          QString(percent)
              .remove(QLatin1Char(' '))
              .contains(QString(v.name).remove(QLatin1Char(' ')) + v.value + QStringLiteral("％")))
          << v.name.toStdString() << " " << v.value.toStdString();
  // Makes sure there was a real figure to print. A report of dashes would otherwise agree with a
  // model of dashes.
  EXPECT_NE(columns[0][0].value, QStringLiteral("－"));

  const QString sources = squeezed(printChoice("RadioButton3"));
  EXPECT_TRUE(sources.contains(QStringLiteral("周日营养素的食物来源")));
  // These values are read through ctx once the report has been printed, while the percents and
  // food groups are taken from the results model.
  const auto values = zelk::printing::ReadFoodSourceValues(ctx);
  EXPECT_NE(values[1].animal, QStringLiteral("0"));  // the fish and egg's protein
  for (const auto& v : values)
    EXPECT_TRUE(
        sources.contains(v.name + QStringLiteral(" ") + v.plant + QStringLiteral(" ") + v.animal))
        << v.name.toStdString();

  const QString groups = squeezed(printChoice("RadioButton4"));
  EXPECT_TRUE(groups.contains(QStringLiteral("周日各类食物摄入量与膳食指南建议量的比较")));
  for (const auto& g : zelk::printing::FoodGroupValues(model()))
    EXPECT_TRUE(groups.contains(g.name + QStringLiteral(" ") + g.recommended + QStringLiteral(" ") +
                                g.actual))
        << g.name.toStdString() << groups.toStdString();
  EXPECT_TRUE(dialogs->calls().empty()) << dialogs->messages().join(QLatin1Char('|')).toStdString();
}

TEST_F(DayReportsTest, APrintAfterATabChangeShowsThatTabsFigures) {
  printChoice("RadioButton2");
  // Kept as a copy now, because the same model holds Monday's figures after the tab change.
  const QString sundayEnergy = zelk::printing::ReferencePercentColumns(model())[0][0].value;
  // Closes the options window, which gives the day window back so that another tab can be picked.
  click("RxSpeedButton3");
  pickTab(1);
  QCoreApplication::processEvents();
  enter(kMonday, std::size(kMonday));
  // Opened again: the percent choice is still checked while the window
  // prepared the intake page.
  window->printCommands().N_Pring1Click();
  EXPECT_TRUE(options().findChild<QRadioButton*>(QStringLiteral("RadioButton2"))->isChecked());
  EXPECT_EQ(window->results()->visiblePage(), evaluation::IntakePageIndex);
  // No radio button is clicked this time. The percent report has to come from the choice that was
  // still checked, with the figures of the new tab.
  click("RxSpeedButton2");
  const QString monday = squeezed(pdfText(lastPdf()));
  const QString mondayEnergy = zelk::printing::ReferencePercentColumns(model())[0][0].value;
  // If both days had the same percentage, the last check of this test could not tell a stale
  // figure from a fresh one.
  EXPECT_NE(mondayEnergy, sundayEnergy);
  EXPECT_TRUE(monday.contains(QStringLiteral("周一营养素摄入量占参考摄入量的百分比")));
  EXPECT_TRUE(monday.contains(QStringLiteral("能量 ") + mondayEnergy + QStringLiteral(" ％")))
      << monday.toStdString();
  EXPECT_FALSE(monday.contains(QStringLiteral("能量 ") + sundayEnergy + QStringLiteral(" ％")));
}

TEST_F(DayReportsTest, AThreeDaySummaryPrintsItsAverages) {
  // Tab 0 was filled by SetUp. Tabs 1 and 2 add Monday's entries and a second copy of Sunday's,
  // which makes the three days.
  for (int tab : {1, 2}) {
    pickTab(tab);
    QCoreApplication::processEvents();
    if (tab == 1) enter(kMonday, std::size(kMonday));
    else enter(kSunday, std::size(kSunday));
  }
  // Cleared before the build, so the texts shown if the summary is not active are the ones the
  // build itself raised.
  dialogs->clear();
  ASSERT_TRUE(window->dayFiles().summary().buildSummary().ok());
  QCoreApplication::processEvents();
  ASSERT_TRUE(window->dayFiles().summary().active()) << dialogs->messages().join(QLatin1Char('|')).toStdString();
  // The summary has a tab of its own, 7, and must have become the current one. The titles and the
  // file path checked below depend on it.
  ASSERT_EQ(ctx.currentTab, 7);
  dialogs->clear();
  const QString list = printChoice("RadioButton1");
  EXPECT_TRUE(list.contains(QStringLiteral("汇总平均每日营养素摄入量")));
  EXPECT_TRUE(list.contains(QStringLiteral("营养素平均值")));
  // The summary's own rows: every food of the three days once per meal.
  EXPECT_TRUE(list.contains(QStringLiteral("豆浆")));
  // 豆浆 is only in kMonday and 草鱼 only in kSunday, so finding both shows that the list draws on
  // more than one day.
  EXPECT_TRUE(list.contains(QStringLiteral("草鱼")));
  // The averages of the results page, which divides by the three days.
  EXPECT_EQ(model().days, 3);
  EXPECT_TRUE(list.contains(panelText(QStringLiteral("FPanel_Y2"))));
  // A built summary has no file yet: its "3日汇总结果" is a caption, never
  // printed as a file name.
  EXPECT_TRUE(ctx.dayFilePaths[7].isEmpty());
  EXPECT_FALSE(list.contains(QStringLiteral("日汇总结果")));
  const QString groups = squeezed(printChoice("RadioButton4"));
  EXPECT_TRUE(groups.contains(QStringLiteral("汇总平均每日各类食物摄入量与膳食指南建议量的比较")));
  for (const auto& g : zelk::printing::FoodGroupValues(model()))
    EXPECT_TRUE(groups.contains(g.name + QStringLiteral(" ") + g.recommended + QStringLiteral(" ") + g.actual));
}

TEST_F(DayReportsTest, AChartThatCannotBeWrittenPrintsNothing) {
  // A folder where the picture would go: it can neither be saved nor read.
  ASSERT_TRUE(QDir().mkpath(ctx.appFile(QStringLiteral("Temp_\\Chart.bmp"))));
  // The hooks are real exports here, so printed staying at 0 below means that no report got as far
  // as a hook.
  printToPdf();
  window->printCommands().N_Pring1Click();
  click("RadioButton3");
  // An ASSERT, because last() must not be called on an empty list. Merely choosing the food
  // sources is expected to raise the message, before anything is printed.
  ASSERT_FALSE(dialogs->messages().isEmpty());
  EXPECT_EQ(dialogs->messages().last(), zelk::printing::kChartNotSaved);
  // Printing in spite of the first message must be refused as well.
  click("RxSpeedButton2");
  EXPECT_EQ(printed, 0);
  EXPECT_EQ(dialogs->messages().last(), zelk::printing::kChartNotSaved);
  // The failed chart must not leave the day window locked: quitting enables it again.
  click("RxSpeedButton3");
  EXPECT_TRUE(window->isEnabled());
}

TEST_F(DayReportsTest, EveryCloseGivesTheDayWindowBackWithItsHeight) {
  // Taken before the options window first opens. Every pass of the loop must come back to this
  // height, so a small loss in each round would show too.
  const int height = window->resultsController().resultsAreaHeight();
  struct Case {
    const char* how;
  };
  for (const char* how : {"quit", "escape", "close", "preview"}) {
    SCOPED_TRACE(how);
    window->printCommands().N_Pring2Click();
    ASSERT_TRUE(options().isVisible());
    // The day window is disabled, not hidden, while the options are open, so its data cannot be
    // changed under a report.
    EXPECT_FALSE(window->isEnabled());
    EXPECT_EQ(options().windowTitle(), QStringLiteral("打印预览"));
    EXPECT_FALSE(options().findChild<QLineEdit*>(QStringLiteral("Edit1"))->isEnabled());
    // Choosing the food groups moves the results area to the pagoda page. Each way of closing thus
    // has a changed results area to put back.
    click("RadioButton4");
    QCoreApplication::processEvents();
    EXPECT_EQ(window->results()->visiblePage(), evaluation::PagodaPageIndex);
    // Copied into a std::string because == on two char pointers compares addresses, not text.
    const std::string h = how;
    if (h == "quit")
      click("RxSpeedButton3");
    else if (h == "escape")
      QTest::keyClick(&options(), Qt::Key_Escape);
    else if (h == "close")
      options().close();
    else {
      // A report that fails on its way out still leaves the window whole.
      options().previewReport = [](report::Report&, QWidget*) {
        // The exception must be caught before it leaves the button's click handler. The options
        // window then stays open and the day window disabled, so the test closes it itself.
        throw std::runtime_error("broken printer");
      };
      click("RxSpeedButton1");
      EXPECT_TRUE(options().isVisible());
      EXPECT_FALSE(window->isEnabled());
      options().close();
    }
    QCoreApplication::processEvents();
    EXPECT_FALSE(options().isVisible());
    EXPECT_TRUE(window->isEnabled());
    EXPECT_EQ(window->resultsController().resultsAreaHeight(), height);
    EXPECT_FALSE(window->results()->enlarged());
  }
  // After the last close, no parent window may be left set for later dialogs.
  EXPECT_EQ(dialogs->parentWindow(), nullptr);
}

TEST_F(DayReportsTest, AnEmptyDayIsNotOffered) {
  // SetUp fills only the first tab, so this one has no foods.
  pickTab(2);
  QCoreApplication::processEvents();
  dialogs->clear();
  // One answer is queued ahead of each command, as each raises one message. Printing and
  // previewing have different texts, checked together below.
  dialogs->answer(ui::MsgResult::Ok);
  window->printCommands().N_Pring1Click();
  EXPECT_FALSE(options().isVisible());
  EXPECT_TRUE(window->isEnabled());
  dialogs->answer(ui::MsgResult::Ok);
  window->printCommands().N_Pring2Click();
  EXPECT_EQ(dialogs->messages(),
            (QStringList{QStringLiteral("没有数据可打印"), QStringLiteral("没有数据可预览")}));
  EXPECT_EQ(dialogs->calls().back().messageButtons, ui::MsgButtons::Yes);  // one Yes button
}

TEST_F(DayReportsTest, SignatureWindowStoresWhatTheReportsPrint) {
  dialogs->answer(ui::MsgResult::Ok);
  // Stands in for running the dialog: the command hands its window over, the lambda works the
  // controls, and the returned number plays the dialog's result, where 1 equals QDialog::Accepted.
  // The cast holds only because N_QMClick opens a SignatureWindow.
  window->printCommands().runWindow = [this](QDialog& d) {
    auto& w = static_cast<reports::SignatureWindow&>(d);
    // With no signature stored the notebook opens on page 0. Once there is one, the second call
    // finds page 1 with the old text in Edit_QM1.
    EXPECT_EQ(w.notebook()->currentIndex(), 0);
    w.signatureEdit()->setText(QStringLiteral("阳光营养中心"));
    w.fcImageBtn1Click();
    return 1;
  };
  window->printCommands().N_QMClick();
  EXPECT_EQ(zelk::ReadSignature(ctx), QStringLiteral("阳光营养中心"));
  EXPECT_EQ(dialogs->messages(), QStringList{QStringLiteral("签名修改成功！")});
  window->printCommands().runWindow = [this](QDialog& d) {
    auto& w = static_cast<reports::SignatureWindow&>(d);
    EXPECT_EQ(w.notebook()->currentIndex(), 1);
    EXPECT_EQ(w.findChild<QLineEdit*>(QStringLiteral("Edit_QM1"))->text(),
              QStringLiteral("阳光营养中心"));
    // Too long on typing and on OK; the window stays open.
    w.signatureEdit()->setText(QString(23, QChar(0x4E2D)));
    // Called by hand to stand for typing. The two messages expected below are one from this call
    // and one from the OK button, so setText alone must add none.
    w.Edit_QM2Change(w.signatureEdit()->text());
    w.fcImageBtn1Click();
    EXPECT_FALSE(w.result() == QDialog::Accepted);
    return 0;
  };
  dialogs->clear();
  window->printCommands().N_QMClick();
  EXPECT_EQ(dialogs->messages(),
            (QStringList{zelk::printing::kSignatureTooLong, zelk::printing::kSignatureTooLong}));
  // The refused text must not have replaced the stored one.
  EXPECT_EQ(zelk::ReadSignature(ctx), QStringLiteral("阳光营养中心"));
  EXPECT_TRUE(window->settingsMenu()->findChild<QAction*>(QStringLiteral("N_QM")));
  EXPECT_EQ(window->printCommands().printMenu()->actions().size(), 4);
}

TEST_F(DayReportsTest, PrinterSetupWithoutAPrinterSaysSo) {
  // The message appears only where no printer is installed, so elsewhere the test is skipped, not
  // failed.
  if (!QPrinterInfo::availablePrinterNames().isEmpty()) GTEST_SKIP() << "this machine has a printer";
  dialogs->answer(ui::MsgResult::Ok);
  window->printCommands().N26Click();
  ASSERT_EQ(dialogs->calls().size(), 1u);
  EXPECT_EQ(dialogs->calls()[0].title, QStringLiteral("打印机错误"));
  EXPECT_EQ(dialogs->calls()[0].text, QStringLiteral("没有发现默认打印机，请添加打印机后再使用本功能。"));
}

// ---- the layouts alone ----------------------------------------------------------

zelk::printing::IntakeListRow row(const QString& meal, int i) {
  // Builds a row whose cells can be told apart: the first is the food name with its number, and
  // column c holds i * c. For i = 2, column 3 reads 6.
  zelk::printing::IntakeListRow r;
  r.meal = meal;
  r.cells[0] = QStringLiteral("食物%1").arg(i);
  for (int c = 1; c < zelk::printing::kIntakeColumns; ++c)
    r.cells[size_t(c)] = QString::number(i * c);
  return r;
}

TEST(DayReportLayouts, ATwoPageListPrintsTheSignatureOnEveryPage) {
  QTemporaryDir dir;
  reports::IntakeListInput in;
  in.header = {QStringLiteral(" 周二营养素摄入量"), QStringLiteral("Data_2026"),
               QStringLiteral("2026年12月16日"), QStringLiteral("营养配餐中心")};
  in.energyUnitHeader = QStringLiteral("(kJ)");
  const char* meals[3] = {"早餐", "午餐", "晚餐"};
  // Integer division shares the 40 rows out in meal order: i = 0 to 13 gives breakfast, 14 to 26
  // lunch and 27 to 39 supper. That makes two changes of meal, and enough rows to need a second
  // page.
  for (int i = 0; i < 40; ++i) in.rows.push_back(row(QString::fromUtf8(meals[i * 3 / 40]), i + 1));
  in.summary.caption = QStringLiteral("营养素汇总");
  auto doc = reports::MakeIntakeList(in);
  const QString pdf = dir.filePath(QStringLiteral("list.pdf"));
  QString error;
  ASSERT_TRUE(doc->report.exportPdf(pdf, &error)) << error.toStdString();
  const QString info = run(QStringLiteral("pdfinfo"), {pdf});
  EXPECT_TRUE(info.contains(QRegularExpression(QStringLiteral("Pages:\\s+2"))))
      << info.toStdString();
  EXPECT_TRUE(info.contains(QStringLiteral("(A4)")));
  // Each page is read on its own, as a signature on the first page would be enough to satisfy a
  // search of the whole text.
  for (int page = 1; page <= 2; ++page)
    EXPECT_TRUE(pdfText(pdf, page).contains(QStringLiteral("营养配餐中心"))) << page;
  const QString all = pdfText(pdf);
  // The page break must neither add a separator nor lose one.
  EXPECT_EQ(separators(all), 2);
  EXPECT_TRUE(all.contains(QStringLiteral("(kJ)")));
  EXPECT_TRUE(all.contains(QStringLiteral("食物40")));
  // Printed again (the preview repaints): the same separators.
  ASSERT_TRUE(doc->report.exportPdf(pdf, &error));
  EXPECT_EQ(separators(pdfText(pdf)), 2);
}

TEST(DayReportLayouts, SummaryWordingAndAListThatStartsAfterBreakfast) {
  QTemporaryDir dir;
  zelk::AppContext ctx;
  // The summary tab. It alone makes ReportTitle choose the wording for daily averages, with no day
  // window involved.
  ctx.currentTab = 7;
  reports::IntakeListInput in;
  in.header.title = zelk::printing::ReportTitle(zelk::printing::DayReport::IntakeList, ctx);
  evaluation::ResultsModel m;
  // Passing true asks for the summary wording, whose caption 营养素平均值 is checked below. A model with
  // nothing filled in is enough for that.
  in.summary = zelk::printing::ReadIntakeListSummary(m, true);
  in.rows = {row(QStringLiteral("午餐"), 1), row(QStringLiteral("午餐"), 2)};
  auto doc = reports::MakeIntakeList(in);
  const QString pdf = dir.filePath(QStringLiteral("summary.pdf"));
  ASSERT_TRUE(doc->report.exportPdf(pdf));
  const QString text = pdfText(pdf);
  EXPECT_TRUE(text.contains(QStringLiteral("汇总平均每日营养素摄入量")));
  EXPECT_TRUE(text.contains(QStringLiteral("营养素平均值")));
  // Lunch first: a separator above the first row, none after.
  EXPECT_EQ(separators(text), 1);
}

TEST(DayReportLayouts, TheSignatureStaysCentredAndTheDashesOnThePaper) {
  // The extremes of length: one character, 22 wide Chinese ones, and 44 of the wide Latin letter
  // W.
  for (const QString& signature :
       {QStringLiteral("中"), QString(22, QChar(0x4E2D)), QString(44, QLatin1Char('W'))}) {
    reports::IntakeListInput in;
    in.header.signature = signature;
    in.rows = {row(QStringLiteral("午餐"), 1)};
    auto doc = reports::MakeIntakeList(in);
    report::Band* footer = doc->report.findBand(report::BandKind::PageFooter);
    ASSERT_NE(footer, nullptr);
    // No export lays the page out here, so the footer gets its width by hand. Its beforePrint
    // handler is then called directly, and the label's position is read after that.
    footer->setWidth(doc->report.bandWidth(report::BandKind::PageFooter));
    footer->beforePrint()(*footer, {});
    const report::Label* qm = footer->label(QStringLiteral("QRLabel_QM"));
    const double left = qm->x();
    const double right = footer->width() - (qm->x() + qm->width());
    // The blank left and right of the label may differ by about one unit, which leaves room for
    // rounding to whole positions.
    EXPECT_NEAR(left, right, 1.01) << signature.toStdString();
    report::Band* detail = doc->report.findBand(report::BandKind::Detail);
    report::Label* dashes = detail->label(QStringLiteral("QRLabel57"));
    // A full separator line of 158 dashes, set directly on the label. Its right edge must stay
    // within the detail band, or the line would run off the paper.
    dashes->setText(QString(158, QLatin1Char('-')));
    EXPECT_LE(dashes->x() + dashes->width(), doc->report.bandWidth(report::BandKind::Detail));
  }
}

TEST(DayReportLayouts, AMissingOrBrokenChartIsAPlainMessage) {
  QTemporaryDir dir;
  const zelk::Result<QImage> missing =
      reports::LoadChartPicture(dir.filePath(QStringLiteral("Chart.bmp")));
  ASSERT_FALSE(missing.ok());
  // Only the start of the text is compared, so what follows it may vary. The two starts keep a
  // file that is not there apart from one that cannot be read.
  EXPECT_TRUE(missing.outcome().failure().text.startsWith(QStringLiteral("找不到图表文件")));
  QFile broken(dir.filePath(QStringLiteral("Broken.bmp")));
  ASSERT_TRUE(broken.open(QIODevice::WriteOnly));
  // The file begins with BM, as a bitmap does, but no valid header follows. It can be found and
  // opened, so the failure has to come from decoding it.
  broken.write("BM not a picture");
  // Closing flushes the bytes to disk before the loader opens the same file.
  broken.close();
  const zelk::Result<QImage> unreadable = reports::LoadChartPicture(broken.fileName());
  ASSERT_FALSE(unreadable.ok());
  EXPECT_TRUE(unreadable.outcome().failure().text.startsWith(QStringLiteral("无法读取图表文件")));
}

}  // namespace
