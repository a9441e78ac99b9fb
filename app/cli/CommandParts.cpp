/*
 * Connects the commands to the real machine: /proc, the environment, tmux and the tray's socket.
 * Building the parts reads nothing; each function does its work when a command calls it, so every
 * call sees the state of that moment.
 */
#include "app/cli/CommandParts.hpp"

#include "base/Environment.hpp"
#include "base/TrayClient.hpp"
#include "base/TraySocket.hpp"
#include "discovery/linux/LinuxProcessInfo.hpp"
#include "discovery/linux/ListeningSocketTable.hpp"
#include "terminal/linux/TmuxCommandControl.hpp"

namespace tarnwick::cli {

CommandParts commandParts() {
    CommandParts parts;
    parts.system = [](const SystemPartsOptions& options) { return systemParts(options); };
    parts.listeningPorts = [] {
        std::vector<int64_t> ports;
        const auto table = listeningSocketTable("/proc");
        // A table that cannot be read counts as no ports. Each entry adds its port, so a port with
        // two entries appears twice.
        for (const auto& socket : table ? *table : std::vector<ListeningSocketEntry>{})
            ports.push_back(socket.port);
        return ports;
    };
    parts.hasDisplay = displayIsNamed;
    parts.isWaylandSession = [] { return environmentHas("WAYLAND_DISPLAY"); };
    parts.selectTmuxPane = [](const std::string& device) {
        TmuxCommandControl tmux;
        // The match is on the exact text, so the device must be the full path.
        for (const auto& pane : tmux.panes())
            if (pane.tty == device) {
                tmux.select(pane);
                return true;
            }
        return false;
    };
    parts.tellTray = [](const std::vector<std::string>& stopKeys) {
        traysocket::tellStopping(traysocket::serverNameForThisSession(), stopKeys);
    };
    parts.waitForEnd = [](const std::vector<ProcessStart>& processes,
                          std::chrono::milliseconds timeout) {
        return waitForProcessesToEnd(LinuxProcessInfo(), processes, timeout);
    };
    return parts;
}

} // namespace tarnwick::cli
