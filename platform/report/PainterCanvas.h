#pragma once
// The canvas that paints a report's bands with a QPainter on a paged
// device (a printer, a PDF, the print preview).
#include "platform/report/ReportCanvas.h"

class QPainter;
class QPagedPaintDevice;

namespace report {

class PainterCanvas : public ReportCanvas {
 public:
  PainterCanvas(QPainter& painter, QPagedPaintDevice& device);

  bool beginPage(int page) override;
  void drawBand(const Band& band, QPointF topLeftMm) override;

 private:
  QPainter& painter_;
  QPagedPaintDevice& device_;
  double dotsPerMm_;
};

}  // namespace report
