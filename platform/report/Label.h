#pragma once
// A line of text, or a wrapped paragraph, in a band. With auto-size its
// width is the measured width of its text in its font, so a hook can centre
// it; a label bound to a field takes that field's text from the report's
// data for every detail row.
#include "platform/report/ReportFonts.h"
#include "platform/report/ReportItem.h"

#include <QColor>
#include <optional>

namespace report {

class Label : public ReportItem {
 public:
  using ReportItem::ReportItem;

  const QString& text() const { return text_; }
  void setText(const QString& t) { text_ = t; }
  // The data field this label prints in the detail band (empty: none).
  const QString& field() const { return field_; }
  void setField(const QString& f) { field_ = f; }

  // Its own font, else the band's, else the report's.
  void setFont(const FontSpec& f) { font_ = f; }
  FontSpec effectiveFont() const;
  QFont qfont() const { return resolveFont(effectiveFont()); }

  Qt::Alignment alignment() const { return alignment_; }
  void setAlignment(Qt::Alignment a) { alignment_ = a; }
  bool autoSize() const { return autoSize_; }
  void setAutoSize(bool on) { autoSize_ = on; }
  bool wordWrap() const { return wordWrap_; }
  void setWordWrap(bool on) { wordWrap_ = on; }
  // A wrapped label whose text needs more lines grows, and its band with it.
  bool autoStretch() const { return autoStretch_; }
  void setAutoStretch(bool on) { autoStretch_ = on; }
  QColor color() const { return color_; }
  void setColor(const QColor& c) { color_ = c; }
  QColor background() const { return background_; }
  void setBackground(const QColor& c) { background_ = c; }

  // Measured in the effective font, in millimetres.
  double textWidth() const;
  double width() const override;
  // A zero height is one line of the font.
  double height() const override;

  void paint(QPainter& painter, const DeviceMap& map) const override;

 private:
  QString text_;
  QString field_;
  std::optional<FontSpec> font_;
  Qt::Alignment alignment_ = Qt::AlignLeft | Qt::AlignTop;
  bool autoSize_ = false;
  bool wordWrap_ = false;
  bool autoStretch_ = false;
  QColor color_ = Qt::black;
  QColor background_;
};

}  // namespace report
