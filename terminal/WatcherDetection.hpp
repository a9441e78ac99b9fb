#pragma once

#include "discovery/ProcessInfoSource.hpp"
#include "discovery/WatcherInfo.hpp"

#include <cstdint>
#include <optional>

// Which watcher or launcher restarts a process.
namespace tarnwick {

// The nearest ancestor of `pid` that the watcher table names, looked for up to but not
// including the user's shell or the terminal or editor that hosts it; nothing when there is
// none or its start cannot be read.
std::optional<WatcherInfo> detectWatcher(const ProcessInfoSource& info, int32_t pid);

} // namespace tarnwick
