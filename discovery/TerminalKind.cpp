/*
 * One table drives both directions of the mapping between kinds and their texts, so a kind added
 * there converts both ways.
 */
#include "discovery/TerminalKind.hpp"

#include <array>
#include <utility>

namespace tarnwick {

namespace {
constexpr std::array<std::pair<TerminalKind, std::string_view>, 5> kRawValues{{
    {TerminalKind::iterm, "iTerm2"},
    {TerminalKind::terminal, "Terminal"},
    {TerminalKind::cursor, "Cursor"},
    {TerminalKind::vscode, "VS Code"},
    {TerminalKind::unknown, "Unknown"},
}};
} // namespace

std::string_view rawValue(TerminalKind kind) {
    for (const auto& [k, text] : kRawValues)
        if (k == kind) return text;
    // Reached only for a value that the table does not list.
    return "Unknown";
}

std::optional<TerminalKind> terminalKindFromRawValue(std::string_view text) {
    for (const auto& [kind, raw] : kRawValues)
        if (raw == text) return kind;
    // The text "Unknown" is listed and gives TerminalKind::unknown; an unlisted one such as
    // "iterm2" gives nothing.
    return std::nullopt;
}

bool supportsTabFocus(TerminalKind kind) {
    return kind == TerminalKind::iterm || kind == TerminalKind::terminal;
}

} // namespace tarnwick
