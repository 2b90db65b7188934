// The update check against a real FTP server on the loopback interface:
// the version read from the listing's file names, the servers kept
// enciphered in Options.ini, refused log-ins, closed ports, a server that
// never answers (the event loop keeps running), a listing that never ends
// (the check fails with bounded memory) and an abort.
#include "core/context/AppContext.h"
#include "core/settings/Settings.h"
#include "core/update/UpdateCheck.h"
#include "core/update/UpdateServers.h"
#include "core/update/UpdateVersion.h"
#include "platform/ini/IniFile.h"
#include "tests/support/LoopbackFtpServer.h"
#include "tests/support/TempAppDir.h"

#include <QElapsedTimer>
#include <QRegularExpression>
#include <QEventLoop>
#include <QFile>
#include <QTcpServer>
#include <QTimer>

#include <gtest/gtest.h>

using namespace zelk::update;
using testsupport::LoopbackFtpServer;

namespace {

constexpr qint64 kOwn = 2070312;  // version 2.7.3.12

struct Finished {
  Outcome outcome = Outcome::Failed;
  qint64 listed = -1;
  int ticks = 0;  // of a 10 ms timer while the check ran
  qint64 ms = 0;
};

// Runs one check to its end in a local event loop.
Finished runCheck(UpdateCheck& check, const UpdateServer& server, const ftp::Timeouts& t = {},
                  const std::function<void()>& whileRunning = {}) {
  Finished f;
  QEventLoop loop;
  QTimer tick;
  tick.setInterval(10);
  QObject::connect(&tick, &QTimer::timeout, [&] { ++f.ticks; });
  QObject::connect(&check, &UpdateCheck::finished, &loop, [&](Outcome o, qint64 listed) {
    f.outcome = o;
    f.listed = listed;
    loop.quit();
  });
  // A generous bound, so a hung check fails the test instead of the run.
  QTimer::singleShot(60000, &loop, &QEventLoop::quit);
  QElapsedTimer clock;
  clock.start();
  tick.start();
  EXPECT_TRUE(check.start(server, kOwn, t));
  if (whileRunning) QTimer::singleShot(200, &loop, whileRunning);
  loop.exec();
  f.ms = clock.elapsed();
  QObject::disconnect(&check, &UpdateCheck::finished, nullptr, nullptr);
  return f;
}

UpdateServer serverAt(int port, const QString& user, const QString& folder = QStringLiteral("UpFiles")) {
  UpdateServer s;
  s.server.host = QStringLiteral("127.0.0.1");
  s.server.port = port;
  s.server.user = user;
  s.server.password = LoopbackFtpServer::password();
  s.folder = folder;
  return s;
}

// The resident set of this process in KB: now (VmRSS) or its peak since
// the last resetPeakMemory() (VmHWM); -1 when the kernel does not say.
qint64 memoryKb(const char* field) {
  QFile status(QStringLiteral("/proc/self/status"));
  if (!status.open(QIODevice::ReadOnly)) return -1;
  const QRegularExpression line(QLatin1String(field) + QStringLiteral(":\\s+(\\d+) kB"));
  const QRegularExpressionMatch m = line.match(QString::fromLatin1(status.readAll()));
  return m.hasMatch() ? m.captured(1).toLongLong() : -1;
}

bool resetPeakMemory() {
  QFile refs(QStringLiteral("/proc/self/clear_refs"));
  return refs.open(QIODevice::WriteOnly) && refs.write("5") == 1;
}

}  // namespace

TEST(UpdateVersion, TextBetweenDelimitersAndOwnVersion) {
  EXPECT_EQ(TextBetweenDelimiters(QLatin1Char('_'), QStringLiteral("a_12_b_c")), QStringLiteral("12"));
  EXPECT_EQ(TextBetweenDelimiters(QLatin1Char('_'), QStringLiteral("a__b")), QString());
  EXPECT_EQ(TextBetweenDelimiters(QLatin1Char('_'), QStringLiteral("a_12")), QString());
  EXPECT_EQ(TextBetweenDelimiters(QLatin1Char('_'), QStringLiteral("a12")), QString());
  EXPECT_EQ(VersionCodeOf(QStringLiteral("2.7.3.12")), 2070312);
  EXPECT_FALSE(OwnDottedVersion().isEmpty());
  EXPECT_EQ(VersionCodeOf(OwnDottedVersion()), OwnVersionCode());
  EXPECT_GT(OwnVersionCode(), 0);
}

