// The settings window driven through its controls: each method's person
// page, the intake page with its hand-edit mode and Enter order, OK and
// cancel, and what reaches the settings files, the person records and the
// day. With ZELK_SCREENSHOT_DIR set, one test saves a picture of every page.
#include "daywindow/settings/SettingsDialog.h"
#include "tests/core/SettingsWindowFixture.h"
#include "platform/table/Table.h"
#include "tests/support/RealDialogs.h"
#include "tests/support/TestContext.h"
#include "tests/support/Controls.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QScrollArea>
#include <QSet>
#include <QSpinBox>
#include <QStackedWidget>
#include <QTabWidget>
#include <QTest>

using testsupport::control;

using swtest::SettingsWindowTest;
using namespace nutrients;

// Puts a live SettingsDialog on screen, finds its controls by object name, clicks and types into
// them, and then reads back the files, records and recomputed day. A typical test prepares a day
// with makeDay and selectTab, calls open, changes controls while switching tabs, and ends with ok
// or a cancel. The helpers work on the dialog held in form, so open, or an assignment to form, has
// to come before them. Messages are modal, so their answers are queued before the click that
// raises them. Tests that skip makeDay leave the day empty, and their settings are looked up in
// the options file instead of a workspace.
class SettingsWindowGuiTest : public SettingsWindowTest {
 protected:
  // The window's messages are the real boxes, answered through their buttons.
  testsupport::RealDialogsScope dialogs;
  // Held by the fixture because the helpers reach the dialog through it. Assigning a new dialog
  // destroys the previous one, so references returned by an earlier open must not be used after
  // that.
  std::unique_ptr<SettingsDialog> form;
  // Log of the hooks the dialog has called, in call order, with the meal name appended for a meal,
  // as in "meal:早餐". It is not cleared when a test opens the window a second time.
  QStringList hookCalls;

  // The member dialogs is already constructed when this body runs, so its address is valid, and
  // the base class has it before SetUp starts.
  SettingsWindowGuiTest() { moduleDialogs = &*dialogs; }

  // The dialog was built on ctx and on the raw pointer from dm, so it is destroyed before the base
  // class takes its own state down.
  void TearDown() override {
    form.reset();
    SettingsWindowTest::TearDown();
  }

  // menuTag decides where the window starts: 2 lands on tab 1 with the reference intake page, 3 on
  // tab 2 and 5 on tab 4. The hooks capture this fixture and merely log, so a test can see what OK
  // asked the main window to do.
  SettingsDialog& open(int menuTag = 0) {
    zelk::SettingsWindowHooks hooks;
    hooks.showReferenceValues = [this] { hookCalls << QStringLiteral("reference"); };
    hooks.refreshWholeDay = [this] { hookCalls << QStringLiteral("wholeDay"); };
    hooks.restoreMeal = [this](const QString& m) { hookCalls << QStringLiteral("meal:") + m; };
    form = std::make_unique<SettingsDialog>(ctx, dm.get(), hooks, menuTag);
    form->show();
    // An EXPECT is used because the ASSERT macros need a function returning void, and this one
    // returns the dialog.
    EXPECT_TRUE(QTest::qWaitForWindowExposed(form.get()));
    return *form;
  }

  void page(int index) { control<QTabWidget>(*form, "Page95Control1")->setCurrentIndex(index); }
  void ok() { control<QPushButton>(*form, "fcImageBtn1")->click(); }
  // k is a nutrient number and becomes the end of the object name, so Energy reads Edit_RN1.
  QString field(int k) const { return control<QLineEdit>(*form, "Edit_RN", k)->text(); }
  // Gives an empty string when nothing has the focus, so a lost focus shows up as a wrong entry in
  // the compared order.
  QString focused() const {
    QWidget* w = QApplication::focusWidget();
    return w ? w->objectName() : QString();
  }
  // Keyboard focus is given inside the active window, so tests that follow the focus call this
  // after open. A failed ASSERT here returns from the helper, not from the test.
  void activate() {
    QApplication::setActiveWindow(form.get());
    form->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
  }
};

