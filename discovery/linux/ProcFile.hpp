#pragma once

#include "base/UniqueFd.hpp"

#include <cstdint>
#include <dirent.h>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace tarnwick {

// The /proc helpers besides file reading (base/FileReader.hpp): links, opening below a kept
// descriptor, pid names and folder listings.

// The target of the link `name` below `directoryFd`.
std::optional<std::string> readProcLinkAt(int directoryFd, const char* name);

// Opens `name` below `directoryFd` with O_CLOEXEC added to `flags`.
UniqueFd openProcAt(int directoryFd, const char* name, int flags);

// The whole of a per-process /proc record (stat, status, comm) in one read from its start:
// the kernel makes such a file afresh for each read from offset 0, so a read that leaves room
// in `buffer` has all of it. Nothing when the read fails (the process is gone) or the record
// fills the buffer.
std::optional<std::string_view> readProcRecord(int fd, std::span<char> buffer);

// Grows this program's descriptor table to hold about `count` descriptors at once (within
// its limit), with a copy of the open descriptor `fd` for a moment. The kernel doubles the table as
// descriptors are opened, and while the program has other threads each doubling waits for an RCU
// grace period: a cold scan that keeps thousands of folders open would wait for many.
void reserveDescriptors(int fd, size_t count);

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
