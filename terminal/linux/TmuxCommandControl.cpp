/*
 * Runs the tmux program once for each query or command, naming the server by its socket path. The
 * program and the sockets are settled at construction. Listing panes asks the servers in turn and
 * stamps each pane with its socket, which selecting and finding clients then use to reach the same
 * server.
 */
#include "terminal/linux/TmuxCommandControl.hpp"

#include "base/ProgramRunner.hpp"
#include "terminal/TmuxOutput.hpp"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <unistd.h>

namespace tarnwick {

TmuxCommandControl::TmuxCommandControl(std::vector<std::string> sockets)
    : sockets_(std::move(sockets)), tmux_(program::findOnPath("tmux")) {
    // Without a tmux program the folder is not searched, as no socket could be asked anyway.
    if (sockets_.empty() && tmux_) sockets_ = userSockets();
}

std::vector<std::string> TmuxCommandControl::userSockets() {
    std::vector<std::string> sockets;
    // $TMUX is "socket,server pid,session".
    if (const char* variable = std::getenv("TMUX"); variable && *variable == '/') {
        // "/tmp/tmux-1000/default,1234,0" gives "/tmp/tmux-1000/default"; a value without a comma
        // is taken whole.
        const std::string value = variable;
        sockets.push_back(value.substr(0, value.find(',')));
    }
    const char* base = std::getenv("TMUX_TMPDIR");
    const std::filesystem::path folder =
        std::filesystem::path(base && *base ? base : "/tmp") / ("tmux-" + std::to_string(getuid()));
    // The calls that take an error code keep a missing or unreadable folder from throwing; the
    // loop then just ends.
    std::error_code error;
    std::vector<std::string> found;
    for (std::filesystem::directory_iterator it(folder, error), end; !error && it != end;
         it.increment(error))
        if (it->is_socket(error)) found.push_back(it->path().string());
    // Directories are read in no set order, so sorting makes the order of the servers repeatable.
    // The socket from $TMUX stays in front, and skipping it below keeps its panes from being
    // listed twice.
    std::sort(found.begin(), found.end());
    for (auto& socket : found)
        if (std::find(sockets.begin(), sockets.end(), socket) == sockets.end())
            sockets.push_back(std::move(socket));
    return sockets;
}

std::optional<std::string> TmuxCommandControl::capture(const std::string& socket,
                                                       std::vector<std::string> arguments) {
    if (!tmux_) return std::nullopt;
    // -S is an option of tmux itself, so it has to come before the subcommand.
    arguments.insert(arguments.begin(), {"-S", socket});
    return program::capture(*tmux_, arguments);
}

std::vector<TmuxPane> TmuxCommandControl::panes() {
    std::vector<TmuxPane> panes;
    for (const auto& socket : sockets_) {
        const auto output =
            capture(socket, {"list-panes", "-a", "-F", std::string(tmux::kPaneFormat)});
        if (!output) continue;
        auto found = tmux::parsePanes(*output, socket);
        panes.insert(panes.end(), found.begin(), found.end());
    }
    return panes;
}

void TmuxCommandControl::select(const TmuxPane& pane) {
    // Two steps are needed: selecting the window alone would leave whichever pane was last active
    // in it.
    capture(pane.socket, {"select-window", "-t", pane.windowId});
    capture(pane.socket, {"select-pane", "-t", pane.paneId});
}

std::vector<int32_t> TmuxCommandControl::clientPids(const TmuxPane& pane) {
    const auto output = capture(pane.socket, {"list-clients", "-t", pane.sessionId, "-F",
                                              std::string(tmux::kClientFormat)});
    return output ? tmux::parseClientPids(*output) : std::vector<int32_t>{};
}

} // namespace tarnwick
