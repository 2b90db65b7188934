#pragma once
// The font names the reports are designed with ("宋体", "楷体", ...) and the
// faces that print them here: Song is AR PL UMing, Kai is AR PL UKai, and
// WenQuanYi Micro Hei stands in for any character a face lacks and for any
// name we do not know.
#include <QFont>
#include <QString>
#include <QStringList>

namespace report {

struct FontSpec {
  QString name = QStringLiteral("宋体");
  double pointSize = 10.5;
  bool bold = false;
  bool italic = false;

  bool operator==(const FontSpec&) const = default;
};

// The families tried in order for a report font name; the last is always
// the fallback face.
QStringList fontFamilies(const QString& reportName);

QFont resolveFont(const FontSpec& spec);

// Width and height of text in millimetres as it prints in the font.
double textWidthMm(const QFont& font, const QString& text);
double lineHeightMm(const QFont& font);
// Height of the text wrapped into the width (millimetres).
double wrappedHeightMm(const QFont& font, const QString& text, double widthMm);

// The resolution at which the layer measures text and prints PDFs, so that
// a measured width is the width that prints.
constexpr int kMeasureDpi = 1200;

}  // namespace report
