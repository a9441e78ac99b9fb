#include "probe/LocalServerProbe.hpp"

#include "base/WorkQueue.hpp"

#include <arpa/inet.h>
#include <cerrno>
#include <chrono>
#include <climits>
#include <cmath>
#include <cstring>
#include <exception>
#include <memory>
#include <netinet/in.h>
#include <poll.h>
#include <utility>

namespace tarnwick::LocalServerProbe {

namespace {

using Clock = std::chrono::steady_clock; // CLOCK_MONOTONIC: immune to wall-clock changes

// The storage has room for either address family; length records how much of it the family in use
// fills.
struct Endpoint {
    sockaddr_storage address{};
    socklen_t length = 0;
};

// The hosts tried, in order: 127.0.0.1, then ::1.
std::vector<Endpoint> loopbackEndpoints(uint16_t port) {
    // The elements start zeroed, so fields not set below, such as the IPv6 scope, are 0.
    std::vector<Endpoint> endpoints(2);
    auto* v4 = reinterpret_cast<sockaddr_in*>(&endpoints[0].address);
    v4->sin_family = AF_INET;
    v4->sin_port = htons(port);
    v4->sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    endpoints[0].length = sizeof(sockaddr_in);
    auto* v6 = reinterpret_cast<sockaddr_in6*>(&endpoints[1].address);
    v6->sin6_family = AF_INET6;
    v6->sin6_port = htons(port);
    v6->sin6_addr = in6addr_loopback;
    endpoints[1].length = sizeof(sockaddr_in6);
    return endpoints;
}

// Port 0 is no endpoint: connecting to it cannot reach a server.
bool isEndpointPort(int64_t port) {
    // Tested at 64 bits, before runProbe narrows the port to 16: 65616 would otherwise be probed
    // as port 80.
    return port > 0 && port <= 65535;
}

// A time-out that is not a number or below zero would otherwise never end (or wrap) the poll.
Clock::time_point deadlineAfter(double seconds) {
    // Written as a negation because every comparison with NaN is false, so NaN becomes 0 too.
    if (!(seconds > 0)) seconds = 0;
    // The cap keeps the conversion to clock ticks from overflowing: 1e9 seconds are 1e18
    // nanoseconds, and a signed 64-bit count holds about 9.2e18. Infinity is cut here as well.
    seconds = std::min(seconds, 1e9);
    return Clock::now() +
           std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(seconds));
}

int millisecondsUntil(Clock::time_point deadline) {
    const std::chrono::duration<double, std::milli> remaining = deadline - Clock::now();
    if (remaining.count() <= 0) return 0;
    // Rounded up, since 0.4 ms cut to 0 would make poll return at once and the loop spin until the
    // deadline. A wait beyond INT_MAX is shortened, and the loop then polls again.
    return static_cast<int>(std::min(std::ceil(remaining.count()), static_cast<double>(INT_MAX)));
}

bool isFinished(ProbeState& state) {
    std::lock_guard guard(state.lock);
    return state.finished;
}

// Reports each attempt's end once: a completed handshake answers "https", the failure of
// every attempt answers "http".
void reportEndedAttempts(ProbeState& state, std::vector<bool>& isReported, int64_t hostCount,
                         const std::function<void(std::string)>& deliver) {
    // Gathered under the lock but handled after its release, because finishProbe takes the same
    // lock and calls deliver.
    std::vector<TlsConnection::Progress> ended;
    {
        std::lock_guard guard(state.lock);
        for (size_t i = 0; i < state.connections.size(); ++i) {
            const auto progress = state.connections[i].progress();
            // Without the flag, one failed host would be counted again on the next round and reach
            // the host count of 2 while the other was still trying.
            if (isReported[i] || progress == TlsConnection::Progress::inProgress) continue;
            isReported[i] = true;
            ended.push_back(progress);
        }
    }
    for (const auto progress : ended) {
        if (progress == TlsConnection::Progress::ready) {
            finishProbe(state, "https", deliver);
            continue;
        }
        int64_t failedCount = 0;
        {
            std::lock_guard guard(state.lock);
            failedCount = ++state.failedCount;
        }
        if (failedCount >= hostCount) finishProbe(state, "http", deliver);
    }
}

// Runs on the calling thread and returns only after finishProbe has been called, so deliver is not
// used after the return.
void runProbe(int64_t port, double timeoutSeconds,
              const std::function<void(std::string)>& deliver) {
    ProbeState state;
    if (!isEndpointPort(port)) {
        finishProbe(state, "http", deliver);
        return;
    }
    const auto deadline = deadlineAfter(timeoutSeconds);
    const auto context = makeAcceptAnyCertificateContext();
    const auto endpoints = loopbackEndpoints(static_cast<uint16_t>(port));
    for (const auto& endpoint : endpoints) {
        TlsConnection connection(context.get(), endpoint.address, endpoint.length);
        std::lock_guard guard(state.lock);
        state.connections.push_back(std::move(connection));
    }
    const auto hostCount = static_cast<int64_t>(endpoints.size());

    std::vector<bool> isReported(endpoints.size(), false);
    std::vector<pollfd> descriptors(endpoints.size());
    for (;;) {
        // Comes before the deadline test and the poll: an attempt that has already ended is
        // counted without waiting, and a handshake completed just before the deadline still
        // answers "https".
        reportEndedAttempts(state, isReported, hostCount, deliver);
        if (isFinished(state)) return;
        if (Clock::now() >= deadline) {
            finishProbe(state, "http", deliver);
            return;
        }
        {
            // Asked afresh each round, as a TLS handshake can change between waiting to read and
            // waiting to write.
            std::lock_guard guard(state.lock);
            for (size_t i = 0; i < descriptors.size(); ++i)
                descriptors[i] = {state.connections[i].pollDescriptor(),
                                  state.connections[i].pollEvents(), 0};
        }
        const int ready =
            ::poll(descriptors.data(), descriptors.size(), millisecondsUntil(deadline));
        // A signal only interrupts the wait; the loop goes round and works out the remaining time
        // again.
        if (ready < 0 && errno != EINTR) {
            finishProbe(state, "http", deliver);
            return;
        }
        if (ready <= 0) continue;
        std::lock_guard guard(state.lock);
        for (size_t i = 0; i < descriptors.size(); ++i)
            state.connections[i].advance(descriptors[i].revents);
    }
}

} // namespace

