#pragma once

#include <span>
#include <string>
#include <string_view>

// What every command of `tarnwick` takes, in one table: `--help`, the manual page and the
// shell completions are all written from it.
namespace tarnwick::cli {

// What a shell completes for an operand or an option's value.
enum class Completion {
    none,
    ports,   // the ports listening now
    targets, // the ports and pid:PID of the listening processes now
};

struct OptionSpec {
    std::string_view name;      // "--timeout"
    std::string_view shortName; // "-f", or empty
    std::string_view value;     // "SECONDS", or empty for a flag
    std::string_view help;      // one line, or lines joined by '\n'
};

struct CommandSpec {
    std::string_view name;
    std::string_view operands; // as the synopsis shows them: "PORT...", "[PORT|LOW-HIGH]..."
    Completion operandCompletion;
    std::string_view summary;     // one line for the command list
    std::string_view description; // the help's paragraph, lines joined by '\n'
    std::span<const OptionSpec> options;
};

std::span<const CommandSpec> commandTable();
// The options of `tarnwick` itself, without a command.
std::span<const OptionSpec> programOptions();
const CommandSpec* findCommand(std::string_view name);
const OptionSpec* findOption(const CommandSpec& command, std::string_view argument);

// `tarnwick --help`.
std::string programUsage();
// `tarnwick COMMAND --help`: the synopsis, the description and every option with its help.
std::string commandUsage(const CommandSpec& command);
std::string commandUsage(std::string_view name);

} // namespace tarnwick::cli
