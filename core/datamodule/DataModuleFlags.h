#pragma once
// The busy flags that keep the data module's table events quiet while other
// code rewrites, refilters or rebuilds the day and library tables. 0 at rest;
// set through zelk::FlagGuard. Each is named after the control that carried
// it in the original window layout.
namespace zelk {

struct DataModuleFlags {
  int refresh = 0;            // Panel84: a results refresh or bulk change runs
  int resultsSwitch = 0;      // tTabSet_Show: amount changes are not recalculated; a picker is open
  int bulkWrite = 0;          // Panel_T55: amount changes are not recalculated
  int ignoreNextGridKey = 0;  // Panel7: the grid ignores the Enter key that committed an amount
  int bulkRecompute = 0;      // FPanel_T0P12: no per-row refresh
  int summaryBuild = 0;       // FPanel_T0P13
  int categoryFill = 0;       // FlatButton0
  int dishRewrite = 1;        // Panel15: 1 until the library's names are loaded
  int libraryLoading = 0;     // the dish library window is loading
  int textRewrite = 0;        // the dish text table is being rewritten
  int pickListTarget = 0;     // FPanel_BTJ7: 0 day food, 1 library ingredient, 2 whole library dish
};

}  // namespace zelk
