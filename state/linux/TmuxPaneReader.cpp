#include "state/linux/TmuxPaneReader.hpp"

#include "base/ProgramRunner.hpp"
#include "terminal/linux/TmuxCommandControl.hpp"

namespace tarnwick {

TmuxPaneReader::TmuxPaneReader(std::vector<std::string> sockets) : sockets_(std::move(sockets)) {}

std::optional<std::string> TmuxPaneReader::capture(const std::string& tty) {
    const auto tmux = program::findOnPath("tmux");
    if (!tmux) return std::nullopt;
    TmuxCommandControl control(sockets_);
    const std::string device = "/dev/" + tty;
    for (const auto& pane : control.panes())
        if (pane.tty == device)
            // -J joins the lines the pane wrapped; without -e there are no attributes.
            return program::capture(
                *tmux, {"-S", pane.socket, "capture-pane", "-p", "-J", "-t", pane.paneId});
    return std::nullopt;
}

} // namespace tarnwick
