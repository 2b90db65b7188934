/*
 * Draws grouped bars with a value axis, grid, mark line and legend, both on screen and into a
 * bitmap. The setters only store their data and ask for a repaint; paintEvent and saveBitmap then
 * both go through paint, so the two outputs follow the same rules. paint takes its scale from
 * axisMaximum, which prefers a fixed maximum and otherwise derives a round one from the bars and
 * the mark line.
 */
#include "daywindow/results/BarChart.h"

#include <QFontMetrics>
#include <QImage>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>

namespace results {

namespace {

QColor colourOf(const evaluation::Rgb& c) { return QColor(c.red, c.green, c.blue); }

// 1, 2 or 5 times a power of ten, at least x.
double niceStep(double x) {
  // Zero, negative numbers and NaN all fail this test; the logarithm below could not handle them.
  if (!(x > 0)) return 1;
  const double power = std::pow(10.0, std::floor(std::log10(x)));
  // For x = 22.4 the power is 10; 10 and 20 fall short, so 50 is returned.
  for (double m : {1.0, 2.0, 5.0, 10.0})
    if (m * power >= x) return m * power;
  // Covers rounding in log10 and pow that leaves even 10 * power just below x.
  return 10 * power;
}

// Values within 1e-9 of a whole number lose their decimals: 50.0 becomes "50", while 12.34 becomes
// "12.3".
QString valueText(double v) {
  if (std::abs(v - std::round(v)) < 1e-9) return QString::number(qint64(std::llround(v)));
  return QString::number(v, 'f', 1);
}

}  // namespace

BarChart::BarChart(QWidget* parent) : QWidget(parent) {
  setAutoFillBackground(true);
  QPalette pal = palette();
  pal.setColor(QPalette::Window, Qt::white);
  setPalette(pal);
}

void BarChart::setSeries(std::vector<Series> series) {
  series_ = std::move(series);
  update();
}

void BarChart::clear() {
  series_.clear();
  update();
}

// A chart whose series hold no bars counts as empty too.
bool BarChart::isEmpty() const {
  for (const Series& s : series_)
    if (!s.bars.empty()) return false;
  return true;
}

void BarChart::setAxisMaximum(double maximum) {
  axisMaximum_ = maximum;
  update();
}

void BarChart::setMarkLine(double value) {
  markLine_ = value;
  update();
}

double BarChart::axisMaximum() const {
  if (axisMaximum_ > 0) return axisMaximum_;
  double top = markLine_;
  for (const Series& s : series_)
    for (const auto& b : s.bars) top = std::max(top, b.value);
  // A positive result is required here, because paint divides by it.
  if (!(top > 0)) return 100;
  // The 12 percent leaves headroom for the value over the tallest bar. A top of 100 gives 112, a
  // step of niceStep(22.4) = 50 and, rounded up to whole steps, an axis end of 150.
  const double step = niceStep(top * 1.12 / 5);
  return step * std::ceil(top * 1.12 / step);
}

bool BarChart::saveBitmap(const QString& nativePath, QSize fallbackSize) const {
  QSize size = this->size();
  if (size.width() < 100 || size.height() < 80) size = fallbackSize;
  QImage image(size, QImage::Format_RGB32);
  image.fill(Qt::white);
  {
    // The enclosing block ends the painter before the image is saved.
    QPainter p(&image);
    p.setFont(font());
    paint(p, QRect(QPoint(0, 0), size));
  }
  // The format is named outright, so the extension of the path does not decide it.
  return image.save(nativePath, "BMP");
}

void BarChart::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.fillRect(rect(), Qt::white);
  paint(p, rect());
}

