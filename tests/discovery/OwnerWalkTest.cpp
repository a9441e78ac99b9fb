// The lone walk spread over threads, each with a descriptor table of its own: it finds what one
// thread finds, and the folders it hands to the rows read on in the program's own table.
#include "discovery/linux/OwnerWalk.hpp"
#include "discovery/linux/ListeningSocketTable.hpp"
#include "discovery/linux/ProcessFolders.hpp"
#include "tests/support/TestListener.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>
#include <unordered_set>

namespace tarnwick {
namespace {

std::unordered_set<uint64_t> listeningInodes() {
    std::unordered_set<uint64_t> inodes;
    for (const auto& socket :
         listeningSocketTable("/proc").value_or(std::vector<ListeningSocketEntry>{}))
        inodes.insert(socket.inode);
    return inodes;
}

size_t openDescriptors() {
    return static_cast<size_t>(std::distance(std::filesystem::directory_iterator("/proc/self/fd"),
                                             std::filesystem::directory_iterator()));
}

// What a row reads of each holder, the descriptor walk's findings with it.
struct Found {
    std::string command;
    size_t sockets = 0;
    std::string status; // read after the walk, through the folder it handed on
    std::optional<std::string> exe, cwd;
};

std::map<int32_t, Found> walk(unsigned maxThreads, OwnerWalkPacing pacing) {
    ProcessFolders folders;
    const auto scan = folders.beginScan(); // the rows' scan, which the walk joins
    std::map<int32_t, Found> found;
    for (const auto& holder : walkOwnersOnce(folders, listeningInodes(), maxThreads, pacing)) {
        Found& each = found[holder.pid];
        each.command = holder.command;
        each.sockets = holder.sockets.size();
        if (const auto folder = folders.get(holder.pid)) {
            if (const auto status = folder->status()) each.status = *status;
            each.exe = folder->executableLink();
            each.cwd = folder->workingDirectoryLink();
        }
    }
    return found;
}

TEST(OwnerWalk, ThreadsWithTablesOfTheirOwnFindWhatOneThreadFinds) {
    testing::TestListener listener = testing::startListener({"--workers", "6", "0", "0"});
    ASSERT_EQ(listener.pids.size(), 7U);
    const size_t before = openDescriptors();
    const auto alone = walk(1, {});
    // No time alone and a thread for any work: every process is walked on the helpers.
    const auto spread = walk(4, {.aloneFor = std::chrono::microseconds(0), .msPerThread = 1e-9});
    EXPECT_EQ(openDescriptors(), before) << "a walk leaves nothing open";

    for (const int32_t pid : listener.pids) {
        ASSERT_TRUE(alone.contains(pid)) << pid;
        ASSERT_TRUE(spread.contains(pid)) << pid;
        const Found& a = alone.at(pid);
        const Found& s = spread.at(pid);
        EXPECT_EQ(s.command, "tarnwick_test_listener");
        EXPECT_EQ(s.command, a.command);
        EXPECT_EQ(s.sockets, 4U) << "two ports, each on IPv4 and IPv6";
        EXPECT_EQ(s.sockets, a.sockets);
        EXPECT_NE(s.status.find("\nPid:\t" + std::to_string(pid) + "\n"), std::string::npos)
            << "a later reading of pid " << pid << " read another file:\n"
            << s.status;
        EXPECT_EQ(s.exe, a.exe);
        EXPECT_TRUE(s.exe.has_value());
        EXPECT_EQ(s.cwd, a.cwd);
        EXPECT_TRUE(s.cwd.has_value());
    }
}

} // namespace
} // namespace tarnwick
