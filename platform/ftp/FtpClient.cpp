/*
 * Fetches the detailed listing of one FTP folder through a libcurl that is loaded at run time.
 * listFolder() gets the function table from curl(), sets up a transfer handle and blocks in
 * perform, during which libcurl calls collect() with data and poll() to ask about an abort. The
 * outcome is turned into a Status, and only a complete listing is split into lines. The function
 * table is shared by the whole process; the handle and the buffers belong to one call.
 */
#include "platform/ftp/FtpClient.h"

#include "platform/os/OnDemandLibrary.h"
#include "platform/os/Slash.h"

#include <curl/curl.h>

#include <QByteArray>
#include <QLibrary>
#include <QUrl>
#include <memory>
#include <mutex>

namespace ftp {

namespace {

// libcurl is loaded when the first transfer needs it, not at every start of
// the program: it brings some twenty libraries of its own (TLS, Kerberos,
// LDAP, ...) that a run without an update check never uses.
struct Curl {
  using GlobalInit = CURLcode (*)(long);
  using EasyInit = CURL* (*)();
  using EasySetopt = CURLcode (*)(CURL*, CURLoption, ...);
  using EasyPerform = CURLcode (*)(CURL*);
  using EasyCleanup = void (*)(CURL*);

  GlobalInit globalInit = nullptr;
  EasyInit easyInit = nullptr;
  EasySetopt setopt = nullptr;
  EasyPerform perform = nullptr;
  EasyCleanup cleanup = nullptr;