void BarChart::paint(QPainter& p, const QRect& area) const {
  p.setRenderHint(QPainter::Antialiasing, false);
  QFont small = p.font();
  // A font sized in pixels reports -1 points and so ends up at 7.
  small.setPointSizeF(std::max(7.0, small.pointSizeF() - 1));
  p.setFont(small);
  const QFontMetrics fm(small);

  size_t categories = 0;
  int labelLines = 1;
  for (const Series& s : series_) categories = std::max(categories, s.bars.size());
  if (!series_.empty())
    for (const auto& b : series_.front().bars)
      labelLines = std::max(labelLines, int(b.label.count(QLatin1Char('\n'))) + 1);

  const double top = axisMaximum();
  const QString topText = valueText(top);
  const int left = area.left() + fm.horizontalAdvance(topText) + 12;
  const int right = area.right() - 8;
  const bool legend = std::any_of(series_.begin(), series_.end(), [](const Series& s) { return !s.legend.isEmpty(); });
  const int plotTop = area.top() + fm.height() * (legend ? 2 : 1) + 6;
  // The label with the most lines sets the space below the axis: three lines of 14 pixels take 42
  // + 8 = 50.
  const int plotBottom = area.bottom() - labelLines * fm.height() - 8;
  // Also keeps the scale below from becoming zero or negative in a tiny area.
  if (right - left < 20 || plotBottom - plotTop < 20) return;
  const double scale = (plotBottom - plotTop) / top;

  // Value axis with its grid.
  const double step = niceStep(top / 5);
  p.setPen(QColor(220, 220, 220));
  // Half a step of slack keeps the top line when repeated addition rounds slightly past top. With
  // top 150 the step is 50, and lines fall at 0, 50, 100 and 150.
  for (double v = 0; v <= top + step / 2; v += step) {
    const int y = plotBottom - int(std::lround(v * scale));
    p.setPen(QColor(225, 225, 225));
    p.drawLine(left, y, right, y);
    p.setPen(Qt::black);
    const QString t = valueText(v);
    p.drawText(QRect(area.left(), y - fm.height() / 2, left - area.left() - 6, fm.height()),
               Qt::AlignRight | Qt::AlignVCenter, t);
  }
  p.setPen(Qt::black);
  p.drawLine(left, plotTop, left, plotBottom);
  p.drawLine(left, plotBottom, right, plotBottom);
  // An automatic axis includes the mark line; a fixed maximum below it leaves the line out.
  if (markLine_ > 0 && markLine_ <= top) {
    const int y = plotBottom - int(std::lround(markLine_ * scale));
    p.setPen(QPen(QColor(200, 0, 0), 1, Qt::DashLine));
    p.drawLine(left, y, right, y);
  }
  if (legend) paintLegend(p, area);
  // Axes, mark line and legend are drawn even without bars; the division below needs at least one
  // category.
  if (categories == 0) return;

  const double slot = double(right - left) / double(categories);
  const int nSeries = int(series_.size());
  // The bars take 72 percent of a slot. With 100 pixels and two series, each bar gets 36 and 14
  // stay free on either side.
  const double groupWidth = slot * 0.72;
  const double barWidth = groupWidth / nSeries;
  for (size_t c = 0; c < categories; ++c) {
    const double x0 = left + slot * double(c) + (slot - groupWidth) / 2;
    for (int s = 0; s < nSeries; ++s) {
      // The longest series sets the category count, so shorter ones run out earlier.
      if (c >= series_[size_t(s)].bars.size()) continue;
      const auto& bar = series_[size_t(s)].bars[c];
      // Without data there is no bar, only the dash of an unknown value.
      const int h = bar.known ? int(std::lround(std::max(0.0, std::min(bar.value, top)) * scale)) : 0;
      const QRect r(int(std::lround(x0 + barWidth * s)), plotBottom - h, std::max(2, int(barWidth) - 1), h);
      if (bar.known) {
        p.fillRect(r, colourOf(bar.colour));
        p.setPen(QColor(90, 90, 90));
        p.drawRect(r.adjusted(0, 0, -1, -1));
      }
      if (series_[size_t(s)].showValues) {
        p.setPen(Qt::black);
        // The text gives the true value even where the bar was cut off at the top of the axis.
        const QString t = bar.known ? valueText(bar.value) : QStringLiteral("－");
        const int w = std::max(fm.horizontalAdvance(t) + 2, r.width());
        p.drawText(QRect(r.center().x() - w / 2, r.top() - fm.height() - 1, w, fm.height()),
                   Qt::AlignHCenter | Qt::AlignBottom, t);
      }
    }
    if (!series_.front().bars.empty() && c < series_.front().bars.size()) {
      p.setPen(Qt::black);
      const QString label = series_.front().bars[c].label;
      p.drawText(QRect(int(left + slot * double(c)) - 4, plotBottom + 3, int(slot) + 8, labelLines * fm.height()),
                 Qt::AlignHCenter | Qt::AlignTop, label);
    }
  }
}

// Works from the right edge leftwards, with x as the left end of the space already used. Walking
// the series backwards makes the legend read in their order from left to right.
void BarChart::paintLegend(QPainter& p, const QRect& area) const {
  const QFontMetrics fm(p.font());
  const int box = fm.height() - 4;
  int x = area.right() - 8;
  for (auto s = series_.rbegin(); s != series_.rend(); ++s) {
    if (s->legend.isEmpty()) continue;
    const int w = fm.horizontalAdvance(s->legend);
    x -= w;
    p.setPen(Qt::black);
    p.drawText(QRect(x, area.top() + 2, w, fm.height()), Qt::AlignLeft | Qt::AlignVCenter, s->legend);
    x -= box + 4;
    const QRect swatch(x, area.top() + 4, box, box);
    p.fillRect(swatch, colourOf(s->legendColour));
    p.setPen(QColor(90, 90, 90));
    p.drawRect(swatch.adjusted(0, 0, -1, -1));
    x -= 14;
  }
}

}  // namespace results
