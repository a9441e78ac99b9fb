#pragma once

#include <string>
#include <string_view>

namespace tarnwick {

// The last `count` lines of a terminal pane's captured text that hold anything, as plain text
// for a notification: escape sequences (CSI, OSC, and the two-byte ones) removed, a carriage
// return keeping what was written after it as a terminal shows it, tabs as spaces, every
// other control and bidirectional formatting character replaced, trailing blanks dropped.
std::string paneTail(std::string_view captured, size_t count);

} // namespace tarnwick
