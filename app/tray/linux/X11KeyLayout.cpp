/*
 * Builds the keyboard layout from the names the X server keeps in a property of its root window.
 * rulesProperty() fetches the raw value and gives an empty string whenever a step fails, so the
 * layout is built the same way with or without an X connection.
 */
#include "app/tray/linux/X11KeyLayout.hpp"

#include "state/linux/XkbKeyLayout.hpp"

#include <QGuiApplication>

#include <xcb/xcb.h>

#include <cstdlib>
#include <string>

namespace tarnwick {

namespace {

std::string rulesProperty(xcb_connection_t* connection) {
    if (!connection || xcb_connection_has_error(connection)) return {};
    constexpr char name[] = "_XKB_RULES_NAMES";
    // The 1 asks only for an existing atom: if no client ever named the property, the answer is
    // NONE and there is nothing to read.
    xcb_intern_atom_reply_t* atom = xcb_intern_atom_reply(
        connection, xcb_intern_atom(connection, 1, sizeof name - 1, name), nullptr);
    if (!atom) return {};
    const xcb_atom_t property = atom->atom;
    std::free(atom);
    if (property == XCB_ATOM_NONE) return {};
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root;
    // The five names together stay far below 4096 bytes (the length counts 32-bit units).
    xcb_get_property_reply_t* reply = xcb_get_property_reply(
        connection, xcb_get_property(connection, 0, root, property, XCB_ATOM_STRING, 0, 1024),
        nullptr);
    if (!reply) return {};
    // The names are separated by null bytes, so the length is passed along; the pointer alone
    // would yield just the first.
    std::string value(static_cast<const char*>(xcb_get_property_value(reply)),
                      size_t(xcb_get_property_value_length(reply)));
    std::free(reply);
    return value;
}

} // namespace

std::unique_ptr<KeyLayout> keyLayoutForApplication() {
    xcb_connection_t* connection = nullptr;
    if (auto* x11 =
            qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr)
        connection = x11->connection();
    return XkbKeyLayout::fromNames(XkbKeyLayout::namesFromRulesProperty(rulesProperty(connection)));
}

} // namespace tarnwick
