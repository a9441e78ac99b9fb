/*
 * Generates the manual page and the bash, zsh and fish completions as strings from the program
 * options and the command table, so a new table entry shows up in all four. Each format has its
 * own quoting helper, and table text must pass through the one that fits the place it lands in.
 * Fixed text is written already escaped. The completion scripts carry the command and option names
 * themselves, but call back into `tarnwick __complete` when ports or targets are wanted.
 */
#include "app/cli/options/CommandDocs.hpp"

#include "app/cli/options/CommandTable.hpp"

#include <vector>

namespace tarnwick::cli {

namespace {

// The views point into `text`, which must outlive them. Empty text gives one empty line, and a
// final line break gives an empty last line.
std::vector<std::string_view> linesOf(std::string_view text) {
    std::vector<std::string_view> lines;
    for (size_t end; (end = text.find('\n')) != std::string_view::npos;) {
        lines.push_back(text.substr(0, end));
        text.remove_prefix(end + 1);
    }
    lines.push_back(text);
    return lines;
}

// Text for roff: backslashes and hyphens escaped, no line starting with a control character.
std::string roff(std::string_view text) {
    std::string out;
    for (const char c : text) {
        if (c == '\\')
            out += "\\e";
        else if (c == '-')
            out += "\\-";
        else
            out += c;
    }
    // `\&` prints nothing but keeps a leading dot or quote from being read as a request: ".env"
    // becomes "\&.env". Only the start of the whole text is looked at, so text of several lines
    // goes through joined() first.
    if (!out.empty() && (out[0] == '.' || out[0] == '\'')) out.insert(0, "\\&");
    return out;
}

// A paragraph's lines joined into one, as roff fills them anyway.
std::string joined(std::string_view text) {
    std::string out;
    for (const auto line : linesOf(text))
        out += (out.empty() ? "" : " ") + std::string(line);
    return out;
}

// Names in bold and the value in italics, each part escaped before the font codes go round it;
// escaping the finished head would break those codes.
std::string optionHead(const OptionSpec& option) {
    std::string head = "\\fB" + roff(option.name) + "\\fR";
    if (!option.shortName.empty()) head += ", \\fB" + roff(option.shortName) + "\\fR";
    if (!option.value.empty()) head += " \\fI" + roff(option.value) + "\\fR";
    return head;
}

// Words a shell offers after `--`: the long and short names.
std::string optionWords(const CommandSpec& command) {
    std::string words;
    for (const auto& option : command.options) {
        words += (words.empty() ? "" : " ") + std::string(option.name);
        if (!option.shortName.empty()) words += " " + std::string(option.shortName);
    }
    return words;
}

// The word is both the argument of `tarnwick __complete` and, in zsh, the label of the operand.
// The callers test for `none` first, so the empty result never reaches a script.
std::string_view completionKind(Completion completion) {
    switch (completion) {
    case Completion::ports:
        return "ports";
    case Completion::targets:
        return "targets";
    case Completion::none:
        break;
    }
    return "";
}

// Single-quoted for zsh and bash: a quote closes, is escaped and reopens.
std::string shellQuoted(std::string_view text) {
    // "it's" becomes 'it'\''s', since a single-quoted string in these shells has no escape for its
    // own quote.
    std::string out = "'";
    for (const char c : text)
        out += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return out + "'";
}

// An _arguments description: brackets and colons belong to its syntax.
std::string zshDescription(std::string_view help) {
    // Replaces what would end the description early: "wait [s]" becomes "wait (s)", and a colon
    // becomes a space. Quoting for the shell is a separate step, done by the caller on the whole
    // argument.
    std::string out;
    for (const char c : joined(help))
        out += c == '[' ? '(' : c == ']' ? ')' : c == ':' ? ' ' : c;
    return out;
}

// Unlike zsh and bash, fish does read backslashes inside single quotes, so a quote and a backslash
// each get one in front: "it's" becomes 'it\'s'.
std::string fishQuoted(std::string_view text) {
    std::string out = "'";
    for (const char c : text) {
        if (c == '\'' || c == '\\') out += '\\';
        out += c;
    }
    return out + "'";
}

} // namespace

// Options and commands come from the tables; the other sections are fixed text that does not pass
// through roff(), so its hyphens are escaped by hand where they must print as typed.
std::string manPage(std::string_view version) {
    std::string out = ".TH TARNWICK 1 \"\" \"tarnwick " + roff(version) + "\" \"User Commands\"\n";
    out += ".SH NAME\ntarnwick \\- see and stop the processes listening on TCP ports\n";
    out += ".SH SYNOPSIS\n";
    out += ".B tarnwick\n.RI [ COMMAND ]\n.RI [ OPTIONS ]\n";
    out += ".SH DESCRIPTION\n"
           "Tarnwick shows which local processes listen on TCP ports, and which of them are\n"
           "development servers. Without a command it starts a tray icon whose panel lists\n"
           "them, or opens the panel of the one already running; the commands below print the\n"
           "same rows in a terminal and act on them from scripts.\n";
    out += ".SH OPTIONS\n";
    // `.TP` takes the next line as the tag and what follows as its indented text, so the head and
    // the help must each stay on a line of their own.
    for (const auto& option : programOptions())
        out += ".TP\n" + optionHead(option) + "\n" + roff(joined(option.help)) + "\n";
    out += ".SH COMMANDS\n";
    for (const auto& command : commandTable()) {
        // The quotes keep the command and its operands together as one heading argument.
        out += ".SS \"tarnwick " + std::string(command.name);
        if (!command.operands.empty()) out += " " + roff(command.operands);
        out += "\"\n" + roff(joined(command.description)) + "\n";
        for (const auto& option : command.options)
            out += ".TP\n" + optionHead(option) + "\n" + roff(joined(option.help)) + "\n";
    }
    out += ".SH EXIT STATUS\n"
           ".TP\n.B 0\nDone.\n"
           ".TP\n.B 1\nNothing was found or nothing could be done: no process on the port, a\n"
           "target that could not be signalled, a time\\-out, or output that could not be\n"
           "written.\n"
           ".TP\n.B 2\nBad usage.\n";
    out += ".SH EXAMPLES\n"
           ".TP\n.B tarnwick list \\-\\-exposed\n"
           "The development servers that other machines can reach.\n"
           ".TP\n.B tarnwick kill 3000 5173 8000\\-8010 pid:4242\n"
           "Stop the servers on two ports, on a range of ports and one process by its pid.\n"
           ".TP\n.B tarnwick kill 3000 \\-\\-timeout 5 && tarnwick wait 3000 \\-\\-free\n"
           "Stop a server, force it after five seconds, and wait until its port is free.\n";
    out += ".SH SEE ALSO\n.BR lsof (8),\n.BR ss (8)\n";
    return out;
}

// The script takes the current word from the line up to the cursor, because bash also splits words
// at `=` and `:`. For `--opt=5` bash sees three words, so the current text differs from the last
// of them and the previous word is looked up two places back. While the second word of the line is
// being typed, commands and program options are offered; after that, the chosen command's own case
// applies.
std::string bashCompletion() {
    std::string out =
        "# bash completion for tarnwick, written from its option tables\n"
        "_tarnwick() {\n"
        "    local line=${COMP_LINE:0:COMP_POINT}\n"
        "    local cur=${line##*[[:space:]]}\n"
        "    local prev=${COMP_WORDS[COMP_CWORD-1]}\n"
        "    [[ $cur == \"${COMP_WORDS[COMP_CWORD]}\" ]] || prev=${COMP_WORDS[COMP_CWORD-2]}\n"
        "    local words\n"
        "    if [[ $line =~ ^[[:space:]]*[^[:space:]]+[[:space:]]+[^[:space:]]*$ ]]; then\n"
        "        words=\"";
    for (const auto& command : commandTable())
        out += std::string(command.name) + " ";
    for (const auto& option : programOptions())
        out += std::string(option.name) + " ";
    // Each name above was added with a space after it; the last space goes before the quote
    // closes.
    out.pop_back();
    out += "\"\n"
           "    else\n"
           "        case ${COMP_WORDS[1]} in\n";
    for (const auto& command : commandTable()) {
        out += "        " + std::string(command.name) + ")\n";
        // Long names of the options that take a value, joined by `|` for the pattern. Right after
        // one of them the script returns without offers, as the value is for the user to type.
        std::string valued;
        for (const auto& option : command.options)
            if (!option.value.empty())
                valued += (valued.empty() ? "" : "|") + std::string(option.name);
        if (!valued.empty()) out += "            [[ $prev == @(" + valued + ") ]] && return 0\n";
        out += "            words=\"" + optionWords(command);
        // The substitution is written into the script as text, so it runs at each completion and
        // offers what listens then. Its error output is dropped to keep the prompt undisturbed.
        if (command.operandCompletion != Completion::none)
            out += " $(tarnwick __complete " +
                   std::string(completionKind(command.operandCompletion)) + " 2>/dev/null)";
        out += "\" ;;\n";
    }
    // An unknown command completes to nothing. For the colon step, take `pid:42`: the head is
    // `pid:`, and the candidate `pid:4242` is cut to `4242`, the part bash will replace.
    out += "        *) return 0 ;;\n"
           "        esac\n"
           "    fi\n"
           "    COMPREPLY=($(compgen -W \"$words\" -- \"$cur\"))\n"
           "    # bash splits pid:4242 at its colon: offer only what follows the last one.\n"
           "    if [[ $cur == *:* ]]; then\n"
           "        local head=${cur%\"${cur##*:}\"}\n"
           "        COMPREPLY=(\"${COMPREPLY[@]#\"$head\"}\")\n"
           "    fi\n"
           "}\n"
           "complete -F _tarnwick tarnwick\n";
    return out;
}

// The helper at the top splits the answer of `__complete` at line breaks, one candidate a line.
// The main function offers commands and program options for the second word, then hands over to
// the chosen command's `_arguments`.
std::string zshCompletion() {
    std::string out = "#compdef tarnwick\n"
                      "# zsh completion for tarnwick, written from its option tables\n\n"
                      "_tarnwick_listening() {\n"
                      "    local -a found\n"
                      "    found=(${(f)\"$(tarnwick __complete $1 2>/dev/null)\"})\n"
                      "    compadd -a found\n"
                      "}\n\n"
                      "_tarnwick() {\n"
                      "    local -a commands\n"
                      "    commands=(\n";
    // _describe splits each entry at its first colon into the word and its description.
    for (const auto& command : commandTable())
        out += "        " +
               shellQuoted(std::string(command.name) + ":" + std::string(command.summary)) + "\n";
    out += "    )\n"
           "    if (( CURRENT == 2 )); then\n"
           "        _describe -t commands 'tarnwick command' commands\n"
           "        _arguments";
    for (const auto& option : programOptions())
        out +=
            " " + shellQuoted(std::string(option.name) + "[" + zshDescription(option.help) + "]");
    // Drops the program name so that `_arguments` sees the command as word one: `tarnwick kill
    // 3000` becomes `kill 3000`, and the cursor index falls from 3 to 2 with it.
    out += "\n        return\n"
           "    fi\n"
           "    local command=$words[2]\n"
           "    shift words\n"
           "    (( CURRENT-- ))\n"
           "    case $command in\n";
    for (const auto& command : commandTable()) {
        out += "    " + std::string(command.name) + ")\n        _arguments";
        for (const auto& option : command.options) {
            // Each spelling gets an argument of its own with the same description; an option
            // without a short name yields just one.
            for (const auto name : {option.name, option.shortName}) {
                if (name.empty()) continue;
                std::string argument = std::string(name) + "[" + zshDescription(option.help) + "]";
                // The blank action makes zsh show the value's name as a hint and offer no
                // candidates.
                if (!option.value.empty()) argument += ":" + std::string(option.value) + ": ";
                out += " " + shellQuoted(argument);
            }
        }
        // The leading `*` applies this to all remaining operands, so several ports can be
        // completed in a row.
        if (command.operandCompletion != Completion::none)
            out += " " + shellQuoted("*:" + std::string(completionKind(command.operandCompletion)) +
                                     ":_tarnwick_listening " +
                                     std::string(completionKind(command.operandCompletion)));
        out += " ;;\n";
    }
    out += "    esac\n"
           "}\n\n"
           "_tarnwick \"$@\"\n";
    return out;
}

// The script is a flat list of `complete` calls. The first turns file names off for the whole
// program; the others each carry a condition, either that no command has been typed yet or that a
// certain one has.
std::string fishCompletion() {
    std::string out = "# fish completion for tarnwick, written from its option tables\n"
                      "complete -c tarnwick -f\n";
    // fish wants long names without their dashes. Names in the table must therefore start with
    // `--`; one shorter than two characters would make substr throw.
    for (const auto& option : programOptions())
        out += "complete -c tarnwick -n __fish_use_subcommand -l " +
               std::string(option.name.substr(2)) + " -d " + fishQuoted(joined(option.help)) + "\n";
    for (const auto& command : commandTable()) {
        const std::string name(command.name);
        out += "complete -c tarnwick -n __fish_use_subcommand -a " + name + " -d " +
               fishQuoted(command.summary) + "\n";
        const std::string when = " -n '__fish_seen_subcommand_from " + name + "'";
        for (const auto& option : command.options) {
            out += "complete -c tarnwick" + when + " -l " + std::string(option.name.substr(2));
            if (!option.shortName.empty()) out += " -s " + std::string(option.shortName.substr(1));
            // `-x` says that the option needs a value and that file names are no answer to it.
            if (!option.value.empty()) out += " -x";
            out += " -d " + fishQuoted(joined(option.help)) + "\n";
        }
        // The single quotes hold the command back until fish completes; unquoted, it would run
        // once while the script loads.
        if (command.operandCompletion != Completion::none)
            out += "complete -c tarnwick" + when + " -a '(tarnwick __complete " +
                   std::string(completionKind(command.operandCompletion)) + " 2>/dev/null)'\n";
    }
    return out;
}

} // namespace tarnwick::cli
