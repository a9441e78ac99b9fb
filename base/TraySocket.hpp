#pragma once

#include <string>
#include <vector>

// Where the running tray listens, and how a request reaches it: plain C++, so that the
// command line, which loads no Qt, finds the same socket as the tray that made it.
namespace tarnwick::traysocket {

// The longest request line the tray reads before it drops the client.
inline constexpr size_t maxRequestLine = 256;

// The requests, each a line, and the answer to a stop notice.
inline constexpr char openRequest[] = "open\n";
inline constexpr char toggleRequest[] = "toggle\n";
inline constexpr char stoppingRequest[] = "stopping"; // followed by " KEY..." and a newline
inline constexpr char notedAnswer[] = "noted\n";

// The session the name keys on: the Wayland display (relative to the runtime folder) when one
// is named, else the X display as its host and number, the screen dropped, so that ":0.0" and
// ":0" are one.
std::string sessionKey(const std::string& display, const std::string& waylandDisplay,
                       const std::string& runtimeFolder);
// A folder only `uid` can enter: the runtime folder when it is such, else
// TEMPORARY/tarnwick-UID, made 0700 and checked as such; empty, with `problem` saying why,
// when neither is (another user took the name first).
std::string privateFolder(unsigned uid, const std::string& runtimeFolder,
                          const std::string& temporaryFolder, std::string* problem = nullptr);
// FOLDER/tarnwick-UID-KEY, any '/' of the key replaced.
std::string serverName(unsigned uid, const std::string& key, const std::string& folder);
// The name for this process's user and session; empty when no private folder exists, with
// `problem` saying why.
std::string serverNameForThisSession(std::string* problem = nullptr);

// Whether the peer of the connected socket `fd` and the socket file `path` are this user's:
// a name in a shared folder can be taken by anyone.
bool isOurs(int fd, const std::string& path);

// "stopping KEY KEY ...\n" lines, each within `maxRequestLine`; a key too long for any line
// is left out.
std::vector<std::string> stoppingLines(const std::vector<std::string>& stopKeys);

} // namespace tarnwick::traysocket
