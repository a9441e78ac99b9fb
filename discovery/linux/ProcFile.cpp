/*
 * Wraps descriptor system calls so that a failure, or a result that may have been cut short, comes
 * back as an empty value.
 */
#include "discovery/linux/ProcFile.hpp"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <climits>
#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>

namespace tarnwick {

// The last byte is held back for the terminator; a number of more than 15 characters gives an
// empty name.
NumberName::NumberName(int64_t number) {
    auto [end, error] = std::to_chars(text, text + sizeof(text) - 1, number);
    *(error == std::errc() ? end : text) = '\0';
}

UniqueFd openProcAt(int directoryFd, const char* name, int flags) {
    return UniqueFd(openat(directoryFd, name, flags | O_CLOEXEC));
}

void reserveDescriptors(int fd, size_t count) {
    rlimit limit{};
    if (getrlimit(RLIMIT_NOFILE, &limit) != 0 || limit.rlim_cur < 2) return;
    // The duplicate's number must lie below the soft limit: a count of 5000 under a limit of 1024
    // probes 1023.
    const auto highest = static_cast<int>(std::min<rlim_t>(count, limit.rlim_cur - 1));
    // The lowest free number at or above `highest`: the table grows once, and nothing in use
    // is touched.
    const int probe = fcntl(fd, F_DUPFD_CLOEXEC, highest);
    if (probe >= 0) close(probe);
}

std::optional<std::string_view> readProcRecord(int fd, std::span<char> buffer) {
    ssize_t got;
    do {
        got = pread(fd, buffer.data(), buffer.size(), 0);
    } while (got < 0 && errno == EINTR);
    // A full buffer may hide a cut record: 4096 bytes in a buffer of 4096 are refused, 4095
    // accepted.
    if (got < 0 || static_cast<size_t>(got) >= buffer.size()) return std::nullopt;
    return std::string_view(buffer.data(), static_cast<size_t>(got));
}

std::optional<std::string> readProcLinkAt(int directoryFd, const char* name) {
    char buffer[PATH_MAX + 1];
    ssize_t length = readlinkat(directoryFd, name, buffer, sizeof(buffer));
    // readlinkat cuts silently and adds no terminator, so a full buffer counts as cut.
    if (length < 1 || static_cast<size_t>(length) >= sizeof(buffer)) return std::nullopt;
    return std::string(buffer, static_cast<size_t>(length));
}

} // namespace tarnwick
