#pragma once
// Points where a test may stop the program in the middle of an operation:
// killed there, or held open while the window's events go on. They do
// nothing unless their variable is set, and nothing at all in a build
// without ZELK_TEST_HOOKS.

namespace zelk {

class WorkProgress;

// With ZELK_ABORT_AT=<point> in the environment the program aborts when it
// passes that point.
void AbortPointForTests(const char* point);
// With ZELK_HOLD_AT=<point> and ZELK_HOLD_UNTIL=<file> in the environment the
// program waits when it passes that point until the file exists, telling the
// progress all the while, so that the window's events go on.
void HoldPointForTests(const char* point, WorkProgress* progress);

}  // namespace zelk
