#include "discovery/linux/ProcFile.hpp"

#include <charconv>
#include <climits>
#include <fcntl.h>
#include <unistd.h>

namespace tarnwick {

NumberName::NumberName(int64_t number) {
    auto [end, error] = std::to_chars(text, text + sizeof(text) - 1, number);
    *(error == std::errc() ? end : text) = '\0';
}

UniqueFd openProcAt(int directoryFd, const char* name, int flags) {
    return UniqueFd(openat(directoryFd, name, flags | O_CLOEXEC));
}

std::optional<std::string> readProcLinkAt(int directoryFd, const char* name) {
    char buffer[PATH_MAX + 1];
    ssize_t length = readlinkat(directoryFd, name, buffer, sizeof(buffer));
    if (length < 1 || static_cast<size_t>(length) >= sizeof(buffer)) return std::nullopt;
    return std::string(buffer, static_cast<size_t>(length));
}

} // namespace tarnwick
