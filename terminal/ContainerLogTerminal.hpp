#pragma once

#include "discovery/ContainerInfo.hpp"
#include "terminal/TerminalActivation.hpp"
#include "terminal/TerminalLaunch.hpp"

#include <optional>
#include <string>
#include <vector>

// A container's row has no terminal of its own: its terminal action opens a new one that
// follows the container's log.
namespace tarnwick {

// The engine's own `logs -f -- NAME`; nothing for an engine without an entry.
std::vector<std::string> containerLogCommand(const ContainerInfo& container);

// Opens the first terminal that starts, in `cwd` (else the home folder), following the log.
void openContainerLog(TerminalBackend& backend, const ContainerInfo& container,
                      const std::optional<std::string>& cwd);

} // namespace tarnwick
