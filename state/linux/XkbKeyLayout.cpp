/*
 * Tells which text a key types without modifiers under a given layout. The X property is split
 * into names, fromNames() compiles them into a keymap, and symbol() reads only that keymap
 * afterwards. Each object owns one reference to the context and one to the keymap, and its
 * destructor drops both.
 */
#include "state/linux/XkbKeyLayout.hpp"

#include "state/KeyTable.hpp"

#include <xkbcommon/xkbcommon.h>

namespace tarnwick {

namespace {

// A null name makes libxkbcommon use its default. The pointer is valid only while the string
// lives.
const char* orNull(const std::string& text) {
    return text.empty() ? nullptr : text.c_str();
}

} // namespace

XkbKeyLayout::Names XkbKeyLayout::namesFromRulesProperty(std::string_view value) {
    Names names;
    std::string* fields[] = {&names.rules, &names.model, &names.layout, &names.variant,
                             &names.options};
    for (std::string* field : fields) {
        // For "evdev", "pc105" and "us", each ended by a NUL, three fields are filled; the empty
        // rest then ends the loop at the fourth.
        const size_t end = value.find('\0');
        *field = std::string(value.substr(0, end));
        if (end == std::string_view::npos) break;
        value.remove_prefix(end + 1);
    }
    return names;
}

std::unique_ptr<XkbKeyLayout> XkbKeyLayout::fromNames(const Names& names) {
    xkb_context* context = xkb_context_new(XKB_CONTEXT_NO_FLAGS);
    if (context == nullptr) return nullptr;
    const xkb_rule_names rules{orNull(names.rules), orNull(names.model), orNull(names.layout),
                               orNull(names.variant), orNull(names.options)};
    xkb_keymap* keymap = xkb_keymap_new_from_names(context, &rules, XKB_KEYMAP_COMPILE_NO_FLAGS);
    if (keymap == nullptr) {
        // No object owns the context yet, so it is released here.
        xkb_context_unref(context);
        return nullptr;
    }
    return std::unique_ptr<XkbKeyLayout>(new XkbKeyLayout(context, keymap));
}

XkbKeyLayout::XkbKeyLayout(xkb_context* context, xkb_keymap* keymap)
    : context_(context), keymap_(keymap) {}

XkbKeyLayout::~XkbKeyLayout() {
    xkb_keymap_unref(keymap_);
    xkb_context_unref(context_);
}

std::optional<std::string> XkbKeyLayout::symbol(uint32_t keyCode) const {
    const auto x11Keycode = x11KeycodeForKeyCode(keyCode);
    if (!x11Keycode) return std::nullopt;
    const xkb_keysym_t* symbols = nullptr;
    // Layout 0, shift level 0: what the key types without modifiers.
    if (xkb_keymap_key_get_syms_by_level(keymap_, *x11Keycode, 0, 0, &symbols) < 1)
        return std::nullopt;
    char text[16] = {};
    // The length includes the closing NUL: "a" gives 2, and 1 or less means no text.
    const int length = xkb_keysym_to_utf8(symbols[0], text, sizeof text);
    // Dead keys and keys such as Escape type no printable text worth naming.
    if (length <= 1 || static_cast<unsigned char>(text[0]) < 0x20 || text[0] == 0x7f)
        return std::nullopt;
    return std::string(text, size_t(length - 1));
}

} // namespace tarnwick
