#pragma once
// Sets a busy flag to 1 for the lifetime of the guard and back to 0 on every
// exit path. The flags are fields of the objects that own them.
namespace zelk {

class FlagGuard {
 public:
  explicit FlagGuard(int& flag) : flag_(flag) { flag_ = 1; }
  ~FlagGuard() { flag_ = 0; }
  FlagGuard(const FlagGuard&) = delete;
  FlagGuard& operator=(const FlagGuard&) = delete;

 private:
  int& flag_;
};

}  // namespace zelk
