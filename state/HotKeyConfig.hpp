#pragma once

#include <cstdint>

namespace tarnwick {

// The global shortcut: a key code and a modifier mask, in the same code space on every
// platform (P is 35; command 0x100, shift 0x200, option 0x800, control 0x1000).
struct HotKeyConfig {
    static constexpr uint32_t command = 0x100;
    static constexpr uint32_t shift = 0x200;
    static constexpr uint32_t option = 0x800;
    static constexpr uint32_t control = 0x1000;

    uint32_t keyCode = 0;
    uint32_t modifiers = 0;

    bool operator==(const HotKeyConfig&) const = default;
};

// P with command and option.
inline constexpr HotKeyConfig defaultShortcut{35, HotKeyConfig::command | HotKeyConfig::option};

} // namespace tarnwick
