// The desktop of this machine behind the terminal actions.
#include "terminal/TerminalActivation.hpp"

#include "base/HomeFolder.hpp"
#include "base/ProgramRunner.hpp"
#include "base/WorkQueue.hpp"
#include "discovery/linux/LinuxProcessInfo.hpp"
#include "terminal/ActivationScripts.hpp"
#include "terminal/linux/TmuxCommandControl.hpp"
#include "terminal/linux/X11WindowActivator.hpp"

#include <cstdlib>
#include <unistd.h>

namespace tarnwick {

namespace {
constexpr const char* kOsascript = "/usr/bin/osascript";
} // namespace

// Builds the backend for a single action and runs it on the calling thread. The backend refers to
// the process source, the window activator and the tmux control by reference, so these locals must
// be declared before it and it must not be kept after the call.
void performTerminalAction(TerminalKind kind, const std::optional<std::string>& tty,
                           const std::optional<std::string>& cwd, int32_t pid,
                           const TerminalBackendConfig& config) {
    const std::string home = homeFolder();
    // Where osascript can be executed, a script does the whole action and the X11 and tmux objects
    // are never built.
    if (access(kOsascript, X_OK) == 0) {
        runOsascript(activationScript(kind, tty, cwd, home));
        return;
    }
    LinuxProcessInfo processes;
    X11WindowActivator windows(config.display);
    TmuxCommandControl tmux(config.tmuxSockets);
    std::optional<std::string> terminalVariable;
    // An unset variable stays absent, because a string must not be built from a null pointer.
    if (const char* variable = std::getenv("TERMINAL")) terminalVariable = variable;
    TerminalBackend backend{
        .processes = processes,
        .windows = windows,
        .tmux = tmux,
        .findProgram = program::findOnPath,
        .terminalVariable = terminalVariable,
        .start =
            [](const LaunchCommand& command, const std::string& directory) {
                return program::startDetached(command.program, command.arguments, directory)
                    .has_value();
            },
        .home = home,
    };
    performTerminalAction(backend, kind, tty, cwd, pid);
}

// Returns at once and leaves the action to a queue. The lambda copies its arguments, since the
// caller's references may be gone by the time it runs.
void focusTerminal(TerminalKind kind, const std::optional<std::string>& tty,
                   const std::optional<std::string>& cwd, int32_t pid) {
    WorkQueue::detached().post(
        [kind, tty, cwd, pid] { performTerminalAction(kind, tty, cwd, pid); });
}

} // namespace tarnwick
