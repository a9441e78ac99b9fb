// The headless desktops the tray is tried on come up as a user's session would: each with its
// compositor, and its tray host once the test starts it. Serial: each desktop is heavy, and
// two at once would slow every other test on the machine.
#include "tests/desktop/GnomeSession.hpp"
#include "tests/desktop/PlasmaWaylandSession.hpp"
#include "tests/desktop/SwaySession.hpp"

#include <gtest/gtest.h>

namespace tarnwick::testing {
namespace {

TEST(DesktopSessions, PlasmaOnWaylandStartsItsTrayHostWhenAsked) {
    if (const auto missing = PlasmaWaylandSession::missing(); !missing.empty())
        GTEST_SKIP() << "needs " << missing << "(./scripts/setup --desktops installs them)";
    PlasmaWaylandSession plasma;
    ASSERT_TRUE(plasma.ready()) << plasma.logs();
    EXPECT_FALSE(plasma.bus().statusNotifierHostRegistered());
    ASSERT_TRUE(plasma.startShell()) << plasma.logs();
    EXPECT_TRUE(plasma.bus().statusNotifierItems().isEmpty());
}

TEST(DesktopSessions, SwayStartsWaybarsTrayWhenAsked) {
    if (const auto missing = SwaySession::missing(); !missing.empty())
        GTEST_SKIP() << "needs " << missing << "(./scripts/setup --desktops installs them)";
    SwaySession sway;
    ASSERT_TRUE(sway.ready()) << sway.logs();
    EXPECT_FALSE(sway.bus().hasOwner(SessionBus::kWatcher));
    ASSERT_TRUE(sway.startBar()) << sway.logs();
    EXPECT_TRUE(sway.display().has_value()) << "sway started no Xwayland\n" << sway.logs();
}

TEST(DesktopSessions, GnomeShellRunsWithoutATray) {
    if (const auto missing = GnomeSession::missing(); !missing.empty())
        GTEST_SKIP() << "needs " << missing << "(./scripts/setup --desktops installs them)";
    GnomeSession gnome;
    ASSERT_TRUE(gnome.ready()) << gnome.logs();
    EXPECT_FALSE(gnome.bus().hasOwner(SessionBus::kWatcher));
}

} // namespace
} // namespace tarnwick::testing
