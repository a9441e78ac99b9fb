/*
 * Runs small shell commands to check how programs are found, run and started in the background. An
 * empty optional means that a program could not be found or started; a non-zero exit still gives a
 * result. The tests change the working folder and PATH, and put the folder back themselves.
 */
#include "base/ProgramRunner.hpp"

#include "tests/support/Eventually.hpp"
#include "tests/support/ScopedEnvironment.hpp"
#include "tests/support/TempDir.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <unistd.h>

namespace tarnwick {
namespace {

using testing::TempDir;

TEST(ProgramRunner, CapturesOutputAndTellsAProgramThatCannotStart) {
    // Only standard output is captured: "err" is missing from the result, and exit status 3 does
    // not turn it into nullopt.
    EXPECT_EQ(program::capture("/bin/sh", {"-c", "printf 'a b\\n'; echo err >&2; exit 3"}),
              "a b\n");
    EXPECT_EQ(program::capture("/nonexistent/program", {}), std::nullopt);
    EXPECT_EQ(program::run("/bin/sh", {"-c", "exit 4"}), 4);
    EXPECT_EQ(program::run("/nonexistent/program", {}), std::nullopt);
}

TEST(ProgramRunner, FindsProgramsOnlyInThePathsFolders) {
    TempDir folder;
    folder.write("bin/tool", "#!/bin/sh\n", 0755);
    // Lies in a searched folder but has no execute permission, so the lookup must pass over it.
    folder.write("bin/plain", "not a program", 0644);
    folder.write("here/tool", "#!/bin/sh\n", 0755);
    const std::string bin = folder.str() + "/bin";
    // Put back the working folder even when an assertion ends the test early.
    const auto restore = [](const std::filesystem::path* where) {
        std::filesystem::current_path(*where);
    };
    const std::filesystem::path original = std::filesystem::current_path();
    // The deleter frees nothing; it changes back to the folder it points to. Being declared last,
    // it runs while original and the temporary folder still exist.
    const std::unique_ptr<const std::filesystem::path, decltype(restore)> back(&original, restore);
    ASSERT_EQ(chdir((folder.str() + "/here").c_str()), 0);
    const std::vector<std::tuple<std::string, std::string, std::optional<std::string>>> cases{
        {"/nowhere:" + bin, "tool", bin + "/tool"},
        {bin, "plain", std::nullopt},
        // Empty entries would mean the current folder, which holds a "tool" too.
        {":/nowhere", "tool", std::nullopt},
        {"/nowhere:", "tool", std::nullopt},
        {"/nowhere::/also-nowhere", "tool", std::nullopt},
        {bin, "", std::nullopt},
    };
    {
        testing::ScopedEnvironment environment;
        for (const auto& [path, name, expected] : cases) {
            environment.set("PATH", path);
            EXPECT_EQ(program::findOnPath(name), expected) << path << " " << name;
        }
    }
    // A name that contains a slash is taken as a path, without a search through PATH.
    EXPECT_EQ(program::findOnPath(bin + "/tool"), bin + "/tool");
}

TEST(ProgramRunner, StartsDetachedProgramsInTheirDirectory) {
    TempDir folder;
    // The space, quotes and dollar sign would break the name if it passed through a shell
    // unquoted.
    const std::string directory = folder.str() + "/a 'b' $c";
    folder.write("a 'b' $c/.keep", "");
    // "../where" is relative to the child's own folder, so the file turns up in the expected place
    // only if the child really started there.
    const auto pid = program::startDetached("/bin/sh", {"-c", "pwd > ../where"}, directory);
    ASSERT_TRUE(pid.has_value());
    // The shell creates the file before pwd writes to it: only a whole line is the answer.
    std::optional<std::string> where;
    // Nothing waits for a detached program, so its result has to be polled for.
    testing::eventually([&] {
        where = testing::readFile(folder.str() + "/where");
        return where && where->ends_with('\n');
    });
    EXPECT_EQ(where, directory + "\n");
    EXPECT_EQ(program::startDetached("/nonexistent/program", {}), std::nullopt);
}

} // namespace
} // namespace tarnwick
