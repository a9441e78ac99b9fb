#pragma once

#include "state/SystemParts.hpp"
#include "state/TarnwickViewModel.hpp"

namespace tarnwick {

// The view model's dependencies from those parts and the user's preferences file; the
// terminal action is handed to the detached work queue, so the caller never waits.
TarnwickViewModel::Dependencies systemDependencies(const SystemParts& parts = systemParts());

} // namespace tarnwick
