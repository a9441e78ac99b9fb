#pragma once

#include "discovery/ContainerSource.hpp"
#include "discovery/ListeningSocketSource.hpp"
#include "discovery/ProcessInfoSource.hpp"
#include "discovery/TerminalInfo.hpp"
#include "discovery/WatcherInfo.hpp"

#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace tarnwick {

using WorkingDirectoryLookup = std::function<std::optional<std::string>(int32_t pid)>;
using TerminalDetector = std::function<TerminalInfo(int32_t pid)>;
using WatcherDetector = std::function<std::optional<WatcherInfo>(int32_t pid)>;

// What a scan asks of the machine. Copies share the sources, so whatever holds one keeps
// them alive.
struct DiscoverySources {
    std::shared_ptr<ListeningSocketSource> sockets;
    WorkingDirectoryLookup workingDirectory; // may block (lsof)
    std::shared_ptr<const ProcessInfoSource> info;
    TerminalDetector detectTerminal;
    WatcherDetector detectWatcher{};               // found with the terminal, and cached with it
    std::shared_ptr<ContainerSource> containers{}; // none: no container rows
};

} // namespace tarnwick
