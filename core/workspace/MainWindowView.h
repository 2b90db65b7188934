#pragma once
// The day record window as the workspace, the lifecycle and the day files
// see it: its parts, each a view of its own (the day grids, the meals, the
// results area, the save menus, the embedded entry windows, the frame). The
// window's controllers implement them part by part; a part not given does
// nothing, so the logic and its tests run without widgets.
#include "core/workspace/DayGridsView.h"
#include "core/workspace/EntryWindowsView.h"
#include "core/workspace/MealsView.h"
#include "core/workspace/ResultsView.h"
#include "core/workspace/SaveMenusView.h"
#include "core/workspace/WindowFrameView.h"

namespace zelk {

class MainWindowView {
 public:
  struct Parts {
    DayGridsView* grids = nullptr;
    MealsView* meals = nullptr;
    ResultsView* results = nullptr;
    SaveMenusView* saveMenus = nullptr;
    EntryWindowsView* entryWindows = nullptr;
    WindowFrameView* frame = nullptr;
  };

  MainWindowView() = default;
  explicit MainWindowView(const Parts& parts) : parts_(parts) {}
  // The window's parts once they exist (those left empty do nothing).
  void setParts(const Parts& parts) { parts_ = parts; }

  DayGridsView& grids() const { return parts_.grids ? *parts_.grids : none().grids; }
  MealsView& meals() const { return parts_.meals ? *parts_.meals : none().meals; }
  ResultsView& results() const { return parts_.results ? *parts_.results : none().results; }
  SaveMenusView& saveMenus() const { return parts_.saveMenus ? *parts_.saveMenus : none().saveMenus; }
  EntryWindowsView& entryWindows() const { return parts_.entryWindows ? *parts_.entryWindows : none().entryWindows; }
  WindowFrameView& frame() const { return parts_.frame ? *parts_.frame : none().frame; }

 private:
  struct None {
    DayGridsView grids;
    MealsView meals;
    ResultsView results;
    SaveMenusView saveMenus;
    EntryWindowsView entryWindows;
    WindowFrameView frame;
  };
  None& none() const { return none_; }

  Parts parts_;
  // What a part not given answers with; each view keeps its own.
  mutable None none_;
};

}  // namespace zelk
