#pragma once

#include <cstdint>
#include <string>

namespace tarnwick {

// A key press as keyboard navigation sees it, in Tarnwick's own key-code space.
struct KeyEvent {
    static constexpr uint32_t escape = 53;
    static constexpr uint32_t downArrow = 125;
    static constexpr uint32_t upArrow = 126;
    static constexpr uint64_t commandFlag = 0x100000;
    static constexpr uint64_t controlFlag = 0x40000;

    uint32_t keyCode = 0;
    uint64_t modifierFlags = 0;
    bool isRepeat = false;
    // What the key types without modifiers, as UTF-8; empty for keys that type nothing.
    std::string characters;
};

} // namespace tarnwick
