#pragma once

#include "state/TarnwickViewModel.hpp"

namespace tarnwick {

// This machine's parts: the native socket source, /proc, the terminal activation, the scheme
// probe, xdg-open, pidfd signals, the XDG autostart entry and the user's preferences file.
TarnwickViewModel::Dependencies systemDependencies();

} // namespace tarnwick
