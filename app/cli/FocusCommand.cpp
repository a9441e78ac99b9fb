/*
 * Brings forward the terminal of the process on one port. portArgument settles the arguments and
 * the row; a container goes to followLog, and for the rest the terminal's kind and tty decide the
 * action that words the messages. Without a display only a tmux pane can be selected; with one,
 * activateTerminal does the work and terminalProblem judges its outcome.
 */
#include "app/cli/Commands.hpp"
#include "app/cli/RowScan.hpp"
#include "app/cli/options/CommandTable.hpp"
#include "base/UnicodeText.hpp"
#include "terminal/ActivationScripts.hpp"

namespace tarnwick::cli {

namespace {

// There is no default case, so a compiler can warn when a new action is not handled; such an
// action would get the wording of a new window.
std::string_view actionText(TerminalAction action) {
    switch (action) {
    case TerminalAction::selectItermSession:
    case TerminalAction::selectTerminalTab:
        return "its terminal tab";
    case TerminalAction::activateIterm:
    case TerminalAction::activateCursor:
    case TerminalAction::activateVsCode:
        return "its application";
    case TerminalAction::newTerminalWindow:
        break;
    }
    return "a new terminal window in its directory";
}

// runFocus dereferences the tty when this holds, so terminalAction must choose these two actions
// only for a terminal that has one.
bool selectsATab(TerminalAction action) {
    return action == TerminalAction::selectItermSession ||
           action == TerminalAction::selectTerminalTab;
}

// A container has no terminal of its own: a new one follows its log.
int followLog(const PortProcess& row, const CommandParts& parts, std::ostream& out,
              std::ostream& err) {
    const std::string line = "Port " + std::to_string(row.port) + ": container " +
                             text::displaySafe(row.container->name);
    if (!parts.hasDisplay()) {
        err << line << "; cannot open a terminal that follows its log: there is no display "
            << "(DISPLAY and WAYLAND_DISPLAY are unset).\n";
        return 1;
    }
    // The flush puts this line out before the terminal is started.
    out << line << "; opening a terminal that follows its log.\n" << std::flush;
    if (const auto follow = parts.system({}).followContainerLog) follow(*row.container, row.cwd);
    return 0;
}

} // namespace

int runFocus(const std::vector<std::string>& args, std::ostream& out, std::ostream& err,
             const CommandParts& parts) {
    const auto target = portArgument(args, "focus", commandUsage("focus"), parts, out, err);
    // Without a port the command is over, and portArgument has chosen the status. A port without a
    // row is a different case: the argument was good, but there is nothing to focus.
    if (!target.port) return target.status;
    if (!target.row) return reportNoRow(*target.port, parts, err);
    const PortProcess& row = *target.row;
    if (row.container) return followLog(row, parts, out, err);
    const auto& terminal = row.terminal;
    const TerminalAction action = terminalAction(terminal.kind, terminal.tty.has_value());
    std::string line = "Port " + std::to_string(row.port) + ": " +
                       text::displaySafe(row.displayName) + " (pid " + std::to_string(row.pid) +
                       ") in " + std::string(rawValue(terminal.kind));
    if (terminal.tty) line += " on " + text::displaySafe(devicePath(*terminal.tty));

    if (!parts.hasDisplay()) {
        // No window can be raised or opened; a tmux pane can still be selected.
        constexpr const char* kNoDisplay =
            "there is no display (DISPLAY and WAYLAND_DISPLAY are unset)";
        // The order matters: the tty is read only once the action is known to select a tab. A
        // selected pane counts as success, although its window stays where it is.
        if (selectsATab(action) && parts.selectTmuxPane(devicePath(*terminal.tty))) {
            out << line << "; selected its tmux pane, but " << kNoDisplay
                << " to bring its terminal to the front.\n";
            return 0;
        }
        err << line << "; cannot show " << actionText(action) << ": " << kNoDisplay << ".\n";
        return 1;
    }
    const TerminalOutcome outcome =
        parts.system({}).activateTerminal(terminal.kind, terminal.tty, row.cwd, row.pid);
    const auto problem = terminalProblem(outcome, parts.isWaylandSession());
    if (!problem) {
        out << line << "; showing " << actionText(action) << ".\n";
        return 0;
    }
    // The window could not be raised, but the right pane is now current in tmux, so this is
    // reported as done, with the reason for the rest.
    if (outcome.selectedTmuxPane) {
        out << line << "; selected its tmux pane, but " << *problem << ".\n";
        return 0;
    }
    err << line << "; cannot show " << actionText(action) << ": " << *problem << ".\n";
    return 1;
}

} // namespace tarnwick::cli
