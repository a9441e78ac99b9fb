#pragma once

#include <optional>
#include <string>

namespace tarnwick {

// The whole content of a /proc file (their sizes read as 0, so it reads to the end).
// `directoryFd` may be AT_FDCWD. Nothing when it cannot be opened or read.
std::optional<std::string> readProcFile(const std::string& path);
std::optional<std::string> readProcFileAt(int directoryFd, const char* name);

} // namespace tarnwick
