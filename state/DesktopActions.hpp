#pragma once

#include "discovery/ContainerInfo.hpp"
#include "discovery/TerminalKind.hpp"
#include "terminal/TerminalOutcome.hpp"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

namespace tarnwick {

// Brings a row's terminal or editor to the front; blocks until done, and says what came of it.
using TerminalFocus =
    std::function<TerminalOutcome(TerminalKind kind, const std::optional<std::string>& tty,
                                  const std::optional<std::string>& cwd, int32_t pid)>;
// The scheme ("http" or "https") a local server on `port` speaks.
using SchemeProbe = std::function<std::string(int64_t port, double timeoutSeconds)>;
// Opens a terminal that follows a container's log.
using ContainerLogAction =
    std::function<void(const ContainerInfo& container, const std::optional<std::string>& cwd)>;

} // namespace tarnwick
