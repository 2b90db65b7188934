#pragma once
// The text of a results control by its component name, as the page shows it,
// read from the results model and the pages' fixed words: what a test or a
// report compares a page with.
#include "core/evaluation/ResultsModel.h"

#include <QString>

namespace results {

// ("FPanel_Y3", "FPanel_YC2", "FPanel_YU8", "Label_YB2", "FPanel_J2",
// "Label_2YB12", "Label_RNI12", "FLabel_BFB12", "FPane2_J12", "Panel_2YB1",
// "FPanel_YNB1".."18", "FLabel3", "FLabel_QRZNL1", "FLabel4",
// "FPanel_QRZNL2", "FPanel_YSB1".."9", "FPanel_BT1".."10", "FPanel_BTL1"..,
// "FPanel_BTJ1"..,"Panel_T0".."Panel_T5", "Label18", "Label_SWZL",
// "Label_FLZL"). Empty for any other name.
QString panelText(const evaluation::ResultsModel& m, const QString& component);
inline QString panelText(const QString& component) {
  return panelText(evaluation::results(), component);
}

}  // namespace results
