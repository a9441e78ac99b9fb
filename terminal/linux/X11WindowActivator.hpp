#pragma once

#include "terminal/WindowActivator.hpp"

#include <memory>
#include <optional>
#include <string>

struct xcb_connection_t;

namespace tarnwick {

// The EWMH window list and activation on an X display. The connection opens on first use,
// only when a display is named; without one every call does nothing.
class X11WindowActivator final : public WindowActivator {
public:
    // `display` defaults to $DISPLAY.
    explicit X11WindowActivator(std::optional<std::string> display = std::nullopt);
    ~X11WindowActivator() override;
    X11WindowActivator(const X11WindowActivator&) = delete;
    X11WindowActivator& operator=(const X11WindowActivator&) = delete;

    std::vector<ClientWindow> clientWindows() override;
    bool activate(uint32_t window) override;

private:
    struct Connection;
    Connection* connection();

    std::optional<std::string> display_;
    bool tried_ = false;
    std::unique_ptr<Connection> connection_;
};

} // namespace tarnwick
