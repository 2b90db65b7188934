// Build step: the glyphs of the day window's mode button, drawn here so that
// the application folder carries pictures of our own.
//   zelk_makeglyphs <application folder>
// SdbFile/Image/Move1.BMP shows while the day is in recipe mode: a bowl (the
// dish grid is open) and a chevron to the left (a click folds the dish grid
// away). SdbFile/Image/Move2.BMP shows in ingredient-list mode: a list of
// foods and a chevron to the right (a click opens the dish grid again). Both
// are 32 x 32, 24 bits; the background is one flat colour, the colour of the
// bottom-left pixel, for a loader that masks it out.
#include <QDir>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QString>

#include <cstdio>

namespace {

constexpr int kSize = 32;
const QColor kBackground(240, 240, 240);
const QColor kInk(64, 64, 64);
const QColor kChevron(32, 96, 176);

QImage canvas() {
  QImage image(kSize, kSize, QImage::Format_RGB32);
  image.fill(kBackground);
  return image;
}

// A chevron at the bottom-right corner; pointing left when left is true.
void drawChevron(QPainter& p, bool left) {
  QPen pen(kChevron, 2.4, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
  p.setPen(pen);
  p.setBrush(Qt::NoBrush);
  const double tipX = left ? 23.0 : 29.0;
  const double backX = left ? 29.0 : 23.0;
  QPainterPath path;
  path.moveTo(backX, 21.0);
  path.lineTo(tipX, 25.5);
  path.lineTo(backX, 30.0);
  p.drawPath(path);
}

// Recipe mode: a steaming bowl with chopsticks.
QImage recipeGlyph() {
  QImage image = canvas();
  QPainter p(&image);
  p.setRenderHint(QPainter::Antialiasing);
  // Steam.
  p.setPen(QPen(QColor(150, 150, 150), 1.4, Qt::SolidLine, Qt::RoundCap));
  for (double x : {8.0, 13.0, 18.0}) {
    QPainterPath steam;
    steam.moveTo(x, 11.0);
    steam.cubicTo(x - 2.0, 8.5, x + 2.0, 6.5, x, 3.5);
    p.drawPath(steam);
  }
  // Chopsticks resting across the bowl.
  p.setPen(QPen(QColor(150, 96, 40), 1.6, Qt::SolidLine, Qt::RoundCap));
  p.drawLine(QPointF(15.0, 14.0), QPointF(26.0, 4.0));
  p.drawLine(QPointF(17.0, 14.5), QPointF(28.0, 6.0));
  // The bowl: its rim and its body.
  QPainterPath body;
  body.moveTo(1.5, 13.0);
  body.lineTo(24.5, 13.0);
  body.cubicTo(24.5, 20.0, 19.0, 24.0, 13.0, 24.0);
  body.cubicTo(7.0, 24.0, 1.5, 20.0, 1.5, 13.0);
  body.closeSubpath();
  p.setPen(QPen(kInk, 1.2));
  p.setBrush(QColor(200, 64, 48));
  p.drawPath(body);
  p.setBrush(QColor(250, 236, 200));
  p.drawEllipse(QRectF(1.5, 11.0, 23.0, 4.0));
  // The foot.
  p.setBrush(QColor(200, 64, 48));
  p.drawRect(QRectF(9.0, 24.0, 8.0, 2.5));
  drawChevron(p, true);
  return image;
}

// Ingredient-list mode: a list of foods, each line with a green leaf.
QImage listGlyph() {
  QImage image = canvas();
  QPainter p(&image);
  p.setRenderHint(QPainter::Antialiasing);
  // The sheet.
  p.setPen(QPen(kInk, 1.2));
  p.setBrush(Qt::white);
  p.drawRect(QRectF(2.5, 1.5, 19.0, 25.0));
  for (int row = 0; row < 4; ++row) {
    const double y = 6.5 + row * 5.5;
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(64, 160, 64));
    p.drawEllipse(QRectF(5.0, y - 1.75, 3.5, 3.5));
    p.setPen(QPen(kInk, 1.4, Qt::SolidLine, Qt::FlatCap));
    p.drawLine(QPointF(10.5, y), QPointF(row % 2 ? 16.5 : 19.0, y));
  }
  drawChevron(p, false);
  return image;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: zelk_makeglyphs <application folder>\n");
    return 1;
  }
  const QString folder = QDir(QString::fromLocal8Bit(argv[1])).absoluteFilePath(QStringLiteral("SdbFile/Image"));
  if (!QDir().mkpath(folder)) {
    std::fprintf(stderr, "zelk_makeglyphs: cannot make %s\n", qPrintable(folder));
    return 1;
  }
  const struct {
    const char* name;
    QImage image;
  } glyphs[] = {{"Move1.BMP", recipeGlyph()}, {"Move2.BMP", listGlyph()}};
  for (const auto& glyph : glyphs) {
    const QString path = folder + QLatin1Char('/') + QString::fromLatin1(glyph.name);
    if (!glyph.image.save(path, "BMP")) {
      std::fprintf(stderr, "zelk_makeglyphs: cannot write %s\n", qPrintable(path));
      return 1;
    }
  }
  return 0;
}
