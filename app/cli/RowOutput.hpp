#pragma once

#include "discovery/PortProcess.hpp"

#include <ostream>
#include <string>
#include <string_view>
#include <vector>

namespace tarnwick::cli {

// Names and paths for a terminal: valid UTF-8 without control characters, so a process name
// or a project's name can neither break a line nor send escape sequences to the terminal.
std::string printable(std::string_view bytes);

// An aligned table for people.
void printTable(const std::vector<PortProcess>& rows, std::ostream& out);
// One JSON array of objects, every field under its own name; always valid UTF-8.
void printJson(const std::vector<PortProcess>& rows, std::ostream& out);

} // namespace tarnwick::cli
