#pragma once
// The explanatory notes and hints of the intake page: the nutrients whose
// values are mostly missing from the composition table, the unit of
// vitamin E and the retinol equivalents of vitamin A. The notes go to
// message boxes and are written with carriage returns; the hints are
// tooltips, which break lines at line feeds.
#include <QString>

namespace results {

inline QString gapNote() {
  return QStringLiteral("数值空缺说明：\r") + QString(51, QLatin1Char('_')) +
         QStringLiteral("\r\r此营养素在国内大多数食物中尚无测定值。\r故在食物成分表中，很多食物此营养素含量为零值。");
}

inline QString vitaminDNote() {
  return QStringLiteral("数值空缺说明：\r") + QString(48, QLatin1Char('_')) +
         QStringLiteral("\r\r目前维生素D在国内大多数食物中尚无测定值，\r许多数值都是来自国外的食物成分数据。\r    ");
}

inline QString vitaminENote() {
  return QStringLiteral("维生素E单位标注说明：\r") + QString(53, QLatin1Char('_')) +
         QStringLiteral(
             "\r\r单位：mgα-TE（α-生育酚当量）\r即：以毫克(mg)为单位的α-生育酚参考摄入量\r\r"
             "换算关系：1毫克α-TE = 1.49IU维生素E(IU:国际单位)\r\r"
             "维生素E包括：α-生育酚、β-生育酚、γ-生育酚等\r"
             "目前尚无法测出其全部之生育酚含量，因此无法给出\r"
             "总维生素E的参考摄入量，而以α-生育酚(α-TE)代之。");
}

inline const QString kGapHint =
    QStringLiteral("此营养素在大多数食物中尚无测定值。\n故在食物成分表中，很多食物此营养素含量为零值。");
inline const QString kVitaminEHint =
    QStringLiteral("单位：mgα-TE（α生育酚当量）\n即：以毫克(mg)为单位的α-生育酚参考摄入量");
inline const QString kVitaminAHint =
    QStringLiteral("1μgRE=1μg视黄醇\n      =3.33IU维生素A\n      =6μgβ-胡萝卜素");

}  // namespace results
