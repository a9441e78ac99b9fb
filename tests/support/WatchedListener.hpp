#pragma once

// tests/support/nodemon.sh keeping a tarnwick_test_listener on one port: killed, the listener
// comes back with a new pid, as a server under a watcher does.
#include "tests/support/TestListener.hpp"

#include <cstdint>
#include <fstream>
#include <optional>
#include <string>

namespace tarnwick::testing {

// Gone, or a zombie that nobody has reaped yet.
inline bool hasEnded(int32_t pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
    std::string stat;
    std::getline(in, stat);
    const size_t close = stat.rfind(')');
    return close == std::string::npos || close + 2 >= stat.size() || stat[close + 2] == 'Z';
}

class WatchedListener {
public:
    // In a session of its own, so that stopping it ends the listener it runs too; a listener
    // left behind by a failed test ends by itself within a minute.
    explicit WatchedListener(uint16_t port)
        : port_(port), watcher_({"/bin/sh", TARNWICK_SOURCE_DIR "/tests/support/nodemon.sh",
                                 listenerPath(), "--exit-after", "60000", std::to_string(port)},
                                {.newSession = true, .errors = Errors::quiet}) {}

    uint16_t port() const { return port_; }
    TestProcess& watcher() { return watcher_; }

    // The listener it runs now; nothing between two runs.
    std::optional<int32_t> listenerPid() const {
        const std::string self = std::to_string(watcher_.pid());
        std::ifstream children("/proc/" + self + "/task/" + self + "/children");
        for (int32_t child = 0; children >> child;) {
            std::ifstream comm("/proc/" + std::to_string(child) + "/comm");
            std::string name;
            if (std::getline(comm, name) && name.starts_with("tarnwick_test_l")) return child;
        }
        return std::nullopt;
    }

private:
    uint16_t port_;
    TestProcess watcher_;
};

} // namespace tarnwick::testing
