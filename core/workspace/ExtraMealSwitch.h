#pragma once

namespace zelk {

// One extra-meal switch beside breakfast (1), lunch (2) or supper (3), as
// core hands it to the window, which gives it its width, caption and hint.
struct ExtraMealSwitch {
  // The switches as the window starts (the hidden ones keep their caption
  // and the energy panels their width), or switched on or off later.
  enum class Look { AtStart, Switched };
  int meal = 1;
  bool shown = false;  // the extra meal's button is shown
  Look look = Look::Switched;
};

}  // namespace zelk
