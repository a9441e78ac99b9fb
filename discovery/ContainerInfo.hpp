#pragma once

#include "discovery/HashCombine.hpp"

#include <cstdint>
#include <functional>
#include <string>

namespace tarnwick {

// The container behind a published port. A row that has one is stopped through its engine,
// never by signalling the host process that forwards the port.
struct ContainerInfo {
    std::string id; // the engine's full id
    std::string name;
    std::string image;
    std::string engine; // its entry's name in containerEngines()

    // "engine/id": one container, whichever engine runs it.
    std::string key() const { return engine + "/" + id; }

    bool operator==(const ContainerInfo&) const = default;
};

} // namespace tarnwick

template <> struct std::hash<tarnwick::ContainerInfo> {
    size_t operator()(const tarnwick::ContainerInfo& info) const noexcept {
        size_t seed = std::hash<std::string>{}(info.id);
        tarnwick::hashCombine(seed, info.name);
        tarnwick::hashCombine(seed, info.image);
        tarnwick::hashCombine(seed, info.engine);
        return seed;
    }
};