TEST(UpdateVersion, FileNameFieldOfListingLines) {
  const struct {
    const char* line;
    const char* name;
  } cases[] = {
      {"-rw-r--r--   1 up_2079999_x up_2079999_x   1 Dec 15 23:10 Zelkor_2070313_.txt", "Zelkor_2070313_.txt"},
      {"-rw-r--r--   1 owner group 1 Jan  3  2025 a name with spaces_1_.txt", "a name with spaces_1_.txt"},
      // No group field.
      {"-rw-r--r-- 1 ftp_1_x 512 Mar 02 10:00 Up_5_.txt", "Up_5_.txt"},
      {"drwxr-xr-x   2 owner group 4096 Dec 15 23:10 Dir_9_.txt", ""},
      {"lrwxrwxrwx   1 owner group 4 Dec 15 23:10 Link_7_.txt -> Target_8_.txt", "Link_7_.txt"},
      {"12-15-26  11:10PM                  120 Zelkor_2070313_.txt", "Zelkor_2070313_.txt"},
      {"12-15-26  11:10PM       <DIR>          Folder_1_.txt", ""},
      {"Zelkor_2070313_.txt", "Zelkor_2070313_.txt"},
      // A Unix line whose date cannot be found names nothing.
      {"-rw-r--r-- 1 a_9_b c_9_d x.txt", ""},
  };
  for (const auto& c : cases)
    EXPECT_EQ(ListingFileName(QString::fromUtf8(c.line)), QString::fromUtf8(c.name)) << c.line;
}

TEST(UpdateVersion, ListedVersionIsTheLastTxtName) {
  const QString owner = QStringLiteral("-rw-r--r-- 1 up_2079999_x up_2079999_x 1 Dec 15 23:10 ");
  EXPECT_EQ(ListedUpdateVersion({owner + QStringLiteral("A_2070399_.txt"), owner + QStringLiteral("B_2070300_.txt")}),
            2070300);
  EXPECT_EQ(ListedUpdateVersion({owner + QStringLiteral("A_2070312_.txt"), owner + QStringLiteral("B_2070399_.TXT")}),
            2070312);
  EXPECT_EQ(ListedUpdateVersion({owner + QStringLiteral("B_2070399_.TXT")}), std::nullopt);
  EXPECT_EQ(ListedUpdateVersion({owner + QStringLiteral("A_2070399_.txt"), owner + QStringLiteral("B_new_.txt")}),
            std::nullopt);
  EXPECT_EQ(ListedUpdateVersion({}), std::nullopt);
}

TEST(UpdateServers, EmptyByDefaultAndEnciphered) {
  TempAppDir app;
  zelk::AppContext ctx{app.path()};
  for (int n = 0; n <= 4; ++n) EXPECT_FALSE(ReadUpdateServer(ctx, n)) << n;
  UpdateServer s = serverAt(2121, QStringLiteral("someone"), QStringLiteral("UpFiles/Zelkor"));
  s.server.tls = true;
  ASSERT_TRUE(WriteUpdateServer(ctx, 2, s));
  const QByteArray file = readAll(zelk::OptionsIniPath(ctx));
  for (const char* plain : {"127.0.0.1", "someone", "probe-pass", "UpFiles"})
    EXPECT_FALSE(file.contains(plain)) << plain;
  const std::optional<UpdateServer> back = ReadUpdateServer(ctx, 2);
  ASSERT_TRUE(back);
  EXPECT_EQ(back->server.host, s.server.host);
  EXPECT_EQ(back->server.port, 2121);
  EXPECT_EQ(back->server.user, s.server.user);
  EXPECT_EQ(back->server.password, s.server.password);
  EXPECT_EQ(back->folder, s.folder);
  EXPECT_TRUE(back->server.tls);
  EXPECT_FALSE(ReadUpdateServer(ctx, 1));
}

class UpdateCheckServer : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    server_ = new LoopbackFtpServer({
        {QStringLiteral("newer"), {QStringLiteral("UpFiles/Zelkor_2070313_.txt")}},
        {QStringLiteral("equal"), {QStringLiteral("UpFiles/Zelkor_2070312_.txt")}},
        {QStringLiteral("lastdecides"),
         {QStringLiteral("UpFiles/A_2070399_.txt"), QStringLiteral("UpFiles/B_2070300_.txt")}},
        {QStringLiteral("lastnewer"),
         {QStringLiteral("UpFiles/A_2070300_.txt"), QStringLiteral("UpFiles/B_2070399_.txt")}},
        {QStringLiteral("uppercase"),
         {QStringLiteral("UpFiles/A_2070312_.txt"), QStringLiteral("UpFiles/B_2070399_.TXT")}},
        {QStringLiteral("onlyupper"), {QStringLiteral("UpFiles/B_2070399_.TXT")}},
        // Every listed line shows the owner "up_2079999_x".
        {QStringLiteral("owner"), {QStringLiteral("UpFiles/Zelkor.txt"), QStringLiteral("UpFiles/Notes_1_.doc")}},
        {QStringLiteral("empty"), {QStringLiteral("UpFiles/readme")}},
    });
  }
  static void TearDownTestSuite() {
    delete server_;
    server_ = nullptr;
  }
  void SetUp() override { ASSERT_GT(server_->port(), 0) << server_->errors().toStdString(); }

  static LoopbackFtpServer* server_;
};

