/*
 * Talks to the tray over a Unix stream socket, with a new connection for each call. A call
 * connects, has the other end checked as this user's before it sends a byte, then writes its
 * request line. Only the stop notice also reads answers; the other two requests count as done once
 * the kernel has taken the bytes.
 */
#include "base/TrayClient.hpp"

#include "base/TraySocket.hpp"
#include "base/UniqueFd.hpp"

#include <cerrno>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace tarnwick::traysocket {

namespace {

// A connection to the tray on `path`, or none when nothing of this user's listens there.
UniqueFd connectToTray(const std::string& path) {
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // The zeroed `address` supplies the closing NUL, so a path must leave one byte free: with
    // Linux's 108-byte sun_path, 107 bytes is the longest accepted.
    if (path.empty() || path.size() >= sizeof address.sun_path) return {};
    path.copy(address.sun_path, sizeof address.sun_path - 1);
    UniqueFd fd(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
    // The order matters: isOurs reads the peer's credentials, which exist only once connect has
    // succeeded.
    if (!fd ||
        ::connect(fd.get(), reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 ||
        !isOurs(fd.get(), path))
        return {};
    return fd;
}

// Writes all of `line`, waiting up to `timeoutMs` whenever the tray's buffer is full.
bool sendLine(int fd, const std::string& line, int timeoutMs) {
    size_t sent = 0;
    while (sent < line.size()) {
        // MSG_DONTWAIT turns a full buffer into EAGAIN, so that the poll below bounds the wait;
        // MSG_NOSIGNAL makes a vanished tray an error instead of a SIGPIPE that would end this
        // process.
        const ssize_t wrote =
            ::send(fd, line.data() + sent, line.size() - sent, MSG_NOSIGNAL | MSG_DONTWAIT);
        if (wrote > 0) {
            sent += size_t(wrote);
            continue;
        }
        if (wrote < 0 && errno == EINTR) continue;
        if (wrote < 0 && errno != EAGAIN) return false;
        pollfd ready{fd, POLLOUT, 0};
        // The timeout starts afresh at each wait, so it limits one stall and not the whole call.
        const int polled = ::poll(&ready, 1, timeoutMs);
        if (polled < 0 && errno == EINTR) continue;
        if (polled <= 0) return false;
    }
    return true;
}

// Waits for the answer line `expected`; anything else ends the talk.
bool readAnswer(int fd, const std::string& expected, int timeoutMs) {
    std::string answer;
    // A stream may deliver the answer in pieces, so they are gathered until a newline is in.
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
    // The whole buffer is compared: bytes after the newline make the answer wrong too.
    return answer == expected;
}

bool request(const std::string& path, const std::string& line, int timeoutMs) {
    const UniqueFd fd = connectToTray(path);
    return fd && sendLine(fd.get(), line, timeoutMs);
}

} // namespace

bool askToOpen(const std::string& path, int timeoutMs) {
    return request(path, openRequest, timeoutMs);
}

bool askToToggle(const std::string& path, int timeoutMs) {
    return request(path, toggleRequest, timeoutMs);
}

bool tellStopping(const std::string& path, const std::vector<std::string>& stopKeys,
                  int timeoutMs) {
    const UniqueFd fd = connectToTray(path);
    if (!fd) return false;
    // Each line must be noted before the next is sent. With no lines to send, a successful
    // connection alone gives true.
    for (const auto& line : stoppingLines(stopKeys))
        if (!sendLine(fd.get(), line, timeoutMs) || !readAnswer(fd.get(), notedAnswer, timeoutMs))
            return false;
    return true;
}

} // namespace tarnwick::traysocket
