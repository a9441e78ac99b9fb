/*
 * Turns a terminal kind and an optional device into one of three routes: show the window of a
 * terminal device, raise the window of a host application, or start a new terminal. The first two
 * read the window list once, look for a window owner among the ancestors of a process, and raise
 * the window chosen for that owner. The third tries launch commands in turn. A route that finds
 * nothing just returns; it does not fall back to another.
 */
#include "terminal/TerminalActivation.hpp"

#include "terminal/ActivationScripts.hpp"
#include "terminal/HostWindows.hpp"

namespace tarnwick {

namespace {

void activateWindowOf(TerminalBackend& backend, const std::vector<ClientWindow>& windows,
                      int32_t owner, const std::optional<std::string>& cwd) {
    if (const auto window = chooseWindow(windows, owner, cwd, backend.home))
        backend.windows.activate(*window);
}

// A tmux pane on the device is selected first; the emulator is then found from the tmux
// clients of its session, since the server's own ancestors lead only to the tmux server.
void focusTab(TerminalBackend& backend, const std::string& device,
              const std::optional<std::string>& cwd, int32_t pid) {
    std::vector<int32_t> starts;
    for (const auto& pane : backend.tmux.panes()) {
        if (pane.tty != device) continue;
        backend.tmux.select(pane);
        starts = backend.tmux.clientPids(pane);
        break;
    }
    // The process itself goes last, so the tmux clients are tried before it. When no pane matches
    // the device it is the only start.
    starts.push_back(pid);
    const auto windows = backend.windows.clientWindows();
    // A matching tmux pane has been selected by now, so the tab changes even where no window can
    // be raised.
    if (windows.empty()) return;
    const auto owners = windowOwners(windows);
    for (const int32_t start : starts) {
        if (const auto owner = terminalWindowOwner(backend.processes, start, owners)) {
            activateWindowOf(backend, windows, *owner, cwd);
            return;
        }
    }
}

void activateHost(TerminalBackend& backend, TerminalKind kind,
                  const std::optional<std::string>& cwd, int32_t pid) {
    const auto windows = backend.windows.clientWindows();
    if (windows.empty()) return;
    if (const auto owner = hostWindowOwner(backend.processes, pid, kind, windowOwners(windows)))
        activateWindowOf(backend, windows, *owner, cwd);
}

void openTerminalWindow(TerminalBackend& backend, const std::string& directory) {
    // The list is ordered by preference, so the first command that starts ends the loop; one that
    // cannot start gives way to the next.
    for (const auto& command :
         terminalLaunchCommands(directory, backend.terminalVariable, backend.findProgram))
        if (backend.start(command, directory)) return;
}

} // namespace

void performTerminalAction(TerminalBackend& backend, TerminalKind kind,
                           const std::optional<std::string>& tty,
                           const std::optional<std::string>& cwd, int32_t pid) {
    switch (terminalAction(kind, tty.has_value())) {
    case TerminalAction::selectItermSession:
    case TerminalAction::selectTerminalTab:
        // The device is read without a check, so terminalAction must choose these two actions only
        // when told that there is a tty.
        focusTab(backend, devicePath(*tty), cwd, pid);
        return;
    case TerminalAction::activateIterm:
        activateHost(backend, TerminalKind::iterm, cwd, pid);
        return;
    case TerminalAction::activateCursor:
        activateHost(backend, TerminalKind::cursor, cwd, pid);
        return;
    case TerminalAction::activateVsCode:
        activateHost(backend, TerminalKind::vscode, cwd, pid);
        return;
    case TerminalAction::newTerminalWindow:
        openTerminalWindow(backend, cwd.value_or(backend.home));
        return;
    }
}

} // namespace tarnwick