  // Must hold before any of the pointers is called; one missing symbol makes the whole table
  // unusable.
  bool loaded() const { return globalInit && easyInit && setopt && perform && cleanup; }
};

// The library and its global set-up, once per process; null when libcurl
// cannot be loaded.
const Curl* curl() {
  static Curl api;
  static std::once_flag once;
  // A failed attempt also counts as done, so later calls return null without trying again.
  std::call_once(once, [] {
    static QLibrary library;
    if (!os::LoadOnDemand(library, QStringLiteral("curl"), 4)) return;
    // Filled on the side and copied to api only after the global set-up succeeded. After any
    // failure api keeps its null pointers, and loaded() stays false.
    Curl found;
    found.globalInit = reinterpret_cast<Curl::GlobalInit>(library.resolve("curl_global_init"));
    found.easyInit = reinterpret_cast<Curl::EasyInit>(library.resolve("curl_easy_init"));
    found.setopt = reinterpret_cast<Curl::EasySetopt>(library.resolve("curl_easy_setopt"));
    found.perform = reinterpret_cast<Curl::EasyPerform>(library.resolve("curl_easy_perform"));
    found.cleanup = reinterpret_cast<Curl::EasyCleanup>(library.resolve("curl_easy_cleanup"));
    if (!found.loaded() || found.globalInit(CURL_GLOBAL_DEFAULT) != CURLE_OK) return;
    api = found;
  });
  return api.loaded() ? &api : nullptr;
}

struct CurlDeleter {
  // A handle exists only if curl() gave a table before, so the result needs no null check here.
  // unique_ptr does not call this for a null handle.
  void operator()(CURL* c) const { curl()->cleanup(c); }
};
using CurlHandle = std::unique_ptr<CURL, CurlDeleter>;

struct Received {
  QByteArray body;
  bool tooLarge = false;
};

// Taking fewer bytes than offered ends the transfer (CURLE_WRITE_ERROR).
size_t collect(char* data, size_t size, size_t count, void* user) {
  auto* received = static_cast<Received*>(user);
  const size_t bytes = size * count;
  // The body never exceeds the limit, so the difference cannot turn negative before the cast. With
  // 1048000 bytes held there is room for 576: a block of 576 is taken, one of 1000 is refused
  // whole.
  if (bytes > size_t(kMaxListingBytes - received->body.size())) {
    received->tooLarge = true;
    return 0;
  }
  received->body.append(data, qsizetype(bytes));
  return bytes;
}

// A result other than 0 makes perform end with CURLE_ABORTED_BY_CALLBACK, which statusOf() turns
// into Aborted. The function is tested first because calling an empty std::function throws.
int poll(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
  const auto* abort = static_cast<const AbortPoll*>(user);
  return (*abort && (*abort)()) ? 1 : 0;
}

Status statusOf(CURLcode code) {
  // Connection trouble and timeouts share Unreachable. Whatever is not listed, such as a failed
  // certificate check, ends as Failed.
  switch (code) {
    case CURLE_OK:
      return Status::Ok;
    case CURLE_LOGIN_DENIED:
      return Status::LoginRefused;
    case CURLE_COULDNT_RESOLVE_HOST:
    case CURLE_COULDNT_CONNECT:
    case CURLE_OPERATION_TIMEDOUT:
    case CURLE_WEIRD_SERVER_REPLY:
    case CURLE_GOT_NOTHING:
    case CURLE_RECV_ERROR:
    case CURLE_SEND_ERROR:
      return Status::Unreachable;
    case CURLE_ABORTED_BY_CALLBACK:
      return Status::Aborted;
    default:
      return Status::Failed;
  }
}

// The URL of the folder with a trailing slash, so that the transfer is a
// listing; each path segment is percent-encoded.
QByteArray folderUrl(const Server& server, const QString& folder) {
  QUrl url;
  url.setScheme(QStringLiteral("ftp"));
  url.setHost(server.host);
  url.setPort(server.port);
  // In an FTP URL the path after the first slash is relative to the log-in folder. The folder
  // "a\b" becomes "/a/b/", and an empty one gives "/".
  QString path = QStringLiteral("/") + folder;
  path.replace(QLatin1Char('\\'), QLatin1Char('/'));
  url.setPath(winpath::slash(path));
  return url.toEncoded();
}

}  // namespace

Listing listFolder(const Server& server, const QString& folder, const Timeouts& timeouts,
                   const AbortPoll& abort) {
  Listing result;
  // The status starts as Failed, so the early returns report a failure with curlCode 0.
  if (server.host.trimmed().isEmpty()) return result;
  const Curl* api = curl();
  if (!api) return result;
  CurlHandle handle(api->easyInit());
  if (!handle) return result;
  CURL* c = handle.get();

  const QByteArray url = folderUrl(server, folder);
  const QByteArray user = server.user.toUtf8();
  const QByteArray password = server.password.toUtf8();
  const QByteArray caFile = server.caFile.toLocal8Bit();
  Received received;
  AbortPoll abortPoll = abort;

  // setopt is variadic and converts nothing, so numbers must be passed as long; a plain int could
  // be misread.
  api->setopt(c, CURLOPT_URL, url.constData());
  api->setopt(c, CURLOPT_USERNAME, user.constData());
  api->setopt(c, CURLOPT_PASSWORD, password.constData());
  api->setopt(c, CURLOPT_PROTOCOLS_STR, "ftp");
  // Keeps libcurl from using signals for its timeouts, which would not suit a worker thread.
  api->setopt(c, CURLOPT_NOSIGNAL, 1L);
  api->setopt(c, CURLOPT_DIRLISTONLY, 0L);
  // Changes to the folder with one command for the full path instead of one for each segment.
  api->setopt(c, CURLOPT_FTP_FILEMETHOD, long(CURLFTPMETHOD_SINGLECWD));
  api->setopt(c, CURLOPT_CONNECTTIMEOUT_MS, long(timeouts.connectMs));
  api->setopt(c, CURLOPT_TIMEOUT_MS, long(timeouts.totalMs));
  // This option takes whole seconds, so the value is rounded up: 1500 ms gives 2 and 5000 ms stays
  // 5. Rounding down would turn 500 ms into 0.
  api->setopt(c, CURLOPT_SERVER_RESPONSE_TIMEOUT, long((timeouts.responseMs + 999) / 1000));
  api->setopt(c, CURLOPT_WRITEFUNCTION, &collect);
  api->setopt(c, CURLOPT_WRITEDATA, &received);
  // libcurl calls the progress function only when this is switched off.
  api->setopt(c, CURLOPT_NOPROGRESS, 0L);
  api->setopt(c, CURLOPT_XFERINFOFUNCTION, &poll);
  api->setopt(c, CURLOPT_XFERINFODATA, &abortPoll);
  if (server.tls) {
    // Makes the transfer fail when the server offers no TLS, instead of going on unencrypted.
    api->setopt(c, CURLOPT_USE_SSL, long(CURLUSESSL_ALL));
    api->setopt(c, CURLOPT_FTPSSLAUTH, long(CURLFTPAUTH_TLS));
    api->setopt(c, CURLOPT_SSL_VERIFYPEER, 1L);
    api->setopt(c, CURLOPT_SSL_VERIFYHOST, 2L);
    if (!caFile.isEmpty()) api->setopt(c, CURLOPT_CAINFO, caFile.constData());
  }

  const CURLcode code = api->perform(c);
  result.curlCode = int(code);
  // The flag goes first: a listing cut off by collect() ends in a write error, which statusOf()
  // would report as Failed.
  result.status = received.tooLarge ? Status::TooLarge : statusOf(code);
  result.received = received.body.size();
  if (result.status != Status::Ok) return result;
  const QString text = QString::fromUtf8(received.body);
  // Takes both line endings: "a\r\n\r\nb" splits into "a\r", "\r" and "b", and gives the lines "a"
  // and "b".
  for (QString line : text.split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
    if (line.endsWith(QLatin1Char('\r'))) line.chop(1);
    if (!line.trimmed().isEmpty()) result.lines << line;
  }
  return result;
}

}  // namespace ftp
