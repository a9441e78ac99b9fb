#pragma once

#include <string>
#include <vector>

// The client side of the running tray's socket (base/TraySocket.hpp), in plain sockets: the
// command line and a second tray start speak to the tray without loading Qt. Each call is false
// when no tray of this user's listens on `path` or answers in time.
namespace tarnwick::traysocket {

// Asks the tray to open its panel: what a second start does.
bool askToOpen(const std::string& path, int timeoutMs = 2000);
// Asks it to open its panel for the keyboard, or to close it when open (`tarnwick toggle`, for
// desktops where the tray cannot take a global shortcut itself).
bool askToToggle(const std::string& path, int timeoutMs = 2000);
// Tells it what a kill is about to stop (StopKey.hpp), as many keys a line as it reads, and
// waits for each line to be noted.
bool tellStopping(const std::string& path, const std::vector<std::string>& stopKeys,
                  int timeoutMs = 1000);

} // namespace tarnwick::traysocket
