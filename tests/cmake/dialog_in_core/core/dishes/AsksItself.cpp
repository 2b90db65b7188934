// A core source that shows a dialog itself instead of asking its prompter:
// the boundary check refuses the tree it is in.
#include "core/routines/Outcome.h"
#include "platform/dialogs/Dialogs.h"
