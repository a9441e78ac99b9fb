#pragma once

#include "discovery/ContainerSource.hpp"
#include "discovery/ListeningSocketSource.hpp"
#include "discovery/ProcessInfoSource.hpp"
#include "discovery/TerminalInfo.hpp"
#include "discovery/WatcherInfo.hpp"

#include <functional>
#include <optional>
#include <string>

namespace tarnwick {

using WorkingDirectoryLookup = std::function<std::optional<std::string>(int32_t pid)>;
using TerminalDetector = std::function<TerminalInfo(int32_t pid)>;
using WatcherDetector = std::function<std::optional<WatcherInfo>(int32_t pid)>;

// What a scan asks of the machine.
struct DiscoverySources {
    ListeningSocketSource& sockets;
    WorkingDirectoryLookup workingDirectory; // may block (lsof)
    const ProcessInfoSource& info;
    TerminalDetector detectTerminal;
    WatcherDetector detectWatcher{};       // found with the terminal, and cached with it
    ContainerSource* containers = nullptr; // none: no container rows
};

} // namespace tarnwick
