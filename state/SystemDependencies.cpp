/*
 * Joins the given parts with the default preferences path, leaving the other dependencies at their
 * defaults.
 */
#include "state/SystemDependencies.hpp"

namespace tarnwick {

TarnwickViewModel::Dependencies systemDependencies(SystemParts parts) {
    return {.system = std::move(parts), .preferencesPath = Preferences::defaultPath()};
}

} // namespace tarnwick
