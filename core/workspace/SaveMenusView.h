#pragma once
// The save items of the day record window's menus as the logic drives
// them. The default does nothing.

namespace zelk {

class SaveMenusView {
 public:
  virtual ~SaveMenusView() = default;

  // The save items of the file menu and both grid menus, with the clearing
  // items that go with them.
  virtual void enableSaveMenus(bool enabled) { (void)enabled; }
};

}  // namespace zelk
