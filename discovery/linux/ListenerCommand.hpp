#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace tarnwick {

// The command name of a process from its comm and cmdline texts: comm, unless the kernel
// cut it to 15 bytes and the last path component of argv[0] begins with it; then that
// component. Always valid UTF-8.
std::string listenerCommand(std::string_view comm, std::string_view cmdline);

// The same, read through `pidFd`, an open descriptor of the process's /proc/PID folder.
// Nothing when comm cannot be read (the process is gone).
std::optional<std::string> readListenerCommand(int pidFd);

} // namespace tarnwick
