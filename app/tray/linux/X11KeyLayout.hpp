#pragma once

#include "state/HotKeyText.hpp"

#include <memory>

namespace tarnwick {

// The user's keyboard layout as the X server names it (the root window's _XKB_RULES_NAMES),
// over Qt's xcb connection; libxkbcommon's defaults without one. None when no keymap compiles.
std::unique_ptr<KeyLayout> keyLayoutForApplication();

} // namespace tarnwick
