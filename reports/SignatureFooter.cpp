/*
 * Adds a page footer whose signature label is placed in the middle each time the band is about to
 * print.
 */
#include "reports/SignatureFooter.h"

#include "platform/report/Report.h"

#include <cmath>

namespace reports {

void AddSignatureFooter(report::Report& r, const QString& signature) {
  report::Band& footer = r.band(report::BandKind::PageFooter);
  footer.setHeight(8);
  report::Label& qm = footer.addLabel(QStringLiteral("QRLabel_QM"), 0, 2, signature);
  qm.setAutoSize(true);
  // The label sizes itself to its text, so its place is computed from its current width. A half
  // such as 308.5 goes to 308.
  footer.setBeforePrint([](report::Band& band, const report::PrintContext&) {
    report::Label* l = band.label(QStringLiteral("QRLabel_QM"));
    // Half to even, as the layout always rounded.
    l->setX(std::nearbyint(band.width() / 2 - l->width() / 2));
  });
}

}  // namespace reports
