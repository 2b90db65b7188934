#pragma once
// A bar of one of the results charts, as the chart and the chart reports
// draw it: label, value and colour. The charts themselves are widgets.
#include <QString>

namespace evaluation {

struct Rgb {
  int red = 0;
  int green = 0;
  int blue = 0;
  bool operator==(const Rgb&) const = default;
};

struct ChartBar {
  QString label;  // "\n" breaks the label into lines
  double value = 0;
  Rgb colour;
  bool known = true;  // false: no data behind it; no bar is drawn
  bool operator==(const ChartBar&) const = default;
};

}  // namespace evaluation
