#include "app/cli/CommandLine.hpp"

#include "app/cli/Commands.hpp"
#include "app/tray/TrayApplication.hpp"
#include "base/Version.hpp"

#include <iostream>
#include <string_view>

namespace tarnwick::cli {

// Declared here, not with the other commands: it belongs to the tray's channel rather than
// to the rows.
int runToggle(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

namespace {

struct Command {
    std::string_view name;
    std::string_view summary;
    int (*run)(const std::vector<std::string>&, std::ostream&, std::ostream&);
};

constexpr Command kCommands[] = {
    {"list", "list the processes listening on TCP ports", runList},
    {"kill", "send SIGTERM (or SIGKILL) to the processes on a port", runKill},
    {"open", "open the server on a port in the web browser", runOpen},
    {"focus", "bring the terminal tab or editor of the process on a port to the front", runFocus},
    {"toggle", "open the running tray's panel for the keyboard, or close it", runToggle},
};

void printUsage(std::ostream& out) {
    out << "Usage: tarnwick [COMMAND] [OPTIONS]\n\n"
           "Shows which local processes listen on TCP ports, and which are development servers.\n"
           "Without a command, starts the tray icon and its panel (or opens the panel of the\n"
           "one already running); `tarnwick list` prints the same rows in the terminal.\n\n"
           "Commands:\n";
    for (const auto& command : kCommands) {
        out << "  " << command.name;
        for (size_t i = command.name.size(); i < 8; ++i)
            out << ' ';
        out << command.summary << '\n';
    }
    out << "\nRun `tarnwick COMMAND --help` for a command's options.\n"
           "  --help     show this help\n"
           "  --version  show the version\n";
}

} // namespace

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    if (args.empty()) return tray::runTray(argc, argv);
    // Options without a command are the list's, as they always were.
    if (!args[0].empty() && args[0][0] == '-' && args[0] != "--help" && args[0] != "-h" &&
        args[0] != "--version")
        return runList(args, std::cout, std::cerr);
    const std::string& first = args[0];
    if (first == "--help" || first == "-h" || first == "help") {
        printUsage(std::cout);
        return 0;
    }
    if (first == "--version") {
        std::cout << "tarnwick " << versionText() << " (" << buildIdentifier() << ")\n";
        return 0;
    }
    for (const auto& command : kCommands)
        if (command.name == first)
            return command.run({args.begin() + 1, args.end()}, std::cout, std::cerr);
    std::cerr << "tarnwick: unknown command '" << first << "'\n";
    printUsage(std::cerr);
    return 2;
}

} // namespace tarnwick::cli
