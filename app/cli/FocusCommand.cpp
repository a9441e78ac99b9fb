#include "app/cli/Arguments.hpp"
#include "app/cli/Commands.hpp"
#include "app/cli/RowOutput.hpp"
#include "app/cli/RowScan.hpp"
#include "terminal/ActivationScripts.hpp"
#include "terminal/TerminalActivation.hpp"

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
    if (args.size() == 1 && (args[0] == "--help" || args[0] == "-h")) {
        out << kFocusUsage;
        return 0;
    }
    if (args.size() != 1) {
        err << "tarnwick focus: expected one port number\n" << kFocusUsage;
        return 2;
    }
    const auto port = parsePort(args[0]);
    if (!port) {
        err << "tarnwick focus: '" << args[0] << "' is not a port number (1 to 65535)\n";
        return 2;
    }
    const auto row = rowForPort(*port);
    if (!row) {
        err << "No process is listening on port " << *port << ".\n";
        return 1;
    }
    const auto& terminal = row->terminal;
    out << "Port " << *port << ": " << printable(row->displayName) << " (pid " << row->pid
        << ") in " << rawValue(terminal.kind);
    if (terminal.tty) out << " on " << printable(devicePath(*terminal.tty));
    out << "; showing " << actionText(terminalAction(terminal.kind, terminal.tty.has_value()))
        << ".\n";
    performTerminalAction(terminal.kind, terminal.tty, row->cwd, row->pid);
    return 0;
}

} // namespace tarnwick::cli
