#pragma once

#include "discovery/HashCombine.hpp"

#include <cstdint>
#include <string>
#include <vector>

namespace tarnwick {

// One listening TCP socket and the process that holds it.
struct ListeningPort {
    int32_t pid = 0;
    std::string command;
    int64_t port = 0;
    // Every local address it listens on for this port, sorted ("0.0.0.0:3000", "[::]:3000").
    std::vector<std::string> addresses{};

    bool operator==(const ListeningPort&) const = default;
};

} // namespace tarnwick

template <> struct std::hash<tarnwick::ListeningPort> {
    size_t operator()(const tarnwick::ListeningPort& p) const noexcept {
        size_t seed = 0;
        tarnwick::hashCombine(seed, p.pid);
        tarnwick::hashCombine(seed, p.command);
        tarnwick::hashCombine(seed, p.port);
        for (const auto& address : p.addresses)
            tarnwick::hashCombine(seed, address);
        return seed;
    }
};
