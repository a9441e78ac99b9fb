#pragma once

#include <cstdlib>

namespace tarnwick {

// Whether the environment variable holds a value; an empty one counts as unset, as shells
// and toolkits treat it.
inline bool environmentHas(const char* name) {
    const char* value = std::getenv(name);
    return value && *value;
}

// Whether a display server is named for this process to open windows on.
inline bool displayIsNamed() {
    return environmentHas("DISPLAY") || environmentHas("WAYLAND_DISPLAY");
}

} // namespace tarnwick
