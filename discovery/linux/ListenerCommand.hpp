#pragma once

#include <string>
#include <string_view>

namespace tarnwick {

// The command name of a process from its comm and cmdline texts: comm, unless the kernel
// cut it to 15 bytes and the last path component of argv[0] begins with it; then that
// component. Always valid UTF-8.
std::string listenerCommand(std::string_view comm, std::string_view cmdline);

// Whether `comm` (without its line feed) may have been cut, so that cmdline is worth reading.
bool listenerCommandNeedsArguments(std::string_view comm);

} // namespace tarnwick
