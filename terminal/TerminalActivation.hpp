#pragma once

#include "discovery/ProcessInfoSource.hpp"
#include "discovery/TerminalKind.hpp"
#include "terminal/TerminalLaunch.hpp"
#include "terminal/TerminalOutcome.hpp"
#include "terminal/TmuxControl.hpp"
#include "terminal/WindowActivator.hpp"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

// Bringing a row's terminal tab or editor to the front, or opening a terminal in its
// directory, and what came of it.
namespace tarnwick {

// The parts of the desktop an action drives, so the same logic runs against fakes.
struct TerminalBackend {
    const ProcessInfoSource& processes;
    WindowActivator& windows;
    TmuxControl& tmux;
    ProgramFinder findProgram;
    std::optional<std::string> terminalVariable; // $TERMINAL
    // Starts the program detached with its working directory set; false when it cannot.
    std::function<bool(const LaunchCommand& command, const std::string& directory)> start;
    std::string home;
};

// Carries out the action of `kind` and `tty` for process `pid` whose working directory is
// `cwd`, and waits for it.
TerminalOutcome performTerminalAction(TerminalBackend& backend, TerminalKind kind,
                                      const std::optional<std::string>& tty,
                                      const std::optional<std::string>& cwd, int32_t pid);

// Where the desktop is: the X display ($DISPLAY when absent) and the tmux server sockets
// (when empty: $TMUX's server and every socket in the user's tmux folder).
struct TerminalBackendConfig {
    std::optional<std::string> display;
    std::vector<std::string> tmuxSockets;
};

} // namespace tarnwick
