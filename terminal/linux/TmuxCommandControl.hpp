#pragma once

#include "terminal/TmuxControl.hpp"

#include <optional>
#include <string>
#include <vector>

namespace tarnwick {

// tmux servers driven through the tmux program, one socket at a time.
class TmuxCommandControl final : public TmuxControl {
public:
    // With no sockets given: $TMUX's server and every socket in the user's tmux folder
    // ($TMUX_TMPDIR or /tmp, then tmux-UID), which holds the servers of -L names too.
    explicit TmuxCommandControl(std::vector<std::string> sockets = {});

    std::vector<TmuxPane> panes() override;
    void select(const TmuxPane& pane) override;
    std::vector<int32_t> clientPids(const TmuxPane& pane) override;

    static std::vector<std::string> userSockets();

private:
    std::optional<std::string> capture(const std::string& socket,
                                       std::vector<std::string> arguments);

    std::vector<std::string> sockets_;
    std::optional<std::string> tmux_;
};

} // namespace tarnwick
