#pragma once

#include <array>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace tarnwick {

using EnvironmentLookup = std::function<std::optional<std::string>(const char* name)>;

// A container engine Tarnwick asks for containers: another engine with Docker's API is one
// more entry of containerEngines().
struct ContainerEngineKind {
    std::string_view name;        // as containers' keys and the JSON name it: "docker"
    std::string_view displayName; // as its makers write it: "Docker"
    // Where its API socket is on this machine; nothing when the environment points elsewhere.
    std::optional<std::string> (*socketPath)(const EnvironmentLookup& environment);
    // Followed by "--" and a container's name, follows that container's log.
    std::array<std::string_view, 3> followLog;
};

// Docker first: a socket both rules name is asked as Docker's.
std::span<const ContainerEngineKind> containerEngines();
// Nothing for a name that no entry has.
const ContainerEngineKind* findContainerEngine(std::string_view name);
// The entry's display name, else `name` as it stands.
std::string_view engineDisplayName(std::string_view name);

} // namespace tarnwick
