/*
 * Lists the server's update folder on a worker thread, reduces the listing to one outcome and
 * delivers it through a queued finished signal. The running flag, the caller's or the object's
 * own, admits one check at a time, and the abort flag tells the worker to give up.
 */
#include "core/update/UpdateCheck.h"

#include "core/update/UpdateVersion.h"

#include <QMetaObject>

namespace zelk::update {

UpdateCheck::UpdateCheck(std::atomic<bool>* runningFlag, QObject* parent)
    : QObject(parent), running_(runningFlag ? runningFlag : &ownFlag_) {}

UpdateCheck::~UpdateCheck() {
  // Set before the join, so the listing's callback reports the abort while the destructor waits.
  abort_ = true;
  join();
}

void UpdateCheck::join() {
  if (worker_.joinable()) worker_.join();
}

bool UpdateCheck::start(const UpdateServer& server, qint64 ownCode, const ftp::Timeouts& timeouts) {
  // The exchange tests and claims the flag in one step, so two simultaneous callers cannot both go
  // on.
  if (running_->exchange(true)) return false;
  // The previous worker has cleared the flag and is about to end.
  join();
  abort_ = false;
  worker_ = std::thread([this, server, ownCode, timeouts] {
    const ftp::Listing listing =
        ftp::listFolder(server.server, server.folder, timeouts, [this] { return abort_.load(); });
    Outcome outcome = Outcome::Failed;
    qint64 listed = 0;
    switch (listing.status) {
      case ftp::Status::Ok: {
        const std::optional<qint64> code = ListedUpdateVersion(listing.lines);
        if (!code)
          outcome = Outcome::NoVersionFile;
        else {
          listed = *code;
          outcome = IsNewer(ownCode, listed) ? Outcome::Newer : Outcome::Current;
        }
        break;
      }
      case ftp::Status::LoginRefused: outcome = Outcome::LoginRefused; break;
      case ftp::Status::Unreachable: outcome = Outcome::Unreachable; break;
      case ftp::Status::Aborted: outcome = Outcome::Aborted; break;
      case ftp::Status::TooLarge:
      case ftp::Status::Failed: outcome = Outcome::Failed; break;
    }
    // An abort that arrives after the listing returned still overrides its result.
    if (abort_ && outcome != Outcome::Aborted) outcome = Outcome::Aborted;
    // Cleared before the signal is posted, so a handler of finished can call start again at once.
    running_->store(false);
    // Dropped with the object if it goes first: the destructor joins this
    // thread before the object's posted events are discarded.
    QMetaObject::invokeMethod(
        this, [this, outcome, listed] { emit finished(outcome, listed); }, Qt::QueuedConnection);
  });
  return true;
}

}  // namespace zelk::update
