#pragma once

#include <string>

namespace tarnwick {

// One line to the system log (ident "tarnwick", journald keeps it) and the same line on
// standard error.
void systemLog(const std::string& line);

} // namespace tarnwick
