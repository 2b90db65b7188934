#include "prompting/Reported.h"

#include "platform/dialogs/Dialogs.h"

namespace zelk {

void ReportHandlerError(const QString& text) { ui::error(text); }

}  // namespace zelk
