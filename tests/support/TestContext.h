#pragma once
// The run context a test makes where the program's main() makes one: a
// fixture (or test) owns a zelk::AppContext, fresh with the program's
// defaults for every test, and hands it to the data module, the workspace,
// the day files and the windows it builds, so no test leaves state behind
// for the next.
#include "core/context/AppContext.h"
#include "core/context/FlagGuard.h"
#include "core/datamodule/DataModule.h"
#include "platform/dialogs/Dialogs.h"
#include "prompting/DialogPrompter.h"

#include <memory>

// A data module that asks through the test's dialogs (scripted, or the real
// ones answered by a timer) as the program's asks through its own; it holds
// its prompter, so it can be dropped as one.
class DialogDataModule : private zelk::DialogPrompter, public DataModule {
 public:
  DialogDataModule(zelk::AppContext& ctx, ui::Dialogs& dialogs)
      : zelk::DialogPrompter(dialogs), DataModule(ctx, *this) {}
};

// The data module over a test's context and the dialogs the test owns, as
// main() creates it.
inline std::unique_ptr<DataModule> makeDataModule(zelk::AppContext& ctx, ui::Dialogs& dialogs) {
  return std::make_unique<DialogDataModule>(ctx, dialogs);
}
