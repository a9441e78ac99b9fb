#pragma once

#include "state/HotKeyConfig.hpp"

#include <optional>
#include <string>

namespace tarnwick {

// A shortcut as the desktop portal's GlobalShortcuts takes a preferred trigger: "CTRL",
// "ALT", "SHIFT", "LOGO" and the key's XKB keysym name, joined by "+" ("ALT+LOGO+p" for the
// default). Nothing for a key outside the key table.
std::optional<std::string> portalTrigger(const HotKeyConfig& config);

// The same shortcut as a Qt key combination (key | modifiers), as Plasma records keys.
std::optional<int> qtKeyCombination(const HotKeyConfig& config);

} // namespace tarnwick