LoopbackFtpServer* UpdateCheckServer::server_ = nullptr;

TEST_F(UpdateCheckServer, ProbesOfTheListing) {
  const struct {
    const char* user;
    Outcome outcome;
    qint64 listed;
  } cases[] = {
      {"newer", Outcome::Newer, 2070313},          {"equal", Outcome::Current, 2070312},
      {"lastdecides", Outcome::Current, 2070300},  {"lastnewer", Outcome::Newer, 2070399},
      {"uppercase", Outcome::Current, 2070312},    {"onlyupper", Outcome::NoVersionFile, 0},
      {"owner", Outcome::NoVersionFile, 0},        {"empty", Outcome::NoVersionFile, 0},
  };
  // The listing shows the owner and group fields with their "_".
  const ftp::Listing owner = ftp::listFolder(serverAt(server_->port(), QStringLiteral("owner")).server, QStringLiteral("UpFiles"));
  ASSERT_EQ(owner.status, ftp::Status::Ok);
  ASSERT_EQ(owner.lines.size(), 2);
  EXPECT_TRUE(owner.lines[1].contains(QStringLiteral("up_2079999_x"))) << owner.lines[1].toStdString();
  EXPECT_TRUE(owner.lines[1].endsWith(QStringLiteral(" Zelkor.txt"))) << owner.lines[1].toStdString();

  std::atomic<bool> running{false};
  UpdateCheck check(&running);
  for (const auto& c : cases) {
    const Finished f = runCheck(check, serverAt(server_->port(), QLatin1String(c.user)));
    EXPECT_EQ(f.outcome, c.outcome) << c.user;
    EXPECT_EQ(f.listed, c.listed) << c.user;
    EXPECT_FALSE(running) << c.user;
  }
}

TEST_F(UpdateCheckServer, RefusedLogInMissingFolderAndClosedPort) {
  UpdateCheck check;
  UpdateServer wrong = serverAt(server_->port(), QStringLiteral("newer"));
  wrong.server.password = QStringLiteral("wrong");
  EXPECT_EQ(runCheck(check, wrong).outcome, Outcome::LoginRefused);
  EXPECT_FALSE(check.running());
  EXPECT_EQ(runCheck(check, serverAt(server_->port(), QStringLiteral("nobody"))).outcome, Outcome::LoginRefused);
  EXPECT_EQ(runCheck(check, serverAt(server_->port(), QStringLiteral("newer"), QStringLiteral("NoSuchFolder"))).outcome,
            Outcome::Failed);

  // A port nobody listens on: taken and released again.
  QTcpServer probe;
  ASSERT_TRUE(probe.listen(QHostAddress::LocalHost, 0));
  const int closed = probe.serverPort();
  probe.close();
  EXPECT_EQ(runCheck(check, serverAt(closed, QStringLiteral("newer"))).outcome, Outcome::Unreachable);
  EXPECT_FALSE(check.running());
}

TEST(UpdateCheckStall, EventLoopRunsWhileTheServerStalls) {
  LoopbackFtpServer stall({}, LoopbackFtpServer::Kind::Stall);
  ASSERT_GT(stall.port(), 0) << stall.errors().toStdString();
  std::atomic<bool> running{false};
  UpdateCheck check(&running);
  ftp::Timeouts t;
  t.responseMs = 2000;
  bool runningWhileWaiting = false;
  const Finished f = runCheck(check, serverAt(stall.port(), QStringLiteral("newer")), t,
                              [&] { runningWhileWaiting = running; });
  EXPECT_TRUE(runningWhileWaiting);
  EXPECT_EQ(f.outcome, Outcome::Unreachable);
  EXPECT_FALSE(running);
  // The window thread ran its timer all the while: at a 10 ms interval a
  // wait of about two seconds gives far more than ten ticks.
  EXPECT_GE(f.ticks, 10);
  EXPECT_LT(f.ms, 30000);
}

