#pragma once

#include <string>

namespace tarnwick {

// The user's home folder without a trailing slash: $HOME when absolute, else the passwd entry.
std::string homeFolder();

} // namespace tarnwick
