/*
 * Parses the options of `list`, scans once, and prints the rows as a table or as JSON. Parsing
 * ends at the first bad option with status 2, or at a help option with 0, so the scan starts only
 * after the whole command line has been understood. A scan that finds no rows still ends with 0.
 */
#include "app/cli/Commands.hpp"
#include "app/cli/RowOutput.hpp"
#include "app/cli/RowScan.hpp"
#include "base/UnicodeText.hpp"

#include <charconv>
#include <cmath>

namespace tarnwick::cli {

namespace {

constexpr const char* kListUsage =
    "Usage: tarnwick list [--all] [--json] [--lsof] [--interval SECONDS]\n\n"
    "Lists the processes listening on TCP ports: by default only development servers.\n\n"
    "  --all                 every listening process\n"
    "  --json                one JSON array of objects instead of a table\n"
    "  --lsof                find the sockets with lsof instead of the kernel's tables\n"
    "  --interval SECONDS    gap between the two CPU samples (default 0.5; 0: one sample,\n"
    "                        CPU and energy 0)\n"
    "  --help                show this help\n";

std::optional<double> parseSeconds(const std::string& text) {
    double value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // The whole text must be one number: "0.5s" is read up to the s, so end falls short and it is
    // refused. from_chars also accepts "nan", which would pass both range comparisons because they
    // are false for it; isfinite() stops it.
    if (error != std::errc() || end != text.data() + text.size() || !std::isfinite(value) ||
        value < 0 || value > 60)
        return std::nullopt;
    return value;
}

} // namespace

int runList(const std::vector<std::string>& args, std::ostream& out, std::ostream& err,
            const CommandParts& parts) {
    ScanOptions options;
    bool json = false;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        if (arg == "--all" || arg == "-a") {
            options.showAll = true;
        } else if (arg == "--json") {
            json = true;
        } else if (arg == "--lsof") {
            options.useLsof = true;
        } else if (arg == "--interval" || arg.starts_with("--interval=")) {
            std::string value;
            if (arg == "--interval") {
                // Without this check the step to the next argument would read past the end of
                // args.
                if (i + 1 == args.size()) {
                    err << "tarnwick list: --interval needs a number of seconds\n";
                    return 2;
                }
                // The next argument is taken whatever it looks like: `--interval --json` is
                // refused as a bad number of seconds, not read as two options. Advancing i keeps
                // the loop from seeing the value again.
                value = args[++i];
            } else {
                // May be empty, as in `--interval=`, which parseSeconds() refuses.
                value = arg.substr(std::string_view("--interval=").size());
            }
            const auto seconds = parseSeconds(value);
            if (!seconds) {
                err << "tarnwick list: --interval takes seconds from 0 to 60, not '"
                    << text::displaySafe(value) << "'\n";
                return 2;
            }
            options.interval = *seconds;
        } else if (arg == "--help" || arg == "-h") {
            out << kListUsage;
            return 0;
        } else {
            err << "tarnwick list: unknown option '" << text::displaySafe(arg) << "'\n"
                << kListUsage;
            return 2;
        }
    }
    const auto rows = scanRows(options, parts);
    if (json)
        printJson(rows, out);
    else
        printTable(rows, out);
    return 0;
}

} // namespace tarnwick::cli
