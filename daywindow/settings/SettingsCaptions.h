#pragma once
// The settings window's fixed words that follow its values: the notes on
// the calculation method, the correction and the save mode, the energy
// field's caption, the edit button's caption and hint, the intake page's
// note, the reference types of the intake fields with their hints and the
// hint of the automatic opening. The values come from the settings model.
#include "core/settingswindow/SettingsModel.h"

#include <QString>

namespace settingscaptions {

QString MethodDescription(int method);                  // Label_Sm1, method 1..4
QString CorrectionDescription(int correction);          // Label_Sm2, 1 corrected, 2 not
QString EnergyFieldCaption(const QString& energyUnit);  // CKLabel1 "能量(Kcal)"

// SpeButton1: "修 改", "结束修改" or "修改参考摄入量".
QString EditButtonCaption(zelk::EditButton button);
QString EditHint(bool editing);  // SpeButton1's hint
// Label13: "注：" before a method is chosen on the page, then the source of
// the method's values.
QString IntakeNote(int noteMethod);

// Reference type of intake k: "EER", "RNI", "AMDR", "AI", "UL", "SPL".
QString ReferenceType(int k);
QString ReferenceTypeHint(const QString& type);

QString SaveModeNote(int saveMode);   // Label7
QString AutoOpenHint(bool autoOpen);  // CheckBox_Auto

}  // namespace settingscaptions
