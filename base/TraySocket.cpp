/*
 * Derives the socket path that tray and client each compute for themselves, checks who owns it,
 * and splits stop notices into lines. The path joins a private folder, the user id and a session
 * key taken from the display variables, so processes with equivalent settings arrive at the same
 * name. Choosing the folder comes first, and without one there is no name at all. The ownership
 * check is separate, since it needs a connected socket.
 */
#include "base/TraySocket.hpp"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tarnwick::traysocket {

namespace {

// An unset variable and an empty one look the same to the callers.
std::string variable(const char* name) {
    const char* value = std::getenv(name);
    return value ? value : "";
}

// A folder (not a link to one) of `uid` that nobody else may enter or write.
bool isPrivateFolder(const std::string& path, unsigned uid) {
    // lstat does not follow a link, so a link to a good folder fails S_ISDIR. The mask 077 covers
    // group and others: 0700 passes, 0750 does not.
    struct stat st {};
    return ::lstat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == uid &&
           (st.st_mode & 077) == 0;
}

// The X display's host and number: "unix:0.1" and ":0" are the same server.
std::string canonicalX11Display(const std::string& display) {
    const auto colon = display.rfind(':');
    if (colon == std::string::npos) return display;
    std::string host = display.substr(0, colon);
    if (host == "unix") host.clear();
    // For "unix:0.1" the colon is at 4 and the dot at 6, so one character is taken, "0", and the
    // result is ":0". Without a dot the count is huge and substr stops at the end of the text.
    const std::string number = display.substr(colon + 1, display.find('.', colon) - colon - 1);
    // Nine digits always fit an unsigned long, so stoul below cannot throw; anything else keeps
    // the display as given.
    if (number.empty() || number.size() > 9 ||
        !std::all_of(number.begin(), number.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return display;
    // Going through a number also drops leading zeros: ":00" becomes ":0".
    return host + ':' + std::to_string(std::stoul(number));
}

} // namespace

std::string sessionKey(const std::string& display, const std::string& waylandDisplay,
                       const std::string& runtimeFolder) {
    if (waylandDisplay.empty()) return canonicalX11Display(display);
    // Clients find a relative Wayland display in the runtime folder.
    const std::string prefix = runtimeFolder + '/';
    // With the runtime folder "/run/user/1000", both "/run/user/1000/wayland-0" and "wayland-0"
    // give the key "wayland-0".
    if (!runtimeFolder.empty() && waylandDisplay.compare(0, prefix.size(), prefix) == 0)
        return waylandDisplay.substr(prefix.size());
    return waylandDisplay;
}

std::string privateFolder(unsigned uid, const std::string& runtimeFolder,
                          const std::string& temporaryFolder, std::string* problem) {
    if (!runtimeFolder.empty() && runtimeFolder[0] == '/' && isPrivateFolder(runtimeFolder, uid))
        return runtimeFolder;
    // Without a runtime folder (su, ssh -X, cron): a folder of our own in the shared one, as
    // tmux and ssh-agent make.
    const std::string base =
        !temporaryFolder.empty() && temporaryFolder[0] == '/' ? temporaryFolder : "/tmp";
    const std::string folder = base + "/tarnwick-" + std::to_string(uid);
    // An existing folder is accepted here because an earlier run may have made it; whether it is
    // really private is decided by the check that follows.
    if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) {
        if (problem) *problem = folder + ": " + std::strerror(errno);
        return {};
    }
    if (!isPrivateFolder(folder, uid)) {
        if (problem) *problem = folder + " is not a folder of this user's alone";
        return {};
    }
    return folder;
}

std::string serverName(unsigned uid, const std::string& key, const std::string& folder) {
    std::string safeKey = key;
    // A '/' left in the key would point into a subfolder that nothing here creates.
    std::replace(safeKey.begin(), safeKey.end(), '/', '_');
    return folder + "/tarnwick-" + std::to_string(uid) + '-' + safeKey;
}

std::string serverNameForThisSession(std::string* problem) {
    const std::string runtime = variable("XDG_RUNTIME_DIR");
    const std::string folder = privateFolder(::getuid(), runtime, variable("TMPDIR"), problem);
    if (folder.empty()) return {};
    return serverName(
        ::getuid(), sessionKey(variable("DISPLAY"), variable("WAYLAND_DISPLAY"), runtime), folder);
}

bool isOurs(int fd, const std::string& path) {
    ucred peer{};
    socklen_t length = sizeof peer;
    // The kernel supplies these credentials, so the peer cannot choose the uid it reports.
    if (::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &peer, &length) != 0 || peer.uid != ::getuid())
        return false;
    struct stat st {};
    return ::lstat(path.c_str(), &st) == 0 && S_ISSOCK(st.st_mode) && st.st_uid == ::getuid();
}

std::vector<std::string> stoppingLines(const std::vector<std::string>& stopKeys) {
    static const std::string request = stoppingRequest;
    std::vector<std::string> lines;
    std::string line;
    for (const auto& key : stopKeys) {
        // The two ones are the space and the newline: with the 8 bytes of "stopping", the longest
        // key that fits is 246 bytes.
        if (request.size() + 1 + key.size() + 1 > maxRequestLine) continue;
        // Closes the line when this key would overflow it. After one key of 123 bytes the line
        // holds 132; a second would make 257 with its space and newline, so it starts a new line.
        if (!line.empty() && line.size() + 1 + key.size() + 1 > maxRequestLine) {
            lines.push_back(line + '\n');
            line.clear();
        }
        if (line.empty()) line = request;
        line += ' ' + key;
    }
    // Stays empty when there were no keys or all were too long, and then no line is returned.
    if (!line.empty()) lines.push_back(line + '\n');
    return lines;
}

} // namespace tarnwick::traysocket
