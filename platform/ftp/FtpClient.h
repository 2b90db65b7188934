#pragma once
// A small FTP client over libcurl: logs in, changes to a folder and lists
// it with details, in one blocking call meant for a worker thread. FTPS
// (explicit TLS with the peer's certificate and host name verified) when the
// server asks for it. A progress callback polled during the transfer can
// abort it. The transfer handle is released on every exit path. Nothing of
// the server (host, user, password) is logged or kept in an error text. A
// listing longer than kMaxListingBytes ends the call (a server that never
// stops sending cannot fill the memory).
#include <QString>
#include <QStringList>
#include <functional>

namespace ftp {

struct Server {
  QString host;
  int port = 21;
  QString user;
  QString password;
  // Explicit FTPS, required; the certificate chain and the host name are
  // verified (against caFile when one is given, else the system's store).
  bool tls = false;
  QString caFile;
};

struct Timeouts {
  int connectMs = 5000;
  // The longest wait for one reply of the server.
  int responseMs = 5000;
  // The whole call, whatever happens.
  int totalMs = 60000;
};

// A real update folder lists a few entries, a few KB.
inline constexpr qsizetype kMaxListingBytes = 1024 * 1024;

// TooLarge: the listing went past kMaxListingBytes; what came is dropped.
enum class Status { Ok, LoginRefused, Unreachable, Aborted, TooLarge, Failed };

struct Listing {
  Status status = Status::Failed;
  QStringList lines;  // the detailed listing, one entry a line
  int curlCode = 0;   // for tests and diagnostics; carries no server detail
  qsizetype received = 0;  // bytes of the listing taken in (at most kMaxListingBytes)
};

// Polled while the call runs (from the calling thread); true aborts it.
using AbortPoll = std::function<bool()>;

// Logs in to the server, changes to folder (relative to the log-in folder,
// "" for that one) and gives its detailed listing.
Listing listFolder(const Server& server, const QString& folder, const Timeouts& timeouts = {},
                   const AbortPoll& abort = {});

}  // namespace ftp
