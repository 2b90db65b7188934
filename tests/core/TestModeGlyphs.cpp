// The mode button's two glyphs the build draws into SdbFile/Image: pictures
// a BMP reader opens, of the size the button shows, on one flat background
// (the bottom-left pixel's colour) and not the same picture twice.
#include "tests/support/TempAppDir.h"

#include <QImage>
#include <QImageReader>
#include <gtest/gtest.h>

namespace {

QImage glyph(const char* name) {
  QImageReader reader(buildDir() + QStringLiteral("/Zelkor/SdbFile/Image/") + QString::fromLatin1(name));
  EXPECT_EQ(reader.format(), QByteArray("bmp")) << name;
  return reader.read();
}

TEST(ModeGlyphs, TwoDrawnBitmapsOnAFlatBackground) {
  const QImage recipe = glyph("Move1.BMP");
  const QImage list = glyph("Move2.BMP");
  for (const QImage* image : {&recipe, &list}) {
    ASSERT_FALSE(image->isNull());
    EXPECT_EQ(image->size(), QSize(32, 32));
    const QRgb background = image->pixel(0, image->height() - 1);
    // The corners are background; a good part of the picture is drawn.
    for (const QPoint corner : {QPoint(0, 0), QPoint(31, 0), QPoint(0, 31)})
      EXPECT_EQ(image->pixel(corner), background);
    int drawn = 0;
    for (int y = 0; y < image->height(); ++y)
      for (int x = 0; x < image->width(); ++x) drawn += image->pixel(x, y) != background;
    EXPECT_GT(drawn, 32 * 32 / 5);
  }
  EXPECT_NE(recipe, list);
}

}  // namespace