TEST_F(SettingsWindowGuiTest, HeightAndWeightPage) {
  makeDay(0, 1);
  selectTab(0);
  SettingsDialog& f = open();
  control<QRadioButton>(f, "RButton_CK1")->click();
  EXPECT_EQ(control<QLabel>(f, "Label_Sm1")->text(),
            QStringLiteral("  按照身高体重计算每日营养素参考摄入量。非官方推荐，仅供参考。"));
  page(1);
  EXPECT_EQ(control<QStackedWidget>(f, "Notebook2")->currentIndex(), 0);
  // An age of 10 switches height and BMI off, and the later change to 30 has to switch them on
  // again before 170 can count.
  control<QSpinBox>(f, "SpinEdit_Age")->setValue(10);
  EXPECT_FALSE(control<QSpinBox>(f, "SpinEdit_SG")->isEnabled());
  EXPECT_FALSE(control<QLineEdit>(f, "Edit_BMI")->isEnabled());
  control<QSpinBox>(f, "SpinEdit_Age")->setValue(30);
  control<QComboBox>(f, "ComboBox_XB")->setCurrentText(QStringLiteral("男"));
  control<QSpinBox>(f, "SpinEdit_SG")->setValue(170);
  control<QDoubleSpinBox>(f, "SpinEdit_TZ")->setValue(65.4);
  control<QRadioButton>(f, "RadButt_LDQD2")->click();
  EXPECT_TRUE(control<QSpinBox>(f, "SpinEdit_SG")->isEnabled());
  EXPECT_EQ(control<QLineEdit>(f, "Edit_BZTZ")->text(), QStringLiteral("65"));
  EXPECT_EQ(control<QLineEdit>(f, "Edit_PJ")->text(), QStringLiteral("体重正常"));
  page(2);
  // The product comes to about 2376, and the expected figure is that to the nearest ten.
  EXPECT_EQ(field(Energy), QStringLiteral("2380"));  // 2405 × 0.994 × 65 / 65.4
  EXPECT_EQ(field(Protein), QStringLiteral("89.1"));
  EXPECT_TRUE(control<QLineEdit>(f, "Edit_RN", Energy)->isReadOnly());
  EXPECT_EQ(control<QLabel>(f, "Label13")->text(),
            QStringLiteral("11岁以上能量数值采用非官方推荐之算法，仅供参考。"));
  EXPECT_TRUE(control<QLabel>(f, "Label13")->isVisible());
  ok();
  EXPECT_FALSE(f.isVisible());
  EXPECT_EQ(f.result(), QDialog::Accepted);
  // The workspace file is read after OK has closed the window, so these values come from disk and
  // not from the controls.
  EXPECT_EQ(key(workspace(0), "身高", "Int"), QStringLiteral("170"));
  // The typed weight was 65.4, yet this key holds a whole number.
  EXPECT_EQ(key(workspace(0), "体重", "Int"), QStringLiteral("65"));
  EXPECT_EQ(key(workspace(0), "年龄段", "Int"), QStringLiteral("30"));
  EXPECT_EQ(key(workspace(0), "劳动强度", "Name"), QStringLiteral("轻体力"));
  EXPECT_EQ(key(workspace(0), "体重评价", "Name"), QStringLiteral("体重正常"));
  EXPECT_EQ(record(QStringLiteral("Names"), QStringLiteral("年龄")), QStringLiteral("30"));
  EXPECT_EQ(record(QStringLiteral("Names"), QStringLiteral("#1")), QStringLiteral("2380"));
  // 65.4 / 1.70² is 22.63. The whole weight of 65 would give 22.5, so this shows that the fraction
  // took part in the BMI.
  EXPECT_EQ(record(QStringLiteral("Names"), QStringLiteral("BMI")), QStringLiteral("22.6"));
  // The figure for one diner. The reference intake test sets two diners and expects half of it,
  // 173.
  EXPECT_DOUBLE_EQ(riceEnergy(0), 346);
  // Looks for the entries without fixing their order or number, so further hook calls do not break
  // the test.
  EXPECT_TRUE(hookCalls.contains(QStringLiteral("wholeDay")));
  EXPECT_TRUE(hookCalls.contains(QStringLiteral("meal:早餐")));
}

