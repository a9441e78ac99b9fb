#include "discovery/linux/ProcessWalk.hpp"
#include "discovery/linux/ProcessFolder.hpp"
#include "discovery/linux/SocketOwnerMap.hpp"

#include "tests/support/Eventually.hpp"
#include "tests/support/TempDir.hpp"

#include <csignal>
#include <fcntl.h>
#include <filesystem>
#include <functional>
#include <gtest/gtest.h>
#include <map>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <thread>
#include <tuple>
#include <unistd.h>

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

// A paused child that opens `files` descriptors of /dev/null, closes the ones at the places
// `gaps` among them, opens a listening socket (in the lowest gap) and copies it `beyond` past
// the last of them. Its own descriptors come from the test, whatever numbers they hold.
class DescriptorChild {
public:
    DescriptorChild(int files, std::vector<int> gaps, int beyond) {
        int ready[2];
        if (files > kMaxFiles || pipe2(ready, O_CLOEXEC) != 0) return;
        pid_ = fork();
        if (pid_ == 0) {
            // Async-signal-safe calls only: the test may have threads.
            close(ready[0]);
            const int channel = fcntl(ready[1], F_DUPFD_CLOEXEC, kChannel);
            close(ready[1]);
            static int opened[kMaxFiles];
            bool ok = channel >= 0;
            for (int i = 0; ok && i < files; ++i)
                ok = (opened[i] = open("/dev/null", O_RDONLY)) >= 0;
            for (const int place : gaps)
                close(opened[place]);
            const int socket = ::socket(AF_INET, SOCK_STREAM, 0);
            sockaddr_in address{};
            address.sin_family = AF_INET;
            address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
            const int far = opened[files - 1] + beyond;
            ok = ok && socket >= 0 && far < kChannel &&
                 bind(socket, reinterpret_cast<sockaddr*>(&address), sizeof(address)) == 0 &&
                 listen(socket, 1) == 0 && dup2(socket, far) == far;
            const char status = ok ? 'y' : 'n';
            if (write(channel, &status, 1) != 1) _exit(1);
            for (;;)
                pause();
        }
        close(ready[1]);
        char status = 0;
        ready_ = pid_ > 0 && read(ready[0], &status, 1) == 1 && status == 'y';
        close(ready[0]);
    }
    ~DescriptorChild() {
        if (pid_ <= 0) return;
        kill(pid_, SIGKILL);
        waitpid(pid_, nullptr, 0);
    }
    DescriptorChild(const DescriptorChild&) = delete;
    DescriptorChild& operator=(const DescriptorChild&) = delete;

    bool ready() const { return ready_; }
    int32_t pid() const { return static_cast<int32_t>(pid_); }

private:
    static constexpr int kMaxFiles = 512;
    static constexpr int kChannel = 9000; // above the descriptors the child lays out

    pid_t pid_ = -1;
    bool ready_ = false;
};

// Reading the links by number finds what listing the folder finds, gaps or not.
TEST(ProcessWalk, ReadingByNumberFindsWhatTheListingFinds) {
    struct Case {
        const char* what;
        int files;
        std::vector<int> gaps;
        int beyond;
    };
    const std::vector<Case> cases = {
        {"a small folder with a gap", 8, {5}, 40},
        {"a large folder without gaps", 300, {}, 303},
        {"a large folder with gaps and a socket far beyond", 300, {20, 21, 22, 100, 200}, 5000},
        {"a large folder with more gaps than the reading by number allows",
         100,
         {10, 11, 12, 13, 14, 15, 16, 17, 18, 19},
         90},
    };
    const UniqueFd proc(open("/proc", O_PATH | O_DIRECTORY | O_CLOEXEC));
    for (const auto& c : cases) {
        DescriptorChild child(c.files, c.gaps, c.beyond);
        ASSERT_TRUE(child.ready()) << c.what;
        const auto folder = ProcessFolder::open("/proc", child.pid());
        ASSERT_TRUE(folder) << c.what;
        const ProcessWalk byNumber = walkProcess(*folder, true);
        const ProcessWalk listed = walkProcess(proc.get(), child.pid());
        ASSERT_TRUE(byNumber.readable && listed.readable) << c.what;
        EXPECT_EQ(byNumber.sockets.size(), 2u) << c.what << ": the socket and its copy";
        EXPECT_EQ(byNumber.sockets, listed.sockets) << c.what;
        EXPECT_EQ(byNumber.fdCount, listed.fdCount) << c.what;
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
    // How much the process has run, as its schedstat says.
    void runs(int32_t pid, const std::string& figures) {
        root_.write(std::to_string(pid) + "/schedstat", figures + "\n");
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

// Without descriptor counts a new holder of a socket that others hold leaves no trace; the
// re-reading of every process within the full-walk interval finds it.
TEST(SocketOwnerMap, FindsAHolderThatLeftNoTraceWithinTheBound) {
    FakeProc proc;
    proc.add(100, 1, 500, {{3, 5000}});
    proc.add(200, 1, 600, {});
    SocketOwnerMap owners(proc.str(), 1, std::chrono::seconds(1));
    ASSERT_EQ(held(owners.update({5000})),
              (std::vector<std::tuple<int32_t, int, uint64_t>>{{100, 3, 5000}}));
    proc.open(200, 4, 5000);
    const std::vector<std::tuple<int32_t, int, uint64_t>> both{{100, 3, 5000}, {200, 4, 5000}};
    EXPECT_TRUE(tarnwick::testing::eventually([&] { return held(owners.update({5000})) == both; },
                                              std::chrono::seconds(5)));
}

// A process of one thread that has not run since it was read cannot have taken a socket; the
// bounding re-read waits until it has run.
TEST(SocketOwnerMap, RereadsAHiddenHolderOnlyOnceItHasRun) {
    FakeProc proc;
    proc.add(100, 1, 500, {{3, 5000}});
    std::map<int, uint64_t> files; // a folder large enough to be worth not reading again
    for (int fd = 10; fd < 60; ++fd)
        files[fd] = 9000 + static_cast<uint64_t>(fd);
    proc.add(200, 1, 600, files);
    proc.runs(200, "5000 10 3");
    SocketOwnerMap owners(proc.str(), 1, std::chrono::seconds(1));
    ASSERT_EQ(held(owners.update({5000})),
              (std::vector<std::tuple<int32_t, int, uint64_t>>{{100, 3, 5000}}));
    proc.open(200, 4, 5000);
    const std::vector<std::tuple<int32_t, int, uint64_t>> both{{100, 3, 5000}, {200, 4, 5000}};
    // Past the bound, which is one second here.
    const auto start = std::chrono::steady_clock::now();
    while (std::chrono::steady_clock::now() - start < std::chrono::milliseconds(1500)) {
        ASSERT_NE(held(owners.update({5000})), both) << "read again though it has not run";
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    proc.runs(200, "5100 10 4");
    EXPECT_TRUE(tarnwick::testing::eventually([&] { return held(owners.update({5000})) == both; },
                                              std::chrono::seconds(5)));
}

} // namespace
