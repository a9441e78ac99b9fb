#pragma once

#include "state/TarnwickViewModel.hpp"
#include "terminal/TerminalActivation.hpp"

#include <memory>

namespace tarnwick {

struct SystemPartsOptions {
    bool useLsof = false; // find the sockets with lsof instead of the kernel's tables
    TerminalBackendConfig terminal{};
};

// This machine's real parts, put together here and nowhere else: every command and the tray
// take theirs from systemParts().
struct SystemParts {
    std::shared_ptr<const ProcessInfoSource> info;
    std::shared_ptr<ListeningSocketSource> sockets;
    WorkingDirectoryLookup workingDirectory; // may block
    TerminalDetector detectTerminal;
    WatcherDetector detectWatcher;
    // Brings the row's terminal or editor to the front; blocks until done.
    std::function<TerminalOutcome(TerminalKind kind, const std::optional<std::string>& tty,
                                  const std::optional<std::string>& cwd, int32_t pid)>
        activateTerminal;
    TarnwickViewModel::SchemeProbe schemeProbe; // blocks up to its time-out
    std::shared_ptr<UrlOpener> urlOpener;
    std::shared_ptr<ProcessSignaller> signaller;
    std::shared_ptr<ContainerSource> containers;
    // Opens a terminal that follows the container's log; blocks until it has started.
    TarnwickViewModel::ContainerLogAction followContainerLog;
    std::shared_ptr<LoginItem> loginItem;

    DiscoverySources discoverySources() const;
};

SystemParts systemParts(const SystemPartsOptions& options = {});

// The view model's dependencies from those parts and the user's preferences file; the
// terminal action is handed to the detached work queue, so the caller never waits.
TarnwickViewModel::Dependencies systemDependencies(const SystemParts& parts = systemParts());

} // namespace tarnwick
