#pragma once

#include <string_view>

struct xcb_connection_t;

namespace tarnwick::tray {

// The screen number of an X display name: ":0.1" gives 1, ":0" and "host:0" give 0.
int x11ScreenNumber(std::string_view display);

// Whether a compositing manager owns the _NET_WM_CM_S<screen> selection.
bool x11CompositorRunning(xcb_connection_t* connection, std::string_view display);

// Whether an XEmbed tray owns the _NET_SYSTEM_TRAY_S<screen> selection.
bool x11SystemTrayRunning(xcb_connection_t* connection, std::string_view display);

} // namespace tarnwick::tray
