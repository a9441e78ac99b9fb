#pragma once

#include "base/UniqueFd.hpp"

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
    UniqueFd fdDir;                  // the open /proc/PID/fd folder, when readable
};

// Reads /proc/PID (relative to `procFd`, an open descriptor of the /proc root) and every
// descriptor link of the process.
ProcessWalk walkProcess(int procFd, int32_t pid);

// Start time (clock ticks since boot) and parent of the process whose /proc/PID folder is
// `pidFd`, from its stat file.
bool readStartAndParent(int pidFd, uint64_t& startTicks, int32_t& parent);

// The inode of a "socket:[INODE]" link text, or 0.
uint64_t socketInode(const char* link, size_t length);

// Parses a decimal pid name such as a /proc entry; 0 for anything else.
int32_t parsePid(const char* name);

} // namespace tarnwick
