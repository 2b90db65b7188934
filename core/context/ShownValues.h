#pragma once
// What the main window shows of the run, as values: the five status-bar
// panels, the window title, the units of the food grid's columns and of the
// results captions, and which save mode the other-mode save items are for.
// Core code sets them and calls AppContext::notifyShown(); the window words
// and shows them (daywindow/DayCaptions).
#include <QString>
#include <optional>

namespace zelk {

// One status-bar panel: blank until first set, then its bare label (no
// value known) or a value.
template <typename T>
struct PanelValue {
  enum class State { Blank, Label, Value };
  State state = State::Blank;
  T value{};

  void showLabel() { state = State::Label; }
  void show(const T& v) {
    state = State::Value;
    value = v;
  }
  // A count shows its label alone when it is not positive.
  void showCount(const T& v) {
    if (v > 0)
      show(v);
    else
      showLabel();
  }
  bool hasValue() const { return state == State::Value; }
};

struct ShownValues {
  PanelValue<QString> weightBasis;  // panel 0: "净重" / "毛重" of the current day
  PanelValue<int> diners;           // panel 1: diners of the day, or the summary's people
  bool summaryDiners = false;       //   true: the summary's people
  PanelValue<int> saveMode;         // panel 2: 0 day, 1 week
  PanelValue<bool> autoUpdate;      // panel 3: automatic update on
  PanelValue<QString> filePath;     // panel 4: the current day's file
  QString title;                    // the window title; empty leaves it as it is
  // With the title empty: the title names the summary of this many days.
  std::optional<int> summaryDays;
  // The other save mode's save items are worded for this save mode.
  std::optional<int> otherModeSaveItemFor;
  QString weightUnit = QStringLiteral("g");  // the amount column's unit
  // The energy column's unit and the results' energy captions; none set:
  // the column shows "Kj" and the captions stay empty.
  std::optional<QString> energyUnit;

  // The weight basis panel shows a value once the current day has settings.
  bool weightBasisKnown() const {
    return weightBasis.hasValue() && !weightBasis.value.trimmed().isEmpty();
  }
  // The title of the summary of `days` days, worded by the window.
  void showSummaryTitle(int days) {
    title.clear();
    summaryDays = days;
  }
  // Panel 1 with the diners of a day.
  void showDayDiners(int diners) {
    this->diners.show(diners);
    summaryDiners = false;
  }
};

}  // namespace zelk
