#pragma once
// The footer with the software signature that the day and dish reports print
// on every page.
#include <QString>

namespace report {
class Report;
}

namespace reports {

// The signature centred in the footer on every page (label QRLabel_QM).
void AddSignatureFooter(report::Report& r, const QString& signature);

}  // namespace reports
