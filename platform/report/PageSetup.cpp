#include "platform/report/PageSetup.h"

namespace report {

PageSetup PageSetup::a4(QPageLayout::Orientation orientation, const QMarginsF& marginsMm) {
  return PageSetup(QPageSize::A4, orientation, marginsMm);
}

PageSetup PageSetup::b5(QPageLayout::Orientation orientation, const QMarginsF& marginsMm) {
  return PageSetup(QPageSize::JisB5, orientation, marginsMm);
}

QSizeF PageSetup::paperSizeMm() const {
  const QSizeF size = QPageSize(paper_).size(QPageSize::Millimeter);
  return orientation_ == QPageLayout::Landscape ? size.transposed() : size;
}

QRectF PageSetup::contentRectMm() const {
  const QSizeF size = paperSizeMm();
  return QRectF(margins_.left(), margins_.top(), size.width() - margins_.left() - margins_.right(),
                size.height() - margins_.top() - margins_.bottom());
}

QPageLayout PageSetup::pageLayout() const {
  // The report places everything itself from the paper's corner, so the
  // printer gets no margins of its own.
  return QPageLayout(QPageSize(paper_), orientation_, QMarginsF(), QPageLayout::Millimeter);
}

}  // namespace report
