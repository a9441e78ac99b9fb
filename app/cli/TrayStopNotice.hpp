#pragma once

#include <string>
#include <vector>

namespace tarnwick::cli {

// Tells the tray of this user and display, over its single-instance socket, what a kill is
// about to stop (StopKey.hpp), sixteen keys a line, and waits up to `timeoutMs` for each line
// to be noted. False when no tray listens or answers. Plain sockets: the command line loads no
// Qt.
bool tellTrayStopping(const std::vector<std::string>& stopKeys, int timeoutMs = 1000);

// The socket's path as the tray names it: $XDG_RUNTIME_DIR (else $TMPDIR, else /tmp) and
// "tarnwick-UID-DISPLAY", the display being $DISPLAY, else $WAYLAND_DISPLAY, '/' made '_'.
std::string traySocketPath();

} // namespace tarnwick::cli
