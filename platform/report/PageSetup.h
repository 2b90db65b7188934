#pragma once
// Paper, orientation and margins of a report, all in millimetres. B5 is the
// Japanese B5 of 182 × 257 mm, the size the Chinese B5 reports were laid
// out on, not the ISO 176 × 250 mm.
#include <QMarginsF>
#include <QPageLayout>
#include <QPageSize>
#include <QRectF>
#include <QSizeF>

namespace report {

class PageSetup {
 public:
  PageSetup() = default;
  PageSetup(QPageSize::PageSizeId paper, QPageLayout::Orientation orientation,
            const QMarginsF& marginsMm)
      : paper_(paper), orientation_(orientation), margins_(marginsMm) {}

  static PageSetup a4(QPageLayout::Orientation orientation, const QMarginsF& marginsMm = {});
  static PageSetup b5(QPageLayout::Orientation orientation, const QMarginsF& marginsMm = {});

  QPageSize::PageSizeId paper() const { return paper_; }
  QPageLayout::Orientation orientation() const { return orientation_; }
  // left, top, right, bottom as QMarginsF orders them.
  const QMarginsF& margins() const { return margins_; }
  void setMargins(const QMarginsF& marginsMm) { margins_ = marginsMm; }
  void setOrientation(QPageLayout::Orientation o) { orientation_ = o; }

  // The paper as it lies: landscape swaps the sides.
  QSizeF paperSizeMm() const;
  // The part of the paper inside the margins.
  QRectF contentRectMm() const;
  QPageLayout pageLayout() const;

 private:
  QPageSize::PageSizeId paper_ = QPageSize::A4;
  QPageLayout::Orientation orientation_ = QPageLayout::Portrait;
  QMarginsF margins_;
};

}  // namespace report
