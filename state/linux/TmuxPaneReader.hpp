#pragma once

#include "state/PaneReader.hpp"

#include <string>
#include <vector>

namespace tarnwick {

// The panes of the user's tmux servers, read with `tmux capture-pane`.
class TmuxPaneReader final : public PaneReader {
public:
    // No sockets: the user's servers, found afresh on every capture.
    explicit TmuxPaneReader(std::vector<std::string> sockets = {});
    std::optional<std::string> capture(const std::string& tty) override;

private:
    std::vector<std::string> sockets_;
};

} // namespace tarnwick
