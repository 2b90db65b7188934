#include "platform/instance/RunOnce.h"

#include <QCoreApplication>
#include <QByteArray>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QSocketNotifier>
#include <QThread>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <memory>
#include <vector>

namespace runonce {
namespace {

// A start that finds the guard taken but cannot reach the holder (it is
// just starting or just ending) tries again for this long.
constexpr int kHolderWaitMs = 2500;
constexpr int kRetryMs = 50;
constexpr int kConnectMs = 250;
// A request is one short line; a peer that sends more without ending it is
// cut off.
constexpr qsizetype kMaxRequest = 256;

const QByteArray kRestoreRequest = "restore\n";
const QByteArray kRestoredReply = "ok\n";
// The holder is saving and ends when the save is done.
const QByteArray kBusyReply = "busy\n";
// The installer asks who holds the guard, and asks a running ZELK to close
// the way the user closes it (so that its save questions run).
const QByteArray kWhoRequest = "who\n";
const QByteArray kCloseRequest = "close\n";
const QByteArray kClosingReply = "closing\n";

// A file descriptor closed when its owner goes.
class Fd {
 public:
  Fd() = default;
  explicit Fd(int fd) : fd_(fd) {}
  Fd(const Fd&) = delete;
  Fd& operator=(const Fd&) = delete;
  Fd(Fd&& other) noexcept : fd_(other.release()) {}
  Fd& operator=(Fd&& other) noexcept {
    if (this != &other) reset(other.release());
    return *this;
  }
  ~Fd() { reset(); }
  int release() {
    const int fd = fd_;
    fd_ = -1;
    return fd;
  }
  int get() const { return fd_; }
  bool valid() const { return fd_ >= 0; }
  void reset(int fd = -1) {
    if (fd_ >= 0) ::close(fd_);
    fd_ = fd;
  }

 private:
  int fd_ = -1;
};

bool fillAddress(const QString& path, sockaddr_un& address) {
  const QByteArray name = QFile::encodeName(path);
  std::memset(&address, 0, sizeof address);
  address.sun_family = AF_UNIX;
  if (name.isEmpty() || size_t(name.size()) >= sizeof address.sun_path) return false;
  std::memcpy(address.sun_path, name.constData(), size_t(name.size()));
  return true;
}

// Writes all of `bytes`; false when the peer went away.
bool sendAll(int fd, const QByteArray& bytes) {
  qsizetype done = 0;
  while (done < bytes.size()) {
    const ssize_t n = ::send(fd, bytes.constData() + done, size_t(bytes.size() - done), MSG_NOSIGNAL);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
      pollfd p{fd, POLLOUT, 0};
      if (::poll(&p, 1, kConnectMs) <= 0) return false;
      continue;
    }
    if (n <= 0) return false;
    done += n;
  }
  return true;
}

// One connection of a later start to the holder: its request line is read
// as it comes, answered, and the connection closed.
struct Connection {
  Connection() = default;
  Connection(const Connection&) = delete;
  Connection& operator=(const Connection&) = delete;
  // The notifier may be the one calling: it goes when control is back in
  // the event loop.
  ~Connection() {
    if (!notifier) return;
    notifier->setEnabled(false);
    notifier.release()->deleteLater();
  }

  Fd fd;
  std::unique_ptr<QSocketNotifier> notifier;
  QByteArray received;
};

// The per-user runtime folder is private to the user; without one the
// shared temporary folder serves, the user id in the name keeping users apart.
QString baseFolder() {
  const QString runtime = QString::fromLocal8Bit(qgetenv("XDG_RUNTIME_DIR"));
  if (!runtime.isEmpty() && QFileInfo(runtime).isDir()) return runtime;
  return QDir::tempPath();
}

QString baseName() {
  return QString::fromLatin1(kInstanceName) + QLatin1Char('-') + QString::number(::getuid());
}

// A connection to the holder, made within kConnectMs; invalid when there is
// none to be had.
Fd connectToHolder(const QString& path) {
  sockaddr_un address;
  if (!fillAddress(path, address)) return Fd();
  Fd fd(::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0));
  if (!fd.valid()) return Fd();
  int rc;
  do {
    rc = ::connect(fd.get(), reinterpret_cast<const sockaddr*>(&address), sizeof address);
  } while (rc != 0 && errno == EINTR);
  if (rc == 0) return fd;
  if (errno != EINPROGRESS) return Fd();
  pollfd p{fd.get(), POLLOUT, 0};
  int error = 0;
  socklen_t length = sizeof error;
  if (::poll(&p, 1, kConnectMs) <= 0 ||
      ::getsockopt(fd.get(), SOL_SOCKET, SO_ERROR, &error, &length) != 0 || error != 0)
    return Fd();
  return fd;
}

