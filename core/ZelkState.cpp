/*
 * Keeps the single state object that callers share by reference.
 */
#include "core/ZelkState.h"

namespace zelk {

// Built on the first call, so static initializers may call it too.
ZelkState& state() {
  static ZelkState s;
  return s;
}

}  // namespace zelk