TEST_F(SettingsWindowGuiTest, DriPageAndTheRecomputedDay) {
  makeDay(0, 1);
  selectTab(0);
  SettingsDialog& f = open(2);
  EXPECT_EQ(control<QTabWidget>(f, "Page95Control1")->currentIndex(), 1);
  EXPECT_EQ(control<QStackedWidget>(f, "Notebook2")->currentIndex(), 1);
  // L3 is chosen first so that the 65～ band has something to take away: it disables L3 and the
  // choice must drop to L2.
  control<QRadioButton>(f, "RadioButton_L3")->click();
  control<QRadioButton>(f, "RadioGroup1_16")->click();  // 65～
  EXPECT_FALSE(control<QRadioButton>(f, "RadioButton_L3")->isEnabled());
  EXPECT_TRUE(control<QRadioButton>(f, "RadioButton_L2")->isChecked());
  control<QRadioButton>(f, "RadioGroup1_6")->click();  // 5～
  EXPECT_FALSE(control<QRadioButton>(f, "RadioButton_L1")->isEnabled());
  control<QGroupBox>(f, "CheckGroupBox2000X1")->setChecked(true);
  // setChecked emits toggled but not clicked, so the signal of a user's click is sent by hand to
  // run what hangs on it.
  emit control<QGroupBox>(f, "CheckGroupBox2000X1")->clicked(true);
  // Ticking the group forces the band at index 14, saved below as 18～, and the first sex button,
  // and locks the other one.
  EXPECT_TRUE(control<QRadioButton>(f, "RadioGroup1_14")->isChecked());
  EXPECT_TRUE(control<QRadioButton>(f, "RadButton_XB0")->isChecked());
  EXPECT_FALSE(control<QRadioButton>(f, "RadButton_XB1")->isEnabled());
  control<QRadioButton>(f, "RadioButton5")->click();
  control<QRadioButton>(f, "RadioGroup1_6")->click();
  // Going back to a child's band undoes that: the group is unticked and the second sex button is
  // free again.
  EXPECT_FALSE(control<QGroupBox>(f, "CheckGroupBox2000X1")->isChecked());
  EXPECT_TRUE(control<QRadioButton>(f, "RadButton_XB1")->isEnabled());
  control<QRadioButton>(f, "RadioGroup1_0")->click();
  // The band at index 0 swaps in the page with the weight field, which the next lines set to 0 to
  // provoke the message.
  EXPECT_EQ(control<QStackedWidget>(f, "Notebook1")->currentIndex(), 1);
  control<QLineEdit>(f, "SpinEdit_TZ0")->clear();
  QTest::keyClicks(control<QLineEdit>(f, "SpinEdit_TZ0"), QStringLiteral("0"));
  // The message box holds up the click until it is answered, so the answer has to be waiting
  // before ok is called.
  dialogs->answer(ui::MsgResult::Ok);
  ok();
  // A refused weight leaves the same window open, and the test goes on with it to a valid choice
  // and a second OK.
  EXPECT_TRUE(f.isVisible());
  EXPECT_EQ(dialogs->messages(), QStringList{zelk::SettingsModel::kInfantWeightMessage});
  control<QRadioButton>(f, "RadioGroup1_14")->click();
  control<QSpinBox>(f, "RxSpinEdit1")->setValue(2);
  page(2);
  // Taken from the field before OK and compared with the record afterwards, so the test ties the
  // two together without fixing a number.
  const QString energy = field(Energy);
  EXPECT_FALSE(energy.isEmpty());
  ok();
  EXPECT_FALSE(f.isVisible());
  EXPECT_EQ(key(workspace(0), "就餐人数", "Int"), QStringLiteral("2"));
  EXPECT_EQ(key(workspace(0), "年龄段", "Name"), QStringLiteral("18～"));
  EXPECT_EQ(key(workspace(0), "孕妇Box", "Name"), QStringLiteral("False"));
  EXPECT_EQ(record(QStringLiteral("Names"), QStringLiteral("#1")), energy);
  // Two diners share the same rice: 346 / 2 = 173.
  EXPECT_DOUBLE_EQ(riceEnergy(0), 173);
}

