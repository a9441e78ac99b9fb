#pragma once

#include "state/HotKeyConfig.hpp"
#include "state/KeyEvent.hpp"

#include <cstdint>
#include <optional>
#include <string>

namespace tarnwick {

// The current keyboard layout, asked what a key types.
class KeyLayout {
public:
    virtual ~KeyLayout();
    // The symbol of the key with our key code at shift level 0, as UTF-8; none for keys
    // outside the key table or that type nothing (dead keys).
    virtual std::optional<std::string> symbol(uint32_t keyCode) const = 0;
};

// A shortcut from a recorded key-down; none while no modifier key is held.
std::optional<HotKeyConfig> hotKeyFromEvent(const KeyEvent& event);

// The key's name: special keys by word, others by what they type on the layout, upper-cased.
std::string keyName(uint32_t keyCode, const KeyLayout* layout);
std::optional<std::string> translatedKeyName(uint32_t keyCode, const KeyLayout* layout);

// "Ctrl+Alt+Shift+Super+" in that order whatever order they were pressed in, then the key.
std::string displayString(const HotKeyConfig& config, const KeyLayout* layout);

} // namespace tarnwick
