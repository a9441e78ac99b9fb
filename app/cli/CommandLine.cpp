#include "app/cli/CommandLine.hpp"

#include "app/cli/Commands.hpp"
#include "app/cli/DescriptorBuffer.hpp"
#include "app/cli/options/CommandTable.hpp"
#include "base/AppId.hpp"
#include "base/CompanionProgram.hpp"
#include "base/TrayClient.hpp"
#include "base/TraySocket.hpp"
#include "base/UnicodeText.hpp"
#include "base/Version.hpp"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <iostream>
#include <string_view>
#include <unistd.h>

namespace tarnwick::cli {

namespace {

// Replaces this process with the companion program `name`, handing it `args`; returns only
// when it cannot be started.
int execCompanion(std::string_view name, const std::vector<std::string>& args, std::ostream& err) {
    const auto self = ownProgram();
    const auto program = self ? companionProgram(*self, name) : std::nullopt;
    if (!program) {
        err << "tarnwick: " << name << " is missing beside " << self.value_or("tarnwick")
            << "; reinstall Tarnwick\n";
        return 1;
    }
    std::vector<char*> argv{const_cast<char*>(program->c_str())};
    for (const auto& arg : args)
        argv.push_back(const_cast<char*>(arg.c_str()));
    argv.push_back(nullptr);
    err.flush();
    ::execv(program->c_str(), argv.data());
    err << "tarnwick: cannot start " << *program << ": " << std::strerror(errno) << '\n';
    return 1;
}

struct Command {
    std::string_view name;
    int (*run)(const std::vector<std::string>&, std::ostream&, std::ostream&, const CommandParts&);
};

// The table's commands, each with what runs it.
constexpr Command kCommands[] = {
    {"list", runList}, {"kill", runKill},   {"wait", runWait},
    {"open", runOpen}, {"focus", runFocus}, {"toggle", runToggle},
};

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
    // Options without a command are the list's: `tarnwick --json` lists as JSON.
    if (!args[0].empty() && args[0][0] == '-' && args[0] != "--help" && args[0] != "-h" &&
        args[0] != "--version")
        return runList(args, out, err, parts);
    const std::string& first = args[0];
    if (first == "--help" || first == "-h" || first == "help") {
        out << programUsage();
        return 0;
    }
    // For the shell completions, not shown in the help.
    if (first == "__complete") return runComplete({args.begin() + 1, args.end()}, out, parts);
    if (first == "--version") {
        out << "tarnwick " << versionText() << " (" << buildIdentifier() << ")\n";
        return 0;
    }
    for (const auto& command : kCommands)
        if (command.name == first)
            return command.run({args.begin() + 1, args.end()}, out, err, parts);
    err << "tarnwick: unknown command '" << text::displaySafe(first) << "'\n" << programUsage();
    return 2;
}

} // namespace

int main(int argc, char** argv) {
    holdClosedStandardDescriptors();
    std::vector<std::string> args(argv + 1, argv + argc);
    if (args.empty() || (args.size() == 1 && args[0] == autostartArgument)) {
        // A tray already running takes a second start without the GUI libraries loaded here.
        if (traysocket::askToOpen(traysocket::serverNameForThisSession())) return 0;
        return execCompanion(kTrayProgram, args, std::cerr);
    }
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
