/*
 * Maps a row's terminal kind and tty to an action and carries it out through the backend. Tab and
 * editor actions list the client windows, find the process that owns the right one and raise it;
 * the remaining action starts a new terminal. The outcome records how far this got: window shown,
 * found but not raised, not found, or no terminal opened.
 */
#include "terminal/TerminalActivation.hpp"

#include "terminal/ActivationScripts.hpp"
#include "terminal/HostWindows.hpp"

namespace tarnwick {

namespace {

using Window = TerminalOutcome::Window;

// The working directory only helps to choose among the owner's windows; notRaised means one was
// chosen but activate refused it.
Window activateWindowOf(TerminalBackend& backend, const std::vector<ClientWindow>& windows,
                        int32_t owner, const std::optional<std::string>& cwd) {
    const auto window = chooseWindow(windows, owner, cwd, backend.home);
    if (!window) return Window::notFound;
    return backend.windows.activate(*window) ? Window::shown : Window::notRaised;
}

// A tmux pane on the device is selected first; the emulator is then found from the tmux
// clients of its session, since the server's own ancestors lead only to the tmux server.
TerminalOutcome focusTab(TerminalBackend& backend, const std::string& device,
                         const std::optional<std::string>& cwd, int32_t pid) {
    // Starts as notFound, so each early way out below reports that, while a pane already selected
    // stays recorded.
    TerminalOutcome outcome{Window::notFound};
    std::vector<int32_t> starts;
    for (const auto& pane : backend.tmux.panes()) {
        if (pane.tty != device) continue;
        backend.tmux.select(pane);
        outcome.selectedTmuxPane = true;
        starts = backend.tmux.clientPids(pane);
        break;
    }
    // The row's own process goes last, as the fallback when no tmux client leads to a window. With
    // clients 410 and 520 and pid 900, the search order is 410, 520, 900; without a matching pane
    // it is just 900.
    starts.push_back(pid);
    const auto windows = backend.windows.clientWindows();
    if (windows.empty()) return outcome;
    const auto owners = windowOwners(windows);
    // The search ends at the first start with an owner, even if that owner's window cannot be
    // raised.
    for (const int32_t start : starts) {
        if (const auto owner = terminalWindowOwner(backend.processes, start, owners)) {
            outcome.window = activateWindowOf(backend, windows, *owner, cwd);
            break;
        }
    }
    return outcome;
}

// Unlike focusTab, this searches from the process itself by host kind and does not look at tmux or
// the terminal device.
TerminalOutcome activateHost(TerminalBackend& backend, TerminalKind kind,
                             const std::optional<std::string>& cwd, int32_t pid) {
    const auto windows = backend.windows.clientWindows();
    if (windows.empty()) return {Window::notFound};
    if (const auto owner = hostWindowOwner(backend.processes, pid, kind, windowOwners(windows)))
        return {activateWindowOf(backend, windows, *owner, cwd)};
    return {Window::notFound};
}

// Candidates come best first; shown here means that a program was started, not that its window was
// seen.
TerminalOutcome openTerminalWindow(TerminalBackend& backend, const std::string& directory) {
    for (const auto& command :
         terminalLaunchCommands(directory, backend.terminalVariable, backend.findProgram))
        if (backend.start(command, directory)) return {Window::shown};
    return {Window::notOpened};
}

} // namespace

TerminalOutcome performTerminalAction(TerminalBackend& backend, TerminalKind kind,
                                      const std::optional<std::string>& tty,
                                      const std::optional<std::string>& cwd, int32_t pid) {
    switch (terminalAction(kind, tty.has_value())) {
    case TerminalAction::selectItermSession:
    case TerminalAction::selectTerminalTab:
        // Dereferencing tty relies on terminalAction choosing the two tab actions only when it was
        // told there is a tty.
        return focusTab(backend, devicePath(*tty), cwd, pid);
    case TerminalAction::activateIterm:
        return activateHost(backend, TerminalKind::iterm, cwd, pid);
    case TerminalAction::activateCursor:
        return activateHost(backend, TerminalKind::cursor, cwd, pid);
    case TerminalAction::activateVsCode:
        return activateHost(backend, TerminalKind::vscode, cwd, pid);
    case TerminalAction::newTerminalWindow:
        return openTerminalWindow(backend, cwd.value_or(backend.home));
    }
    return {};
}

} // namespace tarnwick
