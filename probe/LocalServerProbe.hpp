#pragma once

#include "probe/TlsConnection.hpp"

#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

// Decides whether a local port speaks TLS, so that the browser is sent to "https" or "http".
// A handshake with either loopback address that completes answers "https"; both attempts
// failing, or the time-out, answers "http". Any certificate is accepted.
namespace tarnwick::LocalServerProbe {

// The shared state of one probe. Every access holds `lock`.
struct ProbeState {
    bool finished = false;
    int64_t failedCount = 0;
    std::vector<TlsConnection> connections;
    std::mutex lock;
};

// Blocks the calling thread for at most `timeoutSeconds` and returns "https" or "http".
// A port outside 1...65535 answers "http" at once without touching the network.
std::string scheme(int64_t port, double timeoutSeconds);

// Runs the probe on a thread of its own; `deliver` receives the answer exactly once, on that
// thread (or on the caller's, should no thread be available).
void startProbe(int64_t port, double timeoutSeconds, std::function<void(std::string)> deliver);

// The one way an answer leaves a probe: the first call cancels every connection and hands
// `answer` to `deliver`; later calls do nothing.
void finishProbe(ProbeState& state, const std::string& answer,
                 const std::function<void(std::string)>& deliver);

} // namespace tarnwick::LocalServerProbe
