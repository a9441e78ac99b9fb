#include "app/cli/CommandLine.hpp"

#include "app/cli/Commands.hpp"
#include "app/cli/DescriptorBuffer.hpp"
#include "app/tray/TrayApplication.hpp"
#include "base/AppId.hpp"
#include "base/UnicodeText.hpp"
#include "base/Version.hpp"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <iostream>
#include <string_view>
#include <unistd.h>

namespace tarnwick::cli {

// Declared here, not with the other commands: it belongs to the tray's channel rather than
// to the rows.
int runToggle(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

namespace {

struct Command {
    std::string_view name;
    std::string_view summary;
    int (*run)(const std::vector<std::string>&, std::ostream&, std::ostream&, const CommandParts&);
};

int runToggleCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err,
                     const CommandParts&) {
    return runToggle(args, out, err);
}

constexpr Command kCommands[] = {
    {"list", "list the processes listening on TCP ports", runList},
    {"kill", "send SIGTERM (or SIGKILL) to the processes on a port", runKill},
    {"open", "open the server on a port in the web browser", runOpen},
    {"focus", "bring the terminal tab or editor of the process on a port to the front", runFocus},
    {"toggle", "open the running tray's panel for the keyboard, or close it", runToggleCommand},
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

// A closed standard descriptor would be taken by the next file or socket opened, and the
// output would land there: hold it with the null device opened the other way, so that
// using it fails as using a closed one does.
void holdClosedStandardDescriptors() {
    for (const int fd : {STDIN_FILENO, STDOUT_FILENO, STDERR_FILENO}) {
        if (::fcntl(fd, F_GETFD) != -1 || errno != EBADF) continue;
        const int held = ::open("/dev/null", fd == STDIN_FILENO ? O_WRONLY : O_RDONLY);
        if (held >= 0 && held != fd) ::close(held);
    }
}

int runCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err,
               const CommandParts& parts) {
    // Options without a command are the list's, as they always were.
    if (!args[0].empty() && args[0][0] == '-' && args[0] != "--help" && args[0] != "-h" &&
        args[0] != "--version")
        return runList(args, out, err, parts);
    const std::string& first = args[0];
    if (first == "--help" || first == "-h" || first == "help") {
        printUsage(out);
        return 0;
    }
    if (first == "--version") {
        out << "tarnwick " << versionText() << " (" << buildIdentifier() << ")\n";
        return 0;
    }
    for (const auto& command : kCommands)
        if (command.name == first)
            return command.run({args.begin() + 1, args.end()}, out, err, parts);
    err << "tarnwick: unknown command '" << text::displaySafe(first) << "'\n";
    printUsage(err);
    return 2;
}

} // namespace

int main(int argc, char** argv) {
    holdClosedStandardDescriptors();
    std::vector<std::string> args(argv + 1, argv + argc);
    if (args.empty()) return tray::runTray(argc, argv);
    if (args.size() == 1 && args[0] == autostartArgument) return tray::runTray(1, argv, true);
    DescriptorBuffer output(STDOUT_FILENO);
    std::ostream out(&output);
    const int status = runCommand(args, out, std::cerr, commandParts());
    // Output that did not arrive is a failure, as in coreutils, whatever the command did.
    if (const int error = output.finish()) {
        std::cerr << "tarnwick: write error: " << std::strerror(error) << '\n';
        return status != 0 ? status : 1;
    }
    return status;
}

} // namespace tarnwick::cli
