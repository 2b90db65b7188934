/*
 * Paints a band's visible items in order, turning paper millimetres into device dots with one
 * scale fixed at construction.
 */
#include "platform/report/PainterCanvas.h"

#include "platform/report/Band.h"

#include <QPagedPaintDevice>
#include <QPainter>

namespace report {

PainterCanvas::PainterCanvas(QPainter& painter, QPagedPaintDevice& device)
    : painter_(painter), device_(device), dotsPerMm_(device.logicalDpiX() / 25.4) {}

// Beginning the painter has already opened page 1; newPage here would leave a blank sheet in
// front.
bool PainterCanvas::beginPage(int page) { return page == 1 || device_.newPage(); }

void PainterCanvas::drawBand(const Band& band, QPointF topLeftMm) {
  const DeviceMap map{dotsPerMm_, topLeftMm};
  for (const auto& item : band.items())
    if (item->isVisible()) item->paint(painter_, map);
}

}  // namespace report
