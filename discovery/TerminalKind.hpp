#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace tarnwick {

// The host of a process; the raw value is also the display text.
enum class TerminalKind { iterm, terminal, cursor, vscode, unknown };

std::string_view rawValue(TerminalKind kind);
// Exact, case-sensitive match against the raw values.
std::optional<TerminalKind> terminalKindFromRawValue(std::string_view text);
// The host can bring a single tab to the front by its terminal device.
bool supportsTabFocus(TerminalKind kind);

} // namespace tarnwick
