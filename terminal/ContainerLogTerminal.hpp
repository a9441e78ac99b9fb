#pragma once

#include "discovery/ContainerInfo.hpp"
#include "terminal/TerminalActivation.hpp"
#include "terminal/TerminalLaunch.hpp"

#include <optional>
#include <string>
#include <vector>

// A container's row has no terminal of its own: its terminal action opens a new one that
// follows the container's log.
namespace tarnwick {

// `docker logs -f NAME`, or `podman logs -f NAME`.
std::vector<std::string> containerLogCommand(const ContainerInfo& container);

// The ways to open a terminal in `directory` that runs `command` (the program, then its
// arguments), in the order of terminalLaunchCommands, each with its emulator's option for a
// command. The command's words stay separate arguments: no shell ever reads them.
std::vector<LaunchCommand> terminalRunCommands(const std::string& directory,
                                               const std::vector<std::string>& command,
                                               const std::optional<std::string>& terminalVariable,
                                               const ProgramFinder& find);

// Opens the first terminal that starts, in `cwd` (else the home folder), following the log.
void openContainerLog(TerminalBackend& backend, const ContainerInfo& container,
                      const std::optional<std::string>& cwd);

} // namespace tarnwick
