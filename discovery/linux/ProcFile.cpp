#include "discovery/linux/ProcFile.hpp"

#include "discovery/linux/UniqueFd.hpp"

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

namespace tarnwick {

std::optional<std::string> readProcFileAt(int directoryFd, const char* name) {
    UniqueFd fd(openat(directoryFd, name, O_RDONLY | O_CLOEXEC | O_NOCTTY));
    if (!fd) return std::nullopt;
    std::string content;
    char buffer[16384];
    for (;;) {
        ssize_t got = read(fd.get(), buffer, sizeof(buffer));
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) return std::nullopt;
        if (got == 0) return content;
        content.append(buffer, static_cast<size_t>(got));
    }
}

std::optional<std::string> readProcFile(const std::string& path) {
    return readProcFileAt(AT_FDCWD, path.c_str());
}

} // namespace tarnwick
