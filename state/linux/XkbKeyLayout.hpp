#pragma once

#include "state/HotKeyText.hpp"

#include <memory>
#include <string>
#include <string_view>

struct xkb_context;
struct xkb_keymap;

namespace tarnwick {

// A keyboard layout read by libxkbcommon from its rules, model, layout and variant names (the
// X server's _XKB_RULES_NAMES, or the defaults when they are empty).
class XkbKeyLayout final : public KeyLayout {
public:
    struct Names {
        std::string rules, model, layout, variant, options;
    };

    // The names from the value of the root window's _XKB_RULES_NAMES property: rules, model,
    // layout, variant and options, each ended by a NUL.
    static Names namesFromRulesProperty(std::string_view value);
    // None when libxkbcommon cannot compile a keymap from the names.
    static std::unique_ptr<XkbKeyLayout> fromNames(const Names& names);
    ~XkbKeyLayout() override;

    std::optional<std::string> symbol(uint32_t keyCode) const override;

private:
    XkbKeyLayout(xkb_context* context, xkb_keymap* keymap);

    xkb_context* context_;
    xkb_keymap* keymap_;
};

} // namespace tarnwick
