// The global shortcut on a real sway whose bus can start the installed desktop portal: with
// xdg-desktop-portal-kde installed outside Plasma, the portal offers GlobalShortcuts and its
// backend refuses the session. The stored wish stays on for a later session. Serial: a
// desktop is heavy.
#include "tests/desktop/SwaySession.hpp"

#include <gtest/gtest.h>

namespace tarnwick::testing {
namespace {

TEST(ShortcutOnSway, ARefusedPortalSessionKeepsTheStoredWish) {
    if (const auto missing = SwaySession::missing(); !missing.empty())
        GTEST_SKIP() << "needs " << missing << "(./scripts/setup --desktops installs them)";
    if (!program::findOnPath("xdg-desktop-portal") &&
        !std::filesystem::exists("/usr/libexec/xdg-desktop-portal"))
        GTEST_SKIP() << "needs xdg-desktop-portal";
    SwaySession sway(true);
    ASSERT_TRUE(sway.ready()) << sway.logs();
    ASSERT_TRUE(
        sway.updateActivationEnvironment({"WAYLAND_DISPLAY", "DISPLAY", "XDG_CURRENT_DESKTOP",
                                          "XDG_SESSION_TYPE", "XDG_RUNTIME_DIR", "HOME"}));
    const std::string preferences =
        sway.home().write(".config/tarnwick/preferences.json", R"({"hotKeyEnabled": true})");
    sway.start("tarnwick", {TARNWICK_BINARY_DIR "/app/tarnwick"});
    ASSERT_TRUE(eventually(
        [&] {
            return sway.log("tarnwick").find("Global hotkey registration failed with status") !=
                   std::string::npos;
        },
        std::chrono::seconds(60)))
        << sway.logs();
    const std::string log = sway.log("tarnwick");
    // The portal was there, and its backend refused the session (200 and up).
    EXPECT_EQ(log.find("offers no GlobalShortcuts"), std::string::npos) << log;
    EXPECT_NE(log.find("Global hotkey registration failed with status 202\n"), std::string::npos)
        << log;
    sway.stop("tarnwick");
    const auto stored = readFile(preferences);
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->find("\"hotKeyEnabled\": false"), std::string::npos) << *stored;
}

} // namespace
} // namespace tarnwick::testing
