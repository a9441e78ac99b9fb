#include "state/SystemDependencies.hpp"

#include "base/WorkQueue.hpp"

namespace tarnwick {

TarnwickViewModel::Dependencies systemDependencies(const SystemParts& parts) {
    TarnwickViewModel::Dependencies d;
    d.sockets = parts.sockets;
    d.info = parts.info;
    d.workingDirectory = parts.workingDirectory;
    d.detectTerminal = parts.detectTerminal;
    d.detectWatcher = parts.detectWatcher;
    d.preferencesPath = Preferences::defaultPath();
    d.loginItem = parts.loginItem;
    d.focusTerminal = [activate = parts.activateTerminal](
                          TerminalKind kind, const std::optional<std::string>& tty,
                          const std::optional<std::string>& cwd, int32_t pid,
                          std::function<void(const TerminalOutcome&)> done) {
        WorkQueue::detached().post([=] { done(activate(kind, tty, cwd, pid)); });
    };
    d.schemeProbe = parts.schemeProbe;
    d.urlOpener = parts.urlOpener;
    d.signaller = parts.signaller;
    d.containers = parts.containers;
    d.followContainerLog = [follow =
                                parts.followContainerLog](const ContainerInfo& container,
                                                          const std::optional<std::string>& cwd) {
        WorkQueue::detached().post([=] { follow(container, cwd); });
    };
    return d;
}

} // namespace tarnwick
