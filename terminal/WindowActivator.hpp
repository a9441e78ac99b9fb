#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace tarnwick {

// One top-level window the window manager lists.
struct ClientWindow {
    uint32_t id = 0;
    std::optional<int32_t> pid; // the owning process, when the window names it
    std::string title;
    // Position in the stacking order, higher is more recently active.
    int stackingRank = -1;
};

// The desktop's window list and its activation. Without a display both do nothing.
class WindowActivator {
public:
    virtual ~WindowActivator() = default;

    virtual std::vector<ClientWindow> clientWindows() = 0;
    // Brings the window to the front, switching desktops first where needed, and answers
    // whether it is the active window then. The window manager may refuse, or only mark it.
    virtual bool activate(uint32_t window) = 0;
};

} // namespace tarnwick
