#include "app/cli/TrayStopNotice.hpp"

#include "base/UniqueFd.hpp"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace tarnwick::cli {

namespace {

constexpr size_t kKeysPerLine = 16;

std::string variable(const char* name) {
    const char* value = std::getenv(name);
    return value ? value : "";
}

// Waits for "noted\n"; what else arrives ends the talk.
bool readNoted(int fd, int timeoutMs) {
    std::string answer;
    while (answer.find('\n') == std::string::npos) {
        pollfd ready{fd, POLLIN, 0};
        const int polled = ::poll(&ready, 1, timeoutMs);
        if (polled < 0 && errno == EINTR) continue;
        if (polled <= 0) return false;
        char chunk[64];
        const ssize_t got = ::read(fd, chunk, sizeof chunk);
        if (got <= 0) return false;
        answer.append(chunk, size_t(got));
    }
    return answer == "noted\n";
}

} // namespace

std::string traySocketPath() {
    std::string display = variable("DISPLAY");
    if (display.empty()) display = variable("WAYLAND_DISPLAY");
    std::replace(display.begin(), display.end(), '/', '_');
    std::string folder = variable("XDG_RUNTIME_DIR");
    if (folder.empty()) folder = variable("TMPDIR");
    if (folder.empty()) folder = "/tmp";
    return folder + "/tarnwick-" + std::to_string(::getuid()) + "-" + display;
}

bool tellTrayStopping(const std::vector<std::string>& stopKeys, int timeoutMs) {
    const std::string path = traySocketPath();
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    if (path.size() >= sizeof address.sun_path) return false;
    path.copy(address.sun_path, sizeof address.sun_path - 1);
    UniqueFd fd(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
    if (!fd ||
        ::connect(fd.get(), reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0)
        return false;
    for (size_t first = 0; first < stopKeys.size(); first += kKeysPerLine) {
        std::string line = "stopping";
        for (size_t i = first; i < std::min(stopKeys.size(), first + kKeysPerLine); ++i)
            line += " " + stopKeys[i];
        line += "\n";
        if (::send(fd.get(), line.data(), line.size(), MSG_NOSIGNAL) !=
            static_cast<ssize_t>(line.size()))
            return false;
        if (!readNoted(fd.get(), timeoutMs)) return false;
    }
    return true;
}

} // namespace tarnwick::cli
