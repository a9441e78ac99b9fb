/*
 * Builds an ordered list of commands that open a terminal in a directory, either plain or running
 * a given command. The candidates come from one table with the directory already placed in their
 * options; those the finder cannot locate are dropped, and the rest get their arguments joined.
 * The two public functions differ only in whether they pass a command. Nothing is started here:
 * the caller walks the list.
 */
#include "terminal/TerminalLaunch.hpp"

namespace tarnwick {

namespace {

// One emulator: its directory option, and the option that runs a command in it (empty where
// the command follows as it is).
struct Emulator {
    std::string name;
    std::vector<std::string> directoryArguments;
    std::vector<std::string> runArguments;
};

// The order of the entries is the order of preference. A $TERMINAL that names a listed emulator,
// such as "kitty", yields two entries: an early one without a directory option and the later one
// with it.
std::vector<Emulator> emulators(const std::string& directory,
                                const std::optional<std::string>& terminalVariable) {
    std::vector<Emulator> list{{"xdg-terminal-exec", {"--dir=" + directory}, {}}};
    // "-e" is what Debian's policy asks of x-terminal-emulator, and what $TERMINAL users expect.
    if (terminalVariable && !terminalVariable->empty())
        list.push_back({*terminalVariable, {}, {"-e"}});
    list.push_back({"x-terminal-emulator", {}, {"-e"}});
    list.push_back({"gnome-terminal", {"--working-directory=" + directory}, {"--"}});
    list.push_back({"konsole", {"--workdir", directory}, {"-e"}});
    list.push_back({"xfce4-terminal", {"--working-directory=" + directory}, {"-x"}});
    list.push_back({"kitty", {"--directory", directory}, {}});
    list.push_back({"alacritty", {"--working-directory", directory}, {"-e"}});
    list.push_back({"wezterm", {"start", "--cwd", directory}, {"--"}});
    list.push_back({"xterm", {}, {"-e"}});
    return list;
}

// A null `command` asks for a plain window, and then the run option is left out too, as it would
// have no program after it. For the directory /src and the command "vim", "a b", konsole gets
// --workdir, /src, -e, vim, "a b"; with null it gets only the first two.
std::vector<LaunchCommand> commandsFor(const std::string& directory,
                                       const std::vector<std::string>* command,
                                       const std::optional<std::string>& terminalVariable,
                                       const ProgramFinder& find) {
    std::vector<LaunchCommand> commands;
    for (auto& emulator : emulators(directory, terminalVariable)) {
        auto path = find(emulator.name);
        if (!path) continue;
        // Moving is fine here because the table was built for this loop and each entry is visited
        // once.
        std::vector<std::string> arguments = std::move(emulator.directoryArguments);
        if (command) {
            arguments.insert(arguments.end(), emulator.runArguments.begin(),
                             emulator.runArguments.end());
            arguments.insert(arguments.end(), command->begin(), command->end());
        }
        commands.push_back({std::move(*path), std::move(arguments)});
    }
    return commands;
}

} // namespace

std::vector<LaunchCommand>
terminalLaunchCommands(const std::string& directory,
                       const std::optional<std::string>& terminalVariable,
                       const ProgramFinder& find) {
    return commandsFor(directory, nullptr, terminalVariable, find);
}

std::vector<LaunchCommand> terminalRunCommands(const std::string& directory,
                                               const std::vector<std::string>& command,
                                               const std::optional<std::string>& terminalVariable,
                                               const ProgramFinder& find) {
    return commandsFor(directory, &command, terminalVariable, find);
}

} // namespace tarnwick
