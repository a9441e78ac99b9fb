#include "terminal/ContainerLogTerminal.hpp"

namespace tarnwick {

std::vector<std::string> containerLogCommand(const ContainerInfo& container) {
    // The name comes from the engine's answer: after "--" it cannot pass for an option.
    return {container.engine == "podman" ? "podman" : "docker", "logs", "-f", "--", container.name};
}

std::vector<LaunchCommand> terminalRunCommands(const std::string& directory,
                                               const std::vector<std::string>& command,
                                               const std::optional<std::string>& terminalVariable,
                                               const ProgramFinder& find) {
    std::vector<LaunchCommand> commands;
    auto add = [&](const std::string& name, std::vector<std::string> arguments) {
        if (auto path = find(name)) {
            arguments.insert(arguments.end(), command.begin(), command.end());
            commands.push_back({std::move(*path), std::move(arguments)});
        }
    };
    add("xdg-terminal-exec", {"--dir=" + directory});
    // "-e" is what Debian's policy asks of x-terminal-emulator, and what $TERMINAL users expect.
    if (terminalVariable && !terminalVariable->empty()) add(*terminalVariable, {"-e"});
    add("x-terminal-emulator", {"-e"});
    add("gnome-terminal", {"--working-directory=" + directory, "--"});
    add("konsole", {"--workdir", directory, "-e"});
    add("xfce4-terminal", {"--working-directory=" + directory, "-x"});
    add("kitty", {"--directory", directory});
    add("alacritty", {"--working-directory", directory, "-e"});
    add("wezterm", {"start", "--cwd", directory, "--"});
    add("xterm", {"-e"});
    return commands;
}

void openContainerLog(TerminalBackend& backend, const ContainerInfo& container,
                      const std::optional<std::string>& cwd) {
    const std::string directory = cwd.value_or(backend.home);
    for (const auto& command : terminalRunCommands(directory, containerLogCommand(container),
                                                   backend.terminalVariable, backend.findProgram))
        if (backend.start(command, directory)) return;
}

} // namespace tarnwick
