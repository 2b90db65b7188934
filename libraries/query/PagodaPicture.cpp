/*
 * Paints the pagoda and the water drop from two constant tables, with all measures taken from the
 * current widget size. Each repaint stacks one trapezoid per level from the bottom up, splits it
 * into equal cells for its food groups and shrinks the fonts until the texts fit.
 */
#include "libraries/query/PagodaPicture.h"

#include <QPainter>
#include <QFontMetricsF>
#include <QPainterPath>
#include <QStringList>

#include <algorithm>

namespace query {
namespace {

// The font, made smaller until every text fits the width.
QFont fitted(QFont f, const QStringList& texts, double width) {
  // Half a point is taken off per round until all texts fit or the size is 7 or less. Starting
  // from 9.3 the last size measured is 7.3; if that is still too wide, 6.8 is returned unmeasured,
  // so a caller cannot rely on the text fitting.
  while (f.pointSizeF() > 7) {
    const QFontMetricsF m(f);
    bool fits = true;
    for (const QString& t : texts) fits = fits && m.horizontalAdvance(t) <= width;
    if (fits) break;
    f.setPointSizeF(f.pointSizeF() - 0.5);
  }
  return f;
}

}  // namespace

const std::vector<std::vector<PagodaGroup>>& pagodaLevels() {
  // Built on the first call and kept for the whole run, so callers may hold the reference. The
  // order matters, since the painter puts index 0 at the bottom.
  static const std::vector<std::vector<PagodaGroup>> levels{
      {{QStringLiteral("谷薯类"), QStringLiteral("250～400克")},
       {QStringLiteral("全谷物和杂豆"), QStringLiteral("50～150克")},
       {QStringLiteral("薯类"), QStringLiteral("50～100克")}},
      {{QStringLiteral("蔬菜类"), QStringLiteral("300～500克")},
       {QStringLiteral("水果类"), QStringLiteral("200～350克")}},
      {{QStringLiteral("畜禽肉"), QStringLiteral("40～75克")},
       {QStringLiteral("水产品"), QStringLiteral("40～75克")},
       {QStringLiteral("蛋类"), QStringLiteral("40～50克")}},
      {{QStringLiteral("奶及奶制品"), QStringLiteral("300克")},
       {QStringLiteral("大豆及坚果类"), QStringLiteral("25～35克")}},
      {{QStringLiteral("盐"), QStringLiteral("＜6克")},
       {QStringLiteral("油"), QStringLiteral("25～30克")}},
  };
  return levels;
}

const PagodaGroup& pagodaWater() {
  static const PagodaGroup water{QStringLiteral("水"), QStringLiteral("1500～1700毫升")};
  return water;
}

PagodaPicture::PagodaPicture(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("Image_Pagoda"));
  setMinimumSize(480, 400);
}

