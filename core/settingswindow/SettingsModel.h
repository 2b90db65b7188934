#pragma once
// The settings window without its widgets: the values of every page, the
// rules that tie the controls together, the live recomputation of the
// reference intakes, and what OK writes (the workspace settings files,
// Options.ini, the person record) and asks of the main window. Until OK the
// window keeps every change to itself: cancel, a refused check and the
// "返回" of the plausibility question write nothing.
//
// The window drives it: it calls the setters from its controls and shows
// the values and the derived states (enabled, captions, notes) afterwards.
#include "core/datamodule/DayGridView.h"
#include "core/intake/ReferenceIntakes.h"
#include "core/routines/Outcome.h"
#include "core/routines/Prompter.h"
#include "core/settingswindow/SettingsWindowHooks.h"
#include "core/tables/Nutrients.h"
#include "platform/table/Table.h"

#include <QString>
#include <array>
#include <optional>
#include <vector>

class DataModule;

namespace zelk {

struct AppContext;

// Pages of the window, in their order; the settings menu's tag 1..5 names
// them, 0 the first.
enum class SettingsPage { Calculation = 0, Person = 1, Intakes = 2, Correction = 3, System = 4 };

struct CalculationValues {
  bool recipeMode = true;       // RadioButton1 "带量食谱" / RadioButton2 "食材列表"
  int weightUnit = 0;           // 0 g, 1 kg, 2 两, 3 斤
  int energyUnit = 0;           // 0 Kcal, 1 kJ, 2 Mj
  int weightBasis = 0;          // 0 净重, 1 毛重
  std::array<bool, 3> extraMeals{};  // 早加餐, 午加餐, 晚加餐
  std::array<QString, 3> mealRatios;  // breakfast, lunch, supper
  int method = 2;               // reference-intake method 1..4
  int correction = 1;           // 1 修正, 2 不修正
  CalculationValues();
};

// Page 0 of the person page: the height-and-weight method.
struct HeightWeightValues {
  int diners = 1;
  int age = 18;
  QString sex = QStringLiteral("男");
  int height = 170;     // cm
  double weight = 60;   // kg, one decimal
  QString activity = QStringLiteral("轻体力");  // 极轻体力, 轻体力, 中体力, 重体力
  QString standardWeight;  // Edit_BZTZ
  QString bmi;             // Edit_BMI
  QString evaluation;      // Edit_PJ
};

// Page 1: the dietary reference intakes.
struct DriValues {
  int diners = 1;
  int band = 14;        // 0..17, "0～" .. "80～"
  bool male = true;
  std::optional<double> infantWeight = 1.0;  // kg; empty: no value typed
  QString activity = QStringLiteral("轻体力");  // 轻体力, 中体力, 重体力
  bool pregnancyGroup = false;  // "孕妇、乳母"
  bool pregnant = true;         // CheckBox2
  QString stage = QStringLiteral("早期");
  bool lactating = false;       // CheckBox1
};

// Page 2: the school lunch.
struct SchoolLunchValues {
  int diners = 1;
  int band = 0;  // "6～8岁", "9～11岁", "12～15岁"
};

struct SystemValues {
  bool rememberWindow = false;  // Option Window
  int saveMode = 0;             // 0 day, 1 week
  bool checkMeals = false;      // Option SWCBCheck
  bool autoOpen = true;         // Option WindowsOnOff, CheckBox_Auto
  QString imeName;              // IME Name
  int imeIndex = -1;            // IME Ime: the list index when one was chosen
  bool autoUpdate = false;      // Option UpData
  int server = 1;               // Option DataServer 1..3
};

// SpeButton1: to edit the intakes, to end the edit, or to edit them again
// after the edit was left for the calculation page.
enum class EditButton { Modify, EndModify, ModifyIntakes };

// The intake page: 37 field texts by NutrientIndex (slot 0 unused).
struct IntakeValues {
  std::array<QString, nutrients::kCount> fields;
  QString energyNote, fatNote, carbohydrateNote;  // Label_RN1, Label_RN3, Label_RN4
  bool autoCompute = true;  // CheckBox_AutoJS
  bool editing = false;     // SpeButton1's tag
  EditButton editButton = EditButton::Modify;
  // Label13 names the source of this method's values; 0 before a method
  // was chosen on the page.
  int noteMethod = 0;
  bool noteVisible = false;
};

// Where the intake fields' values came from.
enum class IntakeSource { None, Computed, Record, Hand };

class SettingsModel {
 public:
  // Without a data module the window works on the files alone: the person
  // table is read and written through a handle of its own on
  // SdbFile\RyRNI.dat and no day is recomputed.
  // Its questions and messages go to `prompter`.
  SettingsModel(AppContext& ctx, Prompter& prompter, DataModule* dm,
                SettingsWindowHooks hooks = {});
  ~SettingsModel();
  SettingsModel(const SettingsModel&) = delete;
  SettingsModel& operator=(const SettingsModel&) = delete;

