#include "discovery/linux/ProcessWalk.hpp"
#include "discovery/linux/SocketOwnerMap.hpp"

#include "tests/support/TempDir.hpp"

#include <fcntl.h>
#include <filesystem>
#include <functional>
#include <gtest/gtest.h>
#include <map>
#include <tuple>

using namespace tarnwick;
using tarnwick::testing::TempDir;

namespace {

// The walk reads the same stat lines as the per-process queries, by the same rule.
TEST(ProcessWalk, ReadsStartAndParentFromStatFixtures) {
    const UniqueFd proc(open(TARNWICK_FIXTURES "/proc", O_PATH | O_DIRECTORY | O_CLOEXEC));
    ASSERT_TRUE(proc);
    struct Case {
        int32_t pid;
        bool exists;
        int32_t parent;
        uint64_t startTicks;
    };
    const std::vector<Case> cases = {
        {100, true, 1, 12345},
        // Spaces, parentheses and a newline in the name: fields resume after the last ")".
        {200, true, 100, 250},
        {300, false, 0, 0}, // stat without fields
        {400, false, 0, 0}, // no stat at all
        {500, true, 1, 100},
        {999, false, 0, 0},
    };
    for (const auto& c : cases) {
        const ProcessWalk walk = walkProcess(proc.get(), c.pid);
        ASSERT_EQ(walk.exists, c.exists) << c.pid;
        if (!walk.exists) continue;
        EXPECT_EQ(walk.parent, c.parent) << c.pid;
        EXPECT_EQ(walk.startTicks, c.startTicks) << c.pid;
    }
}

// A /proc tree of processes whose descriptors are links such as "socket:[5000]". It has no
// self/fd, so the owner map sees no descriptor counts, as on Linux before 6.2.
class FakeProc {
public:
    void add(int32_t pid, int32_t parent, uint64_t startTicks,
             const std::map<int, uint64_t>& sockets) {
        write(std::to_string(pid), pid, parent, startTicks, sockets);
    }
    // A new process under the same pid: a folder of its own (a new inode), a new start.
    void replace(int32_t pid, int32_t parent, uint64_t startTicks,
                 const std::map<int, uint64_t>& sockets) {
        const std::string name = std::to_string(pid);
        write(name + ".new", pid, parent, startTicks, sockets);
        std::filesystem::remove_all(root_.path() / name);
        std::filesystem::rename(root_.path() / (name + ".new"), root_.path() / name);
    }
    // One more descriptor of a running process.
    void open(int32_t pid, int fd, uint64_t inode) {
        std::filesystem::create_symlink("socket:[" + std::to_string(inode) + "]",
                                        root_.path() / std::to_string(pid) / "fd" /
                                            std::to_string(fd));
    }
    std::string str() const { return root_.str(); }

private:
    void write(const std::string& folder, int32_t pid, int32_t parent, uint64_t startTicks,
               const std::map<int, uint64_t>& sockets) {
        // Fields 3 to 21 do not matter here; 22 is the start.
        root_.write(folder + "/stat", std::to_string(pid) + " (srv) S " + std::to_string(parent) +
                                          " 1 1 0 -1 0 0 0 0 0 0 0 0 0 20 0 1 0 " +
                                          std::to_string(startTicks) + " 0 0\n");
        const auto fds = root_.path() / folder / "fd";
        std::filesystem::create_directories(fds);
        std::filesystem::create_symlink("/dev/null", fds / "0");
        for (const auto& [fd, inode] : sockets)
            std::filesystem::create_symlink("socket:[" + std::to_string(inode) + "]",
                                            fds / std::to_string(fd));
    }

    TempDir root_;
};

std::vector<std::tuple<int32_t, int, uint64_t>>
held(const std::vector<SocketOwnerMap::Holding>& h) {
    std::vector<std::tuple<int32_t, int, uint64_t>> out;
    for (const auto& holding : h)
        out.emplace_back(holding.pid, holding.fd, holding.inode);
    return out;
}

// A scan after the first re-reads only what may have changed; these changes must be seen.
TEST(SocketOwnerMap, FindsNewHoldersBetweenScans) {
    struct Case {
        const char* what;
        std::function<void(FakeProc&)> change;
        std::unordered_set<uint64_t> listening;
        std::vector<std::tuple<int32_t, int, uint64_t>> expected;
    };
    const std::vector<Case> cases = {
        {"a reused pid whose new process shares a socket already held elsewhere",
         [](FakeProc& proc) {
             proc.replace(200, 100, 9000, {{4, 5000}});
         },
         {5000},
         {{100, 3, 5000}, {200, 4, 5000}}},
        {"a forked worker's new socket, held by its parent as well",
         [](FakeProc& proc) {
             proc.open(100, 6, 6000);
             proc.add(300, 100, 9000, {{5, 6000}});
         },
         {5000, 6000},
         {{100, 3, 5000}, {100, 6, 6000}, {300, 5, 6000}}},
    };
    for (const auto& c : cases) {
        FakeProc proc;
        proc.add(100, 1, 500, {{3, 5000}});
        proc.add(200, 1, 600, {});
        SocketOwnerMap owners(proc.str(), 1);
        ASSERT_EQ(held(owners.update({5000})),
                  (std::vector<std::tuple<int32_t, int, uint64_t>>{{100, 3, 5000}}))
            << c.what;
        c.change(proc);
        EXPECT_EQ(held(owners.update(c.listening)), c.expected) << c.what;
    }
}

} // namespace
