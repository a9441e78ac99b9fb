/*
 * Runs atomicfile::write, read and linkTarget on real files in temporary folders. A write has to
 * replace the file whole with the mode asked for, clear away what dead writers left, spare those
 * still at work and go through symbolic links. Folder listings are compared as well as contents,
 * so that a stray temporary file fails a test. An flock held by the test stands for a live writer;
 * later, threads write one path together.
 */
#include "base/AtomicFile.hpp"

#include "base/UniqueFd.hpp"
#include "tests/support/TempDir.hpp"

#include <algorithm>
#include <fcntl.h>
#include <filesystem>
#include <gtest/gtest.h>
#include <set>
#include <sys/file.h>
#include <sys/stat.h>
#include <thread>
#include <vector>

namespace tarnwick {
namespace {

using testing::TempDir;
namespace fs = std::filesystem;

std::set<std::string> entries(const TempDir& dir) {
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(dir.path()))
        names.insert(entry.path().filename().string());
    return names;
}

TEST(AtomicFile, ReplacesTheFileWholeWithItsModeAndLeavesNothingBeside) {
    TempDir dir;
    const std::string path = dir.str() + "/settings.json";
    // The second round writes over the first one's file, so 0644 shows that the mode asked for
    // wins over the 0600 of the file replaced.
    for (const unsigned mode : {0600u, 0644u}) {
        const std::string contents = "mode " + std::to_string(mode) + "\n";
        ASSERT_EQ(atomicfile::write(path, contents, mode), 0);
        int error = 0;
        EXPECT_EQ(atomicfile::read(path, error), contents);
        struct stat st {};
        ASSERT_EQ(::stat(path.c_str(), &st), 0);
        // st_mode holds the file type too: a regular file of mode 0644 reads 0100644, and the mask
        // leaves 0644.
        EXPECT_EQ(st.st_mode & 07777, mode);
        EXPECT_EQ(entries(dir), std::set<std::string>{"settings.json"});
    }
    EXPECT_EQ(atomicfile::write(dir.str() + "/missing/settings.json", "x"), ENOENT);
    EXPECT_EQ(entries(dir), std::set<std::string>{"settings.json"});
}

TEST(AtomicFile, AWriteRemovesTheTemporaryFilesOfDeadWritersOnly) {
    TempDir dir;
    const std::string path = dir.str() + "/settings.json";
    // A writer at work holds a lock on its temporary file, also against this process.
    const std::string busy = dir.write("settings.json.tmp-Busy01", "half");
    // flock ties the lock to this open file description, not to the process, so it also stands
    // against another descriptor opened on the file in this process.
    UniqueFd holder(::open(busy.c_str(), O_RDONLY | O_CLOEXEC));
    ASSERT_EQ(::flock(holder.get(), LOCK_EX), 0);
    dir.write("target", "kept");
    ASSERT_EQ(::symlink((dir.str() + "/target").c_str(),
                        (dir.str() + "/settings.json.tmp-Link01").c_str()),
              0);
    // Like the link, the folder has a name that fits a temporary file, so only its type can spare
    // it.
    fs::create_directory(dir.path() / "settings.json.tmp-Fold01");
    std::set<std::string> kept = {"settings.json.tmp-Busy01", "settings.json.tmp-Link01",
                                  "settings.json.tmp-Fold01", "target", "settings.json"};
    // Regular files nobody holds: whether they are a dead writer's temporary file.
    const std::vector<std::pair<std::string, bool>> leftovers = {
        {"settings.json.tmp-Dead01", true},    {"settings.json.tmp-abcXYZ", true},
        {"settings.json.corrupt", false},      {"settings.json.backup", false},
        {"settings.json.tmp-Short", false},    {"settings.json.tmp-TooLong1", false},
        {"settings.json.tmp-Dot.01", false},   {"other.json.tmp-Dead01", false},
        {"settings.json.tmp-Dead01.x", false},
    };
    // The names to be removed have exactly six letters or digits after ".tmp-". Short has five,
    // TooLong1 has eight, and Dot.01 has six characters, but one is a dot.
    for (const auto& [name, removed] : leftovers) {
        dir.write(name, "left behind");
        if (!removed) kept.insert(name);
    }

    ASSERT_EQ(atomicfile::write(path, "new"), 0);
    EXPECT_EQ(entries(dir), kept);
    EXPECT_EQ(testing::readFile(dir.str() + "/target"), "kept") << "a link is not followed";

    // Once its writer is gone, the next write takes it too.
    holder.reset();
    // The lock went with the descriptor, so the file that outlived the first write is now a
    // leftover like the others.
    ASSERT_EQ(atomicfile::write(path, "newer"), 0);
    EXPECT_FALSE(entries(dir).contains("settings.json.tmp-Busy01"));
}

TEST(AtomicFile, WritersAtWorkTogetherNeverTakeEachOthersTemporaryFiles) {
    TempDir dir;
    const std::string path = dir.str() + "/settings.json";
    constexpr int kWriters = 4;
    constexpr int kWrites = 60;
    // Each thread appends to its own inner vector, and the outer one keeps its size while they
    // run, so no lock is needed; the checks wait for the join.
    std::vector<std::vector<int>> failures(kWriters);
    std::vector<std::thread> writers;
    for (int w = 0; w < kWriters; ++w)
        writers.emplace_back([&, w] {
            for (int i = 0; i < kWrites; ++i)
                if (const int error = atomicfile::write(path, "writer " + std::to_string(w)))
                    failures[w].push_back(error);
        });
    for (auto& writer : writers)
        writer.join();
    for (int w = 0; w < kWriters; ++w)
        EXPECT_EQ(failures[w], std::vector<int>{}) << "writer " << w;
    const auto last = testing::readFile(path);
    ASSERT_TRUE(last);
    EXPECT_EQ(last->rfind("writer ", 0), 0u) << *last;
    EXPECT_EQ(entries(dir), std::set<std::string>{"settings.json"});
}

TEST(AtomicFile, ALinkStaysALinkAndTheFileItLeadsToIsReplacedBesideItself) {
    struct Case {
        std::string label;
        std::vector<std::pair<std::string, std::string>> links; // name, what it holds
        std::string target;
    };
    const std::vector<Case> cases = {
        {"absolute", {{"conf/settings.json", "@/store/settings.json"}}, "store/settings.json"},
        {"relative", {{"conf/settings.json", "../store/settings.json"}}, "store/settings.json"},
        {"a link to a link",
         {{"conf/settings.json", "../store/link.json"}, {"store/link.json", "real.json"}},
         "store/real.json"},
        {"to a file not there yet",
         {{"conf/settings.json", "../store/new.json"}},
         "store/new.json"},
    };
    for (const auto& c : cases) {
        TempDir dir;
        fs::create_directories(dir.path() / "conf");
        fs::create_directories(dir.path() / "store");
        // "@" stands for the temporary folder, known only at run time. Other texts go into the
        // link as they are and count from the folder the link lies in.
        for (const auto& [name, holds] : c.links)
            fs::create_symlink(holds.starts_with('@') ? dir.str() + holds.substr(1) : holds,
                               dir.path() / name);
        if (c.label != "to a file not there yet") dir.write(c.target, "old");
        const std::string path = dir.str() + "/conf/settings.json";
        // Following ../store/settings.json from conf may leave "conf/.." in the path;
        // lexically_normal folds that away in the text without asking the disk.
        EXPECT_EQ(fs::path(atomicfile::linkTarget(path)).lexically_normal(),
                  fs::path(dir.str() + "/" + c.target))
            << c.label;
        ASSERT_EQ(atomicfile::write(path, "new"), 0) << c.label;
        for (const auto& [name, holds] : c.links)
            EXPECT_TRUE(fs::is_symlink(dir.path() / name)) << c.label << ": " << name;
        EXPECT_EQ(testing::readFile(dir.str() + "/" + c.target), "new") << c.label;
        int error = 0;
        EXPECT_EQ(atomicfile::read(path, error), "new") << c.label;
        size_t files = 0;
        // is_regular_file() follows links, so without the second test conf/settings.json would
        // count beside store/settings.json, giving 2 instead of 1.
        for (const auto& entry : fs::recursive_directory_iterator(dir.path()))
            files += entry.is_regular_file() && !entry.is_symlink();
        EXPECT_EQ(files, 1u) << c.label << ": no temporary file left anywhere";
    }

    // Links that go round name no file: the name itself is written.
    TempDir dir;
    // A link can be made before what it names exists, so a may point at b first.
    fs::create_symlink("b", dir.path() / "a");
    fs::create_symlink("a", dir.path() / "b");
    EXPECT_EQ(atomicfile::linkTarget(dir.str() + "/a"), dir.str() + "/a");
}

} // namespace
} // namespace tarnwick
