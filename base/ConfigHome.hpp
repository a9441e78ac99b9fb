#pragma once

#include <string>

namespace tarnwick {

// The user's configuration folder: $XDG_CONFIG_HOME when it is an absolute path, else
// ~/.config.
std::string userConfigHome();

} // namespace tarnwick
