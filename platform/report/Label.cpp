/*
 * Finds a label's font, then measures and paints with that same font, so the measured size fits
 * what is printed.
 */
#include "platform/report/Label.h"

#include "platform/report/Band.h"
#include "platform/report/Report.h"

#include <QPainter>
#include <algorithm>

namespace report {

FontSpec Label::effectiveFont() const {
  if (font_) return *font_;
  if (band() && band()->font()) return *band()->font();
  if (band() && band()->report()) return band()->report()->font();
  return FontSpec();
}

double Label::textWidth() const { return textWidthMm(qfont(), text_); }

double Label::width() const { return autoSize_ ? textWidth() : ReportItem::width(); }

double Label::height() const {
  const QFont font = qfont();
  const double own = ReportItem::height() > 0 ? ReportItem::height() : lineHeightMm(font);
  // Unless the label both wraps and stretches, longer text leaves its height alone.
  if (!(wordWrap_ && autoStretch_) || text_.isEmpty()) return own;
  // The set height is a minimum: short text never shrinks the label.
  return std::max(own, wrappedHeightMm(font, text_, width()));
}

void Label::paint(QPainter& painter, const DeviceMap& map) const {
  const QRectF target = map.rect(rect());
  if (background_.isValid()) painter.fillRect(target, background_);
  if (text_.isEmpty()) return;
  painter.setFont(qfont());
  painter.setPen(color_);
  // Text larger than the rectangle runs past its edges instead of being cut off.
  int flags = int(alignment_) | Qt::TextDontClip;
  if (wordWrap_) flags |= Qt::TextWordWrap;
  painter.drawText(target, flags, text_);
}

}  // namespace report
