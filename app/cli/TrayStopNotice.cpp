/*
 * Announces stop keys to the tray over a Unix stream socket. The talk runs in lockstep: one line
 * is sent, then its answer is awaited before the next goes out. The first failure of any kind ends
 * it with false, and the descriptor closes with its owner.
 */
#include "app/cli/TrayStopNotice.hpp"

#include "base/TraySocket.hpp"
#include "base/UniqueFd.hpp"

#include <cerrno>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace tarnwick::cli {

namespace {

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
    // Compares everything received, so extra bytes after the line break count as a refusal too.
    return answer == "noted\n";
}

} // namespace

std::string traySocketPath() {
    return traysocket::serverNameForThisSession();
}

bool tellTrayStopping(const std::vector<std::string>& stopKeys, int timeoutMs) {
    return tellTrayStopping(traySocketPath(), stopKeys, timeoutMs);
}

bool tellTrayStopping(const std::string& path, const std::vector<std::string>& stopKeys,
                      int timeoutMs) {
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // Leaves room for the terminating zero, which the zeroed struct supplies: a path exactly as
    // long as the array is refused rather than cut short.
    if (path.empty() || path.size() >= sizeof address.sun_path) return false;
    path.copy(address.sun_path, sizeof address.sun_path - 1);
    UniqueFd fd(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
    if (!fd ||
        ::connect(fd.get(), reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 ||
        !traysocket::isOurs(fd.get(), path))
        return false;
    for (const auto& line : traysocket::stoppingLines(stopKeys)) {
        // MSG_NOSIGNAL makes a closed peer an error return; otherwise SIGPIPE would end the
        // command. A partly sent line counts as failure.
        if (::send(fd.get(), line.data(), line.size(), MSG_NOSIGNAL) !=
            static_cast<ssize_t>(line.size()))
            return false;
        if (!readNoted(fd.get(), timeoutMs)) return false;
    }
    return true;
}

} // namespace tarnwick::cli
