#pragma once

#include <string>
#include <vector>

namespace tarnwick::cli {

// Tells the tray listening on `path`, over its single-instance socket, what a kill is about to
// stop (StopKey.hpp), as many keys a line as the tray reads, and waits up to `timeoutMs` for
// each line to be noted. False when no tray of this user's listens or answers. Plain sockets:
// the command line loads no Qt.
bool tellTrayStopping(const std::string& path, const std::vector<std::string>& stopKeys,
                      int timeoutMs = 1000);
// The same to the tray of this user and session.
bool tellTrayStopping(const std::vector<std::string>& stopKeys, int timeoutMs = 1000);

// The socket's path as the tray names it (base/TraySocket.hpp).
std::string traySocketPath();

} // namespace tarnwick::cli
