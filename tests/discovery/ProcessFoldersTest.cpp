/*
 * Checks how process folders cache what they read from a /proc tree, and when they must read it
 * again. Most cases run on a made-up tree holding pid 100: they read a value through a folder,
 * rewrite the file behind it, and read once more, so that an old number or a new one tells which
 * reading was served. A scan object marks the span in which readings are shared, and keeping a
 * folder during a scan carries it into the next one. The last case uses a live child process
 * instead, since only a real pid can end.
 */
#include "discovery/linux/ProcessFolders.hpp"

#include "tests/support/TempDir.hpp"
#include "tests/support/TestProcess.hpp"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <filesystem>
#include <string>
#include <sys/stat.h>

namespace tarnwick {
namespace {

using testing::TempDir;
using testing::TestProcess;

// A saved /proc with one process, 100, whose files the test rewrites in place.
class ProcessFoldersTest : public ::testing::Test {
protected:
    // Starts each test from the same process: utime 150, one thread, 7 voluntary switches. The
    // tests recognise a cached answer by these numbers.
    void SetUp() override {
        writeStat(150, 1);
        writeSwitches(7);
        writeRuns("5000 10 3");
        link("exe", "/usr/bin/node");
        link("cwd", "/home/dev/shop");
    }
    // The fields stand in the order of the kernel's stat line, so utime must stay 14th, the thread
    // count 20th and the start time 22nd.
    void writeStat(int utime, int threads, int start = 12345) {
        root.write("100/stat", "100 (node) S 1 100 100 0 -1 0 0 0 0 0 " + std::to_string(utime) +
                                   " 50 0 0 20 0 " + std::to_string(threads) + " 0 " +
                                   std::to_string(start) + " 3133440 512 0\n");
    }
    void writeSwitches(int count) {
        root.write("100/status", "Name:\tnode\nPPid:\t1\nvoluntary_ctxt_switches:\t" +
                                     std::to_string(count) + "\n");
    }
    void writeRuns(const std::string& runs) { root.write("100/schedstat", runs + "\n"); }
    // The old link has to go first, because create_symlink fails on a path that exists; remove
    // does not mind when there is none yet, as in SetUp.
    void link(const std::string& name, const std::string& target) {
        const auto path = root.path() / "100" / name;
        std::filesystem::remove(path);
        std::filesystem::create_symlink(target, path);
    }
    // Dereferences without a check, so pid 100 must be present and its stat readable.
    uint64_t utimeNow(ProcessFolders& folders) { return folders.get(100)->stat()->fields.utime; }

