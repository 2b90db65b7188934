#include "platform/ftp/FtpClient.h"

#include <curl/curl.h>

#include <QByteArray>
#include <QUrl>
#include <memory>
#include <mutex>

namespace ftp {

namespace {

void initCurlOnce() {
  static std::once_flag once;
  std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

struct CurlDeleter {
  void operator()(CURL* c) const { curl_easy_cleanup(c); }
};
using CurlHandle = std::unique_ptr<CURL, CurlDeleter>;

size_t collect(char* data, size_t size, size_t count, void* user) {
  static_cast<QByteArray*>(user)->append(data, qsizetype(size * count));
  return size * count;
}

int poll(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
  const auto* abort = static_cast<const AbortPoll*>(user);
  return (*abort && (*abort)()) ? 1 : 0;
}

Status statusOf(CURLcode code) {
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
  QString path = QStringLiteral("/") + folder;
  path.replace(QLatin1Char('\\'), QLatin1Char('/'));
  if (!path.endsWith(QLatin1Char('/'))) path += QLatin1Char('/');
  url.setPath(path);
  return url.toEncoded();
}

}  // namespace

Listing listFolder(const Server& server, const QString& folder, const Timeouts& timeouts,
                   const AbortPoll& abort) {
  Listing result;
  if (server.host.trimmed().isEmpty()) return result;
  initCurlOnce();
  CurlHandle handle(curl_easy_init());
  if (!handle) return result;
  CURL* c = handle.get();

  const QByteArray url = folderUrl(server, folder);
  const QByteArray user = server.user.toUtf8();
  const QByteArray password = server.password.toUtf8();
  const QByteArray caFile = server.caFile.toLocal8Bit();
  QByteArray body;
  AbortPoll abortPoll = abort;

  curl_easy_setopt(c, CURLOPT_URL, url.constData());
  curl_easy_setopt(c, CURLOPT_USERNAME, user.constData());
  curl_easy_setopt(c, CURLOPT_PASSWORD, password.constData());
  curl_easy_setopt(c, CURLOPT_PROTOCOLS_STR, "ftp");
  curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(c, CURLOPT_DIRLISTONLY, 0L);
  curl_easy_setopt(c, CURLOPT_FTP_FILEMETHOD, long(CURLFTPMETHOD_SINGLECWD));
  curl_easy_setopt(c, CURLOPT_CONNECTTIMEOUT_MS, long(timeouts.connectMs));
  curl_easy_setopt(c, CURLOPT_TIMEOUT_MS, long(timeouts.totalMs));
  curl_easy_setopt(c, CURLOPT_SERVER_RESPONSE_TIMEOUT, long((timeouts.responseMs + 999) / 1000));
  curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, &collect);
  curl_easy_setopt(c, CURLOPT_WRITEDATA, &body);
  curl_easy_setopt(c, CURLOPT_NOPROGRESS, 0L);
  curl_easy_setopt(c, CURLOPT_XFERINFOFUNCTION, &poll);
  curl_easy_setopt(c, CURLOPT_XFERINFODATA, &abortPoll);
  if (server.tls) {
    curl_easy_setopt(c, CURLOPT_USE_SSL, long(CURLUSESSL_ALL));
    curl_easy_setopt(c, CURLOPT_FTPSSLAUTH, long(CURLFTPAUTH_TLS));
    curl_easy_setopt(c, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(c, CURLOPT_SSL_VERIFYHOST, 2L);
    if (!caFile.isEmpty()) curl_easy_setopt(c, CURLOPT_CAINFO, caFile.constData());
  }

  const CURLcode code = curl_easy_perform(c);
  result.curlCode = int(code);
  result.status = statusOf(code);
  if (result.status != Status::Ok) return result;
  const QString text = QString::fromUtf8(body);
  for (QString line : text.split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
    if (line.endsWith(QLatin1Char('\r'))) line.chop(1);
    if (!line.trimmed().isEmpty()) result.lines << line;
  }
  return result;
}

}  // namespace ftp
