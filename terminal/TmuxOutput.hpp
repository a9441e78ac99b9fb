#pragma once

#include "terminal/TmuxControl.hpp"

#include <string>
#include <string_view>
#include <vector>

// The formats Tarnwick asks tmux for, and their parsers. Fields are separated by single
// spaces: ttys and tmux's own ids never hold one.
namespace tarnwick::tmux {

inline constexpr std::string_view kPaneFormat = "#{pane_tty} #{session_id} #{window_id} #{pane_id}";
inline constexpr std::string_view kClientFormat = "#{client_pid}";

std::vector<TmuxPane> parsePanes(std::string_view output, const std::string& socket);
std::vector<int32_t> parseClientPids(std::string_view output);

} // namespace tarnwick::tmux