    TempDir root;
};

TEST_F(ProcessFoldersTest, OneReadingPerScanAndAFreshOneOutsideScans) {
    ProcessFolders folders(root.str());
    {
        const auto scan = folders.beginScan();
        const auto first = folders.get(100);
        ASSERT_TRUE(first);
        EXPECT_EQ(first->stat()->fields.utime, 150u);
        // Changed while the scan is open: a second reading of the file would give 900 instead of
        // 150.
        writeStat(900, 1);
        EXPECT_EQ(folders.get(100), first) << "every caller of a scan gets the same folder";
        EXPECT_EQ(utimeNow(folders), 150u) << "and the scan's one reading of its stat";
        const auto nested = folders.beginScan();
        EXPECT_EQ(utimeNow(folders), 150u) << "a nested scan joins the open one";
    }
    {
        const auto scan = folders.beginScan();
        EXPECT_EQ(utimeNow(folders), 900u) << "the next scan reads again";
    }
    writeStat(901, 1);
    // Both folders live until the end of the statement, so they cannot compare equal through a
    // reused address.
    EXPECT_NE(folders.get(100), folders.get(100)) << "outside a scan each query opens its own";
    EXPECT_EQ(utimeNow(folders), 901u);
    EXPECT_FALSE(folders.get(999)) << "no such process";
}

TEST_F(ProcessFoldersTest, AScanTakesTheCallersOpenFolderOnlyForTheSameProcess) {
    ProcessFolders folders(root.str());
    // Opens a new descriptor on each call, because each one is handed over to the folders.
    auto openDir = [&] {
        return UniqueFd(::open((root.path() / "100").c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
    };
    struct stat info {};
    ASSERT_EQ(::stat((root.path() / "100").c_str(), &info), 0);
    const auto scan = folders.beginScan();
    const auto adopted = folders.get(100, openDir(), info.st_ino);
    ASSERT_TRUE(adopted);
    EXPECT_EQ(adopted->inode(), info.st_ino);
    EXPECT_EQ(folders.get(100), adopted) << "the rest of the scan reads through it";
    EXPECT_EQ(adopted->stat()->fields.utime, 150u);
    EXPECT_EQ(folders.get(100, openDir(), info.st_ino), adopted);
    // The pid is right but the inode is off by one, so the result must be empty and not the folder
    // adopted above.
    EXPECT_FALSE(folders.get(100, openDir(), info.st_ino + 1))
        << "the scan's folder of the pid is another process's";
}

TEST_F(ProcessFoldersTest, AKeptFolderReadsItsOpenFilesAgain) {
    ProcessFolders folders(root.str());
    {
        const auto scan = folders.beginScan();
        ASSERT_TRUE(folders.get(100));
        // Keeping lasts for one scan only and has to be repeated in each, as the last two scans of
        // this test show.
        EXPECT_TRUE(folders.keep(100));
        // This reading also opens stat before the file is replaced below; without it the next scan
        // would open the new file and see 900.
        EXPECT_EQ(utimeNow(folders), 150u);
    }
    // A new file in the old one's place: a kept descriptor still reads the old one.
    std::filesystem::rename(root.path() / "100/stat", root.path() / "100/stat.old");
    writeStat(900, 1);
    {
        const auto scan = folders.beginScan();
        EXPECT_EQ(utimeNow(folders), 150u) << "read again through the descriptor kept open";
        EXPECT_TRUE(folders.keep(100));
    }
    {
        // Pid 100 is deliberately not kept here, so the scan after this one has to open its folder
        // anew.
        const auto scan = folders.beginScan();
        EXPECT_FALSE(folders.keep(999)) << "only a process of this scan can be kept";
    }
    {
        const auto scan = folders.beginScan();
        EXPECT_EQ(utimeNow(folders), 900u) << "a folder not kept in a scan is let go at its end";
    }
}

// A process of one thread that has not run since cannot have slept, nor changed its
// executable: a kept folder answers both from its earlier reading while schedstat stands still.
TEST_F(ProcessFoldersTest, AKeptSingleThreadThatHasNotRunIsNotAskedAgain) {
    struct Case {
        const char* what;
        int threads;
        std::string runsAfter;
        // Whether the second round must see the new values, 9 switches and deno, or still the
        // first ones, 7 and node.
        bool reread;
    };
    const std::vector<Case> cases = {
        {"it has not run", 1, "5000 10 3", false},
        {"it has run", 1, "5100 10 4", true},
        {"several threads, which one schedstat does not speak for", 2, "5000 10 3", true},
        {"no figures from the kernel", 1, "0 0 0", true},
    };
    for (const auto& c : cases) {
        writeStat(150, c.threads);
        writeSwitches(7);
        // The row without figures shows zeros in both rounds, so its schedstat stands still too,
        // yet that must not pass for a process that has not run.
        writeRuns(c.runsAfter == "0 0 0" ? "0 0 0" : "5000 10 3");
        link("exe", "/usr/bin/node");
        // New for each row, so that no folder kept for the previous row answers here.
        ProcessFolders folders(root.str());
        for (int round = 0; round < 2; ++round) {
            const auto scan = folders.beginScan();
            const auto folder = folders.get(100);
            // The keep of round 0 is what lets round 1 meet the same folder with its earlier
            // readings.
            ASSERT_TRUE(folder && folders.keep(100)) << c.what;
            const auto switches = folder->voluntarySwitches();
            const auto exe = folder->executableLink();
            if (round == 0) {
                EXPECT_EQ(switches, 7u) << c.what;
                EXPECT_EQ(exe, "/usr/bin/node") << c.what;
                // Both values change in every row, even where the process has not run. A real
                // process would not do that, but here it exposes whether the folder asked again.
                writeSwitches(9);
                link("exe", "/usr/bin/deno");
                writeRuns(c.runsAfter);
            } else {
                EXPECT_EQ(switches, c.reread ? 9u : 7u) << c.what;
                EXPECT_EQ(exe, c.reread ? "/usr/bin/deno" : "/usr/bin/node") << c.what;
            }
        }
    }
}

TEST_F(ProcessFoldersTest, ADetachedFolderReadsOnOnlyWhileItsPidIsTheSameProcess) {
    using namespace std::string_literals;
    root.write("100/cmdline", "node\0server.js\0"s);
    const auto folder = ProcessFolder::open(root.str(), 100);
    // Stat is read before detaching, so the start time 12345 is known when the pid is looked up
    // again later.
    ASSERT_TRUE(folder && folder->stat());
    folder->detach(root.str());
    EXPECT_EQ(folder->cmdline(), "node\0server.js\0"s) << "read through /proc/100 opened again";

    const auto other = ProcessFolder::open(root.str(), 100);
    ASSERT_TRUE(other && other->stat());
    other->detach(root.str());
    // Only the start time differs from what SetUp wrote, so it alone marks the pid as taken over.
    writeStat(150, 1, 67890); // pid 100 is another process now
    EXPECT_EQ(other->cmdline(), std::nullopt);
    EXPECT_EQ(other->workingDirectoryLink(), std::nullopt);
    EXPECT_EQ(other->stat()->fields.startTicks, 12345u) << "what it read before stays";
}

TEST(ProcessFolders, AKeptFolderOfAProcessThatEndedIsNotServedAgain) {
    // Without a root of its own it reads the system's /proc, where the child appears.
    ProcessFolders folders;
    TestProcess child({"/bin/sleep", "30"});
    ASSERT_GT(child.pid(), 0);
    {
        const auto scan = folders.beginScan();
        const auto folder = folders.get(child.pid());
        ASSERT_TRUE(folder && folder->stat());
        EXPECT_TRUE(folders.keep(child.pid()));
    }
    const int32_t pid = child.pid();
    child.stop();
    const auto scan = folders.beginScan();
    EXPECT_FALSE(folders.get(pid)) << "its stat no longer reads, and nothing holds the pid";
}

} // namespace
} // namespace tarnwick
