#pragma once
// The update servers the check may ask, kept in Options.ini in a section of
// their own ([UpdateServer<n>], n = 1..3): Host, User, Password and Folder
// hex-enciphered, each with its own key; Port (default 21) and FTPS (1:
// explicit TLS with the certificate verified; CaFile, enciphered, names a
// CA bundle of its own). Nothing is set by default, so no check runs until
// a server is configured. The values are never shown or logged.
#include "platform/ftp/FtpClient.h"

#include <QString>
#include <optional>

namespace zelk {
struct AppContext;
}

namespace zelk::update {

struct UpdateServer {
  ftp::Server server;
  QString folder;  // relative to the log-in folder
};

// Server n (1..3) of the context's Options.ini; nothing when n is out of range or no host
// is set.
std::optional<UpdateServer> ReadUpdateServer(const AppContext& ctx, int n);
// Writes server n enciphered (for setting a server up, and for tests).
bool WriteUpdateServer(const AppContext& ctx, int n, const UpdateServer& server);

}  // namespace zelk::update
