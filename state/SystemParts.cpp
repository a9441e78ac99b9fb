/*
 * Puts together the process, socket, terminal, container and desktop parts that the rest of the
 * program runs on. One LinuxProcessInfo is shared by the discovery callbacks and the terminal
 * actions, which keep it alive through their captures. Terminal actions go to the system's script
 * runner if it is present; otherwise a terminal backend is built afresh for each call. Container
 * logs go to that backend directly.
 */
#include "state/SystemParts.hpp"

#include "base/HomeFolder.hpp"
#include "base/ProgramRunner.hpp"
#include "discovery/EngineContainerSource.hpp"
#include "discovery/LsofSocketSource.hpp"
#include "discovery/linux/LinuxProcessInfo.hpp"
#include "discovery/linux/NativeSocketSource.hpp"
#include "probe/LocalServerProbe.hpp"
#include "state/linux/PidfdSignaller.hpp"
#include "state/linux/XdgAutostartLoginItem.hpp"
#include "state/linux/XdgUrlOpener.hpp"
#include "terminal/ActivationScripts.hpp"
#include "terminal/ContainerLogTerminal.hpp"
#include "terminal/TerminalDetection.hpp"
#include "terminal/WatcherDetection.hpp"
#include "terminal/linux/TmuxCommandControl.hpp"
#include "terminal/linux/X11WindowActivator.hpp"

#include <cstdlib>
#include <unistd.h>

namespace tarnwick {

namespace {

constexpr const char* kOsascript = "/usr/bin/osascript";

// Runs `act` with the desktop's terminals, tmux and the X11 window manager.
template <typename Act>
auto withDesktopTerminals(const ProcessInfoSource& processes, const TerminalBackendConfig& config,
                          const std::string& home, Act&& act) {
    // The backend is made from these locals and passed by reference, so `act` must be done with it
    // when it returns and must not keep it for later.
    X11WindowActivator windows(config.display);
    TmuxCommandControl tmux(config.tmuxSockets);
    std::optional<std::string> terminalVariable;
    // getenv gives null for an unset variable, which a string can't be made from; the optional
    // stays empty then. A variable set to nothing still counts as present.
    if (const char* variable = std::getenv("TERMINAL")) terminalVariable = variable;
    TerminalBackend backend{
        .processes = processes,
        .windows = windows,
        .tmux = tmux,
        .findProgram = program::findOnPath,
        .terminalVariable = terminalVariable,
        .start =
            [](const LaunchCommand& command, const std::string& directory) {
                // Only whether the program started is reported on; what startDetached returns
                // beyond that is dropped.
                return program::startDetached(command.program, command.arguments, directory)
                    .has_value();
            },
        .home = home,
    };
    // The result type follows `act`: an outcome when a terminal is activated, nothing when a log
    // is opened.
    return act(backend);
}

// The desktop behind the terminal actions: the system's script runner where it exists, else
// tmux and the X11 window manager.
TerminalOutcome activateTerminal(const ProcessInfoSource& processes,
                                 const TerminalBackendConfig& config, TerminalKind kind,
                                 const std::optional<std::string>& tty,
                                 const std::optional<std::string>& cwd, int32_t pid) {
    const std::string home = homeFolder();
    // Asked on each call, and for execute permission, not mere existence. On this path the result
    // is a default outcome, whatever the script did.
    if (access(kOsascript, X_OK) == 0) {
        runOsascript(activationScript(kind, tty, cwd, home));
        return {};
    }
    // Capturing by reference is fine here because the lambda runs before withDesktopTerminals
    // returns.
    return withDesktopTerminals(processes, config, home, [&](TerminalBackend& backend) {
        return performTerminalAction(backend, kind, tty, cwd, pid);
    });
}

// The desktop's terminals, with no tmux pane or window to find: the log opens in a new one.
void followContainerLog(const ProcessInfoSource& processes, const TerminalBackendConfig& config,
                        const ContainerInfo& container, const std::optional<std::string>& cwd) {
    withDesktopTerminals(processes, config, homeFolder(), [&](TerminalBackend& backend) {
        openContainerLog(backend, container, cwd);
    });
}

} // namespace

SystemParts systemParts(const SystemPartsOptions& options) {
    // Shared ownership, because the callbacks below are called long after this function has
    // returned.
    auto info = std::make_shared<LinuxProcessInfo>();
    SystemParts parts;
    DiscoverySources& discovery = parts.discovery;
    discovery.info = info;
    // The socket source and the working directory lookup are chosen together, so a scan with lsof
    // takes both from lsof.
    if (options.useLsof) {
        discovery.sockets = std::make_shared<LsofSocketSource>();
        discovery.workingDirectory = lsofWorkingDirectory;
    } else {
        // A single scan tells the source that no other follows; the tray's repeated scans need the
        // other mode.
        discovery.sockets = std::make_shared<NativeSocketSource>(
            info->folders(), 4,
            options.oneScan ? NativeSocketSource::Scans::once
                            : NativeSocketSource::Scans::repeated);
        // The capture copies the shared pointer, not a reference to the local, so the process info
        // lives as long as this callback does. The two detectors below rely on the same.
        discovery.workingDirectory = [info](int32_t pid) { return info->workingDirectory(pid); };
    }
    discovery.detectTerminal = [info](int32_t pid) { return detectTerminal(*info, pid); };
    discovery.detectWatcher = [info](int32_t pid) { return detectWatcher(*info, pid); };
    discovery.containers = systemContainerSource();
    parts.activateTerminal =
        [info, config = options.terminal](TerminalKind kind, const std::optional<std::string>& tty,
                                          const std::optional<std::string>& cwd, int32_t pid) {
            return activateTerminal(*info, config, kind, tty, cwd, pid);
        };
    parts.schemeProbe = LocalServerProbe::scheme;
    parts.urlOpener = std::make_shared<XdgUrlOpener>();
    parts.signaller = std::make_shared<PidfdSignaller>(*info);
    // Holds its own copies of the process info and config for the same reason as activateTerminal.
    parts.followContainerLog = [info,
                                config = options.terminal](const ContainerInfo& container,
                                                           const std::optional<std::string>& cwd) {
        followContainerLog(*info, config, container, cwd);
    };
    parts.loginItem = std::make_shared<XdgAutostartLoginItem>();
    return parts;
}

} // namespace tarnwick