TEST_F(SettingsWindowGuiTest, SchoolLunchPage) {
  SettingsDialog& f = open();
  control<QRadioButton>(f, "RButton_CK3")->click();
  page(1);
  EXPECT_EQ(control<QStackedWidget>(f, "Notebook2")->currentIndex(), 2);
  // The button at index 2 stands for the band that is stored as the number 14 and the name 12～15岁.
  control<QRadioButton>(f, "RadioGroup_XSAge_2")->click();
  control<QSpinBox>(f, "SpinEdit_RS3")->setValue(40);
  page(2);
  EXPECT_EQ(field(Energy), QStringLiteral("930"));
  EXPECT_EQ(field(Zinc), QStringLiteral("6"));
  ok();
  // An empty day: the settings become the defaults in Options.ini.
  EXPECT_EQ(key(options(), "年龄段", "Int"), QStringLiteral("14"));
  EXPECT_EQ(key(options(), "年龄段", "Name"), QStringLiteral("12～15岁"));
  EXPECT_EQ(key(options(), "就餐人数", "Int"), QStringLiteral("40"));
  EXPECT_EQ(record(QStringLiteral("XSYY"), QStringLiteral("#1")), QStringLiteral("930"));
  EXPECT_EQ(record(QStringLiteral("XSYY"), QStringLiteral("人数")), QStringLiteral("40"));

  // Opening again shows the same band and diners, and OK keeps them.
  SettingsDialog& g = open();
  page(1);
  EXPECT_TRUE(control<QRadioButton>(g, "RadioGroup_XSAge_2")->isChecked());
  EXPECT_EQ(control<QSpinBox>(g, "SpinEdit_RS3")->value(), 40);
  ok();
  EXPECT_EQ(key(options(), "年龄段", "Name"), QStringLiteral("12～15岁"));
}

TEST_F(SettingsWindowGuiTest, LabelPage) {
  SettingsDialog& f = open();
  control<QRadioButton>(f, "RButton_CK4")->click();
  // A hidden tab keeps its index, so page(2) still reaches the intakes although tab 1 is gone.
  EXPECT_FALSE(control<QTabWidget>(f, "Page95Control1")->isTabVisible(1));
  EXPECT_FALSE(control<QTabWidget>(f, "Page95Control1")->isTabVisible(3));
  page(2);
  EXPECT_EQ(field(Energy), QStringLiteral("2008"));
  EXPECT_EQ(field(Calcium), QStringLiteral("800"));
  ok();
  EXPECT_EQ(record(QStringLiteral("YYBQ"), QStringLiteral("#19")), QStringLiteral("800"));
  // The method also has to reach the running context, not just the record.
  EXPECT_TRUE(ctx.labelMode);
}

TEST_F(SettingsWindowGuiTest, CancelAndEscWriteNothing) {
  makeDay(0, 1);
  selectTab(0);
  // Taken once before the loop, so both ways of leaving are compared with the same untouched
  // state.
  const QByteArray before = snapshot();
  for (bool esc : {false, true}) {
    SettingsDialog& f = open(1);
    // Changes are made on several pages, so a control that wrote its value at once would show up
    // in the snapshot.
    control<QRadioButton>(f, "RadioGroup2_1_2")->click();
    control<QRadioButton>(f, "RButton_CK1")->click();
    page(1);
    control<QSpinBox>(f, "SpinEdit_Age")->setValue(40);
    page(4);
    control<QRadioButton>(f, "RadioButton_Mode2")->click();
    control<QCheckBox>(f, "CheckBox_UPData")->click();
    if (esc) QTest::keyClick(&f, Qt::Key_Escape);
    else
      control<QPushButton>(f, "fcImageBtn_Del")->click();
    EXPECT_FALSE(f.isVisible());
    EXPECT_EQ(f.result(), QDialog::Rejected);
    EXPECT_EQ(snapshot(), before);
  }
  // Leaving with changes pending raises no question and no message, in either round.
  EXPECT_TRUE(dialogs->calls().empty());
}

