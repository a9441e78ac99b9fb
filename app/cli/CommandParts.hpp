#pragma once

#include "state/SystemParts.hpp"
#include "state/linux/ProcessEndWait.hpp"

#include <chrono>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace tarnwick::cli {

// What the commands take from the machine, so that their tests can hand in fakes.
struct CommandParts {
    std::function<SystemParts(const SystemPartsOptions& options)> system;
    // Every port a TCP socket listens on, whether or not its owner can be read.
    std::function<std::vector<int64_t>()> listeningPorts;
    // Whether a display server is there to raise or open a window on.
    std::function<bool()> hasDisplay;
    // Whether the session is a Wayland one, whose own windows only the desktop can raise.
    std::function<bool()> isWaylandSession;
    // Selects the tmux pane that runs on the terminal device (such as "/dev/pts/3"); false
    // when no tmux pane runs there.
    std::function<bool(const std::string& device)> selectTmuxPane;
    // Waits until the processes have ended or the time is up; which still run, in order.
    std::function<std::vector<bool>(const std::vector<ProcessStart>& processes,
                                    std::chrono::milliseconds timeout)>
        waitForEnd;
};

// This machine's.
CommandParts commandParts();

} // namespace tarnwick::cli
