#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace tarnwick {

// A pane of a tmux server and the terminal device its program runs on.
struct TmuxPane {
    std::string socket; // the server's socket path
    std::string tty;    // such as "/dev/pts/4"
    std::string sessionId;
    std::string windowId;
    std::string paneId;

    bool operator==(const TmuxPane&) const = default;
};

// The tmux servers of the user. Nothing fails loudly: a server that does not answer has no
// panes and no clients.
class TmuxControl {
public:
    virtual ~TmuxControl() = default;

    virtual std::vector<TmuxPane> panes() = 0;
    // Makes the pane the active one of its window, and its window the current one.
    virtual void select(const TmuxPane& pane) = 0;
    // The processes of the clients attached to the pane's session.
    virtual std::vector<int32_t> clientPids(const TmuxPane& pane) = 0;
};

} // namespace tarnwick
