// The programs as the package installs them: `tarnwick` in bin/ starts the tray and the toggle
// from libexec/tarnwick/.
#include "tests/support/TempDir.hpp"
#include "tests/support/TestProcess.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace tarnwick {
namespace {

namespace fs = std::filesystem;

// Installs the build tree into a temporary prefix, then runs only the installed `tarnwick`. The
// programs it starts must therefore be found from the installed layout, not from the build tree.
TEST(InstalledPrograms, TheCommandLineStartsTheTrayAndTheToggleFromLibexecTarnwick) {
    testing::TempDir prefix;
    // Errors are folded into the output so that a failed install prints its reason through
    // `installed.out`.
    const auto installed = testing::runToEnd(
        {"/usr/bin/cmake", "--install", TARNWICK_BINARY_DIR, "--prefix", prefix.path().string()},
        {.output = testing::Output::pipe, .errors = testing::Errors::toOutput});
    ASSERT_EQ(installed.exitCode(), 0) << installed.out;
    const std::string tarnwick = (prefix.path() / "bin/tarnwick").string();
    ASSERT_TRUE(fs::exists(prefix.path() / "libexec/tarnwick/tarnwick-tray"));
    ASSERT_FALSE(fs::exists(prefix.path() / "bin/tarnwick-tray")) << "not the user's to start";

    // All three runs share these settings. The empty display variables make the tray give up
    // instead of opening on the desktop of whoever runs the tests, and the runtime directory is
    // the fresh prefix, apart from that of a real session.
    const testing::ProcessOptions noDisplay{
        .environment = {"DISPLAY=", "WAYLAND_DISPLAY=", "QT_QPA_PLATFORM=",
                        "XDG_RUNTIME_DIR=" + prefix.path().string()},
        .output = testing::Output::pipe};
    // Only the tray knows what a display is missing for.
    const auto tray = testing::runToEnd({tarnwick}, noDisplay);
    EXPECT_EQ(tray.exitCode(), 1);
    EXPECT_NE(tray.err.find("no graphical display"), std::string::npos) << tray.err;

    const auto toggle = testing::runToEnd({tarnwick, "toggle"}, noDisplay);
    EXPECT_EQ(toggle.exitCode(), 1);
    EXPECT_NE(toggle.err.find("no Tarnwick is running"), std::string::npos) << toggle.err;

    const auto version = testing::runToEnd({tarnwick, "--version"}, noDisplay);
    EXPECT_EQ(version.exitCode(), 0);
    EXPECT_TRUE(version.out.starts_with("tarnwick ")) << version.out;
}

// The copy sits alone in an empty folder, with neither a sibling tray nor a libexec tree. The
// message has to name the copy's own full path.
TEST(InstalledPrograms, ACommandLineWithoutItsTrayProgramSaysSo) {
    testing::TempDir folder;
    const fs::path lone = folder.path() / "tarnwick";
    fs::copy_file(TARNWICK_BINARY_DIR "/app/tarnwick", lone);
    const auto run = testing::runToEnd({lone.string()}, {.output = testing::Output::pipe});
    EXPECT_EQ(run.exitCode(), 1);
    EXPECT_NE(run.err.find("tarnwick-tray is missing beside " + lone.string()), std::string::npos)
        << run.err;
}

} // namespace
} // namespace tarnwick
