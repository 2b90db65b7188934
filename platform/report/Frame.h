#pragma once
// A rectangle drawn around part of a band (a label card, a table of values).
#include "platform/report/ReportItem.h"

#include <QColor>

namespace report {

class Frame : public ReportItem {
 public:
  using ReportItem::ReportItem;

  double penWidth() const { return penPoints_; }  // points
  void setPenWidth(double points) { penPoints_ = points; }
  QColor color() const { return color_; }
  void setColor(const QColor& c) { color_ = c; }
  QColor fill() const { return fill_; }
  void setFill(const QColor& c) { fill_ = c; }

  void paint(QPainter& painter, const DeviceMap& map) const override;

 private:
  double penPoints_ = 0.75;
  QColor color_ = Qt::black;
  QColor fill_;
};

}  // namespace report
