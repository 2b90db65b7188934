/*
 * Loads a picture from disk and draws it into its item's rectangle.
 */
#include "platform/report/ReportImage.h"

#include <QFileInfo>
#include <QImageReader>
#include <QPainter>

namespace report {

bool ReportImage::load(const QString& path, QString* error) {
  // Emptied before the checks, so a failed load cannot leave the previous picture to print.
  image_ = QImage();
  if (!QFileInfo(path).isFile()) {
    if (error) *error = QStringLiteral("找不到图片文件 %1").arg(path);
    return false;
  }
  QImageReader reader(path);
  QImage read = reader.read();
  if (read.isNull()) {
    if (error) *error = QStringLiteral("无法读取图片文件 %1").arg(path);
    return false;
  }
  image_ = read;
  return true;
}

void ReportImage::paint(QPainter& painter, const DeviceMap& map) const {
  if (image_.isNull()) return;
  QRectF target = map.rect(rect());
  if (fit_ == Fit::KeepAspect) {
    // A 400 x 200 picture in a 100 x 100 target becomes 100 x 50, starting 25 below the target's
    // top.
    const QSizeF scaled = QSizeF(image_.size()).scaled(target.size(), Qt::KeepAspectRatio);
    target = QRectF(target.center() - QPointF(scaled.width() / 2, scaled.height() / 2), scaled);
  }
  painter.save();
  painter.setRenderHint(QPainter::SmoothPixmapTransform);
  painter.drawImage(target, image_);
  painter.restore();
}

}  // namespace report
