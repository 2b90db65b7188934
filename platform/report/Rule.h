#pragma once
// A straight line across (or down) a band; its width (or height) is its
// length.
#include "platform/report/ReportItem.h"

#include <QColor>

namespace report {

class Rule : public ReportItem {
 public:
  using ReportItem::ReportItem;

  Qt::Orientation orientation() const { return orientation_; }
  void setOrientation(Qt::Orientation o) { orientation_ = o; }
  double penWidth() const { return penPoints_; }  // points
  void setPenWidth(double points) { penPoints_ = points; }
  QColor color() const { return color_; }
  void setColor(const QColor& c) { color_ = c; }

  void paint(QPainter& painter, const DeviceMap& map) const override;

 private:
  Qt::Orientation orientation_ = Qt::Horizontal;
  double penPoints_ = 0.75;
  QColor color_ = Qt::black;
};

}  // namespace report
