#pragma once
// Where a report's pages go: the report tells it when a page begins and
// where each band lies on it. PainterCanvas paints on a printer or PDF;
// tests record the placements.
#include <QPointF>

namespace report {

class Band;

class ReportCanvas {
 public:
  virtual ~ReportCanvas() = default;
  // Page numbers count from 1; the first page begins too.
  virtual bool beginPage(int page) = 0;
  // The band as its hook left it, its top-left corner on the paper (mm).
  virtual void drawBand(const Band& band, QPointF topLeftMm) = 0;
};

}  // namespace report
