// The dish reports printed to PDF and read back with pdftotext, from the
// dish library window over the starter library: the one-dish report of a
// starter dish through the window's print menu, a dish of 80 ingredients
// over two pages with the footer on both, the labels of seven dishes marked
// in the label window on two pages, and the nutrition menu with calcium as
// its fifth nutrient from the menu's set-up window.
#include "core/ciphers/ScrambledNames.h"
#include "core/datamodule/DishTotals.h"
#include "core/dishes/CategoryFile.h"
#include "core/dishes/DishEditing.h"
#include "core/dishes/DishLibraryFiles.h"
#include "core/printing/DishMarks.h"
#include "core/printing/DishReportFacts.h"
#include "core/settings/Settings.h"
#include "libraries/dishes/DishLibraryWindow.h"
#include "libraries/dishes/DishPrintCommands.h"
#include "platform/dialogs/ScriptedDialogs.h"
#include "platform/ini/IniFile.h"
#include "platform/os/WinPath.h"
#include "reports/DishLabelWindow.h"
#include "reports/DishMenuSetupWindow.h"
#include "reports/DishReports.h"
#include "tests/support/DayWindowFixture.h"

#include <QAction>
#include <QComboBox>
#include <QDir>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPlainTextEdit>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTableView>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

#include <cmath>

namespace {

// SetUp stores this as the signature setting, and the tests then look for it in the printed text,
// so finding it shows that it went from the settings to the page.
const QString kSignature = QStringLiteral("星光营养配餐室");

// Runs a tool to its end, for at most 60 seconds. A tool that does not start, does not finish in
// time or exits with an error records a test failure with its error output and returns an empty
// text. The test goes on from there, so the checks on the text fail as well.
QString run(const QString& program, const QStringList& arguments) {
  QProcess p;
  p.start(program, arguments);
  if (!p.waitForFinished(60000) || p.exitCode() != 0) {
    ADD_FAILURE() << program.toStdString() << " failed: " << p.readAllStandardError().toStdString();
    return QString();
  }
  return QString::fromUtf8(p.readAllStandardOutput());
}

// Page 0 means the whole file, any other number that page alone, as -f and -l get the same value.
// The final "-" sends the text to standard output. -layout keeps the cells of a table row on one
// line, which the checks for whole rows depend on.
QString pdfText(const QString& pdf, int page = 0) {
  QStringList args{QStringLiteral("-layout")};
  if (page > 0)
    args << QStringLiteral("-f") << QString::number(page) << QStringLiteral("-l") << QString::number(page);
  QString text = run(QStringLiteral("pdftotext"), args << pdf << QStringLiteral("-"));
  // The lines of the layout with their runs of blanks made one.
  text.replace(QRegularExpression(QStringLiteral("[ \\t]+")), QStringLiteral(" "));
  // Line breaks are left in, since the pattern takes just blanks and tabs. A row of columns such
  // as name, amount and price thus reads "配料1号 1 8.5", whatever the gaps on paper were.
  return text;
}

// Returns -1 when the tool gave no page count, which cannot be mistaken for a real count.
int pdfPages(const QString& pdf) {
  const QString info = run(QStringLiteral("pdfinfo"), {pdf});
  const QRegularExpressionMatch m = QRegularExpression(QStringLiteral("Pages:\\s+(\\d+)")).match(info);
  return m.hasMatch() ? m.captured(1).toInt() : -1;
}

// The size comes in points, 72 to the inch, as width x height: upright A4 is "595 x 842" and A4 on
// its side "842 x 595".
QString pdfPageSize(const QString& pdf) {
  const QString info = run(QStringLiteral("pdfinfo"), {pdf});
  const QRegularExpressionMatch m =
      QRegularExpression(QStringLiteral("Page size:\\s+([0-9.]+ x [0-9.]+)")).match(info);
  return m.hasMatch() ? m.captured(1) : QString();
}

// The caption followed by the value on its line.
bool hasPair(const QString& text, const QString& caption, const QString& value) {
  // Escaping is needed because captions such as "能量(kcal)" hold parentheses and values hold dots.
  // The blank or end of text after the value keeps a search for "12" from being met by "124" or
  // "12.5".
  return text.contains(QRegularExpression(QRegularExpression::escape(caption) + QStringLiteral(" ") +
                                          QRegularExpression::escape(value) + QStringLiteral("(\\s|$)")));
}

// Opens the sample dish library in a real library window and sends printing to files in a
// temporary folder. A test redirects an output with toPdf, works the window, then reads the file
// back; printed and previewed count how often each path was taken, so a print that must not happen
// can be checked too.
class DishReportsTest : public testsupport::DayWindowFixture<ui::ScriptedDialogsScope> {
 protected:
  QTemporaryDir out;
  std::unique_ptr<DishLibraryWindow> library;
  int printed = 0;
  int previewed = 0;

