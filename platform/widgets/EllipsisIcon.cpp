/*
 * Paints black 2 by 2 squares, 4 pixels apart, onto a transparent 16 by 16 pixmap.
 */
#include "platform/widgets/EllipsisIcon.h"

#include <QPainter>
#include <QPixmap>

namespace ui {

QIcon EllipsisIcon() {
  QPixmap pixmap(16, 16);
  pixmap.fill(Qt::transparent);
  QPainter painter(&pixmap);
  for (int x : {3, 7, 11}) painter.fillRect(x, 11, 2, 2, Qt::black);
  return QIcon(pixmap);
}

}  // namespace ui
