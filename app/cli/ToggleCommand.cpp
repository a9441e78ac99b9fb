/*
 * Asks the Tarnwick running in this session to toggle, over the tray socket, and turns the answer
 * into an exit status: 0 when the request succeeds, 1 when it does not, 2 for bad usage.
 */
#include "app/cli/Commands.hpp"
#include "app/cli/options/CommandTable.hpp"
#include "base/TrayClient.hpp"
#include "base/TraySocket.hpp"
#include "base/UnicodeText.hpp"

#include <ostream>
#include <string>
#include <vector>

namespace tarnwick::cli {

int runToggle(const std::vector<std::string>& args, std::ostream& out, std::ostream& err,
              const CommandParts&) {
    if (!args.empty()) {
        // Help counts only as the sole argument; with anything beside it, the first argument is
        // reported as unexpected.
        if (args.size() == 1 && (args[0] == "--help" || args[0] == "-h")) {
            out << commandUsage("toggle");
            return 0;
        }
        err << "tarnwick toggle: unexpected argument '" << text::displaySafe(args[0]) << "'\n"
            << commandUsage("toggle");
        return 2;
    }
    if (traysocket::askToToggle(traysocket::serverNameForThisSession())) return 0;
    err << "tarnwick toggle: no Tarnwick is running on this display; start it with `tarnwick`\n";
    return 1;
}

} // namespace tarnwick::cli