  void SetUp() override {
    // The base class comes first, since the lines below use its context, its data module and its
    // scripted dialogs.
    DayWindowFixture::SetUp();
    // ZELK_KEEP_REPORTS=1 keeps the PDF files to look at.
    out.setAutoRemove(qEnvironmentVariableIsEmpty("ZELK_KEEP_REPORTS"));
    ASSERT_TRUE(zelk::WriteSignature(ctx, kSignature));
    makeWindow(testsupport::QuietSaveHooks());
    library = std::make_unique<DishLibraryWindow>(ctx, *dm);
    const QString sample = buildDir() + QStringLiteral("/Zelkor/UserFile/用户菜肴库范例.Cys");
    // The sample is opened through the same call that opens a user's library. If it fails, the
    // ASSERT ends SetUp with the messages, and the test body does not run.
    const auto opened = library->files().OpenDishLibraryFile(sample, zelk::DishOpenMode::Open);
    ASSERT_TRUE(opened.ok()) << opened.outcome().texts().join('|').toStdString();
    library->FlatSpeedButtonClick(16);
    // As after a save: a change made from here on is the test's.
    library->files().state = zelk::DishLibraryState::Clean;
    // Forgets the dialogs recorded while opening, so that a test's check for no dialogs speaks of
    // its own steps.
    dialogs->clear();
  }
  void TearDown() override {
    // The window was built over ctx and the data module, which the base class looks after, so it
    // has to go before the base TearDown runs.
    library.reset();
    DayWindowFixture::TearDown();
  }