TEST(UpdateCheckStall, AbortEndsTheCheck) {
  LoopbackFtpServer stall({}, LoopbackFtpServer::Kind::Stall);
  ASSERT_GT(stall.port(), 0) << stall.errors().toStdString();
  UpdateCheck check;
  ftp::Timeouts t;
  t.responseMs = 50000;
  t.totalMs = 55000;
  const Finished f = runCheck(check, serverAt(stall.port(), QStringLiteral("newer")), t, [&] { check.abort(); });
  EXPECT_EQ(f.outcome, Outcome::Aborted);
  EXPECT_LT(f.ms, 20000);
  EXPECT_FALSE(check.running());
  // A second check may start once the first has ended; destroying the
  // object while it runs aborts and waits.
  {
    UpdateCheck other;
    EXPECT_TRUE(other.start(serverAt(stall.port(), QStringLiteral("newer")), kOwn, t));
    EXPECT_FALSE(other.start(serverAt(stall.port(), QStringLiteral("newer")), kOwn, t));
  }
}

TEST(UpdateCheckTls, FtpsVerifiesTheServerCertificate) {
  LoopbackFtpServer server({{QStringLiteral("newer"), {QStringLiteral("UpFiles/Zelkor_2070313_.txt")}}},
                           LoopbackFtpServer::Kind::Ftps);
  ASSERT_GT(server.port(), 0) << server.errors().toStdString();
  UpdateCheck check;
  UpdateServer s = serverAt(server.port(), QStringLiteral("newer"));
  s.server.tls = true;
  // A certificate nobody vouches for is refused.
  EXPECT_EQ(runCheck(check, s).outcome, Outcome::Failed);
  // Verified against its own certificate, the log-in goes through; the
  // listing then fails here because the test server cannot hold TLS on its
  // data connections, which the check takes as a failure like any other.
  s.server.caFile = server.certificateFile();
  const ftp::Listing verified = ftp::listFolder(s.server, s.folder);
  EXPECT_NE(verified.curlCode, 60);  // CURLE_PEER_FAILED_VERIFICATION
  EXPECT_NE(verified.status, ftp::Status::LoginRefused);
  s.server.caFile.clear();
  const ftp::Listing unverified = ftp::listFolder(s.server, s.folder);
  EXPECT_EQ(unverified.curlCode, 60);
  // Without TLS the server refuses the log-in.
  s.server.tls = false;
  const Outcome plain = runCheck(check, s).outcome;
  EXPECT_TRUE(plain == Outcome::LoginRefused || plain == Outcome::Failed);
}

TEST(UpdateCheckEndless, ListingPastItsBoundEndsTheCheckWithItsFailure) {
  LoopbackFtpServer server(
      {{QStringLiteral("newer"), {QStringLiteral("UpFiles/Zelkor_2070313_.txt")}}},
      LoopbackFtpServer::Kind::Endless);
  ASSERT_GT(server.port(), 0) << server.errors().toStdString();
  // A bound far beyond what the cap lets through, so that only the cap can
  // end the transfer early.
  ftp::Timeouts t;
  t.totalMs = 50000;
  const bool peakKnown = resetPeakMemory();
  const qint64 before = memoryKb("VmRSS");

  const ftp::Listing listing = ftp::listFolder(
      serverAt(server.port(), QStringLiteral("newer")).server, QStringLiteral("UpFiles"), t);
  EXPECT_EQ(listing.status, ftp::Status::TooLarge) << listing.curlCode;
  EXPECT_TRUE(listing.lines.isEmpty());
  EXPECT_LE(listing.received, ftp::kMaxListingBytes);
  EXPECT_GT(listing.received, ftp::kMaxListingBytes / 2);

  std::atomic<bool> running{false};
  UpdateCheck check(&running);
  const Finished f = runCheck(check, serverAt(server.port(), QStringLiteral("newer")), t);
  EXPECT_EQ(f.outcome, Outcome::Failed);
  EXPECT_EQ(f.listed, 0);
  EXPECT_FALSE(running);
  // Ended by the cap, not by the time bound.
  EXPECT_LT(f.ms, 40000);

  // Two transfers held at most a megabyte each; without the bound they
  // took in hundreds of megabytes within the time.
  if (peakKnown && before > 0) {
    const qint64 peak = memoryKb("VmHWM");
    EXPECT_LT(peak - before, 32 * 1024) << "peak " << peak << " KB, before " << before << " KB";
  }
}
