#include "app/cli/Commands.hpp"
#include "app/cli/RowOutput.hpp"
#include "app/cli/RowScan.hpp"
#include "state/SystemParts.hpp"
#include "terminal/ActivationScripts.hpp"

namespace tarnwick::cli {

namespace {

constexpr const char* kFocusUsage =
    "Usage: tarnwick focus PORT\n\n"
    "Brings the terminal tab or editor window of the process listening on PORT to the front,\n"
    "or opens a new terminal window in its directory when no terminal hosts it.\n\n"
    "  --help    show this help\n";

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

} // namespace

int runFocus(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
    const auto target = rowForPortArgument(args, "focus", kFocusUsage, out, err);
    if (!target.row) return target.status;
    const PortProcess& row = *target.row;
    const auto& terminal = row.terminal;
    out << "Port " << row.port << ": " << printable(row.displayName) << " (pid " << row.pid
        << ") in " << rawValue(terminal.kind);
    if (terminal.tty) out << " on " << printable(devicePath(*terminal.tty));
    out << "; showing " << actionText(terminalAction(terminal.kind, terminal.tty.has_value()))
        << ".\n";
    systemParts().activateTerminal(terminal.kind, terminal.tty, row.cwd, row.pid);
    return 0;
}

} // namespace tarnwick::cli