  // ---- lifecycle -------------------------------------------------------------
  // Creation: opens the growth standard table and remembers the meal view.
  void create();
  // Showing: loads every page and chooses the first page by the settings
  // menu's tag (0 or 1 calculation, 2 person, 3 intakes, 4 correction,
  // 5 system).
  void show(int menuTag);
  bool shown() const { return shown_; }

  enum class Outcome { Closed, StaysOpen };
  // What OK came to, with the refusal or failure the window shows.
  struct Confirmed {
    Outcome outcome;
    zelk::Outcome said;
    friend bool operator==(const Confirmed& c, Outcome o) { return c.outcome == o; }
  };
  // OK: checks, fixes the intakes, asks about an implausible person, then
  // writes everything and has the day recomputed. StaysOpen when a check
  // refused, "返回" was chosen or a write failed (said says why).
  Confirmed confirm();
  // A day just opened: the person its settings file names becomes the one
  // the results compare with, as OK makes it. The reference intakes are
  // computed anew from the day's settings and stored in the person record
  // and the reference row is chosen; the day's settings are not written.
  zelk::Outcome adoptDayPerson();
  // Cancel (or Esc): nothing is written.
  void cancel();
  // Closing, after OK or cancel: hands the entry grid and the meal view
  // back to the main window.
  void close();

  // ---- pages -----------------------------------------------------------------
  SettingsPage page() const { return page_; }
  void changePage(SettingsPage page);
  bool pageVisible(SettingsPage page) const;
  // The person page's sub-page: the method's (0..3).
  int personSubPage() const { return calc_.method - 1; }
  // Page 1 shows the infant weight instead of the sex for the first two bands.
  bool driShowsInfantWeight() const { return dri_.band <= 1; }

  // ---- calculation page ------------------------------------------------------
  const CalculationValues& calculation() const { return calc_; }
  void setRecipeMode(bool recipe) { calc_.recipeMode = recipe; }
  void setWeightUnit(int index);
  void setEnergyUnit(int index);
  void setWeightBasis(int index);
  void setExtraMeal(int meal, bool on);  // meal 1..3
  void setMealRatio(int meal, const QString& text);  // meal 0..2
  void restoreDefaultRatios();
  void setMethod(int method);
  void setCorrection(int correction);
  QString energyUnitText() const;  // "Kcal", "kJ" or "Mj"
  static QStringList defaultMealRatios();

  // ---- person page -----------------------------------------------------------
  const HeightWeightValues& heightWeight() const { return hw_; }
  void setHwDiners(int n);
  void setAge(int age);
  void setSex(const QString& sex);
  void setHeight(int cm);
  void setWeight(double kg);
  void setHwActivity(const QString& activity);
  // Button_JSBZTZ: the estimate, whatever the automatic setting.
  void computeStandardWeight();
  bool bodyFieldsEnabled() const { return hw_.age >= 12; }  // height, weight
  bool bmiEnabled() const { return hw_.age >= 18; }          // index, evaluation
  // Enter on page 0: diners → age → sex → height → weight → diners.
  static int nextHeightWeightField(int field);  // fields 0..4 in that order

  const DriValues& dri() const { return dri_; }
  void setDriDiners(int n);
  void setBand(int band);
  void setDriMale(bool male);
  void setInfantWeight(std::optional<double> kg);
  void setDriActivity(const QString& activity);
  void setPregnancyGroup(bool on);
  void setPregnant(bool on);
  void setLactating(bool on);
  void setStage(const QString& stage);
  bool driActivityEnabled(const QString& activity) const;
  bool driMaleEnabled() const { return !dri_.pregnancyGroup; }
  bool stageEnabled() const { return dri_.pregnancyGroup && dri_.pregnant; }

  const SchoolLunchValues& schoolLunch() const { return school_; }
  void setSchoolDiners(int n);
  void setSchoolBand(int band);

  // The person of a method (the chosen one by default) as the reference
  // intakes see them.
  intake::Person person() const { return personFor(calc_.method); }
  intake::Person personFor(int method) const;

  // ---- intake page -----------------------------------------------------------
  const IntakeValues& intakes() const { return in_; }
  IntakeSource intakeSource() const { return source_; }
  // A field typed into (only while editing the window lets the user type).
  void setIntakeText(int k, const QString& text);
  // SpeButton1: "修 改" / "结束修改".
  void toggleEditing();
  // SpeButton2 "重新获取".
  void refetch();
  // CheckBox_AutoJS.
  void setAutoCompute(bool on);
  // A reference-type panel: the fat (3) and carbohydrate (4) panels compute
  // their field from the energy while automatic computation is off.
  void referencePanelClicked(int tag);
  bool refetchEnabled() const { return !in_.autoCompute; }
  bool standardWeightButtonEnabled() const { return !in_.autoCompute; }
  // Enter in intake field k goes to the next field in the page's order
  // (column by column, energy to soy isoflavones) and from the last back
  // to the first.
  static int nextIntakeField(int k);
  bool plausible() const { return plausible_; }

