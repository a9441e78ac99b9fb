#pragma once

#include <string>

namespace tarnwick {

// What became of the last wish to register the shortcut, for Settings to explain.
struct HotKeyStatus {
    enum class Problem {
        none,
        // The session offers programs no global shortcut (no portal backend, one that refuses
        // sessions, no X server): the wish is kept for a session that has one.
        unavailable,
        // Another program holds the combination; another one can be recorded.
        taken,
        // The desktop turned the shortcut down in some other way.
        refused,
    };

    Problem problem = Problem::none;
    // The desktop's own name for the trigger it assigned, where it tells; else empty.
    std::string assignedTrigger;

    bool operator==(const HotKeyStatus&) const = default;
};

} // namespace tarnwick
