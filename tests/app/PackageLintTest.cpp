// The Debian package of this build: unpacked, it runs and starts the tray; lintian finds no
// error and no warning in it.

#include "tests/support/TempDir.hpp"
#include "tests/support/TestProcess.hpp"

#include <filesystem>
#include <gtest/gtest.h>
#include <sstream>

namespace tarnwick {
namespace {

using testing::runToEnd;

TEST(PackageLint, LintianFindsNoErrorOrWarningInThePackage) {
    if (!std::filesystem::exists("/usr/bin/lintian")) GTEST_SKIP() << "lintian is not installed";
    testing::TempDir out;
    const auto packed = runToEnd(
        {"/usr/bin/cpack", "--config", TARNWICK_BINARY_DIR "/CPackConfig.cmake", "-B", out.str()},
        {.errors = testing::Errors::toOutput});
    ASSERT_EQ(packed.exitCode(), 0) << packed.out;
    std::string package;
    for (const auto& entry : std::filesystem::directory_iterator(out.path()))
        if (entry.path().extension() == ".deb") package = entry.path().string();
    ASSERT_FALSE(package.empty()) << packed.out;

    const auto contents = runToEnd({"/usr/bin/dpkg-deb", "-c", package});
    for (const char* file :
         {"./usr/share/man/man1/tarnwick.1.gz", "./usr/share/bash-completion/completions/tarnwick",
          "./usr/share/zsh/vendor-completions/_tarnwick",
          "./usr/share/fish/vendor_completions.d/tarnwick.fish",
          "./usr/share/doc/tarnwick/copyright", "./usr/share/doc/tarnwick/changelog.gz"})
        EXPECT_NE(contents.out.find(file), std::string::npos) << file << " in\n" << contents.out;

    // Unpacked, the command line runs, and starts the tray from libexec/: the tray's own
    // answer to a missing display shows it was found and ran.
    testing::TempDir root;
    ASSERT_EQ(runToEnd({"/usr/bin/dpkg-deb", "-x", package, root.str()}).exitCode(), 0);
    EXPECT_TRUE(std::filesystem::exists(root.path() / "usr/libexec/tarnwick/tarnwick-tray"));
    const std::string tarnwick = root.str() + "/usr/bin/tarnwick";
    const auto version = runToEnd({tarnwick, "--version"});
    EXPECT_EQ(version.exitCode(), 0) << version.err;
    EXPECT_TRUE(version.out.starts_with("tarnwick ")) << version.out;
    const auto tray =
        runToEnd({tarnwick}, {.environment = {"DISPLAY=", "WAYLAND_DISPLAY=", "QT_QPA_PLATFORM="}});
    EXPECT_EQ(tray.exitCode(), 1);
    EXPECT_NE(tray.err.find("no graphical display"), std::string::npos) << tray.err;

    const auto lint = runToEnd({"/usr/bin/lintian", "--tag-display-limit", "0", package});
    std::istringstream lines(lint.out);
    for (std::string line; std::getline(lines, line);)
        EXPECT_FALSE(line.starts_with("E: ") || line.starts_with("W: ")) << line;
    EXPECT_NE(lint.exitCode(), -1) << lint.err;
}

} // namespace
} // namespace tarnwick