// Sends one request line on a connected socket and waits for the one-line
// answer; empty when the holder did not answer in time. `dropped` tells
// whether the holder closed the connection without answering.
QByteArray requestLine(int fd, const QByteArray& request, int waitMs, bool* dropped = nullptr) {
  if (dropped) *dropped = false;
  if (!sendAll(fd, request)) {
    if (dropped) *dropped = true;
    return QByteArray();
  }
  QByteArray received;
  QElapsedTimer timer;
  timer.start();
  for (;;) {
    const qsizetype end = received.indexOf('\n');
    if (end >= 0) return received.left(end + 1);
    if (received.size() > kMaxRequest) return QByteArray();
    const qint64 left = waitMs - timer.elapsed();
    if (left <= 0) return QByteArray();
    pollfd p{fd, POLLIN, 0};
    const int ready = ::poll(&p, 1, static_cast<int>(left));
    if (ready < 0 && errno == EINTR) continue;
    if (ready <= 0) return QByteArray();
    char buffer[kMaxRequest];
    const ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
    if (n < 0 && (errno == EINTR || errno == EAGAIN || errno == EWOULDBLOCK)) continue;
    if (n <= 0) {
      if (dropped) *dropped = true;
      return QByteArray();
    }
    received.append(buffer, n);
  }
}

// One request line and its one-line answer; empty when the holder did not
// answer in time.
QByteArray exchange(const QString& path, const QByteArray& request, int waitMs) {
  const Fd fd = connectToHolder(path);
  if (!fd.valid()) return QByteArray();
  return requestLine(fd.get(), request, waitMs);
}

// True when another open of the lock file holds the lock: a fresh open of
// it cannot take the lock.
bool heldElsewhere(const QString& lockPath) {
  const Fd lock(
      ::open(QFile::encodeName(lockPath).constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600));
  if (!lock.valid()) return false;
  if (::flock(lock.get(), LOCK_EX | LOCK_NB) == 0) {
    ::flock(lock.get(), LOCK_UN);
    return false;
  }
  return errno == EWOULDBLOCK;
}

enum class Answer { Restored, Saving, Slow, Unreachable };

Answer askHolder(const QString& path, int waitMs) {
  const Fd fd = connectToHolder(path);
  if (!fd.valid()) return Answer::Unreachable;
  bool dropped = false;
  const QByteArray answer = requestLine(fd.get(), kRestoreRequest, waitMs, &dropped);
  if (answer == kRestoredReply) return Answer::Restored;
  if (answer == kBusyReply) return Answer::Saving;
  // Still connected: the holder lives but is busy and will come to the front
  // when it gets to the request. Dropped: it is ending.
  return dropped ? Answer::Unreachable : Answer::Slow;
}

}  // namespace

struct InstanceGuard::State {
  bool opened = false;
  int lockFd = -1;
  bool held = false;
  QString serverPath;
  Fd server;
  std::unique_ptr<QSocketNotifier> serverNotifier;
  std::vector<std::shared_ptr<Connection>> connections;
  InstanceRequests requests;

  // Closes the connection and forgets it; whoever is answering it holds it
  // until done.
  void dropConnection(Connection* connection) {
    connection->notifier->setEnabled(false);
    connection->fd.reset();
    for (auto it = connections.begin(); it != connections.end(); ++it)
      if (it->get() == connection) {
        connections.erase(it);
        return;
      }
  }

  void reply(Connection* connection, const QByteArray& answer) {
    sendAll(connection->fd.get(), answer);
    dropConnection(connection);
  }

  void answerRequest(Connection* connection, const QByteArray& line) {
    // One request per connection: nothing more is read while it is answered
    // (a close request may run the save questions' own event loop).
    connection->notifier->setEnabled(false);
    if (line == kWhoRequest) {
      reply(connection, QFileInfo(QCoreApplication::applicationFilePath()).fileName().toUtf8() +
                            ' ' + QByteArray::number(qint64(::getpid())) + '\n');
      return;
    }
    if (line == kCloseRequest) {
      if (requests.close) requests.close();
      reply(connection, kClosingReply);
      return;
    }
    if (line != kRestoreRequest) {
      dropConnection(connection);
      return;
    }
    bool busy = false;
    try {
      if (requests.restore) requests.restore();
      busy = requests.busy && requests.busy();
    } catch (...) {
      // A request of another process must not take the holder down.
    }
    reply(connection, busy ? kBusyReply : kRestoredReply);
  }

