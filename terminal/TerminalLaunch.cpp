#include "terminal/TerminalLaunch.hpp"

namespace tarnwick {

std::vector<LaunchCommand>
terminalLaunchCommands(const std::string& directory,
                       const std::optional<std::string>& terminalVariable,
                       const ProgramFinder& find) {
    std::vector<LaunchCommand> commands;
    auto add = [&](const std::string& name, std::vector<std::string> arguments) {
        if (auto path = find(name)) commands.push_back({std::move(*path), std::move(arguments)});
    };
    add("xdg-terminal-exec", {"--dir=" + directory});
    if (terminalVariable && !terminalVariable->empty()) add(*terminalVariable, {});
    add("x-terminal-emulator", {});
    add("gnome-terminal", {"--working-directory=" + directory});
    add("konsole", {"--workdir", directory});
    add("xfce4-terminal", {"--working-directory=" + directory});
    add("kitty", {"--directory", directory});
    add("alacritty", {"--working-directory", directory});
    add("wezterm", {"start", "--cwd", directory});
    add("xterm", {});
    return commands;
}

} // namespace tarnwick
