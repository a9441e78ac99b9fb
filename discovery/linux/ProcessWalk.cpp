#include "discovery/linux/ProcessWalk.hpp"

#include "base/Decimal.hpp"
#include "discovery/linux/ProcFile.hpp"
#include "discovery/linux/ProcessFolder.hpp"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <dirent.h>
#include <fcntl.h>
#include <string_view>
#include <sys/stat.h>
#include <unistd.h>

namespace tarnwick {

namespace {

// Below this many descriptors a folder is listed rather than read by number.
constexpr int64_t kLeastProbed = 32;

// Reads the links of a descriptor folder into `walk`.
class LinkReader {
public:
    LinkReader(ProcessWalk& walk, int fdDir) : walk_(walk), fdDir_(fdDir) {}

    // Reads descriptor `fd`; false when it is not open.
    bool read(int fd, const char* name) {
        const ssize_t length = readlinkat(fdDir_, name, link_, sizeof(link_));
        if (length <= 0) return false;
        if (static_cast<size_t>(length) >= sizeof(link_)) return true; // a long path
        const std::string_view text(link_, static_cast<size_t>(length));
        if (const uint64_t inode = socketInode(link_, static_cast<size_t>(length))) {
            if (!walk_.sockets.empty() && walk_.sockets.back().fd > fd) sorted_ = false;
            walk_.sockets.push_back({fd, inode});
        } else if (text == "anon_inode:[pidfd]" || text == "anon_inode:[io_uring]") {
            walk_.holdsHandles = true;
        }
        return true;
    }

    // Reads every descriptor the folder lists from `first` on, and stops once `expected`
    // of them are open (where the count is known, the listing's last empty read is spared);
    // false when the listing failed (the process went away).
    bool readListed(int first, int64_t expected) {
        alignas(dirent64) char entries[32768];
        int64_t open = 0;
        while (expected < 0 || open < expected) {
            const ssize_t got = getdents64(fdDir_, entries, sizeof(entries));
            if (got < 0) return false;
            if (got == 0) break;
            for (ssize_t offset = 0; offset < got;) {
                const auto* entry = reinterpret_cast<const dirent64*>(entries + offset);
                offset += entry->d_reclen;
                const char* name = entry->d_name;
                if (name[0] < '0' || name[0] > '9') continue;
                const int fd = parseDecimal<int>(name).value_or(-1);
                if (fd >= first && read(fd, name)) ++open;
            }
        }
        return true;
    }

    void finish() {
        if (!sorted_)
            std::sort(walk_.sockets.begin(), walk_.sockets.end(),
                      [](const SocketLink& a, const SocketLink& b) { return a.fd < b.fd; });
    }

private:
    ProcessWalk& walk_;
    int fdDir_;
    char link_[64];
    bool sorted_ = true;
};

} // namespace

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

ProcessWalk walkProcess(ProcessFolder& folder, bool countsReported) {
    ProcessWalk walk;
    walk.dirInode = folder.inode();
    const auto stat = folder.stat();
    if (!stat || stat->fields.parentPid < 0 || stat->fields.parentPid > INT32_MAX) return walk;
    walk.startTicks = stat->fields.startTicks;
    walk.parent = static_cast<int32_t>(stat->fields.parentPid);
    walk.exists = true;

    UniqueFd fdDir = openProcAt(folder.fd(), "fd", O_RDONLY | O_DIRECTORY);
    if (!fdDir) return walk;
    // The count comes before the links: a descriptor opened during the walk then shows as
    // a changed count on the next scan instead of going unnoticed.
    struct stat info {};
    if (fstat(fdDir.get(), &info) != 0) return walk;
    walk.fdCount = info.st_size;
    // Worth knowing only where reading the links again would cost much.
    if (walk.fdCount >= kLeastProbed) walk.runs = folder.runs();
    readDescriptorLinks(walk, std::move(fdDir), countsReported);
    return walk;
}

void readDescriptorLinks(ProcessWalk& walk, UniqueFd fdDir, bool countsReported) {
    LinkReader links(walk, fdDir.get());
    // Listing the folder costs about a third of reading each link, and a number that is not
    // open costs as much as one that is. Descriptors are mostly numbered without gaps, so in
    // a large folder reading 0, 1, 2... until the count is found usually saves the listing;
    // a small one, where one gap would cost more than the listing, is listed.
    int next = 0;
    int64_t found = 0;
    if (countsReported && walk.fdCount >= kLeastProbed) {
        const int64_t gaps = walk.fdCount / kLeastProbed;
        for (int64_t misses = 0; found < walk.fdCount && misses <= gaps; ++next) {
            if (links.read(next, NumberName(next).text))
                ++found;
            else
                ++misses;
        }
    }
    if (!countsReported || found < walk.fdCount) {
        // A descriptor may close while the walk runs: then the listing runs to its end.
        if (!links.readListed(next, countsReported ? walk.fdCount - found : -1)) {
            walk.sockets.clear(); // the process went away mid-walk
            return;
        }
    }
    links.finish();
    walk.readable = true;
    walk.fdDir = std::move(fdDir);
}

ProcessWalk walkProcess(int procFd, int32_t pid) {
    const auto folder = ProcessFolder::open(procFd, pid);
    return folder ? walkProcess(*folder, false) : ProcessWalk{};
}

} // namespace tarnwick
