#pragma once

#include <cstdint>

struct xcb_connection_t;

namespace tarnwick::tray {

// Keeps a window out of taskbars and pagers (_NET_WM_STATE_SKIP_TASKBAR and _SKIP_PAGER), which
// Qt has no flag for: in the window's own property, which the window manager reads when it
// maps the window and Qt keeps when it maps it, and by a request to the window manager, which
// changes the state of a window already mapped.
void x11SkipTaskbar(xcb_connection_t* connection, uint32_t window);

// Whether KWin's blur effect runs: it announces _KDE_NET_WM_BLUR_BEHIND_REGION on the root
// window.
bool x11BlurAvailable(xcb_connection_t* connection);
// Asks KWin to blur what is behind `window` (width x height, corners of `radius` left out).
void x11BlurBehind(xcb_connection_t* connection, uint32_t window, int width, int height,
                   int radius);

} // namespace tarnwick::tray
