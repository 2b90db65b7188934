#pragma once
// The run context a test makes where the program's main() makes one: a
// fixture (or test) owns a zelk::AppContext, fresh with the program's
// defaults for every test, and hands it to the data module, the workspace,
// the day files and the windows it builds, so no test leaves state behind
// for the next.
#include "core/context/AppContext.h"
#include "core/context/FlagGuard.h"
#include "core/datamodule/DataModule.h"
#include "prompting/DialogPrompter.h"

#include <memory>

// A data module that asks through the dialogs (scripted in a test) as the
// program's does; it holds its prompter, so it can be dropped as one.
class DialogDataModule : private zelk::DialogPrompter, public DataModule {
 public:
  explicit DialogDataModule(zelk::AppContext& ctx) : DataModule(ctx, *this) {}
};

// The data module over a test's context, as main() creates it.
inline std::unique_ptr<DataModule> makeDataModule(zelk::AppContext& ctx) {
  return std::make_unique<DialogDataModule>(ctx);
}