TEST_F(SettingsWindowGuiTest, HandEditsSurviveOk) {
  makeDay(0, 1);
  selectTab(0);
  SettingsDialog& f = open(3);
  EXPECT_EQ(control<QTabWidget>(f, "Page95Control1")->currentIndex(), 2);
  EXPECT_FALSE(control<QPushButton>(f, "SpeButton2")->isEnabled());
  // One click starts the editing mode: the caption changes, automatic computation goes off, the
  // second button wakes up and the fields accept typing.
  control<QPushButton>(f, "SpeButton1")->click();
  EXPECT_EQ(control<QPushButton>(f, "SpeButton1")->text(), QStringLiteral("结束修改"));
  EXPECT_FALSE(control<QCheckBox>(f, "CheckBox_AutoJS")->isChecked());
  EXPECT_TRUE(control<QPushButton>(f, "SpeButton2")->isEnabled());
  EXPECT_FALSE(control<QLineEdit>(f, "Edit_RN", Protein)->isReadOnly());
  EXPECT_EQ(control<QPushButton>(f, "SpeButton1")->toolTip(),
            QStringLiteral("点击完成修改，回到不可修改状态，点击右边[确定]按钮方可保存。"));
  // The old number is selected so that the typed one replaces it instead of being added to it.
  control<QLineEdit>(f, "Edit_RN", Protein)->selectAll();
  QTest::keyClicks(control<QLineEdit>(f, "Edit_RN", Protein), QStringLiteral("70"));
  // OK is pressed while the editing mode is still on, so the edit must be saved without ending
  // that mode first.
  ok();
  EXPECT_FALSE(f.isVisible());
  EXPECT_EQ(record(QStringLiteral("Names"), QStringLiteral("#2")), QStringLiteral("70"));
  // Stored as off, because a computation at the next opening would put its own figure in place of
  // the 70.
  EXPECT_EQ(key(workspace(0), "Option", "AutoRNI"), QStringLiteral("0"));

  // Opened again with automatic computation off, the fields show the record.
  SettingsDialog& g = open(3);
  EXPECT_EQ(control<QLineEdit>(g, "Edit_RN", Protein)->text(), QStringLiteral("70"));
  EXPECT_FALSE(control<QPushButton>(g, "Button_JSBZTZ")->isEnabled() &&
               control<QCheckBox>(g, "CheckBox_AutoJS")->isChecked());
}

TEST_F(SettingsWindowGuiTest, EnterWalksEveryIntakeField) {
  SettingsDialog& f = open(3);
  activate();
  // The fields are read-only until this button is clicked.
  control<QPushButton>(f, "SpeButton1")->click();
  control<QLineEdit>(f, "Edit_RN", Energy)->setFocus();
  QStringList order;
  // One press for each intake, so the last press must lead from the last field back to the first,
  // as checked after the loop.
  for (int i = 0; i < kTargetCount; ++i) {
    order << focused();
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
  }
  EXPECT_EQ(focused(), QStringLiteral("Edit_RN1"));
  QStringList expected;
  for (int k = Energy; k < kCount; ++k) expected << QStringLiteral("Edit_RN%1").arg(k);
  EXPECT_EQ(order, expected);
  // The order the eye reads: down a column, then the top of the next one.
  QWidget* page = control<QScrollArea>(f, "ScrollBox_RN")->widget();
  for (int k = Energy + 1; k < kCount; ++k) {
    // Both positions are mapped to the scrolled widget, since coordinates relative to different
    // parents could not be compared.
    const QPoint was = control<QLineEdit>(f, "Edit_RN", k - 1)->mapTo(page, QPoint());
    const QPoint now = control<QLineEdit>(f, "Edit_RN", k)->mapTo(page, QPoint());
    EXPECT_TRUE((now.x() == was.x() && now.y() > was.y()) || now.x() > was.x()) << k;
  }
  EXPECT_TRUE(f.isVisible());  // Enter never pressed OK
}

// Outside the fields that walk on, Enter presses 确定 as in any dialog.
TEST_F(SettingsWindowGuiTest, EnterPressesOkOutsideTheWalkingFields) {
  makeDay(0, 1);
  selectTab(0);
  SettingsDialog& f = open();
  activate();
  EXPECT_TRUE(control<QPushButton>(f, "fcImageBtn1")->isDefault());
  EXPECT_FALSE(control<QPushButton>(f, "fcImageBtn_Del")->isDefault());
  // A field on the first page that does not pass Enter on, so the key reaches the default button.
  control<QLineEdit>(f, "Edit_LC")->setFocus();
  control<QLineEdit>(f, "Edit_LC")->selectAll();
  QTest::keyClicks(control<QLineEdit>(f, "Edit_LC"), QStringLiteral("35"));
  QTest::keyClick(control<QLineEdit>(f, "Edit_LC"), Qt::Key_Return);
  EXPECT_FALSE(f.isVisible());
  EXPECT_EQ(f.result(), QDialog::Accepted);
  // The number was still being typed when Enter came, so this shows that it is taken over before
  // the settings are written.
  EXPECT_EQ(key(workspace(0), "三餐能量比", "EditLC"), QStringLiteral("35"));
}

