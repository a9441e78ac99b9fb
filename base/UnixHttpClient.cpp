/*
 * Carries one HTTP request over a fresh non-blocking Unix socket and collects the answer until
 * parseHttpResponse calls it complete or invalid. One deadline, set when send begins, is shared by
 * the waits for connecting, writing and reading, so each wait gets only the time the earlier steps
 * left. Failures of every kind come back as an empty optional, and UniqueFd holds the socket
 * across the many early returns.
 */
#include "base/UnixHttpClient.hpp"

#include "base/UniqueFd.hpp"

#include <cerrno>
#include <cstring>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>

namespace tarnwick {

namespace {

using Clock = std::chrono::steady_clock;

// Milliseconds left until `deadline`, never negative.
int remaining(Clock::time_point deadline) {
    // Rounded up, so that 0.4 ms left polls for 1 ms instead of giving up early with 0.
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now());
    return left.count() > 0 ? static_cast<int>(left.count()) : 0;
}

// Waits until `fd` is ready for `events`; false at the deadline or on an error.
bool waitFor(int fd, short events, Clock::time_point deadline) {
    while (true) {
        pollfd entry{fd, events, 0};
        const int ready = ::poll(&entry, 1, remaining(deadline));
        // A hang-up counts as ready: the caller's next recv or send then finds out what happened.
        // An error flag alone does not.
        if (ready > 0) return (entry.revents & (events | POLLHUP)) != 0;
        // A signal only restarts the poll, with the time left computed anew, so interruptions do
        // not stretch the wait.
        if (ready == 0 || errno != EINTR) return false;
    }
}

std::string requestText(const HttpRequest& request) {
    // "localhost" is what the engines' own clients send for a Unix socket.
    std::string text = request.method + " " + request.target + " HTTP/1.1\r\n" +
                       "Host: localhost\r\nUser-Agent: tarnwick\r\nConnection: close\r\n";
    if (!request.body.empty()) text += "Content-Type: application/json\r\n";
    // A POST without a body still states a length of 0, which tells the server not to expect one.
    if (!request.body.empty() || request.method == "POST")
        text += "Content-Length: " + std::to_string(request.body.size()) + "\r\n";
    return text + "\r\n" + request.body;
}

} // namespace

UnixHttpClient::UnixHttpClient(std::string socketPath, size_t maxBody)
    : socketPath_(std::move(socketPath)), maxBody_(maxBody) {}

std::optional<HttpResponse> UnixHttpClient::send(const HttpRequest& request,
                                                 std::chrono::milliseconds timeout) const {
    const auto deadline = Clock::now() + timeout;
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // The path must leave room for its closing NUL, which the zeroed address supplies: with
    // Linux's 108-byte sun_path, 107 bytes fit and 108 are refused.
    if (socketPath_.empty() || socketPath_.size() >= sizeof address.sun_path) return std::nullopt;
    std::memcpy(address.sun_path, socketPath_.data(), socketPath_.size());

    UniqueFd fd(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0));
    if (!fd) return std::nullopt;
    if (::connect(fd.get(), reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
        // A listener whose backlog is full makes a non-blocking connect wait.
        if (errno != EAGAIN && errno != EINPROGRESS) return std::nullopt;
        if (!waitFor(fd.get(), POLLOUT, deadline)) return std::nullopt;
        int error = 0;
        socklen_t length = sizeof error;
        if (::getsockopt(fd.get(), SOL_SOCKET, SO_ERROR, &error, &length) != 0 || error != 0)
            return std::nullopt;
    }

    const std::string text = requestText(request);
    for (size_t sent = 0; sent < text.size();) {
        // Without MSG_NOSIGNAL, an engine that closes early would raise SIGPIPE and could end the
        // program; with it, send fails with EPIPE.
        const ssize_t n = ::send(fd.get(), text.data() + sent, text.size() - sent, MSG_NOSIGNAL);
        if (n > 0) {
            sent += static_cast<size_t>(n);
        } else if (n < 0 && errno == EINTR) {
            continue;
        } else if (n < 0 && errno == EAGAIN) {
            if (!waitFor(fd.get(), POLLOUT, deadline)) return std::nullopt;
        } else {
            return std::nullopt;
        }
    }

    std::string received;
    // The head and chunk lines on top of the body.
    const size_t limit = maxBody_ + 128 * 1024;
    char buffer[16384];
    while (true) {
        const ssize_t n = ::recv(fd.get(), buffer, sizeof buffer, 0);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && errno == EAGAIN) {
            if (!waitFor(fd.get(), POLLIN, deadline)) return std::nullopt;
            continue;
        }
        if (n < 0) return std::nullopt;
        received.append(buffer, static_cast<size_t>(n));
        HttpResponse response;
        // The whole text is parsed again after each read, into a new response, so nothing
        // half-filled carries over. An end of stream (n == 0) is parsed too, because it can be
        // what completes an answer.
        switch (parseHttpResponse(received, n == 0, maxBody_, response)) {
        case HttpParse::complete:
            return response;
        case HttpParse::invalid:
            return std::nullopt;
        case HttpParse::incomplete:
            // Checked after parsing, so a complete answer is returned whatever its total size.
            if (n == 0 || received.size() > limit) return std::nullopt;
            break;
        }
    }
}

} // namespace tarnwick
