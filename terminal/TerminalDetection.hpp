#pragma once

#include "discovery/ProcessInfoSource.hpp"
#include "discovery/TerminalInfo.hpp"

#include <cstdint>
#include <optional>
#include <string>

// Which terminal or editor hosts a process, and on which terminal device it runs.
namespace tarnwick {

TerminalInfo detectTerminal(const ProcessInfoSource& info, int32_t pid);
// The controlling terminal's device name without "/dev/", such as "pts/3".
std::optional<std::string> ttyName(const ProcessInfoSource& info, int32_t pid);
// The host named by one process name on the chain, if any rule holds.
std::optional<TerminalKind> hostKindForName(const std::string& name);

} // namespace tarnwick
