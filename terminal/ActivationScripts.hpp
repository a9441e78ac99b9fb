#pragma once

#include "discovery/TerminalKind.hpp"

#include <optional>
#include <string>

// What "go to this server" means for each host, and the scripts that carry it out where
// the system's script runner exists.
namespace tarnwick {

enum class TerminalAction {
    selectItermSession,
    activateIterm,
    selectTerminalTab,
    newTerminalWindow,
    activateCursor,
    activateVsCode,
};

TerminalAction terminalAction(TerminalKind kind, bool hasTty);

// The device name with "/dev/" in front, unless it already begins with it.
std::string devicePath(const std::string& tty);

// `directory` is a path of any characters; the command quotes it so the shell takes it
// literally and the script literal keeps it intact.
std::string changeDirectoryCommand(const std::string& directory);
std::string scriptStringLiteral(const std::string& text);

std::string itermSessionScript(const std::string& devicePath);
std::string terminalTabScript(const std::string& devicePath);
std::string activateItermScript();
std::string activateCursorScript();
std::string activateVsCodeScript();
std::string newTerminalWindowScript(const std::string& directory);

// The whole script for one row: the action of the table, the device path of a tab action,
// and for a new window `cwd`, else `home`.
std::string activationScript(TerminalKind kind, const std::optional<std::string>& tty,
                             const std::optional<std::string>& cwd, const std::string& home);

// Runs the script with /usr/bin/osascript and waits for it; gives up silently.
void runOsascript(const std::string& script);

} // namespace tarnwick
