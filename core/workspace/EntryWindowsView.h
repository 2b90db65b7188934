#pragma once
// The entry windows embedded in the day record window as the logic asks
// after them. By default none is open.

namespace zelk {

class EntryWindowsView {
 public:
  virtual ~EntryWindowsView() = default;

  virtual bool anyEntryWindowOpen() const { return false; }
  virtual void closeEntryWindows() {}
};

}  // namespace zelk
