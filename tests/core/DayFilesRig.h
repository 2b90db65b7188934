#pragma once
// The objects behind the file menu on a temporary application folder with
// scripted dialogs: a run context, the data module, a window view that shows
// nothing, the workspace and the day files. File-menu fixtures derive from it.
#include "core/context/AppContext.h"
#include "core/datamodule/DataModule.h"
#include "core/dayfiles/DayFiles.h"
#include "core/workspace/MainWindowView.h"
#include "core/workspace/Workspace.h"
#include "platform/dialogs/ScriptedDialogs.h"
#include "prompting/DialogPrompter.h"
#include "tests/support/TempAppDir.h"

struct DayFilesRig {
  TempAppDir app;
  ui::ScriptedDialogsScope dialogs;
  zelk::AppContext ctx{app.path()};
  zelk::DialogPrompter prompter{*dialogs};
  DataModule dm{ctx, prompter};
  zelk::MainWindowView view;
  zelk::Workspace ws{ctx, dm, view};
  zelk::DayFiles files{ctx, dm, ws, view};
};
