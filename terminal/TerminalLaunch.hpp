#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace tarnwick {

// One way to open a terminal window: the program and its arguments. It is always started
// with its working directory set to the directory as well, so a program that takes no
// directory option still opens there.
struct LaunchCommand {
    std::string program;
    std::vector<std::string> arguments;

    bool operator==(const LaunchCommand&) const = default;
};

using ProgramFinder = std::function<std::optional<std::string>(const std::string& name)>;

// The ways to open a terminal in `directory`, best first: xdg-terminal-exec, $TERMINAL
// (`terminalVariable`), x-terminal-emulator, then the known emulators with their own
// directory options. Only programs that `find` locates are listed.
std::vector<LaunchCommand>
terminalLaunchCommands(const std::string& directory,
                       const std::optional<std::string>& terminalVariable,
                       const ProgramFinder& find);

// The same ways, each running `command` (the program, then its arguments) with its emulator's
// option for a command. The command's words stay separate arguments: no shell ever reads them.
std::vector<LaunchCommand> terminalRunCommands(const std::string& directory,
                                               const std::vector<std::string>& command,
                                               const std::optional<std::string>& terminalVariable,
                                               const ProgramFinder& find);

} // namespace tarnwick
