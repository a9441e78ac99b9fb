#pragma once

#include "state/SystemParts.hpp"
#include "state/TarnwickViewModel.hpp"

namespace tarnwick {

// The view model's dependencies: those parts and the user's preferences file.
TarnwickViewModel::Dependencies systemDependencies(SystemParts parts = systemParts());

} // namespace tarnwick
