/*
 * Reads files whole in two ways that share the retrying readSome. The string versions check type
 * and size with fstat, then append chunks until end of file; the buffer versions go through
 * readInto, fill the caller's memory and skip those checks. rereadFile borrows a descriptor and
 * reads by offset, so its file position does not move.
 */
#include "base/FileReader.hpp"

#include "base/UniqueFd.hpp"

#include <array>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tarnwick {

namespace {

// A FIFO or a device in place of a file must not hold the caller up at open().
UniqueFd openForReading(int directoryFd, const char* name) {
    return UniqueFd(openat(directoryFd, name, O_RDONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC));
}

// Reads from `offset` on (pread), or from the current position when it is negative.
ssize_t readSome(int fd, char* into, size_t size, off_t offset) {
    for (;;) {
        const ssize_t got = offset < 0 ? read(fd, into, size) : pread(fd, into, size, offset);
        // A signal that interrupts the call before any byte arrives is no failure, so the read is
        // repeated.
        if (got >= 0 || errno != EINTR) return got;
    }
}

std::optional<std::string_view> readInto(int fd, std::span<char> buffer, bool* complete,
                                         bool fromStart) {
    size_t used = 0;
    while (used < buffer.size()) {
        const ssize_t got = readSome(fd, buffer.data() + used, buffer.size() - used,
                                     fromStart ? static_cast<off_t>(used) : -1);
        if (got < 0) return std::nullopt;
        if (got == 0) break;
        used += static_cast<size_t>(got);
    }
    // A full buffer may still hold the whole file, so one more byte is asked for: 16 bytes in a
    // 16-byte buffer are complete when the probe returns 0. A probe that fails counts as not
    // complete.
    if (complete) {
        char probe = 0;
        *complete = used < buffer.size() ||
                    readSome(fd, &probe, 1, fromStart ? static_cast<off_t>(used) : -1) == 0;
    }
    return std::string_view(buffer.data(), used);
}

} // namespace

std::optional<std::string> readFileAt(int directoryFd, const char* name, size_t maxBytes,
                                      int* error) {
    auto fail = [error](int code) -> std::optional<std::string> {
        if (error) *error = code;
        return std::nullopt;
    };
    const UniqueFd fd = openForReading(directoryFd, name);
    if (!fd) return fail(errno);
    struct stat info {};
    if (fstat(fd.get(), &info) != 0) return fail(errno);
    if (!S_ISREG(info.st_mode)) return fail(EINVAL);
    // Refuses a large file early. A /proc file reports 0 and passes, so the check in the loop is
    // the one that binds.
    if (static_cast<uint64_t>(info.st_size) > maxBytes) return fail(EFBIG);
    std::string content;
    content.reserve(static_cast<size_t>(info.st_size));
    std::array<char, 16384> chunk;
    for (;;) {
        const ssize_t got = readSome(fd.get(), chunk.data(), chunk.size(), -1);
        if (got < 0) return fail(errno);
        if (got == 0) return content;
        // `content` never exceeds `maxBytes`, so the subtraction cannot wrap. With a cap of 10 and
        // 8 bytes held, a chunk of 3 fails.
        if (static_cast<size_t>(got) > maxBytes - content.size()) return fail(EFBIG);
        content.append(chunk.data(), static_cast<size_t>(got));
    }
}

std::optional<std::string> readFile(const std::string& path, size_t maxBytes, int* error) {
    return readFileAt(AT_FDCWD, path.c_str(), maxBytes, error);
}

std::optional<std::string_view> readFileAt(int directoryFd, const char* name,
                                           std::span<char> buffer, bool* complete) {
    const UniqueFd fd = openForReading(directoryFd, name);
    if (!fd) return std::nullopt;
    return readInto(fd.get(), buffer, complete, false);
}

std::optional<std::string_view> rereadFile(int fd, std::span<char> buffer, bool* complete) {
    return readInto(fd, buffer, complete, true);
}

} // namespace tarnwick