TEST_F(SettingsWindowGuiTest, EnterOnTheHeightAndWeightPage) {
  SettingsDialog& f = open();
  control<QRadioButton>(f, "RButton_CK1")->click();
  page(1);
  activate();
  control<QSpinBox>(f, "SpinEdit_RS")->setFocus();
  QStringList order;
  // Five fields and six presses: the sixth entry is the first field again, which proves that the
  // walk is a circle.
  for (int i = 0; i < 6; ++i) {
    order << focused();
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
  }
  EXPECT_EQ(order, (QStringList{QStringLiteral("SpinEdit_RS"), QStringLiteral("SpinEdit_Age"),
                                QStringLiteral("ComboBox_XB"), QStringLiteral("SpinEdit_SG"),
                                QStringLiteral("SpinEdit_TZ"), QStringLiteral("SpinEdit_RS")}));
  EXPECT_TRUE(f.isVisible());
}

// Every key goes through the window as typed: the page is shown again after
// each one, which must leave a number on its way ("72.") as it stands.
TEST_F(SettingsWindowGuiTest, NumbersTypedKeyByKeyWithTyposKeepWhatIsValid) {
  SettingsDialog& f = open();
  control<QRadioButton>(f, "RButton_CK1")->click();
  page(1);
  activate();
  // Selects the old value so that the keys replace it, then leaves with Tab so that the box
  // finishes its input before the next one starts.
  const auto type = [&](const char* name, const QString& keys) {
    auto* box = control<QAbstractSpinBox>(f, name);
    box->setFocus();
    box->selectAll();
    QTest::keyClicks(box, keys);
    QTest::keyClick(box, Qt::Key_Tab);
  };
  type("SpinEdit_TZ", QStringLiteral("72.5"));
  // The letter is refused and the digits around it stay, giving 175. In the same way "3o0" gives
  // 30 and "2," gives 2.
  type("SpinEdit_SG", QStringLiteral("1x75"));
  type("SpinEdit_Age", QStringLiteral("3o0"));
  type("SpinEdit_RS", QStringLiteral("2,"));
  EXPECT_DOUBLE_EQ(control<QDoubleSpinBox>(f, "SpinEdit_TZ")->value(), 72.5);
  EXPECT_EQ(control<QSpinBox>(f, "SpinEdit_SG")->value(), 175);
  EXPECT_EQ(control<QSpinBox>(f, "SpinEdit_Age")->value(), 30);
  EXPECT_EQ(control<QSpinBox>(f, "SpinEdit_RS")->value(), 2);
  // 72.5 / 1.75² is 23.67, so both typed numbers have reached the calculation.
  EXPECT_EQ(control<QLineEdit>(f, "Edit_BMI")->text(), QStringLiteral("23.7"));
}

TEST_F(SettingsWindowGuiTest, SystemAndCorrectionPages) {
  SettingsDialog& f = open(5);
  EXPECT_EQ(control<QTabWidget>(f, "Page95Control1")->currentIndex(), 4);
  control<QRadioButton>(f, "RadioButton_Mode2")->click();
  EXPECT_EQ(control<QLabel>(f, "Label7")->text(),
            QStringLiteral("  同时保存七个工作区内的全部数据。"));
  control<QRadioButton>(f, "RadioButton_SzCK2")->click();
  EXPECT_FALSE(control<QCheckBox>(f, "CheckBox_Auto")->isChecked());
  EXPECT_EQ(control<QCheckBox>(f, "CheckBox_Auto")->toolTip(),
            QStringLiteral("启动软件或变更工作区，不自动打开本窗口"));
  // A click toggles the box, so it is made just when the box is off, whatever the stored setting
  // was. The server buttons checked next depend on it.
  if (!control<QCheckBox>(f, "CheckBox_UPData")->isChecked())
    control<QCheckBox>(f, "CheckBox_UPData")->click();
  EXPECT_TRUE(control<QRadioButton>(f, "RadioButton_FWQ2")->isEnabled());
  control<QRadioButton>(f, "RadioButton_FWQ3")->click();
  page(3);
  control<QRadioButton>(f, "RButton_XZ2")->click();
  EXPECT_EQ(control<QLabel>(f, "Label_Sm2")->text(),
            QStringLiteral("  不修正碳水化合物值，仍然采用食物成分表中原有的数值。"));
  ok();
  EXPECT_EQ(key(options(), "Option", "SaveDefault"), QStringLiteral("1"));
  // Comes from choosing RadioButton_SzCK2, which also cleared CheckBox_Auto.
  EXPECT_EQ(key(options(), "Option", "WindowsOnOff"), QStringLiteral("0"));
  EXPECT_EQ(key(options(), "Option", "DataServer"), QStringLiteral("3"));
  EXPECT_EQ(key(options(), "修正碳水化合物", "Int"), QStringLiteral("2"));
  // The second saving mode covers all seven workspaces, numbered 0 to 6, so one OK must leave a
  // file for each.
  for (int n = 0; n <= 6; ++n) EXPECT_TRUE(QFileInfo::exists(workspace(n))) << n;
}