  void readRequest(const std::shared_ptr<Connection>& held) {
    Connection* connection = held.get();
    if (!connection->fd.valid()) return;
    char buffer[kMaxRequest + 1];
    for (;;) {
      const ssize_t n = ::recv(connection->fd.get(), buffer, sizeof buffer, 0);
      if (n < 0 && errno == EINTR) continue;
      if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) break;
      if (n <= 0) {  // the peer went away before its request was complete
        dropConnection(connection);
        return;
      }
      connection->received.append(buffer, n);
      const qsizetype end = connection->received.indexOf('\n');
      if (end >= 0) {
        if (end >= kMaxRequest) {
          dropConnection(connection);
          return;
        }
        answerRequest(connection, connection->received.left(end + 1));
        return;
      }
      if (connection->received.size() > kMaxRequest) {
        dropConnection(connection);
        return;
      }
    }
  }

  void acceptRequests() {
    if (!server.valid()) return;
    for (;;) {
      const int fd = ::accept4(server.get(), nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
      if (fd < 0) {
        if (errno == EINTR) continue;
        return;
      }
      auto connection = std::make_shared<Connection>();
      connection->fd.reset(fd);
      connection->notifier = std::make_unique<QSocketNotifier>(fd, QSocketNotifier::Read);
      std::weak_ptr<Connection> weak = connection;
      // The connection's notifier goes before the state does (unlock()).
      QObject::connect(connection->notifier.get(), &QSocketNotifier::activated, [this, weak] {
        if (const auto c = weak.lock()) readRequest(c);
      });
      connections.push_back(connection);
      readRequest(connection);
    }
  }

  void unlock() {
    if (server.valid()) {
      serverNotifier.reset();
      server.reset();
      ::unlink(QFile::encodeName(serverPath).constData());
    }
    connections.clear();
    if (held && lockFd >= 0) ::flock(lockFd, LOCK_UN);
    held = false;
  }

  // Only the lock holder listens; any socket file found now is a leftover of
  // a holder that ended without closing it. The socket is the user's alone.
  bool startServer() {
    sockaddr_un address;
    if (!fillAddress(serverPath, address)) return false;
    const QByteArray path = QFile::encodeName(serverPath);
    ::unlink(path.constData());
    Fd listening(::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0));
    if (!listening.valid()) return false;
    if (::bind(listening.get(), reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0)
      return false;
    if (::chmod(path.constData(), S_IRUSR | S_IWUSR) != 0 || ::listen(listening.get(), 16) != 0) {
      ::unlink(path.constData());
      return false;
    }
    server = std::move(listening);
    serverNotifier = std::make_unique<QSocketNotifier>(server.get(), QSocketNotifier::Read);
    QObject::connect(serverNotifier.get(), &QSocketNotifier::activated,
                     [this] { acceptRequests(); });
    return true;
  }
};

InstanceGuard::InstanceGuard() : state_(std::make_unique<State>()) {}

InstanceGuard::~InstanceGuard() { close(); }

void InstanceGuard::open() {
  State& g = *state_;
  if (g.opened) return;
  g.opened = true;
  g.serverPath = InstanceServerPath();
  const QByteArray lockPath = QFile::encodeName(InstanceLockPath());
  // Not inherited by programs this one starts, so a successor never holds
  // its predecessor's lock.
  g.lockFd = ::open(lockPath.constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
}

void InstanceGuard::close() {
  State& g = *state_;
  g.unlock();
  if (g.lockFd >= 0) ::close(g.lockFd);
  g.lockFd = -1;
  g.opened = false;
}

bool InstanceGuard::alreadyRunning() { return askToRun() != StartAnswer::Run; }

StartAnswer InstanceGuard::askToRun() {
  State& g = *state_;
  if (g.lockFd < 0 || g.held) return StartAnswer::Run;
  QElapsedTimer timer;
  timer.start();
  for (;;) {
    if (::flock(g.lockFd, LOCK_EX | LOCK_NB) == 0) {
      g.held = true;
      // A holder nobody can reach would swallow every later start: run
      // unguarded instead.
      if (!g.startServer()) g.unlock();
      return StartAnswer::Run;
    }
    if (errno == EINTR) continue;
    if (errno != EWOULDBLOCK) return StartAnswer::Run;
    const int left = kHolderWaitMs - static_cast<int>(timer.elapsed());
    // The holder still runs, it just did not answer.
    if (left <= 0) return StartAnswer::Restored;
    switch (askHolder(g.serverPath, left)) {
      case Answer::Restored:
      case Answer::Slow: return StartAnswer::Restored;
      case Answer::Saving: return StartAnswer::HolderSaving;
      case Answer::Unreachable:
        break;
    }
    QThread::msleep(kRetryMs);
  }
}

void InstanceGuard::setRequests(InstanceRequests requests) {
  state_->requests = std::move(requests);
}

void InstanceGuard::release() { state_->unlock(); }

QString InstanceServerPath() { return baseFolder() + QLatin1Char('/') + baseName(); }

QString InstanceLockPath() { return InstanceServerPath() + QStringLiteral(".lock"); }

std::optional<InstanceHolder> QueryInstanceHolder() {
  if (!heldElsewhere(InstanceLockPath())) return std::nullopt;
  const QByteArray reply = exchange(InstanceServerPath(), kWhoRequest, kHolderWaitMs).trimmed();
  const int blank = reply.lastIndexOf(' ');
  bool ok = false;
  const qint64 pid = blank > 0 ? reply.mid(blank + 1).toLongLong(&ok) : 0;
  if (!ok || pid <= 0) return std::nullopt;
  return InstanceHolder{QString::fromUtf8(reply.left(blank)), pid};
}

bool AskInstanceHolderToClose() {
  if (!heldElsewhere(InstanceLockPath())) return false;
  return exchange(InstanceServerPath(), kCloseRequest, kHolderWaitMs) == kClosingReply;
}

bool InstanceHeldElsewhere() { return heldElsewhere(InstanceLockPath()); }

}  // namespace runonce
