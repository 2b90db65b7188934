#pragma once
// A real FTP server on 127.0.0.1 for the update-check tests: pyftpdlib run
// by the system's Python on a free port that the server picks itself, one
// account per probe, each with a home folder the test fills. Listings are
// sorted by name, and every entry shows the owner and group "up_2079999_x",
// so a "_" of those fields is in every listed line. The "stall" kind
// accepts connections and never answers; the "ftps" kind requires explicit
// TLS with a self-signed certificate for 127.0.0.1 (certificateFile()); the
// "endless" kind logs in as usual but its listings never end.
// The server ends with the object.
#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <map>

namespace testsupport {

class LoopbackFtpServer {
 public:
  enum class Kind { Ftp, Stall, Ftps, Endless };

  // Accounts: user name → the files of its home folder (paths below it).
  explicit LoopbackFtpServer(const std::map<QString, QStringList>& accounts, Kind kind = Kind::Ftp) {
    if (!dir_.isValid()) return;
    for (const auto& [user, files] : accounts) {
      QDir().mkpath(dir_.filePath(user));
      for (const QString& f : files) {
        const QString path = dir_.filePath(user + QLatin1Char('/') + f);
        QDir().mkpath(QFileInfo(path).path());
        QFile file(path);
        if (file.open(QIODevice::WriteOnly)) file.write("x");
      }
    }
    const QString script = dir_.filePath(QStringLiteral("server.py"));
    {
      QFile f(script);
      if (!f.open(QIODevice::WriteOnly)) return;
      f.write(kScript);
    }
    const QString kindName = kind == Kind::Stall     ? QStringLiteral("stall")
                             : kind == Kind::Ftps    ? QStringLiteral("ftps")
                             : kind == Kind::Endless ? QStringLiteral("endless")
                                                     : QStringLiteral("ftp");
    QStringList args{script, kindName, dir_.path()};
    for (const auto& [user, files] : accounts) args << user;
    const QString python = QFile::exists(QStringLiteral("/usr/bin/python3")) ? QStringLiteral("/usr/bin/python3")
                                                                            : QStringLiteral("python3");
    process_.setProcessChannelMode(QProcess::SeparateChannels);
    process_.start(python, args);
    if (!process_.waitForStarted(10000)) return;
    QByteArray line;
    while (!line.contains('\n') && process_.waitForReadyRead(15000)) line += process_.readAllStandardOutput();
    port_ = line.trimmed().toInt();
  }
  ~LoopbackFtpServer() {
    if (process_.state() != QProcess::NotRunning) {
      process_.kill();
      process_.waitForFinished(5000);
    }
  }
  LoopbackFtpServer(const LoopbackFtpServer&) = delete;
  LoopbackFtpServer& operator=(const LoopbackFtpServer&) = delete;

  // 0 when the server did not start (its error output then says why).
  int port() const { return port_; }
  QString errors() { return QString::fromLocal8Bit(process_.readAllStandardError()); }
  // Every account's password.
  static QString password() { return QStringLiteral("probe-pass"); }
  // The certificate of the "ftps" kind (PEM), to verify the server with.
  QString certificateFile() const { return dir_.filePath(QStringLiteral("cert.pem")); }

 private:
  static constexpr const char* kScript = R"PY(
import socket, sys
kind, root, users = sys.argv[1], sys.argv[2], sys.argv[3:]
if kind == "stall":
    s = socket.socket()
    s.bind(("127.0.0.1", 0))
    s.listen(16)
    print(s.getsockname()[1], flush=True)
    held = []
    while True:
        c, _ = s.accept()
        held.append(c)
from pyftpdlib.authorizers import DummyAuthorizer
from pyftpdlib.filesystems import AbstractedFS
from pyftpdlib.handlers import FTPHandler
from pyftpdlib.servers import FTPServer
import logging
logging.basicConfig(level=logging.ERROR)
class SortedFS(AbstractedFS):
    def listdir(self, path):
        return sorted(super().listdir(path))
    def get_user_by_uid(self, uid):
        return "up_2079999_x"
    def get_group_by_gid(self, gid):
        return "up_2079999_x"
class EndlessFS(SortedFS):
    def format_list(self, basedir, listing, ignore_err=True):
        n = 0
        while True:
            n += 1
            yield ("-rw-r--r--   1 up_2079999_x up_2079999_x 1 Jan 01 00:00 Zelkor_%07d_.txt\r\n" % n).encode()
auth = DummyAuthorizer()
for u in users:
    auth.add_user(u, "probe-pass", root + "/" + u, perm="elr")
if kind == "ftps":
    from OpenSSL import crypto
    key = crypto.PKey()
    key.generate_key(crypto.TYPE_RSA, 2048)
    cert = crypto.X509()
    cert.get_subject().CN = "127.0.0.1"
    cert.set_serial_number(1)
    cert.gmtime_adj_notBefore(-60)
    cert.gmtime_adj_notAfter(3600)
    cert.set_issuer(cert.get_subject())
    cert.set_pubkey(key)
    cert.add_extensions([crypto.X509Extension(b"subjectAltName", False, b"IP:127.0.0.1"),
                         crypto.X509Extension(b"basicConstraints", True, b"CA:TRUE")])
    cert.sign(key, "sha256")
    with open(root + "/cert.pem", "wb") as f:
        f.write(crypto.dump_certificate(crypto.FILETYPE_PEM, cert))
        f.write(crypto.dump_privatekey(crypto.FILETYPE_PEM, key))
    from pyftpdlib.handlers import TLS_FTPHandler
    class Handler(TLS_FTPHandler):
        pass
    Handler.certfile = root + "/cert.pem"
    Handler.tls_control_required = True
    Handler.tls_data_required = True
else:
    class Handler(FTPHandler):
        pass
Handler.authorizer = auth
Handler.abstracted_fs = EndlessFS if kind == "endless" else SortedFS
Handler.auth_failed_timeout = 0
server = FTPServer(("127.0.0.1", 0), Handler)
print(server.address[1], flush=True)
server.serve_forever()
)PY";

  QTemporaryDir dir_;
  QProcess process_;
  int port_ = 0;
};

}  // namespace testsupport
