#pragma once
// A picture in a band, stretched into its rectangle, or scaled to fit it
// with its proportions kept and centred.
#include "platform/report/ReportItem.h"

#include <QImage>

namespace report {

class ReportImage : public ReportItem {
 public:
  enum class Fit { Stretch, KeepAspect };
  using ReportItem::ReportItem;

  const QImage& image() const { return image_; }
  void setImage(const QImage& image) { image_ = image; }
  // False with a message naming the file when it is missing or is no
  // picture; the image is then empty and prints nothing.
  bool load(const QString& path, QString* error = nullptr);
  Fit fit() const { return fit_; }
  void setFit(Fit f) { fit_ = f; }

  void paint(QPainter& painter, const DeviceMap& map) const override;

 private:
  QImage image_;
  Fit fit_ = Fit::Stretch;
};

}  // namespace report
