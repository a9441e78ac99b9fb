#pragma once

#include <optional>
#include <string>

namespace tarnwick {

// What a terminal multiplexer's pane on a device shows, so a server's last words can be
// read after it has gone.
class PaneReader {
public:
    virtual ~PaneReader() = default;
    // The text of the pane whose program runs on `tty` ("pts/3"); nothing when no pane does.
    // May block for a moment: called on a worker.
    virtual std::optional<std::string> capture(const std::string& tty) = 0;
};

} // namespace tarnwick
