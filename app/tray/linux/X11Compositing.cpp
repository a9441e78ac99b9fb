/*
 * Tells whether a compositing manager or a system tray runs on the display's screen. Such a
 * program owns an X selection named after the screen number, so both queries build that name and
 * ask the server for its owner. The answer holds for the moment of the call; nothing is watched.
 */
#include "app/tray/linux/X11Compositing.hpp"

#include "base/Decimal.hpp"

#include <xcb/xcb.h>

#include <cstdlib>
#include <memory>
#include <string>

namespace tarnwick::tray {

// ":0.1" gives 1, ":0" gives 0. The dot is sought after the last colon, so one in the host name is
// not mistaken for the screen's.
int x11ScreenNumber(std::string_view display) {
    const auto colon = display.rfind(':');
    if (colon == std::string_view::npos) return 0;
    const auto dot = display.find('.', colon);
    if (dot == std::string_view::npos) return 0;
    return parseDecimal<uint16_t>(display.substr(dot + 1)).value_or(0);
}

namespace {

bool selectionOwned(xcb_connection_t* connection, const std::string& name) {
    if (!connection) return false;
    // The 0 lets the server create a missing atom; a selection nobody claimed then simply has no
    // owner.
    const auto atomCookie = xcb_intern_atom(connection, 0, uint16_t(name.size()), name.c_str());
    const std::unique_ptr<xcb_intern_atom_reply_t, decltype(&std::free)> atom(
        xcb_intern_atom_reply(connection, atomCookie, nullptr), &std::free);
    if (!atom) return false;
    const auto ownerCookie = xcb_get_selection_owner(connection, atom->atom);
    const std::unique_ptr<xcb_get_selection_owner_reply_t, decltype(&std::free)> owner(
        xcb_get_selection_owner_reply(connection, ownerCookie, nullptr), &std::free);
    // A failed request counts as not owned.
    return owner && owner->owner != XCB_NONE;
}

} // namespace

bool x11CompositorRunning(xcb_connection_t* connection, std::string_view display) {
    return selectionOwned(connection, "_NET_WM_CM_S" + std::to_string(x11ScreenNumber(display)));
}

bool x11SystemTrayRunning(xcb_connection_t* connection, std::string_view display) {
    return selectionOwned(connection,
                          "_NET_SYSTEM_TRAY_S" + std::to_string(x11ScreenNumber(display)));
}

} // namespace tarnwick::tray
