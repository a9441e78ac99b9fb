#include "discovery/linux/ProcFile.hpp"

#include <cerrno>
#include <charconv>
#include <climits>
#include <fcntl.h>
#include <unistd.h>

namespace tarnwick {
namespace {

// Reads from `offset` on (pread), or from the current position when it is negative.
ssize_t readSome(int fd, char* into, size_t size, off_t offset) {
    for (;;) {
        ssize_t got = offset < 0 ? read(fd, into, size) : pread(fd, into, size, offset);
        if (got >= 0 || errno != EINTR) return got;
    }
}

std::optional<std::string_view> readInto(int fd, std::span<char> buffer, bool* complete,
                                         bool fromStart) {
    size_t used = 0;
    while (used < buffer.size()) {
        ssize_t got = readSome(fd, buffer.data() + used, buffer.size() - used,
                               fromStart ? static_cast<off_t>(used) : -1);
        if (got < 0) return std::nullopt;
        if (got == 0) break;
        used += static_cast<size_t>(got);
    }
    if (complete) {
        char probe = 0;
        *complete = used < buffer.size() ||
                    readSome(fd, &probe, 1, fromStart ? static_cast<off_t>(used) : -1) == 0;
    }
    return std::string_view(buffer.data(), used);
}

} // namespace

NumberName::NumberName(int64_t number) {
    auto [end, error] = std::to_chars(text, text + sizeof(text) - 1, number);
    *(error == std::errc() ? end : text) = '\0';
}

UniqueFd openProcAt(int directoryFd, const char* name, int flags) {
    return UniqueFd(openat(directoryFd, name, flags | O_CLOEXEC));
}

std::optional<std::string> readProcFileAt(int directoryFd, const char* name) {
    UniqueFd fd = openProcAt(directoryFd, name, O_RDONLY | O_NOCTTY);
    if (!fd) return std::nullopt;
    std::string content;
    char buffer[16384];
    for (;;) {
        ssize_t got = readSome(fd.get(), buffer, sizeof(buffer), -1);
        if (got < 0) return std::nullopt;
        if (got == 0) return content;
        content.append(buffer, static_cast<size_t>(got));
    }
}

std::optional<std::string> readProcFile(const std::string& path) {
    return readProcFileAt(AT_FDCWD, path.c_str());
}

std::optional<std::string_view> readProcFileAt(int directoryFd, const char* name,
                                               std::span<char> buffer, bool* complete) {
    UniqueFd fd = openProcAt(directoryFd, name, O_RDONLY | O_NOCTTY);
    if (!fd) return std::nullopt;
    return readInto(fd.get(), buffer, complete, false);
}

std::optional<std::string_view> rereadProcFile(int fd, std::span<char> buffer, bool* complete) {
    return readInto(fd, buffer, complete, true);
}

std::optional<std::string> readProcLinkAt(int directoryFd, const char* name) {
    char buffer[PATH_MAX + 1];
    ssize_t length = readlinkat(directoryFd, name, buffer, sizeof(buffer));
    if (length < 1 || static_cast<size_t>(length) >= sizeof(buffer)) return std::nullopt;
    return std::string(buffer, static_cast<size_t>(length));
}

} // namespace tarnwick
