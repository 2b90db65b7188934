#pragma once
// One update check at a time on a worker thread: log in to the server,
// list the update folder, read the announced version and compare it with
// the program's own. The outcome reaches the thread that owns this object
// through a queued call; the running flag is atomic, as the window thread
// reads it while the worker writes it. Destroying the object aborts a
// running check and waits for the worker.
#include "core/update/UpdateServers.h"

#include <QObject>
#include <atomic>
#include <thread>

namespace zelk::update {

enum class Outcome {
  Newer,          // the server announces a higher version
  Current,        // the announced version is not higher
  NoVersionFile,  // no update text file, or its code is not a number
  LoginRefused,
  Unreachable,
  Aborted,
  Failed,
};

class UpdateCheck : public QObject {
  Q_OBJECT

 public:
  // runningFlag: the flag the program reads at close (its own one when null).
  explicit UpdateCheck(std::atomic<bool>* runningFlag = nullptr, QObject* parent = nullptr);
  ~UpdateCheck() override;

  // Starts a check against the server, comparing with ownCode. False when a
  // check runs already.
  bool start(const UpdateServer& server, qint64 ownCode, const ftp::Timeouts& timeouts = {});
  // Ends a running check at the transfer's next poll; its outcome is Aborted.
  void abort() { abort_ = true; }
  bool running() const { return running_->load(); }

 signals:
  // listed: the announced code (0 when none was read).
  void finished(zelk::update::Outcome outcome, qint64 listed);

 private:
  void join();

  std::atomic<bool> ownFlag_{false};
  std::atomic<bool>* running_;
  std::atomic<bool> abort_{false};
  std::thread worker_;
};

}  // namespace zelk::update
