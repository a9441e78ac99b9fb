#pragma once

#include "base/UniqueFd.hpp"

#include <cstdint>
#include <dirent.h>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace tarnwick {

// The one way Tarnwick reads /proc: files read to their end (their sizes read as 0), either
// whole into a string or into a caller's buffer, which repeated reads of small files
// (stat, comm) reuse without allocating. Nothing when a file cannot be opened or read.

// The whole content. `directoryFd` may be AT_FDCWD.
std::optional<std::string> readProcFile(const std::string& path);
std::optional<std::string> readProcFileAt(int directoryFd, const char* name);

// Up to `buffer.size()` bytes of `name` below `directoryFd`. `complete`, when given, tells
// whether that was the whole file.
std::optional<std::string_view> readProcFileAt(int directoryFd, const char* name,
                                               std::span<char> buffer, bool* complete = nullptr);

// The same for a file kept open: reads it again from its start (pread), so a changed
// value, such as a renamed process's comm, shows. Fails once the process is gone.
std::optional<std::string_view> rereadProcFile(int fd, std::span<char> buffer,
                                               bool* complete = nullptr);

// The target of the link `name` below `directoryFd`.
std::optional<std::string> readProcLinkAt(int directoryFd, const char* name);

// Opens `name` below `directoryFd` with O_CLOEXEC added to `flags`.
UniqueFd openProcAt(int directoryFd, const char* name, int flags);

// Decimal text of a pid or descriptor number, for the *at() calls.
struct NumberName {
    char text[16];
    explicit NumberName(int64_t number);
};

// Calls `visit(name, inode)` for each entry of the open folder `directoryFd`, "." and ".."
// included; false when the folder could not be read to its end (a process that exits).
template <typename Visit> bool forEachDirectoryEntry(int directoryFd, Visit&& visit) {
    alignas(dirent64) char entries[32768];
    for (;;) {
        ssize_t got = getdents64(directoryFd, entries, sizeof(entries));
        if (got < 0) return false;
        if (got == 0) return true;
        for (ssize_t offset = 0; offset < got;) {
            const auto* entry = reinterpret_cast<const dirent64*>(entries + offset);
            offset += entry->d_reclen;
            visit(static_cast<const char*>(entry->d_name), static_cast<uint64_t>(entry->d_ino),
                  entry->d_type);
        }
    }
}

} // namespace tarnwick
