#pragma once

#include <cstdint>

struct xcb_connection_t;

namespace tarnwick::tray {

// Marks an unmapped window to be left out of taskbars and pagers (_NET_WM_STATE_SKIP_TASKBAR
// and _SKIP_PAGER), which Qt has no flag for. Qt keeps these atoms when it maps the window.
void x11SkipTaskbar(xcb_connection_t* connection, uint32_t window);

} // namespace tarnwick::tray
