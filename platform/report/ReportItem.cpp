/*
 * Turns millimetres within a band into device dots.
 */
#include "platform/report/ReportItem.h"

namespace report {

QRectF DeviceMap::rect(const QRectF& mm) const {
  return QRectF(point(mm.topLeft()), QSizeF(mm.width() * dotsPerMm, mm.height() * dotsPerMm));
}

// Both are millimetres, so they add before scaling: (20 + 5) * 10 = 250 dots.
QPointF DeviceMap::point(QPointF mm) const { return (originMm + mm) * dotsPerMm; }

}  // namespace report
