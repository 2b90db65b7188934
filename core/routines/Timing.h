#pragma once
// Waiting with event processing, and the display-mode switch.
#include <QString>

namespace zelk {

// Processes events until the given time has passed since the call (at least
// one round).
void WaitMs(int milliseconds);

// The program never changes the user's display resolution; it reports that
// the switch did not happen, and callers keep their layout for the screen.
bool SetDisplayMode(int width, int height);

}  // namespace zelk
