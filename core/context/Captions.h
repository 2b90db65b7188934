#pragma once
// Captions of main-window panels and grid columns.
#include <QString>
#include <array>

namespace zelk {

struct Captions {
  // 0 weight basis, 1 diners, 2 save mode, 3 automatic update, 4 file path.
  std::array<QString, 5> statusPanels;
  QString windowCaption;         // the main window's title
  // The save items of the other save mode: "保存当日数据" in week save mode,
  // "保存一周数据" in day save mode.
  QString otherModeSaveItem;
  std::array<QString, 3> mealRatioPanels;       // "25～30 ％", "40 ％", "30～35 ％"
  std::array<QString, 3> recommendedMealShares; // FPanel_YNB3, FPanel_YNB9, FPanel_YNB15
  QString amountColumnTitle = QStringLiteral("用量(g)");
  QString energyColumnTitle = QStringLiteral("能量(Kj)");
  QString energyResultCaption1;  // "能 量 (" + unit + ")"
  QString energyResultCaption2;  // "能 量(" + unit + ")"
  QString mealCaption;           // Panel_CB: the selected meal, "全日" for the whole day
  QString linkCaption;           // meal + dish name of the dish being entered
  bool dishEntryFirstButtonDown = true;  // N_Mov1_1 / N_Mov2_1 checked
};

}  // namespace zelk
