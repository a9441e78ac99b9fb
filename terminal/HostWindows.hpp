#pragma once

#include "discovery/ProcessInfoSource.hpp"
#include "discovery/TerminalKind.hpp"
#include "terminal/WindowActivator.hpp"

#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <vector>

// Which window shows a process: the rules that pick the owning process and its window.
namespace tarnwick {

std::set<int32_t> windowOwners(const std::vector<ClientWindow>& windows);

// The terminal emulator that shows `start`'s terminal: the nearest ancestor that is not on
// that terminal itself and owns a window. Processes on the terminal (shells, sudo, a
// tmux client) are passed over, so an emulator started from another terminal is found too.
std::optional<int32_t> terminalWindowOwner(const ProcessInfoSource& info, int32_t start,
                                           const std::set<int32_t>& owners);

// The host application of `pid`: the first process on its chain that the detection rules
// name as `kind`, or the nearest ancestor of that one owning a window (an editor's
// terminal host is a helper process; its windows belong to the main process).
std::optional<int32_t> hostWindowOwner(const ProcessInfoSource& info, int32_t pid,
                                       TerminalKind kind, const std::set<int32_t>& owners);

// Of `owner`'s windows, the one whose title names `directory`, else the most recently active.
std::optional<uint32_t> chooseWindow(const std::vector<ClientWindow>& windows, int32_t owner,
                                     const std::optional<std::string>& directory,
                                     const std::string& home);

} // namespace tarnwick
