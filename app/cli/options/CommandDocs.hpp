#pragma once

#include <string>
#include <string_view>

// The manual page and the shell completions, written from the command table.
namespace tarnwick::cli {

std::string manPage(std::string_view version);
// Each completes the commands, their options and, for ports and pids, asks
// `tarnwick __complete ports|targets` for the ones listening now.
std::string bashCompletion();
std::string zshCompletion();
std::string fishCompletion();

} // namespace tarnwick::cli
