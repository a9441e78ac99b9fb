/*
 * Sets window-manager hints that go through raw X properties: hiding a window from taskbars and
 * pagers, and blurring what lies behind it. Each function looks up its atoms by name on every call
 * and waits for the server's answer, so nothing is cached between calls. The functions that change
 * something end with a flush, because xcb otherwise keeps requests in its buffer.
 */
#include "app/tray/linux/X11WindowState.hpp"

#include <xcb/xcb.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

namespace tarnwick::tray {

namespace {

xcb_atom_t internAtom(xcb_connection_t* connection, const char* name) {
    // The 0 asks the server to create the atom if it is new, so XCB_ATOM_NONE here means that the
    // request failed.
    const auto cookie = xcb_intern_atom(connection, 0, uint16_t(std::strlen(name)), name);
    const std::unique_ptr<xcb_intern_atom_reply_t, decltype(&std::free)> reply(
        xcb_intern_atom_reply(connection, cookie, nullptr), &std::free);
    return reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
}

} // namespace

void x11SkipTaskbar(xcb_connection_t* connection, uint32_t window) {
    if (!connection || !window) return;
    const xcb_atom_t state = internAtom(connection, "_NET_WM_STATE");
    const xcb_atom_t wanted[] = {internAtom(connection, "_NET_WM_STATE_SKIP_TASKBAR"),
                                 internAtom(connection, "_NET_WM_STATE_SKIP_PAGER")};
    if (state == XCB_ATOM_NONE) return;

    std::vector<xcb_atom_t> atoms;
    // The length counts 32-bit units, so up to 1024 atoms are read.
    const auto cookie = xcb_get_property(connection, 0, window, state, XCB_ATOM_ATOM, 0, 1024);
    const std::unique_ptr<xcb_get_property_reply_t, decltype(&std::free)> reply(
        xcb_get_property_reply(connection, cookie, nullptr), &std::free);
    // A window without the property answers with type None and format 0, which leaves the list
    // empty.
    if (reply && reply->format == 32 && reply->type == XCB_ATOM_ATOM) {
        const auto* data = static_cast<const xcb_atom_t*>(xcb_get_property_value(reply.get()));
        atoms.assign(data, data + reply->value_len);
    }
    // The property is replaced as a whole below, so states already set are kept in the list and
    // the new ones are added only when absent.
    for (const xcb_atom_t atom : wanted)
        if (atom != XCB_ATOM_NONE && std::find(atoms.begin(), atoms.end(), atom) == atoms.end())
            atoms.push_back(atom);
    xcb_change_property(connection, XCB_PROP_MODE_REPLACE, window, state, XCB_ATOM_ATOM, 32,
                        uint32_t(atoms.size()), atoms.data());

    const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(connection)).data;
    if (screen) {
        xcb_client_message_event_t message{};
        message.response_type = XCB_CLIENT_MESSAGE;
        message.format = 32;
        message.window = window;
        message.type = state;
        message.data.data32[0] = 1; // _NET_WM_STATE_ADD
        message.data.data32[1] = wanted[0];
        message.data.data32[2] = wanted[1];
        message.data.data32[3] = 2; // from a normal application
        // Window managers select these substructure events on the root window, so the request is
        // sent there while message.window names the window it concerns.
        xcb_send_event(connection, 0, screen->root,
                       XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY | XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT,
                       reinterpret_cast<const char*>(&message));
    }
    xcb_flush(connection);
}

bool x11BlurAvailable(xcb_connection_t* connection) {
    if (!connection) return false;
    const xcb_atom_t blur = internAtom(connection, "_KDE_NET_WM_BLUR_BEHIND_REGION");
    const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(connection)).data;
    if (blur == XCB_ATOM_NONE || !screen) return false;
    // A zero-length read fetches no data but still reports the type, which is None when the
    // property is absent. The atom alone proves nothing, as the lookup creates it.
    const auto cookie = xcb_get_property(connection, 0, screen->root, blur, XCB_ATOM_ANY, 0, 0);
    const std::unique_ptr<xcb_get_property_reply_t, decltype(&std::free)> reply(
        xcb_get_property_reply(connection, cookie, nullptr), &std::free);
    return reply && reply->type != XCB_ATOM_NONE;
}

void x11BlurBehind(xcb_connection_t* connection, uint32_t window, int width, int height,
                   int radius) {
    // Beyond rejecting missing arguments, this keeps the unsigned subtractions below from reaching
    // zero or wrapping around.
    if (!connection || !window || width <= 2 * radius || height <= 2 * radius) return;
    const xcb_atom_t blur = internAtom(connection, "_KDE_NET_WM_BLUR_BEHIND_REGION");
    if (blur == XCB_ATOM_NONE) return;
    // Two rectangles (x, y, width, height) that cover the rounded shape but its corners.
    const uint32_t r = uint32_t(radius), w = uint32_t(width), h = uint32_t(height);
    // For 200 x 100 with radius 10 the rectangles are (10, 0, 180, 100) and (0, 10, 200, 80),
    // leaving out a 10 x 10 square at each corner.
    const uint32_t region[] = {r, 0, w - 2 * r, h, 0, r, w, h - 2 * r};
    xcb_change_property(connection, XCB_PROP_MODE_REPLACE, window, blur, XCB_ATOM_CARDINAL, 32, 8,
                        region);
    xcb_flush(connection);
}

} // namespace tarnwick::tray
