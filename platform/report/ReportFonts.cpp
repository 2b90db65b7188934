/*
 * Maps report font names to the faces that print them, and measures text in millimetres. The
 * measuring functions share one image device with the print resolution, so their results do not
 * follow the screen's.
 */
#include "platform/report/ReportFonts.h"

#include <QFontMetricsF>
#include <QImage>

namespace report {

namespace {

const QString kFallback = QStringLiteral("WenQuanYi Micro Hei");

// One pixel is enough, because only the resolution matters to the metrics: 1200 / 0.0254 rounds to
// 47244 dots per metre.
const QPaintDevice& measureDevice() {
  static const QImage device = [] {
    QImage image(1, 1, QImage::Format_ARGB32);
    const int dpm = qRound(kMeasureDpi / 0.0254);
    image.setDotsPerMeterX(dpm);
    image.setDotsPerMeterY(dpm);
    return image;
  }();
  return device;
}

// About 0.0212 mm, so a text 4724 dots wide measures close to 100 mm.
constexpr double kMmPerDot = 25.4 / kMeasureDpi;

}  // namespace

QStringList fontFamilies(const QString& reportName) {
  // Blanks around the name and its case do not matter: " simsun " finds the Song face.
  const QString name = reportName.trimmed();
  static const QStringList song{QStringLiteral("宋体"), QStringLiteral("新宋体"),
                                QStringLiteral("SimSun"), QStringLiteral("NSimSun")};
  static const QStringList kai{QStringLiteral("楷体"), QStringLiteral("楷体_GB2312"),
                               QStringLiteral("KaiTi"), QStringLiteral("KaiTi_GB2312")};
  if (song.contains(name, Qt::CaseInsensitive))
    return {QStringLiteral("AR PL UMing CN"), kFallback};
  if (kai.contains(name, Qt::CaseInsensitive))
    return {QStringLiteral("AR PL UKai CN"), kFallback};
  // The fallback asked for by name is listed once, not twice.
  if (name.isEmpty() || name.compare(kFallback, Qt::CaseInsensitive) == 0) return {kFallback};
  return {name, kFallback};
}

QFont resolveFont(const FontSpec& spec) {
  QFont font;
  font.setFamilies(fontFamilies(spec.name));
  // Qt rejects a point size of zero or less, so such a spec gets 10.5.
  font.setPointSizeF(spec.pointSize > 0 ? spec.pointSize : 10.5);
  font.setBold(spec.bold);
  font.setItalic(spec.italic);
  // Printed widths must not depend on screen hinting.
  font.setHintingPreference(QFont::PreferNoHinting);
  return font;
}

double textWidthMm(const QFont& font, const QString& text) {
  const QFontMetricsF metrics(font, &measureDevice());
  return metrics.horizontalAdvance(text) * kMmPerDot;
}

double lineHeightMm(const QFont& font) {
  const QFontMetricsF metrics(font, &measureDevice());
  return metrics.height() * kMmPerDot;
}

double wrappedHeightMm(const QFont& font, const QString& text, double widthMm) {
  const QFontMetricsF metrics(font, &measureDevice());
  // The height is practically unlimited, so only the width shapes the wrapped text.
  const QRectF bounds(0, 0, widthMm / kMmPerDot, 1e9);
  return metrics.boundingRect(bounds, Qt::TextWordWrap, text).height() * kMmPerDot;
}

}  // namespace report
