#pragma once
// The row of the reference-intake table that serves a person: rows 1 to 27
// by age band, pregnancy stage and lactation.
#include <QString>

namespace zelk {

// Row 1..27. Lactation (any mark) wins over pregnancy, pregnancy over age.
// Ages fall into their bands: below 0.5 row 1, below 1 row 2, 1 to 18 by
// whole years (row = years + 2), then 20 up to 50, 21 from 50, 22 from 65
// and 23 from 80. A pregnant person without a known stage gets the adult
// row 20.
int DriRowNumber(double age, const QString& pregnantMark, const QString& lactatingMark,
                 const QString& pregnancyStage);

}  // namespace zelk
