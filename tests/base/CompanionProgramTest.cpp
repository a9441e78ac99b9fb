/*
 * Checks how one program finds another from its own path. companionProgram is tried on a build
 * folder and an installed tree faked in a temporary folder, where the programs are looked for but
 * not run; ownProgram is tried on the running test.
 */
#include "base/CompanionProgram.hpp"

#include "tests/support/TempDir.hpp"

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>

namespace tarnwick {
namespace {

namespace fs = std::filesystem;

// ASSERT_TRUE returns only from this function, which has to be void for it; the calling test goes
// on after a failure.
void makeProgram(const fs::path& path) {
    fs::create_directories(path.parent_path());
    ASSERT_TRUE(testing::writeFile(path, "#!/bin/sh\n", 0755));
}

TEST(CompanionProgram, FindsTheOtherProgramInABuildFolderAndInThePackage) {
    testing::TempDir root;
    const fs::path r = root.path();
    makeProgram(r / "build/app/tarnwick");
    makeProgram(r / "build/app/tarnwick-tray");
    makeProgram(r / "usr/bin/tarnwick");
    makeProgram(r / "usr/libexec/tarnwick/tarnwick-tray");
    makeProgram(r / "usr/libexec/tarnwick/tarnwick-helper");
    ASSERT_TRUE(
        testing::writeFile(r / "usr/libexec/tarnwick/tarnwick-plain", "not a program", 0644));
    struct Case {
        fs::path self;
        std::string_view name;
        std::optional<fs::path> found;
    };
    const Case cases[] = {
        {r / "build/app/tarnwick", kTrayProgram, r / "build/app/tarnwick-tray"},
        {r / "build/app/tarnwick-tray", kCommandLineProgram, r / "build/app/tarnwick"},
        {r / "usr/bin/tarnwick", kTrayProgram, r / "usr/bin/../libexec/tarnwick/tarnwick-tray"},
        {r / "usr/bin/tarnwick", "tarnwick-helper",
         r / "usr/bin/../libexec/tarnwick/tarnwick-helper"},
        {r / "usr/libexec/tarnwick/tarnwick-tray", kCommandLineProgram,
         r / "usr/libexec/tarnwick/../../bin/tarnwick"},
        {r / "build/app/tarnwick", "tarnwick-helper", std::nullopt},
        {r / "usr/bin/tarnwick", "tarnwick-plain", std::nullopt},
        {"tarnwick", kTrayProgram, std::nullopt},
    };
    // Paths are compared as text, so the expected ones keep their ".." steps. The last three cases
    // find nothing: no such file exists, its mode 0644 lets nobody run it, or the own path names
    // no folder.
    for (const auto& c : cases) {
        const auto found = companionProgram(c.self.string(), c.name);
        EXPECT_EQ(found, c.found ? std::optional(c.found->string()) : std::nullopt)
            << c.self << " " << c.name;
    }
}

TEST(CompanionProgram, OwnProgramIsThisTestsExecutable) {
    const auto self = ownProgram();
    ASSERT_TRUE(self);
    EXPECT_TRUE(self->ends_with(std::string("/") + program_invocation_short_name)) << *self;
}

} // namespace
} // namespace tarnwick
