/*
 * Hands the text unchanged to the prompter's error display.
 */
#include "prompting/Reported.h"

namespace zelk {

void ReportHandlerError(Prompter& prompter, const QString& text) { prompter.error(text); }

}  // namespace zelk
