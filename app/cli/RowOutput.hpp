#pragma once

#include "discovery/PortProcess.hpp"

#include <ostream>
#include <vector>

namespace tarnwick::cli {

// An aligned table for people.
void printTable(const std::vector<PortProcess>& rows, std::ostream& out);
// One JSON array of objects, every field under its own name; always valid UTF-8.
void printJson(const std::vector<PortProcess>& rows, std::ostream& out);

} // namespace tarnwick::cli
