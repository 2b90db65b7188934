#pragma once
// How far a long operation has got (a save, an open, an import), told by the
// loops that do its work and heard by whoever runs it: the window shows it
// and lets its events run from there, so a long operation never freezes the
// window. A loop calls Step() for each row; the listener hears at the start
// of each stage and then at most every kQuietMs. What those events may do is
// bounded by the window's busy flags (BusyGuard) and its input block: no
// other operation starts on the tables meanwhile.
#include <QElapsedTimer>

#include <functional>
#include <utility>

namespace zelk {

class WorkProgress {
 public:
  static constexpr int kQuietMs = 40;
  // done of total steps of the stage under way.
  using Listener = std::function<void(qint64 done, qint64 total)>;

  void setListener(Listener listener) { listener_ = std::move(listener); }
  // A stage of total steps begins.
  void stage(qint64 total) {
    done_ = 0;
    total_ = total;
    tell();
  }
  void step() {
    ++done_;
    if (listener_ && clock_.hasExpired(kQuietMs)) tell();
  }
  // The listener hears again (at most every kQuietMs) with nothing done:
  // a wait that must not freeze the window.
  void pulse() {
    if (listener_ && clock_.hasExpired(kQuietMs)) tell();
  }
  // The stage got to done of its steps (a loop that counts in larger units
  // than one step at a time).
  void reach(qint64 done) {
    done_ = done;
    if (listener_ && clock_.hasExpired(kQuietMs)) tell();
  }

 private:
  void tell() {
    clock_.start();
    if (listener_) listener_(done_, total_);
  }

  Listener listener_;
  QElapsedTimer clock_;
  qint64 done_ = 0;
  qint64 total_ = 0;
};

// The loops take the progress by pointer: null when nobody listens.
inline void Stage(WorkProgress* progress, qint64 total) {
  if (progress) progress->stage(total);
}
inline void Step(WorkProgress* progress) {
  if (progress) progress->step();
}

}  // namespace zelk
