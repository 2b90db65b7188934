#pragma once
// Something printed in a band: a label, an image, a rule or a frame. Its
// place is in millimetres from the band's top-left corner; a band's
// before-print hook may move it between two printings.
#include <QPointF>
#include <QRectF>
#include <QString>
#include <utility>

class QPainter;

namespace report {

class Band;

// From the layer's millimetres to the dots of the device being printed on.
struct DeviceMap {
  double dotsPerMm = 1;
  QPointF originMm;  // the band's top-left corner on the paper

  QRectF rect(const QRectF& mm) const;
  QPointF point(QPointF mm) const;
  double dots(double mm) const { return mm * dotsPerMm; }
  double penDots(double points) const { return points * 25.4 / 72 * dotsPerMm; }
};

class ReportItem {
 public:
  explicit ReportItem(QString name) : name_(std::move(name)) {}
  virtual ~ReportItem() = default;
  ReportItem(const ReportItem&) = delete;
  ReportItem& operator=(const ReportItem&) = delete;

  const QString& name() const { return name_; }
  double x() const { return x_; }
  double y() const { return y_; }
  void setX(double mm) { x_ = mm; }
  void setY(double mm) { y_ = mm; }
  void setPos(double xMm, double yMm) { x_ = xMm, y_ = yMm; }
  virtual double width() const { return width_; }
  virtual double height() const { return height_; }
  void setWidth(double mm) { width_ = mm; }
  void setHeight(double mm) { height_ = mm; }
  void setSize(double widthMm, double heightMm) { width_ = widthMm, height_ = heightMm; }
  bool isVisible() const { return visible_; }
  void setVisible(bool v) { visible_ = v; }
  QRectF rect() const { return QRectF(x_, y_, width(), height()); }

  const Band* band() const { return band_; }

  virtual void paint(QPainter& painter, const DeviceMap& map) const = 0;

 private:
  friend class Band;
  QString name_;
  double x_ = 0;
  double y_ = 0;
  double width_ = 0;
  double height_ = 0;
  bool visible_ = true;
  const Band* band_ = nullptr;
};

}  // namespace report