  QString pdf(const QString& name) const { return out.filePath(name); }
  // Sends every print and preview of the output to a PDF file.
  void toPdf(reports::ReportOutput& output, const QString& file) {
    // The file name is captured by value because the function is called long after toPdf has
    // returned. The count goes up before the export, so it counts attempts; a failed export is
    // reported to the caller through its result and error text.
    output.print = [this, file](report::Report& r, QWidget*, QString* error) {
      ++printed;
      return r.exportPdf(pdf(file), error);
    };
    // Previews go to a name of their own, "preview-" before the file's, so a preview never
    // overwrites or passes for the printed file. This function has no error to hand back, so a
    // failed export is recorded as a test failure here.
    output.preview = [this, file](report::Report& r, QWidget*) {
      ++previewed;
      QString error;
      EXPECT_TRUE(r.exportPdf(pdf(QStringLiteral("preview-") + file), &error)) << error.toStdString();
    };
  }
  // The current dish by name, with its ingredient rows.
  void goToDish(const QString& name) {
    // The filter has to follow the locate: it brings the ingredient rows in line with the dish now
    // current. A dish that is not found ends this helper but not the test that called it.
    db::Table& m = dm->dishLibrary.dishes;
    ASSERT_TRUE(m.locate({QStringLiteral("Name")}, {name}));
    library->files().filterDetails();
  }
  // Writes a dish's stored values through a table of its own.
  void setDishValues(const QString& name, const std::map<QString, QVariant>& values) {
    // A second table on the same file leaves the current row of the window's own table where it
    // was.
    db::Table m;
    m.bind(inApp(dm->dishLibrary.dishes.databaseName()), dm->dishLibrary.dishes.tableName());
    m.open();
    ASSERT_TRUE(m.locate({QStringLiteral("Name")}, {name}));
    m.edit();
    // An invalid QVariant stores no data, which is not the same as 0: the label test uses it for
    // Y05 and expects "－" in print.
    for (const auto& [field, value] : values) m.setValue(field, value);
    m.post();
  }
};

TEST_F(DishReportsTest, OneDishReportOfAStarterDishFromThePrintMenu) {
  DishPrintCommands& commands = library->printCommands();
  toPdf(commands.output, QStringLiteral("dish.pdf"));
  auto* button = library->findChild<QToolButton*>(QStringLiteral("ToolButton_Print"));
  ASSERT_NE(button, nullptr);
  EXPECT_TRUE(button->isEnabled());
  QStringList items;
  // Hidden items are listed with a mark, so the comparison covers the order, the captions and
  // which entry is kept out of sight.
  for (QAction* a : button->menu()->actions())
    if (!a->isSeparator()) items << a->text() + (a->isVisible() ? QString() : QStringLiteral("(hidden)"));
  EXPECT_EQ(items, (QStringList{QStringLiteral("打印当前菜肴"), QStringLiteral("打印预览"),
                                QStringLiteral("打印营养菜单(hidden)"), QStringLiteral("打印设置")}));
  EXPECT_NE(library->findChild<QToolButton*>(QStringLiteral("ToolButton_BQ")), nullptr);

  goToDish(QStringLiteral("番茄鸡蛋面"));
  db::Table& m = dm->dishLibrary.dishes;
  // Four rows of 150, 100, 50 and 5 g, which add up to the 305 g expected as the dish's total
  // below.
  ASSERT_EQ(dm->dishLibrary.ingredients.recordCount(), 4);
  library->findChild<QAction*>(QStringLiteral("N_PrintCY"))->trigger();
  ASSERT_EQ(printed, 1);
  EXPECT_EQ(pdfPages(pdf(QStringLiteral("dish.pdf"))), 1);
  EXPECT_EQ(pdfPageSize(pdf(QStringLiteral("dish.pdf"))), QStringLiteral("595 x 842"));
  const QString text = pdfText(pdf(QStringLiteral("dish.pdf")));
  EXPECT_TRUE(text.contains(QStringLiteral("菜名：番茄鸡蛋面"))) << text.toStdString();
  EXPECT_TRUE(text.contains(QStringLiteral("配料名称 用量 单价")));
  EXPECT_TRUE(text.contains(QStringLiteral("面条（生，代表值） 150")));
  EXPECT_TRUE(text.contains(QStringLiteral("番茄［西红柿］ 100")));
  EXPECT_TRUE(text.contains(QStringLiteral("鸡蛋（代表值） 50")));
  EXPECT_TRUE(text.contains(QStringLiteral("花生油 5")));
  // Margin and price are read from the dish's record instead of being written out here, so the
  // check is that the report shows what is stored.
  EXPECT_TRUE(text.contains(QStringLiteral("毛利率：%1(％)").arg(m.field(QStringLiteral("毛利率")).asInteger())));
  EXPECT_TRUE(text.contains(QStringLiteral("菜肴售价:%1(元)").arg(m.field(QStringLiteral("售价")).asString())));
  EXPECT_TRUE(text.contains(QStringLiteral("菜肴总量：305(克)")));
  EXPECT_TRUE(text.contains(QStringLiteral("主要营养素含量表")));
  EXPECT_TRUE(text.contains(QStringLiteral("—————")));
  EXPECT_TRUE(text.contains(kSignature));
  // Pairs the caption printed on the report with the field that holds its value. The fields do not
  // follow the order of the captions, so a value printed under the wrong caption would show up
  // here.
  const struct {
    const char* caption;
    const char* field;
  } nutrients[] = {{"能量(kcal)", "Y02"},   {"蛋白质(g)", "Y03"},    {"脂肪(g)", "Y04"},
                   {"碳水化合物(g)", "Y05"}, {"膳食纤维(g)", "Y06"},  {"维生素A(μgRE)", "Y08"},
                   {"维生素B1(mg)", "Y12"},  {"维生素B2(mg)", "Y13"}, {"维生素C(mg)", "Y16"},
                   {"维生素E(mg)", "Y10"},   {"叶酸(μg)", "Y18"},     {"钙(mg)", "Y20"},
                   {"铁(mg)", "Y26"},        {"锌(mg)", "Y28"}};
  for (const auto& n : nutrients) {
    // A nutrient none of the dish's foods has data for reads "－".
    const QString value = zelk::DishValueText(m.field(QString::fromLatin1(n.field)).value());
    EXPECT_TRUE(hasPair(text, QString::fromUtf8(n.caption), value)) << n.caption << " " << value.toStdString();
  }

  // The preview has its own file, so the text checked next cannot come from the print above.
  library->findChild<QAction*>(QStringLiteral("N_PreviewCY"))->trigger();
  EXPECT_EQ(previewed, 1);
  EXPECT_TRUE(pdfText(pdf(QStringLiteral("preview-dish.pdf"))).contains(QStringLiteral("菜名：番茄鸡蛋面")));

  // A dish without ingredient rows prints nothing.
  dm->dishLibrary.ingredients.applyFilter(db::Filter::nothing());
  // With the ingredient rows filtered away both actions must stop before the output functions: the
  // counts stay at 1, and no message is shown either.
  library->findChild<QAction*>(QStringLiteral("N_PrintCY"))->trigger();
  library->findChild<QAction*>(QStringLiteral("N_PreviewCY"))->trigger();
  EXPECT_EQ(printed, 1);
  EXPECT_EQ(previewed, 1);
  EXPECT_TRUE(dialogs->calls().empty()) << dialogs->messages().join('|').toStdString();
}

// The facts are filled in by hand, so neither the length of the list nor the figures depend on the
// sample library.
TEST_F(DishReportsTest, EightyIngredientsOverTwoPagesWithTheFooterOnBoth) {
  zelk::printing::OneDishFacts dish;
  dish.name = QStringLiteral("八十味杂烩");
  dish.margin = QStringLiteral("45");
  dish.price = QStringLiteral("12.5");
  dish.total = QStringLiteral("350");
  // Set to "0" first and then the first one to 512, so that the first and last nutrients, energy
  // and zinc, can be told apart on the page.
  for (int i = 0; i < zelk::printing::kOneDishNutrients; ++i) dish.nutrients[size_t(i)] = QStringLiteral("0");
  dish.nutrients[0] = QStringLiteral("512");
  // The amount equals the number in the name, so a row such as "配料80号 80 8.5" also shows that the
  // name and its amount stayed together.
  for (int i = 1; i <= 80; ++i)
    dish.ingredients.push_back({QStringLiteral("配料%1号").arg(i), QString::number(i), QStringLiteral("8.5")});
  auto doc = reports::MakeOneDishReport(dish, kSignature);
  QString error;
  ASSERT_TRUE(doc->report.exportPdf(pdf(QStringLiteral("eighty.pdf")), &error)) << error.toStdString();
  ASSERT_EQ(pdfPages(pdf(QStringLiteral("eighty.pdf"))), 2);
  const QString first = pdfText(pdf(QStringLiteral("eighty.pdf")), 1);
  const QString second = pdfText(pdf(QStringLiteral("eighty.pdf")), 2);
  EXPECT_TRUE(first.contains(QStringLiteral("菜名：八十味杂烩")));
  // The dish's name heads the first page alone, while the column headings must come again above
  // the rows that run on.
  EXPECT_FALSE(second.contains(QStringLiteral("菜名：")));
  EXPECT_TRUE(first.contains(kSignature));
  EXPECT_TRUE(second.contains(kSignature));
  EXPECT_TRUE(second.contains(QStringLiteral("配料名称 用量 单价")));
  EXPECT_TRUE(first.contains(QStringLiteral("配料1号 1 8.5")));
  EXPECT_TRUE(second.contains(QStringLiteral("配料80号 80 8.5")));
  // Each ingredient row holds "号 " once, after its name, so 80 over both pages means that no row
  // was lost or printed twice at the page break.
  EXPECT_EQ(int(first.count(QStringLiteral("号 "))) + int(second.count(QStringLiteral("号 "))), 80);
  // The closing figures and the nutrient table follow the last ingredient, so they are looked for
  // on the second page.
  EXPECT_TRUE(second.contains(QStringLiteral("毛利率：45(％)")));
  EXPECT_TRUE(second.contains(QStringLiteral("菜肴售价:12.5(元)")));
  EXPECT_TRUE(second.contains(QStringLiteral("菜肴总量：350(克)")));
  EXPECT_TRUE(hasPair(second, QStringLiteral("能量(kcal)"), QStringLiteral("512")));
  EXPECT_TRUE(hasPair(second, QStringLiteral("锌(mg)"), QStringLiteral("0")));

  // The signature is centred whatever its length.
  for (const QString& signature : {kSignature, QStringLiteral("营养")}) {
    auto d = reports::MakeOneDishReport(dish, signature);
    ASSERT_TRUE(d->report.exportPdf(pdf(QStringLiteral("sign.pdf")), &error));
    const report::Band* footer = d->report.findBand(report::BandKind::PageFooter);
    const report::Label* l = footer->label(QStringLiteral("QRLabel_QM"));
    // The left edge is half the footer less half the label, rounded to a whole number. That
    // rounding moves the middle by up to 0.5, which is why the next check allows 0.6 around 95.
    EXPECT_EQ(l->x(), std::nearbyint(footer->width() / 2 - l->width() / 2));
    EXPECT_NEAR(l->x() + l->width() / 2, 95, 0.6);
  }
}

TEST_F(DishReportsTest, LabelsOfSevenMarkedDishesOnTwoPages) {
  // One dish whose values lie on the halves.
  setDishValues(QStringLiteral("红烧肉"),
                {{QStringLiteral("Y02"), 123.5}, {QStringLiteral("Y03"), 12.25}, {QStringLiteral("Y04"), 30.0},
                 {QStringLiteral("Y05"), QVariant()}});
  reports::DishLabelWindow labels(
      dm->dishLibrary, [this] { library->files().state = zelk::DishLibraryState::Changed; });
  // Opening the label window must not count as a change; the callback runs when a mark is made.
  EXPECT_EQ(library->files().state, zelk::DishLibraryState::Clean);
  toPdf(labels.output, QStringLiteral("labels.pdf"));
  labels.show();
  auto* checks = labels.findChild<QListWidget*>(QStringLiteral("CheckListBox1"));
  auto* chosen = labels.findChild<QListWidget*>(QStringLiteral("ListBox1"));
  ASSERT_TRUE(checks && chosen);
  // The first button's category is listed when the window opens.
  EXPECT_EQ(labels.listedCategory(), 0);
  ASSERT_EQ(checks->count(), 4);

  // The argument chooses between preview (true) and print (false). With no dish marked it ends in
  // a message, and the print count stays at 0.
  labels.PrintDishLabels(false);
  EXPECT_EQ(dialogs->messages(), QStringList{QStringLiteral("首先在“菜肴列表”中选择要打印的菜名")});
  EXPECT_EQ(printed, 0);
  dialogs->clear();

  // Setting the check state in code makes the list report the change just as a click would, so the
  // marks are made the way a user makes them.
  for (int i = 0; i < 4; ++i) checks->item(i)->setCheckState(Qt::Checked);
  QTest::mouseClick(labels.findChild<QPushButton*>(QStringLiteral("SButton_1")), Qt::LeftButton);
  EXPECT_EQ(labels.listedCategory(), 1);
  for (int i = 0; i < 3; ++i) checks->item(i)->setCheckState(Qt::Checked);
  // Four from the first category and three from the second: marks stay when the list is filled
  // anew for another category.
  EXPECT_EQ(chosen->count(), 7);
  EXPECT_EQ(library->files().state, zelk::DishLibraryState::Changed);
  EXPECT_EQ(zelk::printing::MarkedDishNames(dm->dishLibrary).value().size(), 7);

  QTest::mouseClick(labels.findChild<QPushButton*>(QStringLiteral("FlatButton_Print")), Qt::LeftButton);
  ASSERT_EQ(printed, 1);
  const QString file = pdf(QStringLiteral("labels.pdf"));
  // Six labels fit a page, so seven dishes give 6 + 1.
  ASSERT_EQ(pdfPages(file), 2);
  EXPECT_EQ(pdfPageSize(file), QStringLiteral("842 x 595"));
  const QString first = pdfText(file, 1);
  const QString second = pdfText(file, 2);
  int onFirst = 0;
  // These are the four dishes of the first category and the first two of the second, the first six
  // marked. The seventh, 红烧带鱼, has to open the second page.
  for (const char* name : {"葱油饼", "二米饭", "番茄鸡蛋面", "土豆丝饼", "红烧肉", "清蒸鲫鱼"})
    onFirst += first.contains(QString::fromUtf8(name)) ? 1 : 0;
  EXPECT_EQ(onFirst, 6) << first.toStdString();
  EXPECT_TRUE(second.contains(QStringLiteral("红烧带鱼")));
  // This heading comes once on each label, so counting it counts the labels on the page.
  EXPECT_EQ(first.count(QStringLiteral("营养成分：")), 6);
  EXPECT_EQ(second.count(QStringLiteral("营养成分：")), 1);
  // 123.5 kcal prints 124, 12.25 g of protein 12.2, a value without data "－".
  EXPECT_TRUE(hasPair(first, QStringLiteral("能量(kcal)"), QStringLiteral("124")));
  EXPECT_TRUE(hasPair(first, QStringLiteral("蛋白质(g)"), QStringLiteral("12.2")));
  EXPECT_TRUE(hasPair(first, QStringLiteral("碳水化合物(g)"), QStringLiteral("－")));
  EXPECT_TRUE(first.contains(QStringLiteral("主料：")));
  EXPECT_TRUE(first.contains(QStringLiteral("菜肴特色：")));
  // Before RadioButton2 is chosen the bottom line holds the feature text, so the signature must be
  // absent.
  EXPECT_FALSE(first.contains(kSignature));

  // The signature as the bottom line, the feature text left out.
  labels.findChild<QRadioButton*>(QStringLiteral("RadioButton2"))->click();
  // The choice is in the settings as soon as the button is clicked, before anything is printed.
  EXPECT_EQ(zelk::ReadOptionString(ctx, QStringLiteral("WordDot"), QStringLiteral("bottomMode")),
            QStringLiteral("2"));
  labels.PrintDishLabels(true);
  ASSERT_EQ(previewed, 1);
  const QString signed_ = pdfText(pdf(QStringLiteral("preview-labels.pdf")), 2);
  EXPECT_TRUE(signed_.contains(kSignature));
  EXPECT_FALSE(signed_.contains(QStringLiteral("菜肴特色：")));

  // "重新选择" clears every mark and lists the first button's category again.
  QTest::mouseClick(labels.findChild<QPushButton*>(QStringLiteral("FlatButton_Reset")), Qt::LeftButton);
  EXPECT_EQ(chosen->count(), 0);
  EXPECT_TRUE(zelk::printing::MarkedDishNames(dm->dishLibrary).value().isEmpty());
  EXPECT_EQ(labels.listedCategory(), 0);
  EXPECT_TRUE(dialogs->calls().empty()) << dialogs->messages().join('|').toStdString();
}

TEST_F(DishReportsTest, AMarkFromTheLibrarysLabelWindowMakesClosingAskToSave) {
  QString seen;
  // Takes the place of running the window modally: the test gets the dialog, notes its name and
  // title, ticks the first dish and returns as if the window had been closed.
  library->printCommands().runWindow = [&](QDialog& d) {
    seen = d.objectName() + QLatin1Char('|') + d.windowTitle();
    auto* checks = d.findChild<QListWidget*>(QStringLiteral("CheckListBox1"));
    if (checks && checks->count() > 0) checks->item(0)->setCheckState(Qt::Checked);
    return 0;
  };
  auto* button = library->findChild<QToolButton*>(QStringLiteral("ToolButton_BQ"));
  ASSERT_NE(button, nullptr);
  EXPECT_EQ(button->text(), QStringLiteral("制作营养标牌"));
  button->click();
  EXPECT_EQ(seen, QStringLiteral("Form_CYBQ| 食品营养标签制作窗口"));
  EXPECT_EQ(zelk::printing::MarkedDishNames(dm->dishLibrary).value(),
            QStringList{QStringLiteral("葱油饼")});
  EXPECT_EQ(library->files().state, zelk::DishLibraryState::Changed);
  // The close asks; "取消" keeps the window.
  dialogs->answer(2);
  library->show();
  library->close();
  // One question in all, and the window still visible, shows that the close was refused.
  EXPECT_EQ(dialogs->calls().size(), 1u);
  EXPECT_TRUE(library->isVisible());
  // hide() sends no close event, so the window goes away without asking a second time.
  library->hide();
}

TEST_F(DishReportsTest, LabelButtonsShowTheWorkingCopysCaptions) {
  // The working copy's categories, edited and not saved: category 0 emptied.
  const QString file =
      zelk::CategoryFilePath(ctx.appFolder(), zelk::DishLibraryFiles::categoryFolder());
  ini::IniDocument doc;
  ASSERT_TRUE(doc.load(file));
  // Section "1" is category 0 and "2" is category 1. With the first caption empty, the first
  // button has to move on to "大荤" and stand for category 1, so a button's number is not its
  // category's number. The file is saved before the window is made, because the window shows these
  // captions when it opens.
  doc.setValue(QStringLiteral("1"), QStringLiteral("Caption"), QString());
  doc.setValue(QStringLiteral("2"), QStringLiteral("Caption"), QStringLiteral("大荤"));
  ASSERT_TRUE(doc.save(file));
  // No change callback is given here, so ticking a dish further down has to work without one.
  reports::DishLabelWindow labels(dm->dishLibrary, {});
  auto* first = labels.findChild<QPushButton*>(QStringLiteral("SButton_0"));
  EXPECT_EQ(first->text(), QStringLiteral("大荤"));
  EXPECT_TRUE(first->isChecked());
  // The first button lists the category it names.
  EXPECT_EQ(labels.listedCategory(), 1);
  auto* checks = labels.findChild<QListWidget*>(QStringLiteral("CheckListBox1"));
  ASSERT_EQ(checks->count(), 5);
  EXPECT_EQ(checks->item(0)->text(), QStringLiteral("红烧肉"));

  labels.findChild<QLineEdit*>(QStringLiteral("Edit_Find"))->setText(QStringLiteral("红烧"));
  labels.SearchLabelDishes();
  // The search looks through names and not just the category on show. Its three hits belong to no
  // button, so the first button is released.
  EXPECT_EQ(checks->count(), 3);
  EXPECT_FALSE(first->isChecked());
  checks->item(0)->setCheckState(Qt::Checked);
  auto* chosen = labels.findChild<QListWidget*>(QStringLiteral("ListBox1"));
  labels.showSelectedDish(0);
  EXPECT_EQ(labels.findChild<QLabel*>(QStringLiteral("Label_CM"))->text(), QStringLiteral("菜名：红烧肉"));
  // The category shown for the dish is the edited caption, the same one the button carries.
  EXPECT_EQ(labels.findChild<QLabel*>(QStringLiteral("Label_LB"))->text(), QStringLiteral("类别：大荤"));
  EXPECT_EQ(chosen->count(), 1);
  labels.findChild<QLineEdit*>(QStringLiteral("Edit_Find"))->setText(QStringLiteral("佛跳墙"));
  labels.SearchLabelDishes();
  // Exactly one message also means that the first search, which found dishes, gave none.
  EXPECT_EQ(dialogs->messages(), QStringList{QStringLiteral(" 没有此菜肴")});
}

TEST_F(DishReportsTest, NutritionMenuWithCalciumAsFifthNutrient) {
  // Marks made in the working copy and not saved are what the menu prints.
  ASSERT_TRUE(zelk::printing::SetDishMarks(dm->dishLibrary,
                                           {QStringLiteral("红烧肉"), QStringLiteral("番茄炒蛋"),
                                            QStringLiteral("紫菜蛋花汤")},
                                           true)
                  .ok());
  // Kept to compare at the end: the window must leave this flag as it found it.
  const int rewrite = dm->flags.dishRewrite;
  auto menu = std::make_unique<reports::DishMenuSetupWindow>(*dm, [this] {
    library->files().state = zelk::DishLibraryState::Changed;
  });
  // A fixed date keeps the printed line the same on whatever day the test runs.
  menu->date = QStringLiteral("2026年12月16日");
  toPdf(menu->output, QStringLiteral("menu.pdf"));
  menu->show();
  EXPECT_EQ(menu->windowTitle(), QStringLiteral("菜肴营养标签编辑窗口"));
  // The table of extra foods is open while the window is, and the checks at the end expect it
  // closed again.
  EXPECT_TRUE(dm->printTables.menuFoods.isOpen());
  EXPECT_EQ(menu->findChild<QListWidget*>(QStringLiteral("ListBox1"))->count(), 3);

  // The category buttons list the category their caption names.
  QTest::mouseClick(menu->findChild<QPushButton*>(QStringLiteral("SpeedButton2")), Qt::LeftButton);  // 荤菜类
  EXPECT_EQ(menu->listedCategory(), 1);
  auto* checks = menu->findChild<QListWidget*>(QStringLiteral("CheckListBox1"));
  ASSERT_EQ(checks->count(), 5);
  // 红烧肉 was marked before the window was opened, so its tick must already be there. Ticking 清蒸鲫鱼
  // next brings the marks to four.
  EXPECT_EQ(checks->item(0)->checkState(), Qt::Checked);
  checks->item(1)->setCheckState(Qt::Checked);  // 清蒸鲫鱼
  EXPECT_EQ(library->files().state, zelk::DishLibraryState::Changed);

  menu->findChild<QComboBox*>(QStringLiteral("ComboBox1"))->setCurrentText(QStringLiteral("钙"));
  menu->findChild<QGroupBox*>(QStringLiteral("GroupBox_FJSW"))->setChecked(true);
  menu->AddExtraFood(QStringLiteral("香蕉［甘蕉］"));
  ASSERT_TRUE(dialogs->calls().empty()) << dialogs->messages().join('|').toStdString();
  auto* grid = menu->findChild<QTableView*>(QStringLiteral("DBGrid_CYPE"));
  // Column 1 of the grid is the amount. It is set through the model, as an edit in the cell would
  // be, and the 150 is looked for in the printed line.
  ASSERT_TRUE(grid->model()->setData(grid->model()->index(0, 1), 150.0, Qt::EditRole));
  ASSERT_TRUE(dialogs->calls().empty()) << dialogs->messages().join('|').toStdString();
  menu->findChild<QGroupBox*>(QStringLiteral("GroupBox_FJSM"))->setChecked(true);
  // Two lines of text, looked for one by one below, so that a second line cut off would be
  // noticed.
  menu->findChild<QPlainTextEdit*>(QStringLiteral("Memo1"))->setPlainText(QStringLiteral("每天一个水果。\n少盐少油。"));
  QTest::mouseClick(menu->findChild<QPushButton*>(QStringLiteral("FlatButton_Print")), Qt::LeftButton);
  ASSERT_EQ(printed, 1);
  EXPECT_EQ(menu->findChild<QPushButton*>(QStringLiteral("FlatButton_Close"))->text(), QStringLiteral("返 回"));

  const QString file = pdf(QStringLiteral("menu.pdf"));
  EXPECT_EQ(pdfPages(file), 1);
  // 516 x 729 points is 182 by 257 mm, the size of JIS B5 paper.
  EXPECT_EQ(pdfPageSize(file), QStringLiteral("516 x 729"));
  const QString text = pdfText(file);
  EXPECT_TRUE(text.contains(QStringLiteral("今日套餐及其主要营养素含量"))) << text.toStdString();
  EXPECT_TRUE(text.contains(QStringLiteral("日期：2026年12月16日")));
  EXPECT_TRUE(text.contains(QStringLiteral("食物名称")));
  // Calcium has to appear as the last heading, with its unit mg in the line below, while vitamin C
  // must be nowhere on the page.
  EXPECT_TRUE(text.contains(QStringLiteral("用 量 能量 蛋白质 脂肪 碳水化合物 钙")));
  EXPECT_TRUE(text.contains(QStringLiteral("(g) (Kcal) (g) (g) (g) (mg)")));
  EXPECT_FALSE(text.contains(QStringLiteral("维生素C")));
  db::Table m;
  m.bind(inApp(dm->dishLibrary.dishes.databaseName()), dm->dishLibrary.dishes.tableName());
  m.open();
  for (const char* name : {"红烧肉", "清蒸鲫鱼", "番茄炒蛋", "紫菜蛋花汤"}) {
    ASSERT_TRUE(m.locate({QStringLiteral("Name")}, {QString::fromUtf8(name)}));
    QStringList line{QString::fromUtf8(name)};
    // Y20 comes last because calcium is the fifth nutrient. The values are joined by single blanks
    // to match the text from pdfText, so the check covers the order of the columns as well as the
    // figures.
    for (const char* f : {"Y02", "Y03", "Y04", "Y05", "Y20"})
      line << zelk::ShortestText(m.field(QString::fromLatin1(f)).asFloat());
    EXPECT_TRUE(text.contains(line.join(QLatin1Char(' ')))) << line.join(' ').toStdString();
  }
  EXPECT_TRUE(text.contains(QStringLiteral("常见食品营养及保健")));
  // Read before the window closes, because closing it closes this table.
  db::Table& e = dm->printTables.menuFoods;
  e.first();
  // Unlike a dish's line, a food's line has its amount between the name and the nutrients.
  QStringList food{QStringLiteral("香蕉［甘蕉］"), QStringLiteral("150")};
  for (const char* f : {"Y02", "Y03", "Y04", "Y05", "Y20"})
    food << zelk::ShortestText(e.field(QString::fromLatin1(f)).asFloat());
  // The expected line is made from the same table the menu prints, so a zero would match itself.
  // This check makes sure that there is a real energy value for the 150 g.
  EXPECT_GT(e.field(QStringLiteral("Y02")).asFloat(), 100);
  EXPECT_TRUE(text.contains(food.join(QLatin1Char(' ')))) << food.join(' ').toStdString();
  EXPECT_TRUE(text.contains(QStringLiteral("养生小贴士")));
  EXPECT_TRUE(text.contains(QStringLiteral("每天一个水果。")));
  EXPECT_TRUE(text.contains(QStringLiteral("少盐少油。")));

  menu->close();
  // Closing the window puts back what it used: the table is closed, the flag has its old value and
  // the food table has no filter left on it. The marks are the exception and stay, three from the
  // start and one made in the window.
  EXPECT_FALSE(dm->printTables.menuFoods.isOpen());
  EXPECT_EQ(dm->flags.dishRewrite, rewrite);
  EXPECT_FALSE(dm->foods.composition.filtered());
  EXPECT_EQ(zelk::printing::MarkedDishNames(dm->dishLibrary).value().size(), 4);
  EXPECT_TRUE(dialogs->calls().empty()) << dialogs->messages().join('|').toStdString();
}

}  // namespace
