#pragma once

#include "app/cli/CommandParts.hpp"

#include <ostream>
#include <string>
#include <vector>

// The subcommands of `tarnwick`. Each takes the arguments after its own name and returns the
// exit status: 0 done, 1 nothing found or nothing could be done, 2 bad usage.
namespace tarnwick::cli {

int runList(const std::vector<std::string>& args, std::ostream& out, std::ostream& err,
            const CommandParts& parts);
// Brings the terminal or editor of the process on a port to the front.
int runFocus(const std::vector<std::string>& args, std::ostream& out, std::ostream& err,
             const CommandParts& parts);
// Signals the processes on ports, ranges of ports or listening pids, that the rows show.
int runKill(const std::vector<std::string>& args, std::ostream& out, std::ostream& err,
            const CommandParts& parts);
// Waits until a port is listened on, or is free.
int runWait(const std::vector<std::string>& args, std::ostream& out, std::ostream& err,
            const CommandParts& parts);
// For the shell completions: the listening ports ("ports"), or those and pid:PID ("targets"),
// one a line.
int runComplete(const std::vector<std::string>& args, std::ostream& out, const CommandParts& parts);
// Opens the server on a port in the browser, https when it speaks TLS.
int runOpen(const std::vector<std::string>& args, std::ostream& out, std::ostream& err,
            const CommandParts& parts);
// Asks the running tray to open its panel for the keyboard, or to close it.
int runToggle(const std::vector<std::string>& args, std::ostream& out, std::ostream& err,
              const CommandParts& parts);

} // namespace tarnwick::cli