void PagodaPicture::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  p.fillRect(rect(), QColor(0xFF, 0xFD, 0xF5));
  const auto& levels = pagodaLevels();
  const int n = int(levels.size());
  // The pagoda takes the left three quarters; the water stands beside it.
  const QRectF area(20, 20, width() * 0.72, height() - 40);
  // At 640 by 520 the area is 460.8 wide and 480 high, which gives five levels of 96 pixels each.
  const double levelHeight = area.height() / n;
  const QColor fills[] = {QColor(0xF3, 0xD9, 0x8B), QColor(0xA9, 0xD8, 0x8E),
                          QColor(0xF2, 0xA6, 0x8C), QColor(0x9F, 0xC9, 0xE8),
                          QColor(0xE6, 0xC8, 0xE8)};
  const double cx = area.center().x();
  QFont nameFont = font();
  // A level of 96 pixels gives about 13.7 points; the floor of 9 takes over below 63 pixels.
  nameFont.setPointSizeF(std::max(9.0, levelHeight / 7));
  nameFont.setBold(true);
  QFont amountFont = nameFont;
  amountFont.setBold(false);
  for (int i = 0; i < n; ++i) {
    // Level 0 is the base: the widest, at the bottom.
    const double bottom = area.bottom() - i * levelHeight;
    // The 6 pixels left free at the top separate a level from the one above it.
    const double top = bottom - levelHeight + 6;
    const double wBottom = area.width() * (1.0 - 0.15 * i);
    // Each level starts as wide as the one below ends, losing 15% of the full width. With five
    // levels the tip keeps 25%; a seventh level would make the width negative.
    const double wTop = area.width() * (1.0 - 0.15 * (i + 1));
    QPainterPath shape;
    shape.moveTo(cx - wBottom / 2, bottom);
    shape.lineTo(cx + wBottom / 2, bottom);
    shape.lineTo(cx + wTop / 2, top);
    shape.lineTo(cx - wTop / 2, top);
    shape.closeSubpath();
    p.setPen(QPen(QColor(0x80, 0x60, 0x30), 1.5));
    p.setBrush(fills[i % 5]);
    p.drawPath(shape);
    const auto& groups = levels[size_t(i)];
    const double w = wTop - 16;
    const double cell = w / groups.size();
    QStringList texts;
    for (const PagodaGroup& g : groups) texts << g.name << g.amount;
    // Names and amounts are each fitted against all texts of the level, so one long text shrinks
    // its neighbours too and the cells of a level look alike.
    const QFont names = fitted(nameFont, texts, cell - 6);
    const QFont amounts = fitted(amountFont, texts, cell - 6);
    for (size_t g = 0; g < groups.size(); ++g) {
      const QRectF r(cx - w / 2 + g * cell, top, cell, bottom - top);
      p.setPen(QColor(0x30, 0x20, 0x10));
      p.setFont(names);
      // The name sits at the bottom of the upper half and the amount at the top of the lower half,
      // so the two lines meet at the middle of the cell whatever the font size.
      p.drawText(r.adjusted(0, 0, 0, -r.height() / 2), Qt::AlignHCenter | Qt::AlignBottom,
                 groups[g].name);
      p.setFont(amounts);
      p.drawText(r.adjusted(0, r.height() / 2, 0, 0), Qt::AlignHCenter | Qt::AlignTop,
                 groups[g].amount);
    }
  }
  // The water beside the base, as a drop.
  const QRectF drop(area.right() + 20, area.bottom() - levelHeight * 1.6,
                    width() - area.right() - 40, levelHeight * 1.6);
  QPainterPath water;
  // Two mirrored curves run from the top centre down to the bottom centre and back. Their control
  // points lie on the edge of the rectangle, so the outline stays inside it.
  water.moveTo(drop.center().x(), drop.top());
  water.cubicTo(drop.right(), drop.center().y(), drop.right(), drop.bottom(), drop.center().x(),
                drop.bottom());
  water.cubicTo(drop.left(), drop.bottom(), drop.left(), drop.center().y(), drop.center().x(),
                drop.top());
  p.setPen(QPen(QColor(0x30, 0x70, 0xB0), 1.5));
  p.setBrush(QColor(0xC8, 0xE4, 0xF8));
  p.drawPath(water);
  p.setPen(QColor(0x10, 0x30, 0x60));
  const QStringList waterTexts{pagodaWater().name, pagodaWater().amount};
  p.setFont(fitted(nameFont, waterTexts, drop.width() * 0.8));
  const QRectF label = drop.adjusted(0, drop.height() * 0.35, 0, 0);
  p.drawText(label.adjusted(0, 0, 0, -label.height() / 2), Qt::AlignHCenter | Qt::AlignBottom,
             pagodaWater().name);
  // The amount as wide as the drop; too wide even in the smallest size, its
  // unit goes on a line of its own.
  const QFont amounts = fitted(amountFont, waterTexts, drop.width() * 0.8);
  QString amount = pagodaWater().amount;
  if (QFontMetricsF(amounts).horizontalAdvance(amount) > drop.width()) {
    // Steps back over the unit to the last digit: "1500～1700毫升" has 11 characters, the scan stops
    // at 9, and the break goes before "毫升". A text without digits, or one ending in a digit, gets
    // no break.
    qsizetype unit = amount.size();
    while (unit > 0 && !amount.at(unit - 1).isDigit()) --unit;
    if (unit > 0 && unit < amount.size()) amount.insert(unit, QLatin1Char('\n'));
  }
  p.setFont(amounts);
  p.drawText(label.adjusted(0, label.height() / 2, 0, 0), Qt::AlignHCenter | Qt::AlignTop, amount);
}

}  // namespace query
