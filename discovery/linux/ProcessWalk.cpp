#include "discovery/linux/ProcessWalk.hpp"

#include "base/Decimal.hpp"
#include "base/FileReader.hpp"
#include "discovery/linux/ProcFile.hpp"
#include "discovery/linux/ProcStat.hpp"

#include <algorithm>
#include <array>
#include <climits>
#include <fcntl.h>
#include <string_view>
#include <sys/stat.h>
#include <unistd.h>

namespace tarnwick {

uint64_t socketInode(const char* link, size_t length) {
    constexpr std::string_view prefix = "socket:[";
    std::string_view text(link, length);
    if (text.size() < prefix.size() + 2 || text.substr(0, prefix.size()) != prefix ||
        text.back() != ']')
        return 0;
    return parseDecimal<uint64_t>(text.substr(prefix.size(), text.size() - prefix.size() - 1))
        .value_or(0);
}

int32_t parsePid(const char* name) {
    // No sign and no leading zero: the way /proc names its processes, and nothing else.
    if (*name < '1' || *name > '9') return 0;
    return parseDecimal<int32_t>(name).value_or(0);
}

bool readStartAndParent(int pidFd, uint64_t& startTicks, int32_t& parent) {
    // A stat line is far below 1 KiB.
    std::array<char, 4096> buffer;
    bool complete = false;
    const auto text = readFileAt(pidFd, "stat", buffer, &complete);
    if (!text || !complete) return false;
    const auto stat = parseProcStat(*text);
    if (!stat || stat->parentPid < 0 || stat->parentPid > INT32_MAX) return false;
    startTicks = stat->startTicks;
    parent = static_cast<int32_t>(stat->parentPid);
    return true;
}

ProcessWalk walkProcess(int procFd, int32_t pid) {
    ProcessWalk walk;
    UniqueFd pidFd = openProcAt(procFd, NumberName(pid).text, O_PATH | O_DIRECTORY);
    struct stat info {};
    if (!pidFd || fstat(pidFd.get(), &info) != 0) return walk;
    walk.dirInode = info.st_ino;
    if (!readStartAndParent(pidFd.get(), walk.startTicks, walk.parent)) return walk;
    walk.exists = true;

    UniqueFd fdDir = openProcAt(pidFd.get(), "fd", O_RDONLY | O_DIRECTORY);
    if (!fdDir) return walk;
    // The count comes before the links: a descriptor opened during the walk then shows as
    // a changed count on the next scan instead of going unnoticed.
    if (fstat(fdDir.get(), &info) != 0) return walk;
    walk.fdCount = info.st_size;

    char link[64];
    bool sorted = true;
    bool listed =
        forEachDirectoryEntry(fdDir.get(), [&](const char* name, uint64_t, unsigned char) {
            if (name[0] < '0' || name[0] > '9') return;
            ssize_t length = readlinkat(fdDir.get(), name, link, sizeof(link));
            if (length <= 0 || static_cast<size_t>(length) >= sizeof(link)) return;
            uint64_t inode = socketInode(link, static_cast<size_t>(length));
            if (inode == 0) return;
            const int fd = parseDecimal<int>(name).value_or(-1);
            if (fd < 0) return;
            if (!walk.sockets.empty() && walk.sockets.back().fd > fd) sorted = false;
            walk.sockets.push_back({fd, inode});
        });
    if (!listed) { // the process went away mid-walk
        walk.sockets.clear();
        return walk;
    }
    if (!sorted)
        std::sort(walk.sockets.begin(), walk.sockets.end(),
                  [](const SocketLink& a, const SocketLink& b) { return a.fd < b.fd; });
    walk.readable = true;
    walk.fdDir = std::move(fdDir);
    return walk;
}

} // namespace tarnwick
