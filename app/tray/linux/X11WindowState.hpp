#pragma once

#include <cstdint>

struct xcb_connection_t;

namespace tarnwick::tray {

// Keeps a window out of taskbars and pagers (_NET_WM_STATE_SKIP_TASKBAR and _SKIP_PAGER), which
// Qt has no flag for: in the window's own property, which the window manager reads when it
// maps the window and Qt keeps when it maps it, and by a request to the window manager, which
// changes the state of a window already mapped.
void x11SkipTaskbar(xcb_connection_t* connection, uint32_t window);

} // namespace tarnwick::tray
