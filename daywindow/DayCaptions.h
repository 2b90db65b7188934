#pragma once
// The words of what the main window shows of the run: the five status-bar
// panels, the title, the food grid's column titles, the results' energy
// captions and the save item of the other save mode, made from the values
// core code sets (zelk::ShownValues). An empty text leaves its widget as it
// is.
#include "core/context/ShownValues.h"

#include <QString>
#include <array>

struct DayCaptions {
  // 0 weight basis, 1 diners, 2 save mode, 3 automatic update, 4 file path.
  std::array<QString, 5> statusPanels;
  QString windowCaption;
  // "保存当日数据" in week save mode, "保存一周数据" in day save mode.
  QString otherModeSaveItem;
  QString amountColumnTitle;     // "用量(g)"
  QString energyColumnTitle;     // "能量(Kcal)"
  QString energyResultCaption1;  // "能 量 (Kcal)"
  QString energyResultCaption2;  // "能 量(Kcal)"

  static DayCaptions of(const zelk::ShownValues& shown);
  // The file menu's save items for a save mode on a day tab or the summary.
  struct SaveItems {
    QString save, saveAs, otherMode;
  };
  static SaveItems saveItemsFor(int saveMode, bool summaryTab);
  // The title of a summary of `days` days: "3日汇总结果".
  static QString summaryTitle(int days);
  // The other save mode's save item for save mode `saveMode`.
  static QString otherModeSaveItemFor(int saveMode);
};
