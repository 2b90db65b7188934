/*
 * Draws a rule as a single line as thick as its pen.
 */
#include "platform/report/Rule.h"

#include <QPainter>
#include <QPen>

namespace report {

void Rule::paint(QPainter& painter, const DeviceMap& map) const {
  const double pen = map.penDots(penPoints_);
  painter.setPen(QPen(color_, pen, Qt::SolidLine, Qt::FlatCap));
  const QPointF from = map.point(QPointF(x(), y()));
  // Half the pen is added so that the line's edge, not its middle, lies on the item's position: a
  // 4-dot pen at 100 covers 100 to 104.
  if (orientation_ == Qt::Horizontal)
    painter.drawLine(from + QPointF(0, pen / 2), from + QPointF(map.dots(width()), pen / 2));
  else
    painter.drawLine(from + QPointF(pen / 2, 0), from + QPointF(pen / 2, map.dots(height())));
}

}  // namespace report