  // ---- system page -----------------------------------------------------------
  const SystemValues& system() const { return sys_; }
  void setRememberWindow(bool on) { sys_.rememberWindow = on; }
  void setSaveMode(int mode) { sys_.saveMode = mode == 1 ? 1 : 0; }
  void setCheckMeals(bool on) { sys_.checkMeals = on; }
  void setAutoOpen(bool on) { sys_.autoOpen = on; }
  void setImeName(const QString& name, int index = -1);
  void setAutoUpdate(bool on) { sys_.autoUpdate = on; }
  void setServer(int server) { sys_.server = server >= 1 && server <= 3 ? server : 1; }
  bool weekModeEnabled() const { return !labelLimited_; }   // RadioButton_Mode2
  bool checkMealsEnabled() const { return !labelLimited_; } // CheckBox4
  bool serversEnabled() const { return sys_.autoUpdate; }
  // The input methods the drop-down offers.
  QStringList inputMethodNames() const;

  // ---- helpers shared with the main window -----------------------------------
  // True when day tab n (current prefix) has food rows; read through a
  // handle of its own, so the day tables keep their filters and cursors.
  static bool dayHasFoodRows(const AppContext& ctx, int tab);
  // Recomputes the food rows of these day tabs with the data module, each
  // tab bound and computed with its own settings file; the current tab is
  // bound again afterwards. An error of the table engine ends it and is
  // the failure.
  static zelk::Outcome recalcDays(DataModule& dm, const QList<int>& tabs, ProgressView* bar);

  // The window's progress bar ProgressBar1.
  void setProgressView(ProgressView* bar) { bar_ = bar; }

  static const QString kInfantWeightMessage;  // "小于1岁体重设置不能为零"
  // A meal's energy share as the ratio boxes take it: a number from 0 to
  // 100, or a range "a～b" of two such numbers with a not above b; blanks
  // around the numbers are allowed.
  static bool mealRatioValid(const QString& text);
  static const QString kImplausibleMessage;   // "人员状况设置异常，确定设置正确吗？"

 private:
  struct DaySettings {
    int diners = 1;
    QString weightBasis, weightUnit, energyUnit;
    bool operator==(const DaySettings&) const = default;
  };

  bool currentDayEmpty() const;
  QString loadFile() const;  // Options.ini for an empty day, else the workspace file
  void loadAutoOpenOption();
  void loadCalculationPage();
  void loadPersonPage();
  void loadPersonFromRecord();
  void loadSchoolLunchFromRecord();
  void loadSystemPage();
  void loadInfantWeight();

  db::Table& persons();
  std::optional<intake::IntakeTargets> computeTargets(const intake::Person& p);
  void applyTargets(const intake::IntakeTargets& t);
  void computeReferenceIntakes();
  bool loadPersonIntakes();
  bool editedByHand();
  void liveRecompute();
  void endEditing();
  void showIntakePage(bool chosen);
  intake::IntakeTargets fieldTargets() const;

  zelk::Outcome validate();
  // The person record with the intake fields, and the reference row.
  zelk::Outcome storePerson();
  static zelk::Outcome textAccepted(const QString& text, const QString& label);
  DaySettings settingsToWrite() const;
  DaySettings readDaySettings(const QString& iniPath) const;
  bool writeAll(const QList<int>& tabs, bool alsoOptions, QString* failedPath);
  void showCaptions();
  // The recomputation's table error, if any.
  zelk::Outcome recompute(const QList<int>& tabs);
  void applySystemEffects();

  AppContext& ctx_;
  Prompter& prompter_;
  DataModule* dm_;
  SettingsWindowHooks hooks_;
  ProgressView* bar_ = nullptr;
  db::Table growthTable_;
  std::vector<intake::GrowthRow> growth_;
  db::Table dri_table_;
  db::Table ownPersons_;

  bool shown_ = false;
  bool plausible_ = true;
  bool labelLimited_ = false;
  bool rememberedRecipeMode_ = true;
  QString rememberedMeal_;
  intake::EnergyUnit loadedEnergyUnit_ = intake::EnergyUnit::Kcal;
  SettingsPage page_ = SettingsPage::Calculation;

  CalculationValues calc_;
  HeightWeightValues hw_;
  DriValues dri_;
  SchoolLunchValues school_;
  IntakeValues in_;
  SystemValues sys_;
  IntakeSource source_ = IntakeSource::None;
  // Whether the current day is empty, while a load that does not change it
  // asks more than once; unset otherwise.
  mutable std::optional<bool> knownDayEmpty_;
};

}  // namespace zelk
