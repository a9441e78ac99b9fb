#pragma once

#include "discovery/HashCombine.hpp"

#include <cstdint>
#include <functional>
#include <string>

namespace tarnwick {

// A known watcher or launcher among a server's ancestors: it restarts the server after a kill.
struct WatcherInfo {
    int32_t pid = 0;
    uint64_t startTicks = 0; // checked before the watcher is signalled, like the row's own
    std::string name;        // as shown: "nodemon", "cargo watch"

    bool operator==(const WatcherInfo& other) const {
        return pid == other.pid && name == other.name;
    }
};

} // namespace tarnwick

template <> struct std::hash<tarnwick::WatcherInfo> {
    size_t operator()(const tarnwick::WatcherInfo& info) const noexcept {
        size_t seed = std::hash<int32_t>{}(info.pid);
        tarnwick::hashCombine(seed, info.name);
        return seed;
    }
};
