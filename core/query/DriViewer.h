#pragma once
// The reference-intake viewer of the nutrition query window: which
// population group is chosen (sex, activity, age, pregnancy and lactation),
// which controls that leaves enabled, which row of the reference-intake
// table serves the group, and the lines the two tabs show for that row.
// It reads the table through a cursor of its own, so the row the day side
// reads for the person stays where it is.
#include "core/intake/DriRowValues.h"

#include <QString>
#include <optional>
#include <vector>

namespace db {
class Table;
}

namespace query {

inline const QString kLightActivity = QStringLiteral("轻体力");
inline const QString kModerateActivity = QStringLiteral("中体力");
inline const QString kHeavyActivity = QStringLiteral("重体力");

// The ages of the age buttons, in their order ("0～" .. "80～").
const std::vector<double>& driAges();
// The caption of an age button: "0～", "0.5～", "14～".
QString driAgeCaption(double age);

struct DriChoice {
  bool male = true;
  QString activity = kLightActivity;
  double age = 18;
  bool group = false;    // "孕妇、乳母"
  bool pregnant = true;  // 孕妇 while the group is on; else 乳母
  int stage = 0;         // 早期, 中期, 晚期
  bool operator==(const DriChoice&) const = default;
};

struct DriControls {
  bool maleEnabled = true;
  bool lightEnabled = true;
  bool moderateEnabled = true;
  bool heavyEnabled = true;
  // Every age button but 14～ and 18～, which stay enabled.
  bool otherAgesEnabled = true;
  bool stagesEnabled = false;
  bool operator==(const DriControls&) const = default;

  bool ageEnabled(double age) const { return age == 14 || age == 18 || otherAgesEnabled; }
};

class DriViewerState {
 public:
  const DriChoice& choice() const { return choice_; }
  const DriControls& controls() const { return controls_; }

  // Back to the page's start: age 18 and 轻体力; the sex and the group
  // "孕妇、乳母" stay as they were chosen.
  void reset();
  // An age button.
  void selectAge(double age);
  // The group "孕妇、乳母" turned on or off.
  void setGroup(bool on);
  void setMale(bool male) { choice_.male = male; }
  void setActivity(const QString& activity) { choice_.activity = activity; }
  void setPregnant(bool pregnant);
  void setStage(int stage) { choice_.stage = stage; }

  // Row 1..27 of the reference-intake table for the choice.
  int row() const;

 private:
  void enableActivitiesForAge();

  DriChoice choice_;
  DriControls controls_;
};

// One line of an intake tab.
struct DriLine {
  QString caption;  // "能 量 (kcal)"
  QString type;     // "EER", "RNI", "AMDR", "AI", "UL", "SPL"
  QString value;    // " " + value, " －" when not given
  QString note;     // "范围及说明"
  bool operator==(const DriLine&) const = default;
};

struct DriLines {
  std::vector<DriLine> common;  // "常用营养素": 能量 .. 钼
  std::vector<DriLine> other;   // "其它营养素"
};
DriLines driLines(const DriChoice& choice, const intake::DriRowValues& row);

// The hint of a DRI type, on the first or the second tab.
QString driTypeHint(const QString& type, bool otherTab);

// Reads row `row` of the reference-intake table bound as `table` through a
// table of its own on the same file; nothing when the file or row cannot be
// read. `table` itself is not moved.
std::optional<intake::DriRowValues> readDriRowAside(const db::Table& table, int row);

}  // namespace query
