#pragma once
// A bar chart of the results pages: one or more series side by side per
// category, every bar in its own colour, the value over each bar and
// category labels of several lines ("\n" breaks them) under the axis. The
// charts are saved as bitmaps for the chart reports.
#include "core/evaluation/ChartBars.h"

#include <QString>
#include <QWidget>
#include <vector>

namespace results {

class BarChart : public QWidget {
  Q_OBJECT

 public:
  struct Series {
    std::vector<evaluation::ChartBar> bars;
    bool showValues = true;
    // Named series are told apart by a legend in the upper right corner: a
    // swatch of this colour and the name.
    QString legend;
    evaluation::Rgb legendColour;
  };

  explicit BarChart(QWidget* parent = nullptr);

  // The category labels are those of the first series' bars.
  void setSeries(std::vector<Series> series);
  void clear();
  const std::vector<Series>& series() const { return series_; }
  bool isEmpty() const;

  // Upper end of the value axis; 0 chooses one from the data.
  void setAxisMaximum(double maximum);
  // Draws a dashed line at this value (0: none).
  void setMarkLine(double value);

  // Renders the chart at its current size (or the given one when it has not
  // been laid out yet) into a bitmap file; false when it cannot be written.
  bool saveBitmap(const QString& nativePath, QSize fallbackSize = QSize(760, 260)) const;

  QSize sizeHint() const override { return {760, 230}; }
  QSize minimumSizeHint() const override { return {320, 160}; }

 protected:
  void paintEvent(QPaintEvent*) override;

 private:
  void paint(QPainter& p, const QRect& area) const;
  void paintLegend(QPainter& p, const QRect& area) const;
  double axisMaximum() const;

  std::vector<Series> series_;
  double axisMaximum_ = 0;
  double markLine_ = 0;
};

}  // namespace results
