/*
 * Holds the commands and their options as compile-time tables and lays them out as the plain text
 * that `--help` shows. Each command row points at an option array defined above it, and the
 * lookups hand out pointers into these same tables, so nothing is copied and results stay valid
 * for the life of the program. The two usage builders walk the tables in order and share one
 * helper that aligns the option lists. Reordering rows therefore reorders the help.
 */
#include "app/cli/options/CommandTable.hpp"

#include "base/AppId.hpp"

#include <algorithm>
#include <vector>

namespace tarnwick::cli {

namespace {

constexpr std::string_view kHelpLine = "show this help";

// Help texts carry their own line breaks: appendOptions indents the lines after a '\n' but never
// wraps a long one, so a new text has to be broken by hand. An empty third field makes the option
// a flag, shown without a value.
constexpr OptionSpec kListOptions[] = {
    {"--all", "-a", "", "every listening process"},
    {"--exposed", "", "",
     "only the processes reachable from other machines (bound to\n"
     "0.0.0.0, :: or a network address rather than loopback)"},
    {"--json", "", "", "one JSON array of objects instead of a table"},
    {"--lsof", "", "", "find the sockets with lsof instead of the kernel's tables"},
    {"--interval", "", "SECONDS",
     "gap between the two CPU samples (default 0.5; 0: one sample,\n"
     "CPU and energy 0)"},
    {"--help", "-h", "", kHelpLine},
};

constexpr OptionSpec kKillOptions[] = {
    {"--force", "-f", "", "send SIGKILL instead (a container: kill it)"},
    {"--timeout", "", "SECONDS",
     "send SIGTERM, wait up to SECONDS for each process to end,\n"
     "then SIGKILL the ones still running"},
    {"--with-watcher", "", "", "first stop the watcher that restarts it, such as nodemon"},
    {"--help", "-h", "", kHelpLine},
};

constexpr OptionSpec kWaitOptions[] = {
    {"--listening", "", "", "wait until a process listens on PORT (the default)"},
    {"--free", "", "", "wait until no process listens on PORT"},
    {"--timeout", "", "SECONDS", "give up after SECONDS with exit status 1 (default: no limit)"},
    {"--help", "-h", "", kHelpLine},
};

// Shared by the commands without options of their own. Their synopsis shows no option at all,
// since commandUsage leaves `--help` out of it.
constexpr OptionSpec kHelpOnly[] = {
    {"--help", "-h", "", kHelpLine},
};

// `--autostart` only on its own: the tray program takes it, as the login entry starts it.
constexpr OptionSpec kProgramOptions[] = {
    {autostartArgument, "", "",
     "start the tray as the login entry does, waiting up to 30\n"
     "seconds for a tray before showing the panel as a window"},
    {"--help", "-h", "", kHelpLine},
    {"--version", "", "", "show the version"},
};

// The last field of each row is a span that refers to its array without owning it, so those arrays
// need static storage, as they have here.
constexpr CommandSpec kCommands[] = {
    {"list", "[PORT|LOW-HIGH]...", Completion::ports, "list the processes listening on TCP ports",
     "Lists the processes listening on TCP ports: by default only development servers; with\n"
     "ports or ranges of ports, every process listening on one of them.",
     kListOptions},
    {"kill", "PORT|LOW-HIGH|pid:PID...", Completion::targets,
     "send SIGTERM (or SIGKILL) to the processes on ports",
     "Sends SIGTERM to every process listening on each PORT or in each range of ports, or to\n"
     "the listening process PID, and reports each target on a line of its own. The exit\n"
     "status is 0 only when every target was signalled. A process that has ended, or whose\n"
     "pid now names another process, is left alone. A port that a container publishes stops\n"
     "the container through its engine instead.",
     kKillOptions},
    {"wait", "PORT", Completion::ports, "wait until a port is listened on, or is free",
     "Waits until a process listens on PORT, or with --free until none does, for scripts\n"
     "that restart a server. Exit status 1 when the time-out passes first.",
     kWaitOptions},
    {"open", "PORT", Completion::ports, "open the server on a port in the web browser",
     "Opens the server listening on PORT in the web browser, with https when\n"
     "it answers a TLS handshake and http otherwise.",
     kHelpOnly},
    {"focus", "PORT", Completion::ports,
     "bring the terminal tab or editor of the process on a port to the front",
     "Brings the terminal tab or editor window of the process listening on PORT to the front,\n"
     "or opens a new terminal window in its directory when no terminal hosts it.",
     kHelpOnly},
    {"toggle", "", Completion::none, "open the running tray's panel for the keyboard, or close it",
     "Opens the panel of the running tray with keyboard navigation, or closes it\n"
     "when it is open. Bind it as a custom shortcut in the desktop's keyboard\n"
     "settings where Tarnwick cannot take a global shortcut itself.",
     kHelpOnly},
};

// "  --timeout SECONDS   text", continued lines under the text.
void appendOptions(std::string& out, std::span<const OptionSpec> options) {
    // Counted from the start of the line, the two leading blanks included.
    constexpr size_t kColumn = 22;
    for (const auto& option : options) {
        std::string head = "  " + std::string(option.name);
        if (!option.value.empty()) head += " " + std::string(option.value);
        // At least two blanks always part the option from its text. "  --timeout SECONDS" is 19
        // characters and gets 3, which brings the text to column 22; a head of 21 or more would
        // get 2 and push its text further right. The test also keeps the unsigned subtraction from
        // wrapping round.
        head += std::string(head.size() + 2 > kColumn ? 2 : kColumn - head.size(), ' ');
        out += head;
        std::string_view help = option.help;
        for (size_t end; (end = help.find('\n')) != std::string_view::npos;) {
            // The head already includes its padding here, so continued lines align with the first
            // one even where a long head overran the column.
            out += std::string(help.substr(0, end)) + "\n" + std::string(head.size(), ' ');
            help.remove_prefix(end + 1);
        }
        out += std::string(help) + "\n";
    }
}

} // namespace

std::span<const CommandSpec> commandTable() {
    return kCommands;
}

std::span<const OptionSpec> programOptions() {
    return kProgramOptions;
}

const CommandSpec* findCommand(std::string_view name) {
    // Names must match whole and in the same case. On an array std::find_if yields a plain
    // pointer, which can be returned as it is; only the end position has to become null.
    const auto found = std::find_if(std::begin(kCommands), std::end(kCommands),
                                    [&](const CommandSpec& c) { return c.name == name; });
    return found == std::end(kCommands) ? nullptr : found;
}

const OptionSpec* findOption(const CommandSpec& command, std::string_view argument) {
    // Without the test for an empty short name, an empty argument would match the first option
    // that has none, `--exposed` in the case of `list`. The whole argument is compared, so
    // "--timeout=5" finds nothing.
    for (const auto& option : command.options)
        if (argument == option.name || (!option.shortName.empty() && argument == option.shortName))
            return &option;
    return nullptr;
}

std::string programUsage() {
    std::string out =
        "Usage: tarnwick [COMMAND] [OPTIONS]\n\n"
        "Shows which local processes listen on TCP ports, and which are development servers.\n"
        "Without a command, starts the tray icon and its panel (or opens the panel of the\n"
        "one already running); `tarnwick list` prints the same rows in the terminal.\n\n"
        "Commands:\n";
    // Summaries start at column 10: "list" is padded with 4 blanks, "toggle" with 2. A name of 8
    // characters or more would still get one blank but shift its summary.
    for (const auto& command : kCommands)
        out += "  " + std::string(command.name) +
               std::string(command.name.size() < 8 ? 8 - command.name.size() : 1, ' ') +
               std::string(command.summary) + "\n";
    out += "\nOptions:\n";
    appendOptions(out, kProgramOptions);
    out += "\nRun `tarnwick COMMAND --help` for a command's options.\n";
    return out;
}

std::string commandUsage(const CommandSpec& command) {
    // The synopsis wraps before 80 columns, under the first operand.
    const std::string head = "Usage: tarnwick " + std::string(command.name) + " ";
    // Each entry stays in one piece when the synopsis wraps, so an option is never parted from its
    // value, as in "[--timeout SECONDS]".
    std::vector<std::string> words;
    if (!command.operands.empty()) words.emplace_back(command.operands);
    for (const auto& option : command.options) {
        if (option.name == "--help") continue;
        std::string word = "[" + std::string(option.name);
        if (!option.value.empty()) word += " " + std::string(option.value);
        words.push_back(word + "]");
    }
    std::string out = head;
    size_t column = head.size();
    for (size_t i = 0; i < words.size(); ++i) {
        // A line may fill exactly 80 columns. For `kill` the head takes 21 and the operands bring
        // it to 45, `[--force]` to 55 and `[--timeout SECONDS]` to 75; `[--with-watcher]` would
        // reach 92, so it starts a new line at column 21. The first word is never preceded by a
        // break or a blank, as the head ends in one.
        if (i && column + 1 + words[i].size() > 80) {
            out += "\n" + std::string(head.size(), ' ');
            column = head.size();
        } else if (i) {
            out += ' ';
            ++column;
        }
        out += words[i];
        column += words[i].size();
    }
    // With neither operands nor options to show, as for `toggle`, the head's own trailing blank is
    // still there.
    while (out.ends_with(' '))
        out.pop_back();
    out += "\n\n" + std::string(command.description) + "\n\n";
    appendOptions(out, command.options);
    return out;
}

std::string commandUsage(std::string_view name) {
    const CommandSpec* command = findCommand(name);
    // An unknown name gives an empty string, which no known command does, so callers can tell the
    // two apart.
    return command ? commandUsage(*command) : std::string();
}

} // namespace tarnwick::cli