std::string scheme(int64_t port, double timeoutSeconds) {
    std::string answer = "http";
    // Capturing answer by reference works because runProbe calls deliver before it returns.
    runProbe(port, timeoutSeconds,
             [&answer](std::string delivered) { answer = std::move(delivered); });
    return answer;
}

void startProbe(int64_t port, double timeoutSeconds, std::function<void(std::string)> deliver) {
    // Shared so that the callback survives work that could not be started.
    auto shared = std::make_shared<std::function<void(std::string)>>(std::move(deliver));
    if (!WorkQueue::detached().post(
            [port, timeoutSeconds, shared] { runProbe(port, timeoutSeconds, *shared); })) {
        // With no work queued, "http" is delivered here, on the caller's thread and before
        // startProbe returns. A fresh state serves, as there are no connections to cancel.
        ProbeState state;
        finishProbe(state, "http", *shared);
    }
}

void finishProbe(ProbeState& state, const std::string& answer,
                 const std::function<void(std::string)>& deliver) {
    {
        // The flag is tested and set under one hold of the lock, so a second answer, as when both
        // hosts complete in one round, is dropped.
        std::lock_guard guard(state.lock);
        if (state.finished) return;
        state.finished = true;
    }
    {
        std::lock_guard guard(state.lock);
        for (auto& connection : state.connections)
            connection.cancel();
    }
    // Called with the lock released, so a slow callback does not hold it; an empty callback is
    // skipped.
    if (deliver) deliver(answer);
}

} // namespace tarnwick::LocalServerProbe
