/*
 * Turns a container into its engine's log-following command and runs that in a new terminal
 * window, trying the candidate terminals in order until one starts.
 */
#include "terminal/ContainerLogTerminal.hpp"

#include "discovery/ContainerEngineKind.hpp"

namespace tarnwick {

// An empty result means the engine is unknown; openContainerLog then opens nothing.
std::vector<std::string> containerLogCommand(const ContainerInfo& container) {
    const ContainerEngineKind* engine = findContainerEngine(container.engine);
    if (!engine) return {};
    std::vector<std::string> command(engine->followLog.begin(), engine->followLog.end());
    // The name comes from the engine's answer: after "--" it cannot pass for an option.
    command.insert(command.end(), {"--", container.name});
    return command;
}

void openContainerLog(TerminalBackend& backend, const ContainerInfo& container,
                      const std::optional<std::string>& cwd) {
    const std::vector<std::string> log = containerLogCommand(container);
    if (log.empty()) return;
    const std::string directory = cwd.value_or(backend.home);
    // A false from start moves on to the next candidate; if all fail, the function returns without
    // reporting it.
    for (const auto& command :
         terminalRunCommands(directory, log, backend.terminalVariable, backend.findProgram))
        if (backend.start(command, directory)) return;
}

} // namespace tarnwick
