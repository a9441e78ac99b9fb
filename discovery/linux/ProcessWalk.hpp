#pragma once

#include "base/UniqueFd.hpp"
#include "discovery/linux/ProcessFolder.hpp"

#include <cstdint>
#include <string>
#include <vector>

namespace tarnwick {

// One socket descriptor of a process: the fd number and the socket's inode.
struct SocketLink {
    int fd = 0;
    uint64_t inode = 0;

    bool operator==(const SocketLink&) const = default;
};

// What one read of a process's /proc folder found. Everything is read through one
// descriptor of /proc/PID, so a pid reused meanwhile cannot mix two processes.
struct ProcessWalk {
    bool exists = false;   // /proc/PID could be opened and its stat read
    uint64_t dirInode = 0; // identity of this process's /proc/PID (with startTicks)
    uint64_t startTicks = 0;
    int32_t parent = 0;
    bool readable = false; // /proc/PID/fd could be listed
    int64_t fdCount = 0;   // st_size of /proc/PID/fd: open descriptors (0 before Linux 6.2)
    std::vector<SocketLink> sockets; // every socket descriptor, by fd number
    // A pidfd or an io_uring: with a socket, the ways another process's descriptor can reach
    // this one.
    bool holdsHandles = false;
    // How much a process of one thread with a large folder had run before its links were
    // read: while that stands still, the links stand as they were read.
    std::optional<ProcessFolder::Runs> runs;
    UniqueFd fdDir; // the open /proc/PID/fd folder, when readable
};

// Reads the process of `folder` and every descriptor link of it. Where `countsReported`, the
// fd folder's size is its number of descriptors (Linux 6.2), and the links are read by number
// without listing the folder while the numbers hold few gaps.
ProcessWalk walkProcess(ProcessFolder& folder, bool countsReported);
// Reads every link of the open descriptor folder `fdDir` into `walk`, which holds its
// `fdCount` where `countsReported`; `walk` keeps the folder when it could be read.
void readDescriptorLinks(ProcessWalk& walk, UniqueFd fdDir, bool countsReported);
// The same for `pid` below the open /proc root `procFd`, listing the fd folder.
ProcessWalk walkProcess(int procFd, int32_t pid);

// The inode of a "socket:[INODE]" link text, or 0.
uint64_t socketInode(const char* link, size_t length);

// Parses a decimal pid name such as a /proc entry; 0 for anything else.
int32_t parsePid(const char* name);

} // namespace tarnwick