TEST_F(SettingsWindowGuiTest, AFailedWriteKeepsTheWindowOpen) {
  makeDay(0, 1);
  selectTab(0);
  // A folder takes the place of the workspace file, so opening it for writing fails whatever
  // rights the test runs with.
  QFile::remove(workspace(0));
  QDir().mkpath(workspace(0));
  SettingsDialog& f = open();
  dialogs->answer(ui::MsgResult::Ok);
  ok();
  EXPECT_TRUE(f.isVisible());
  ASSERT_EQ(dialogs->messages().size(), 1);
  EXPECT_TRUE(dialogs->messages().first().startsWith(QStringLiteral("设置文件写入失败")));
}

TEST_F(SettingsWindowGuiTest, AFailedRecomputationIsShownBeforeTheDayAndTheWindowCloses) {
  makeDay(0, 1);
  selectTab(0);
  // The hooks are set up here and not through open, because the test needs a recomputation that
  // throws.
  zelk::SettingsWindowHooks hooks;
  hooks.recomputeDays = [](const QList<int>&) { throw db::Error(QStringLiteral("磁盘已满")); };
  // Stays -1 if the refresh never runs. 0 would mean that the day was refreshed before the
  // message, and 1 that the message came first.
  qsizetype shownBeforeTheDay = -1;
  hooks.refreshWholeDay = [&] { shownBeforeTheDay = dialogs->messages().size(); };
  form = std::make_unique<SettingsDialog>(ctx, dm.get(), hooks, 0);
  form->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
  dialogs->answer(ui::MsgResult::Ok);
  ok();
  // Unlike a failed write of the settings, a failed recomputation does not hold the window open.
  EXPECT_FALSE(form->isVisible());
  EXPECT_EQ(dialogs->messages(), QStringList{QStringLiteral("磁盘已满")});
  EXPECT_EQ(shownBeforeTheDay, 1);
}

TEST_F(SettingsWindowGuiTest, ScreenshotsOfEveryPage) {
  const QString dir = qEnvironmentVariable("ZELK_SCREENSHOT_DIR");
  // Without the variable the test counts as skipped, not passed. The folder must already exist,
  // because saving a picture does not create it.
  if (dir.isEmpty()) GTEST_SKIP() << "ZELK_SCREENSHOT_DIR not set";
  makeDay(0, 1);
  selectTab(0);
  SettingsDialog& f = open();
  int n = 1;
  // Pending events are handled first so that the picture shows the page just chosen. n goes up
  // with each shot, so the order of the calls below fixes the file names, from settings-page1.png
  // to settings-page9.png.
  auto shoot = [&] {
    QApplication::processEvents();
    EXPECT_TRUE(f.grab().save(dir + QStringLiteral("/settings-page%1.png").arg(n++)));
  };
  shoot();  // calculation
  control<QRadioButton>(f, "RButton_CK1")->click();
  page(1);
  control<QSpinBox>(f, "SpinEdit_Age")->setValue(30);
  shoot();  // person: height and weight
  control<QRadioButton>(f, "RButton_CK2")->click();
  page(1);
  control<QGroupBox>(f, "CheckGroupBox2000X1")->setChecked(true);
  emit control<QGroupBox>(f, "CheckGroupBox2000X1")->clicked(true);
  shoot();  // person: reference intakes
  // The method buttons sit on the first tab, so the test returns there before changing the method.
  page(0);
  control<QRadioButton>(f, "RButton_CK3")->click();
  page(1);
  shoot();  // person: school lunch
  page(0);
  control<QRadioButton>(f, "RButton_CK2")->click();
  page(2);
  shoot();  // intakes
  control<QPushButton>(f, "SpeButton1")->click();
  shoot();  // intakes while editing
  page(3);
  shoot();  // correction
  page(4);
  shoot();  // system
  page(0);
  control<QRadioButton>(f, "RButton_CK4")->click();
  shoot();  // label method: the person and correction pages are gone
}
