/*
 * Blocks until a port starts or stops being listened on. The arguments are read in full first,
 * then the listening ports are polled until the wanted state is seen or the optional deadline
 * passes. Without a timeout the loop ends only on success.
 */
#include "app/cli/Arguments.hpp"
#include "app/cli/Commands.hpp"
#include "app/cli/RowScan.hpp"
#include "app/cli/options/CommandTable.hpp"
#include "base/UnicodeText.hpp"

#include <chrono>
#include <thread>

namespace tarnwick::cli {

namespace {

// The kernel tells no one when a socket starts listening: the table is read again this often.
constexpr auto kPollInterval = std::chrono::milliseconds(50);

} // namespace

int runWait(const std::vector<std::string>& args, std::ostream& out, std::ostream& err,
            const CommandParts& parts) {
    const std::string usage = commandUsage("wait");
    bool untilFree = false;
    std::optional<double> timeout;
    std::optional<int64_t> port;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        if (arg == "--help" || arg == "-h") {
            out << usage;
            return 0;
        }
        if (arg == "--free") {
            untilFree = true;
        } else if (arg == "--listening") {
            // Listening is the default, so this flag matters only after `--free`: the later of the
            // two wins.
            untilFree = false;
        } else if (const auto option = secondsOption(args, i, "wait", "--timeout", 86400, err);
                   option.present) {
            // The option was there but gave no usable number, so the command ends as bad usage.
            if (!option.seconds) return 2;
            // Only the first port is taken; a second number falls through to the unexpected
            // argument below.
            timeout = option.seconds;
        } else if (!port && parsePort(arg)) {
            port = parsePort(arg);
        } else {
            err << "tarnwick wait: unexpected argument '" << text::displaySafe(arg) << "'\n"
                << usage;
            return 2;
        }
    }
    if (!port) {
        err << "tarnwick wait: expected one port number\n" << usage;
        return 2;
    }

    using Clock = std::chrono::steady_clock;
    // The steady clock keeps a change of the system time from moving the deadline.
    const auto deadline =
        timeout ? std::optional(Clock::now() + std::chrono::duration_cast<Clock::duration>(
                                                   std::chrono::duration<double>(*timeout)))
                : std::nullopt;
    for (;;) {
        // Done when a listening port is wanted and found, or a free one is wanted and nothing
        // listens. Testing before the deadline gives even a zero timeout one look.
        if (portListens(*port, parts) != untilFree) return 0;
        if (deadline && Clock::now() >= deadline) break;
        auto pause = std::chrono::duration_cast<Clock::duration>(kPollInterval);
        // Shortens the last pause to the time left: with 0.12 s the looks come at about 0, 50, 100
        // and 120 ms. A negative rest makes sleep_for return at once.
        if (deadline) pause = std::min(pause, *deadline - Clock::now());
        std::this_thread::sleep_for(pause);
    }
    // Reached only through the deadline, so `timeout` holds a value here.
    err << "tarnwick wait: port " << *port
        << (untilFree ? " is still listened on" : " is still free") << " after " << *timeout
        << " s\n";
    return 1;
}

} // namespace tarnwick::cli
