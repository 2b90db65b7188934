#include "platform/instance/RunOnce.h"

#include <QCoreApplication>
#include <QByteArray>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QThread>

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace runonce {
namespace {

// A start that finds the guard taken but cannot reach the holder (it is
// just starting or just ending) tries again for this long.
constexpr int kHolderWaitMs = 2500;
constexpr int kRetryMs = 50;
constexpr int kConnectMs = 250;

const QByteArray kRestoreRequest = "restore\n";
const QByteArray kRestoredReply = "ok\n";
// The installer asks who holds the guard, and asks a running ZELK to close
// the way the user closes it (so that its save questions run).
const QByteArray kWhoRequest = "who\n";
const QByteArray kCloseRequest = "close\n";
const QByteArray kClosingReply = "closing\n";

struct Guard {
  bool opened = false;
  int lockFd = -1;
  bool held = false;
  QString serverPath;
  QLocalServer* server = nullptr;
  InstanceRequests requests;
};

Guard& guard() {
  static Guard g;
  return g;
}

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

void answerRequest(QLocalSocket* socket) {
  if (!socket->canReadLine()) {
    if (socket->bytesAvailable() > 256) socket->abort();
    return;
  }
  const QByteArray line = socket->readLine(256);
  if (line == kWhoRequest) {
    socket->write(QFileInfo(QCoreApplication::applicationFilePath()).fileName().toUtf8() + ' ' +
                  QByteArray::number(qint64(::getpid())) + '\n');
    socket->flush();
    socket->disconnectFromServer();
    return;
  }
  if (line == kCloseRequest) {
    if (guard().requests.close) guard().requests.close();
    socket->write(kClosingReply);
    socket->flush();
    socket->disconnectFromServer();
    return;
  }
  if (line != kRestoreRequest) {
    socket->abort();
    return;
  }
  Guard& g = guard();
  if (g.requests.restore) {
    try {
      g.requests.restore();
    } catch (...) {
      // A request of another process must not take the holder down.
    }
  }
  socket->write(kRestoredReply);
  socket->flush();
  socket->disconnectFromServer();
}

void acceptRequests() {
  Guard& g = guard();
  if (!g.server) return;
  while (QLocalSocket* socket = g.server->nextPendingConnection()) {
    QObject::connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
    QObject::connect(socket, &QLocalSocket::readyRead, socket, [socket] { answerRequest(socket); });
    answerRequest(socket);
  }
}

void unlock() {
  Guard& g = guard();
  delete g.server;  // closing removes the socket file
  g.server = nullptr;
  if (g.held && g.lockFd >= 0) ::flock(g.lockFd, LOCK_UN);
  g.held = false;
}

// Only the lock holder listens; any socket file found now is a leftover of a
// holder that ended without closing it.
bool startServer() {
  Guard& g = guard();
  QLocalServer::removeServer(g.serverPath);
  auto* server = new QLocalServer;
  server->setSocketOptions(QLocalServer::UserAccessOption);
  if (!server->listen(g.serverPath)) {
    delete server;
    return false;
  }
  QObject::connect(server, &QLocalServer::newConnection, server, &acceptRequests);
  g.server = server;
  return true;
}

enum class Answer { Restored, Busy, Unreachable };

// Sends one request line on a connected socket and waits for the one-line
// answer; empty when the holder did not answer in time.
QByteArray requestLine(QLocalSocket& socket, const QByteArray& request, int waitMs) {
  socket.write(request);
  socket.waitForBytesWritten(kConnectMs);
  QElapsedTimer timer;
  timer.start();
  while (!socket.canReadLine()) {
    const qint64 left = waitMs - timer.elapsed();
    if (left <= 0 || !socket.waitForReadyRead(static_cast<int>(left))) break;
  }
  return socket.canReadLine() ? socket.readLine(256) : QByteArray();
}

// One request line and its one-line answer; empty when the holder did not
// answer in time.
QByteArray exchange(const QString& path, const QByteArray& request, int waitMs) {
  QLocalSocket socket;
  socket.connectToServer(path);
  if (!socket.waitForConnected(kConnectMs)) return QByteArray();
  return requestLine(socket, request, waitMs);
}

// True when another process holds the lock.
bool heldElsewhere() {
  Guard& g = guard();
  if (g.lockFd < 0 || g.held) return false;
  if (::flock(g.lockFd, LOCK_EX | LOCK_NB) == 0) {
    ::flock(g.lockFd, LOCK_UN);
    return false;
  }
  return errno == EWOULDBLOCK;
}

Answer askHolder(const QString& path, int waitMs) {
  QLocalSocket socket;
  socket.connectToServer(path);
  if (!socket.waitForConnected(kConnectMs)) return Answer::Unreachable;
  if (requestLine(socket, kRestoreRequest, waitMs) == kRestoredReply) return Answer::Restored;
  // Still connected: the holder lives but is busy and will come to the front
  // when it gets to the request. Dropped: it is ending.
  return socket.state() == QLocalSocket::ConnectedState ? Answer::Busy : Answer::Unreachable;
}

}  // namespace

QString InstanceServerPath() { return baseFolder() + QLatin1Char('/') + baseName(); }

QString InstanceLockPath() { return InstanceServerPath() + QStringLiteral(".lock"); }

void OpenInstanceMapping() {
  Guard& g = guard();
  if (g.opened) return;
  g.opened = true;
  g.serverPath = InstanceServerPath();
  const QByteArray lockPath = QFile::encodeName(InstanceLockPath());
  // Not inherited by programs this one starts, so a successor never holds
  // its predecessor's lock.
  g.lockFd = ::open(lockPath.constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
}

void CloseInstanceMapping() {
  Guard& g = guard();
  unlock();
  if (g.lockFd >= 0) ::close(g.lockFd);
  g.lockFd = -1;
  g.opened = false;
}

bool AlreadyRunning() {
  Guard& g = guard();
  if (g.lockFd < 0) return false;
  if (g.held) return false;
  QElapsedTimer timer;
  timer.start();
  for (;;) {
    if (::flock(g.lockFd, LOCK_EX | LOCK_NB) == 0) {
      g.held = true;
      // A holder nobody can reach would swallow every later start: run
      // unguarded instead.
      if (!startServer()) unlock();
      return false;
    }
    if (errno == EINTR) continue;
    if (errno != EWOULDBLOCK) return false;
    const int left = kHolderWaitMs - static_cast<int>(timer.elapsed());
    if (left <= 0) return true;  // the holder still runs, it just did not answer
    switch (askHolder(g.serverPath, left)) {
      case Answer::Restored:
      case Answer::Busy:
        return true;
      case Answer::Unreachable:
        break;
    }
    QThread::msleep(kRetryMs);
  }
}

void SetInstanceRequests(InstanceRequests requests) { guard().requests = std::move(requests); }

std::optional<InstanceHolder> QueryInstanceHolder() {
  if (!heldElsewhere()) return std::nullopt;
  const QByteArray reply = exchange(guard().serverPath, kWhoRequest, kHolderWaitMs).trimmed();
  const int blank = reply.lastIndexOf(' ');
  bool ok = false;
  const qint64 pid = blank > 0 ? reply.mid(blank + 1).toLongLong(&ok) : 0;
  if (!ok || pid <= 0) return std::nullopt;
  return InstanceHolder{QString::fromUtf8(reply.left(blank)), pid};
}

bool AskInstanceHolderToClose() {
  if (!heldElsewhere()) return false;
  return exchange(guard().serverPath, kCloseRequest, kHolderWaitMs) == kClosingReply;
}

bool InstanceHeldElsewhere() { return heldElsewhere(); }

void ReleaseInstanceGuard() { unlock(); }

}  // namespace runonce
