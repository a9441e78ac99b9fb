/*
 * Chooses what to do for a row's terminal and builds the AppleScript text that does it.
 * activationScript() ties the parts together: terminalAction() picks the case from the kind and
 * the presence of a tty, and one builder writes the script. The builders only make strings;
 * runOsascript() is the one function here that starts a program.
 */
#include "terminal/ActivationScripts.hpp"

#include "base/ProgramRunner.hpp"

#include <initializer_list>
#include <utility>

namespace tarnwick {

namespace {

// Lines of (indent, text), joined with single line feeds and none after the last.
std::string joinLines(std::initializer_list<std::pair<int, std::string>> lines) {
    std::string out;
    bool first = true;
    for (const auto& [indent, text] : lines) {
        if (!first) out += '\n';
        first = false;
        out.append(static_cast<size_t>(indent), ' ');
        out += text;
    }
    return out;
}

std::string quotedDevice(const std::string& devicePath) {
    return "\"" + devicePath + "\"";
}

} // namespace

// The tty matters for two kinds only. Without one, iTerm is merely brought forward, while Terminal
// gets a new window.
TerminalAction terminalAction(TerminalKind kind, bool hasTty) {
    switch (kind) {
    case TerminalKind::iterm:
        return hasTty ? TerminalAction::selectItermSession : TerminalAction::activateIterm;
    case TerminalKind::terminal:
        return hasTty ? TerminalAction::selectTerminalTab : TerminalAction::newTerminalWindow;
    case TerminalKind::cursor:
        return TerminalAction::activateCursor;
    case TerminalKind::vscode:
        return TerminalAction::activateVsCode;
    case TerminalKind::unknown:
        break;
    }
    return TerminalAction::newTerminalWindow;
}

std::string devicePath(const std::string& tty) {
    // Both "ttys003" and "/dev/ttys003" give "/dev/ttys003", the form the scripts compare with.
    return tty.starts_with("/dev/") ? tty : "/dev/" + tty;
}

std::string changeDirectoryCommand(const std::string& directory) {
    std::string command = "cd '";
    for (const char c : directory) {
        // Nothing can be escaped inside single quotes, so each quote closes the string, adds an
        // escaped quote and opens it again: it's becomes 'it'\''s'.
        if (c == '\'')
            command += "'\\''";
        else
            command += c;
    }
    command += '\'';
    return command;
}

// Backslashes and double quotes are the characters that would end or alter an AppleScript string.
// The command cd 'it'\''s' keeps its meaning by becoming "cd 'it'\\''s'".
std::string scriptStringLiteral(const std::string& text) {
    std::string literal = "\"";
    for (const char c : text) {
        if (c == '\\' || c == '"') literal += '\\';
        literal += c;
    }
    literal += '"';
    return literal;
}

// A tab can hold several split sessions, hence the third loop. The first match is selected from
// the window inwards and ends the script; with no match, iTerm has still been activated.
std::string itermSessionScript(const std::string& devicePath) {
    return joinLines({
        {0, "tell application \"iTerm\""},
        {4, "activate"},
        {4, "repeat with w in windows"},
        {8, "repeat with t in tabs of w"},
        {12, "repeat with s in sessions of t"},
        {16, "if tty of s is " + quotedDevice(devicePath) + " then"},
        {20, "select w"},
        {20, "tell w to select t"},
        {20, "tell t to select s"},
        {20, "return"},
        {16, "end if"},
        {12, "end repeat"},
        {8, "end repeat"},
        {4, "end repeat"},
        {0, "end tell"},
    });
}

// Terminal keeps the tty on the tab itself, so two loops are enough.
std::string terminalTabScript(const std::string& devicePath) {
    return joinLines({
        {0, "tell application \"Terminal\""},
        {4, "activate"},
        {4, "repeat with w in windows"},
        {8, "repeat with t in tabs of w"},
        {12, "if tty of t is " + quotedDevice(devicePath) + " then"},
        {16, "set selected tab of w to t"},
        {16, "set frontmost of w to true"},
        {16, "return"},
        {12, "end if"},
        {8, "end repeat"},
        {4, "end repeat"},
        {0, "end tell"},
    });
}

std::string activateItermScript() {
    return "tell application \"iTerm\" to activate";
}
std::string activateCursorScript() {
    return "tell application \"Cursor\" to activate";
}
std::string activateVsCodeScript() {
    return "tell application \"Visual Studio Code\" to activate";
}

// The order of quoting matters: first for the shell, then for the script literal around it, which
// AppleScript undoes first.
std::string newTerminalWindowScript(const std::string& directory) {
    return joinLines({
        {0, "tell application \"Terminal\""},
        {4, "activate"},
        {4, "do script " + scriptStringLiteral(changeDirectoryCommand(directory))},
        {0, "end tell"},
    });
}

std::string activationScript(TerminalKind kind, const std::optional<std::string>& tty,
                             const std::optional<std::string>& cwd, const std::string& home) {
    // The two select actions come back only when a tty is present, which is what allows *tty
    // below.
    switch (terminalAction(kind, tty.has_value())) {
    case TerminalAction::selectItermSession:
        return itermSessionScript(devicePath(*tty));
    case TerminalAction::activateIterm:
        return activateItermScript();
    case TerminalAction::selectTerminalTab:
        return terminalTabScript(devicePath(*tty));
    case TerminalAction::activateCursor:
        return activateCursorScript();
    case TerminalAction::activateVsCode:
        return activateVsCodeScript();
    case TerminalAction::newTerminalWindow:
        break;
    }
    return newTerminalWindowScript(cwd.value_or(home));
}

void runOsascript(const std::string& script) {
    // The script travels as the argument of -e, so no script file is needed. The result is
    // dropped.
    program::run("/usr/bin/osascript", {"-e", script});
}

} // namespace tarnwick
