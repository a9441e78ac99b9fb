#include "discovery/linux/ProcessWalk.hpp"

#include "discovery/linux/ProcFile.hpp"
#include "discovery/linux/UniqueFd.hpp"

#include <algorithm>
#include <charconv>
#include <cstring>
#include <dirent.h>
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
    uint64_t inode = 0;
    const char* begin = text.data() + prefix.size();
    const char* end = text.data() + text.size() - 1;
    auto [stop, error] = std::from_chars(begin, end, inode);
    return error == std::errc() && stop == end ? inode : 0;
}

int32_t parsePid(const char* name) {
    int32_t pid = 0;
    const char* end = name + std::strlen(name);
    if (name == end || *name < '1' || *name > '9') return 0;
    auto [stop, error] = std::from_chars(name, end, pid);
    return error == std::errc() && stop == end ? pid : 0;
}

bool readStartAndParent(int pidFd, uint64_t& startTicks, int32_t& parent) {
    auto stat = readProcFileAt(pidFd, "stat");
    if (!stat) return false;
    // The name may hold spaces and parentheses: fields resume after the last ')'.
    size_t close = stat->rfind(')');
    if (close == std::string::npos) return false;
    std::string_view rest = std::string_view(*stat).substr(close + 1);
    // Field 3 (state) is the first after the name; parent is field 4, start time field 22.
    int field = 2;
    size_t i = 0;
    bool haveParent = false;
    while (i < rest.size()) {
        while (i < rest.size() && rest[i] == ' ')
            ++i;
        size_t start = i;
        while (i < rest.size() && rest[i] != ' ' && rest[i] != '\n')
            ++i;
        if (i == start) break;
        ++field;
        std::string_view value = rest.substr(start, i - start);
        if (field == 4) {
            auto [p, e] = std::from_chars(value.data(), value.data() + value.size(), parent);
            haveParent = e == std::errc() && p == value.data() + value.size();
        } else if (field == 22) {
            auto [p, e] = std::from_chars(value.data(), value.data() + value.size(), startTicks);
            return haveParent && e == std::errc() && p == value.data() + value.size();
        }
    }
    return false;
}

ProcessWalk walkProcess(int procFd, int32_t pid) {
    ProcessWalk walk;
    char name[16];
    auto [end, error] = std::to_chars(name, name + sizeof(name) - 1, pid);
    if (error != std::errc()) return walk;
    *end = '\0';
    UniqueFd pidFd(openat(procFd, name, O_PATH | O_DIRECTORY | O_CLOEXEC));
    struct stat info {};
    if (!pidFd || fstat(pidFd.get(), &info) != 0) return walk;
    walk.dirInode = info.st_ino;
    if (!readStartAndParent(pidFd.get(), walk.startTicks, walk.parent)) return walk;
    walk.exists = true;

    UniqueFd fdDir(openat(pidFd.get(), "fd", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!fdDir) return walk;
    // The count comes before the links: a descriptor opened during the walk then shows as
    // a changed count on the next scan instead of going unnoticed.
    if (fstat(fdDir.get(), &info) != 0) return walk;
    walk.fdCount = info.st_size;

    alignas(dirent64) char entries[32768];
    char link[64];
    bool sorted = true;
    for (;;) {
        ssize_t got = getdents64(fdDir.get(), entries, sizeof(entries));
        if (got < 0) return walk; // the process went away mid-walk
        if (got == 0) break;
        for (ssize_t offset = 0; offset < got;) {
            const auto* entry = reinterpret_cast<const dirent64*>(entries + offset);
            offset += entry->d_reclen;
            if (entry->d_name[0] < '0' || entry->d_name[0] > '9') continue;
            ssize_t length = readlinkat(fdDir.get(), entry->d_name, link, sizeof(link));
            if (length <= 0 || static_cast<size_t>(length) >= sizeof(link)) continue;
            uint64_t inode = socketInode(link, static_cast<size_t>(length));
            if (inode == 0) continue;
            int fd = 0;
            std::from_chars(entry->d_name, entry->d_name + std::strlen(entry->d_name), fd);
            if (!walk.sockets.empty() && walk.sockets.back().fd > fd) sorted = false;
            walk.sockets.push_back({fd, inode});
        }
    }
    if (!sorted)
        std::sort(walk.sockets.begin(), walk.sockets.end(),
                  [](const SocketLink& a, const SocketLink& b) { return a.fd < b.fd; });
    walk.readable = true;
    return walk;
}

} // namespace tarnwick
