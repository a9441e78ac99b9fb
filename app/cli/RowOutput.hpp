#pragma once

#include "discovery/PortProcess.hpp"

#include <ostream>
#include <vector>

namespace tarnwick::cli {

// An aligned table for people; every text in it is text::displaySafe.
void printTable(const std::vector<PortProcess>& rows, std::ostream& out);
// One JSON array of objects, every field under its own name; always valid UTF-8, with the
// shown texts (`displayName`, `command`) text::displaySafe and `cwd` exact.
void printJson(const std::vector<PortProcess>& rows, std::ostream& out);

} // namespace tarnwick::cli
