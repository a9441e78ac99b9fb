#include "terminal/ContainerLogTerminal.hpp"

namespace tarnwick {

std::vector<std::string> containerLogCommand(const ContainerInfo& container) {
    // The name comes from the engine's answer: after "--" it cannot pass for an option.
    return {container.engine == "podman" ? "podman" : "docker", "logs", "-f", "--", container.name};
}

void openContainerLog(TerminalBackend& backend, const ContainerInfo& container,
                      const std::optional<std::string>& cwd) {
    const std::string directory = cwd.value_or(backend.home);
    for (const auto& command : terminalRunCommands(directory, containerLogCommand(container),
                                                   backend.terminalVariable, backend.findProgram))
        if (backend.start(command, directory)) return;
}

} // namespace tarnwick
