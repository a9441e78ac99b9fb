/*
 * Reads files in three ways: whole into a string under a cap, into a caller's buffer, and again
 * through a descriptor that stays open. The capped form gives the whole contents or nothing, while
 * the buffer form gives what fits and reports through a flag whether that was all. Paths can also
 * be resolved below an open folder.
 */
#include "base/FileReader.hpp"

#include "base/UniqueFd.hpp"
#include "tests/support/TempDir.hpp"

#include <array>
#include <fcntl.h>
#include <functional>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <vector>

namespace tarnwick {
namespace {

using testing::TempDir;

TEST(FileReader, ReadsWholeRegularFilesUpToTheCap) {
    TempDir dir;
    struct Case {
        std::string label;
        std::function<std::string(const TempDir&)> make; // returns the path to read
        size_t cap;
        std::optional<std::string> expected;
    };
    // The cap is inclusive: 40000 bytes pass a cap of 40000, and a cap of 39999 gives nothing
    // rather than a shortened text.
    const std::string big(40000, 'x'); // more than one read's chunk
    const std::vector<Case> cases = {
        {"a small file", [](const TempDir& d) { return d.write("a", "one\ntwo\n"); }, 100,
         "one\ntwo\n"},
        {"an empty file", [](const TempDir& d) { return d.write("e", ""); }, 100, ""},
        {"several chunks", [&](const TempDir& d) { return d.write("big", big); }, big.size(), big},
        {"one byte over the cap", [&](const TempDir& d) { return d.write("over", big); },
         big.size() - 1, std::nullopt},
        {"a missing file", [](const TempDir& d) { return d.str() + "/none"; }, 100, std::nullopt},
        {"a folder", [](const TempDir& d) { return d.str(); }, 100, std::nullopt},
        // Neither blocks: the FIFO has no writer, the device never ends.
        {"a FIFO",
         [](const TempDir& d) {
             const std::string path = d.str() + "/fifo";
             mkfifo(path.c_str(), 0600);
             return path;
         },
         100, std::nullopt},
        {"a device", [](const TempDir&) { return std::string("/dev/zero"); }, 100, std::nullopt},
    };
    // Each file is made just before it is read. All cases share one folder, so their names must
    // differ.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        EXPECT_EQ(readFile(c.make(dir), c.cap), c.expected);
    }
}

TEST(FileReader, ReadsProcFilesAndFilesBelowAFolder) {
    // /proc files report a size of 0 and still read to their end.
    const auto stat = readFile("/proc/self/stat", 4096);
    ASSERT_TRUE(stat);
    // The text starts with the process id and the name in parentheses: for id 4321 the first 4 + 2
    // characters are "4321 (".
    EXPECT_EQ(stat->substr(0, std::to_string(getpid()).size() + 2),
              std::to_string(getpid()) + " (");
    // With a reported size of 0, the cap can only be held by counting the bytes actually read.
    EXPECT_EQ(readFile("/proc/self/stat", 4), std::nullopt) << "the cap holds for /proc too";

    TempDir dir;
    dir.write("sub/name", "below");
    // An O_PATH descriptor cannot be read from; it serves only as the starting point for relative
    // paths.
    const UniqueFd folder(open(dir.str().c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
    ASSERT_TRUE(folder);
    EXPECT_EQ(readFileAt(folder.get(), "sub/name", 100), "below");
    EXPECT_EQ(readFileAt(folder.get(), "sub/none", 100), std::nullopt);
}

TEST(FileReader, ReadsIntoABufferAndRereadsFromTheStart) {
    TempDir dir;
    const std::string path = dir.write("comm", "node\n");
    const UniqueFd folder(open(dir.str().c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
    // "node\n" is 5 bytes: it fills the first buffer exactly and loses its line feed in the
    // second.
    std::array<char, 5> exact;
    std::array<char, 4> small;
    bool complete = false;
    EXPECT_EQ(readFileAt(folder.get(), "comm", exact, &complete), "node\n");
    EXPECT_TRUE(complete) << "a file that fills the buffer exactly is whole";
    EXPECT_EQ(readFileAt(folder.get(), "comm", small, &complete), "node");
    EXPECT_FALSE(complete);
    EXPECT_EQ(readFileAt(folder.get(), "none", exact), std::nullopt);

    const UniqueFd kept(open(path.c_str(), O_RDONLY | O_CLOEXEC));
    EXPECT_EQ(rereadFile(kept.get(), exact), "node\n");
    ASSERT_TRUE(testing::writeFile(path, "vite\n")); // the same file, rewritten
    // Both texts are 5 bytes long, so a read that went on from offset 5 would find only the end of
    // the file.
    EXPECT_EQ(rereadFile(kept.get(), exact, &complete), "vite\n") << "read again from the start";
    EXPECT_TRUE(complete);
}

} // namespace
} // namespace tarnwick
