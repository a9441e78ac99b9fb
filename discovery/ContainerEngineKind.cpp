#include "discovery/ContainerEngineKind.hpp"

#include <algorithm>

namespace tarnwick {

namespace {

// DOCKER_HOST when it names a unix:// socket, else the system's socket; a tcp:// or ssh://
// DOCKER_HOST is not a local engine's socket.
std::optional<std::string> dockerSocket(const EnvironmentLookup& environment) {
    const auto host = environment("DOCKER_HOST");
    if (!host || host->empty()) return "/var/run/docker.sock";
    if (!host->starts_with("unix://") || host->size() == 7) return std::nullopt;
    return host->substr(7);
}

// The user's rootless socket, in the runtime folder.
std::optional<std::string> podmanSocket(const EnvironmentLookup& environment) {
    const auto runtime = environment("XDG_RUNTIME_DIR");
    if (!runtime || !runtime->starts_with('/')) return std::nullopt;
    return *runtime + "/podman/podman.sock";
}

constexpr std::array kEngines{
    ContainerEngineKind{"docker", "Docker", dockerSocket, {"docker", "logs", "-f"}},
    ContainerEngineKind{"podman", "Podman", podmanSocket, {"podman", "logs", "-f"}},
};

} // namespace

std::span<const ContainerEngineKind> containerEngines() {
    return kEngines;
}

const ContainerEngineKind* findContainerEngine(std::string_view name) {
    const auto found = std::find_if(kEngines.begin(), kEngines.end(),
                                    [&](const ContainerEngineKind& e) { return e.name == name; });
    return found == kEngines.end() ? nullptr : &*found;
}

std::string_view engineDisplayName(std::string_view name) {
    const ContainerEngineKind* engine = findContainerEngine(name);
    return engine ? engine->displayName : name;
}

} // namespace tarnwick
