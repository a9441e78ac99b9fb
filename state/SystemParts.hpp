#pragma once

#include "discovery/DiscoverySources.hpp"
#include "state/DesktopActions.hpp"
#include "state/LoginItem.hpp"
#include "state/ProcessSignaller.hpp"
#include "state/UrlOpener.hpp"
#include "terminal/TerminalActivation.hpp"

#include <memory>

namespace tarnwick {

struct SystemPartsOptions {
    bool useLsof = false; // find the sockets with lsof instead of the kernel's tables
    bool oneScan = false; // no later scan follows, so the sockets' walk keeps nothing for one
    TerminalBackendConfig terminal{};
};

// This machine's real parts, put together here and nowhere else: every command and the tray
// take theirs from systemParts().
struct SystemParts {
    DiscoverySources discovery; // the scan's sources; its container source also stops them
    // Brings the row's terminal or editor to the front; blocks until done.
    TerminalFocus activateTerminal;
    SchemeProbe schemeProbe; // blocks up to its time-out
    std::shared_ptr<UrlOpener> urlOpener;
    std::shared_ptr<ProcessSignaller> signaller;
    // Opens a terminal that follows the container's log; blocks until it has started.
    ContainerLogAction followContainerLog;
    std::shared_ptr<LoginItem> loginItem;
};

SystemParts systemParts(const SystemPartsOptions& options = {});

} // namespace tarnwick
