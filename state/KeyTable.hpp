#pragma once

#include <QtCore/qnamespace.h>

#include <cstdint>
#include <optional>
#include <span>

namespace tarnwick {

// One key of Tarnwick's own key-code space (the codes that shortcuts and keyboard navigation
// store and compare: P is 35, Escape 53, the arrows 123 to 126), with the Linux evdev code of
// the same key position and the Qt key it types on a US layout.
struct KeyTableEntry {
    uint32_t keyCode;
    uint32_t evdevCode;
    Qt::Key qtKey;
};

// X11 and XKB number their keycodes from 8: X keycode = evdev code + 8.
inline constexpr uint32_t x11KeycodeOffset = 8;

// Every key Tarnwick knows, once each: letters, digits, the punctuation of a US layout,
// Return, Tab, Space, Backspace, Escape, forward Delete, Home, End, the page keys, the arrows
// and F1 to F12. Keys outside the table have no code.
std::span<const KeyTableEntry> keyTable();

std::optional<uint32_t> keyCodeForEvdev(uint32_t evdevCode);
std::optional<uint32_t> evdevForKeyCode(uint32_t keyCode);
std::optional<uint32_t> keyCodeForX11Keycode(uint32_t x11Keycode);
std::optional<uint32_t> x11KeycodeForKeyCode(uint32_t keyCode);

// A Qt key also answers for the shifted symbols of a US layout (Qt::Key_Exclam is the 1 key)
// and for the keypad's Enter and Shift+Tab, which Qt reports as keys of their own.
std::optional<uint32_t> keyCodeForQtKey(int qtKey);
std::optional<Qt::Key> qtKeyForKeyCode(uint32_t keyCode);

} // namespace tarnwick
