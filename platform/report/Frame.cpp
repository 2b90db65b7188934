#include "platform/report/Frame.h"

#include <QPainter>
#include <QPen>

namespace report {

void Frame::paint(QPainter& painter, const DeviceMap& map) const {
  const double pen = map.penDots(penPoints_);
  // The line lies inside the rectangle, so a frame the size of its band is
  // not cut by the next band.
  const QRectF outer = map.rect(rect());
  const QRectF inner = outer.adjusted(pen / 2, pen / 2, -pen / 2, -pen / 2);
  if (fill_.isValid()) painter.fillRect(outer, fill_);
  painter.setPen(QPen(color_, pen, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin));
  painter.setBrush(Qt::NoBrush);
  painter.drawRect(inner);
}

}  // namespace report
